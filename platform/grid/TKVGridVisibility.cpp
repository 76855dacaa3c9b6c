// Suppression (size 0, index kept) and hiding (out of the displayed index
// space) of rows and columns, and the real <-> displayed index maps.
#include "platform/grid/TKVGridStore.h"

#include "platform/grid/TKVGridRow.h"

#include <algorithm>
#include <string>

// Only marks both maps stale. BuildRowMap and BuildColMap rebuild them on the next lookup, so
// repeated hiding stays cheap.
void TKVGridStore::InvalidateDisplayMaps()
{
    FRowMapValid = false;
    FColMapValid = false;
}

// Const, but it fills the cached map. Entry i is the real index of the row shown at displayed
// position i, in ascending order, leaving out rows hidden in any way. For example, rows 0..4 with
// 1 and 3 hidden give {0, 2, 4}.
void TKVGridStore::BuildRowMap() const
{
    if (FRowMapValid)
        return;
    FRowMap.clear();
    // The reserved size relies on FHiddenRowCount counting exactly the rows for which IsHiddenAny
    // is true.
    FRowMap.reserve(FRows.size() - std::size_t(FHiddenRowCount));
    for (std::size_t r = 0; r < FRows.size(); ++r)
        if (!FRows[r]->IsHiddenAny())
            FRowMap.push_back(int(r));
    FRowMapValid = true;
}

void TKVGridStore::BuildColMap() const
{
    if (FColMapValid)
        return;
    FColMap.clear();
    // Columns have only the FHidden flag. The loop runs to FColCount, not to the size of FCols.
    for (int c = 0; c < FColCount; ++c)
        if (!FCols[std::size_t(c)].FHidden)
            FColMap.push_back(c);
    FColMapValid = true;
}

// ---- suppression ---------------------------------------------------------------

void TKVGridStore::SuppressRow(int aRow)
{
    // Suppression only sets the flag and requests a layout change; hidden counts and display maps
    // stay as they are, so displayed indices do not move.
    ViewRowRef(aRow).FSuppressed = true;
    Changed(egcLayout);
}

void TKVGridStore::UnSuppressRow(int aRow)
{
    ViewRowRef(aRow).FSuppressed = false;
    Changed(egcLayout);
}

bool TKVGridStore::IsSuppressedRow(int aRow) const
{
    return RowRef(aRow).FSuppressed;
}

void TKVGridStore::SuppressColumn(int aCol)
{
    CheckCol(aCol);
    FCols[std::size_t(aCol)].FSuppressed = true;
    Changed(egcLayout);
}

void TKVGridStore::UnSuppressColumn(int aCol)
{
    CheckCol(aCol);
    FCols[std::size_t(aCol)].FSuppressed = false;
    Changed(egcLayout);
}

bool TKVGridStore::IsSuppressedColumn(int aCol) const
{
    CheckCol(aCol);
    return FCols[std::size_t(aCol)].FSuppressed;
}

void TKVGridStore::UnSuppressRowsAll()
{
    for (auto& row : FRows)
        row->FSuppressed = false;
    Changed(egcLayout);
}

void TKVGridStore::UnSuppressColumnsAll()
{
    for (auto& c : FCols)
        c.FSuppressed = false;
    Changed(egcLayout);
}

std::vector<int> TKVGridStore::SuppressedRows() const
{
    std::vector<int> result;
    for (std::size_t r = 0; r < FRows.size(); ++r)
        if (FRows[r]->FSuppressed)
            result.push_back(int(r));
    return result;
}

std::vector<int> TKVGridStore::SuppressedColumns() const
{
    std::vector<int> result;
    for (int c = 0; c < FColCount; ++c)
        if (FCols[std::size_t(c)].FSuppressed)
            result.push_back(c);
    return result;
}

// ---- hiding -----------------------------------------------------------------------

void TKVGridStore::HideRow(int aRow)
{
    // FHiddenRowCount counts rows hidden in any way. It grows only when the row was not yet hidden
    // otherwise, and a row already FHidden returns early so it is never counted twice.
    TKVGridRow& row = ViewRowRef(aRow);
    if (row.FHidden)
        return;
    if (!row.IsHiddenAny())
        ++FHiddenRowCount;
    row.FHidden = true;
    InvalidateDisplayMaps();
    // The selection is clamped because hiding shrinks the displayed row space; unhiding only grows
    // it and does not clamp.
    ClampSelection();
    Changed(egcLayout);
}

void TKVGridStore::UnHideRow(int aRow)
{
    TKVGridRow& row = ViewRowRef(aRow);
    if (!row.FHidden)
        return;
    row.FHidden = false;
    // The count drops only when, with FHidden cleared, no other kind of hiding still applies.
    if (!row.IsHiddenAny())
        --FHiddenRowCount;
    InvalidateDisplayMaps();
    Changed(egcLayout);
}

