#pragma once

// The protocol entries of one history step: numbered when the step is
// recorded, added to the protocol whenever the step is done or redone and
// taken out again when it is undone.

#include "src/history/ProjectChangeProtocol.h"
#include "src/history/ProjectHistory.h"

#include <memory>
#include <vector>

// Where entries are numbered and kept (the protocol's recorder).
class IProtocolEntryStore {
public:
    virtual ~IProtocolEntryStore() = default;
    virtual int AllocateNumber() = 0;
    virtual void ApplyEntries(const std::vector<TProtocolEntry> &aEntries, bool AForward) = 0;
};

class TProtocolHistoryEffect : public IProjectHistoryEffect {
public:
    // One entry per change, numbered by the store in order. Raises
    // std::invalid_argument "Protocol store is required." without a store.
    TProtocolHistoryEffect(std::shared_ptr<IProtocolEntryStore> AStore, const std::vector<TProtocolChange> &AChanges,
                           const QString &AUser, const QDateTime &ATimestamp);

    void Apply(bool AForward) override;
    qint64 GetByteCount() const override;
    const std::vector<TProtocolEntry> &Entries() const { return FEntries; }

private:
    std::weak_ptr<IProtocolEntryStore> FStore;  // the step may outlive the project's recorder
    std::vector<TProtocolEntry> FEntries;
};
