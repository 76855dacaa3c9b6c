#pragma once

// The recorder of the project's change protocol: it turns every history step
// of a table into protocol entries (the step's effect), numbers them, keeps
// the protocol's saved state to tell whether it changed, records switching
// the protocol on or off and clears it.
//
// An entry that is in the saved project file is never taken out again: after
// a save, undoing an older step adds an entry with the old and new value
// swapped, and redoing it adds the entry anew, so that the file's record only
// ever grows.

#include "src/history/ProjectHistoryController.h"
#include "src/history/ProtocolHistoryEffect.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TfrmProtocol;

class TProtocolHistorySink : public IProjectProtocol,
                             public IProtocolEntryStore,
                             public std::enable_shared_from_this<TProtocolHistorySink> {
public:
    // Raises std::invalid_argument "Protocol table is required." without a table.
    explicit TProtocolHistorySink(TfrmProtocol *aTable);

    bool IsProtocolTable(const TFormKALVORATableAbs *aTable) const override;
    // Nothing unless a user is logged in and the project records all changes.
    TProjectHistoryEffectPtr CreateEffect(const std::vector<TProjectHistoryChange> &aChanges) override;
    void MarkSaved() override;
    bool IsModified() const override;
    void RefreshModified() override;
    void RecordLoggingChange(bool AOldValue, bool ANewValue) override;
    // Raises EProjectHistory "Only the project leader may clear a writable
    // project protocol." without the right.
    void ClearProtocol() override;

    int AllocateNumber() override;
    void ApplyEntries(const std::vector<TProtocolEntry> &aEntries, bool AForward) override;

private:
    void RaiseNextNumber();
    bool IsSaved(int aNumber) const;
    TProtocolEntry NewEntry(const TProtocolChange &aChange, bool aHighlight);

    QPointer<TfrmProtocol> FTable;
    TProjectHistoryStatePtr FSavedState;
    QString FSavedView;
    int FNextNumber = 1;
    std::vector<int> FSavedNumbers;  // entries in the saved file, ascending
};
