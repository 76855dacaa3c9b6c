// Sorting rows by an order the owner gives, and the sort mark of a column.
#include "platform/grid/TKVGridStore.h"

#include "platform/grid/TKVGridRow.h"

#include <algorithm>
#include <numeric>

// Reorders real rows aFirst..aLast by aLess, which is called with real row indices as they stand
// before the sort; an empty range does nothing.
void TKVGridStore::SortRows(int aFirst, int aLast, const std::function<bool(int aRowA, int aRowB)>& aLess)
{
    if (aLast < aFirst)
        return;
    CheckRow(aFirst);
    CheckRow(aLast);
    // Merges, pictures and groups are checked before any row moves, so a refused call leaves the
    // grid as it was.
    for (const TGridMerge& m : FMerges)
        if (m.FRow <= aLast && m.FRow + m.FRowSpan - 1 >= aFirst)
            throw EKVGridError("Rows in a merge cannot be sorted.");
    for (const TGridPicture& p : FPictures)
        if (p.Row >= aFirst && p.Row <= aLast)
            throw EKVGridError("Rows with pictures cannot be sorted.");
    for (int r = aFirst; r <= aLast; ++r)
        if (FRows[std::size_t(r)]->FNodeSpan > 0 || (FMaxNodeSpan > 0 && GetParentRow(r) >= 0))
            throw EKVGridError("Rows in a group cannot be sorted.");
    std::vector<int> order(std::size_t(aLast - aFirst + 1));
    std::iota(order.begin(), order.end(), aFirst);
    // Rows that compare equal keep their current order.
    std::stable_sort(order.begin(), order.end(), aLess);
    bool moved = false;
    // Handles are first moved into a buffer, because writing them back in place while old
    // positions are still being read would overwrite rows not yet taken.
    std::vector<std::unique_ptr<TKVGridRow>> rows(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        moved = moved || order[i] != aFirst + int(i);
        rows[i] = std::move(FRows[std::size_t(order[i])]);
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        FRows[std::size_t(aFirst) + i] = std::move(rows[i]);
    // Only handles moved, so stamps stay; an unchanged order sends no change.
    if (!moved)
        return;
    InvalidateDisplayMaps();
    Changed(egcCells | egcLayout);
}

void TKVGridStore::SetSortMark(int aCol, bool aDescending)
{
    if (aCol == FSortMarkCol && aDescending == FSortMarkDescending)
        return;
    FSortMarkCol = aCol;
    FSortMarkDescending = aDescending;
    Changed(egcCells);
}
