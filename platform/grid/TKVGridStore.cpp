// Cells, structure, sizes, looks, merges, selection and change notification
// of the cell store. Suppression/hiding, groups, filter/search, auto size and
// the binary image live in files of their own.
#include "platform/grid/TKVGridStore.h"

#include "platform/grid/TKVGridRow.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <string>

namespace {

// Names the valid range, e.g. row 7 in a grid of 5 rows reads "valid: 0..4".
[[noreturn]] void ThrowIndex(const char* aWhat, int aIndex, int aCount)
{
    throw EKVGridIndex(std::string("Grid ") + aWhat + " index " + std::to_string(aIndex) +
                       " out of range (valid: 0.." + std::to_string(aCount - 1) + ").");
}

// Reports start and count, e.g. "row range 3+4 out of range (count 5)".
[[noreturn]] void ThrowRange(const char* aWhat, int aIndex, int aCount, int aTotal)
{
    throw EKVGridIndex(std::string("Grid ") + aWhat + " range " + std::to_string(aIndex) + "+" +
                       std::to_string(aCount) + " out of range (count " + std::to_string(aTotal) + ").");
}

// New index of an element at aIndex after the element at aFrom moved to aTo.
int MovedIndex(int aIndex, int aFrom, int aTo)
{
    // Example with aFrom 2 and aTo 5: index 2 becomes 5, indices 3..5 become 2..4, all others
    // stay.
    if (aIndex == aFrom)
        return aTo;
    if (aFrom < aTo && aIndex > aFrom && aIndex <= aTo)
        return aIndex - 1;
    if (aFrom > aTo && aIndex >= aTo && aIndex < aFrom)
        return aIndex + 1;
    return aIndex;
}

template <typename V>
void MoveElement(V& aVector, int aFrom, int aTo)
{
    // std::rotate moves the element at aFrom to aTo and shifts the ones between by one, matching
    // MovedIndex, e.g. [a b c d] with aFrom 0 and aTo 2 becomes [b c a d].
    if (aFrom < aTo)
        std::rotate(aVector.begin() + aFrom, aVector.begin() + aFrom + 1, aVector.begin() + aTo + 1);
    else if (aFrom > aTo)
        std::rotate(aVector.begin() + aTo, aVector.begin() + aFrom, aVector.begin() + aFrom + 1);
}

}  // namespace

// Negative sizes are refused; every column gets the default width and every row a fresh handle
// with the default height.
TKVGridStore::TKVGridStore(int aColCount, int aRowCount)
{
    if (aColCount < 0 || aRowCount < 0)
        throw EKVGridError("Grid dimensions must not be negative.");
    FCols.assign(std::size_t(aColCount), TColInfo{FDefaultColWidth, false, false});
    FColCount = aColCount;
    FRows.reserve(std::size_t(aRowCount));
    for (int r = 0; r < aRowCount; ++r)
        FRows.push_back(NewRow());
}

TKVGridStore::~TKVGridStore() = default;

// ---- checks and helpers -----------------------------------------------------

void TKVGridStore::CheckCol(int aCol) const
{
    if (aCol < 0 || aCol >= FColCount)
        ThrowIndex("column", aCol, FColCount);
}

void TKVGridStore::CheckRow(int aRow) const
{
    if (aRow < 0 || aRow >= AllRowCount())
        ThrowIndex("row", aRow, AllRowCount());
}

void TKVGridStore::CheckColCount(int aCol, int aCount, bool aInsert) const
{
    // For an insert aCol may equal the count, which appends; for a removal the block must end
    // inside the grid, e.g. with 10 columns removing 3 allows aCol 0..7.
    const int limit = aInsert ? FColCount : FColCount - aCount;
    if (aCount < 0 || aCol < 0 || aCol > limit)
        ThrowRange("column", aCol, aCount, FColCount);
}

void TKVGridStore::CheckRowCount(int aRow, int aCount, bool aInsert) const
{
    // Same limits as for columns, against the row count.
    const int limit = aInsert ? AllRowCount() : AllRowCount() - aCount;
    if (aCount < 0 || aRow < 0 || aRow > limit)
        ThrowRange("row", aRow, aCount, AllRowCount());
}

int TKVGridStore::AllRowCount() const
{
    return int(FRows.size());
}

// The const overload and ViewRowRef return the same row without giving it a new stamp.
TKVGridRow& TKVGridStore::RowRef(int aRow)
{
    CheckRow(aRow);
    // Whoever asks for a writable row may change it.
    TKVGridRow& row = *FRows[std::size_t(aRow)];
    row.Touch();
    return row;
}

// Writable access that keeps the row's stamp, unlike the non-const RowRef.
TKVGridRow& TKVGridStore::ViewRowRef(int aRow)
{
    CheckRow(aRow);
    return *FRows[std::size_t(aRow)];
}

const TKVGridRow& TKVGridStore::RowRef(int aRow) const
{
    CheckRow(aRow);
    return *FRows[std::size_t(aRow)];
}

