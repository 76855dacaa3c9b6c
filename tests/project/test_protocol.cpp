// The change protocol in the running program: the example project opened
// through the main window into the real table windows, a project leader
// logged in, edits made as the user makes them, checkpoints taken as the
// idle event takes them; the protocol window's rows are what is checked.
#include "ProjectFileFixture.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridFilterDropDown.h"
#include "platform/grid/TKVGridView.h"
#include "src/history/EProjectHistory.h"
#include "src/engineering/FSFTable.h"
#include "src/history/ProjectHistoryController.h"
#include "src/history/ProtocolRendering.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableWindowFactory.h"
#include "src/tables/FProtocol.h"
#include "src/tables/KVTableWindows.h"
#include "src/users/FPersons.h"

#include <QDateTime>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One protocol row as its cells read on screen. Entries fills the eight fields from the protocol
// window's number, time, user, table, row, column, old-value and new-value columns, in that order.
struct TRowText {
    QString Nr, Time, User, Table, Row, Column, Old, New;
};

// Each test first calls OpenAsProjectLeader, which opens a fresh copy of the example. Counts are
// taken after opening and compared against, so the example's own protocol rows do not matter.
class Protocol : public ProjectFileTest {
protected:
    void SetUp() override
    {
        // The base setup runs before the table windows are registered.
        // AFailureWhileAddingEntriesPutsTheProtocolBack relies on this: it registers its own
        // protocol window after SetUp and before the project is opened.
        ProjectFileTest::SetUp();
        gRegisterTableWindows();
    }
    void OpenAsProjectLeader()
    {
        // The copy's path is kept in FFile so that Reopen opens the same file that Save wrote.
        FFile = CopyExample();
        TScriptedDialogs dialogs;
        Open(FFile);
        ASSERT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
        // The name is set before the login because the user column of each new entry carries it.
        // The first test expects "Anna Berg" there.
        gProject().State().UserName = QStringLiteral("Anna Berg");
        LogInAsProjectLeader();
        ASSERT_NE(Sf(), nullptr);
        ASSERT_NE(Log(), nullptr);
        // The protocol window, and the history's protocol object behind it, must both exist before
        // any edit. Otherwise Entries and the undo tests would dereference null.
        ASSERT_NE(gProject().History().Protocol(), nullptr);
        ActivateSf();
    }
    // Returns the first open table window of type T, or nullptr. qobject_cast also matches
    // subclasses, so TFailingProtocol is found as a TfrmProtocol.
    template <class T> static T *Find()
    {
        for (TFormKALVORATableAbs *t : gProject().Tables())
            if (auto *found = qobject_cast<T *>(t))
                return found;
        return nullptr;
    }
    static TfrmSFTable *Sf() { return Find<TfrmSFTable>(); }
    static TfrmProtocol *Log() { return Find<TfrmProtocol>(); }
    static TProjectHistoryController &History() { return gProject().History(); }
    // A1 on the page shown, as the user has it in front of him.
    void ActivateSf()
    {
        // The main window is shown and exposed before a page is chosen. The assert below then
        // checks that selecting SF's page made it the active table.
        FMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
        for (int i = 0; i < gProject().PageCount(); ++i)
            if (gProject().Table(i) == Sf())
                FMain->PageControl()->setCurrentIndex(i);
        ASSERT_EQ(gActiveTable(), Sf());
        // Rights are applied after the page switch, from the role the login set.
        Sf()->SetUserAccessRights(gProject().State().CurrentRole);
    }
    // The protocol's entries in number order.
    static std::vector<TRowText> Entries()
    {
        // Rows for which EntryNumberOf gives 0 are not entries and are skipped.
        TfrmProtocol *p = Log();
        std::vector<std::pair<int, TRowText>> rows;
        for (int r = p->FRowFirstX; r <= p->FRowLastX; ++r)
            if (const int n = p->EntryNumberOf(r))
                rows.push_back({n, {p->GetCell(p->FColNr, r), p->GetCell(p->FColDateTime, r), p->GetCell(p->FColUser, r),
                                    p->GetCell(p->FColGrid, r), p->GetCell(p->FColRow, r), p->GetCell(p->FColCol, r),
                                    p->GetCell(p->FColOldValue, r), p->GetCell(p->FColNewValue, r)}});
        // The result is sorted by entry number because the grid may be sorted differently, for
        // example descending after a title click. Rows numbered 12, 3 and 7 come back as 3, 7, 12.
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<TRowText> result;
        for (auto &r : rows)
            result.push_back(r.second);
        return result;
    }
    // Finds the row whose number cell equals aNr, skipping aNth earlier matches, and returns -1
    // when none is left. The post-decrement compares before counting down: with aNth 1, the first
    // match turns it to 0 and the second match is returned.
    static int RowOf(TFormKALVORATableAbs *aTable, const QString &aNr, int aNth = 0)
    {
        for (int r = aTable->FRowFirstX; r <= aTable->FRowLastX; ++r)
            if (aTable->GetCell(aTable->FColNr, r) == aNr && aNth-- == 0)
                return r;
        return -1;
    }
    // A cell of A1 written as the user writes it, and the idle checkpoint.
    void Edit(const QString &aNr, const QString &aText)
    {
        // RowOf's -1 is passed on unchecked, so aNr must exist in SF. The checkpoint ends the
        // step, making each Edit one undo step whose entries are in the protocol as soon as Edit
        // returns.
        Sf()->SetCellRegisterChange(Sf()->FColName, RowOf(Sf(), aNr), aText);
        History().Checkpoint();
    }
    void Save()
    {
        TScriptedDialogs dialogs;
        // The save must show no dialog at all; the first dialog's text is reported if one appears.
        ASSERT_TRUE(Triggered("actFileSave"));
        ASSERT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
    }
    void Reopen()
    {
        {
            TScriptedDialogs dialogs;
            ASSERT_TRUE(Triggered("actFileClose"));
        }
        TScriptedDialogs dialogs;
        Open(FFile);
        ASSERT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
    }
    // What the settings dialog does when the protocol is switched off and
    // saved; then on again without saving.
    static void SwitchLoggingOffAndOn()
    {
        // The off state is written and reported as saved, which records the highlighted
        // "[Protocol] LogAllChanges" entry. Switching back on is not written, so the tests go on
        // recording.
        TKVIniMgr &ini = gKVIniMgr();
        ini.SetLogAllChanges(false);
        ini.WriteKVIniFile();
        ini.NotifyLoggingSaved(true);
        ini.SetLogAllChanges(true);
    }
    QString FFile;
};

