// Inserting, duplicating and deleting rows of a table.
#include "src/table/FMaster.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/FMasterLook.h"

namespace {

// The grid's update bracket, closed on every way out.
struct TUpdateBlock {
    // Opens the update bracket on construction and closes it on destruction, so early returns and
    // exceptions still end the update.
    explicit TUpdateBlock(TKVGridStore &aGrid) : Grid(aGrid) { Grid.BeginUpdate(); }
    ~TUpdateBlock() { Grid.EndUpdate(); }
    TKVGridStore &Grid;
};

} // namespace

// ----- Primitives -----------------------------------------------------------------------

void TfrmMasterTable::InsertRowBelow(QObject *, int aSrcRow, int aDestRow, int aCol, const QString &aString,
                                     TColorRef aColor, TStyleColHead aFontStyle)
{
    TKVGridStore &grid = Grid();
    const int real = RealRow(aDestRow);
    // Below a group's head or member the new row belongs to that group.
    const int newReal = grid.GetParentRow(real) >= 0 ? grid.InsertChildRow(real) : grid.InsertNormalRow(real + 1);
    // newRow is virtual: hidden leading rows are subtracted from the real index.
    const int newRow = newReal - FNrHiddenStartRows;
    // An insert at or above the source pushes it down. Source 9 with the new row at 8 is read from
    // 10, while source 7 stays 7.
    const int src = aSrcRow >= newRow ? aSrcRow + 1 : aSrcRow;
    CopyRowHeight(src, newRow);
    // Looks come from the source row for aCol and every column to its right. A negative aCol
    // starts at 0.
    for (int c = std::max(0, aCol); RealCol(c) < grid.AllColCount(); ++c)
        grid.SetCellLook(RealCol(c), newReal, gNewCellLook(grid.CellLook(RealCol(c), RealRow(src)), aFontStyle, aColor));
    SetCellNoChange(aCol, newRow, aString);
    // Keeps the index of the last body row in step with the grid.
    ++FRowLastX;
    UndoRedo().Reset(); // registered positions moved
}

void TfrmMasterTable::InsertRow(QObject *, int aRow, int aCol, const QString &aString, TColorRef aColor,
                                TStyleColHead aFontStyle)
{
    TKVGridStore &grid = Grid();
    // Above a group member the new row joins the group; above its head not.
    const int newReal = grid.InsertNormalRow(RealRow(aRow));
    const int newRow = newReal - FNrHiddenStartRows;
    const int src = newRow + 1; // the row that moved down
    CopyRowHeight(src, newRow);
    for (int c = std::max(0, aCol); RealCol(c) < grid.AllColCount(); ++c)
        grid.SetCellLook(RealCol(c), newReal, gNewCellLook(grid.CellLook(RealCol(c), RealRow(src)), aFontStyle, aColor));
    SetCellNoChange(aCol, newRow, aString);
    ++FRowLastX;
    UndoRedo().Reset();
}

// ----- Inserting ------------------------------------------------------------------------

void TfrmMasterTable::InsertRowsBelow(int aRow, int aCol, int aCount, TStyleColHead aFontStyle, bool aNumbered)
{
    if (!IsRowX(aRow) || aCount <= 0)
        return;
    {
        TUpdateBlock block(Grid());
        // Each new row goes below the one inserted before it: k 0 lands at aRow + 1, and k 1 lands
        // at aRow + 2. All of them take their look from aRow.
        for (int k = 0; k < aCount; ++k) {
            const int below = aRow + k;
            // Unnumbered inserts get an empty identifier.
            const QString id = aNumbered ? NextHighestRowNr(this, FColNr, below) : QString();
            InsertRowBelow(this, aRow, below, FColNr, id, clNone, aFontStyle);
            const int row = below + 1;
            // The new row is marked from the column after FColFirstX up to FColLastX. Its proof
            // columns are set up before the next row goes in.
            DoSetMark(FColFirstX + 1, row, FColLastX, row);
            AdjustRows(this);
            InitProofColumnsOfRow(row);
        }
        MyGridGotoCell(aCol, aRow + 1);
        CheckAllProofs(this);
    }
    // Undo is cleared and the change is flagged only after the update block has closed.
    UndoRedo().Reset();
    SetGridChanged(true);
}

void TfrmMasterTable::DoInsertRowsBelow(int aRow, int aCol, int aCount, TStyleColHead aFontStyle,
                                        TVerboseModus aVerbose)
{
    // Without right 1 nothing is inserted.
    if (RightFor(1, aVerbose))
        InsertRowsBelow(aRow, aCol, aCount, aFontStyle, true);
}

