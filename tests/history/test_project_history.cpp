// The undo/redo engine on plain participants: an integer value per
// participant, captured as an immutable state.
#include "src/history/ProjectHistory.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

// Immutable captured state for the tests. EqualsState compares only FValue and ignores FBytes, so
// two captures of the same value count as equal even when their reported sizes differ.
// GetByteCount returns FBytes, which lets a test steer the step size against the byte limit.
class TIntState : public IProjectHistoryState {
public:
    TIntState(int aValue, qint64 aBytes) : FValue(aValue), FBytes(aBytes) {}
    bool EqualsState(const IProjectHistoryState *aOther) const override
    {
        // Another state type casts to null here, so comparing against it yields false instead of
        // failing.
        auto *o = dynamic_cast<const TIntState *>(aOther);
        return o && o->FValue == FValue;
    }
    qint64 GetByteCount() const override { return FBytes; }
    int FValue;
    qint64 FBytes;
};

// A participant: its value, whether the next restore fails, and a log.
struct TValue {
    int FValue = 0;
    // Size that every state captured from this participant reports from now on; raising it
    // mid-test makes later steps heavier without touching earlier captures.
    qint64 FStateBytes = 10;
    bool FFailRestore = false;
    // Counts every restore call, including failing ones, because it is incremented before the
    // throw.
    int FRestores = 0;
};

class ProjectHistoryTest : public ::testing::Test {
protected:
    // Registers the participant under the address of aValue. The capture lambda copies the current
    // value and byte setting into a fresh state. The restore lambda writes the stored value back.
    // Both lambdas hold aValue by reference, so the TValue must outlive the history.
    void Add(TProjectHistory &aHistory, TValue &aValue)
    {
        aHistory.AddParticipant(
            &aValue, [&aValue] { return std::make_shared<TIntState>(aValue.FValue, aValue.FStateBytes); },
            [&aValue](const TProjectHistoryStatePtr &aState) {
                ++aValue.FRestores;
                if (aValue.FFailRestore)
                    throw std::runtime_error("restore failed");
                // A state of another type would make this reference cast throw std::bad_cast
                // rather than restore a wrong value.
                aValue.FValue = dynamic_cast<const TIntState &>(*aState).FValue;
            });
    }
    // Sets the value and records a step.
    void Edit(TProjectHistory &aHistory, TValue &aValue, int aNew)
    {
        // The value is set before MarkChanged and Checkpoint so that the capture at the checkpoint
        // already sees the new value.
        aValue.FValue = aNew;
        aHistory.MarkChanged(&aValue);
        aHistory.Checkpoint();
    }
};

TEST_F(ProjectHistoryTest, LimitsAndParticipantsAreChecked)
{
    // Both limits must be positive; a zero in either position throws.
    EXPECT_THROW(TProjectHistory(0, 1), std::out_of_range);
    EXPECT_THROW(TProjectHistory(1, 0), std::out_of_range);
    try {
        TProjectHistory(-1, 1);
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "History limits must be positive.");
    }
    TProjectHistory h(10, 1000);
    TValue a;
    Add(h, a);
    EXPECT_THROW(Add(h, a), std::invalid_argument);
    EXPECT_THROW(h.AddParticipant(nullptr, [] { return TProjectHistoryStatePtr(); }, [](auto &) {}),
                 std::invalid_argument);
    // After Reset the set of participants is closed: adding one now throws invalid_argument with
    // the same message as a null or duplicate key.
    h.Reset();
    TValue b;
    try {
        Add(h, b);
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Invalid history participant.");
    }
}

TEST_F(ProjectHistoryTest, EqualCaptureRecordsNoStepAndKeepsRedoTail)
{
    TProjectHistory h(100, 1 << 20);
    TValue a;
    Add(h, a);
    h.Reset();
    Edit(h, a, 1);
    Edit(h, a, 2);
    h.Undo();
    ASSERT_EQ(a.FValue, 1);
    ASSERT_TRUE(h.CanRedo());
    // Value 1 equals the state already stored at this position, so the checkpoint records nothing,
    // the count stays 2 and the redo step 1 -> 2 survives.
    h.MarkChanged(&a);  // reported, but nothing really changed
    h.Checkpoint();
    EXPECT_EQ(h.StepCount(), 2);
    EXPECT_TRUE(h.CanRedo());
    h.Redo();
    EXPECT_EQ(a.FValue, 2);
}

