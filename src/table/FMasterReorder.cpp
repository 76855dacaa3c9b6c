// Moving a column or a row of a table to another place: whether it may go
// there, and carrying the move out so that a failure leaves the table as it
// was.
#include "src/table/FMaster.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"

#include <algorithm>

namespace {

// Where a column or row at aIndex ends up when the element at aFrom moves
// to aTo (the others close up).
int FollowMove(int aIndex, int aFrom, int aTo)
{
    // The moved element itself lands at aTo. Elements between the two positions each shift by one
    // toward the gap it left, and all others keep their index.
    if (aIndex == aFrom)
        return aTo;
    // Moving forward, e.g. aFrom 2 to aTo 5: indices 3, 4 and 5 each step back by one, so 5
    // becomes 4. Index 2 becomes 5, and 1 and 6 stay.
    if (aFrom < aTo && aIndex > aFrom && aIndex <= aTo)
        return aIndex - 1;
    // Moving backward, e.g. aFrom 5 to aTo 2: indices 2, 3 and 4 each step on by one, so 2 becomes
    // 3 and 4 becomes 5.
    if (aTo < aFrom && aIndex >= aTo && aIndex < aFrom)
        return aIndex + 1;
    return aIndex;
}

} // namespace

// Builds a refusal that still carries the asked positions for the caller. FinalIndex -1 marks that
// no landing place was computed.
TReorderDecision TfrmMasterTable::Refused(int aSource, int aInsertBefore, TReorderReason aReason) const
{
    TReorderDecision d;
    d.Allowed = false;
    d.SourceIndex = aSource;
    d.InsertBefore = aInsertBefore;
    d.FinalIndex = -1;
    d.Reason = aReason;
    return d;
}

// Runs the checks that hold for the whole table, whichever element moves, in a fixed order. The
// first failing check names the reason shown, so a read-only project reports that even when the
// user is also logged out.
TReorderReason TfrmMasterTable::ReorderGateReason(TReorderAxis aAxis) const
{
    if (gIsProjectReadOnly())
        return TReorderReason::ReadOnlyProject;
    if (!gIsUserLoggedIn())
        return TReorderReason::LoginRequired;
    if (!gHasRight(7))
        return TReorderReason::PermissionDenied;
    // Columns need the column switch, a non-dynamic table and a non-empty column list. Rows only
    // need drag and drop enabled.
    if (aAxis == TReorderAxis::Column) {
        if (!FCanReorderColumns || FDynamicTab || FColumnArr.empty())
            return TReorderReason::UnsupportedTable;
    } else if (!FCanDragDrop) {
        return TReorderReason::UnsupportedTable;
    }
    const TKVGridStore &grid = Grid();
    // Under an active filter the visible order is not the full table's order, so no move is
    // allowed.
    if (grid.FilterActive())
        return TReorderReason::FilteredView;
    if (aAxis == TReorderAxis::Row) {
        // Rows the user cannot see would be passed over unnoticed.
        if (grid.NumHiddenRows() > 0)
            return TReorderReason::FilteredView;
        // Each body row is checked only while its real index stays below the grid's row count, so
        // a range reaching past the grid queries no missing rows.
        for (int r = FRowFirstX; r <= FRowLastX; ++r)
            if (RealRow(r) < grid.AllRowCount() && grid.IsSuppressedRow(RealRow(r)))
                return TReorderReason::FilteredView;
    }
    return TReorderReason::None;
}

// Every column between the source and its landing place shifts by one, so each of them must be
// free to move.
TReorderDecision TfrmMasterTable::ColumnReorderDecision(int ASourceCol, int AInsertBefore)
{
    const TReorderReason gate = ReorderGateReason(TReorderAxis::Column);
    if (gate != TReorderReason::None)
        return Refused(ASourceCol, AInsertBefore, gate);
    const TKVGridStore &grid = Grid();
    // Positions are virtual, with hidden leading columns left out. AInsertBefore may equal count,
    // which means after the last column.
    const int count = grid.AllColCount() - FNrHiddenStartCols;
    if (ASourceCol < 0 || ASourceCol >= count || AInsertBefore < 0 || AInsertBefore > count)
        return Refused(ASourceCol, AInsertBefore, TReorderReason::InvalidPosition);
    const int titleRow = RealRow(FRowTitle);
    auto isFixed = [&](int c) { return RealCol(c) < grid.FixedCols(); };
    auto isHidden = [&](int c) { return grid.IsHiddenColumn(RealCol(c)) || grid.IsSuppressedColumn(RealCol(c)); };
    auto ownReason = [&](int c) {
        // A column with an empty title cannot be reordered. One whose title spans several columns
        // is refused as merged.
        if (grid.GetCellsEx(RealCol(c), titleRow).trimmed().isEmpty())
            return TReorderReason::UnsupportedTable;
        if (grid.CellSpan(RealCol(c), titleRow).FColSpan > 1)
            return TReorderReason::MergedHeading;
        return TReorderReason::None;
    };
    if (isFixed(ASourceCol))
        return Refused(ASourceCol, AInsertBefore, TReorderReason::FixedColumn);
    if (isHidden(ASourceCol))
        return Refused(ASourceCol, AInsertBefore, TReorderReason::HiddenColumn);
    // Taking the source out first shifts later positions back by one. Source 2 inserted before 5
    // ends at 4, while source 5 inserted before 2 ends at 2.
    const int finalIndex = ASourceCol < AInsertBefore ? AInsertBefore - 1 : AInsertBefore;
    const int region = ColumnReorderRegion(ASourceCol);
    // The source itself is in the range, so its title is checked too. Every column in the range
    // must lie in the source's region.
    for (int c = std::min(ASourceCol, finalIndex); c <= std::max(ASourceCol, finalIndex); ++c) {
        if (isFixed(c))
            return Refused(ASourceCol, AInsertBefore, TReorderReason::FixedColumn);
        if (const TReorderReason own = ownReason(c); own != TReorderReason::None)
            return Refused(ASourceCol, AInsertBefore, own);
        if (ColumnReorderRegion(c) != region)
            return Refused(ASourceCol, AInsertBefore, TReorderReason::GroupBoundary);
    }
    TReorderDecision d;
    d.Allowed = true;
    d.SourceIndex = ASourceCol;
    d.InsertBefore = AInsertBefore;
    d.FinalIndex = finalIndex;
    d.Reason = TReorderReason::None;
    return d;
}

