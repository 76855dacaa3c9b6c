// The cause and effect matrix's context commands: deleting a signal column,
// setting a whole input or output column or an output row, the selection,
// and inserting a test row.
#include "src/logic/FCEMatrix.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QAction>

namespace {

// The same message base as in FCEMatrix.cpp.
constexpr int cMessageBase = 30000;

QString Message(int aNumber, const TKVArgs &aArgs = {}) { return gLoadMessage(aNumber, cMessageBase, aArgs); }

} // namespace

void TfrmCEMatrix::RefreshActions()
{
    TfrmMasterTable::RefreshActions();
    // MenuCell is the cell the context menu was opened on; each command below acts on its column
    // or row.
    const TGridCoord cell = MenuCell();
    const int col = cell.X, row = cell.Y;
    auto enable = [this](const char *aName, bool aOn) {
        if (QAction *a = Action(QString::fromLatin1(aName)))
            a->setEnabled(aOn);
    };
    const bool edit = MayEditRow(row);
    const bool input = IsColI(col), output = IsColO(col);
    // Deleting a signal column needs right 2 and may be started from a cause row or from the title
    // row.
    enable("actDeleteIOColumn", gHasRight(2) && (input || output) && (IsRowX(row) || row == FRowTitle));
    enable("actSetIColumnToNil", edit && input);
    enable("actSetIColumnToOne", edit && input);
    enable("actSetOColumnToON", edit && output);
    enable("actSetOColumnToOFF", edit && output);
    enable("actSetOColumnToNOP", edit && output);
    // A safety function is never switched on, only off.
    enable("actSetORowToON", edit && output && !IsSFRow(row));
    enable("actSetORowToOFF", edit && output);
    enable("actSetORowToNOP", edit && output);
    // Setting the selection needs only right 7; the rows and columns are filtered when it runs.
    enable("actSetSelectionTo", gHasRight(7));
    enable("actInsertTestCaseBelow", gHasRight(1) && IsRowX(row));
    // Rows from A1 cannot be duplicated; any other numbered row can.
    enable("actDuplicateRowAppend", gHasRight(1) && IsNumberedRow(row) && !IsSFRow(row));
    // Rows come from A1 or as test rows, never as plain rows.
    enable("actInsertRowBelow", false);
    enable("actInsertMultipleRowBelow", false);
}

void TfrmCEMatrix::actDeleteIOColumnExecute() { DoDeleteIOColumn(MenuCell().X); }
void TfrmCEMatrix::actSetIColumnToNilExecute() { DoSetIColumn(MenuCell().X, QStringLiteral("0")); }
void TfrmCEMatrix::actSetIColumnToOneExecute() { DoSetIColumn(MenuCell().X, QStringLiteral("1")); }
void TfrmCEMatrix::actSetOColumnToONExecute() { DoSetOColumn(MenuCell().X, QStringLiteral("ON")); }
void TfrmCEMatrix::actSetOColumnToOFFExecute() { DoSetOColumn(MenuCell().X, QStringLiteral("OFF")); }
void TfrmCEMatrix::actSetOColumnToNOPExecute() { DoSetOColumn(MenuCell().X, QStringLiteral("NOP")); }
void TfrmCEMatrix::actSetORowToONExecute() { DoSetORow(MenuCell().Y, QStringLiteral("ON")); }
void TfrmCEMatrix::actSetORowToOFFExecute() { DoSetORow(MenuCell().Y, QStringLiteral("OFF")); }
void TfrmCEMatrix::actSetORowToNOPExecute() { DoSetORow(MenuCell().Y, QStringLiteral("NOP")); }
void TfrmCEMatrix::actInsertTestCaseBelowExecute() { DoInsertTestRowBelow(MenuCell().Y); }

void TfrmCEMatrix::DoDeleteIOColumn(int aCol)
{
    if (!(IsColI(aCol) || IsColO(aCol)) || !gCheckRight(2))
        return;
    // The question defaults to No.
    if (!gAskYesNo(Message(4024, {GetCell(aCol, FRowTitle).trimmed()}), this, mbNo))
        return;
    RemoveColumn(aCol, MenuCell().Y);
}

void TfrmCEMatrix::DoSetIColumn(int aCol, const QString &aValue)
{
    if (!IsColI(aCol) || !gCheckRight(7))
        return;
    if (!gAskYesNo(Message(4026, {GetCell(aCol, FRowTitle).trimmed(), aValue}), this, mbNo))
        return;
    BeginAutomaticUpdate();
    DoExpandAllNodes(evSilent);
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        // Rows without a number and locked rows are left as they are.
        if (!IsNumberedRow(r) || IsRowLocked(r))
            continue;
        SetCellNoChange(aCol, r, aValue);
        ColourInputCell(aCol, r);
    }
    // The cells were written without undo entries, so the undo list is emptied; its old steps
    // would refer to the values from before.
    UndoRedo().Reset();
    SetGridChanged(true);
    EndAutomaticUpdate();
}

