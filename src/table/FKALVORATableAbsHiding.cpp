// Hiding, suppression and grouping: rows and columns are suppressed (drawn
// with size 0) instead of removed, so every index stays valid while a table
// is folded; groups are grid nodes whose member rows folding suppresses.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVMessages.h"
#include "src/project/KVProject.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

// Hourglass and no drawing while many groups change at once.
class TBulkViewChange {
public:
    // Only a window that exists and is visible is kept. Otherwise FWindow stays null and both
    // constructor and destructor do nothing, so the override cursor is pushed exactly once here
    // and popped exactly once in the destructor, or not at all.
    explicit TBulkViewChange(QWidget *aWindow) : FWindow(aWindow && aWindow->isVisible() ? aWindow : nullptr)
    {
        if (!FWindow)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FWindow->setUpdatesEnabled(false);
    }
    ~TBulkViewChange()
    {
        if (!FWindow)
            return;
        // Drawing is switched back on before the cursor is restored, and the final update()
        // repaints in one go everything that changed while drawing was off.
        FWindow->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        FWindow->update();
    }

private:
    // Null when the guard is inactive. The widget is only pointed at, not owned.
    QWidget *FWindow;
};

// Counts in virtual coordinates (the grid's counts are real).
int VirtRowCount(const TFormKALVORATableAbs &aTable) { return aTable.MyGridAllRowCount() - aTable.FNrHiddenStartRows; }
// Example: 12 grid columns with 2 hidden start columns give 10 virtual columns, indices 0 to 9.
int VirtColCount(const TFormKALVORATableAbs &aTable) { return aTable.MyGridAllColCount() - aTable.FNrHiddenStartCols; }

} // namespace

// ----- Suppression ------------------------------------------------------------------

void TFormKALVORATableAbs::SuppressRows(int aFromRow, int aToRow)
{
    // Works on virtual rows in an inclusive range, and a range with from > to does nothing. Each
    // row is tested first, so a row already suppressed is not suppressed again. The table is not
    // marked changed, which lets ContractNodeNoChange fold rows as pure view state.
    for (int r = aFromRow; r <= aToRow; ++r)
        if (!MyGridIsSuppressedRow(r))
            MyGridSuppressRow(r);
}

// Mirror of SuppressRows: only rows that are suppressed now are shown again, and the table is not
// marked changed.
void TFormKALVORATableAbs::UnSuppressRows(int aFromRow, int aToRow)
{
    for (int r = aFromRow; r <= aToRow; ++r)
        if (MyGridIsSuppressedRow(r))
            MyGridUnSuppressRow(r);
}

void TFormKALVORATableAbs::SuppressColumns(int aFromCol, int aToCol)
{
    // Unlike the row variant, each column that really gets suppressed marks the table changed;
    // columns already suppressed leave the flag alone.
    for (int c = aFromCol; c <= aToCol; ++c)
        if (!MyGridIsSuppressedColumn(c)) {
            MyGridSuppressColumn(c);
            SetGridIsChanged();
        }
}

void TFormKALVORATableAbs::UnSuppressColumns(int aFromCol, int aToCol)
{
    // Only a column that was suppressed and is now shown marks the table changed.
    for (int c = aFromCol; c <= aToCol; ++c)
        if (MyGridIsSuppressedColumn(c)) {
            MyGridUnSuppressColumn(c);
            SetGridIsChanged();
        }
}

// The indices go to the grid store as given, without testing the current state and without marking
// the table changed; the same holds for the three helpers below.
void TFormKALVORATableAbs::MyGridSuppressRows(int aFromRow, int aToRow)
{
    for (int r = aFromRow; r <= aToRow; ++r)
        Grid().SuppressRow(r);
}

void TFormKALVORATableAbs::MyGridUnSuppressRows(int aFromRow, int aToRow)
{
    for (int r = aFromRow; r <= aToRow; ++r)
        Grid().UnSuppressRow(r);
}

void TFormKALVORATableAbs::MyGridSuppressColumns(int aFromCol, int aToCol)
{
    for (int c = aFromCol; c <= aToCol; ++c)
        Grid().SuppressColumn(c);
}

void TFormKALVORATableAbs::MyGridUnSuppressColumns(int aFromCol, int aToCol)
{
    for (int c = aFromCol; c <= aToCol; ++c)
        Grid().UnSuppressColumn(c);
}

// ----- Groups ---------------------------------------------------------------------------