// A row move stays inside one block: the source's block (or the whole body when it has none),
// minus the fixed rows at the top. ATargetAnchor is the row whose upper or lower edge is the drop
// line.
TReorderDecision TfrmMasterTable::RowReorderDecision(int ASourceRow, int AInsertBefore, int ATargetAnchor)
{
    const TReorderReason gate = ReorderGateReason(TReorderAxis::Row);
    if (gate != TReorderReason::None)
        return Refused(ASourceRow, AInsertBefore, gate);
    const int firstMovable = FRowFirstX + FNrFixedRowsCstm;
    if (!IsRowX(ASourceRow) || ASourceRow < firstMovable || IsRowProtectedNow(ASourceRow))
        return Refused(ASourceRow, AInsertBefore, TReorderReason::FixedRow);
    if (MyGridIsNode(ASourceRow))
        return Refused(ASourceRow, AInsertBefore, TReorderReason::GroupHeading);
    // A row between the two blocks of a table with doubled rows belongs to
    // neither; asking for its block would be a structural error.
    if (FHasDoubledRows && !(ASourceRow >= FRowFirstIN && ASourceRow <= FRowLastIN) &&
        !(ASourceRow >= FRowFirstOUT && ASourceRow <= FRowLastOUT))
        return Refused(ASourceRow, AInsertBefore, TReorderReason::FixedRow);
    // When the call leaves both values at 0, the row has no block of its own, and the whole body
    // from FRowFirstX to FRowLastX is used.
    int first = 0, last = 0, prefix = 1;
    GetFirstLastRowX(ASourceRow, first, last, prefix);
    if (first == 0 && last == 0) {
        first = FRowFirstX;
        last = FRowLastX;
    }
    first = std::max(first, firstMovable);
    // AInsertBefore must be the anchor or the row after it, and may be last + 1 to drop below the
    // last row. For example, anchor 10 allows only 10 or 11.
    if (ATargetAnchor < first || ATargetAnchor > last || AInsertBefore < first || AInsertBefore > last + 1 ||
        (AInsertBefore != ATargetAnchor && AInsertBefore != ATargetAnchor + 1) || IsRowProtectedNow(ATargetAnchor))
        return Refused(ASourceRow, AInsertBefore, TReorderReason::RowBoundary);
    if (MyGridIsNode(ATargetAnchor))
        return Refused(ASourceRow, AInsertBefore, TReorderReason::GroupHeading);
    TReorderDecision d;
    d.Allowed = true;
    d.SourceIndex = ASourceRow;
    d.InsertBefore = AInsertBefore;
    d.FinalIndex = ASourceRow < AInsertBefore ? AInsertBefore - 1 : AInsertBefore;
    d.Reason = TReorderReason::None;
    return d;
}

namespace {

// Around a move: the grid's update bracket, no cells-changed marking, and on
// any failure the table as it was before, with its changed flag.
template <class TMove>
bool RunMove(TfrmMasterTable &aTable, TMove aMove)
{
    // While a cell editor is open no move starts, because the editor works on a cell the move
    // would shift.
    if (aTable.GridView() && aTable.GridView()->IsEditing())
        return false;
    // The changed flag and a history snapshot are taken before anything is touched, so the catch
    // can put both back.
    const bool wasChanged = aTable.GetGridChanged();
    const TProjectHistoryStatePtr before = aTable.CaptureHistoryState();
    TKVGridStore &grid = aTable.Grid();
    grid.BeginUpdate();
    // Per-cell change marking is off during the move. The changed state is set once afterwards
    // instead.
    aTable.DisableCellsChanged();
    try {
        aMove();
    } catch (...) {
        // The snapshot is restored while updates are still bracketed. The exception is then
        // rethrown, so the caller sees the failure.
        aTable.RestoreHistoryState(before);
        aTable.EnableCellsChanged();
        grid.EndUpdate();
        // The flag as it was, without telling the history of a change.
        if (wasChanged)
            aTable.FGridChanged = true;
        else
            aTable.ResetGridChanged();
        throw;
    }
    aTable.EnableCellsChanged();
    grid.EndUpdate();
    // Undo entries refer to positions the move has shifted, so the list is cleared.
    aTable.UndoRedo().Reset();
    aTable.SetGridChanged(true);
    return true;
}

} // namespace

