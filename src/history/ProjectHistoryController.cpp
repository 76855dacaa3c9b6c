/*
 * Keeps one TProjectHistory per registered table and records a step when the main thread's event
 * loop is about to block after changes were reported, so that a burst of notifications becomes one
 * step. Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z are routed to the active table's history. FPending marks
 * changes not yet recorded, FSuspended freezes recording during external changes, and
 * FAutomaticDepth groups nested automatic updates into one step per table. After undo, redo or a
 * save, the tables' changed flags are derived again from their histories, and a shared byte budget
 * drops the oldest steps of the largest history. Tables must be added before Start, because a
 * history accepts participants only before its first Reset.
 */
#include "src/history/ProjectHistoryController.h"

#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVProject.h"
#include "src/table/FKALVORATableAbs.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QThread>

#include <limits>

namespace {

// Whether undo and redo may change the project now: a project is open and
// writable, the role may edit, and with user management somebody is logged in.
bool ProjectAllowsChanges()
{
    const TKVProjectState &s = gProject().State();
    return s.ProjectOpen() && !s.ReadOnlyMode && s.CurrentRole != cRoleNumberReadOnly &&
           (!s.UserManagementActive || s.LoggedIn);
}

}  // namespace

TProjectHistoryController::TProjectHistoryController(QObject *aOwner, QWidget *aMainForm,
                                                     std::function<bool()> aCanApply,
                                                     std::function<TFormKALVORATableAbs *()> aActiveTable)
    : QObject(aOwner), FMainForm(aMainForm), FCanApply(std::move(aCanApply)), FActiveTable(std::move(aActiveTable))
{
    // Without a caller-supplied test, the project's own state decides, so CanUndo and Undo always
    // have a test to call.
    if (!FCanApply)
        FCanApply = ProjectAllowsChanges;
    // The application-wide filter sees the key presses before any widget does. aboutToBlock fires
    // each time the loop has drained its events. Without an application object neither is set up,
    // and ApplicationIdle has to be called directly.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(app->thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                    &TProjectHistoryController::ApplicationIdle);
    }
}

TProjectHistoryController::~TProjectHistoryController()
{
    // The filter is removed before Stop, so no key press reaches a controller that is being torn
    // down. Stop clears the table hooks, so tables that outlive the controller no longer call into
    // it.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    Stop();
}

// ----- Registration -------------------------------------------------------------

int TProjectHistoryController::IndexOf(const TFormKALVORATableAbs *aTable) const
{
    for (int i = 0; i < FTables.size(); ++i)
        if (FTables[i] == aTable)
            return i;
    return -1;
}

TProjectHistory *TProjectHistoryController::HistoryOf(const TFormKALVORATableAbs *aTable) const
{
    const int i = IndexOf(aTable);
    // FHistories and FTables are parallel: AddTable appends to both and Stop clears both, so index
    // i names the same table in each.
    return i < 0 ? nullptr : FHistories[std::size_t(i)].get();
}

void TProjectHistoryController::AddTable(TFormKALVORATableAbs *aTable)
{
    // Null, grid-less, dynamic-tab and already registered tables are skipped, and so is the
    // protocol table, which therefore gets no history.
    if (!aTable || !aTable->TableGrid() || aTable->FDynamicTab || IndexOf(aTable) >= 0)
        return;
    if (FProtocol && FProtocol->IsProtocolTable(aTable))
        return;
    // Only the step count is limited per table; the byte limit is left open because EnforceBudget
    // applies one budget across all histories.
    auto history = std::make_unique<TProjectHistory>(cMaxStepsPerTable, std::numeric_limits<qint64>::max());
    // The table is the only participant and is keyed by its own address, which is why TableChanged
    // passes the table itself to MarkChanged.
    history->AddParticipant(
        aTable, [aTable] { return aTable->CaptureHistoryState(); },
        [aTable](const TProjectHistoryStatePtr &aState) { aTable->RestoreHistoryState(aState); });
    // FAutomaticDepth is read when a step is recorded, not when the factory is installed.
    history->SetCreateEffect([this](const std::vector<TProjectHistoryChange> &aChanges) -> TProjectHistoryEffectPtr {
        // Automatic updates are undoable but never protocolled.
        if (FProtocol && FAutomaticDepth == 0)
            return FProtocol->CreateEffect(aChanges);
        return nullptr;
    });
    FHistories.push_back(std::move(history));
    FTables.append(aTable);
    aTable->FOnHistoryChanged = [this](QObject *t) { TableChanged(t); };
    aTable->FOnHistoryBarrier = [this](QObject *t) { TableBarrier(t); };
    aTable->FOnBeforeAutomaticUpdate = [this](QObject *t) { BeforeAutomaticUpdate(t); };
    aTable->FOnAfterAutomaticUpdate = [this](QObject *t) { AfterAutomaticUpdate(t); };
}

