// What the user may edit and how changes are recorded.
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "platform/workbook/KVXlsFile.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/history/EProjectHistory.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FKALVORAMain.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"
#include "tests/table/KVProbeTable.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets an installed program, a main window and a probe table already opened on four data
// rows; TearDown destroys the table before the main window, the reverse of their creation.
class TableEditing : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        FMain = std::make_unique<TfrmKALVORAMain>();
        gProject().State().CurrentRole = 2;
        FTable = std::make_unique<TfrmProbeTable>();
        // Rows: R1 unlocked, R2 locked, user row, free row.
        FTable->SetSheet(gProbeSheet({{"R1", "Plausibilität", "o", "", "", ""},
                                      {"R2", "Diagnose", "x", "OK", "", ""},
                                      {"#Hinweis", "frei", "", "", "", ""},
                                      {"", "", "", "", "", ""}}));
        // Opening scans the sheet for markers, title row and columns, so it must follow SetSheet.
        FTable->OpenTable(FTable.get());
    }
    void TearDown() override
    {
        FTable.reset();
        FMain.reset();
    }
    // Sets the global rights first, because the editor decision follows the current rights, then
    // asks the table in real coordinates; eedNone is preset so a cell the handler leaves alone
    // reads as not editable.
    TGridEditorType Editor(int aCol, int aRow, TAccessRights aRights)
    {
        gSetCurrentRights(aRights);
        TGridEditorType type = eedNone;
        FTable->GridGetEditorType(FTable->RealCol(aCol), FTable->RealRow(aRow), type);
        return type;
    }
    std::unique_ptr<TfrmKALVORAMain> FMain;
    std::unique_ptr<TfrmProbeTable> FTable;
};

// Logical column indexes in the order the probe declares its columns; Nr is 0 and none of these
// cases uses it.
constexpr int cName = 1, cLock = 2, cVeri = 3, cComment = 4, cTester = 5;

} // namespace

TEST_F(TableEditing, EditorOfEachCell)
{
    // Logical rows are 1 for R1 (unlocked, "o"), 2 for R2 (locked, "x"), 3 for the user row and 4
    // for the empty free row; the title row is 0.
    struct {
        int Col, Row;
        TAccessRights Rights;
        TGridEditorType Expected;
        const char *Why;
    } cases[] = {
        {cName, 4, gRight(7), eedNormal, "free row with right 7"},
        {cName, 4, 0, eedNone, "free row without right 7"},
        {cName, 1, gRight(7), eedNone, "data column of a numbered row is the table's own business"},
        {cLock, 2, gRight(7) | gRight(17), eedNone, "lock column"},
        {cVeri, 1, gRight(10), eedNone, "proof on an unlocked row (lock column, no active column)"},
        {cVeri, 2, gRight(10), eedComboList, "proof on a locked row"},
        {cVeri, 2, gRight(11), eedNone, "verification needs right 10"},
        {cComment, 1, 0, eedMemoDropDown, "comment without tester rights"},
        {cComment, 2, gRight(17), eedMemoDropDown, "comment with right 17, row locked"},
        {cComment, 1, gRight(12), eedNone, "comment is the testers' business with right 12"},
        {cTester, 1, gRight(13), eedMemoDropDown, "tester comment with right 13"},
        {cTester, 1, 0, eedNone, "tester comment without tester rights"},
        {cName, 3, 0, eedNormal, "user row, always"},
    };
    // Editor sets the rights for each case, so no case inherits another's rights.
    for (const auto &c : cases)
        EXPECT_EQ(Editor(c.Col, c.Row, c.Rights), c.Expected) << c.Why;

    // The read-only role edits no comment at all.
    gProject().State().CurrentRole = 8;
    // The role is changed only after the loop, so it affects just this last check.
    EXPECT_EQ(Editor(cComment, 1, 0), eedNone);
}

