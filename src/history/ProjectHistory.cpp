/*
 * Keeps an undo and redo history of steps across registered participants, each a capture and a
 * restore function under a pointer key. Participants are added before Reset takes their first
 * current states. MarkChanged flags participants, and Checkpoint captures the flagged ones, keeps
 * those that differ from their current state as one step, cuts off any redo steps and trims the
 * list to the step and byte limits. Undo and Redo checkpoint first, then restore before or after
 * states and run an optional effect. A busy flag ignores calls that captures and restores make
 * back into the history.
 */
#include "src/history/ProjectHistory.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Sets a flag for the lifetime of the guard, clearing it on every way out.
class TBusyGuard {
public:
    explicit TBusyGuard(bool &AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TBusyGuard() { FFlag = false; }

private:
    bool &FFlag;
};

}  // namespace

TProjectHistory::TProjectHistory(int AMaxSteps, qint64 AMaxBytes) : FMaxSteps(AMaxSteps), FMaxBytes(AMaxBytes)
{
    if (AMaxSteps <= 0 || AMaxBytes <= 0)
        throw std::out_of_range("History limits must be positive.");
}

TProjectHistory::~TProjectHistory() = default;

int TProjectHistory::IndexOfParticipant(const void *AKey) const
{
    for (std::size_t i = 0; i < FParticipants.size(); ++i)
        if (FParticipants[i].Key == AKey)
            return int(i);
    return -1;
}

void TProjectHistory::AddParticipant(const void *AKey, TCaptureHistoryState ACapture, TRestoreHistoryState ARestore)
{
    // Participants can only be added before Reset; Clear makes the history accept them again.
    if (FReady || !AKey || !ACapture || !ARestore || IndexOfParticipant(AKey) >= 0)
        throw std::invalid_argument("Invalid history participant.");
    TParticipant p;
    p.Key = AKey;
    p.Capture = std::move(ACapture);
    p.Restore = std::move(ARestore);
    FParticipants.push_back(std::move(p));
}

void TProjectHistory::Clear()
{
    FReady = false;
    FPosition = 0;
    FSteps.clear();
    FParticipants.clear();
}

TProjectHistoryStatePtr TProjectHistory::CaptureOf(TParticipant &AParticipant)
{
    TProjectHistoryStatePtr state = AParticipant.Capture();
    if (!state)
        throw EProjectHistory(QStringLiteral("History participant returned no state."));
    return state;
}

void TProjectHistory::Reset()
{
    // A Reset called from within a capture or restore is ignored.
    if (FBusy)
        return;
    FReady = false;
    FSteps.clear();
    FPosition = 0;
    {
        TBusyGuard busy(FBusy);
        for (TParticipant &p : FParticipants) {
            p.Current = CaptureOf(p);
            p.Changed = false;
        }
    }
    // Set only after every capture succeeded, so a throwing capture leaves the history not ready,
    // with its steps cleared.
    FReady = true;
}

void TProjectHistory::MarkChanged(const void *AKey)
{
    // Marks raised by the history's own captures and restores are ignored.
    if (!FReady || FBusy)
        return;
    const int i = IndexOfParticipant(AKey);
    if (i >= 0)
        FParticipants[std::size_t(i)].Changed = true;
}

void TProjectHistory::MarkAllChanged()
{
    for (const TParticipant &p : FParticipants)
        MarkChanged(p.Key);
}

void TProjectHistory::Checkpoint()
{
    if (!FReady || FBusy)
        return;
    TBusyGuard busy(FBusy);
    // The flags are cleared on every way out, including the early return and exceptions, so a
    // failed capture drops the pending marks.
    struct TClearChanged {
        std::vector<TParticipant> &Participants;
        ~TClearChanged()
        {
            for (TParticipant &p : Participants)
                p.Changed = false;
        }
    } clearChanged{FParticipants};

    std::vector<TChange> changes;
    for (std::size_t i = 0; i < FParticipants.size(); ++i) {
        TParticipant &p = FParticipants[i];
        if (!p.Changed)
            continue;
        TProjectHistoryStatePtr state = CaptureOf(p);
        // A capture equal to the current state is dropped.
        if (!p.Current->EqualsState(state.get()))
            changes.push_back({int(i), p.Current, std::move(state)});
    }
    if (changes.empty())
        return;

    TStep step;
    step.Changes = changes;
    if (FCreateEffect) {
        std::vector<TProjectHistoryChange> args;
        args.reserve(changes.size());
        for (const TChange &c : changes)
            args.push_back({FParticipants[std::size_t(c.Participant)].Key, c.BeforeState, c.AfterState});
        step.Effect = FCreateEffect(args);
        // The effect is applied forward once when the step is recorded.
        if (step.Effect)
            step.Effect->Apply(true);
    }
    // Redo steps past the position are dropped; with 5 steps at position 3, steps 4 and 5 go.
    while (int(FSteps.size()) > FPosition)
        FSteps.pop_back();
    FSteps.push_back(std::move(step));
    ++FPosition;
    for (const TChange &c : changes)
        FParticipants[std::size_t(c.Participant)].Current = c.AfterState;
    TrimToLimits();
}