bool TFormKALVORATableAbs::MyGridIsSpanRow(int aRow) const { return Grid().IsSpanRow(RealRow(aRow)); }
// True means folded: ContractNodeNoChange sets it to true and ExpandNodeNoChange to false.
bool TFormKALVORATableAbs::MyGridGetNodeState(int aRow) const { return Grid().GetNodeState(RealRow(aRow)); }
// The span counts the head row. A head at row 5 with span 4 covers rows 5 to 8, and its members
// are rows 6 to 8.
int TFormKALVORATableAbs::MyGridGetNodeSpan(int aRow) const { return Grid().GetNodeSpan(RealRow(aRow)); }

int TFormKALVORATableAbs::MyGridGetParentRow(int aRow) const
{
    // The grid answers in real rows, so the parent is shifted back to virtual. Any negative answer
    // becomes -1. Example: real parent 7 with 2 hidden start rows gives 5.
    const int parent = Grid().GetParentRow(RealRow(aRow));
    return parent < 0 ? -1 : parent - FNrHiddenStartRows;
}

void TFormKALVORATableAbs::DoAddNode(int aTopRow, int aBottomRow, TVerboseModus aVerbose)
{
    // A group needs at least two rows. A one-row or inverted range returns at once and does not
    // even move the cursor.
    if (aBottomRow <= aTopRow)
        return;
    bool touchesGroup = false;
    // Stops at the first row that already belongs to a group, so groups can neither nest nor
    // overlap.
    for (int r = aTopRow; r <= aBottomRow && !touchesGroup; ++r)
        touchesGroup = MyGridGetParentRow(r) >= 0;
    if (touchesGroup) {
        // In silent mode a refused group gives no feedback at all.
        if (aVerbose == evVerbose)
            gShowInfo(gLoadMessage(6015, 30000));
    } else {
        // The span counts both ends: rows 4 to 7 give a node at 4 with span 4.
        MyGridAddNode(aTopRow, aBottomRow - aTopRow + 1);
        SetGridIsChanged();
    }
    const TGridRect sel = Grid().Selection();
    // Whether the group was made or refused, the cursor goes to the top row. It keeps the
    // selection's column, turned into a virtual index and clamped at 0.
    MyGridGotoCell(std::max(0, sel.Left - FNrHiddenStartCols), aTopRow);
    if (FGridView)
        FGridView->viewport()->update();
}

void TFormKALVORATableAbs::RemoveNode(int aRow)
{
    // The grid unsuppresses the members of a folded group before the node
    // goes, so no row stays invisible.
    MyGridRemoveNode(aRow);
    SetGridIsChanged();
}

void TFormKALVORATableAbs::DoRemoveNode(int aRow, TVerboseModus)
{
    // Any row of a group finds its head through the parent. A row with no parent removes nothing.
    const int head = MyGridGetParentRow(aRow);
    if (head >= 0)
        RemoveNode(head);
}

void TFormKALVORATableAbs::DoRemoveAllNodes(TVerboseModus)
{
    // Walks only the data rows FRowFirstX..FRowLastX, also bounded by the grid's virtual row
    // count, so an end beyond the grid is not read.
    for (int r = FRowFirstX; r <= FRowLastX && r < VirtRowCount(*this); ++r)
        if (MyGridIsNode(r))
            RemoveNode(r);
}

void TFormKALVORATableAbs::ExpandNodeNoChange(int aRow)
{
    // Returns for rows that are not nodes and for nodes already expanded, so repeated calls are
    // harmless.
    if (!MyGridIsNode(aRow) || !MyGridGetNodeState(aRow))
        return;
    Grid().SetNodeState(RealRow(aRow), false);
    // The flag is cleared and the span - 1 member rows are shown. A head at 10 with span 4 shows
    // rows 11 to 13. The table is not marked changed; ExpandNode adds that.
    UnSuppressRows(aRow + 1, aRow + MyGridGetNodeSpan(aRow) - 1);
}

void TFormKALVORATableAbs::ContractNodeNoChange(int aRow)
{
    if (!MyGridIsNode(aRow) || MyGridGetNodeState(aRow))
        return;
    Grid().SetNodeState(RealRow(aRow), true);
    // The members are hidden by suppression, so their indices stay valid. The table is not marked
    // changed.
    SuppressRows(aRow + 1, aRow + MyGridGetNodeSpan(aRow) - 1);
}

void TFormKALVORATableAbs::ExpandNode(int aRow)
{
    ExpandNodeNoChange(aRow);
    // The table is marked changed even when the row was no node or was already expanded.
    SetGridIsChanged();
}

