// The safety function table A1: Q, B and comment columns, deleting a column,
// hiding the configuration columns, and the table's context commands.
#include "src/engineering/FSFTable.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/FIniConfigManager.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSet>



// ----- Inserting --------------------------------------------------------------------------

int TfrmSFTable::InsertGridColumn(int aCol, bool aRight)
{
    // The new column's index is aCol + 1 when it goes to the right; when it goes to the left it
    // takes aCol and the old column moves one place right.
    InsertColumn(this, FRowTitle, aCol, aRight, clNone, eschInherit);
    return aRight ? aCol + 1 : aCol;
}

void TfrmSFTable::RotateHeaderCells(int aCol)
{
    MyGridSetRotated(aCol, FRowBName, true);
    MyGridSetRotated(aCol, FRowBMK, true);
}

void TfrmSFTable::FitHeaderRows()
{
    // Upright names and identifiers are read along the row's height: each
    // of the two rows is as high as its longest text needs, margins included.
    constexpr int cPadding = 8;
    // The r >= 0 guard skips a header row the table does not have. Each row is sized in grid
    // coordinates through RealRow.
    for (int r : {FRowBName, FRowBMK})
        if (r >= 0)
            Grid().AutoSizeRow(RealRow(r), cPadding);
}

QString TfrmSFTable::NewBlockColumnTitle(int aAfterCol) const
{
    // An unusable neighbour title ends the command here, before any change.
    const QString next = IncColRowNr(nullptr, aAfterCol, FRowTitle);
    QString prefix;
    int number = 0;
    SplitIdentifier(next, prefix, number);
    const bool q = IsColQ(aAfterCol);
    const int first = q ? FColFirstQ : FColFirstBM;
    const int last = q ? FColLastQ : FColLastBM;
    QSet<int> used;
    for (int c = first; c > 0 && c <= last; ++c) {
        QString p;
        int n = 0;
        // Only titles that split successfully and carry the same prefix block a number.
        if (SplitIdentifier(GetCell(c, FRowTitle), p, n) && p == prefix)
            used.insert(n);
    }
    while (used.contains(number))
        ++number;
    return prefix + QString::number(number);
}

void TfrmSFTable::InsertBlockColumn(const QString &aPrefix, int aAfterCol)
{
    // In an empty block the first column is named without looking at any neighbour, so the first Q
    // column is "Q1".
    const bool blockEmpty = aPrefix == QLatin1String("Q") ? FColFirstQ == 0 : FColFirstBM == 0;
    const QString title = blockEmpty ? aPrefix + QLatin1Char('1') : NewBlockColumnTitle(aAfterCol);
    // The update and change-notification brackets opened here are closed in reverse order at the
    // end.
    BeginAutomaticUpdate();
    DisableCellsChanged();
    const int col = InsertGridColumn(aAfterCol, true);
    // A block column is narrow: its header texts stand upright.
    constexpr int cBlockColWidth = 44;
    // Only the first column of a block gets the fixed width; a column inserted after a Q or B
    // column keeps the width InsertGridColumn gave it.
    if (!IsColQ(aAfterCol) && !IsColBM(aAfterCol))
        SetColWidth(col, cBlockColWidth);
    SetCellNoChange(col, FRowTitle, title);
    ResetFontStyle(col, FRowTitle);
    RotateHeaderCells(col);
    SetCellNoChange(col, FRowBName, gLoadMessage(53, 50000));
    SetCellNoChange(col, FRowBMK, gLoadMessage(54, 50000));
    // The rotated header texts decide the rows' height, so the rows are fitted only after the
    // texts are set.
    FitHeaderRows();
    AdjustCols(this);
    // The new column is marked from its title row down to the last row.
    DoSetMark(col, FRowTitle, col, FRowLastX);
    // After the insert the undo history is reset, so steps taken before the insert can no longer
    // be undone.
    UndoRedo().Reset();
    EnableCellsChanged();
    SetGridChanged(true);
    EndAutomaticUpdate();
}