TEST_F(Protocol, OneEditOneEntryUndoneAndRedoneWithItsNumber)
{
    OpenAsProjectLeader();
    // The number is taken before the edit; the new entry must carry "L" followed by it.
    const int next = Log()->NextProtocolNumber();
    const std::size_t before = Entries().size();
    const QString old = Sf()->GetCell(Sf()->FColName, RowOf(Sf(), QStringLiteral("SF1")));
    // One second earlier because the stored time has whole seconds. An edit at 12:00:05.300 shows
    // 12:00:05, while a start taken at 12:00:05.100 would otherwise be later than that.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    Edit(QStringLiteral("SF1"), QStringLiteral("Schutztür geöffnet: Spindel stoppen"));

    std::vector<TRowText> e = Entries();
    ASSERT_EQ(e.size(), before + 1);
    const TRowText &added = e.back();
    EXPECT_EQ(added.Nr, QStringLiteral("L%1").arg(next));
    EXPECT_EQ(added.Table, Sf()->SheetTitle());
    EXPECT_EQ(added.Row, QStringLiteral("SF1"));
    EXPECT_EQ(added.Column, Sf()->GetCell(Sf()->FColName, Sf()->FRowTitle));
    EXPECT_EQ(added.Old, old);
    EXPECT_EQ(added.New, QStringLiteral("Schutztür geöffnet: Spindel stoppen"));
    EXPECT_EQ(added.User, gLoadMessage(7420, 30000) + QStringLiteral(" Anna Berg (") + gRoleName(1) + QLatin1Char(')'));
    // Sortable everywhere, seconds included.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(added.Time).hasMatch());
    EXPECT_GE(QDateTime::fromString(added.Time, QStringLiteral("yyyy-MM-dd HH:mm:ss")), start);
    EXPECT_TRUE(Log()->GetGridChanged());

    // Before a save, undo removes the entry and redo brings it back with the same number, not a
    // new one.
    History().Undo();
    EXPECT_EQ(Entries().size(), before);
    History().Redo();
    e = Entries();
    ASSERT_EQ(e.size(), before + 1);
    EXPECT_EQ(e.back().Nr, QStringLiteral("L%1").arg(next));

    // Saved, the entry stays in the record: an undo adds its reversal.
    Save();
    EXPECT_FALSE(Log()->GetGridChanged());
    History().Undo();
    e = Entries();
    ASSERT_EQ(e.size(), before + 2);
    EXPECT_EQ(e[before].Nr, QStringLiteral("L%1").arg(next));
    EXPECT_EQ(e[before + 1].Nr, QStringLiteral("L%1").arg(next + 1));
    EXPECT_EQ(e[before + 1].Old, QStringLiteral("Schutztür geöffnet: Spindel stoppen"));
    EXPECT_EQ(e[before + 1].New, old);
    EXPECT_EQ(Sf()->GetCell(Sf()->FColName, RowOf(Sf(), QStringLiteral("SF1"))), old);
    EXPECT_TRUE(Log()->GetGridChanged());
    History().Redo();
    e = Entries();
    ASSERT_EQ(e.size(), before + 3);
    EXPECT_EQ(e.back().New, QStringLiteral("Schutztür geöffnet: Spindel stoppen"));
}