TEST_F(TableEditing, ProofEditorNeedsAnActiveRowWhereTheTableHasActiveColumn)
{
    // Reusing the tester column as the active column makes the verification editor depend on its
    // text: "-" gives no editor, "aktiv" the combo list.
    FTable->FHasActive = true;
    FTable->FColActive = cTester; // reuse a column as the active column
    FTable->SetCellNoChange(cTester, 2, QStringLiteral("-"));
    EXPECT_EQ(Editor(cVeri, 2, gRight(10)), eedNone); // locked but inactive
    FTable->SetCellNoChange(cTester, 2, QStringLiteral("aktiv"));
    EXPECT_EQ(Editor(cVeri, 2, gRight(10)), eedComboList);
    // The list offers the proofs, with an empty entry only for an empty cell.
    gSetCurrentRights(gRight(10));
    // The proof list is read after the properties of the verification cell are requested; passing
    // true adds the leading empty entry.
    FTable->GridGetEditorProp(FTable->RealCol(cVeri), FTable->RealRow(2));
    EXPECT_EQ(TFormKALVORATableAbs::ProofList(false), (QStringList{"not OK", "OK"}));
    EXPECT_EQ(TFormKALVORATableAbs::ProofList(true), (QStringList{"", "not OK", "OK"}));
}

TEST_F(TableEditing, UserColumnsGetTheEditorOfTheirKind)
{
    // Three columns are inserted after the six declared ones; the prefix of each title picks the
    // editor: date picker, combo list, or plain text for a title without a known prefix.
    FTable->Grid().InsertCols(6, 3);
    FTable->SetCellNoChange(6, 0, QStringLiteral("#DA_Prüfdatum"));
    FTable->SetCellNoChange(7, 0, QStringLiteral("#RO_Rolle"));
    FTable->SetCellNoChange(8, 0, QStringLiteral("#Notiz"));
    EXPECT_EQ(Editor(6, 1, gRight(7)), eedDatePicker);
    EXPECT_EQ(Editor(7, 1, gRight(7)), eedComboList);
    EXPECT_EQ(Editor(8, 1, gRight(7)), eedNormal);
    EXPECT_EQ(Editor(8, 2, gRight(7)), eedNone); // locked row
    EXPECT_EQ(Editor(8, 2, gRight(10)), eedNormal); // right of the lock column
    EXPECT_EQ(FTable->UserColKind(6), eucDate);
    // The role combo offers nine entries.
    EXPECT_EQ(TFormKALVORATableAbs::RoleList().size(), 9);
}

TEST_F(TableEditing, WritesMarkTheTableChangedOnlyWhenTextChanges)
{
    int historyNotes = 0;
    FTable->FOnHistoryChanged = [&](QObject *) { ++historyNotes; };
    // SetCell with the text the cell already holds marks nothing, and SetCellNoChange never marks;
    // only a real text change sets the flag and notifies the history once.
    EXPECT_FALSE(FTable->GetGridChanged());
    FTable->SetCell(cName, 1, QStringLiteral("Plausibilität"));
    EXPECT_FALSE(FTable->GetGridChanged());
    FTable->SetCellNoChange(cName, 1, QStringLiteral("ohne Markierung"));
    EXPECT_FALSE(FTable->GetGridChanged());
    FTable->SetCell(cName, 1, QStringLiteral("Plausibilitätsprüfung"));
    EXPECT_TRUE(FTable->GetGridChanged());
    EXPECT_EQ(historyNotes, 1);

    // Registered writes can be undone through the grid's undo list.
    FTable->ResetGridChanged();
    // A registered write records an undo step, so Undo brings back the original "Diagnose".
    FTable->SetCellRegisterChange(cName, 2, QStringLiteral("Diagnose des Schützes"));
    EXPECT_TRUE(FTable->GetGridChanged());
    ASSERT_TRUE(FTable->UndoRedo().CanUndo());
    FTable->UndoRedo().Undo();
    EXPECT_EQ(FTable->GetCell(cName, 2), QStringLiteral("Diagnose"));

    // While a history state is applied, nothing is reported.
    FTable->FHistoryApplying = true;
    FTable->SetCell(cName, 1, QStringLiteral("neu"));
    EXPECT_EQ(historyNotes, 3);
    FTable->FHistoryApplying = false;
    // The context form prefixes the value with its column title, showing the write made during
    // history application still landed.
    EXPECT_EQ(FTable->GetCellWithContext(cName, 1), QStringLiteral("Bezeichnung=neu"));
}