// A zero count checks nothing and empties aStamps; otherwise both ends must be valid rows, e.g.
// aRow 3 and aCount 2 read the stamps of rows 3 and 4.
void TKVGridStore::RowStamps(int aRow, int aCount, std::vector<std::uint64_t>& aStamps) const
{
    if (aCount < 0)
        throw EKVGridIndex("Grid row count must not be negative.");
    if (aCount > 0) {
        CheckRow(aRow);
        CheckRow(aRow + aCount - 1);
    }
    aStamps.resize(std::size_t(aCount));
    for (int i = 0; i < aCount; ++i)
        aStamps[std::size_t(i)] = FRows[std::size_t(aRow + i)]->FStamp;
}

// New rows take the current default height, so SetDefaultRowHeight affects only rows created
// afterwards.
std::unique_ptr<TKVGridRow> TKVGridStore::NewRow() const
{
    auto row = std::make_unique<TKVGridRow>();
    row->FHeight = FDefaultRowHeight;
    return row;
}

void TKVGridStore::Changed(unsigned aWhat)
{
    // Inside a BeginUpdate bracket the kinds are OR-ed together and delivered once by the
    // outermost EndUpdate.
    if (FUpdateCount > 0) {
        FPendingChanges |= aWhat;
        return;
    }
    // Copy: a handler may unsubscribe while being called.
    const auto subscribers = FSubscribers;
    for (const auto& s : subscribers)
        s.second(aWhat);
}

// ---- cells ------------------------------------------------------------------

QString TKVGridStore::GetCellsEx(int aCol, int aRow) const
{
    // Real indices; a column past the row's stored cells reads as empty text.
    CheckCol(aCol);
    const TKVGridRow& row = RowRef(aRow);
    if (std::size_t(aCol) >= row.FCells.size())
        return QString();
    return row.FCells[std::size_t(aCol)].FText;
}

void TKVGridStore::SetCellsEx(int aCol, int aRow, const QString& aText)
{
    CheckCol(aCol);
    TKVGridRow& row = RowRef(aRow);
    // Empty text past the stored cells is not written and sends no change, which keeps short rows
    // short; RowRef has already given the row a new stamp.
    if (std::size_t(aCol) >= row.FCells.size()) {
        if (aText.isEmpty())
            return;
        row.FCells.resize(std::size_t(aCol) + 1);
    }
    row.FCells[std::size_t(aCol)].FText = aText;
    Changed(egcCells);
}

QString TKVGridStore::Cells(int aDisplCol, int aDisplRow) const
{
    // Display indices are mapped to real ones before the cell is read.
    return GetCellsEx(RealColIndex(aDisplCol), RealRowIndex(aDisplRow));
}

void TKVGridStore::SetCells(int aDisplCol, int aDisplRow, const QString& aText)
{
    SetCellsEx(RealColIndex(aDisplCol), RealRowIndex(aDisplRow), aText);
}

void TKVGridStore::SetAllColCount(int aCount)
{
    if (aCount < 0)
        throw EKVGridIndex("Grid column count must not be negative.");
    // Growing and shrinking go through InsertCols and RemoveCols at the end, so merges, pictures,
    // column groups and selection follow.
    if (aCount > FColCount)
        InsertCols(FColCount, aCount - FColCount);
    else if (aCount < FColCount)
        RemoveCols(aCount, FColCount - aCount);
}

void TKVGridStore::SetAllRowCount(int aCount)
{
    if (aCount < 0)
        throw EKVGridIndex("Grid row count must not be negative.");
    if (aCount > AllRowCount())
        InsertRows(AllRowCount(), aCount - AllRowCount());
    else if (aCount < AllRowCount())
        RemoveRows(aCount, AllRowCount() - aCount);
}

void TKVGridStore::ClearAll()
{
    // Text and look of every cell go, together with the look table, merges and pictures; row and
    // column counts and sizes stay.
    for (auto& row : FRows) {
        row->FCells.clear();
        row->Touch();
    }
    FLooks.Clear();
    FMerges.clear();
    if (!FPictures.empty()) {
        FPictures.clear();
        // The picture generation advances only when there were pictures to drop.
        ++FPictureGeneration;
    }
    Changed(egcCells | egcLayout);
}

void TKVGridStore::ClearRect(const TGridRect& aRect)
{
    CheckCol(aRect.Left);
    CheckCol(aRect.Right);
    CheckRow(aRect.Top);
    CheckRow(aRect.Bottom);
    // Real coordinates, inclusive on all sides; cells past a row's stored length are already empty
    // and are skipped, and cleared cells lose their look as well as their text.
    for (int r = aRect.Top; r <= aRect.Bottom; ++r) {
        FRows[std::size_t(r)]->Touch();
        auto& cells = FRows[std::size_t(r)]->FCells;
        for (int c = aRect.Left; c <= aRect.Right && std::size_t(c) < cells.size(); ++c)
            cells[std::size_t(c)] = TKVGridCell();
    }
    Changed(egcCells);
}

// ---- structure ----------------------------------------------------------------

