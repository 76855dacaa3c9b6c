// The table's side of undo and redo: capturing the whole table as a history
// state and putting a state back.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/history/GridHistoryState.h"

#include <array>

namespace {

// 100 layout integers plus the must-be-updated flag. A state's metadata must have exactly this
// length, or RestoreHistoryState throws.
constexpr std::size_t kLayoutCount = 101;

// Sets a flag for the lifetime of the guard, clearing it on every way out.
struct TApplyingGuard {
    // On exit the flag is set to false, not back to its earlier value.
    explicit TApplyingGuard(bool &aFlag) : Flag(aFlag) { Flag = true; }
    ~TApplyingGuard() { Flag = false; }
    bool &Flag;
};

// The layout integers in their stored order; the last entry, the
// must-be-updated flag, is kept apart as it is a Boolean.
std::array<int *, kLayoutCount - 1> LayoutFields(TFormKALVORATableAbs &t)
{
    // The position in this array is the index in the metadata, so capture and restore rely on the
    // same order. Adding a field means changing kLayoutCount with it. Metadata captured before
    // such a change then no longer matches in size and is refused on restore.
    return {&t.FColumnArrLastXIndex, &t.FRowArrLastXIndex, &t.FRowTitle, &t.FNrHiddenStartRows,
            &t.FNrUnhiddenStartRows, &t.FNrHiddenStartCols, &t.FNrUnhiddenStartCols, &t.FNrFixedRows,
            &t.FNrFixedRowsCstm, &t.FNrFixedCols, &t.FRowStart, &t.FRowFirstX, &t.FRowFirstContentX,
            &t.FRowLastX, &t.FRowFirstIN, &t.FRowLastIN, &t.FRowFirstOUT, &t.FRowLastOUT, &t.FRowLastVal,
            &t.FRowFirstDoc, &t.FRowBName, &t.FRowBMK, &t.FColNr, &t.FColName, &t.FColOutName, &t.FColFirstX,
            &t.FColLastX, &t.FColFirstBM, &t.FColLastBM, &t.FColFirstBA, &t.FColLastBA, &t.FColFirstQ,
            &t.FColLastQ, &t.FColFirstIN, &t.FColLastIN, &t.FColFirstOUT, &t.FColLastOUT, &t.FColActive,
            &t.FColLock, &t.FColVeri, &t.FColDiag, &t.FColVali, &t.FColComment, &t.FColCommentTester,
            &t.FColReference, &t.FColSFNr, &t.FColSFPrio, &t.FColSFNrPrio, &t.FColSFName, &t.FColFBName,
            &t.FColInstanceName, &t.FColInputParam, &t.FColOutputParam, &t.FColParameter, &t.FColManufacturer,
            &t.FColVersion, &t.FColSymbol, &t.FColAddress, &t.FColDataType, &t.FColModule,
            &t.FColActiveInCEMatrix, &t.FColDateTime, &t.FColDate, &t.FColDocument, &t.FColUser, &t.FColGrid,
            &t.FColRow, &t.FColCol, &t.FColOldValue, &t.FColNewValue, &t.FColOutput, &t.FColOpMode, &t.FColTest,
            &t.FColPhone, &t.FColEmail, &t.FColRoom, &t.FColCompany, &t.FColRole, &t.FColPassword,
            &t.FColAuthenticationLostPWQuestion, &t.FColAthenticationLostPWAnswer, &t.FColText,
            &t.FColGuardName, &t.FColGuardBMK, &t.FColSFK, &t.FColSelfQuit, &t.FColNoQuit, &t.FColPLr,
            &t.FColFulfillment, &t.FColReacTime, &t.FColPrio, &t.FColChange, &t.FRowSum, &t.FRowValidatorDate,
            &t.FRowTester1Date, &t.FRowTester2Date, &t.FRowValidatorName, &t.FRowTester1Name,
            &t.FRowTester2Name, &t.FRowSignature};
}

// The excluded cells that lie inside the grid, with their present texts.
std::vector<std::pair<TGridCoord, QString>> ReadCells(const TKVGridStore &aGrid,
                                                      const std::vector<TGridCoord> &aCells)
{
    // Cells outside the grid are dropped here, so WriteCells later sees only coordinates that are
    // not negative.
    std::vector<std::pair<TGridCoord, QString>> result;
    for (const TGridCoord &c : aCells)
        if (c.X >= 0 && c.Y >= 0 && c.X < aGrid.AllColCount() && c.Y < aGrid.AllRowCount())
            result.emplace_back(c, aGrid.GetCellsEx(c.X, c.Y));
    return result;
}

void WriteCells(TKVGridStore &aGrid, const std::vector<std::pair<TGridCoord, QString>> &aCells)
{
    // A cell is written only while it is still inside the grid and only if its text differs, so
    // unchanged cells cause no write.
    for (const auto &[c, text] : aCells)
        if (c.X < aGrid.AllColCount() && c.Y < aGrid.AllRowCount() && aGrid.GetCellsEx(c.X, c.Y) != text)
            aGrid.SetCellsEx(c.X, c.Y, text);
}

}  // namespace