bool TfrmSFTable::DoInsertQColumn()
{
    // The toolbar commands need both the configuration option and right 3; the context-menu
    // commands below check only the right and the anchor column.
    if (!Option(&TKVConfigMgr::AllowInsertQColBMColWithButton) || !gCheckRight(3))
        return false;
    InsertBlockColumn(QStringLiteral("Q"), FColLastQ > 0 ? FColLastQ : FColSelfQuit);
    return true;
}

bool TfrmSFTable::DoInsertBColumn()
{
    if (!Option(&TKVConfigMgr::AllowInsertQColBMColWithButton) || !gCheckRight(3))
        return false;
    // A B column goes after the last B column, else after the last Q column, else after
    // FColSelfQuit, which keeps the B block behind the Q block.
    const int after = FColLastBM > 0 ? FColLastBM : FColLastQ > 0 ? FColLastQ : FColSelfQuit;
    InsertBlockColumn(QStringLiteral("B"), after);
    return true;
}

bool TfrmSFTable::CanInsertQColumnRightOf(int aCol) const
{
    // From the context menu a column can be inserted only to the right of the block's anchor
    // column, the same one DoInsertQColumn uses.
    return FColLastQ > 0 ? aCol == FColLastQ : aCol == FColSelfQuit;
}

bool TfrmSFTable::CanInsertBColumnRightOf(int aCol) const
{
    if (FColLastBM > 0)
        return aCol == FColLastBM;
    return FColLastQ > 0 ? aCol == FColLastQ : aCol == FColSelfQuit;
}

bool TfrmSFTable::DoInsertQColumnRightOf(int aCol)
{
    if (!CanInsertQColumnRightOf(aCol) || !gCheckRight(3))
        return false;
    InsertBlockColumn(QStringLiteral("Q"), aCol);
    return true;
}

bool TfrmSFTable::DoInsertBColumnRightOf(int aCol)
{
    if (!CanInsertBColumnRightOf(aCol) || !gCheckRight(3))
        return false;
    InsertBlockColumn(QStringLiteral("B"), aCol);
    return true;
}

bool TfrmSFTable::DoInsertCommentColumnLeftOf(int aCol)
{
    // A comment column is inserted left of any Q, B or comment column in those blocks; unlike a
    // block column it gets no title or header texts.
    if (!(IsColQ(aCol) || IsColBM(aCol) || IsColACommentinQBCols(aCol)) || !gCheckRight(3))
        return false;
    BeginAutomaticUpdate();
    DisableCellsChanged();
    const int col = InsertGridColumn(aCol, false);
    ResetFontStyle(col, FRowTitle);
    RotateHeaderCells(col);
    AdjustCols(this);
    EnableCellsChanged();
    SetGridChanged(true);
    EndAutomaticUpdate();
    return true;
}

// ----- Deleting ------------------------------------------------------------------------------

bool TfrmSFTable::DoDeleteColumn(int aCol)
{
    // Only the variable columns: a role column's loss would make the sheet
    // unreadable at the next scan.
    const bool block = IsColQ(aCol) || IsColBM(aCol);
    // Deleting needs right 2, while inserting needs right 3.
    if (!(block || IsColACommentinQBCols(aCol)) || !gCheckRight(2))
        return false;
    if (!ConfirmDeleteColumn(GetCell(aCol, FRowTitle).trimmed()))
        return false;
    BeginAutomaticUpdate();
    DisableCellsChanged();
    DoExpandAllNodes(evSilent);
    if (block) {
        // What was validated with this equipment or button must be validated again.
        for (int r = FRowFirstX; r <= FRowLastX; ++r) {
            if (!IsSFRow(r) || IsCellEmpty(aCol, r))
                continue;
            SetCellRegisterChange(FColVali, r, QString());
            SetCellColor(FColVali, r, clNone);
            SetNameYellow(r);
        }
    }
    // The column is removed only after the loop, because the loop still reads its cells.
    RemoveColumn(aCol, FRowTitle);
    EnableCellsChanged();
    SetGridChanged(true);
    EndAutomaticUpdate();
    return true;
}

// ----- Hiding ----------------------------------------------------------------------------------