void TfrmMasterTable::DoInsertEmptyRowsBelow(int aRow, int aCol, int aCount, TStyleColHead aFontStyle,
                                             TVerboseModus aVerbose)
{
    if (RightFor(1, aVerbose))
        InsertRowsBelow(aRow, aCol, aCount, aFontStyle, false);
}

void TfrmMasterTable::DoInsertMultipleRowsBelow(int aCol, int aRow)
{
    if (!gCheckRight(1))
        return;
    // The field starts at 0, so confirming it unchanged inserts nothing.
    QStringList values{QStringLiteral("0")};
    if (!InputQuery(gLoadMessage(6031, 30000), {gLoadMessage(6032, 30000)}, values, this))
        return;
    bool ok = false;
    const int count = values.value(0).trimmed().toInt(&ok);
    // Anything but 1 to 20 rows is not carried out.
    if (!ok || count < 1 || count > cMaxInsertRows)
        return;
    // evSilent is used because the right was already checked above with gCheckRight.
    DoInsertRowsBelow(aRow, aCol, count, eschInherit, evSilent);
}

void TfrmMasterTable::DoInsertCommentRowAbove(int aCol, int aRow, TVerboseModus aVerbose)
{
    Q_UNUSED(aCol);
    if (!IsRowX(aRow) || !RightFor(1, aVerbose))
        return;
    {
        TUpdateBlock block(Grid());
        // The new row has an empty identifier and no font style. The cursor goes to the column
        // after the identifier.
        InsertRow(this, aRow, FColNr, QString(), clNone, eschNone);
        MyGridGotoCell(FColNr + 1, aRow);
        AdjustRows(this);
        CheckAllProofs(this);
    }
    UndoRedo().Reset();
    SetGridChanged(true);
}

void TfrmMasterTable::DoDuplicateRowAppend(int aCol, int aRow, TVerboseModus aVerbose)
{
    // Only numbered rows can be duplicated.
    if (!IsRowX(aRow) || !IsANr(aRow) || !RightFor(1, aVerbose))
        return;
    int first = 0, last = 0, prefix = 1;
    // The copy goes after the last row of the source's block, or after the last body row when the
    // source has no block.
    GetFirstLastRowX(aRow, first, last, prefix);
    if (first == 0 && last == 0)
        last = FRowLastX;
    {
        TUpdateBlock block(Grid());
        // The copy gets a new identifier. Every other column from FColFirstX + 1 to FColLastX
        // takes the source's text.
        const QString id = NextHighestRowNr(this, FColNr, aRow);
        InsertRowBelow(this, aRow, last, FColNr, id, clNone, eschInherit);
        const int row = last + 1;
        // The source shifts down only when the copy lands at or above it. For example, source 7
        // with the copy at 12 stays 7.
        const int src = aRow >= row ? aRow + 1 : aRow;
        for (int c = FColFirstX + 1; c <= FColLastX; ++c)
            if (c != FColNr)
                SetCellNoChange(c, row, GetCell(c, src));
        DoSetMark(FColFirstX + 1, row, FColLastX, row);
        MyGridGotoCell(std::max(aCol, FColNr + 1), row);
        AdjustRows(this);
        InitProofColumnsOfRow(row);
        CheckAllProofs(this);
    }
    UndoRedo().Reset();
    SetGridChanged(true);
}

// ----- Deleting -------------------------------------------------------------------------

bool TfrmMasterTable::IsRowProtectedNow(int aRow) const
{
    // Heading protection counts only while the configuration switch is on.
    return gCfgMgr().EnableHeadingProtection && IsProtectedRow(aRow);
}

bool TfrmMasterTable::IsRowDeletable(int aRow) const { return !IsRowLocked(aRow) && !IsRowProtectedNow(aRow); }

QString TfrmMasterTable::RowDescription(int aRow) const
{
    // Numbered rows are named by their identifier. Other rows are named by the text in the next
    // column, followed by a comment label.
    if (IsANr(aRow))
        return GetCellOrEmpty(FColNr, aRow).trimmed();
    return GetCellOrEmpty(FColNr + 1, aRow).trimmed() + QStringLiteral(" (") + QStringLiteral("Kommentar") +
           QStringLiteral(")");
}