void TKVGridStore::InsertRows(int aRow, int aCount)
{
    CheckRowCount(aRow, aCount, true);
    if (aCount == 0)
        return;
    // A row inserted strictly inside a group (after its head) joins it.
    int parent = -1;
    // When the row now at aRow is itself a head, the new rows go in front of its group and join
    // nothing; appending at the end joins nothing either.
    if (aRow < AllRowCount()) {
        parent = GetParentRow(aRow);
        if (parent == aRow)
            parent = -1;
    }
    std::vector<std::unique_ptr<TKVGridRow>> fresh;
    fresh.reserve(std::size_t(aCount));
    for (int i = 0; i < aCount; ++i)
        fresh.push_back(NewRow());
    // Rows joining a folded group start suppressed, so they stay folded away with the other
    // members.
    if (parent >= 0 && FRows[std::size_t(parent)]->FNodeContracted)
        for (auto& row : fresh)
            row->FSuppressed = true;
    FRows.insert(FRows.begin() + aRow, std::make_move_iterator(fresh.begin()),
                 std::make_move_iterator(fresh.end()));
    if (parent >= 0) {
        FRows[std::size_t(parent)]->FNodeSpan += aCount;
        FRows[std::size_t(parent)]->Touch();
        // FMaxNodeSpan is kept at least as large as the grown span, since other code tests it
        // before looking for a parent row.
        FMaxNodeSpan = std::max(FMaxNodeSpan, FRows[std::size_t(parent)]->FNodeSpan);
    }
    // A merge that spans aRow grows by aCount, one starting at or below it moves down.
    ShiftMergesForRows(aRow, aCount);
    ShiftPicturesForRows(aRow, aCount);
    InvalidateDisplayMaps();
    ClampSelection();
    Changed(egcCells | egcLayout);
}

void TKVGridStore::RemoveRows(int aRow, int aCount)
{
    CheckRowCount(aRow, aCount, false);
    if (aCount == 0)
        return;
    const int end = aRow + aCount;
    // A group that starts above and reaches into the removed rows shrinks.
    const int parent = GetParentRow(aRow);
    if (parent >= 0 && parent < aRow) {
        TKVGridRow& head = *FRows[std::size_t(parent)];
        const int overlap = std::min(parent + head.FNodeSpan, end) - aRow;
        head.Touch();
        head.FNodeSpan -= overlap;
        if (head.FNodeSpan < 2) {
            head.FNodeSpan = 0;
            head.FNodeContracted = false;
        }
    }
    // A removed head's surviving members become plain, visible rows.
    for (int r = aRow; r < end; ++r) {
        const TKVGridRow& row = *FRows[std::size_t(r)];
        // A removed head whose group reaches past the removed block leaves members behind; if it
        // was folded they are unsuppressed, as no head is left to unfold them.
        if (row.FNodeSpan > 0 && r + row.FNodeSpan > end && row.FNodeContracted)
            for (int m = end; m < r + row.FNodeSpan; ++m)
                FRows[std::size_t(m)]->FSuppressed = false;
        // Keeps FHiddenRowCount equal to the number of hidden or filtered rows that remain.
        if (row.IsHiddenAny())
            --FHiddenRowCount;
    }
    FRows.erase(FRows.begin() + aRow, FRows.begin() + end);
    // A fixed-row count larger than the remaining rows is cut to the row count.
    FFixedRows = std::min(FFixedRows, AllRowCount());
    ShiftMergesForRows(aRow, -aCount);
    ShiftPicturesForRows(aRow, -aCount);
    InvalidateDisplayMaps();
    ClampSelection();
    Changed(egcCells | egcLayout);
}

void TKVGridStore::InsertCols(int aCol, int aCount)
{
    CheckColCount(aCol, aCount, true);
    if (aCount == 0)
        return;
    // Only rows whose stored cells reach aCol get empty cells inserted; shorter rows already read
    // as empty there and keep their stamp.
    FCols.insert(FCols.begin() + aCol, std::size_t(aCount), TColInfo{FDefaultColWidth, false, false});
    for (auto& row : FRows)
        if (row->FCells.size() > std::size_t(aCol)) {
            row->FCells.insert(row->FCells.begin() + aCol, std::size_t(aCount), TKVGridCell());
            row->Touch();
        }
    FColCount += aCount;
    ShiftMergesForCols(aCol, aCount);
    ShiftPicturesForCols(aCol, aCount);
    ShiftColGroups(aCol, aCount);
    InvalidateDisplayMaps();
    ClampSelection();
    Changed(egcCells | egcLayout);
}

void TKVGridStore::RemoveCols(int aCol, int aCount)
{
    CheckColCount(aCol, aCount, false);
    if (aCount == 0)
        return;
    // Keeps FHiddenColCount in step with the hidden columns that remain.
    for (int c = aCol; c < aCol + aCount; ++c)
        if (FCols[std::size_t(c)].FHidden)
            --FHiddenColCount;
    FCols.erase(FCols.begin() + aCol, FCols.begin() + aCol + aCount);
    for (auto& row : FRows) {
        auto& cells = row->FCells;
        if (cells.size() > std::size_t(aCol))
            row->Touch();
        // Rows shorter than aCol keep their cells and stamp; a row ending inside the removed block
        // is cut at aCol.
        if (cells.size() > std::size_t(aCol))
            cells.erase(cells.begin() + aCol, cells.begin() + std::min<std::size_t>(cells.size(), std::size_t(aCol + aCount)));
    }
    FColCount -= aCount;
    FFixedCols = std::min(FFixedCols, FColCount);
    ShiftMergesForCols(aCol, -aCount);
    ShiftPicturesForCols(aCol, -aCount);
    ShiftColGroups(aCol, -aCount);
    InvalidateDisplayMaps();
    ClampSelection();
    Changed(egcCells | egcLayout);
}

