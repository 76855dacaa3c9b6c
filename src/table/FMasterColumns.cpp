// Inserting and deleting columns of a table.
#include "src/table/FMaster.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/FMasterLook.h"

// aCol is virtual; inserting right puts the new column at aCol + 1 and copies the look of aCol,
// inserting left puts it at aCol and copies the old aCol, which has moved to aCol + 1.
void TfrmMasterTable::InsertColumn(QObject *, int aRow, int aCol, bool aRight, TColorRef aColor,
                                   TStyleColHead aStyle)
{
    TKVGridStore &grid = Grid();
    const int newCol = aRight ? aCol + 1 : aCol;
    grid.InsertCols(RealCol(newCol));
    const int src = aRight ? aCol : aCol + 1; // the neighbour the new column copies
    // With no neighbour inside the grid, no look or width is copied.
    if (RealCol(src) >= 0 && RealCol(src) < grid.AllColCount()) {
        CopyColWidth(src, newCol);
        const TGridCellLook &title = grid.CellLook(RealCol(src), RealRow(FRowTitle));
        // The title cell takes the requested font style but keeps the title's colour; the rows
        // below keep the source's font style and get aColor.
        grid.SetCellLook(RealCol(newCol), RealRow(FRowTitle), gNewCellLook(title, aStyle, title.FColor));
        for (int r = FRowTitle + 1; r <= FRowLastX; ++r)
            grid.SetCellLook(RealCol(newCol), RealRow(r),
                             gNewCellLook(grid.CellLook(RealCol(src), RealRow(r)), eschInherit, aColor));
    }
    ++FColLastX;
    // The cursor follows only into a data row or the title row.
    if (IsRowX(aRow) || aRow == FRowTitle)
        MyGridGotoCell(newCol, aRow);
    UndoRedo().Reset(); // registered positions moved
}

void TfrmMasterTable::InsertColumnsLeft(int aCol, int aCount, TColorRef aColor, TStyleColHead aStyleColHead)
{
    if (aCount <= 0)
        return;
    TKVGridStore &grid = Grid();
    grid.InsertCols(RealCol(aCol), aCount);
    // The column that moved right, or the left neighbour at the table's end.
    int src = aCol + aCount;
    // E.g. aCol 2 and aCount 3 copy from column 5; if that lies past the grid's last column they
    // copy from column 1.
    if (RealCol(src) >= grid.AllColCount())
        src = aCol - 1;
    if (RealCol(src) >= 0 && RealCol(src) < grid.AllColCount()) {
        // The looks are built once from the source and written to each new column in turn.
        const TGridCellLook title = grid.CellLook(RealCol(src), RealRow(FRowTitle));
        const TGridCellLook titleLook = gNewCellLook(title, aStyleColHead, title.FColor);
        std::vector<TGridCellLook> rowLooks;
        for (int r = FRowTitle + 1; r <= FRowLastX; ++r)
            rowLooks.push_back(gNewCellLook(grid.CellLook(RealCol(src), RealRow(r)), eschInherit, aColor));
        for (int c = aCol; c < aCol + aCount; ++c) {
            CopyColWidth(src, c);
            grid.SetCellLook(RealCol(c), RealRow(FRowTitle), titleLook);
            for (int r = FRowTitle + 1; r <= FRowLastX; ++r)
                grid.SetCellLook(RealCol(c), RealRow(r), rowLooks[size_t(r - FRowTitle - 1)]);
        }
    }
    FColLastX += aCount;
    UndoRedo().Reset(); // registered positions moved
}

void TfrmMasterTable::InsertColRight(QObject *aSender, int aRow, int aCol, TColorRef aColor,
                                     TStyleColHead aStyleColHead)
{
    InsertColumn(aSender, aRow, aCol, true, aColor, aStyleColHead);
}

void TfrmMasterTable::InsertColLeft(QObject *aSender, int aRow, int aCol, TColorRef aColor,
                                    TStyleColHead aStyleColHead)
{
    InsertColumn(aSender, aRow, aCol, false, aColor, aStyleColHead);
}

void TfrmMasterTable::DoInsertColumnRight(int aCol, int aRow, const QString &aString, TStyleColHead aStyleColHead,
                                          TVerboseModus)
{
    InsertColRight(this, aRow, aCol, clNone, aStyleColHead);
    // The new column sits at aCol + 1; its title is written without registering a change, and the
    // table is marked changed as a whole afterwards.
    SetCellNoChange(aCol + 1, FRowTitle, aString);
    AdjustCols(this);
    CheckAllProofs(this);
    SetGridChanged(true);
}

void TfrmMasterTable::DoInsertColumnLeft(int aCol, int aRow, const QString &aString, TStyleColHead aStyleColHead,
                                         TVerboseModus)
{
    InsertColLeft(this, aRow, aCol, clNone, aStyleColHead);
    SetCellNoChange(aCol, FRowTitle, aString);
    AdjustCols(this);
    CheckAllProofs(this);
    SetGridChanged(true);
}

void TfrmMasterTable::DoInsertCommentColumnLeft(int aCol, int aRow, TVerboseModus aVerbose)
{
    // Never left of the identifier column: that one stays first.
    if (!IsColX(aCol) || aCol <= FColNr || !RightFor(3, aVerbose))
        return;
    // A comment column gets a title cell with no font style and no title text.
    InsertColLeft(this, aRow, aCol, clNone, eschNone);
    AdjustCols(this);
    CheckAllProofs(this);
    UndoRedo().Reset();
    SetGridChanged(true);
}

void TfrmMasterTable::DoDeleteCol(int aCol, int aRow, TVerboseModus aVerbose)
{
    // The identifier column and columns outside the grid are never deleted.
    if (!IsColX(aCol) || aCol == FColNr || RealCol(aCol) >= MyGridAllColCount())
        return;
    // A column the table defines cannot go: the table would no longer be
    // found in its sheet.
    for (const TColumn &def : FColumnArr)
        if (def.Index && *def.Index == aCol)
            return;
    if (!RightFor(2, aVerbose))
        return;
    // The confirmation names the column by its trimmed title.
    if (aVerbose == evVerbose && !ConfirmDeleteColumn(GetCell(aCol, FRowTitle).trimmed()))
        return;
    RemoveColumn(aCol, aRow);
}

void TfrmMasterTable::RemoveColumn(int aCol, int aRow)
{
    TKVGridStore &grid = Grid();
    // Removal, the fixed-column count and FColLastX change inside one update bracket.
    grid.BeginUpdate();
    grid.RemoveCols(RealCol(aCol));
    // Removing a fixed column lowers the grid's fixed count, and FNrFixedCols with it, never below
    // 0.
    if (RealCol(aCol) < grid.FixedCols()) {
        grid.SetFixedCols(grid.FixedCols() - 1);
        FNrFixedCols = std::max(0, FNrFixedCols - 1);
    }
    --FColLastX;
    grid.EndUpdate();
    AdjustCols(this);
    CheckAllProofs(this);
    UndoRedo().Reset();
    if (IsRowX(aRow) || aRow == FRowTitle)
        MyGridGotoCell(std::max(0, aCol - 1), aRow);
    SetGridChanged(true);
}
