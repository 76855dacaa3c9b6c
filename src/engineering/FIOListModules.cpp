// IO list: the Module column (which module instances use a signal) and the
// registration of new signals asked for by the module architecture table.
#include "src/engineering/FIOList.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/common/KVGlobalFunc.h"
#include "src/project/KVAccessMatrix.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QPushButton>
#include <QSet>

namespace {

const QString cNewSignalAddress = QStringLiteral("-");
const QString cNewSignalDataType = QStringLiteral("BOOL");

// Whether the current user, by role and login, may change the IO list with
// all of aRights.
bool UserMayChangeIOList(TAccessRights aRights)
{
    // A user who is not logged in, or whose role number lies outside 1 to 8, may change nothing;
    // otherwise every bit of aRights must be set in the role's rights for the IO list, so
    // gRight(1) | gRight(7) needs both rights, not just one.
    const int role = gCurrentRoleNumber();
    if (!gIsUserLoggedIn() || role < 1 || role > 8)
        return false;
    return (gAccessRightsOf(etwIOList, role) & aRights) == aRights;
}

// Ends the automatic-update bracket on every way out.
struct TAutomaticUpdate {
    // The bracket begins in the constructor so that any return or throw in the function that holds
    // this object still ends it.
    explicit TAutomaticUpdate(TFormKALVORATableAbs &aTable) : Table(aTable) { Table.BeginAutomaticUpdate(); }
    ~TAutomaticUpdate()
    {
        // A failure to end the bracket is swallowed because a destructor may run while another
        // exception is already unwinding the stack.
        try {
            Table.EndAutomaticUpdate();
        } catch (...) {
        }
    }
    TFormKALVORATableAbs &Table;
};

} // namespace

// ----- Module assignment -----------------------------------------------------------------

bool TfrmIOList::CanEditModuleAssignment(int aRow) const
{
    // Needs a Module column, the right to change the list, and an IO data row that is not locked.
    return FColModule > 0 && UserMayChangeIOList(gRight(7)) && IsRowX(aRow) && IsIORow(aRow) && !IsRowLocked(aRow);
}

// Maps each trimmed line of a binding's InputText to the indexes of the bindings that name it,
// skipping bindings whose instance name is blank or the inactive mark. Bindings are visited in
// order, so each list is ascending, and the back check keeps a binding that repeats a line from
// appearing twice: lines "S1", "S1", "S2" of binding 0 give S1 → [0], S2 → [0]. The index points
// at aBindings, which must outlive it.
TfrmIOList::TModuleSymbolIndex TfrmIOList::IndexModuleSymbols(const std::vector<TModuleSignalBinding> &aBindings)
{
    TModuleSymbolIndex index;
    index.Bindings = &aBindings;
    for (std::size_t i = 0; i < aBindings.size(); ++i) {
        const QString name = aBindings[i].InstanceName.trimmed();
        if (name.isEmpty() || name == cInactiveMark)
            continue;
        for (const QString &line : gCellLines(aBindings[i].InputText)) {
            std::vector<std::size_t> &users = index.BySymbol[line.trimmed()];
            if (users.empty() || users.back() != i)
                users.push_back(i);
        }
    }
    return index;
}

// Builds a whole index for one row; loops over many rows use the index overload instead.
QString TfrmIOList::ModuleAssignmentOf(int aRow, const std::vector<TModuleSignalBinding> &aBindings) const
{
    return ModuleAssignmentOf(aRow, IndexModuleSymbols(aBindings));
}

QString TfrmIOList::ModuleAssignmentOf(int aRow, const TModuleSymbolIndex &aIndex) const
{
    const QString symbol = GetCell(FColSymbol, aRow).trimmed();
    // A row without symbol would match every blank line of a module.
    if (symbol.isEmpty())
        return QString();
    const auto users = aIndex.BySymbol.constFind(symbol);
    if (users == aIndex.BySymbol.cend())
        return QString();
    // Any row outside the input section is matched against output bindings only.
    const TModuleSignalSource source = IsInInputSection(aRow) ? msInput : msOutput;
    QStringList names;
    for (const std::size_t i : *users) {
        const TModuleSignalBinding &b = (*aIndex.Bindings)[i];
        const QString name = b.InstanceName.trimmed();
        // Each name is kept once, in the order of its first binding: bindings M1 input, M2 output,
        // M1 input give an input row with symbol S just "M1".
        if (b.Source == source && !names.contains(name))
            names << name;
    }
    // CR LF separates the names so that gCellLines and ModuleCellDisplay split them back into
    // lines.
    return names.join(QStringLiteral("\r\n"));
}