void TFormKALVORATableAbs::DoExpandAllNodes(TVerboseModus)
{
    // The guard lives until the function returns, so the hourglass shows and drawing stays off for
    // the whole loop. One repaint follows when it ends.
    TBulkViewChange bulk(this);
    for (int r = FRowFirstX; r <= FRowLastX && r < VirtRowCount(*this); ++r)
        if (MyGridIsNode(r) && MyGridGetNodeState(r))
            ExpandNodeNoChange(r);
}

void TFormKALVORATableAbs::DoContractAllNodes(TVerboseModus)
{
    TBulkViewChange bulk(this);
    // Like DoExpandAllNodes, this changes only view state and leaves the table unmarked.
    for (int r = FRowFirstX; r <= FRowLastX && r < VirtRowCount(*this); ++r)
        if (MyGridIsNode(r) && !MyGridGetNodeState(r))
            ContractNodeNoChange(r);
}

void TFormKALVORATableAbs::CheckAndUnSuppressNode(int aRealRow)
{
    // Takes a real row. A row that is visible needs nothing.
    if (!Grid().IsSuppressedRow(aRealRow))
        return;
    // Scans upward from the row's virtual index, the row itself included, and expands the first
    // folded node it meets, with a change mark. Example: with 2 hidden start rows, real row 15 is
    // scanned from 13 down. If the row lies in the hidden head area, the start is negative and
    // nothing happens.
    for (int r = aRealRow - FNrHiddenStartRows; r >= 0; --r)
        if (MyGridIsNode(r) && MyGridGetNodeState(r)) {
            ExpandNode(r);
            return;
        }
}

void TFormKALVORATableAbs::ConnectHidingEvents()
{
    // The grid folds through the node buttons on its own (flag and member
    // rows); that is view state, so the table is not marked changed. Folding
    // only hides rows, every row keeps its index: the current cell stays
    // where it is, unless it vanished into the group, then it moves to the
    // group's head, so that nothing is typed into a row nobody sees.
    Grid().OnNodeExpanded = [this](int) { UndoRedo().Reset(); };
    // In real rows: a head at 20 with span 5 ends at 24. A current row from 21 to 24 jumps to 20
    // in the same column; the head row itself and rows outside the group stay put.
    Grid().OnNodeContracted = [this](int aRealRow) {
        const int last = aRealRow + Grid().GetNodeSpan(aRealRow) - 1;
        const int current = Grid().RealRow();
        if (current > aRealRow && current <= last)
            Grid().GotoCell(Grid().RealCol(), aRealRow);
        // Expanding and folding both clear the undo list.
        UndoRedo().Reset();
    };
    // The node handlers above are set on the grid store even without a view; only the size
    // handlers need one.
    if (!FGridView)
        return;
    // Holding Ctrl while resizing applies the new size to every visible column or row. The call
    // runs inside gRunAndReport.
    FGridView->OnColumnSized = [this](int aCol) {
        gRunAndReport([&] { GridColumnSized(aCol, QGuiApplication::keyboardModifiers() & Qt::ControlModifier); });
    };
    FGridView->OnRowSized = [this](int aRow) {
        gRunAndReport([&] { GridRowSized(aRow, QGuiApplication::keyboardModifiers() & Qt::ControlModifier); });
    };
}

void TFormKALVORATableAbs::GridColumnSized(int aRealCol, bool aAll)
{
    if (aAll) {
        // The width saved for the resized column goes to every unsuppressed column, counted in
        // real indices from 0. Suppressed columns keep size 0.
        const int width = Grid().SavedColWidth(aRealCol);
        for (int c = 0; c < Grid().AllColCount(); ++c)
            if (!Grid().IsSuppressedColumn(c))
                Grid().SetColWidths(c, width);
    }
    // Rows are autosized after every column resize, with or without aAll.
    MyGridAutoSizeRows();
    SetGridIsChanged();
}

void TFormKALVORATableAbs::GridRowSized(int aRealRow, bool aAll)
{
    if (aAll) {
        const int height = Grid().SavedRowHeight(aRealRow);
        // Starts at FNrHiddenStartRows, so the hidden head rows and all suppressed rows keep their
        // heights.
        for (int r = FNrHiddenStartRows; r < Grid().AllRowCount(); ++r)
            if (!Grid().IsSuppressedRow(r))
                Grid().SetRowHeights(r, height);
    }
    SetGridIsChanged();
    // The head area above the table stays out of sight.
    if (aRealRow < FNrHiddenStartRows)
        Grid().SuppressRow(aRealRow);
}

// ----- Export lists -----------------------------------------------------------------------

