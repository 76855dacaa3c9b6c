// The Module column of the IO list and the registration of module signals.
#include "IOListTestSupport.h"

#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/common/KVGlobalFunc.h"
#include "src/history/ProjectHistoryController.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCollator>
#include <QMenu>

using kvio::TBindings;
using kvio::TIOListFixture;
using kvio::TSignalRow;

namespace {

const std::vector<TSignalRow> cSignals = {
    {"", "Eingänge"},
    {"I1", "Start", "Start"},
    {"I2", "klein", "start"},
    {"I3", "gesperrt", "Start", "", "", "-"},
    {"I4", "alt", "Stop", "", "", "M7"},
    {"I5", "gesperrte Zeile", "Start", "", "", "", "", "", "x"},
    {"", "Ausgänge"},
    {"O1", "Schütz", "Start"},
};

std::vector<TModuleSignalBinding> Modules()
{
    return {{msInput, "M1", "Start\r\nStop"},
            {msInput, " M2 ", " Start \n"},
            {msInput, "M2", "Start"},   // the same instance once only
            {msInput, "-", "Start"},    // a module without instance name
            {msOutput, "OM1", "Start"}, // outputs only for outputs
            {msInput, "M3", "Starter"},
            {msInput, "M4", "start"}};
}

// Rows follow cSignals: 1 is the "Eingänge" heading, 2 to 6 are I1 to I5, 7 is the "Ausgänge"
// heading and 8 is O1. The sixth field of a row is its Module cell and the ninth locks the row.
// With Modules() bound, rows 2 (I1), 3 (I2), 5 (I4) and 8 (O1) change, which gives the count of 4.
TEST(IOListModules, UpdateAssignsTheInstancesThatUseTheSymbol)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows(cSignals);
    int flagged = 0;
    // Counts how often the table reports a changed active column. The test expects one report for
    // a run that writes cells and none for a run that writes nothing.
    TFormKALVORATableAbs::gOnActiveColumnChanged = [&](TFormKALVORATableAbs *) { ++flagged; };

    // Without a module architecture there is nothing to update.
    EXPECT_EQ(t.UpdateModuleAssignments(-1), 0);
    // With no bindings there is no module architecture, so the command for all rows is not offered
    // either.
    EXPECT_FALSE(t.CanUpdateAllModuleAssignments());

    TBindings bindings(Modules());
    EXPECT_TRUE(t.CanUpdateAllModuleAssignments());
    // M1 and M2 use "Start" for I1. The duplicate M2 entry counts once, "-" is no instance, M3's
    // "Starter" does not match and M4's "start" differs in case. I3 keeps its "-" and I5 is
    // locked, so neither counts.
    EXPECT_EQ(t.UpdateModuleAssignments(-1), 4);
    // The cell stores the instances separated by CR LF, while ModuleCellDisplay joins them with ",
    // " for showing.
    EXPECT_EQ(f.Cell(t.FColModule, 2), QStringLiteral("M1\r\nM2"));
    EXPECT_EQ(t.ModuleCellDisplay(2), QStringLiteral("M1, M2"));
    EXPECT_EQ(f.Cell(t.FColModule, 3), QStringLiteral("M4")); // "start" is not "Start"
    EXPECT_EQ(f.Cell(t.FColModule, 4), QStringLiteral("-"));
    // I4 held "M7", but only M1 lists "Stop", so the update replaces the old value with "M1".
    EXPECT_EQ(f.Cell(t.FColModule, 5), QStringLiteral("M1"));
    EXPECT_EQ(f.Cell(t.FColModule, 6), QString()); // locked rows are left alone
    EXPECT_EQ(f.Cell(t.FColModule, 8), QStringLiteral("OM1"));
    EXPECT_TRUE(t.GetGridChanged());
    EXPECT_EQ(flagged, 1);
    // A second run finds nothing to do.
    EXPECT_EQ(t.UpdateModuleAssignments(-1), 0);
    EXPECT_EQ(flagged, 1);
    // After both runs the nesting counter for automatic updates is back at zero.
    EXPECT_EQ(t.FAutomaticUpdateDepth, 0);

    // Logged out, nothing is editable.
    f.SetRows(cSignals);
    // Without a login no cell is editable, so the update returns 0 and row 2 stays empty.
    f.Logout();
    EXPECT_EQ(t.UpdateModuleAssignments(-1), 0);
    EXPECT_EQ(f.Cell(t.FColModule, 2), QString());
}