TEST_F(Protocol, NothingIsRecordedWithoutLoginOrWithLoggingOff)
{
    OpenAsProjectLeader();
    const std::size_t before = Entries().size();
    // Way 0 switches logging off. Way 1 switches it on again but has nobody logged in and no user
    // management. In both ways, the edit and its undo leave the entry count unchanged while the
    // cell still returns to its old value.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "logging off" : "nobody logged in");
        if (way == 0) {
            gKVIniMgr().SetLogAllChanges(false);
        } else {
            // A project without user management: anybody may edit.
            gKVIniMgr().SetLogAllChanges(true);
            gProject().State().LoggedIn = false;
            gProject().State().UserManagementActive = false;
        }
        const QString old = Sf()->GetCell(Sf()->FColName, RowOf(Sf(), QStringLiteral("SF2")));
        Edit(QStringLiteral("SF2"), QStringLiteral("unprotokolliert %1").arg(way));
        EXPECT_EQ(Entries().size(), before);
        History().Undo();
        EXPECT_EQ(Sf()->GetCell(Sf()->FColName, RowOf(Sf(), QStringLiteral("SF2"))), old);
        EXPECT_EQ(Entries().size(), before);
    }
}

TEST_F(Protocol, RowsMarksAndTitlesAreRecordedByKind)
{
    OpenAsProjectLeader();
    TfrmSFTable *sf = Sf();
    // An inserted row: its caption and a "caption: value" line per value.
    std::size_t count = Entries().size();
    // The inserted row's entry has message 108 as its column and an empty old value. Its new value
    // is the caption, CRLF, and then one "title: value" line per value. The caption is read from
    // the entry's row cell and used to find the row itself.
    sf->DoInsertRowsBelow(RowOf(sf, QStringLiteral("SF1")), sf->FColNr, 1, eschInherit, evSilent);
    History().Checkpoint();
    std::vector<TRowText> e = Entries();
    ASSERT_EQ(e.size(), count + 1);
    EXPECT_EQ(e.back().Column, gLoadMessage(108, 80000));
    EXPECT_TRUE(e.back().Old.isEmpty());
    const QString caption = e.back().Row;
    EXPECT_TRUE(e.back().New.startsWith(caption + QStringLiteral("\r\n"))) << e.back().New.toStdString();
    const int inserted = RowOf(sf, caption);
    ASSERT_GE(inserted, 0);
    const QString lockTitle = sf->GetCell(sf->FColLock, sf->FRowTitle);
    EXPECT_TRUE(e.back().New.contains(lockTitle + QStringLiteral(": ") + sf->GetCell(sf->FColLock, inserted)));

    // A yellow mark: the colour digits and its name.
    count = e.size();
    // Marking alone does not flag the table, so SetGridChanged is needed before the checkpoint for
    // the step to be recorded.
    sf->SetCellMark(sf->FColName, RowOf(sf, QStringLiteral("SF2")));
    sf->SetGridChanged(true);
    History().Checkpoint();
    e = Entries();
    ASSERT_EQ(e.size(), count + 1);
    EXPECT_EQ(e.back().Column, gLoadMessage(107, 80000, {sf->GetCell(sf->FColName, sf->FRowTitle)}));
    EXPECT_EQ(e.back().New, QStringLiteral("0000FFFF (") + gLoadMessage(135, 80000) + QLatin1Char(')'));

    // A title made mandatory: from "False" to "True", no format change.
    count = e.size();
    const int col = sf->FColComment;
    ASSERT_FALSE(sf->Grid().FontStyles(sf->RealCol(col), sf->RealRow(sf->FRowTitle)) & efsUnderline);
    // Underlining the comment title is recorded with message 109 as "False" to "True". The assert
    // above makes sure the title was not underlined already.
    sf->SetFontStyle(col, sf->FRowTitle, sf->Grid().FontStyles(sf->RealCol(col), sf->RealRow(sf->FRowTitle)) | efsUnderline);
    sf->SetGridChanged(true);
    History().Checkpoint();
    e = Entries();
    ASSERT_EQ(e.size(), count + 1);
    EXPECT_EQ(e.back().Column, gLoadMessage(109, 80000, {sf->GetCell(col, sf->FRowTitle)}));
    EXPECT_EQ(e.back().Old, QStringLiteral("False"));
    EXPECT_EQ(e.back().New, QStringLiteral("True"));

    // Two rows "SF3": deleting the second reports that row.
    const int sf3 = RowOf(sf, QStringLiteral("SF3"));
    const int sf4 = RowOf(sf, QStringLiteral("SF4"));
    ASSERT_GE(sf4, 0);
    // Renaming SF4 to SF3 is its own step, checkpointed before count is taken, so only the
    // deletion is counted next.
    sf->SetCellRegisterChange(sf->FColNr, sf4, QStringLiteral("SF3"));
    History().Checkpoint();
    count = Entries().size();
    const QString secondName = sf->GetCell(sf->FColName, sf4);
    sf->DoDeleteRows(sf4, sf4, evSilent);
    History().Checkpoint();
    e = Entries();
    ASSERT_EQ(e.size(), count + 1);
    EXPECT_EQ(e.back().Column, gLoadMessage(108, 80000));
    EXPECT_EQ(e.back().Row, QStringLiteral("SF3"));
    EXPECT_TRUE(e.back().Old.contains(secondName)) << e.back().Old.toStdString();
    // Deleting the second "SF3" leaves the first one in place, so RowOf still finds the original
    // row.
    EXPECT_EQ(RowOf(sf, QStringLiteral("SF3")), sf3);
}