void TProjectHistoryController::Unhook(TFormKALVORATableAbs *aTable)
{
    if (!aTable)
        return;
    aTable->FOnHistoryChanged = nullptr;
    aTable->FOnHistoryBarrier = nullptr;
    aTable->FOnBeforeAutomaticUpdate = nullptr;
    aTable->FOnAfterAutomaticUpdate = nullptr;
}

void TProjectHistoryController::Start()
{
    // The changed flags are read before the histories are reset.
    bool anyChanged = false;
    for (const auto &t : FTables)
        anyChanged = anyChanged || (t && t->FGridChanged);
    for (auto &h : FHistories)
        h->Reset();
    RefreshContexts();
    // Changes reported while the tables loaded are not recorded as a step.
    FPending = false;
    if (FProtocol)
        FProtocol->MarkSaved();
    // A project whose tables changed while loading stays modified until saved.
    if (!anyChanged)
        for (auto &h : FHistories)
            h->MarkSaved();
    emit Changed();
}

void TProjectHistoryController::Stop()
{
    // The hooks are cleared before FTables is emptied, since afterwards the tables can no longer
    // be reached.
    for (const auto &t : FTables)
        Unhook(t);
    FHistories.clear();
    FTables.clear();
    FProtocol.reset();
    FAutomaticDepth = 0;
    FAutomaticTables.clear();
    FAutomaticBarriers.clear();
    FResetPending = false;
    FPending = false;
}

// ----- Queries --------------------------------------------------------------------

bool TProjectHistoryController::AllReady() const
{
    for (const auto &h : FHistories)
        if (!h->Ready())
            return false;
    return true;
}

bool TProjectHistoryController::AnyBusy() const
{
    for (const auto &h : FHistories)
        if (h->Busy())
            return true;
    return false;
}

bool TProjectHistoryController::IsOwnWindowActive() const
{
    QWidget *active = QApplication::activeWindow();
    if (!active)
        return false;
    if (FMainForm && active == FMainForm->window())
        return true;
    for (const auto &t : FTables)
        if (t && t->window() == active)
            return true;
    return false;
}

bool TProjectHistoryController::AnyGridEditing() const
{
    for (const auto &t : FTables)
        if (t && t->GridView() && t->GridView()->IsEditing())
            return true;
    return false;
}

TFormKALVORATableAbs *TProjectHistoryController::ActiveTable() const
{
    // A caller-supplied callback wins. Otherwise a table in its own active top-level window is
    // used, then the table of the current page. That table may be unregistered, and then
    // ActiveHistory is null.
    if (FActiveTable)
        return FActiveTable();
    // A table in a window of its own that has the focus, else the table of
    // the page the user works on.
    if (QWidget *active = QApplication::activeWindow())
        for (const auto &t : FTables)
            if (t && t->window() == active && active != (FMainForm ? FMainForm->window() : nullptr))
                return t;
    return gProject().Table(gProject().CurrentPage());
}

TProjectHistory *TProjectHistoryController::ActiveHistory() const { return HistoryOf(ActiveTable()); }

bool TProjectHistoryController::CanUndo() const
{
    // Neither command is offered while suspended or inside an automatic update.
    if (FSuspended > 0 || FAutomaticDepth > 0)
        return false;
    TProjectHistory *h = ActiveHistory();
    return h && h->CanUndo() && FCanApply && FCanApply();
}

