// Undo and redo on real table windows under the offscreen platform, driven
// by real key events.
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/history/ProjectHistoryController.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/table/KVProbeTable.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int cName = 1;
constexpr int cFreeRow = 4;  // the empty data row: free text with right 7

// Two tables share one controller, which learns the active table through the lambda reading
// FActive. Keys therefore act on the table last passed to Activate.
class HistoryController : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    std::unique_ptr<TfrmProbeTable> FA, FB;
    std::unique_ptr<TProjectHistoryController> FC;
    TfrmProbeTable *FActive = nullptr;

    std::unique_ptr<TfrmProbeTable> MakeTable()
    {
        auto t = std::make_unique<TfrmProbeTable>();
        t->SetSheet(gProbeSheet({{"R1", "Plausibilität", "o", "", "", ""},
                                 {"R2", "Diagnose", "x", "OK", "", ""},
                                 {"#Hinweis", "frei", "", "", "", ""},
                                 {"", "", "", "", "", ""}}));
        t->OpenTable(t.get());
        t->resize(600, 400);
        return t;
    }
    // The project state set here (file name, role 2, writable, right 7) is the one in which undo
    // is allowed. The last test changes it and expects undo to be blocked.
    void SetUp() override
    {
        TKVProjectState &s = gProject().State();
        s.ProjectFileName = QStringLiteral("/tmp/kv-history-test.xlsx");
        s.CurrentRole = 2;
        s.ReadOnlyMode = false;
        gSetCurrentRights(gRight(7));
        FA = MakeTable();
        FB = MakeTable();
        FC = std::make_unique<TProjectHistoryController>(nullptr, nullptr, nullptr, [this] { return FActive; });
        FC->AddTable(FA.get());
        FC->AddTable(FB.get());
        // Start runs after both tables are added, so both are part of the initial state.
        FC->Start();
        Activate(FA.get());
    }
    void TearDown() override
    {
        // The controller is destroyed before the tables it was given.
        FC.reset();
        FA.reset();
        FB.reset();
        // Each test leaves the global project state at its default for the next one.
        gProject().State() = TKVProjectState();
    }
    // FActive is set before the window is shown. An ASSERT failure here ends only this helper, not
    // the calling test.
    void Activate(TfrmProbeTable *aTable)
    {
        FActive = aTable;
        aTable->show();
        aTable->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(aTable));
    }
    QString Cell(TfrmProbeTable *aTable) const
    {
        // Table coordinates are mapped to grid coordinates through RealCol and RealRow.
        return aTable->Grid().GetCellsEx(aTable->RealCol(cName), aTable->RealRow(cFreeRow));
    }
    // Opens the cell editor on the free cell and types aText, without closing.
    void StartTyping(TfrmProbeTable *aTable, const QString &aText)
    {
        TKVGridView *view = aTable->GridView();
        ASSERT_TRUE(view->EditCell(aTable->RealCol(cName), aTable->RealRow(cFreeRow)));
        QTest::keyClicks(view->InplaceEditor(), aText);
    }
    void Type(TfrmProbeTable *aTable, const QString &aText)
    {
        StartTyping(aTable, aText);
        QTest::keyClick(aTable->GridView()->InplaceEditor(), Qt::Key_Return);
    }
    void Key(TfrmProbeTable *aTable, Qt::Key aKey, Qt::KeyboardModifiers aMods)
    {
        // Keys go to the viewport, not to the in-place editor, even while an editor is open.
        QTest::keyClick(aTable->GridView()->viewport(), aKey, aMods);
    }
};