void TfrmMasterTable::DoDeleteRows(int aTopRow, int aBottomRow, TVerboseModus aVerbose)
{
    // Deleting needs right 0. A silent call asks nothing and deletes every deletable row in the
    // range.
    if (!RightFor(0, aVerbose))
        return;
    if (aTopRow > aBottomRow)
        std::swap(aTopRow, aBottomRow);
    bool yesToAll = aVerbose == evSilent;
    bool deleted = false;
    // The guard clears FDeferProofCheck on every way out, so an exception does not leave proof
    // checks switched off.
    struct TDefer {
        bool &Flag;
        ~TDefer() { Flag = false; }
    } defer{FDeferProofCheck};
    // While the flag is set, DeleteRow skips its own proof check. One check runs at the end if any
    // row was deleted.
    FDeferProofCheck = true;
    const int firstCol = std::max(0, Grid().FixedCols() - FNrHiddenStartCols);
    // Bottom-up, so that the rows still to come keep their indices.
    for (int r = aBottomRow; r >= aTopRow; --r) {
        if (!IsRowX(r))
            continue;
        const QString description = RowDescription(r);
        if (!IsRowDeletable(r)) {
            if (!yesToAll)
                gMessageDlgButtons(gLoadMessage(6002, 30000, {description}), mtWarning, {mbOK}, this, 0, mbOK);
            continue;
        }
        if (!yesToAll) {
            const int answer = gMessageDlgButtons(gLoadMessage(6000, 30000, {description}), mtConfirmation,
                                                  {mbYes, mbNo, mbAbort, mbYesToAll}, this, 0, mbYes);
            // Abort, or a dialog closed without an answer, stops the whole run. No skips this row,
            // and Yes to all stops asking for the rest.
            if (answer == mrAbort || answer == mrCancel)
                break;
            if (answer == mrNo)
                continue;
            if (answer == mrYesToAll)
                yesToAll = true;
        }
        // DeleteRow is called first, so the || does not skip it once an earlier row was deleted.
        deleted = DeleteRow(r) || deleted;
        // The cursor goes back to the top of the range while that row still exists.
        if (IsRowX(aTopRow))
            MyGridGotoCell(firstCol, aTopRow);
    }
    FDeferProofCheck = false;
    if (deleted)
        CheckAllProofs(this);
}

bool TfrmMasterTable::DeleteRow(int aRow)
{
    if (!IsRowX(aRow))
        return false;
    TKVGridStore &grid = Grid();
    const int real = RealRow(aRow);
    // A group heading is removed only after the user agrees. Declining leaves the row in place and
    // returns false.
    if (grid.IsNode(real)) {
        if (!gAskYesNo(gLoadMessage(6014, 30000), this, mbYes))
            return false;
        grid.RemoveNode(real);
    }
    if (grid.IsSpanRow(real))
        grid.RemoveChildRow(real);
    else
        grid.RemoveNormalRow(real);
    // Each deleted row moves the end of the body up by one before the rows are adjusted.
    --FRowLastX;
    AdjustRows(this);
    if (!FDeferProofCheck)
        CheckAllProofs(this);
    UndoRedo().Reset();
    SetGridChanged(true);
    return true;
}

// ----- Two sections -------------------------------------------------------------------

void TfrmMasterTable::AdjustTwoSections(const std::function<int(int aRow)> &aSectionOf, int &aFirstOfFirst,
                                        int &aFirstOfSecond)
{
    // Sorts the body rows by aSectionOf, which returns 1 or 2 (any other value counts for neither
    // section), and sets the IN and OUT blocks from the result. Example: body 5 to 20, section 1
    // at rows 6 to 9 and section 2 at rows 12 to 18 give IN 5 to 9 and OUT 10 to 20, with first
    // rows 6 and 12.
    int lastFirst = -1, lastSecond = -1;
    aFirstOfFirst = aFirstOfSecond = -1;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        const int section = aSectionOf(r);
        if (section == 1) {
            lastFirst = r;
            if (aFirstOfFirst < 0)
                aFirstOfFirst = r;
        } else if (section == 2) {
            lastSecond = r;
            if (aFirstOfSecond < 0)
                aFirstOfSecond = r;
        }
    }
    // All four bounds stay 0 for a block that is absent.
    FRowFirstIN = FRowLastIN = FRowFirstOUT = FRowLastOUT = 0;
    if (lastFirst >= 0) {
        FRowFirstIN = FRowFirstX;
        FRowLastIN = lastFirst;
    }
    // The second block starts right after the first, or at the body start when there is no first.
    // It exists only if some section-2 row lies at or after that start.
    const int secondStart = lastFirst >= 0 ? lastFirst + 1 : FRowFirstX;
    if (lastSecond >= secondStart) {
        FRowFirstOUT = secondStart;
        FRowLastOUT = FRowLastX;
    }
}

bool TfrmMasterTable::IsSectionHeadingRow(int aRow, int aFirstOfFirst, int aFirstOfSecond) const
{
    // A heading row has no identifier and sits just above the first row of either section. With
    // first rows 6 and 12, rows 5 and 11 qualify when their identifier is empty.
    return GetCellOrEmpty(FColNr, aRow).trimmed().isEmpty() &&
           ((aFirstOfFirst >= 0 && aRow == aFirstOfFirst - 1) || (aFirstOfSecond >= 0 && aRow == aFirstOfSecond - 1));
}