TProjectHistoryStatePtr TFormKALVORATableAbs::CaptureHistoryState()
{
    TApplyingGuard applying(FHistoryApplying);
    std::vector<int> metadata;
    metadata.reserve(kLayoutCount);
    for (int *field : LayoutFields(*this))
        metadata.push_back(*field);
    // The flag is stored as 1 or 0 in the last slot, index 100.
    metadata.push_back(FbTableMustBeUpdated ? 1 : 0);

    // Cells kept out of every state are blanked for the capture and put back
    // afterwards, also when the capture fails.
    const auto excluded = ReadCells(Grid(), HistoryExcludedCells());
    // Its destructor writes the remembered texts back when the function is left, normally or by an
    // exception, after the state was built from the blanked cells. Cells refers to excluded, which
    // is declared first and so outlives the guard.
    struct TPutBack {
        TKVGridStore &Grid;
        const std::vector<std::pair<TGridCoord, QString>> &Cells;
        ~TPutBack() { WriteCells(Grid, Cells); }
    } putBack{Grid(), excluded};
    // Only cells with text are blanked; empty ones need no write.
    for (const auto &cell : excluded)
        if (!cell.second.isEmpty())
            Grid().SetCellsEx(cell.first.X, cell.first.Y, QString());

    // Null when there is no last state or it is not a grid state. The pointer is passed both to
    // the new state and to the protocol capture.
    const auto *previous = dynamic_cast<const TGridHistoryState *>(FHistoryLastState.get());
    TGridHistoryState::TCaptureProtocol protocol;
    // Without protocol recording the capture function stays empty.
    if (RecordsInProtocol())
        protocol = [this, previous] {
            return CaptureProtocolSnapshot(previous ? &previous->GetProtocolSnapshot() : nullptr);
        };
    auto state = std::make_shared<const TGridHistoryState>(Grid(), FGridView, metadata, protocol, previous);
    // The new state becomes the previous state for the next capture.
    FHistoryLastState = state;
    return state;
}

void TFormKALVORATableAbs::RestoreHistoryState(const TProjectHistoryStatePtr &aState)
{
    // Type and size are checked before anything changes, so a state that does not fit throws and
    // leaves the table as it was.
    const auto *state = dynamic_cast<const IGridHistoryState *>(aState.get());
    if (!state)
        throw EProjectHistory(QStringLiteral("Unexpected table history state."));
    const std::vector<int> &metadata = state->GetMetadata();
    if (metadata.size() != kLayoutCount)
        throw EProjectHistory(QStringLiteral("Unexpected table history metadata."));

    TApplyingGuard applying(FHistoryApplying);
    // The excluded cells are read before the grid is restored and written back after it, so they
    // keep their present texts instead of the state's blank ones.
    const auto excluded = ReadCells(Grid(), HistoryExcludedCells());
    state->RestoreGrid(Grid(), FGridView);
    const auto fields = LayoutFields(*this);
    // Only the first 100 entries go to the integer fields; the last one is the flag, decoded
    // below.
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i] = metadata[i];
    FbTableMustBeUpdated = metadata[kLayoutCount - 1] != 0;
    WriteCells(Grid(), excluded);
    // The undo list is cleared, and aState becomes the previous state for the next capture.
    UndoRedo().Reset();
    FHistoryLastState = aState;
    if (FGridView)
        FGridView->viewport()->update();
}
