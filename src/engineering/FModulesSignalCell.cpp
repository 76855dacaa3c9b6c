// Module architecture: the signal cell of a module row, edited through the
// module signal dialog, and the registration of new signals in the IO list.
#include "src/engineering/FModules.h"

#include "platform/grid/TKVGridView.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FModuleInputsDialog.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

namespace {

// Puts a table back to a captured state and changed flag.
struct TCapturedTable {
    TFormKALVORATableAbs *Table = nullptr;
    TProjectHistoryStatePtr State;
    bool WasChanged = false;

    void Capture(TFormKALVORATableAbs *aTable)
    {
        Table = aTable;
        State = aTable->CaptureHistoryState();
        WasChanged = aTable->GetGridChanged();
    }
    void Restore() const
    {
        if (!Table)
            return;
        Table->RestoreHistoryState(State);
        if (WasChanged)
            Table->SetGridChanged(true);
        else
            Table->ResetGridChanged();
    }
};

} // namespace

bool TfrmModule::CanEditSignalCell(int aRow) const
{
    return IsModuleRow(aRow) && gIsUserLoggedIn() && !gProject().State().ReadOnlyMode && !IsRowLocked(aRow) &&
           gHasRight(7) && SignalColumnOf(aRow) > 0;
}

// Collects the symbols the IO list offers for the row's source, shows the dialog and hands its
// result to ApplySignalEdit. The dialog opens even when editing is refused; mayEdit and
// mayRegister then tell it so.
void TfrmModule::EditSignalCell(int aRow)
{
    if (!IsModuleRow(aRow))
        return;
    const TModuleSignalSource source = SourceOf(aRow);
    const int col = SignalColumnOf(aRow);
    QStringList available;
    TfrmIOList *io = IOList();
    if (io)
        io->GetModuleSignalSymbols(source, available);
    const bool mayEdit = CanEditSignalCell(aRow);
    // Registering new signals needs edit permission, an IO list and that list's consent for this
    // source; with no IO list it is always false.
    const bool mayRegister = mayEdit && io && io->CanRegisterModuleSignals(source);
    TModuleInputEditResult result;
    // The conditional yields a temporary TSignalDialog (the injected FSignalDialog or one wrapping
    // TModuleInputsDialog::Execute); binding it to a const reference keeps it alive for the call
    // below.
    const TSignalDialog &dialog = FSignalDialog ? FSignalDialog : TSignalDialog(&TModuleInputsDialog::Execute);
    if (!dialog(this, GetCellOrEmpty(FColNr, aRow).trimmed(), available, GetCellOrEmpty(col, aRow), source, mayEdit,
                mayRegister, result))
        return;
    // The dialog was modal: the row may have been locked or the user logged
    // out meanwhile.
    if (!CanEditSignalCell(aRow))
        return;
    // Returning silently above avoids the error message that ApplySignalEdit shows for the same
    // failed check.
    ApplySignalEdit(aRow, result);
}

// Checks the rights, validates any new signals, then writes with both tables captured so that an
// exception rolls back the cell and the IO list together. Returns true when nothing differs.
bool TfrmModule::ApplySignalEdit(int aRow, const TModuleInputEditResult &aResult)
{
    const int col = SignalColumnOf(aRow);
    if (!CanEditSignalCell(aRow)) {
        gShowError(gLoadMessage(6641, 30000), this);
        return false;
    }
    const TModuleSignalSource source = SourceOf(aRow);
    const bool newSignals = !aResult.NewSignals.empty();
    TfrmIOList *io = IOList();
    if (newSignals) {
        QString failed;
        // With no IO list the new signals count as mvMissingArea and get that message.
        const TModuleSignalValidation check = io ? io->ValidateModuleSignals(source, aResult.NewSignals, failed)
                                                 : mvMissingArea;
        if (check != mvReady) {
            // mvNoRights, mvMissingArea and mvInvalid each have their own message; any other
            // outcome gets 6644. The names that failed go into the message.
            const int message = check == mvNoRights     ? 6641
                                : check == mvMissingArea ? 6642
                                : check == mvInvalid     ? 6643
                                                         : 6644;
            gShowError(gLoadMessage(message, 30000, {failed}), this);
            return false;
        }
    }
    // Same text and nothing to register: no history entry, no refresh.
    if (aResult.CellText == GetCellOrEmpty(col, aRow) && !newSignals)
        return true;

    // The IO list is captured only when it will be written; otherwise ioList.Table stays null and
    // its Restore does nothing.
    TCapturedTable self, ioList;
    self.Capture(this);
    if (newSignals)
        ioList.Capture(io);
    try {
        if (newSignals)
            io->RegisterModuleSignals(source, aResult.NewSignals);
        // Compared again so that registering signals with unchanged text writes no cell change.
        if (aResult.CellText != GetCellOrEmpty(col, aRow))
            SetCellRegisterChange(col, aRow, aResult.CellText);
        MyGridAutoSizeRows();
        RefreshActions();
        GridView()->viewport()->update();
    } catch (const std::exception &e) {
        self.Restore();
        ioList.Restore();
        gShowError(gLoadMessage(6640, 30000, {QString::fromUtf8(e.what())}), this);
        return false;
    }
    // Only after a successful write that registered signals; a text-only change does not flag the
    // matrix.
    if (newSignals)
        FlagCEMatrix();
    return true;
}
