/*
 * Holds the protocol entries of one history step and hands them to the entry store in the
 * direction the history applies the step.
 */
#include "src/history/ProtocolHistoryEffect.h"

#include <stdexcept>

TProtocolHistoryEffect::TProtocolHistoryEffect(std::shared_ptr<IProtocolEntryStore> AStore,
                                               const std::vector<TProtocolChange> &AChanges, const QString &AUser,
                                               const QDateTime &ATimestamp)
{
    if (!AStore)
        throw std::invalid_argument("Protocol store is required.");
    FStore = AStore;
    FEntries.reserve(AChanges.size());
    for (const TProtocolChange &c : AChanges) {
        TProtocolEntry e;
        // Numbers are allocated once, in change order, so a redo adds the entries again under the
        // same numbers.
        e.Number = AStore->AllocateNumber();
        e.Timestamp = ATimestamp;
        e.UserName = AUser;
        e.Change = c;
        FEntries.push_back(std::move(e));
    }
}

void TProtocolHistoryEffect::Apply(bool AForward)
{
    // If the store is gone, applying the step does nothing.
    if (const std::shared_ptr<IProtocolEntryStore> store = FStore.lock())
        store->ApplyEntries(FEntries, AForward);
}

qint64 TProtocolHistoryEffect::GetByteCount() const
{
    qint64 n = 0;
    for (const TProtocolEntry &e : FEntries) {
        const TProtocolChange &c = e.Change;
        // Each entry counts 48 bytes plus 2 per counted element. Example: sizes of 2, 1, 1, 1, 0
        // and 1 give 48 + 2 × 6 = 60.
        n += 48 + 2 * qint64(e.UserName.size() + c.TableName.size() + c.Row.size() + c.ColumnName.size() +
                             c.OldValue.size() + c.NewValue.size());
    }
    return n;
}