TEST(IOListModules, ClearBlockAndUnblockAreSingleSteps)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows(cSignals);
    TBindings bindings(Modules());
    // A row argument limits the update to that row. Row 5 keeps its old "M7" here, unlike the run
    // over all rows.
    t.UpdateModuleAssignments(2);
    EXPECT_EQ(f.Cell(t.FColModule, 2), QStringLiteral("M1\r\nM2"));
    EXPECT_EQ(f.Cell(t.FColModule, 5), QStringLiteral("M7")); // only the row asked for

    t.ClearModuleAssignment(2);
    EXPECT_EQ(f.Cell(t.FColModule, 2), QString());
    // Blocking writes "-" into the cell. That value protects the cell: clearing leaves it, and the
    // update skips it and returns 0.
    t.SetModuleAssignmentBlocked(2, true);
    EXPECT_EQ(f.Cell(t.FColModule, 2), QStringLiteral("-"));
    t.ClearModuleAssignment(2); // a blocked cell is not cleared
    EXPECT_EQ(f.Cell(t.FColModule, 2), QStringLiteral("-"));
    EXPECT_EQ(t.UpdateModuleAssignments(2), 0);
    // Unblocking empties the cell, so the next update of the row assigns again and returns 1.
    t.SetModuleAssignmentBlocked(2, false);
    EXPECT_EQ(f.Cell(t.FColModule, 2), QString());
    EXPECT_EQ(t.UpdateModuleAssignments(2), 1);
}

TEST(IOListModules, MenuOffersWhatTheCellAllowsSortedByCaption)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows(cSignals);
    // Puts the grid cursor on the given table cell, converted to real grid coordinates, then
    // builds the popup menu. Returns the object names of the enabled actions in the module
    // assignment submenu.
    auto enabledAt = [&](int aCol, int aRow) {
        t.FGridCoord = {t.RealCol(aCol), t.RealRow(aRow)};
        t.PopupMenuHandler();
        QStringList names;
        for (QAction *a : t.miModuleAssignment->actions())
            if (a->isEnabled())
                names << a->objectName();
        return names;
    };
    // Without bindings there is nothing to update, so only Clear and Block are enabled.
    EXPECT_EQ(enabledAt(t.FColModule, 2), QStringList({"actModuleAssignmentClear", "actModuleAssignmentBlock"}));
    {
        TBindings bindings(Modules());
        EXPECT_EQ(enabledAt(t.FColModule, 2).join(","), "actModuleAssignmentUpdate,actModuleAssignmentClear,actModuleAssignmentBlock");
        // Row 4 holds the blocking "-", so Unblock is its only entry.
        EXPECT_EQ(enabledAt(t.FColModule, 4), QStringList({"actModuleAssignmentUnblock"}));
        EXPECT_TRUE(enabledAt(t.FColModule, 6).isEmpty()); // locked
        EXPECT_TRUE(enabledAt(t.FColModule, 1).isEmpty()); // heading row
        EXPECT_TRUE(enabledAt(t.FColName, 2).isEmpty());
    }
    EXPECT_EQ(t.miModuleAssignment->title(), gLoadMessage(5226, 30000));
    EXPECT_EQ(t.Heading("miModuleAssignment"), t.miModuleAssignment);

    // The entries of the menu are in alphabetical order between separators.
    enabledAt(t.FColModule, 2);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList run;
    // Each run between separators must already be in case-insensitive collation order. stable_sort
    // keeps entries that compare equal in their given order, so those never count as out of order.
    auto checkRun = [&] {
        QStringList sorted = run;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        EXPECT_EQ(run, sorted);
        run.clear();
    };
    for (QAction *a : t.pumenuGeneric->actions()) {
        if (a->isSeparator())
            checkRun();
        else
            run << a->text().remove('&');
    }
    checkRun();
    EXPECT_TRUE(t.Heading("miModuleAssignment")->menuAction()->isVisible());
}

TEST(IOListModules, EachAssignmentCommandIsOneUndoStep)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows(cSignals);
    TBindings bindings(Modules());
    TProjectHistoryController history(nullptr, nullptr, nullptr, [&t] { return &t; });
    history.AddTable(&t);
    // Each Checkpoint after a command must add exactly one history position, so the whole update
    // over all rows counts as one step.
    history.Start();

    EXPECT_EQ(t.UpdateModuleAssignments(-1), 4);
    history.Checkpoint();
    EXPECT_EQ(history.ActivePosition(), 1);
    t.SetModuleAssignmentBlocked(2, true);
    history.Checkpoint();
    EXPECT_EQ(history.ActivePosition(), 2);

    history.Undo();
    EXPECT_EQ(f.Cell(t.FColModule, 2), QStringLiteral("M1\r\nM2"));
    // The second Undo goes back past the whole update: both row 2 and the output row 8 are empty
    // again, and Redo restores both together.
    history.Undo();
    EXPECT_EQ(f.Cell(t.FColModule, 2), QString());
    EXPECT_EQ(f.Cell(t.FColModule, 8), QString());
    history.Redo();
    EXPECT_EQ(f.Cell(t.FColModule, 8), QStringLiteral("OM1"));
    history.Stop();
}