bool TProjectHistoryController::CanRedo() const
{
    if (FSuspended > 0 || FAutomaticDepth > 0)
        return false;
    TProjectHistory *h = ActiveHistory();
    return h && h->CanRedo() && FCanApply && FCanApply();
}

int TProjectHistoryController::ActivePosition() const
{
    TProjectHistory *h = ActiveHistory();
    // -1 when the active table has no history or its history has not been reset yet.
    return h && h->Ready() ? h->Position() : -1;
}

// ----- Idle and keys ------------------------------------------------------------------

void TProjectHistoryController::ApplicationIdle()
{
    // Recording waits until no history is mid undo or redo, the controller is not suspended, no
    // automatic update runs, one of its windows is active, the left button is up and no cell
    // editor is open. A drag or a cell edit therefore ends up in one step.
    if (FHistories.empty() || !AllReady() || AnyBusy() || FSuspended > 0 || FAutomaticDepth > 0)
        return;
    if (!IsOwnWindowActive() || (QGuiApplication::mouseButtons() & Qt::LeftButton) || AnyGridEditing())
        return;
    if (!FPending)
        return;  // nothing to record; spares the repaint of the commands
    Checkpoint();
    emit Changed();
}

bool TProjectHistoryController::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aEvent->type() != QEvent::KeyPress)
        return QObject::eventFilter(aWatched, aEvent);
    auto *key = static_cast<QKeyEvent *>(aEvent);
    const Qt::KeyboardModifiers mods = key->modifiers();
    // Combinations without Ctrl, or with Ctrl and Alt together, pass on to the widgets.
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier))
        return false;
    if (key->key() != Qt::Key_Z && key->key() != Qt::Key_Y)
        return false;
    // Outside the controller's windows, or without a history for the active table, the key goes on
    // to the widget. Once it is taken it is consumed even if Undo or Redo then does nothing.
    if (!IsOwnWindowActive() || FHistories.empty() || !AllReady() || !ActiveHistory())
        return false;
    if (key->key() == Qt::Key_Y || (mods & Qt::ShiftModifier))
        Redo();
    else
        Undo();
    return true;
}

// ----- Table events ---------------------------------------------------------------------

void TProjectHistoryController::TableChanged(QObject *aTable)
{
    // Notifications raised during a suspension or an automatic update are dropped here.
    // EndExternalChange and AfterAutomaticUpdate account for those changes instead.
    if (FSuspended > 0 || FAutomaticDepth > 0)
        return;
    // The flag is set before the lookup, so a change in an unregistered table still triggers an
    // idle checkpoint.
    FPending = true;
    if (TProjectHistory *h = HistoryOf(qobject_cast<TFormKALVORATableAbs *>(aTable)))
        h->MarkChanged(aTable);
}

void TProjectHistoryController::TableBarrier(QObject *aTable)
{
    auto *table = qobject_cast<TFormKALVORATableAbs *>(aTable);
    // Outside an automatic update, a barrier resets every history at once. Inside one, the table
    // is remembered so that its history is reset right after its automatic step.
    if (FAutomaticDepth == 0) {
        Reset();
        return;
    }
    if (!FAutomaticBarriers.contains(table))
        FAutomaticBarriers.append(table);
    if (!FAutomaticTables.contains(table))
        FAutomaticTables.append(table);
}

void TProjectHistoryController::BeforeAutomaticUpdate(QObject *aTable)
{
    // Only the outermost begin records the user's pending edits.
    if (FAutomaticDepth == 0) {
        // The user's own pending edits form a step of their own.
        Checkpoint();
        FAutomaticTables.clear();
        FAutomaticBarriers.clear();
    }
    auto *table = qobject_cast<TFormKALVORATableAbs *>(aTable);
    if (!FAutomaticTables.contains(table))
        FAutomaticTables.append(table);
    // The depth rises after Checkpoint, which returns early at any depth above zero; the reverse
    // order would leave those edits unrecorded.
    ++FAutomaticDepth;
}

