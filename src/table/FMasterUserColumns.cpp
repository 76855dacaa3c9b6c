// User columns: columns the user adds to a table, titled "#…" by kind.
#include "src/table/FMaster.h"

#include "platform/grid/TKVGridStore.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/FAddUserColumnDialog.h"

namespace {
// Titles compare trimmed and without regard to case.
bool SameTitle(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
} // namespace

bool TfrmMasterTable::CanInsertUserColumnAfter(int ACol) const
{
    // Inserting is offered only on non-dynamic, unfiltered tables, and only for a column that
    // exists in the grid.
    return !FDynamicTab && !Grid().FilterActive() && RealCol(ACol) >= 0 && RealCol(ACol) < MyGridAllColCount();
}

bool TfrmMasterTable::CanDeleteUserColumn(int ACol) const { return CanInsertUserColumnAfter(ACol) && IsAUserCol(ACol); }

bool TfrmMasterTable::CanAddUserColumnAt(int ACol, int ARow) const
{
    // Adding and editing are offered only on the title row and need right 3. Deleting needs right
    // 2 and a user column.
    return gIsUserLoggedIn() && !gIsProjectReadOnly() && ARow == FRowTitle && gHasRight(3) &&
           CanInsertUserColumnAfter(ACol);
}

bool TfrmMasterTable::CanEditUserColumnAt(int ACol, int ARow) const
{
    return CanAddUserColumnAt(ACol, ARow) && IsAUserCol(ACol);
}

bool TfrmMasterTable::CanDeleteUserColumnAt(int ACol, int ARow) const
{
    return gIsUserLoggedIn() && !gIsProjectReadOnly() && ARow == FRowTitle && gHasRight(2) &&
           CanDeleteUserColumn(ACol);
}

bool TfrmMasterTable::HasUserColumnContents(int ACol) const
{
    // Scans rows 0 to FRowLastX that lie within the grid, skipping the title row. The first
    // non-empty cell ends the scan.
    for (int r = 0; RealRow(r) < MyGridAllRowCount() && r <= FRowLastX; ++r)
        if (r != FRowTitle && !IsCellEmpty(ACol, r))
            return true;
    return false;
}

bool TfrmMasterTable::IsUserColumnMandatory(int ACol) const
{
    // A mandatory user column has an underlined title, which is the style TryInsertUserColumn
    // gives it.
    return (Grid().FontStyles(RealCol(ACol), RealRow(FRowTitle)) & efsUnderline) != 0;
}

bool TfrmMasterTable::TryInsertUserColumn(int ACol, const QString &AName, bool AMandatory)
{
    if (!CanInsertUserColumnAfter(ACol) || !gIsValidUserColumnTitle(AName))
        return false;
    const QString title = AName.trimmed();
    // Any existing title blocks the new one, whether or not it belongs to a user column.
    for (int c = 0; RealCol(c) < MyGridAllColCount(); ++c)
        if (SameTitle(GetCell(c, FRowTitle), title))
            return false;
    TKVGridStore &grid = Grid();
    // A column inserted inside the fixed area widens it by one. With 3 fixed columns, inserting
    // after real column 1 makes 4, but inserting after real column 2 does not.
    const bool insideFixed = RealCol(ACol) + 1 < grid.FixedCols();
    InsertColRight(this, FRowTitle, ACol, clNone, AMandatory ? eschBoldUnderline : eschBold);
    SetCellNoChange(ACol + 1, FRowTitle, title);
    if (insideFixed) {
        grid.SetFixedCols(grid.FixedCols() + 1);
        ++FNrFixedCols;
    }
    AdjustCols(this);
    CheckAllProofs(this);
    SetGridChanged(true);
    return true;
}

bool TfrmMasterTable::TryEditUserColumn(int ACol, const QString &AIdentifier, bool AMandatory)
{
    if (!CanDeleteUserColumn(ACol) || !gIsValidUserColumnTitle(AIdentifier))
        return false;
    const QString title = AIdentifier.trimmed();
    // The column's own title is skipped, so a change of case alone is accepted.
    for (int c = 0; RealCol(c) < MyGridAllColCount(); ++c)
        if (c != ACol && SameTitle(GetCell(c, FRowTitle), title))
            return false;
    SetCellRegisterChange(ACol, FRowTitle, title);
    // Only the underline bit changes; the title's other font styles stay.
    const TGridFontStyles style = Grid().FontStyles(RealCol(ACol), RealRow(FRowTitle));
    SetFontStyle(ACol, FRowTitle,
                 AMandatory ? TGridFontStyles(style | efsUnderline) : TGridFontStyles(style & ~efsUnderline));
    SetGridChanged(true);
    return true;
}

bool TfrmMasterTable::TryDeleteUserColumn(int ACol)
{
    if (!CanDeleteUserColumn(ACol))
        return false;
    RemoveColumn(ACol, FRowTitle);
    return true;
}

void TfrmMasterTable::DoAddUserColumn(int ACol, int ARow)
{
    if (!CanAddUserColumnAt(ACol, ARow))
        return;
    QString title;
    bool mandatory = false;
    if (!TAddUserColumnDialog::Execute(this, title, mandatory))
        return;
    if (!TryInsertUserColumn(ACol, title, mandatory))
        gShowInfo(gLoadMessage(7435, 30000), this);
}

void TfrmMasterTable::DoEditUserColumn(int ACol, int ARow)
{
    if (!CanEditUserColumnAt(ACol, ARow))
        return;
    const QString current = GetCell(ACol, FRowTitle).trimmed();
    QString title;
    bool mandatory = false;
    if (!TAddUserColumnDialog::ExecuteEdit(this, current, IsUserColumnMandatory(ACol), title, mandatory))
        return;
    // Changing the title's kind is refused while the column still holds contents.
    if (gUserColumnKindOfTitle(title) != gUserColumnKindOfTitle(current) && HasUserColumnContents(ACol)) {
        gShowInfo(gLoadMessage(7449, 30000), this);
        return;
    }
    if (!TryEditUserColumn(ACol, title, mandatory))
        gShowInfo(gLoadMessage(7435, 30000), this);
}

void TfrmMasterTable::DoDeleteUserColumn(int ACol, int ARow)
{
    if (!CanDeleteUserColumnAt(ACol, ARow))
        return;
    if (ConfirmDeleteColumn(GetCell(ACol, FRowTitle).trimmed()))
        TryDeleteUserColumn(ACol);
}