bool TfrmMasterTable::TryReorderColumn(int ASourceCol, int AInsertBefore)
{
    TReorderDecision d = ColumnReorderDecision(ASourceCol, AInsertBefore);
    // Refused moves return false without touching the grid, and so do moves that end where they
    // began (e.g. source 3 inserted before 3 or before 4).
    if (!d.Allowed || d.FinalIndex == d.SourceIndex)
        return false;
    // If the second decision refuses, the committed edit still stays in place.
    if (GridView()) {
        GridView()->CommitEditor();
        // Editing ended: the table may look different now.
        d = ColumnReorderDecision(ASourceCol, AInsertBefore);
        if (!d.Allowed || d.FinalIndex == d.SourceIndex)
            return false;
    }
    return RunMove(*this, [&] {
        TKVGridStore &grid = Grid();
        // The lambda works on real grid indices, while d holds virtual ones.
        const int from = RealCol(d.SourceIndex);
        const int to = RealCol(d.FinalIndex);
        // Hidden columns are shown for the move and hidden again where they
        // went, so that no hidden state depends on how the grid moves them.
        std::vector<int> suppressed = grid.SuppressedColumns();
        std::vector<int> hidden = grid.HiddenColumns();
        // The fixed column count and the top row are saved and set again after the move, so moving
        // and re-hiding does not change the fixed area or the scroll position.
        const int fixedCols = grid.FixedCols();
        const int topRow = GridView() ? GridView()->TopRow() : -1;
        for (int c : suppressed)
            grid.UnSuppressColumn(c);
        for (int c : hidden)
            grid.UnHideColumn(c);
        // AdjustCols updates the table's column state for the new order before the hidden states
        // are applied again.
        grid.MoveColumn(from, to);
        AdjustCols(this);
        // Each saved index is followed through the move. For example, a column hidden at real 4 is
        // hidden again at 3 when column 2 moves to 6.
        for (int c : suppressed)
            grid.SuppressColumn(FollowMove(c, from, to));
        for (int c : hidden)
            grid.HideColumn(FollowMove(c, from, to));
        grid.SetFixedCols(fixedCols);
        if (topRow >= 0)
            GridView()->SetTopRow(topRow);
        // The cursor follows the moved column and keeps the current real row.
        grid.GotoCell(to, grid.RealRow());
    });
}

bool TfrmMasterTable::TryReorderRow(int ASourceRow, int AInsertBefore, int ATargetAnchor)
{
    TReorderDecision d = RowReorderDecision(ASourceRow, AInsertBefore, ATargetAnchor);
    if (!d.Allowed || d.FinalIndex == d.SourceIndex)
        return false;
    if (GridView()) {
        GridView()->CommitEditor();
        d = RowReorderDecision(ASourceRow, AInsertBefore, ATargetAnchor);
        if (!d.Allowed || d.FinalIndex == d.SourceIndex)
            return false;
    }
    return RunMove(*this, [&] {
        TKVGridStore &grid = Grid();
        // The row move is a copy to a newly inserted row, followed by removal of the source.
        const int anchor = RealRow(ATargetAnchor);
        const int insertAt = RealRow(AInsertBefore);
        // The new row belongs to the anchor's group when the anchor is in one.
        int newReal;
        // Dropping directly below an anchor that has a parent row adds a child of that group. Any
        // other drop inserts a plain row at insertAt.
        if (grid.GetParentRow(anchor) >= 0 && insertAt == anchor + 1)
            newReal = grid.InsertChildRow(anchor);
        else
            newReal = grid.InsertNormalRow(insertAt);
        // Inserting at or above the source pushes it down by one. For example, source real 12 with
        // the new row at 5 is read from 13.
        const int src = RealRow(ASourceRow) >= newReal ? RealRow(ASourceRow) + 1 : RealRow(ASourceRow);
        // Height, look and text of every column are copied to the new row before the source is
        // removed.
        grid.SetRowHeights(newReal, grid.SavedRowHeight(src));
        for (int c = 0; c < grid.AllColCount(); ++c) {
            grid.SetCellLook(c, newReal, grid.CellLook(c, src));
            grid.SetCellsEx(c, newReal, grid.GetCellsEx(c, src));
        }
        // The source is removed in the way that matches its kind: as a span row or as a plain row.
        if (grid.IsSpanRow(src))
            grid.RemoveChildRow(src);
        else
            grid.RemoveNormalRow(src);
        AdjustRows(this);
        // FinalIndex is virtual and was computed before the insert. Once the source is gone, the
        // copied row sits there.
        const int finalRow = d.FinalIndex;
        MyGridGotoCell(FColNr + 1, finalRow);
    });
}