void TProjectHistoryController::AfterAutomaticUpdate(QObject *)
{
    if (FAutomaticDepth == 0)
        throw EProjectHistory(QStringLiteral("Unbalanced automatic history update."));
    // Nested ends only unwind; the outermost end records the steps.
    if (FAutomaticDepth > 1) {
        --FAutomaticDepth;
        return;
    }
    try {
        // TableChanged dropped the notifications during the update, so MarkAllChanged captures
        // every participant. Each involved table gets one step. A context change or a barrier
        // resets that table's history right after its step. The grid's own undo buffer is cleared,
        // so only the history undoes the update.
        for (TFormKALVORATableAbs *table : FAutomaticTables) {
            TProjectHistory *h = HistoryOf(table);
            if (!h)
                continue;
            const bool contextChanged = table->RefreshHistoryContext();
            // The depth is still 1 here, so the step gets no protocol effect.
            h->MarkAllChanged();
            h->Checkpoint();
            if (contextChanged || FAutomaticBarriers.contains(table))
                h->Reset();
            table->UndoRedo().Reset();
        }
    } catch (...) {
        // The depth was 1, so this returns it to 0. Steps already recorded for earlier tables are
        // kept.
        --FAutomaticDepth;
        FAutomaticTables.clear();
        FAutomaticBarriers.clear();
        throw;
    }
    // The depth drops to zero only after the loop, so TableChanged and the effect factory keep
    // treating the loop as automatic.
    FAutomaticDepth = 0;
    FAutomaticTables.clear();
    FAutomaticBarriers.clear();
    // The budget is checked once for all tables, after their steps were recorded.
    EnforceBudget();
    emit Changed();
}

// ----- Checkpoints, reset, budget ----------------------------------------------------------

bool TProjectHistoryController::RefreshContexts()
{
    bool changed = false;
    for (const auto &t : FTables)
        if (t)
            changed = t->RefreshHistoryContext() || changed;  // every table is asked
    return changed;
}

// Before a reset, each history records everything since its last step, so the protocol effect,
// with its entries, is created first. Nothing happens without a protocol or inside an automatic
// update, where the step would get no effect.
void TProjectHistoryController::CommitToProtocol()
{
    if (!FProtocol || FAutomaticDepth > 0)
        return;
    for (auto &h : FHistories) {
        h->MarkAllChanged();
        h->Checkpoint();
    }
}

void TProjectHistoryController::ResetHistories()
{
    for (auto &h : FHistories)
        h->Reset();
}

void TProjectHistoryController::ClearGridUndoBuffers()
{
    for (const auto &t : FTables)
        if (t)
            t->UndoRedo().Reset();
}

void TProjectHistoryController::Checkpoint()
{
    // Nothing to record while frozen, inside an automatic update, or when no change was reported.
    if (FSuspended > 0 || FAutomaticDepth > 0 || !FPending)
        return;
    // If any table's context changed, the pending edits go to the protocol and every history is
    // reset. Otherwise each history records a step and the budget is checked.
    if (RefreshContexts()) {
        // No step taken before the context change may be undone.
        CommitToProtocol();
        ResetHistories();
    } else {
        for (auto &h : FHistories)
            h->Checkpoint();
        EnforceBudget();
    }
    FPending = false;
    // The grid undo buffers are cleared in both branches, so only the histories undo.
    ClearGridUndoBuffers();
}

void TProjectHistoryController::EnforceBudget()
{
    // Worked example: histories of 100 MiB and 40 MiB exceed the 128 MiB budget, so the larger one
    // loses its oldest step and the totals are summed again. The loop ends at or below the budget,
    // or when every history reports zero bytes. On a tie, the first largest history is chosen.
    for (;;) {
        qint64 total = 0;
        qint64 largest = 0;
        TProjectHistory *largestHistory = nullptr;
        for (auto &h : FHistories) {
            const qint64 bytes = h->StepByteCount();
            total += bytes;
            if (bytes > largest) {
                largest = bytes;
                largestHistory = h.get();
            }
        }
        if (total <= cMaxTotalBytes || !largestHistory)
            return;
        largestHistory->DiscardOldestStep();
    }
}