int TfrmIOList::UpdateModuleAssignments(int aRow)
{
    // The bracket is opened before the early return, so even a run that changes nothing is
    // bracketed.
    TAutomaticUpdate bracket(*this);
    if (!gModuleArchitectureExists() || FColSymbol <= 0 || FColModule <= 0)
        return 0;
    const std::vector<TModuleSignalBinding> bindings = gGetModuleSignalBindings();
    const TModuleSymbolIndex index = IndexModuleSymbols(bindings);
    // A negative aRow covers FRowFirstX to FRowLastX; otherwise only that one row is visited.
    const int first = aRow < 0 ? FRowFirstX : aRow;
    const int last = aRow < 0 ? FRowLastX : aRow;
    std::vector<std::pair<int, QString>> changes;
    for (int r = first; r <= last; ++r) {
        if (!CanEditModuleAssignment(r))
            continue;
        const QString cell = GetCell(FColModule, r);
        // A blocked cell keeps its inactive mark and is never recomputed.
        if (cell.trimmed() == cInactiveMark)
            continue;
        const QString value = ModuleAssignmentOf(r, index);
        // The comparison is exact, not trimmed, so a cell that differs only by blanks is
        // rewritten; the returned count is the number of rows written.
        if (value != cell)
            changes.emplace_back(r, value);
    }
    // All changes go through a single WriteModuleCells call and so form one undoable step.
    if (!changes.empty())
        WriteModuleCells(changes);
    return int(changes.size());
}

void TfrmIOList::ClearModuleAssignment(int aRow)
{
    if (!CanEditModuleAssignment(aRow))
        return;
    const QString cell = GetCell(FColModule, aRow);
    // An empty or blocked cell needs no write, so no step is recorded.
    if (cell.isEmpty() || cell.trimmed() == cInactiveMark)
        return;
    WriteModuleCells({{aRow, QString()}});
}

void TfrmIOList::SetModuleAssignmentBlocked(int aRow, bool aBlocked)
{
    if (!CanEditModuleAssignment(aRow))
        return;
    // Unblocking empties the cell; the next update fills it again.
    const bool blocked = GetCell(FColModule, aRow).trimmed() == cInactiveMark;
    if (blocked == aBlocked)
        return;
    WriteModuleCells({{aRow, aBlocked ? cInactiveMark : QString()}});
}

void TfrmIOList::WriteModuleAssignment(int aRow, const QString &aValue)
{
    SetCellRegisterChange(FColModule, aRow, aValue);
}

void TfrmIOList::WriteModuleCells(const std::vector<std::pair<int, QString>> &aChanges)
{
    // The state before any write is captured so that a throw at any later point restores the table
    // as a whole; the changed flag and the cells-changed switch are saved beside it and put back
    // by hand.
    const TProjectHistoryStatePtr before = CaptureHistoryState();
    const bool wasChanged = FGridChanged;
    const bool eventsEnabled = FCellsChangedEventEnabled;
    // With cell events off, the writes do not run the usual cell-changed handling one by one.
    DisableCellsChanged();
    try {
        for (const auto &[row, value] : aChanges)
            WriteModuleAssignment(row, value);
        // Proofs, row heights, buttons and the repaint follow the writes; a throw from any of them
        // rolls back the writes too.
        CheckAllProofs(this);
        MyGridAutoSizeRows();
        RefreshToolButtons();
        GridView()->viewport()->update();
    } catch (...) {
        RestoreHistoryState(before);
        if (wasChanged)
            SetGridChanged(true);
        else
            ResetGridChanged();
        FCellsChangedEventEnabled = eventsEnabled;
        // The original error is passed on unchanged after the rollback.
        throw;
    }
    FCellsChangedEventEnabled = eventsEnabled;
    // The matrix is flagged only when every step succeeded.
    FlagCEMatrix();
}

bool TfrmIOList::CanUpdateAllModuleAssignments() const
{
    // Uses the same conditions as UpdateModuleAssignments and is true when that update would visit
    // at least one editable, unblocked row.
    if (!gModuleArchitectureExists() || FColSymbol <= 0 || FColModule <= 0)
        return false;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (CanEditModuleAssignment(r) && GetCell(FColModule, r).trimmed() != cInactiveMark)
            return true;
    return false;
}

void TfrmIOList::RefreshToolButtons()
{
    // The button may not exist yet.
    if (btnModuleAssignment)
        btnModuleAssignment->setEnabled(FRowStart >= 0 && CanUpdateAllModuleAssignments());
}

void TfrmIOList::RunModuleAssignmentCommand(const std::function<void()> &aCommand)
{
    // EAbort counts as a silent cancel; any other std::exception is shown as message 5225 with its
    // text, after WriteModuleCells has already restored the table.
    try {
        aCommand();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        gShowError(gLoadMessage(5225, 30000, {QString::fromUtf8(e.what())}), this);
    }
}

void TfrmIOList::btnModuleAssignmentClick()
{
    RunModuleAssignmentCommand([this] { UpdateModuleAssignments(-1); });
}

void TfrmIOList::actModuleAssignmentUpdateExecute()
{
    RunModuleAssignmentCommand([this] { UpdateModuleAssignments(MenuCell().Y); });
}

void TfrmIOList::actModuleAssignmentClearExecute()
{
    RunModuleAssignmentCommand([this] { ClearModuleAssignment(MenuCell().Y); });
}