TEST_F(TableEditing, ChangedIndicatorOfTheActiveTable)
{
    gProject().State().ProjectFileName = QStringLiteral("/p/Presse.xlsx");
    // Entering the form makes this table the active one; from then on the status panel text
    // follows SetCell and ResetGridChanged.
    FTable->EnterForm(FTable.get());
    EXPECT_EQ(gActiveTable(), FTable.get());
    EXPECT_EQ(FMain->StatusPanelText(1), gLoadMessage(7, 30000));
    FTable->SetCell(cName, 1, QStringLiteral("geändert"));
    EXPECT_EQ(FMain->StatusPanelText(1), gLoadMessage(6, 30000));
    FTable->ResetGridChanged();
    EXPECT_EQ(FMain->StatusPanelText(1), gLoadMessage(7, 30000));
    EXPECT_TRUE(FTable->ExitForm() == false);
}

TEST_F(TableEditing, AutomaticUpdatesMustBeBalanced)
{
    // Begin and End nest: the before and after callbacks fire only on the outermost pair, so two
    // nested pairs give one call each, and an End without a matching Begin throws EProjectHistory.
    int before = 0, after = 0, barriers = 0;
    FTable->FOnBeforeAutomaticUpdate = [&](QObject *) { ++before; };
    FTable->FOnAfterAutomaticUpdate = [&](QObject *) { ++after; };
    FTable->FOnHistoryBarrier = [&](QObject *) { ++barriers; };
    FTable->BeginAutomaticUpdate();
    FTable->BeginAutomaticUpdate();
    FTable->EndAutomaticUpdate();
    EXPECT_EQ(after, 0);
    FTable->EndAutomaticUpdate();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    try {
        FTable->EndAutomaticUpdate();
        FAIL() << "no exception";
    } catch (const EProjectHistory &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unbalanced automatic table update."));
    }
    // A history barrier is reported only while no history state is being applied, so the two calls
    // count as one.
    FTable->HistoryBarrier();
    FTable->FHistoryApplying = true;
    FTable->HistoryBarrier();
    EXPECT_EQ(barriers, 1);
}

TEST_F(TableEditing, ProofSummariesInTheSumRow)
{
    // Each case fills locked rows with the given proofs. The sum row shows "OK" in lime when every
    // proof is OK or there are no rows; otherwise it shows the share of OK rows as a rounded
    // percentage in silver, e.g. 2 of 3 gives " 67 %".
    struct {
        std::vector<QString> Proofs;
        const char *Expected;
        TColorRef Color;
    } cases[] = {
        {{"OK", "OK"}, "OK", clLime},
        {{"OK", "not OK", "OK"}, " 67 %", clSilver},
        {{"OK", "", "", "", "", "", "", ""}, " 12 %", clSilver}, // 12.5 rounds to even
        {{"OK", "", "", "", "", "", "OK", "OK"}, " 38 %", clSilver}, // 37.5 rounds to even
        {{}, "OK", clLime},
    };
    for (const auto &c : cases) {
        std::vector<QStringList> rows;
        for (size_t i = 0; i < c.Proofs.size(); ++i)
            rows.push_back({QStringLiteral("R%1").arg(i + 1), "", "x", c.Proofs[i], "", ""});
        auto sheet = gProbeSheet(rows);
        // Eleven empty rows follow the end marker; the sum row is expected two rows below the last
        // data row.
        for (int i = 0; i < 11; ++i)
            sheet.push_back({"", "", "", "", "", ""});
        TfrmProbeTable t;
        t.FHasRowSum = true;
        t.SetSheet(sheet);
        t.OpenTable(&t);
        EXPECT_EQ(t.FRowSum, t.FRowLastX + 2);
        EXPECT_EQ(t.GetCell(cVeri, t.FRowSum), QString::fromLatin1(c.Expected)) << c.Proofs.size();
        EXPECT_EQ(t.GetCellColor(cVeri, t.FRowSum), c.Color);
        // The lock summary is "x" when there are rows (all locked here) and "o" for an empty
        // table.
        EXPECT_EQ(t.GetCell(cLock, t.FRowSum), c.Proofs.empty() ? QStringLiteral("o") : QStringLiteral("x"));
        EXPECT_TRUE(t.IsSumCell(cVeri, t.FRowSum));
        // Computing the sum row must not mark the table changed.
        EXPECT_FALSE(t.GetGridChanged());
    }
}