void TKVGridStore::MoveRow(int aFrom, int aTo)
{
    CheckRow(aFrom);
    CheckRow(aTo);
    if (aFrom == aTo)
        return;
    // Only the handle moves, so the row keeps its stamp.
    MoveElement(FRows, aFrom, aTo);
    MoveMergesForRow(aFrom, aTo);
    MovePicturesForRow(aFrom, aTo);
    InvalidateDisplayMaps();
    Changed(egcCells | egcLayout);
}

void TKVGridStore::MoveColumn(int aFrom, int aTo)
{
    CheckCol(aFrom);
    CheckCol(aTo);
    if (aFrom == aTo)
        return;
    MoveElement(FCols, aFrom, aTo);
    // A row whose stored cells reach the lower position is padded to cover both before the move,
    // e.g. moving column 1 to 4 in a row of 3 cells pads it to 5; rows shorter than both positions
    // are skipped, as both cells read as empty.
    const std::size_t need = std::size_t(std::max(aFrom, aTo)) + 1;
    for (auto& row : FRows) {
        auto& cells = row->FCells;
        if (cells.size() <= std::size_t(std::min(aFrom, aTo)))
            continue;  // both positions empty
        if (cells.size() < need)
            cells.resize(need);
        MoveElement(cells, aFrom, aTo);
        row->Touch();
    }
    MoveMergesForCol(aFrom, aTo);
    MovePicturesForCol(aFrom, aTo);
    InvalidateDisplayMaps();
    Changed(egcCells | egcLayout);
}

// ---- fixed area -----------------------------------------------------------------

void TKVGridStore::SetFixedRows(int aCount)
{
    // All rows may be fixed; an out-of-range count is reported as range 0+aCount.
    if (aCount < 0 || aCount > AllRowCount())
        ThrowRange("fixed row", 0, aCount, AllRowCount());
    FFixedRows = aCount;
    Changed(egcLayout);
}

void TKVGridStore::SetFixedCols(int aCount)
{
    if (aCount < 0 || aCount > FColCount)
        ThrowRange("fixed column", 0, aCount, FColCount);
    FFixedCols = aCount;
    Changed(egcLayout);
}

// ---- sizes ---------------------------------------------------------------------

int TKVGridStore::ColWidths(int aCol) const
{
    // The width shown: 0 for a suppressed or hidden column, while SavedColWidth returns the stored
    // width it gets back when shown.
    CheckCol(aCol);
    const TColInfo& c = FCols[std::size_t(aCol)];
    return (c.FSuppressed || c.FHidden) ? 0 : c.FWidth;
}

int TKVGridStore::RowHeights(int aRow) const
{
    const TKVGridRow& row = RowRef(aRow);
    return (row.FSuppressed || row.IsHiddenAny()) ? 0 : row.FHeight;
}

void TKVGridStore::SetColWidths(int aCol, int aWidth)
{
    CheckCol(aCol);
    // Negative widths are stored as 0; a hidden column keeps the new width for when it shows
    // again.
    FCols[std::size_t(aCol)].FWidth = std::max(0, aWidth);
    Changed(egcLayout);
}

void TKVGridStore::SetRowHeights(int aRow, int aHeight)
{
    // RowRef gives the row a new stamp, since its height is part of its content.
    RowRef(aRow).FHeight = std::max(0, aHeight);
    Changed(egcLayout);
}

int TKVGridStore::SavedColWidth(int aCol) const
{
    CheckCol(aCol);
    return FCols[std::size_t(aCol)].FWidth;
}

int TKVGridStore::SavedRowHeight(int aRow) const
{
    return RowRef(aRow).FHeight;
}

void TKVGridStore::SetDefaultColWidth(int aWidth)
{
    // No change is sent: only columns and rows created later use the default sizes.
    FDefaultColWidth = std::max(0, aWidth);
}

void TKVGridStore::SetDefaultRowHeight(int aHeight)
{
    FDefaultRowHeight = std::max(0, aHeight);
}

void TKVGridStore::SetDefaultFont(const QString& aName, int aSize)
{
    FDefaultFontName = aName;
    // A size of 0 or less falls back to 9.
    FDefaultFontSize = aSize > 0 ? aSize : 9;
    Changed(egcCells);
}

// ---- look ----------------------------------------------------------------------

std::uint32_t TKVGridStore::LookId(int aCol, int aRow) const
{
    CheckCol(aCol);
    const TKVGridRow& row = RowRef(aRow);
    // Id 0 is the default look, which is also what cells past the stored cells have.
    return std::size_t(aCol) < row.FCells.size() ? row.FCells[std::size_t(aCol)].FLook : 0u;
}

