/*
 * Connects the project history to the protocol table. CreateEffect compares each changed table's
 * protocol snapshots before and after a step and packs the differences into a history effect;
 * ApplyEntries adds or removes protocol entries when such an effect is done or undone. Entry
 * numbers come from a counter kept at least as high as the table's next number. MarkSaved records
 * the table's state, view signature and entry numbers, which IsModified and ApplyEntries then
 * compare against.
 */
#include "src/tables/ProtocolHistorySink.h"

#include "platform/grid/TKVGridView.h"
#include "src/history/EProjectHistory.h"
#include "src/history/GridHistoryState.h"
#include "src/project/KVProject.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/tables/FProtocol.h"

#include <QDir>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int cBase = 80000;

bool Recording()
{
    // Both a logged-in user and the LogAllChanges setting are needed before any step produces
    // protocol entries.
    return gProject().State().LoggedIn && gKVIniMgr().LogAllChanges();
}

} // namespace

TProtocolHistorySink::TProtocolHistorySink(TfrmProtocol *aTable) : FTable(aTable)
{
    // FTable is a QPointer and turns null when the table is destroyed, which is why the other
    // methods check it before use.
    if (!aTable)
        throw std::invalid_argument("Protocol table is required.");
    FNextNumber = aTable->NextProtocolNumber();
}

bool TProtocolHistorySink::IsProtocolTable(const TFormKALVORATableAbs *aTable) const
{
    return aTable && aTable == FTable.data();
}

void TProtocolHistorySink::RaiseNextNumber()
{
    // Called before numbering, so a number the table has already used is never handed out again.
    // std::max keeps the counter from moving backwards.
    if (FTable)
        FNextNumber = std::max(FNextNumber, FTable->NextProtocolNumber());
}

// Post-increment: returns the current number, then advances the counter.
int TProtocolHistorySink::AllocateNumber() { return FNextNumber++; }

TProtocolEntry TProtocolHistorySink::NewEntry(const TProtocolChange &aChange, bool aHighlight)
{
    TProtocolEntry e;
    e.Number = AllocateNumber();
    e.Timestamp = QDateTime::currentDateTime();
    e.UserName = gProtocolUserText();
    e.Change = aChange;
    e.Highlight = aHighlight;
    return e;
}