TEST_F(TableEditing, MissingRightShowsMessage7400WithTabRightAndRole)
{
    // Rights are a bitmask tested bit by bit; holding only right 7, a check of right 0 fails and
    // shows one information box, whose text names the sheet and two catalog texts.
    gSetCurrentRights(gRight(7));
    EXPECT_TRUE(gHasRight(7));
    EXPECT_FALSE(gHasRight(0));
    FMain->PageControl()->setCurrentIndex(3);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_FALSE(gCheckRight(0));
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(7400, 30000, {QStringLiteral("A3 Maßnahmen"), gLoadMessage(1, 110000),
                                                             gLoadMessage(2, 100000)}));
    EXPECT_EQ(dialogs.Shown()[0].Type, mtInformation);
}

// Delete empties the cell for a logged-in editor: a date cell (whose picker
// cannot be emptied by typing) and any other cell he may type into.
TEST_F(TableEditing, DeleteClearsCellsOnlyForALoggedInEditor)
{
    // A date user column is added after the declared ones, so the date cell can be addressed as
    // logical column 6.
    FTable->Grid().InsertCols(6, 1);
    FTable->SetCellNoChange(6, 0, QStringLiteral("#DA_Prüfdatum"));
    FTable->SetCellNoChange(6, 1, QStringLiteral("01.02.2026"));
    gSetCurrentRights(gRight(7));
    FTable->Grid().GotoCell(FTable->RealCol(6), FTable->RealRow(1));

    // Sends a synthetic key to the table's key handler; the returned flag tells whether the table
    // consumed the key, and false means it goes on to the grid.
    auto pressDelete = [&](Qt::KeyboardModifiers aMods) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, aMods);
        bool handled = false;
        FTable->GridKeyDown(&key, handled);
        return handled;
    };
    EXPECT_FALSE(pressDelete(Qt::NoModifier)); // nobody logged in
    EXPECT_EQ(FTable->GetCell(6, 1), QStringLiteral("01.02.2026"));
    gProject().State().LoggedIn = true;
    EXPECT_TRUE(pressDelete(Qt::NoModifier));
    EXPECT_TRUE(FTable->GetCell(6, 1).isEmpty());
    // The clearing is registered, so it can be undone.
    EXPECT_TRUE(FTable->UndoRedo().CanUndo());
    // Shift+Delete never reaches the grid.
    FTable->Grid().GotoCell(FTable->RealCol(cName), FTable->RealRow(3));
    // Both Shift combinations are reported as handled, yet the free cell keeps its text.
    EXPECT_TRUE(pressDelete(Qt::ShiftModifier));
    EXPECT_TRUE(pressDelete(Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_EQ(FTable->GetCell(cName, 3), QStringLiteral("frei"));
    // A text cell the user may type into is emptied like a date cell; a
    // cell without an editor (the name of a numbered row in this table)
    // keeps its text, and the key goes on to the grid.
    EXPECT_TRUE(pressDelete(Qt::NoModifier));
    EXPECT_TRUE(FTable->GetCell(cName, 3).isEmpty());
    FTable->Grid().GotoCell(FTable->RealCol(cName), FTable->RealRow(1));
    EXPECT_FALSE(pressDelete(Qt::NoModifier));
    EXPECT_EQ(FTable->GetCell(cName, 1), QStringLiteral("Plausibilität"));
    // Logged out, Delete changes nothing.
    FTable->SetCellNoChange(cName, 3, QStringLiteral("frei"));
    gProject().State().LoggedIn = false;
    FTable->Grid().GotoCell(FTable->RealCol(cName), FTable->RealRow(3));
    EXPECT_FALSE(pressDelete(Qt::NoModifier));
    EXPECT_EQ(FTable->GetCell(cName, 3), QStringLiteral("frei"));
}

TEST_F(TableEditing, ReferenceJumpFindsTheTabOrReportsAMissingSheet)
{
    // With the reference column set to Bezeichnung, a jump switches to the tab of the sheet the
    // cell names.
    FTable->FHasReference = true;
    FTable->FColReference = cName;
    FTable->SetCellNoChange(cName, 1, QStringLiteral("A1"));
    FTable->JumpToTab(FTable.get(), cName, 1);
    EXPECT_EQ(FMain->PageControl()->currentIndex(), 1); // "A1 Sicherheitsfunktionen"

    FTable->SetCellNoChange(cName, 1, QStringLiteral("Stückliste"));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // An unknown sheet shows a message that carries its name and leaves the tab unchanged.
    FTable->JumpToTab(FTable.get(), cName, 1);
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(12, 50000, {QStringLiteral("Stückliste")}));

    gProject().State().ProjectFileName = QStringLiteral("/p/Presse.xlsx");
    // Once the workbook holds the sheet, the jump opens it as a new tab and remembers the page it
    // left.
    gProject().Workbook().AddSheet("Stückliste");
    FTable->JumpToTab(FTable.get(), cName, 1);
    EXPECT_EQ(FMain->PageControl()->currentIndex(), 12);
    EXPECT_EQ(FMain->PageControl()->tabText(12), QStringLiteral("Stückliste"));
    EXPECT_EQ(gProject().State().PageBeforeJump, 1);
}