TEST_F(Protocol, PasswordAndLostPasswordColumnsNeverAppear)
{
    OpenAsProjectLeader();
    TFormKALVORATableAbs *persons = gProject().PersonsTable();
    ASSERT_NE(persons, nullptr);
    ASSERT_GT(persons->FColPassword, 0);
    // The snapshot of the persons table must leave out the password column and both lost-password
    // columns. The count check shows that every other column after the hidden start columns is
    // captured.
    const TProtocolSnapshot s = persons->CaptureProtocolSnapshot();
    for (int c : {persons->FColPassword, persons->FColAuthenticationLostPWQuestion, persons->FColAthenticationLostPWAnswer}) {
        const QString title = persons->GetCell(c, persons->FRowTitle);
        for (const TProtocolColumn &col : s.Columns)
            EXPECT_NE(col.Caption, title);
    }
    EXPECT_EQ(int(s.Columns.size()), persons->MyGridAllColCount() - persons->FNrHiddenStartCols - 3);
}

TEST_F(Protocol, ClearKeepsTheHighlightedEntriesAndIsLeftAloneByOldSteps)
{
    OpenAsProjectLeader();
    Edit(QStringLiteral("SF1"), QStringLiteral("vor dem Leeren"));
    for (int i = 0; i < 4; ++i)
        Edit(QStringLiteral("SF2"), QStringLiteral("Stand %1").arg(i));
    // Switching the protocol off is itself recorded, highlighted.
    SwitchLoggingOffAndOn();
    std::vector<TRowText> e = Entries();
    ASSERT_EQ(e.back().Column, QStringLiteral("[Protocol] LogAllChanges"));
    EXPECT_EQ(e.back().Old, gLoadMessage(104, 80000));
    EXPECT_EQ(e.back().New, gLoadMessage(105, 80000));
    const QString logging = e.back().Nr;
    // At least five normal entries: the SF1 edit and the four SF2 edits.
    const int normal = Log()->NormalEntryCount();
    ASSERT_GE(normal, 5);

    TfrmProtocol *p = Log();
    ASSERT_TRUE(p->ClearButton()->isEnabled());
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrYes);
        p->ClearButton()->click();
        // Clearing asks first with message 118; the scripted Yes lets it go ahead.
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(118, 80000));
    }
    e = Entries();
    // What remains: clears and logging switches, this one among them.
    for (const TRowText &r : e)
        EXPECT_TRUE(r.Column == QLatin1String("[Protocol] Clear") || r.Column == QLatin1String("[Protocol] LogAllChanges"))
            << r.Nr.toStdString() << " " << r.Column.toStdString();
    EXPECT_EQ(e.back().Column, QStringLiteral("[Protocol] Clear"));
    // The clear entry records how many normal entries it removed. Its number cell is yellow, the
    // earlier logging entry survives, and no normal entry is left.
    EXPECT_EQ(e.back().Old, QString::number(normal));
    EXPECT_EQ(e.back().New, gLoadMessage(119, 80000, {normal}));
    EXPECT_EQ(p->Grid().Colors(p->RealCol(p->FColNr), p->RealRow(RowOf(p, e.back().Nr))), clYellow);
    EXPECT_GE(RowOf(p, logging), 0);
    EXPECT_EQ(p->NormalEntryCount(), 0);

    // Undoing and redoing an older step changes nothing of what was cleared.
    const std::size_t after = e.size();
    // Undoing or redoing a step from before the clear neither brings back cleared entries nor adds
    // new ones.
    History().Undo();
    EXPECT_EQ(Entries().size(), after);
    History().Redo();
    EXPECT_EQ(Entries().size(), after);
}