void TfrmSFTable::SetConfigColumnsHidden(bool aHidden)
{
    // The range runs from the earlier of the two guard columns up to the column before PLr.
    // Example: guard name 5, guard BMK 6 and PLr 10 give columns 5 to 9; a missing column (index 0
    // or less) or a reversed order leaves the table unchanged.
    const int from = std::min(FColGuardBMK, FColGuardName);
    const int to = FColPLr - 1;
    if (from <= 0 || to < from)
        return;
    if (aHidden) {
        SuppressColumns(from, to);
        // A cursor inside the hidden range is moved to the column just left of the range, in the
        // same row.
        const TGridCoord current = ConvertRealToVirt(Grid().RealCol(), Grid().RealRow());
        if (current.X >= from && current.X <= to)
            MyGridGotoCell(from - 1, current.Y);
    } else {
        UnSuppressColumns(from, to);
    }
    GridView()->viewport()->update();
}

// ----- Tool panel ---------------------------------------------------------------------------------

void TfrmSFTable::btnSFTableFormalChecksClick() { DoFormalChecks(); }
void TfrmSFTable::btnGenerateAllSFClick() { GenerateAllSFNames(); }
void TfrmSFTable::abtnAddQColClick() { DoInsertQColumn(); }
void TfrmSFTable::abtnAddBMColClick() { DoInsertBColumn(); }
void TfrmSFTable::acbxHideClick() { SetConfigColumnsHidden(acbxHide->isChecked()); }

void TfrmSFTable::btnOpenKVIniManagerClick()
{
    // The settings manager opens on the safety-function page; the third argument is the negation
    // of gMayChangeProject().
    gShowIniConfigManager(pgSafetyFunctions, this, !gMayChangeProject());
}

// ----- Context menu ---------------------------------------------------------------------------------

void TfrmSFTable::RefreshActions()
{
    // The base class sets its actions first, and the table then overrides them for the clicked
    // cell.
    TfrmMasterTable::RefreshActions();
    const int col = MenuCell().X, row = MenuCell().Y;
    // Actions that do not exist are skipped.
    auto enable = [this](const char *aName, bool aOn) {
        if (QAction *a = Action(QString::fromLatin1(aName)))
            a->setEnabled(aOn);
    };
    if (IsProtectedRow(row) && IsHeaderRow(row)) {
        gDisableHeadings(*this, {QStringLiteral("mnuInsertRow"), QStringLiteral("mnuCells")});
    }
    const bool blockCol = IsColQ(col) || IsColBM(col) || IsColACommentinQBCols(col);
    // The enabled states follow the checks in the Do methods: right 3 and the anchor column to
    // insert, right 2 and a Q, B or comment column to delete.
    enable("actInsertQColumn", gHasRight(3) && CanInsertQColumnRightOf(col));
    enable("actInsertBColumn", gHasRight(3) && CanInsertBColumnRightOf(col));
    enable("actInsertCommentColumnLeft", gHasRight(3) && blockCol);
    enable("actDeleteColumn", gHasRight(2) && blockCol);
    // Name generation needs the option, right 9, an unlocked X row and a click in the name column.
    enable("actGenerateSafetyFunctionName", Option(&TKVConfigMgr::EnableGenerationSafetyFunctions) && gHasRight(9) && IsRowX(row) &&
                                                !IsRowLocked(row) && col == FColName);
}

void TfrmSFTable::actInsertQColumnExecute() { DoInsertQColumnRightOf(MenuCell().X); }
void TfrmSFTable::actInsertBColumnExecute() { DoInsertBColumnRightOf(MenuCell().X); }
void TfrmSFTable::actInsertCommentColumnLeftExecute() { DoInsertCommentColumnLeftOf(MenuCell().X); }
void TfrmSFTable::actDeleteColumnExecute() { DoDeleteColumn(MenuCell().X); }

void TfrmSFTable::actGenerateSafetyFunctionNameExecute()
{
    // Right 9 is checked here; GenerateSFName checks right 7 as well, and with verbose set it
    // shows a warning when required cells are empty.
    if (!gCheckRight(9))
        return;
    GenerateSFName(MenuCell().Y, true);
}