TEST_F(TableEditing, TableWindowLivesOnItsTabSheetAndClearsToOneCell)
{
    // A table built with a tab sheet becomes that sheet's operator window and its child; ClearForm
    // then shrinks the grid to a single cell 20 wide.
    TQELAdvTabSheet *sheet = FMain->TabSheet(3);
    TfrmProbeTable hosted(sheet, sheet);
    EXPECT_EQ(sheet->OperatorWindow(), &hosted);
    EXPECT_EQ(hosted.parentWidget(), sheet);
    hosted.SetSheet(gProbeSheet({{"R1", "a"}}));
    hosted.ClearForm();
    EXPECT_EQ(hosted.Grid().AllRowCount(), 1);
    EXPECT_EQ(hosted.Grid().AllColCount(), 1);
    EXPECT_EQ(hosted.Grid().ColWidths(0), 20);
}

TEST_F(TableEditing, TabChangeEntersTheTableOfTheNewTab)
{
    TQELAdvTabSheet *sheet = FMain->TabSheet(3);
    TfrmProbeTable hosted(sheet, sheet);
    // Making tab 3 current enters the hosted table, which installs its own FRights through
    // SetUserAccessRights in place of the cleared global rights; the tab text turns green because
    // those rights allow editing.
    hosted.FRights = gRight(7) | gRight(10);
    gSetCurrentRights(0);
    FMain->PageControl()->setCurrentIndex(3);
    EXPECT_EQ(gActiveTable(), &hosted);
    EXPECT_EQ(gCurrentRights(), gRight(7) | gRight(10));
    EXPECT_EQ(FMain->PageControl()->tabBar()->tabTextColor(3), QColor(0, 128, 0)); // editable: green
    FMain->PageControl()->setCurrentIndex(4); // a tab without a table
    EXPECT_EQ(gActiveTable(), nullptr);
}

TEST_F(TableEditing, SavingWritesOnlyChangedTablesUnlessForced)
{
    // ExportTable is overridden to count writes: an unchanged table is not exported, a changed one
    // is exported once, the project change hook runs and the flag is cleared; the forced save
    // exports again without calling the hook.
    struct TCountingTable : TfrmProbeTable {
        int Exports = 0;
        void ExportTable(QObject *) override { ++Exports; }
    } t;
    int dates = 0;
    TFormKALVORATableAbs::gOnProjectLastChange = [&] { ++dates; };
    t.SaveTableToXLSFile();
    EXPECT_EQ(t.Exports, 0);
    t.SetGridChanged(true);
    t.SaveTableToXLSFile();
    EXPECT_EQ(t.Exports, 1);
    EXPECT_EQ(dates, 1);
    EXPECT_FALSE(t.GetGridChanged());
    t.ForcedSaveTableToXLSFileWithoutChangingDate();
    EXPECT_EQ(t.Exports, 2);
    EXPECT_EQ(dates, 1);
    // The static hook is cleared because its lambda captures a local counter that is gone after
    // this test.
    TFormKALVORATableAbs::gOnProjectLastChange = nullptr;
}