TEST(IOListModules, UndoOfARegistrationPutsTheSectionsBack)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    // Rows: 1 "Eingänge", 2 I1, 3 I2, 4 "Ausgänge", 5 O1. Registering one input inserts a row at
    // 4, which pushes the output heading to row 5.
    f.SetRows({{"", "Eingänge"}, {"I1", "a", "S1"}, {"I2", "b", "S2"}, {"", "Ausgänge"}, {"O1", "c", "K1"}});
    TProjectHistoryController history(nullptr, nullptr, nullptr, [&t] { return &t; });
    history.AddTable(&t);
    history.Start();
    t.RegisterModuleSignals(msInput, {{"S3", "neu"}});
    history.Checkpoint();
    EXPECT_TRUE(t.IsProtectedRow(5)); // the heading moved down
    EXPECT_FALSE(t.IsProtectedRow(4));
    // Undo must restore the section bounds as well as the cells: the output heading is protected
    // at row 4 again, and O1 is back at row 5.
    history.Undo();
    EXPECT_EQ(t.FRowLastX, 5);
    EXPECT_EQ(t.FRowFirstOUT, 4);
    EXPECT_TRUE(t.IsProtectedRow(4));
    EXPECT_EQ(t.RowIdentifier(5), QStringLiteral("O1"));
    history.Stop();
}

// A window whose second write of a module cell fails.
class TfrmFailingIOList : public TfrmIOList {
public:
    using TfrmIOList::TfrmIOList;
    int FWrites = 0;

protected:
    // Counts each write of a module cell and throws on the second one, so an update fails after it
    // has already written one cell.
    void WriteModuleAssignment(int aRow, const QString &aValue) override
    {
        if (++FWrites == 2)
            throw EKVError("disk full");
        TfrmIOList::WriteModuleAssignment(aRow, aValue);
    }
};

TEST(IOListModules, AFailedUpdateLeavesTheTableAsItWas)
{
    TIOListFixture f([](TQELAdvTabSheet *aPage) { return new TfrmFailingIOList(nullptr, aPage, aPage); });
    auto &t = static_cast<TfrmFailingIOList &>(f.Table());
    f.SetRows(cSignals);
    TBindings bindings(Modules());
    const QStringList before = f.Snapshot();
    // The thrown error must not leave half an update behind. The snapshot, the changed flag, the
    // cells-changed event and the update nesting counter all return to their state before the
    // call.
    EXPECT_THROW(t.UpdateModuleAssignments(-1), EKVError);
    EXPECT_EQ(f.Snapshot(), before);
    EXPECT_FALSE(t.GetGridChanged());
    EXPECT_TRUE(t.FCellsChangedEventEnabled);
    EXPECT_EQ(t.FAutomaticUpdateDepth, 0);

    // The command shows the error as message 5225.
    t.FWrites = 0;
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    t.btnModuleAssignmentClick();
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(5225, 30000, {"disk full"}));
    EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
    EXPECT_EQ(f.Snapshot(), before);
}