bool TKVGridStore::IsHiddenRow(int aRow) const
{
    return RowRef(aRow).IsHiddenAny();
}

void TKVGridStore::HideColumn(int aCol)
{
    CheckCol(aCol);
    if (FCols[std::size_t(aCol)].FHidden)
        return;
    FCols[std::size_t(aCol)].FHidden = true;
    // A column can only be hidden through FHidden, so each newly hidden column adds exactly one.
    ++FHiddenColCount;
    InvalidateDisplayMaps();
    Changed(egcLayout);
}

void TKVGridStore::UnHideColumn(int aCol)
{
    CheckCol(aCol);
    if (!FCols[std::size_t(aCol)].FHidden)
        return;
    FCols[std::size_t(aCol)].FHidden = false;
    --FHiddenColCount;
    InvalidateDisplayMaps();
    Changed(egcLayout);
}

bool TKVGridStore::IsHiddenColumn(int aCol) const
{
    CheckCol(aCol);
    return FCols[std::size_t(aCol)].FHidden;
}

void TKVGridStore::UnHideRowsAll()
{
    // Same bookkeeping as UnHideRow, row by row: a row still hidden another way stays counted.
    for (auto& row : FRows)
        if (row->FHidden) {
            row->FHidden = false;
            if (!row->IsHiddenAny())
                --FHiddenRowCount;
        }
    InvalidateDisplayMaps();
    Changed(egcLayout);
}

void TKVGridStore::UnHideColumnsAll()
{
    for (auto& c : FCols)
        c.FHidden = false;
    // After the loop no column is hidden, so the counter is reset directly.
    FHiddenColCount = 0;
    InvalidateDisplayMaps();
    Changed(egcLayout);
}

int TKVGridStore::NumHiddenRows() const
{
    return FHiddenRowCount;
}

int TKVGridStore::NumHiddenCols() const
{
    return FHiddenColCount;
}

std::vector<int> TKVGridStore::HiddenRows() const
{
    // Lists only rows with FHidden set, so it can be shorter than NumHiddenRows, which counts rows
    // hidden in any way.
    std::vector<int> result;
    for (std::size_t r = 0; r < FRows.size(); ++r)
        if (FRows[r]->FHidden)
            result.push_back(int(r));
    return result;
}

std::vector<int> TKVGridStore::HiddenColumns() const
{
    std::vector<int> result;
    for (int c = 0; c < FColCount; ++c)
        if (FCols[std::size_t(c)].FHidden)
            result.push_back(c);
    return result;
}

// ---- index maps -----------------------------------------------------------------------

int TKVGridStore::RealRowIndex(int aDisplRow) const
{
    // Displayed indices are checked against RowCount.
    if (aDisplRow < 0 || aDisplRow >= RowCount())
        throw EKVGridIndex("Grid displayed row index " + std::to_string(aDisplRow) +
                           " out of range (valid: 0.." + std::to_string(RowCount() - 1) + ").");
    // With nothing hidden, displayed and real indices coincide and no map is built.
    if (FHiddenRowCount == 0)
        return aDisplRow;
    BuildRowMap();
    return FRowMap[std::size_t(aDisplRow)];
}

int TKVGridStore::DisplRowIndex(int aRealRow) const
{
    // A hidden row has no displayed position, hence -1.
    if (RowRef(aRealRow).IsHiddenAny())
        return -1;
    if (FHiddenRowCount == 0)
        return aRealRow;
    BuildRowMap();
    // FRowMap is sorted and contains aRealRow, so lower_bound yields its displayed position; with
    // map {0, 2, 4}, real row 4 gives 2.
    return int(std::lower_bound(FRowMap.begin(), FRowMap.end(), aRealRow) - FRowMap.begin());
}

int TKVGridStore::RealColIndex(int aDisplCol) const
{
    if (aDisplCol < 0 || aDisplCol >= ColCount())
        throw EKVGridIndex("Grid displayed column index " + std::to_string(aDisplCol) +
                           " out of range (valid: 0.." + std::to_string(ColCount() - 1) + ").");
    if (FHiddenColCount == 0)
        return aDisplCol;
    BuildColMap();
    return FColMap[std::size_t(aDisplCol)];
}

int TKVGridStore::DisplColIndex(int aRealCol) const
{
    // IsHiddenColumn also runs CheckCol, so an invalid real column throws before any map is used.
    if (IsHiddenColumn(aRealCol))
        return -1;
    if (FHiddenColCount == 0)
        return aRealCol;
    BuildColMap();
    // Same search as DisplRowIndex, on the sorted column map.
    return int(std::lower_bound(FColMap.begin(), FColMap.end(), aRealCol) - FColMap.begin());
}