// Right mouse up re-evaluates every command before the menu is shown, so commands and headings are
// visible exactly when enabled for the clicked cell.
TEST_F(TableEditing, RightMouseUpOpensTheContextMenuWithCommandsReevaluated)
{
    // A command left on from an earlier menu is switched off; only what the
    // table enables for this cell is shown.
    QAction *stale = FTable->Action(QStringLiteral("actDeleteColumn"));
    ASSERT_TRUE(stale);
    stale->setEnabled(true);
    FTable->FExtraCommands = {QStringLiteral("actFormatCell")};
    FTable->GridMouseUp(int(Qt::RightButton), FTable->RealCol(cName), FTable->RealRow(2));
    EXPECT_TRUE(FTable->pumenuGeneric->isVisible());
    EXPECT_FALSE(stale->isEnabled());
    EXPECT_FALSE(stale->isVisible());
    EXPECT_TRUE(FTable->Action(QStringLiteral("actFormatCell"))->isVisible());
    EXPECT_TRUE(FTable->Heading(QStringLiteral("mnuCells"))->menuAction()->isVisible());
    EXPECT_FALSE(FTable->Heading(QStringLiteral("mnuDeleteColumn"))->menuAction()->isVisible());
    EXPECT_EQ(FTable->FGridCoord.Y, FTable->RealRow(2));
    FTable->pumenuGeneric->hide();

    // A command hidden by the last menu is offered again once enabled.
    FTable->FExtraCommands = {QStringLiteral("actDeleteColumn")};
    FTable->GridMouseUp(int(Qt::RightButton), FTable->RealCol(cName), FTable->RealRow(2));
    EXPECT_TRUE(stale->isEnabled());
    EXPECT_TRUE(stale->isVisible());
    EXPECT_TRUE(FTable->Heading(QStringLiteral("mnuDeleteColumn"))->menuAction()->isVisible());
    EXPECT_FALSE(FTable->Action(QStringLiteral("actFormatCell"))->isVisible());
    FTable->pumenuGeneric->hide();

    // Without the fixed top row option, the fixed area opens no menu, the
    // title row does.
    gCfgMgr().EnableFixTopValueRow = false;
    // The fixed area opens no menu here, while a title-row cell does and becomes the stored grid
    // coordinate.
    FTable->GridMouseUp(int(Qt::RightButton), 0, FTable->RealRow(2)); // fixed number column
    EXPECT_FALSE(FTable->pumenuGeneric->isVisible());
    FTable->GridMouseUp(int(Qt::RightButton), FTable->RealCol(cVeri), FTable->RealRow(0));
    EXPECT_TRUE(FTable->pumenuGeneric->isVisible());
    EXPECT_EQ(FTable->FGridCoord.X, FTable->RealCol(cVeri));
    FTable->pumenuGeneric->hide();
}

TEST_F(TableEditing, ErrorsOfGridEventsAreShownAndStayInsideTheTable)
{
    // Exceptions thrown by grid event overrides are caught by the handlers wired into the grid
    // view: an EKVError shows its text in a box, an EAbort shows nothing.
    struct TFailingTable : TfrmProbeTable {
        void GridDblClickCell(int, int) override { throw EKVError(QStringLiteral("Zelle nicht lesbar")); }
        void GridClickCell(int, int) override { throw EAbort(); }
    } t;
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // The view's callbacks are called directly, so the double-click one must be wired.
    ASSERT_TRUE(t.GridView()->OnDblClickCell);
    EXPECT_NO_THROW(t.GridView()->OnDblClickCell(1, 1));
    EXPECT_NO_THROW(t.GridView()->OnClickCell(1, 1)); // a silent abort shows nothing
    EXPECT_EQ(dialogs.OnlyText(), QStringLiteral("Zelle nicht lesbar"));
}