void TfrmCEMatrix::WriteOutputCells(const std::vector<std::pair<int, int>> &aCells, const QString &aText)
{
    BeginAutomaticUpdate();
    for (const auto &[col, row] : aCells) {
        SetCellNoChange(col, row, aText);
        // Yellow, as for a new row's signal cells, until the cells are confirmed.
        SetCellColor(col, row, clYellow);
    }
    UndoRedo().Reset();
    SetGridChanged(true);
    EndAutomaticUpdate();
}

bool TfrmCEMatrix::DoSetOColumn(int aCol, const QString &aCommand)
{
    if (!IsColO(aCol) || !gCheckRight(7))
        return false;
    if (!gAskYesNo(Message(4026, {GetCell(aCol, FRowTitle).trimmed(), aCommand}), this, mbNo))
        return false;
    DoExpandAllNodes(evSilent);
    std::vector<std::pair<int, int>> cells;
    int skipped = 0;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsNumberedRow(r) || IsRowLocked(r))
            continue;
        // The logic editor and the row command refuse ON for a safety
        // function; so does the column command.
        if (aCommand == QLatin1String("ON") && IsSFRow(r)) {
            ++skipped;
            continue;
        }
        cells.emplace_back(aCol, r);
    }
    WriteOutputCells(cells, aCommand);
    if (skipped > 0)
        gShowInfo(Message(4045, {skipped}), this);
    // True once the user has confirmed, even when no cell was written.
    return true;
}

void TfrmCEMatrix::DoSetORow(int aRow, const QString &aCommand)
{
    if (!MayEditRow(aRow) || !gCheckRight(7))
        return;
    // Refused without a notice; RefreshActions already disables this command for such rows.
    if (aCommand == QLatin1String("ON") && IsSFRow(aRow))
        return;
    if (!gAskYesNo(Message(4031, {GetNr(aRow).trimmed(), aCommand}), this, mbNo))
        return;
    std::vector<std::pair<int, int>> cells;
    // Every output signal column of the row, comment columns left out.
    for (int c : SignalColumns(true))
        cells.emplace_back(c, aRow);
    WriteOutputCells(cells, aCommand);
}

void TfrmCEMatrix::actSetSelectionToExecute()
{
    if (!gCheckRight(7))
        return;
    QStringList values{QString()};
    // A cancelled dialog or an empty value changes nothing.
    if (!InputQuery(Message(4029), {Message(4030)}, values, this) || values.value(0).isEmpty())
        return;
    const TGridRect sel = Grid().Selection();
    const TGridCoord topLeft = ConvertRealToVirt(sel.Left, sel.Top);
    const TGridCoord bottomRight = ConvertRealToVirt(sel.Right, sel.Bottom);
    BeginAutomaticUpdate();
    for (int r = topLeft.Y; r <= bottomRight.Y; ++r) {
        if (!IsNumberedRow(r) || IsRowLocked(r))
            continue;
        for (int c = topLeft.X; c <= bottomRight.X; ++c) {
            // Columns outside the cell area, comment columns and the number column are skipped;
            // every other column in the selection gets the value.
            if (!IsColX(c) || IsBlockComment(c) || c == FColNr)
                continue;
            SetCellNoChange(c, r, values.value(0));
            // Unlike the column and row commands, output cells here are coloured by their command,
            // not yellow.
            if (IsColI(c))
                ColourInputCell(c, r);
            else if (IsColO(c))
                ColourOutputCell(c, r);
        }
    }
    UndoRedo().Reset();
    SetGridChanged(true);
    EndAutomaticUpdate();
}

void TfrmCEMatrix::DoInsertTestRowBelow(int aRow)
{
    if (!IsRowX(aRow) || !gCheckRight(1))
        return;
    BeginAutomaticUpdate();
    // Cell change handling stays off while the new row is built and is switched back on only after
    // the proofs are checked.
    DisableCellsChanged();
    const QString nr = NextHighestRowNr(this, FColNr, aRow);
    InsertRowBelow(this, aRow, aRow, FColNr, nr, clNone, eschNone);
    // InsertRowBelow puts the new row directly under aRow; its number is the next highest after
    // the existing ones.
    const int row = aRow + 1;
    for (int c : {FColOpMode, FColTest, FColSFNr, FColSFPrio, FColSFK, FColSFName})
        SetCellColor(c, row, clYellow);
    // The "TF" prefix makes the row a test row for IsTestRow and keeps it apart from the A1 rows.
    SetCellNoChange(FColSFNr, row, QStringLiteral("TF"));
    SetCellNoChange(FColSFName, row, Message(4023));
    InitProofColumnsOfRow(row);
    FillNewRowSignals(row);
    // Rows are adjusted before the proofs are checked, so the check also covers the new row.
    AdjustRows(this);
    CheckAllProofs(this);
    UndoRedo().Reset();
    EnableCellsChanged();
    SetGridChanged(true);
    EndAutomaticUpdate();
}