TEST_F(HistoryController, TypingMakesOneStepAndCtrlZRestoresTextLayoutAndSelection)
{
    FA->Grid().SelectCells(1, 4, 1, 4);
    // Reset takes the current state, selection included, as the starting point of the history.
    FC->Reset();  // the selection belongs to the initial state
    const TGridRect selectionBefore = FA->Grid().Selection();
    StartTyping(FA.get(), QStringLiteral("Pumpe"));
    // While the editor is still open, idle time records no step.
    FC->ApplicationIdle();
    EXPECT_EQ(FC->ActivePosition(), 0) << "no step while the editor is open";
    QTest::keyClick(FA->GridView()->InplaceEditor(), Qt::Key_Return);
    FC->ApplicationIdle();
    EXPECT_EQ(FC->ActivePosition(), 1);
    ASSERT_EQ(Cell(FA.get()), QStringLiteral("Pumpe"));

    // A layout change, reported as the table does, not yet a step.
    FA->Grid().SelectCells(0, 2, 0, 2);
    FA->Grid().SetColWidths(3, 150);
    // Marking the grid changed leaves a pending change that idle time has not yet recorded.
    FA->SetGridChanged(true);
    // Ctrl+Z first turns the pending width change into step 2 and then undoes it. The position
    // stays 1, and the typed text survives.
    Key(FA.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FC->ActivePosition(), 1) << "the pending change became a step of its own and was undone";
    EXPECT_NE(FA->Grid().ColWidths(3), 150);
    EXPECT_EQ(Cell(FA.get()), QStringLiteral("Pumpe"));
    Key(FA.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FC->ActivePosition(), 0);
    EXPECT_EQ(Cell(FA.get()), QString());
    EXPECT_EQ(FA->Grid().Selection(), selectionBefore);

    Key(FA.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(FC->ActivePosition(), 1);
    EXPECT_EQ(Cell(FA.get()), QStringLiteral("Pumpe"));
    // Ctrl+Shift+Z redoes like Ctrl+Y, here reapplying the width step.
    Key(FA.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FC->ActivePosition(), 2);
    EXPECT_EQ(FA->Grid().ColWidths(3), 150);
    Key(FA.get(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(FC->ActivePosition(), 2) << "Ctrl+Alt+Z does nothing";
    EXPECT_EQ(FA->Grid().ColWidths(3), 150);
}

TEST_F(HistoryController, UndoWithOpenEditorCommitsTheEditFirst)
{
    StartTyping(FA.get(), QStringLiteral("offen"));
    // The open edit is committed as a step and then undone, so the cell is empty, the editor
    // closed and a redo available.
    Key(FA.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(FA->GridView()->IsEditing());
    EXPECT_EQ(Cell(FA.get()), QString());
    EXPECT_TRUE(FC->CanRedo());
    FC->Redo();
    EXPECT_EQ(Cell(FA.get()), QStringLiteral("offen"));
}

TEST_F(HistoryController, UndoInOneTableLeavesTheOthersAlone)
{
    Type(FA.get(), QStringLiteral("A1"));
    FC->ApplicationIdle();
    Activate(FB.get());
    Type(FB.get(), QStringLiteral("B1"));
    FC->ApplicationIdle();
    Activate(FA.get());
    Key(FA.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(FA.get()), QString());
    // Each table keeps its own history: the undo in A leaves B at position 1, still undoable.
    EXPECT_EQ(Cell(FB.get()), QStringLiteral("B1"));
    EXPECT_EQ(FC->HistoryOf(FB.get())->Position(), 1);
    EXPECT_TRUE(FC->HistoryOf(FB.get())->CanUndo());
}

TEST_F(HistoryController, ChangedMarksFollowTheSavedState)
{
    Type(FA.get(), QStringLiteral("gespeichert"));
    FC->ApplicationIdle();
    FC->BeginExternalChange();  // saving
    // Ending a successful external change such as saving clears the changed marks of every table.
    // Undo then marks A changed, and redoing back to the saved state clears it again.
    FC->EndExternalChange(true);
    EXPECT_FALSE(FA->FGridChanged);
    EXPECT_FALSE(FB->FGridChanged);
    FC->Undo();
    EXPECT_TRUE(FA->FGridChanged);
    FC->Redo();
    EXPECT_FALSE(FA->FGridChanged);
    // Ending an external change that was never begun throws.
    EXPECT_THROW(FC->EndExternalChange(false), EProjectHistory);
}

TEST_F(HistoryController, AutomaticUpdateAfterManualEditGivesTwoSteps)
{
    Type(FA.get(), QStringLiteral("Hand"));  // not yet a step
    FA->BeginAutomaticUpdate();
    FA->Grid().SetCellsEx(FA->RealCol(cName), FA->RealRow(3), QStringLiteral("automatisch"));
    FA->SetGridChanged(true);
    // The typed edit, not yet a step, is recorded before the automatic update, so two steps
    // result. They are undone in reverse order: row 3 returns to "frei" first, then the typed cell
    // empties.
    FA->EndAutomaticUpdate();
    EXPECT_EQ(FC->ActivePosition(), 2);
    FC->Undo();
    EXPECT_EQ(FA->Grid().GetCellsEx(FA->RealCol(cName), FA->RealRow(3)), QStringLiteral("frei"));
    EXPECT_EQ(Cell(FA.get()), QStringLiteral("Hand"));
    FC->Undo();
    EXPECT_EQ(Cell(FA.get()), QString());
    // A second EndAutomaticUpdate without a begin throws.
    EXPECT_THROW(FA->EndAutomaticUpdate(), EProjectHistory);
}

TEST_F(HistoryController, BarrierDiscardsEveryStep)
{
    Type(FA.get(), QStringLiteral("x"));
    FC->ApplicationIdle();
    ASSERT_TRUE(FC->CanUndo());
    // A barrier raised by table B discards the steps of table A too, but leaves A's content as it
    // is.
    FB->HistoryBarrier();
    EXPECT_FALSE(FC->CanUndo());
    EXPECT_EQ(Cell(FA.get()), QStringLiteral("x"));
}

TEST_F(HistoryController, UndoAndRedoDisabledWithoutTheRightToChange)
{
    struct {
        const char *Why;
        std::function<void(TKVProjectState &)> Set;
    } cases[] = {
        {"read-only role", [](TKVProjectState &s) { s.CurrentRole = cRoleNumberReadOnly; }},
        {"opened read-only", [](TKVProjectState &s) { s.ReadOnlyMode = true; }},
        {"user management, nobody logged in", [](TKVProjectState &s) { s.UserManagementActive = true; }},
    };
    Type(FA.get(), QStringLiteral("x"));
    FC->ApplicationIdle();
    // Each case changes one project setting, checks that undo is refused by both CanUndo and
    // Ctrl+Z, then restores the saved state.
    for (const auto &c : cases) {
        TKVProjectState saved = gProject().State();
        c.Set(gProject().State());
        EXPECT_FALSE(FC->CanUndo()) << c.Why;
        Key(FA.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Cell(FA.get()), QStringLiteral("x")) << c.Why;
        gProject().State() = saved;
    }
    // With the rights back, the recorded step can be undone again.
    EXPECT_TRUE(FC->CanUndo());
}

}  // namespace