void TKVGridStore::SetLookId(int aCol, int aRow, std::uint32_t aId)
{
    TKVGridRow& row = RowRef(aRow);
    // The default look past the stored cells is not written, so short rows stay short.
    if (std::size_t(aCol) >= row.FCells.size()) {
        if (aId == 0)
            return;
        row.FCells.resize(std::size_t(aCol) + 1);
    }
    row.FCells[std::size_t(aCol)].FLook = aId;
    Changed(egcCells);
}

template <typename F>
void TKVGridStore::ChangeLook(int aCol, int aRow, F aChange)
{
    // The cell's look is copied, changed and interned to get its id; the table entry of the old id
    // is not modified, so other cells using it keep their look.
    TGridCellLook look = FLooks.Look(LookId(aCol, aRow));
    aChange(look);
    SetLookId(aCol, aRow, FLooks.Intern(look));
}

const TGridCellLook& TKVGridStore::CellLook(int aCol, int aRow) const
{
    return FLooks.Look(LookId(aCol, aRow));
}

void TKVGridStore::SetCellLook(int aCol, int aRow, const TGridCellLook& aLook)
{
    // Both indices are checked before interning, so a bad index adds nothing to the look table.
    CheckCol(aCol);
    CheckRow(aRow);
    SetLookId(aCol, aRow, FLooks.Intern(aLook));
}

TColorRef TKVGridStore::Colors(int aCol, int aRow) const { return CellLook(aCol, aRow).FColor; }
void TKVGridStore::SetColors(int aCol, int aRow, TColorRef aColor)
{
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FColor = aColor; });
}
TColorRef TKVGridStore::FontColors(int aCol, int aRow) const { return CellLook(aCol, aRow).FFontColor; }
void TKVGridStore::SetFontColors(int aCol, int aRow, TColorRef aColor)
{
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FFontColor = aColor; });
}
TGridFontStyles TKVGridStore::FontStyles(int aCol, int aRow) const { return CellLook(aCol, aRow).FFontStyle; }
void TKVGridStore::SetFontStyles(int aCol, int aRow, TGridFontStyles aStyles)
{
    // Only the low four style bits are kept.
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FFontStyle = aStyles & 0x0F; });
}
QString TKVGridStore::FontNames(int aCol, int aRow) const { return CellLook(aCol, aRow).FFontName; }
void TKVGridStore::SetFontNames(int aCol, int aRow, const QString& aName)
{
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FFontName = aName; });
}
int TKVGridStore::FontSizes(int aCol, int aRow) const { return CellLook(aCol, aRow).FFontSize; }
void TKVGridStore::SetFontSizes(int aCol, int aRow, int aSize)
{
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FFontSize = std::max(0, aSize); });
}
TGridHAlign TKVGridStore::Alignments(int aCol, int aRow) const { return CellLook(aCol, aRow).FHAlign; }
void TKVGridStore::SetAlignments(int aCol, int aRow, TGridHAlign aAlign)
{
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FHAlign = aAlign; });
}
TGridVAlign TKVGridStore::VAlignments(int aCol, int aRow) const { return CellLook(aCol, aRow).FVAlign; }
void TKVGridStore::SetVAlignments(int aCol, int aRow, TGridVAlign aAlign)
{
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FVAlign = aAlign; });
}
bool TKVGridStore::WordWraps(int aCol, int aRow) const { return CellLook(aCol, aRow).FWordWrap; }
void TKVGridStore::SetWordWraps(int aCol, int aRow, bool aWrap)
{
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FWordWrap = aWrap; });
}
bool TKVGridStore::IsRotated(int aCol, int aRow) const { return CellLook(aCol, aRow).FRotation != 0; }
int TKVGridStore::Rotation(int aCol, int aRow) const { return CellLook(aCol, aRow).FRotation; }
// true stores 90 degrees; IsRotated is true for any nonzero angle.
void TKVGridStore::SetRotated(int aCol, int aRow, bool aRotated) { SetRotation(aCol, aRow, aRotated ? 90 : 0); }
void TKVGridStore::SetRotation(int aCol, int aRow, int aDegrees)
{
    // Normalised to 0..359, e.g. -90 becomes 270 and 450 becomes 90.
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FRotation = ((aDegrees % 360) + 360) % 360; });
}
QString TKVGridStore::Comments(int aCol, int aRow) const { return CellLook(aCol, aRow).FComment; }
void TKVGridStore::SetComments(int aCol, int aRow, const QString& aComment)
{
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) { l.FComment = aComment; });
}

void TKVGridStore::SetReadOnly(int aCol, int aRow, bool aReadOnly)
{
    // The program's own decision replaces a lock the cell brought from its workbook.
    ChangeLook(aCol, aRow, [&](TGridCellLook& l) {
        l.FReadOnly = aReadOnly;
        l.FLocked = aReadOnly;
    });
}

void TKVGridStore::SetWordWrap(bool aOn)
{
    // A grid-wide setting, stored apart from the per-cell FWordWrap of a look.
    FWordWrap = aOn;
    Changed(egcCells);
}

// ---- merged cells ----------------------------------------------------------------

int TKVGridStore::FindMerge(int aCol, int aRow) const
{
    // Linear search over FMerges; returns the index of the first merge covering the cell, or -1.
    for (std::size_t i = 0; i < FMerges.size(); ++i) {
        const TGridMerge& m = FMerges[i];
        if (aCol >= m.FCol && aCol < m.FCol + m.FColSpan && aRow >= m.FRow && aRow < m.FRow + m.FRowSpan)
            return int(i);
    }
    return -1;
}