TProjectHistoryEffectPtr TProtocolHistorySink::CreateEffect(const std::vector<TProjectHistoryChange> &aChanges)
{
    if (!FTable || !Recording())
        return nullptr;
    RaiseNextNumber();
    std::vector<TProtocolChange> changes;
    for (const TProjectHistoryChange &c : aChanges) {
        // Steps on the protocol table itself are skipped, so protocol entries never produce
        // further protocol entries.
        if (c.Key == FTable.data())
            continue;
        const auto *before = dynamic_cast<const IProtocolHistoryState *>(c.BeforeState.get());
        const auto *after = dynamic_cast<const IProtocolHistoryState *>(c.AfterState.get());
        // Changes without a protocol snapshot on both sides, or with an empty one, add nothing.
        if (!before || !after || before->GetProtocolSnapshot().IsEmpty() || after->GetProtocolSnapshot().IsEmpty())
            continue;
        std::vector<TProtocolChange> found =
            gCompareProtocolSnapshots(before->GetProtocolSnapshot(), after->GetProtocolSnapshot());
        changes.insert(changes.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    // A step with no protocol differences gets no effect at all.
    if (changes.empty())
        return nullptr;
    return std::make_shared<TProtocolHistoryEffect>(shared_from_this(), changes, gProtocolUserText(),
                                                    QDateTime::currentDateTime());
}

bool TProtocolHistorySink::IsSaved(int aNumber) const
{
    // binary_search relies on FSavedNumbers being ascending.
    return std::binary_search(FSavedNumbers.begin(), FSavedNumbers.end(), aNumber);
}

void TProtocolHistorySink::ApplyEntries(const std::vector<TProtocolEntry> &aEntries, bool AForward)
{
    if (!FTable || aEntries.empty())
        return;
    std::vector<TProtocolEntry> add;
    std::vector<int> remove;
    const int cleared = FTable->LatestClearNumber();
    // Entries not in the saved file are added when going forward and removed by number when going
    // back. A saved entry is never removed: unless it is unhighlighted and at or below the latest
    // clear number, a fresh entry records the step. Undoing a saved entry 12 that changed "a" to
    // "b" adds a new entry, say 40, from "b" to "a".
    for (const TProtocolEntry &e : aEntries) {
        if (!IsSaved(e.Number)) {
            AForward ? add.push_back(e) : remove.push_back(e.Number);
            continue;
        }
        if (!e.Highlight && e.Number <= cleared)
            continue;  // cleared: an old step changes nothing of it
        // The saved file holds this entry: the undo or redo is recorded anew.
        RaiseNextNumber();
        TProtocolChange change = e.Change;
        if (!AForward)
            std::swap(change.OldValue, change.NewValue);
        add.push_back(NewEntry(change, false));
    }
    FTable->ApplyProtocolChanges(add, remove);
}

void TProtocolHistorySink::MarkSaved()
{
    if (!FTable)
        return;
    FSavedState = FTable->CaptureHistoryState();
    FSavedView = FTable->PersistentViewSignature();
    FSavedNumbers = FTable->EntryNumbers();
}

bool TProtocolHistorySink::IsModified() const
{
    if (!FTable)
        return false;
    // A sink that was never marked saved always counts as modified.
    if (!FSavedState)
        return true;
    // Modified when either the captured table state or the persistent view signature differs from
    // the saved one.
    return !FSavedState->EqualsState(FTable->CaptureHistoryState().get()) ||
           FTable->PersistentViewSignature() != FSavedView;
}

void TProtocolHistorySink::RefreshModified()
{
    if (!FTable)
        return;
    // Sets or resets the grid's changed flag to match IsModified, then repaints the grid so the
    // marks follow.
    if (IsModified())
        FTable->SetGridChanged(true);
    else
        FTable->ResetGridChanged();
    if (FTable->GridView())
        FTable->GridView()->viewport()->update();
}

void TProtocolHistorySink::RecordLoggingChange(bool AOldValue, bool ANewValue)
{
    // Unlike CreateEffect, this does not consult LogAllChanges, so switching logging off is
    // recorded as well. Only a real change is recorded.
    if (!FTable || !gProject().State().LoggedIn || AOldValue == ANewValue)
        return;
    RaiseNextNumber();
    auto onOff = [](bool a) { return gLoadMessage(a ? 104 : 105, cBase); };
    TProtocolChange c;
    c.Kind = CellValue;
    c.TableName = gLoadMessage(110, cBase);
    // The entry's row text is the native path of the settings file inside the project folder.
    c.Row = QDir::toNativeSeparators(QDir(gKVIniMgr().ProjectFolder()).filePath(gKVIniMgr().GetIniFilename()));
    c.ColumnName = QStringLiteral("[Protocol] LogAllChanges");
    c.OldValue = onOff(AOldValue);
    c.NewValue = onOff(ANewValue);
    FTable->ApplyProtocolChanges({NewEntry(c, true)}, {});
}

void TProtocolHistorySink::ClearProtocol()
{
    // Throws before anything changes when the table is gone or may not be cleared.
    if (!FTable || !FTable->CanClearProtocol())
        throw EProjectHistory(QStringLiteral("Only the project leader may clear a writable project protocol."));
    const int count = FTable->NormalEntryCount();
    RaiseNextNumber();
    TProtocolChange c;
    c.Kind = CellValue;
    c.TableName = FTable->SheetTitle();
    c.ColumnName = QStringLiteral("[Protocol] Clear");
    // The old value is the count of normal entries; the new value is a message built with that
    // count. The highlighted entry goes to ApplyProtocolClear.
    c.OldValue = QString::number(count);
    c.NewValue = gLoadMessage(119, cBase, {count});
    FTable->ApplyProtocolClear(NewEntry(c, true));
}
