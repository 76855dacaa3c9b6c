// Table engine: coordinates, grid wrappers, cell access, structure queries.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "qelconfigmanager/src/KVConfigMgr.h"

#include <QCursor>

// ----- Coordinates ---------------------------------------------------------

TGridCoord TFormKALVORATableAbs::ConvertRealToVirt(int aRealCol, int aRealRow) const
{
    return {aRealCol - FNrHiddenStartCols, aRealRow - FNrHiddenStartRows};
}

TGridCoord TFormKALVORATableAbs::ConvertDisplToVirt(int aDisplCol, int aDisplRow) const
{
    return ConvertRealToVirt(FGrid->RealColIndex(aDisplCol), FGrid->RealRowIndex(aDisplRow));
}

TGridCoord TFormKALVORATableAbs::GetVirtMousePosition() const
{
    const QPoint p = FGridView->viewport()->mapFromGlobal(QCursor::pos());
    int col = -1, row = -1;
    FGridView->MouseToCell(p, col, row);
    return ConvertRealToVirt(col, row);
}

void TFormKALVORATableAbs::SetMousePosition(int aCol, int aRow)
{
    // Stores real (not virtual) indices in FGridCoord, the same form GridClickCell writes and
    // SetActualCell, SetActualCellColor and ResetActualCellMark read back.
    FGridCoord = {RealCol(aCol), RealRow(aRow)};
}

// Bounds checks take real indices, so callers holding virtual ones must convert with RealRow or
// RealCol first, as GetCellOrEmpty does.
bool TFormKALVORATableAbs::ExistsGridRow(int aRealRow) const { return aRealRow >= 0 && aRealRow < FGrid->AllRowCount(); }
bool TFormKALVORATableAbs::ExistsGridCol(int aRealCol) const { return aRealCol >= 0 && aRealCol < FGrid->AllColCount(); }

// ----- Grid wrappers ---------------------------------------------------------

int TFormKALVORATableAbs::MyGridAllColCount() const { return FGrid->AllColCount(); }
int TFormKALVORATableAbs::MyGridAllRowCount() const { return FGrid->AllRowCount(); }
// Inserting, removing and moving lines clear the whole undo history instead of shifting its
// entries; selection, suppression, rotation and node changes below leave the history intact.
void TFormKALVORATableAbs::MyGridInsertRow(int aRow, int aCount)
{
    FGrid->InsertRows(RealRow(aRow), aCount);
    FUndoRedo->Reset(); // positions of registered changes moved
}
void TFormKALVORATableAbs::MyGridRemoveRow(int aRow, int aCount)
{
    FGrid->RemoveRows(RealRow(aRow), aCount);
    FUndoRedo->Reset();
}
void TFormKALVORATableAbs::MyGridMoveColumn(int aFrom, int aTo)
{
    FGrid->MoveColumn(RealCol(aFrom), RealCol(aTo));
    FUndoRedo->Reset();
}
void TFormKALVORATableAbs::MyGridSelectCells(int aCol1, int aRow1, int aCol2, int aRow2)
{
    FGrid->SelectCells(RealCol(aCol1), RealRow(aRow1), RealCol(aCol2), RealRow(aRow2));
}
void TFormKALVORATableAbs::MyGridGotoCell(int aCol, int aRow) { FGrid->GotoCell(RealCol(aCol), RealRow(aRow)); }
void TFormKALVORATableAbs::MyGridSetRotated(int aCol, int aRow, bool aRotated)
{
    FGrid->SetRotated(RealCol(aCol), RealRow(aRow), aRotated);
}
void TFormKALVORATableAbs::MyGridAutoSizeRows()
{
    // Auto-sizing is skipped whenever the configuration's AutoSizeRows flag is off, so callers can
    // invoke this unconditionally.
    if (gCfgMgr().AutoSizeRows)
        FGrid->AutoSizeRows();
}
void TFormKALVORATableAbs::MyGridSuppressRow(int aRow) { FGrid->SuppressRow(RealRow(aRow)); }
void TFormKALVORATableAbs::MyGridUnSuppressRow(int aRow) { FGrid->UnSuppressRow(RealRow(aRow)); }
bool TFormKALVORATableAbs::MyGridIsSuppressedRow(int aRow) const { return FGrid->IsSuppressedRow(RealRow(aRow)); }
void TFormKALVORATableAbs::MyGridSuppressColumn(int aCol) { FGrid->SuppressColumn(RealCol(aCol)); }
void TFormKALVORATableAbs::MyGridUnSuppressColumn(int aCol) { FGrid->UnSuppressColumn(RealCol(aCol)); }
bool TFormKALVORATableAbs::MyGridIsSuppressedColumn(int aCol) const { return FGrid->IsSuppressedColumn(RealCol(aCol)); }
void TFormKALVORATableAbs::MyGridAddNode(int aRow, int aSpan) { FGrid->AddNode(RealRow(aRow), aSpan); }
void TFormKALVORATableAbs::MyGridRemoveNode(int aRow) { FGrid->RemoveNode(RealRow(aRow)); }
bool TFormKALVORATableAbs::MyGridIsNode(int aRow) const { return FGrid->IsNode(RealRow(aRow)); }

