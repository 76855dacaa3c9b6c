#pragma once

// The undo/redo engine. It knows nothing of tables or widgets: it manages
// participants that capture their own state as immutable, shared state
// objects and can be put back into an earlier one. A checkpoint records the
// differences of the participants that reported a change as one step; undo
// and redo put the participants of one step back before or after it.

#include "src/history/EProjectHistory.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class IProjectHistoryState {
public:
    virtual ~IProjectHistoryState() = default;
    virtual bool EqualsState(const IProjectHistoryState *AOther) const = 0;
    // Memory the state holds, for the limits.
    virtual qint64 GetByteCount() const = 0;
};
using TProjectHistoryStatePtr = std::shared_ptr<const IProjectHistoryState>;

// Applied forward when its step is recorded or redone, backward on undo.
class IProjectHistoryEffect {
public:
    virtual ~IProjectHistoryEffect() = default;
    virtual void Apply(bool AForward) = 0;
    virtual qint64 GetByteCount() const = 0;
};
using TProjectHistoryEffectPtr = std::shared_ptr<IProjectHistoryEffect>;

struct TProjectHistoryChange {
    const void *Key = nullptr;
    TProjectHistoryStatePtr BeforeState;
    TProjectHistoryStatePtr AfterState;
};

using TCaptureHistoryState = std::function<TProjectHistoryStatePtr()>;
using TRestoreHistoryState = std::function<void(const TProjectHistoryStatePtr &)>;
using TCreateHistoryEffect = std::function<TProjectHistoryEffectPtr(const std::vector<TProjectHistoryChange> &)>;

class TProjectHistory {
public:
    struct TParticipant {
        const void *Key = nullptr;
        TCaptureHistoryState Capture;
        TRestoreHistoryState Restore;
        TProjectHistoryStatePtr Current;
        TProjectHistoryStatePtr Saved;
        bool Changed = false;
    };
    struct TChange {
        int Participant = 0;
        TProjectHistoryStatePtr BeforeState;
        TProjectHistoryStatePtr AfterState;
    };
    struct TStep {
        std::vector<TChange> Changes;
        TProjectHistoryEffectPtr Effect;
    };

    // Raises std::out_of_range "History limits must be positive." for a limit <= 0.
    TProjectHistory(int AMaxSteps, qint64 AMaxBytes);
    ~TProjectHistory();
    TProjectHistory(const TProjectHistory &) = delete;
    TProjectHistory &operator=(const TProjectHistory &) = delete;

    // Only before the first Reset; raises std::invalid_argument
    // "Invalid history participant." otherwise, for an empty key or callback
    // and for a key already registered.
    void AddParticipant(const void *AKey, TCaptureHistoryState ACapture, TRestoreHistoryState ARestore);
    void Clear();
    void Reset();
    void MarkChanged(const void *AKey);
    void MarkAllChanged();
    void Checkpoint();
    void MarkSaved();
    void Rebase();
    bool IsModified(const void *AKey) const;
    qint64 StepByteCount() const;
    void DiscardOldestStep();
    void Undo();
    void Redo();

    bool CanUndo() const { return FReady && !FBusy && FPosition >= 1; }
    bool CanRedo() const { return FReady && !FBusy && FPosition < int(FSteps.size()); }
    int Position() const { return FPosition; }
    int StepCount() const { return int(FSteps.size()); }
    bool Busy() const { return FBusy; }
    bool Ready() const { return FReady; }
    const TCreateHistoryEffect &CreateEffect() const { return FCreateEffect; }
    void SetCreateEffect(TCreateHistoryEffect AValue) { FCreateEffect = std::move(AValue); }

private:
    int IndexOfParticipant(const void *AKey) const;
    TProjectHistoryStatePtr CaptureOf(TParticipant &AParticipant);
    void TrimToLimits();
    void ApplyStep(const TStep &AStep, bool AForward);

    std::vector<TParticipant> FParticipants;
    std::vector<TStep> FSteps;
    int FPosition = 0;
    bool FBusy = false;
    bool FReady = false;
    int FMaxSteps;
    qint64 FMaxBytes;
    TCreateHistoryEffect FCreateEffect;
};