TEST_F(Protocol, OnlyAProjectLeaderInAWritableProjectMayClear)
{
    OpenAsProjectLeader();
    TfrmProtocol *p = Log();
    EXPECT_TRUE(p->ClearButton()->isEnabled());
    FMain->SetUserRole(FMain.get(), 2);
    p->SetUserAccessRights(2);
    EXPECT_FALSE(p->ClearButton()->isEnabled());
    // With role 2, the history itself throws on ClearProtocol, so the rule does not rest on the
    // button alone.
    EXPECT_THROW(History().Protocol()->ClearProtocol(), EProjectHistory);
    FMain->SetUserRole(FMain.get(), 1);
    p->SetUserAccessRights(1);
    EXPECT_TRUE(p->ClearButton()->isEnabled());
    gProject().State().ReadOnlyMode = true;
    // Read-only mode takes effect on the button only after RefreshButtons. The flag is reset below
    // so it does not carry over.
    p->RefreshButtons();
    EXPECT_FALSE(p->ClearButton()->isEnabled());
    gProject().State().ReadOnlyMode = false;
}

// A protocol window that fails after its first added entry of a step.
class TFailingProtocol : public TfrmProtocol {
public:
    using TfrmProtocol::TfrmProtocol;
    // A value of -1 never fails. N lets N entries through and throws right after inserting entry
    // N+1; with 0, the first entry is inserted and then the throw follows. The entry is already in
    // the grid when the exception leaves.
    int FFailAfter = -1;

protected:
    void InsertEntry(const TProtocolEntry &aEntry) override
    {
        TfrmProtocol::InsertEntry(aEntry);
        if (FFailAfter >= 0 && FFailAfter-- == 0)
            throw std::runtime_error("injected");
    }
};