// Converts virtual to real before registering, so every undo entry is kept in real coordinates;
// the Real variant below is for callers that already hold real indices.
void TFormKALVORATableAbs::MyGridUndoRedoRegisterChange(int aCol, int aRow, const QString &aNew, const QString &aOld)
{
    FUndoRedo->RegisterChange(RealCol(aCol), RealRow(aRow), aNew, aOld);
}

void TFormKALVORATableAbs::MyGridUndoRedoRealRegisterChange(int aRealCol, int aRealRow, const QString &aNew,
                                                            const QString &aOld)
{
    FUndoRedo->RegisterChange(aRealCol, aRealRow, aNew, aOld);
}

// ----- Cell access -------------------------------------------------------------

QString TFormKALVORATableAbs::GetCell(int aCol, int aRow) const { return FGrid->GetCellsEx(RealCol(aCol), RealRow(aRow)); }
QString TFormKALVORATableAbs::GetRealCell(int aRealCol, int aRealRow) const { return FGrid->GetCellsEx(aRealCol, aRealRow); }

// Returns an empty string for any coordinate outside the grid, so the structure queries below can
// probe rows and columns that may not exist and simply see an empty cell.
QString TFormKALVORATableAbs::GetCellOrEmpty(int aCol, int aRow) const
{
    if (!ExistsGridCol(RealCol(aCol)) || !ExistsGridRow(RealRow(aRow)))
        return QString();
    return GetCell(aCol, aRow);
}

// Comparing first means an unchanged value neither rewrites the cell nor sets the changed flag. No
// undo entry is made here; only SetCellRegisterChange records one.
void TFormKALVORATableAbs::SetRealCell(int aRealCol, int aRealRow, const QString &aValue)
{
    if (FGrid->GetCellsEx(aRealCol, aRealRow) == aValue)
        return;
    FGrid->SetCellsEx(aRealCol, aRealRow, aValue);
    SetGridChanged(true);
}

// SetCell, SetDisplCell and SetActualCell differ only in how they reach real indices; all three
// end in SetRealCell and share its unchanged-value check.
void TFormKALVORATableAbs::SetCell(int aCol, int aRow, const QString &aValue) { SetRealCell(RealCol(aCol), RealRow(aRow), aValue); }

void TFormKALVORATableAbs::SetDisplCell(int aDisplCol, int aDisplRow, const QString &aValue)
{
    SetRealCell(FGrid->RealColIndex(aDisplCol), FGrid->RealRowIndex(aDisplRow), aValue);
}

void TFormKALVORATableAbs::SetActualCell(const QString &aValue) { SetRealCell(FGridCoord.X, FGridCoord.Y, aValue); }

// Writes without setting the changed flag or registering undo, so the table is not marked modified
// and the write cannot be undone.
void TFormKALVORATableAbs::SetCellNoChange(int aCol, int aRow, const QString &aValue)
{
    if (GetCell(aCol, aRow) != aValue)
        FGrid->SetCellsEx(RealCol(aCol), RealRow(aRow), aValue);
}

void TFormKALVORATableAbs::SetCellRegisterChange(int aCol, int aRow, const QString &aValue)
{
    // The old value is read before the write so the undo entry holds both values; an identical
    // value returns early, so no empty undo step is ever recorded.
    const QString old = GetCell(aCol, aRow);
    if (old == aValue)
        return;
    MyGridUndoRedoRegisterChange(aCol, aRow, aValue, old);
    FGrid->SetCellsEx(RealCol(aCol), RealRow(aRow), aValue);
    SetGridChanged(true);
}

// Only numbered, unlocked rows are touched. The colour is applied even when SetCell skips an
// unchanged value.
void TFormKALVORATableAbs::SetCellIfNrAndUnlocked(int aCol, int aRow, const QString &aValue, TColorRef aColor)
{
    if (!IsANr(aRow) || IsRowLocked(aRow))
        return;
    SetCell(aCol, aRow, aValue);
    SetCellColor(aCol, aRow, aColor);
}

