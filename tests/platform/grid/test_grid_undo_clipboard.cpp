// Undo list bound to the grid and the grid's plain-text clipboard hooks.
#include "platform/grid/TKVGridClipboard.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using TEvent = std::tuple<int, int, QString, QString>;

// OnUndo and OnRedo receive column, row, old value and new value.
TEST(GridUndoList, RegisteringLeavesTheCellAloneUndoAndRedoHandItBack)
{
    TKVGridStore grid(3, 3);
    TKVGridUndoList undo(grid);
    std::vector<TEvent> undone, redone;
    undo.OnUndo = [&](int c, int r, const QString& o, const QString& n) { undone.emplace_back(c, r, o, n); };
    undo.OnRedo = [&](int c, int r, const QString& o, const QString& n) { redone.emplace_back(c, r, o, n); };

    grid.SetCellsEx(1, 2, QStringLiteral("before"));
    // RegisterChange takes the new value before the old one, as the events checked below show. It
    // only records the change, so the caller writes the cell itself.
    undo.RegisterChange(1, 2, QStringLiteral("after"), QStringLiteral("before"));
    EXPECT_EQ(grid.GetCellsEx(1, 2), QStringLiteral("before"));  // registering does not write
    grid.SetCellsEx(1, 2, QStringLiteral("after"));
    undo.RegisterChange(0, 0, QStringLiteral("x"), QString());
    grid.SetCellsEx(0, 0, QStringLiteral("x"));

    // Two entries allow two undos, and the third returns false. Undo goes from the latest entry
    // back: first (0,0), then (1,2).
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(grid.GetCellsEx(1, 2), QStringLiteral("before"));
    EXPECT_EQ(grid.GetCellsEx(0, 0), QString());
    EXPECT_EQ(undone, (std::vector<TEvent>{{0, 0, QString(), "x"}, {1, 2, "before", "after"}}));

    // Redo replays the most recently undone entry, (1,2).
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(grid.GetCellsEx(1, 2), QStringLiteral("after"));
    EXPECT_EQ(redone, (std::vector<TEvent>{{1, 2, "before", "after"}}));

    // A new change drops what was undone.
    undo.RegisterChange(2, 2, QStringLiteral("n"), QString());
    EXPECT_FALSE(undo.CanRedo());
    undo.Reset();
    EXPECT_FALSE(undo.CanUndo());
}

// After rows 1 and 2 are removed only row 0 remains, so cell (2,2) no longer exists. Undo returns
// false and drops the entry instead of applying it.
TEST(GridUndoList, EntryOfAVanishedCellIsDroppedNotApplied)
{
    TKVGridStore grid(3, 3);
    TKVGridUndoList undo(grid);
    undo.RegisterChange(2, 2, QStringLiteral("new"), QStringLiteral("old"));
    grid.RemoveRows(1, 2);
    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(undo.Count(), 0);
}

class GridClipboard : public ::testing::Test {
protected:
    // FGrid is declared first because the undo list and the clipboard are built from it. Each cell
    // holds its column and row as text, e.g. (2,1) holds "21".
    TKVGridStore FGrid{4, 4};
    TKVGridUndoList FUndo{FGrid};
    TKVGridClipboard FClip{FGrid};
    void SetUp() override
    {
        FClip.SetUndoList(&FUndo);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                FGrid.SetCellsEx(c, r, QStringLiteral("%1%2").arg(c).arg(r));
    }
};

TEST_F(GridClipboard, BeforePasteHookAltersOrRefusesEachValue)
{
    // The hook refuses (2,1) and upper-cases every value it is offered.
    FClip.OnClipboardBeforePasteCell = [](int aCol, int aRow, QString& aValue, bool& aAllow) {
        if (aCol == 2 && aRow == 1)
            aAllow = false;
        aValue = aValue.toUpper();
    };
    // Values are separated by tabs and rows by CRLF, and a quoted value may hold a line break. The
    // text has 6 values; one is refused, so 5 are written.
    const int written = FClip.PasteText(1, 1, QStringLiteral("a\tb\tc\r\nd\t\"multi\nline\"\te\r\n"));
    EXPECT_EQ(written, 5);
    EXPECT_EQ(FGrid.GetCellsEx(1, 1), QStringLiteral("A"));
    EXPECT_EQ(FGrid.GetCellsEx(2, 1), QStringLiteral("21"));  // refused: unchanged
    EXPECT_EQ(FGrid.GetCellsEx(3, 1), QStringLiteral("C"));
    EXPECT_EQ(FGrid.GetCellsEx(2, 2), QStringLiteral("MULTI\nLINE"));
    // Every write is undoable.
    while (FUndo.Undo()) {
    }
    EXPECT_EQ(FGrid.GetCellsEx(1, 1), QStringLiteral("11"));
    EXPECT_EQ(FGrid.GetCellsEx(2, 2), QStringLiteral("22"));
}