TEST_F(Protocol, AFailureWhileAddingEntriesPutsTheProtocolBack)
{
    // Registered before the project opens, so the protocol window created on opening is the
    // failing subclass.
    gRegisterTableWindow(QStringLiteral("TfrmProtocol"), [](QObject *s, TQELAdvTabSheet *p, QWidget *w) -> TfrmMasterTable * {
        return new TFailingProtocol(s, p, w);
    });
    OpenAsProjectLeader();
    auto *p = dynamic_cast<TFailingProtocol *>(Log());
    ASSERT_NE(p, nullptr);
    const std::vector<TRowText> before = Entries();
    const int rows = p->Grid().AllRowCount();
    ASSERT_FALSE(p->GetGridChanged());
    p->FFailAfter = 0;
    // Two edits in one step give the checkpoint two entries. It fails after the first, and the
    // grid's rows, entries and changed flag must be as they were.
    Sf()->SetCellRegisterChange(Sf()->FColName, RowOf(Sf(), QStringLiteral("SF1")), QStringLiteral("eins"));
    Sf()->SetCellRegisterChange(Sf()->FColName, RowOf(Sf(), QStringLiteral("SF2")), QStringLiteral("zwei"));
    EXPECT_THROW(History().Checkpoint(), std::runtime_error);
    EXPECT_EQ(Entries().size(), before.size());
    EXPECT_EQ(p->Grid().AllRowCount(), rows);
    EXPECT_FALSE(p->GetGridChanged());
}