void TProjectHistoryController::Reset()
{
    // A reset during an automatic update is deferred: every table in the update becomes a barrier
    // and is reset after its own step.
    if (FAutomaticDepth > 0) {
        for (TFormKALVORATableAbs *t : FAutomaticTables)
            if (!FAutomaticBarriers.contains(t))
                FAutomaticBarriers.append(t);
        return;
    }
    // Before Start the histories are not ready, and the call is ignored.
    if (!AllReady())
        return;
    // During a suspension the reset waits for EndExternalChange.
    if (FSuspended > 0) {
        FResetPending = true;
        return;
    }
    CommitToProtocol();
    ResetHistories();
    RefreshContexts();
    FPending = false;
    emit Changed();
}

void TProjectHistoryController::CompletePendingChanges()
{
    // Open cell editors are committed first, so the edit in progress lands in a step of its own.
    for (const auto &t : FTables)
        if (t && t->GridView() && t->GridView()->IsEditing())
            t->GridView()->CommitEditor();
    Checkpoint();
}

// ----- Undo and redo ----------------------------------------------------------------------

void TProjectHistoryController::Undo()
{
    if (!FCanApply || !FCanApply() || FSuspended > 0)
        return;
    // The pending edit becomes a step first, so undo reverts that edit and not an earlier step.
    CompletePendingChanges();
    TProjectHistory *h = ActiveHistory();
    if (h && h->CanUndo()) {
        h->Undo();
        // The changed flags follow the history positions, not the undo itself.
        RefreshModifiedFlags();
    }
}

void TProjectHistoryController::Redo()
{
    if (!FCanApply || !FCanApply() || FSuspended > 0)
        return;
    CompletePendingChanges();
    TProjectHistory *h = ActiveHistory();
    if (h && h->CanRedo()) {
        h->Redo();
        RefreshModifiedFlags();
    }
}

void TProjectHistoryController::RefreshModifiedFlags()
{
    ++FSuspended;  // the flag changes are not edits
    try {
        // TableChanged returns early while FSuspended is above zero, so the notifications raised
        // by setting the flags are not recorded. Tables that were destroyed are skipped.
        for (std::size_t i = 0; i < FHistories.size(); ++i) {
            TFormKALVORATableAbs *t = FTables[int(i)];
            if (!t)
                continue;
            if (FHistories[i]->IsModified(t))
                t->SetGridChanged(true);
            else
                t->ResetGridChanged();
            if (t->GridView())
                t->GridView()->viewport()->update();
        }
        if (FProtocol)
            FProtocol->RefreshModified();
    } catch (...) {
        // The counter is restored before the exception goes on, so later changes are still
        // recorded.
        --FSuspended;
        throw;
    }
    --FSuspended;
    emit Changed();
}

// ----- External changes ----------------------------------------------------------------------

void TProjectHistoryController::BeginExternalChange()
{
    // Only the outermost begin completes pending edits; nested calls only count up.
    if (FSuspended == 0)
        CompletePendingChanges();
    ++FSuspended;
}

void TProjectHistoryController::EndExternalChange(bool ASaved)
{
    // An end without a matching begin throws.
    if (FSuspended == 0)
        throw EProjectHistory(QStringLiteral("Unbalanced history suspension."));
    if (--FSuspended > 0)
        return;
    // Without a save, the changes made meanwhile are committed to the protocol.
    if (!ASaved)
        CommitToProtocol();
    // A context change, or a reset deferred during the suspension, resets every history. Otherwise
    // each history is rebased on the state the external change left.
    if (RefreshContexts())
        FResetPending = true;
    if (FResetPending) {
        FResetPending = false;
        ResetHistories();
    } else {
        for (auto &h : FHistories)
            h->Rebase();
    }
    // After a save, the protocol and the histories take the current state as the saved one, and
    // the flags are derived again.
    if (ASaved) {
        if (FProtocol)
            FProtocol->MarkSaved();
        for (auto &h : FHistories)
            h->MarkSaved();
        RefreshModifiedFlags();  // every table loses its changed mark
    }
    // The external change's own notifications were dropped, so nothing is left pending.
    FPending = false;
    emit Changed();
}