// Edits 0->1->2->3, then two undos back to 1. A new edit to 7 cuts off the redo steps 1->2 and
// 2->3, leaving 0->1 and 1->7, which is two steps.
TEST_F(ProjectHistoryTest, StepAfterTwoUndosDropsRedoSteps)
{
    TProjectHistory h(100, 1 << 20);
    TValue a;
    Add(h, a);
    h.Reset();
    for (int v = 1; v <= 3; ++v)
        Edit(h, a, v);
    h.Undo();
    h.Undo();
    EXPECT_EQ(a.FValue, 1);
    Edit(h, a, 7);
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(h.StepCount(), 2);
    h.Undo();
    EXPECT_EQ(a.FValue, 1);
    h.Undo();
    EXPECT_EQ(a.FValue, 0);
    EXPECT_FALSE(h.CanUndo());
}

// After undo the value is 0 with a redo step to 1. The pending change to 5 is recorded when Redo
// is called, and it replaces the redo tail instead of being overwritten: the value stays 5, the
// position is 1 and there is nothing left to redo. Undo then goes back to 0.
TEST_F(ProjectHistoryTest, RedoWithPendingChangeRedoesNothing)
{
    TProjectHistory h(100, 1 << 20);
    TValue a;
    Add(h, a);
    h.Reset();
    Edit(h, a, 1);
    h.Undo();
    a.FValue = 5;
    h.MarkChanged(&a);
    h.Redo();
    EXPECT_EQ(a.FValue, 5);
    EXPECT_EQ(h.Position(), 1);
    EXPECT_FALSE(h.CanRedo());
    h.Undo();
    EXPECT_EQ(a.FValue, 0);
}

TEST_F(ProjectHistoryTest, LimitsDropOldestSteps)
{
    TProjectHistory h(100, 1 << 20);
    TValue a;
    Add(h, a);
    h.Reset();
    // 101 edits against a 100-step limit: the step 0->1 is dropped, so the position stops at 100
    // and undoing everything ends at 1.
    for (int v = 1; v <= 101; ++v)
        Edit(h, a, v);
    EXPECT_EQ(h.Position(), 100);
    EXPECT_EQ(h.StepCount(), 100);
    while (h.CanUndo())
        h.Undo();
    EXPECT_EQ(a.FValue, 1);  // the step 0 -> 1 was dropped

    TProjectHistory small(100, 100);
    TValue b;
    Add(small, b);
    small.Reset();
    Edit(small, b, 1);
    // 20 matches two captured states of 10 bytes each, the before and after state of the one step.
    EXPECT_EQ(small.StepByteCount(), 20);
    b.FStateBytes = 200;  // one step now holds more than the limit
    // With 200-byte states the new step alone exceeds the 100-byte limit. The test expects every
    // step to be gone, including the earlier 20-byte one, which leaves nothing to undo.
    Edit(small, b, 2);
    EXPECT_EQ(small.StepCount(), 0);
    EXPECT_EQ(small.Position(), 0);
    EXPECT_FALSE(small.CanUndo());
}

TEST_F(ProjectHistoryTest, DiscardOldestStep)
{
    TProjectHistory h(100, 1 << 20);
    TValue a;
    Add(h, a);
    h.Reset();
    for (int v = 1; v <= 3; ++v)
        Edit(h, a, v);
    // Three steps with the position at 2. Discarding the oldest step shifts the position to 1 and
    // leaves 2 steps.
    h.Undo();
    h.DiscardOldestStep();
    EXPECT_EQ(h.Position(), 1);
    EXPECT_EQ(h.StepCount(), 2);
    h.Undo();
    EXPECT_EQ(h.Position(), 0);
    // At position 0 the oldest step is a redo step, and discarding it here removes every step.
    h.DiscardOldestStep();  // every remaining step is a redo step
    EXPECT_EQ(h.StepCount(), 0);
    EXPECT_FALSE(h.CanRedo());
}

TEST_F(ProjectHistoryTest, IsModifiedFollowsSavedState)
{
    TProjectHistory h(100, 1 << 20);
    TValue a, b;
    Add(h, a);
    Add(h, b);
    h.Reset();
    // Right after Reset no saved point exists, so every registered participant reports modified; a
    // key that was never registered reports false.
    EXPECT_TRUE(h.IsModified(&a));
    EXPECT_TRUE(h.IsModified(&b));
    EXPECT_FALSE(h.IsModified(&h));  // unknown key
    Edit(h, a, 1);
    h.MarkSaved();
    EXPECT_FALSE(h.IsModified(&a));
    EXPECT_FALSE(h.IsModified(&b));
    h.Undo();
    EXPECT_TRUE(h.IsModified(&a));
    h.Redo();
    EXPECT_FALSE(h.IsModified(&a));
    Edit(h, a, 2);
    EXPECT_TRUE(h.IsModified(&a));
    h.Undo();
    // Undo returns to the position that was current at MarkSaved, so the participant is unmodified
    // again.
    EXPECT_FALSE(h.IsModified(&a));
}