void TKVGridStore::MergeCells(int aCol, int aRow, int aColSpan, int aRowSpan)
{
    CheckCol(aCol);
    CheckRow(aRow);
    // Spans below 1 are refused; the whole range must lie in the grid and must not intersect an
    // existing merge.
    if (aColSpan < 1 || aRowSpan < 1)
        throw EKVGridError("Grid merge span must be at least 1.");
    CheckCol(aCol + aColSpan - 1);
    CheckRow(aRow + aRowSpan - 1);
    for (const TGridMerge& m : FMerges)
        if (m.FCol < aCol + aColSpan && aCol < m.FCol + m.FColSpan && m.FRow < aRow + aRowSpan &&
            aRow < m.FRow + m.FRowSpan)
            throw EKVGridError("Grid cells to merge overlap an existing merged cell.");
    // A 1x1 request passes the checks but is not stored, as a single cell needs no merge.
    if (aColSpan == 1 && aRowSpan == 1)
        return;
    FMerges.push_back(TGridMerge{aCol, aRow, aColSpan, aRowSpan});
    Changed(egcLayout);
}

void TKVGridStore::MergeCells(const std::vector<TGridMerge>& aMerges)
{
    for (const TGridMerge& m : aMerges) {
        CheckCol(m.FCol);
        CheckRow(m.FRow);
        if (m.FColSpan < 1 || m.FRowSpan < 1)
            throw EKVGridError("Grid merge span must be at least 1.");
        CheckCol(m.FCol + m.FColSpan - 1);
        CheckRow(m.FRow + m.FRowSpan - 1);
    }
    // Sweep down the rows: the merges that reach the current row cover
    // column runs that cannot overlap each other, kept by first column; each
    // new merge needs a look at its neighbour there only.
    std::vector<const TGridMerge*> order;
    order.reserve(FMerges.size() + aMerges.size());
    for (const TGridMerge& m : FMerges)
        order.push_back(&m);
    for (const TGridMerge& m : aMerges)
        order.push_back(&m);
    std::stable_sort(order.begin(), order.end(),
                     [](const TGridMerge* a, const TGridMerge* b) { return a->FRow < b->FRow; });
    std::map<int, const TGridMerge*> active;   // first column -> merge reaching the current row
    using TEnd = std::pair<int, int>;           // last row, first column
    std::priority_queue<TEnd, std::vector<TEnd>, std::greater<TEnd>> ends;
    for (const TGridMerge* m : order) {
        // A merge whose last row lies above the current start row no longer reaches it and leaves
        // the active set.
        while (!ends.empty() && ends.top().first < m->FRow) {
            active.erase(ends.top().second);
            ends.pop();
        }
        // upper_bound finds the first active run starting right of m's last column; the run before
        // it is the only one that could reach into m, because active runs do not overlap. Example:
        // runs starting at 0 (span 3) and 5; m at column 2 with span 2 finds the run at 0, which
        // ends at column 2, so m overlaps it.
        auto after = active.upper_bound(m->FCol + m->FColSpan - 1);
        if (after != active.begin()) {
            const TGridMerge* left = std::prev(after)->second;
            if (left->FCol + left->FColSpan > m->FCol)
                throw EKVGridError(QStringLiteral("Grid cells to merge at column %1, row %2 overlap another merged cell.")
                                       .arg(m->FCol + 1)
                                       .arg(m->FRow + 1)
                                       .toStdString());
        }
        active.emplace(m->FCol, m);
        ends.emplace(m->FRow + m->FRowSpan - 1, m->FCol);
    }
    // Merges are added only after the whole batch passes, so an overlap leaves FMerges unchanged;
    // 1x1 entries take part in the check but are not stored.
    bool added = false;
    for (const TGridMerge& m : aMerges)
        if (m.FColSpan > 1 || m.FRowSpan > 1) {
            FMerges.push_back(m);
            added = true;
        }
    if (added)
        Changed(egcLayout);
}

void TKVGridStore::SplitCells(int aCol, int aRow)
{
    CheckCol(aCol);
    CheckRow(aRow);
    // Any cell of a merge, not only its base, dissolves the whole merge; a cell in no merge is
    // ignored.
    const int i = FindMerge(aCol, aRow);
    if (i < 0)
        return;
    FMerges.erase(FMerges.begin() + i);
    Changed(egcLayout);
}

bool TKVGridStore::IsMergedCell(int aCol, int aRow) const
{
    CheckCol(aCol);
    CheckRow(aRow);
    return FindMerge(aCol, aRow) >= 0;
}

bool TKVGridStore::IsBaseCell(int aCol, int aRow) const
{
    CheckCol(aCol);
    CheckRow(aRow);
    const int i = FindMerge(aCol, aRow);
    // The base is the top-left cell of the merge.
    return i >= 0 && FMerges[std::size_t(i)].FCol == aCol && FMerges[std::size_t(i)].FRow == aRow;
}