TEST_F(GridClipboard, ReadOnlyCellsAreNeitherPastedIntoNorCut)
{
    FGrid.SetReadOnly(2, 1, true);
    bool askedForReadOnly = false;
    // The hook records whether it was ever asked about the read-only cell.
    FClip.OnClipboardBeforePasteCell = [&](int aCol, int aRow, QString&, bool&) {
        askedForReadOnly = askedForReadOnly || (aCol == 2 && aRow == 1);
    };
    // Read-only (2,1) is skipped without asking the hook, so 2 values are written.
    EXPECT_EQ(FClip.PasteText(1, 1, QStringLiteral("a\tb\tc")), 2);
    EXPECT_FALSE(askedForReadOnly);
    EXPECT_EQ(FGrid.GetCellsEx(1, 1), QStringLiteral("a"));
    EXPECT_EQ(FGrid.GetCellsEx(2, 1), QStringLiteral("21"));
    EXPECT_EQ(FGrid.GetCellsEx(3, 1), QStringLiteral("c"));

    // Cut over (1,1)..(3,1) empties only the writable cells.
    FGrid.SelectCells(1, 1, 3, 1);
    ASSERT_TRUE(FClip.Cut());
    EXPECT_EQ(FGrid.GetCellsEx(1, 1), QString());
    EXPECT_EQ(FGrid.GetCellsEx(2, 1), QStringLiteral("21"));
    EXPECT_EQ(FGrid.GetCellsEx(3, 1), QString());
}

TEST_F(GridClipboard, PastingNeverGrowsTheGridAndSkipsSuppressedRows)
{
    FGrid.SuppressRow(2);
    // The paste starts at column 2. Value c would land in column 4, which does not exist, so it is
    // dropped. Suppressed row 2 is skipped, so the second line lands in row 3, and the third line
    // has no row left.
    FClip.PasteText(2, 1, QStringLiteral("a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\n"));
    EXPECT_EQ(FGrid.AllColCount(), 4);
    EXPECT_EQ(FGrid.AllRowCount(), 4);
    EXPECT_EQ(FGrid.GetCellsEx(2, 1), QStringLiteral("a"));
    EXPECT_EQ(FGrid.GetCellsEx(3, 1), QStringLiteral("b"));
    EXPECT_EQ(FGrid.GetCellsEx(2, 2), QStringLiteral("22"));  // suppressed: left alone
    EXPECT_EQ(FGrid.GetCellsEx(2, 3), QStringLiteral("d"));
}

TEST_F(GridClipboard, CopyCutAndPasteThroughTheSystemClipboard)
{
    FGrid.SelectCells(0, 0, 1, 1);
    FGrid.SetCellsEx(1, 1, QStringLiteral("tab\there"));
    ASSERT_TRUE(FClip.Copy());
    // Copy writes tab-separated values with CRLF line ends and quotes a value that contains a tab.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("00\t10\r\n01\t\"tab\there\"\r\n"));

    bool refuseCut = true;
    // The handler refuses the cut while refuseCut is true.
    FClip.OnClipboardCut = [&](bool& aAllow) { aAllow = !refuseCut; };
    EXPECT_FALSE(FClip.Cut());
    EXPECT_EQ(FGrid.GetCellsEx(0, 0), QStringLiteral("00"));
    refuseCut = false;
    ASSERT_TRUE(FClip.Cut());
    EXPECT_EQ(FGrid.GetCellsEx(0, 0), QString());

    FGrid.GotoCell(2, 2);
    // Paste writes at the current cell (2,2) and turns the quoted value back into "tab\there".
    ASSERT_TRUE(FClip.Paste());
    EXPECT_EQ(FGrid.GetCellsEx(2, 2), QStringLiteral("00"));
    EXPECT_EQ(FGrid.GetCellsEx(3, 3), QStringLiteral("tab\there"));

    // A veto from OnClipboardPaste makes Paste return false and leaves the cell empty.
    FClip.OnClipboardPaste = [](bool& aAllow) { aAllow = false; };
    FGrid.GotoCell(0, 0);
    EXPECT_FALSE(FClip.Paste());
    EXPECT_EQ(FGrid.GetCellsEx(0, 0), QString());
}

}  // namespace