TEST_F(ProjectHistoryTest, FailingRestoreRollsBackEveryParticipant)
{
    TProjectHistory h(100, 1 << 20);
    TValue a, b;
    Add(h, a);
    Add(h, b);
    h.Reset();
    a.FValue = 1;
    b.FValue = 1;
    // Marks both participants, so one checkpoint records a single step that holds two changes.
    h.MarkAllChanged();
    h.Checkpoint();
    ASSERT_EQ(h.Position(), 1);
    b.FFailRestore = true;
    EXPECT_THROW(h.Undo(), std::runtime_error);
    // Two restores on a: the undo set it to 0, then the rollback put it back to 1 when b's restore
    // threw. The position stays at 1 and Busy is cleared.
    EXPECT_EQ(a.FValue, 1);  // restored to 0, then put back
    EXPECT_EQ(a.FRestores, 2);
    EXPECT_EQ(b.FValue, 1);
    EXPECT_EQ(h.Position(), 1);
    EXPECT_FALSE(h.Busy());
    b.FFailRestore = false;
    h.Undo();
    EXPECT_EQ(a.FValue, 0);
    EXPECT_EQ(b.FValue, 0);
}

// An effect that counts its applications; may fail on demand.
class TCountingEffect : public IProjectHistoryEffect {
public:
    // Holds references to the test's log and fail flag, so the test can switch failure on after
    // the history has already stored the effect.
    explicit TCountingEffect(std::map<bool, int> &aLog, bool &aFail) : FLog(aLog), FFail(aFail) {}
    void Apply(bool aForward) override
    {
        if (FFail)
            throw std::runtime_error("effect failed");
        // The log is keyed by direction: true counts forward applications and false counts
        // backward ones.
        ++FLog[aForward];
    }
    // These 5 bytes count toward the step's size.
    qint64 GetByteCount() const override { return 5; }
    std::map<bool, int> &FLog;
    bool &FFail;
};

TEST_F(ProjectHistoryTest, EffectAppliedWhenRecordedAndAcrossUndoRedo)
{
    TProjectHistory h(100, 1 << 20);
    TValue a;
    Add(h, a);
    std::map<bool, int> log;
    bool fail = false;
    std::vector<TProjectHistoryChange> seen;
    // The history calls this creator at the checkpoint with the step's changes, each holding its
    // key and its before and after states.
    h.SetCreateEffect([&](const std::vector<TProjectHistoryChange> &aChanges) -> TProjectHistoryEffectPtr {
        seen = aChanges;
        return std::make_shared<TCountingEffect>(log, fail);
    });
    h.Reset();
    Edit(h, a, 4);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Key, &a);
    EXPECT_EQ(dynamic_cast<const TIntState &>(*seen[0].BeforeState).FValue, 0);
    EXPECT_EQ(dynamic_cast<const TIntState &>(*seen[0].AfterState).FValue, 4);
    // The effect is applied forward once when the step is recorded, not only on redo.
    EXPECT_EQ(log[true], 1);
    // 25 = two 10-byte states plus the effect's 5 bytes.
    EXPECT_EQ(h.StepByteCount(), 25);
    h.Undo();
    EXPECT_EQ(log[false], 1);
    fail = true;
    EXPECT_THROW(h.Redo(), std::runtime_error);
    // The effect threw during redo after the participant had been restored, so the history puts
    // the participant back to 0 and keeps the position at 0.
    EXPECT_EQ(a.FValue, 0);  // the participant went back when the effect failed
    EXPECT_EQ(h.Position(), 0);
}

TEST_F(ProjectHistoryTest, CaptureWithoutStateRaises)
{
    TProjectHistory h(10, 100);
    int dummy = 0;
    // The capture function returns a null state, which Reset turns into EProjectHistory.
    h.AddParticipant(&dummy, [] { return TProjectHistoryStatePtr(); }, [](auto &) {});
    try {
        h.Reset();
        FAIL();
    } catch (const EProjectHistory &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("History participant returned no state."));
    }
    // The failed Reset leaves the history neither ready nor busy.
    EXPECT_FALSE(h.Ready());
    EXPECT_FALSE(h.Busy());
}

TEST_F(ProjectHistoryTest, RebaseTakesPresentStateWithoutStep)
{
    TProjectHistory h(10, 100);
    TValue a;
    Add(h, a);
    h.Reset();
    a.FValue = 3;
    h.MarkChanged(&a);
    // Rebase takes the present value 3 as the new base, so the next checkpoint records no step and
    // undo has nothing to take back.
    h.Rebase();
    h.Checkpoint();
    EXPECT_EQ(h.StepCount(), 0);
    h.Undo();
    EXPECT_EQ(a.FValue, 3);
}

}  // namespace