TGridMerge TKVGridStore::CellSpan(int aCol, int aRow) const
{
    CheckCol(aCol);
    CheckRow(aRow);
    const int i = FindMerge(aCol, aRow);
    // An unmerged cell is returned as a 1x1 span at its own position.
    return i >= 0 ? FMerges[std::size_t(i)] : TGridMerge{aCol, aRow, 1, 1};
}

// Inserting (aCount > 0) or removing (aCount < 0) rows at aRow.
void TKVGridStore::ShiftMergesForRows(int aRow, int aCount)
{
    std::vector<TGridMerge> kept;
    for (TGridMerge m : FMerges) {
        // Example inserting 2 rows at 5: a merge at row 6 moves to 8; one at row 3 with span 4
        // (rows 3..6) grows to span 6; one ending at row 4 is untouched.
        if (aCount > 0) {
            if (m.FRow >= aRow)
                m.FRow += aCount;
            else if (m.FRow + m.FRowSpan > aRow)
                m.FRowSpan += aCount;
        } else {
            // Example removing rows 4..5 (end 6): a merge based at 4 or 5 is dropped, one at 7
            // moves to 5, and one at 2 with span 4 loses min(6, 6) - 4 = 2 rows.
            const int end = aRow - aCount;
            if (m.FRow >= aRow && m.FRow < end)
                continue;  // base removed
            if (m.FRow >= end)
                m.FRow += aCount;
            else
                m.FRowSpan -= std::max(0, std::min(m.FRow + m.FRowSpan, end) - aRow);
        }
        // A merge shrunk to a single cell is dropped.
        if (m.FColSpan > 1 || m.FRowSpan > 1)
            kept.push_back(m);
    }
    FMerges.swap(kept);
}

void TKVGridStore::ShiftMergesForCols(int aCol, int aCount)
{
    std::vector<TGridMerge> kept;
    for (TGridMerge m : FMerges) {
        if (aCount > 0) {
            if (m.FCol >= aCol)
                m.FCol += aCount;
            else if (m.FCol + m.FColSpan > aCol)
                m.FColSpan += aCount;
        } else {
            // The same rules as for rows, applied to columns.
            const int end = aCol - aCount;
            if (m.FCol >= aCol && m.FCol < end)
                continue;
            if (m.FCol >= end)
                m.FCol += aCount;
            else
                m.FColSpan -= std::max(0, std::min(m.FCol + m.FColSpan, end) - aCol);
        }
        if (m.FColSpan > 1 || m.FRowSpan > 1)
            kept.push_back(m);
    }
    FMerges.swap(kept);
}

// A moved row or column takes its merge base along; a merge whose range
// would no longer fit the grid is cut back to its base cell.
void TKVGridStore::MoveMergesForRow(int aFrom, int aTo)
{
    std::vector<TGridMerge> kept;
    for (TGridMerge m : FMerges) {
        // Only the base index moves; the span is cut to the rows from the new base down, e.g. a
        // base moved to the last of 10 rows with span 3 gets span 1 and is kept only if it spans
        // columns.
        m.FRow = MovedIndex(m.FRow, aFrom, aTo);
        m.FRowSpan = std::min(m.FRowSpan, AllRowCount() - m.FRow);
        if (m.FColSpan > 1 || m.FRowSpan > 1)
            kept.push_back(m);
    }
    FMerges.swap(kept);
}

void TKVGridStore::MoveMergesForCol(int aFrom, int aTo)
{
    std::vector<TGridMerge> kept;
    for (TGridMerge m : FMerges) {
        m.FCol = MovedIndex(m.FCol, aFrom, aTo);
        // The same cut as for rows, against the column count.
        m.FColSpan = std::min(m.FColSpan, FColCount - m.FCol);
        if (m.FColSpan > 1 || m.FRowSpan > 1)
            kept.push_back(m);
    }
    FMerges.swap(kept);
}

// ---- pictures ------------------------------------------------------------------------

int TKVGridStore::AddPicture(const TGridPicture& aPicture)
{
    // Returns the picture's index in FPictures, which shifts when an earlier picture is erased.
    CheckCol(aPicture.Col);
    CheckRow(aPicture.Row);
    if (aPicture.OffsetX < 0 || aPicture.OffsetY < 0 || aPicture.Width < 0 || aPicture.Height < 0)
        throw EKVGridError("Grid picture offsets and sizes must not be negative.");
    FPictures.push_back(aPicture);
    // FPictureGeneration advances with every change to the picture list.
    ++FPictureGeneration;
    Changed(egcCells);
    return int(FPictures.size()) - 1;
}

void TKVGridStore::ClearPictures()
{
    if (FPictures.empty())
        return;
    FPictures.clear();
    ++FPictureGeneration;
    Changed(egcCells);
}

// Inserting (aCount > 0) or removing (aCount < 0) rows at aRow: anchors behind
// move along, pictures anchored in removed rows are removed.
void TKVGridStore::ShiftPicturesForRows(int aRow, int aCount)
{
    if (FPictures.empty())
        return;
    // end is aRow for an insert and the end of the removed block for a removal. Example: removing
    // 2 rows at 4 erases anchors in rows 4..5 and moves anchors from 6 on up by 2; inserting 2 at
    // 4 moves anchors from 4 on down by 2.
    const int end = aRow - std::min(aCount, 0);
    std::erase_if(FPictures, [&](const TGridPicture& p) { return aCount < 0 && p.Row >= aRow && p.Row < end; });
    for (TGridPicture& p : FPictures)
        if (p.Row >= (aCount > 0 ? aRow : end))
            p.Row += aCount;
    // The generation advances even when no anchor moved.
    ++FPictureGeneration;
}