QString TFormKALVORATableAbs::GetCellWithContext(int aCol, int aRow) const
{
    // Joins the trimmed header from virtual row 0 with the raw cell text; a header " Status " over
    // the value "ok" gives "Status=ok". SetCellWithContextRegisterChange reverses this.
    return GetCell(aCol, 0).trimmed() + QLatin1Char('=') + GetCell(aCol, aRow);
}

void TFormKALVORATableAbs::SetCellWithContextRegisterChange(int aCol, int aRow, const QString &aContextValue)
{
    // Splits at the first '=', so "Status=a=b" stores "a=b"; text without any '=' is stored whole.
    const qsizetype eq = aContextValue.indexOf(QLatin1Char('='));
    SetCellRegisterChange(aCol, aRow, eq < 0 ? aContextValue : aContextValue.mid(eq + 1));
}

TColorRef TFormKALVORATableAbs::GetCellColor(int aCol, int aRow) const { return FGrid->Colors(RealCol(aCol), RealRow(aRow)); }
void TFormKALVORATableAbs::SetCellColor(int aCol, int aRow, TColorRef aColor) { FGrid->SetColors(RealCol(aCol), RealRow(aRow), aColor); }
// Passing clNone clears a mark. Colour and font changes in this block never set the changed flag
// and never register undo.
void TFormKALVORATableAbs::UndoCellColor(int aCol, int aRow) { SetCellColor(aCol, aRow, clNone); }
// FGridCoord already holds real indices, so no conversion is applied here or in
// ResetActualCellMark.
void TFormKALVORATableAbs::SetActualCellColor(TColorRef aColor) { FGrid->SetColors(FGridCoord.X, FGridCoord.Y, aColor); }
void TFormKALVORATableAbs::ResetActualCellMark() { FGrid->SetColors(FGridCoord.X, FGridCoord.Y, clNone); }
void TFormKALVORATableAbs::SetFontStyle(int aCol, int aRow, TGridFontStyles aStyles)
{
    FGrid->SetFontStyles(RealCol(aCol), RealRow(aRow), aStyles);
}
void TFormKALVORATableAbs::ResetFontStyle(int aCol, int aRow) { FGrid->SetFontStyles(RealCol(aCol), RealRow(aRow), 0); }
void TFormKALVORATableAbs::CopyCellFormat(int aFromCol, int aFromRow, int aToCol, int aToRow)
{
    // The whole cell look of the source is copied onto the target, both converted from virtual to
    // real.
    FGrid->SetCellLook(RealCol(aToCol), RealRow(aToRow), FGrid->CellLook(RealCol(aFromCol), RealRow(aFromRow)));
}
void TFormKALVORATableAbs::CopyColWidth(int aFromCol, int aToCol) { SetColWidth(aToCol, GetColWidth(aFromCol)); }
void TFormKALVORATableAbs::CopyRowHeight(int aFromRow, int aToRow) { SetRowHeight(aToRow, GetRowHeight(aFromRow)); }
int TFormKALVORATableAbs::GetColWidth(int aCol) const { return FGrid->ColWidths(RealCol(aCol)); }
void TFormKALVORATableAbs::SetColWidth(int aCol, int aWidth) { FGrid->SetColWidths(RealCol(aCol), aWidth); }
int TFormKALVORATableAbs::GetRowHeight(int aRow) const { return FGrid->RowHeights(RealRow(aRow)); }
void TFormKALVORATableAbs::SetRowHeight(int aRow, int aHeight) { FGrid->SetRowHeights(RealRow(aRow), aHeight); }

// ----- Structure queries ---------------------------------------------------------

bool TFormKALVORATableAbs::IsRowX(int aRow) const { return aRow >= FRowFirstX && aRow <= FRowLastX; }
// Both bounds are inclusive and virtual: with FColFirstX 3 and FColLastX 5, columns 3, 4 and 5 are
// in the data area.
bool TFormKALVORATableAbs::IsColX(int aCol) const { return aCol >= FColFirstX && aCol <= FColLastX; }

bool TFormKALVORATableAbs::IsAUserRow(int aRow) const
{
    // A user row must lie in the data area and carry '#' as the first non-blank character of its
    // number cell, e.g. "  #extra".
    return IsRowX(aRow) && GetCellOrEmpty(FColNr, aRow).trimmed().startsWith(QLatin1Char('#'));
}