TEST(IOListModules, ValidationFollowsItsOrderOfTests)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"", "Eingänge"}, {"I1", "a", "Start"}, {"I2", "b", "Stop"}});
    struct TCase {
        TModuleSignalSource Source;
        std::vector<TModuleSignalDefinition> Signals;
        TModuleSignalValidation Result;
        QString Failed;
    };
    // Cases run in the order the validation checks them, and each expects the first failure found.
    // An empty output list is ready. An output without an "O" row lacks its area. Then come a
    // symbol with a leading blank, a blank description, a tab in a symbol, a symbol listed twice
    // and a symbol already in the table. "stop" passes because it differs from "Stop" in case.
    const TCase cases[] = {
        {msOutput, {}, mvReady, ""},
        {msOutput, {{"K1", "Schütz"}}, mvMissingArea, ""}, // no "O" row
        {msInput, {{"Neu", "neu"}, {" Neu2", "x"}}, mvInvalid, " Neu2"},
        {msInput, {{"Neu", "  "}}, mvInvalid, "Neu"},
        {msInput, {{"Ne\tu", "x"}}, mvInvalid, "Ne\tu"},
        {msInput, {{"Neu", "a"}, {"Neu", "b"}}, mvDuplicate, "Neu"},
        {msInput, {{"Stop", "b"}}, mvDuplicate, "Stop"},
        {msInput, {{"stop", "b"}}, mvReady, ""}, // symbols compare case-sensitively
    };
    for (const TCase &c : cases) {
        // Starts as "?" so the test shows that each call writes the failing symbol, or an empty
        // string when nothing fails.
        QString failed = "?";
        EXPECT_EQ(t.ValidateModuleSignals(c.Source, c.Signals, failed), c.Result) << c.Failed.toStdString();
        EXPECT_EQ(failed, c.Failed);
    }
    // User 4 lacks rights 1 and 7. The rights check then gives mvNoRights, and the command is not
    // offered.
    f.Login(4); // no rights 1 and 7
    QString failed;
    EXPECT_EQ(t.ValidateModuleSignals(msInput, {{"Neu", "x"}}, failed), mvNoRights);
    EXPECT_FALSE(t.CanRegisterModuleSignals(msInput));
}

TEST(IOListModules, RegisteredSignalsBecomeNewRowsOfTheirSection)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"", "Eingänge"}, {"I1", "a", "Start"}, {"I7", "b", "Stop"}, {"", "Ausgänge"}, {"O1", "c", "K1"},
               {"#Notiz", "Ende"}});
    const int rowsBefore = t.FRowLastX;
    // An unvalidated list must fail with this exact message and add no rows.
    EXPECT_THROW(t.RegisterModuleSignals(msInput, {{"Neu", "a"}, {"Neu", "b"}}), EKVError);
    EXPECT_EQ(t.FRowLastX, rowsBefore);
    try {
        t.RegisterModuleSignals(msInput, {{"Neu", "a"}, {"Neu", "b"}});
    } catch (const EKVError &e) {
        EXPECT_STREQ(e.what(), "Module signal registration was not validated.");
    }

    t.RegisterModuleSignals(msInput, {{"Quit", "Quittierung"}, {"Reset", "Rücksetzen"}});
    t.RegisterModuleSignals(msOutput, {{"K2", "Schütz 2"}});
    // Rows before: 1 "Eingänge", 2 I1, 3 I7, 4 "Ausgänge", 5 O1, 6 "#Notiz". Two inputs go to rows
    // 4 and 5, so the output heading moves to 6, O1 to 7 and the new O2 to 8. Numbers go on from
    // the highest one present, so I7 is followed by I8 and I9, not I3.
    EXPECT_EQ(t.FRowLastX, rowsBefore + 3);
    EXPECT_EQ(t.RowIdentifier(4), QStringLiteral("I8"));
    EXPECT_EQ(t.RowIdentifier(5), QStringLiteral("I9"));
    EXPECT_EQ(t.RowIdentifier(8), QStringLiteral("O2"));
    EXPECT_EQ(t.FRowLastIN, 5);
    EXPECT_EQ(t.FRowFirstOUT, 6);
    const int r = 4;
    EXPECT_EQ(f.Cell(t.FColName, r), QStringLiteral("Quittierung"));
    EXPECT_EQ(f.Cell(t.FColSymbol, r), QStringLiteral("Quit"));
    // A new row gets the defaults checked below: address "-", type BOOL, a silver "-" in the
    // CE-matrix column, the lock mark "o" and the active text 4001.
    EXPECT_EQ(f.Cell(t.FColAddress, r), QStringLiteral("-"));
    EXPECT_EQ(f.Cell(t.FColDataType, r), QStringLiteral("BOOL"));
    EXPECT_EQ(f.Cell(t.FColActiveInCEMatrix, r), QStringLiteral("-"));
    EXPECT_EQ(t.GetCellColor(t.FColActiveInCEMatrix, r), clSilver);
    EXPECT_EQ(f.Cell(t.FColLock, r), QStringLiteral("o"));
    EXPECT_EQ(f.Cell(t.FColActive, r), gLoadProjectText(4001));
    EXPECT_TRUE(t.GetGridChanged());
    QStringList ids, texts;
    t.GetIO("I", ids, texts);
    EXPECT_EQ(ids, QStringList({"I1", "I7"}));
    // A row whose identifier starts with '#' keeps its place after every section, now row 9.
    EXPECT_EQ(f.Cell(t.FColNr, 9), QStringLiteral("#Notiz")); // the user row stays last
}

} // namespace
