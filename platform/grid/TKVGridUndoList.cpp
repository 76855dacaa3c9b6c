/*
 * Keeps a bounded history of single-cell edits with a position that splits done entries (before
 * it) from undone ones (from it on). RegisterChange drops everything past the position, appends,
 * and trims the oldest entry; Undo and Redo move the position by one and write the stored text
 * through the store.
 */
#include "platform/grid/TKVGridUndoList.h"

#include "platform/grid/TKVGridStore.h"

TKVGridUndoList::TKVGridUndoList(TKVGridStore& aStore, int aMaxLevel)
    : FStore(aStore), FMaxLevel(aMaxLevel > 0 ? aMaxLevel : 1)
{
}

void TKVGridUndoList::Reset()
{
    FEntries.clear();
    FPosition = 0;
}

void TKVGridUndoList::RegisterChange(int aCol, int aRow, const QString& aNewValue, const QString& aOldValue)
{
    // A new change makes the undone ones unreachable.
    FEntries.resize(std::size_t(FPosition));
    FEntries.push_back(TEntry{aCol, aRow, aNewValue, aOldValue});
    // Worked case: with FMaxLevel 3 and three entries done, a fourth push makes four entries, the
    // oldest is erased, and the position lands at 3 again.
    if (int(FEntries.size()) > FMaxLevel)
        FEntries.erase(FEntries.begin());
    FPosition = int(FEntries.size());
}

bool TKVGridUndoList::Applicable(const TEntry& aEntry) const
{
    return aEntry.FCol >= 0 && aEntry.FCol < FStore.AllColCount() && aEntry.FRow >= 0 &&
           aEntry.FRow < FStore.AllRowCount();
}

bool TKVGridUndoList::Undo()
{
    if (!CanUndo())
        return false;
    const TEntry entry = FEntries[std::size_t(FPosition - 1)];
    // The position is left alone until the entry is known to apply, so a refused step leaves
    // nothing half-done; Reset then empties the whole list instead of skipping one entry.
    if (!Applicable(entry)) {
        Reset();
        return false;
    }
    --FPosition;
    FStore.SetCellsEx(entry.FCol, entry.FRow, entry.FOld);
    if (OnUndo)
        OnUndo(entry.FCol, entry.FRow, entry.FOld, entry.FNew);
    return true;
}

bool TKVGridUndoList::Redo()
{
    if (!CanRedo())
        return false;
    // FPosition indexes the first undone entry, which is the one to redo.
    const TEntry entry = FEntries[std::size_t(FPosition)];
    if (!Applicable(entry)) {
        Reset();
        return false;
    }
    ++FPosition;
    FStore.SetCellsEx(entry.FCol, entry.FRow, entry.FNew);
    if (OnRedo)
        OnRedo(entry.FCol, entry.FRow, entry.FOld, entry.FNew);
    return true;
}