void TProjectHistory::TrimToLimits()
{
    // The oldest steps go first; a single step larger than the byte limit is dropped as well.
    while (int(FSteps.size()) > FMaxSteps || (!FSteps.empty() && StepByteCount() > FMaxBytes)) {
        FSteps.erase(FSteps.begin());
        FPosition = std::max(0, FPosition - 1);
    }
}

void TProjectHistory::MarkSaved()
{
    // The pending changes become a step first, so the saved states match the current ones.
    Checkpoint();
    for (TParticipant &p : FParticipants)
        p.Saved = p.Current;
}

void TProjectHistory::Rebase()
{
    if (!FReady || FBusy)
        return;
    TBusyGuard busy(FBusy);
    std::vector<TProjectHistoryStatePtr> states;
    states.reserve(FParticipants.size());
    for (TParticipant &p : FParticipants)
        states.push_back(CaptureOf(p));
    for (std::size_t i = 0; i < FParticipants.size(); ++i) {
        FParticipants[i].Current = std::move(states[i]);
        FParticipants[i].Changed = false;
    }
}

bool TProjectHistory::IsModified(const void *AKey) const
{
    const int i = IndexOfParticipant(AKey);
    if (i < 0)
        return false;
    const TParticipant &p = FParticipants[std::size_t(i)];
    // A participant that was never saved counts as modified.
    if (!p.Saved)
        return true;
    return !p.Current || !p.Current->EqualsState(p.Saved.get());
}

qint64 TProjectHistory::StepByteCount() const
{
    qint64 total = 0;
    for (const TStep &s : FSteps) {
        for (const TChange &c : s.Changes)
            total += c.BeforeState->GetByteCount() + c.AfterState->GetByteCount();
        if (s.Effect)
            total += s.Effect->GetByteCount();
    }
    return total;
}

void TProjectHistory::DiscardOldestStep()
{
    if (FBusy || FSteps.empty())
        return;
    // At position 0 every step is a redo step built on the steps before it, so the whole list is
    // dropped rather than its first step.
    if (FPosition > 0) {
        FSteps.erase(FSteps.begin());
        --FPosition;
    } else {
        FSteps.clear();
    }
}

void TProjectHistory::Undo()
{
    // A pending change becomes a step first, and that step is what this undo takes back.
    Checkpoint();
    if (!CanUndo())
        return;
    ApplyStep(FSteps[std::size_t(FPosition - 1)], false);
    --FPosition;
}

void TProjectHistory::Redo()
{
    Checkpoint();
    if (!CanRedo())
        return;
    ApplyStep(FSteps[std::size_t(FPosition)], true);
    ++FPosition;
}

void TProjectHistory::ApplyStep(const TStep &AStep, bool AForward)
{
    TBusyGuard busy(FBusy);
    // Index of the change being restored; after the loop it points past the
    // last one, so a failing effect rolls back every change.
    std::size_t i = 0;
    try {
        for (; i < AStep.Changes.size(); ++i) {
            const TChange &c = AStep.Changes[i];
            FParticipants[std::size_t(c.Participant)].Restore(AForward ? c.AfterState : c.BeforeState);
        }
        if (AStep.Effect)
            AStep.Effect->Apply(AForward);
    } catch (...) {
        // The failing restore may have left its participant half-way, so it
        // is put back as well.
        std::size_t last = std::min(i, AStep.Changes.size() - 1);
        // Counts k down from last to 0 and restores each participant's Current, which still holds
        // the state from before this step. With 3 changes and a failure at the second, changes 1
        // and 0 are restored.
        for (std::size_t k = last + 1; k-- > 0;) {
            TParticipant &p = FParticipants[std::size_t(AStep.Changes[k].Participant)];
            try {
                p.Restore(p.Current);
            } catch (...) {
                // The first error is the one to report.
            }
        }
        throw;
    }
    // Current is updated only after every restore and the effect succeeded.
    for (const TChange &c : AStep.Changes)
        FParticipants[std::size_t(c.Participant)].Current = AForward ? c.AfterState : c.BeforeState;
}