void TFormKALVORATableAbs::DoExportExpandAllNodesWithList(TVerboseModus, TIndexList &aList)
{
    // Any earlier list is replaced. The virtual index of each folded node is recorded in ascending
    // order before it is expanded, which is the order RestoreFromList needs. Unlike
    // DoExpandAllNodes, this scans every virtual row from 0, uses no bulk guard and marks nothing
    // changed.
    aList = std::make_unique<std::vector<int>>();
    for (int r = 0; r < VirtRowCount(*this); ++r)
        if (MyGridIsNode(r) && MyGridGetNodeState(r)) {
            aList->push_back(r);
            ExpandNodeNoChange(r);
        }
}

void TFormKALVORATableAbs::DoExportUnSuppressAllColumnsWithList(TVerboseModus, TIndexList &aList)
{
    // Records each suppressed virtual column, ascending, before showing it. No change mark is set,
    // unlike UnSuppressColumns.
    aList = std::make_unique<std::vector<int>>();
    for (int c = 0; c < VirtColCount(*this); ++c)
        if (MyGridIsSuppressedColumn(c)) {
            aList->push_back(c);
            MyGridUnSuppressColumn(c);
        }
}

void TFormKALVORATableAbs::DoExportUnSuppressAllRowsWithList(TVerboseModus, TIndexList &aList)
{
    aList = std::make_unique<std::vector<int>>();
    // Records each suppressed virtual row, ascending, before showing it.
    for (int r = 0; r < VirtRowCount(*this); ++r)
        if (MyGridIsSuppressedRow(r)) {
            aList->push_back(r);
            MyGridUnSuppressRow(r);
        }
}

namespace {

// Puts back what an export list recorded: walks the indices and the ascending
// list together, then frees the list. Without a list the view cannot be
// restored, which leaves the project unusable.
void RestoreFromList(TFormKALVORATableAbs::TIndexList &aList, const char *aName, int aCount,
                     const std::function<void(int)> &aRestore)
{
    if (!aList)
        gFatalProjectError(gLoadMessage(63, 50000, {QString::fromLatin1(aName)}));
    // The list is walked in step with the indices 0..aCount-1, so only an ascending list is fully
    // applied. Example: list {2, 5} with aCount 8 restores 2 and 5; an entry at or past aCount is
    // never reached.
    auto next = aList->cbegin();
    for (int i = 0; i < aCount && next != aList->cend(); ++i)
        if (i == *next) {
            aRestore(i);
            ++next;
        }
    // The list is null afterwards. Passing it again leads into the missing-list branch above.
    aList.reset();
}

} // namespace

void TFormKALVORATableAbs::DoExportSuppressAllRowsWithList(TVerboseModus, TIndexList &aList)
{
    // The name given here only appears in the message shown when the list is missing.
    RestoreFromList(aList, "DoContractAllRowsWithList", VirtRowCount(*this), [this](int r) { MyGridSuppressRow(r); });
}

void TFormKALVORATableAbs::DoExportSuppressAllColumnsWithList(TVerboseModus, TIndexList &aList)
{
    RestoreFromList(aList, "DoContractAllColumnsWithList", VirtColCount(*this),
                    [this](int c) { MyGridSuppressColumn(c); });
}

void TFormKALVORATableAbs::DoExportContractAllNodesWithList(TVerboseModus, TIndexList &aList)
{
    RestoreFromList(aList, "DoContractAllNodesWithList", VirtRowCount(*this),
                    [this](int r) { ContractNodeNoChange(r); });
}

// ----- Mandatory columns ---------------------------------------------------------------------

void SuppressNonMandatoryColumnsInGrid(TFormKALVORATableAbs *aForm, bool abDoSuppress)
{
    // Works straight on the grid store in real columns from 1, so column 0 is never touched, and
    // nothing is marked changed. The title row is virtual row 0. If it lies outside the grid,
    // nothing happens.
    if (!aForm)
        return;
    TKVGridStore &grid = aForm->Grid();
    const int titleRow = aForm->RealRow(0);
    if (titleRow < 0 || titleRow >= grid.AllRowCount())
        return;
    for (int c = 1; c < grid.AllColCount(); ++c) {
        if (abDoSuppress) {
            // A column counts as mandatory when its title cell is underlined. With abDoSuppress,
            // mandatory columns are shown and all others suppressed. Without it, every suppressed
            // column from 1 on is shown.
            const bool mandatory = grid.FontStyles(c, titleRow) & efsUnderline;
            if (mandatory && grid.IsSuppressedColumn(c))
                grid.UnSuppressColumn(c);
            else if (!mandatory && !grid.IsSuppressedColumn(c))
                grid.SuppressColumn(c);
        } else if (grid.IsSuppressedColumn(c)) {
            grid.UnSuppressColumn(c);
        }
    }
}
