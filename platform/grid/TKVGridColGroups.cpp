// Column groups: kept sorted by first column, outer groups first, so that
// the workbook export can derive each column's outline level in one pass.
#include "platform/grid/TKVGridStore.h"

#include <algorithm>
#include <string>

// A new group must lie inside the columns and, against every group it touches, either sit inside
// it or wrap around it. For example, with group 2+4 (columns 2..5), 3+2 and 0+8 are accepted, 4+4
// throws for partial overlap, and 2+4 throws as a duplicate.
void TKVGridStore::AddColGroup(int aCol, int aSpan, bool aFolded)
{
    if (aSpan < 1 || aCol < 0 || aCol > FColCount - aSpan)
        throw EKVGridIndex("Column group " + std::to_string(aCol) + "+" + std::to_string(aSpan)
                           + " is outside the grid's " + std::to_string(FColCount) + " columns.");
    const int last = aCol + aSpan - 1;
    for (const TGridColGroup& g : FColGroups) {
        const int gLast = g.FCol + g.FSpan - 1;
        if (gLast < aCol || g.FCol > last)
            continue;
        if (g.FCol == aCol && g.FSpan == aSpan)
            throw EKVGridError("Column group " + std::to_string(aCol) + "+" + std::to_string(aSpan) + " exists already.");
        const bool inside = g.FCol <= aCol && gLast >= last;
        const bool around = aCol <= g.FCol && last >= gLast;
        if (!inside && !around)
            throw EKVGridError("Column groups must not overlap partly.");
    }
    // ColOutlineLevel counts the groups covering a column, so the check keeps every column of the
    // new group at most cMaxColGroupDepth deep.
    for (int c = aCol; c <= last; ++c)
        if (ColOutlineLevel(c) + 1 > cMaxColGroupDepth)
            throw EKVGridError("Column groups nest too deeply.");
    const TGridColGroup group{aCol, aSpan, aFolded};
    // The order is by first column, and for the same first column the wider group comes first, so
    // outer groups precede the groups they contain.
    const auto at = std::upper_bound(FColGroups.begin(), FColGroups.end(), group,
                                     [](const TGridColGroup& a, const TGridColGroup& b) {
                                         return a.FCol != b.FCol ? a.FCol < b.FCol : a.FSpan > b.FSpan;
                                     });
    FColGroups.insert(at, group);
    Changed(egcLayout);
}

void TKVGridStore::RemoveAllColGroups()
{
    if (FColGroups.empty())
        return;
    FColGroups.clear();
    Changed(egcLayout);
}

int TKVGridStore::ColOutlineLevel(int aCol) const
{
    int level = 0;
    for (const TGridColGroup& g : FColGroups)
        if (aCol >= g.FCol && aCol < g.FCol + g.FSpan)
            ++level;
    return level;
}

// A positive aCount inserts aCount columns at aCol, and a negative one removes -aCount columns
// starting at aCol; unlike AddColGroup, this calls no Changed.
void TKVGridStore::ShiftColGroups(int aCol, int aCount)
{
    if (FColGroups.empty())
        return;
    std::vector<TGridColGroup> kept;
    kept.reserve(FColGroups.size());
    for (TGridColGroup g : FColGroups) {
        if (aCount > 0) {
            // Columns inserted strictly inside a group join it.
            if (aCol <= g.FCol)
                g.FCol += aCount;
            else if (aCol < g.FCol + g.FSpan)
                g.FSpan += aCount;
        } else {
            // Removing columns 3..4 (aCol 3, aCount -2) turns 2+4 into 2+2, and turns 4+3 into
            // 3+2, since its surviving columns 5..6 move to 3..4.
            const int removedEnd = aCol - aCount;   // one past the last removed column
            const int gEnd = g.FCol + g.FSpan;
            const int cutFrom = std::max(aCol, g.FCol), cutTo = std::min(removedEnd, gEnd);
            if (cutTo > cutFrom)
                g.FSpan -= cutTo - cutFrom;
            if (g.FCol >= removedEnd)
                g.FCol += aCount;
            else if (g.FCol > aCol)
                g.FCol = aCol;
            // A group whose columns were all removed is dropped.
            if (g.FSpan < 1)
                continue;
        }
        // Two groups that became equal collapse into one.
        if (std::find_if(kept.begin(), kept.end(), [&](const TGridColGroup& k) {
                return k.FCol == g.FCol && k.FSpan == g.FSpan;
            }) != kept.end())
            continue;
        kept.push_back(g);
    }
    // The removal shifts can break the sort order, so the list is sorted again to restore
    // outer-before-inner.
    std::stable_sort(kept.begin(), kept.end(), [](const TGridColGroup& a, const TGridColGroup& b) {
        return a.FCol != b.FCol ? a.FCol < b.FCol : a.FSpan > b.FSpan;
    });
    FColGroups.swap(kept);
}