bool TFormKALVORATableAbs::IsAUserCol(int aCol) const
{
    // Unlike IsAUserRow, this checks only the title cell and applies no data-area bound.
    return GetCellOrEmpty(aCol, FRowTitle).trimmed().startsWith(QLatin1Char('#'));
}

bool TFormKALVORATableAbs::IsAUserSpecialCol(const QString &aPrefix, int aCol) const
{
    return GetCellOrEmpty(aCol, FRowTitle).trimmed().startsWith(aPrefix);
}

TUserColKind TFormKALVORATableAbs::UserColKind(int aCol) const
{
    // Tried in the order of the kinds; "#" alone is a plain user column.
    static const QString cPrefixes[] = {QStringLiteral("#CO_"), QStringLiteral("#DO_"), QStringLiteral("#NA_"),
                                        QStringLiteral("#RO_"), QStringLiteral("#NR_"), QStringLiteral("#DA_"),
                                        QStringLiteral("#DT_")};
    // Prefixes are tested in array order and the first match wins, returning k + 1; a title
    // "#RO_Owner" matches index 3 and yields TUserColKind(4). A title matching no prefix, even one
    // without '#', yields eucPlain, so callers check IsAUserCol first.
    for (int k = 0; k < 7; ++k)
        if (IsAUserSpecialCol(cPrefixes[k], aCol))
            return TUserColKind(k + 1);
    return eucPlain;
}

// Whitespace-only text counts as empty.
bool TFormKALVORATableAbs::IsStringEmpty(const QString &aText) { return aText.trimmed().isEmpty(); }
bool TFormKALVORATableAbs::IsCellEmpty(int aCol, int aRow) const { return IsStringEmpty(GetCellOrEmpty(aCol, aRow)); }

bool TFormKALVORATableAbs::IsCellBeginsWith(int aCol, int aRow, const QString &aString) const
{
    return GetCellOrEmpty(aCol, aRow).trimmed().startsWith(aString);
}

// Scans the inclusive rectangle and stops at the first non-empty cell; if aCol1 > aCol2 or aRow1 >
// aRow2 nothing is scanned and true is returned. Cells outside the grid count as empty.
bool TFormKALVORATableAbs::IsColsEmpty(int aCol1, int aCol2, int aRow1, int aRow2) const
{
    for (int c = aCol1; c <= aCol2; ++c)
        for (int r = aRow1; r <= aRow2; ++r)
            if (!IsCellEmpty(c, r))
                return false;
    return true;
}

bool TFormKALVORATableAbs::IsRowsEmpty(int aRow1, int aRow2, int aCol1, int aCol2) const
{
    // Only the argument order differs; it delegates to IsColsEmpty.
    return IsColsEmpty(aCol1, aCol2, aRow1, aRow2);
}

bool TFormKALVORATableAbs::IsColOf(int aCol, int aFirst, int aLast) const
{
    // A first index of 0 or below means the range is unset, so no column belongs to it: IsColOf(4,
    // 3, 5) is true, IsColOf(4, 0, 5) is false.
    return aFirst > 0 && aCol >= aFirst && aCol <= aLast;
}

bool TFormKALVORATableAbs::IsOnlyOneCol(int aFirst, int aLast) const { return aFirst > 0 && aFirst == aLast; }

// Without a lock column no row is ever locked, whatever the cells contain.
bool TFormKALVORATableAbs::IsRowLocked(int aRow) const
{
    // Only a text beginning with "x" locks; empty or anything else is open.
    return FHasLock && GetCellOrEmpty(FColLock, aRow).trimmed().startsWith(cLockedMark);
}

bool TFormKALVORATableAbs::IsRowActive(int aRow) const
{
    // The cell must equal cInactiveMark exactly after trimming to mark a row inactive; an empty
    // cell counts as active. Without an active column this returns false, so callers test
    // FHasActive first, as GridGetEditorProp does.
    return FHasActive && GetCellOrEmpty(FColActive, aRow).trimmed() != cInactiveMark;
}

bool TFormKALVORATableAbs::IsFooterRow(int aRow) const
{
    // Row 0 and below are never footers, and footer rows left at 0 or below are skipped in the
    // loop, so an unset footer never matches.
    if (!FHasRowSum || aRow <= 0)
        return false;
    for (int footer : {FRowSum, FRowValidatorDate, FRowValidatorName, FRowSignature, FRowTester1Date, FRowTester1Name,
                       FRowTester2Date, FRowTester2Name})
        if (footer > 0 && aRow == footer)
            return true;
    return false;
}