TEST_F(Protocol, NumbersSortAsNumbersAndTheViewReturnsWithTheProject)
{
    OpenAsProjectLeader();
    // Eleven edits make both L2 and L10 exist. Sorted as text, "L10" would come before "L2"; these
    // checks require numeric order.
    for (int i = 0; i < 11; ++i)
        Edit(QStringLiteral("SF1"), QStringLiteral("Stand %1").arg(i));
    // The logging switch adds an entry belonging to another table, so the filter below has
    // something to hide.
    SwitchLoggingOffAndOn();  // an entry of another table
    TfrmProtocol *p = Log();
    auto position = [&](int aNumber) { return RowOf(p, QStringLiteral("L%1").arg(aNumber)); };
    ASSERT_GE(p->NextProtocolNumber(), 11);
    p->TitleClicked(p->FColNr);  // ascending
    EXPECT_LT(position(2), position(10));
    p->TitleClicked(p->FColNr);  // descending
    EXPECT_GT(position(2), position(10));
    EXPECT_EQ(p->Grid().SortMarkColumn(), p->RealCol(p->FColNr));
    EXPECT_TRUE(p->Grid().SortMarkDescending());

    // Filtered by the drop-down of the table column: only A1's entries.
    TKVGridView *view = p->GridView();
    ASSERT_TRUE(view->OpenFilterDropDown(p->RealCol(p->FColGrid)));
    TKVGridFilterDropDown *dropDown = view->FilterDropDown();
    ASSERT_NE(dropDown, nullptr);
    const QList<QListWidgetItem *> items = dropDown->List()->findItems(Sf()->SheetTitle(), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    const int a1 = dropDown->List()->row(items[0]);
    // Item 0 switches every value off, leaving one filter with no accepted value. Clicking A1's
    // item then accepts only A1.
    dropDown->ClickItem(0);  // all off: nothing accepted
    ASSERT_EQ(p->View().Filters.size(), 1u);
    EXPECT_TRUE(p->View().Filters[0].Values.isEmpty());
    dropDown->ClickItem(a1);
    view->CloseFilterDropDown();
    ASSERT_EQ(p->View().Filters.size(), 1u);
    EXPECT_EQ(p->View().Filters[0].Values, QStringList{Sf()->SheetTitle()});
    // A changed filter counts as a change of the protocol window.
    EXPECT_TRUE(p->GetGridChanged());
    int shown = 0;
    for (int r = p->FRowFirstX; r <= p->FRowLastX; ++r)
        if (!p->Grid().IsHiddenRow(p->RealRow(r))) {
            ++shown;
            EXPECT_EQ(p->GetCell(p->FColGrid, r), Sf()->SheetTitle());
        }
    // Eleven rows at least, one per edit, remain visible.
    EXPECT_GE(shown, 11);
    const TProtocolView view1 = p->View();
    Save();
    Reopen();
    p = Log();
    ASSERT_NE(p, nullptr);
    // After saving and reopening, the view returns unchanged and the window is not marked changed.
    // Rows are hidden exactly where the table differs from A1.
    EXPECT_EQ(p->View(), view1);
    EXPECT_FALSE(p->GetGridChanged());
    bool anyHidden = false;
    for (int r = p->FRowFirstX; r <= p->FRowLastX; ++r) {
        EXPECT_EQ(p->Grid().IsHiddenRow(p->RealRow(r)), p->GetCell(p->FColGrid, r) != Sf()->SheetTitle());
        anyHidden = anyHidden || p->Grid().IsHiddenRow(p->RealRow(r));
    }
    EXPECT_TRUE(anyHidden);
    // The command shows everything again.
    for (int i = 0; i < gProject().PageCount(); ++i)
        if (gProject().Table(i) == p)
            FMain->PageControl()->setCurrentIndex(i);
    // The command acts on the current page, so the protocol's page is selected first; it removes
    // every filter.
    ASSERT_TRUE(Triggered("actAutoFilters"));
    EXPECT_TRUE(p->View().Filters.empty());
}

TEST_F(Protocol, EntriesKeepTheirTextsInAnotherLanguage)
{
    OpenAsProjectLeader();
    Sf()->SetCellMark(Sf()->FColName, RowOf(Sf(), QStringLiteral("SF1")));
    Sf()->SetGridChanged(true);
    History().Checkpoint();
    const TRowText marked = Entries().back();
    // Under the German message library, the mark's name is stored in German with the entry.
    ASSERT_TRUE(marked.New.contains(QStringLiteral("(Gelb)"))) << marked.New.toStdString();
    // A value stored raw, as an older program wrote it, is named on opening.
    TfrmProtocol *p = Log();
    const int raw = RowOf(p, marked.Nr);
    // The old value is set without registering a change, holding only the colour digits as an
    // older program stored them.
    p->SetCellNoChange(p->FColOldValue, raw, QStringLiteral("000000FF"));
    Save();
    // The library name is switched and the libraries unloaded, so the reopen reads messages in
    // English.
    gSetMessageLibraryName(gMessageLibraryName(QStringLiteral("EN")));
    gUnloadLibraries();
    Reopen();
    const std::vector<TRowText> e = Entries();
    const auto it = std::find_if(e.begin(), e.end(), [&](const TRowText &r) { return r.Nr == marked.Nr; });
    ASSERT_NE(it, e.end());
    // Stored texts stay as written. Only the raw value gets a name appended, and in the language
    // now loaded.
    EXPECT_EQ(it->New, marked.New);
    EXPECT_EQ(it->Column, marked.Column);
    EXPECT_EQ(it->Old, QStringLiteral("000000FF (red)"));
    // German is restored so later tests read messages in the language they expect.
    gSetMessageLibraryName(gMessageLibraryName(QStringLiteral("DE")));
    gUnloadLibraries();
}

} // namespace