void TfrmIOList::actModuleAssignmentBlockExecute()
{
    RunModuleAssignmentCommand([this] { SetModuleAssignmentBlocked(MenuCell().Y, true); });
}

void TfrmIOList::actModuleAssignmentUnblockExecute()
{
    RunModuleAssignmentCommand([this] { SetModuleAssignmentBlocked(MenuCell().Y, false); });
}

// ----- Registration of module signals -------------------------------------------------------

bool TfrmIOList::CanRegisterModuleSignals(TModuleSignalSource aSource) const
{
    if (!UserMayChangeIOList(gRight(1) | gRight(7)))
        return false;
    int first = 0, last = 0;
    SectionOf(aSource, first, last);
    // Every column that a new signal row is written to must exist.
    return SectionHasIORow(first, last) && FColName > 0 && FColSymbol > 0 && FColAddress > 0 && FColDataType > 0 &&
           FColActiveInCEMatrix > 0;
}

TModuleSignalValidation TfrmIOList::ValidateModuleSignals(TModuleSignalSource aSource,
                                                          const std::vector<TModuleSignalDefinition> &aSignals,
                                                          QString &aFailedSymbol) const
{
    // aFailedSymbol stays empty on success and holds the offending symbol on mvInvalid or
    // mvDuplicate.
    aFailedSymbol.clear();
    // An empty list is ready before any section or rights check.
    if (aSignals.empty())
        return mvReady;
    int first = 0, last = 0;
    SectionOf(aSource, first, last);
    // A missing section is reported before missing rights.
    if (!SectionHasIORow(first, last))
        return mvMissingArea;
    if (!CanRegisterModuleSignals(aSource))
        return mvNoRights;
    QSet<QString> taken;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (IsIORow(r))
            taken.insert(GetCell(FColSymbol, r).trimmed());
    for (const TModuleSignalDefinition &d : aSignals) {
        aFailedSymbol = d.Symbol;
        // The symbol must pass gIsValidModuleSymbol and carry no leading or trailing blanks, and
        // the description must not be blank.
        if (!gIsValidModuleSymbol(d.Symbol) || d.Symbol != d.Symbol.trimmed() || d.Description.trimmed().isEmpty())
            return mvInvalid;
        // The symbols of the table and of earlier entries both count, so ["A", "A"] fails on the
        // second entry with aFailedSymbol "A".
        if (taken.contains(d.Symbol))
            return mvDuplicate;
        taken.insert(d.Symbol);
    }
    aFailedSymbol.clear();
    return mvReady;
}

void TfrmIOList::RegisterModuleSignals(TModuleSignalSource aSource,
                                       const std::vector<TModuleSignalDefinition> &aSignals)
{
    QString failed;
    // Validation runs again here, so nothing is inserted unless the whole list passes.
    if (ValidateModuleSignals(aSource, aSignals, failed) != mvReady)
        throw EKVError(QStringLiteral("Module signal registration was not validated."));
    const bool eventsEnabled = FCellsChangedEventEnabled;
    DisableCellsChanged();
    for (const TModuleSignalDefinition &d : aSignals) {
        // The bounds are read again on each pass because AdjustRows after an insert moves them;
        // each signal goes after the section's current last IO row, so the list is appended in its
        // own order.
        int first = 0, last = 0;
        SectionOf(aSource, first, last);
        int lastIO = -1;
        for (int r = last; r >= first && lastIO < 0; --r)
            if (IsIORow(r))
                lastIO = r;
        // The number is taken before the row is inserted, from the last IO row.
        const QString id = NextHighestRowNr(this, FColNr, lastIO);
        const int row = lastIO + 1;
        MyGridInsertRow(row);
        for (int c = 0; c < MyGridAllColCount() - FNrHiddenStartCols; ++c) {
            CopyCellFormat(c, lastIO, c, row);
            SetCellColor(c, row, clNone);
        }
        CopyRowHeight(lastIO, row);
        SetCellNoChange(FColNr, row, id);
        // The data range grows first, so AdjustRows counts the new row in its section.
        ++FRowLastX;
        AdjustRows(this);
        InitProofColumnsOfRow(row);
        SetCellNoChange(FColName, row, d.Description);
        SetCellNoChange(FColSymbol, row, d.Symbol);
        SetCellNoChange(FColAddress, row, cNewSignalAddress);
        SetCellNoChange(FColDataType, row, cNewSignalDataType);
        // A new signal starts outside the matrix, marked by the inactive mark on a silver cell.
        SetCellNoChange(FColActiveInCEMatrix, row, cInactiveMark);
        SetCellColor(FColActiveInCEMatrix, row, clSilver);
    }
    CheckAllProofs(this);
    // Registration is not undoable: the undo list is emptied and the grid is flagged as changed.
    UndoRedo().Reset();
    SetGridIsChanged();
    MyGridAutoSizeRows();
    FCellsChangedEventEnabled = eventsEnabled;
    RefreshToolButtons();
}