void TKVGridStore::ShiftPicturesForCols(int aCol, int aCount)
{
    if (FPictures.empty())
        return;
    const int end = aCol - std::min(aCount, 0);
    std::erase_if(FPictures, [&](const TGridPicture& p) { return aCount < 0 && p.Col >= aCol && p.Col < end; });
    for (TGridPicture& p : FPictures)
        if (p.Col >= (aCount > 0 ? aCol : end))
            p.Col += aCount;
    ++FPictureGeneration;
}

void TKVGridStore::MovePicturesForRow(int aFrom, int aTo)
{
    if (FPictures.empty())
        return;
    // Anchors follow the same index mapping as the rows.
    for (TGridPicture& p : FPictures)
        p.Row = MovedIndex(p.Row, aFrom, aTo);
    ++FPictureGeneration;
}

void TKVGridStore::MovePicturesForCol(int aFrom, int aTo)
{
    if (FPictures.empty())
        return;
    for (TGridPicture& p : FPictures)
        p.Col = MovedIndex(p.Col, aFrom, aTo);
    ++FPictureGeneration;
}

// ---- update bracket ---------------------------------------------------------------

void TKVGridStore::BeginUpdate()
{
    // Brackets nest; each call needs a matching EndUpdate.
    ++FUpdateCount;
}

void TKVGridStore::EndUpdate()
{
    if (FUpdateCount == 0)
        throw EKVGridError("Grid EndUpdate without BeginUpdate.");
    // Only the outermost EndUpdate delivers, and only when a change was recorded; the pending
    // kinds are cleared before Changed runs, so a handler that opens a bracket again starts clean.
    if (--FUpdateCount == 0 && FPendingChanges != 0) {
        const unsigned pending = FPendingChanges;
        FPendingChanges = 0;
        Changed(pending);
    }
}

int TKVGridStore::Subscribe(TChangeHandler aHandler)
{
    // Ids come from a counter and are not reused, so removing an old id cannot remove a newer
    // handler.
    const int id = FNextSubscriber++;
    FSubscribers.emplace_back(id, std::move(aHandler));
    return id;
}

void TKVGridStore::Unsubscribe(int aId)
{
    // An unknown id is ignored.
    std::erase_if(FSubscribers, [aId](const auto& s) { return s.first == aId; });
}

// ---- selection ---------------------------------------------------------------------

int TKVGridStore::Col() const
{
    // FCurCol holds a real index; the display index is returned, and 0 for a grid without columns.
    return FColCount == 0 ? 0 : DisplColIndex(FCurCol);
}

int TKVGridStore::Row() const
{
    return FRows.empty() ? 0 : DisplRowIndex(FCurRow);
}

void TKVGridStore::SelectCells(int aCol1, int aRow1, int aCol2, int aRow2)
{
    // The corners are normalised first, so the top-left corner becomes the anchor and the current
    // cell.
    SelectRange(std::min(aCol1, aCol2), std::min(aRow1, aRow2), std::max(aCol1, aCol2), std::max(aRow1, aRow2));
}

void TKVGridStore::SelectRange(int aAnchorCol, int aAnchorRow, int aCol, int aRow)
{
    CheckCol(aAnchorCol);
    CheckCol(aCol);
    CheckRow(aAnchorRow);
    CheckRow(aRow);
    // Real indices; the rectangle is normalised while the current cell is the anchor, which may be
    // any corner, e.g. anchor (5,8) to (2,3) selects columns 2..5 and rows 3..8 with (5,8)
    // current.
    FSelection = TGridRect{std::min(aAnchorCol, aCol), std::min(aAnchorRow, aRow), std::max(aAnchorCol, aCol),
                           std::max(aAnchorRow, aRow)};
    FCurCol = aAnchorCol;
    FCurRow = aAnchorRow;
    Changed(egcSelection);
}

void TKVGridStore::GotoCell(int aCol, int aRow)
{
    SelectCells(aCol, aRow, aCol, aRow);
}

void TKVGridStore::ClampSelection()
{
    // For an empty grid the limits become 0, so selection and current cell are pulled to 0 as
    // well.
    const int maxCol = std::max(0, FColCount - 1);
    const int maxRow = std::max(0, AllRowCount() - 1);
    auto clamp = [](int v, int hi) { return std::clamp(v, 0, hi); };
    FSelection = TGridRect{clamp(FSelection.Left, maxCol), clamp(FSelection.Top, maxRow),
                           clamp(FSelection.Right, maxCol), clamp(FSelection.Bottom, maxRow)};
    // Example: after removing rows so that 5 remain, a current row of 7 becomes 4; no change is
    // sent here, the structure methods send their own.
    FCurCol = clamp(FCurCol, maxCol);
    FCurRow = clamp(FCurRow, maxRow);
}
