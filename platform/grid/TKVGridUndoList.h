// An undo/redo list of single cell changes bound to one grid store. The owner
// registers each change it makes (column, row, new text, old text);
// registering never touches the cell. Undo writes the old text back and
// raises OnUndo, Redo writes the new text again and raises OnRedo; both hand
// back column, row, old and new text. The owner resets the list whenever rows
// or columns are inserted, removed or moved.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class TKVGridStore;

class TKVGridUndoList {
public:
    explicit TKVGridUndoList(TKVGridStore& aStore, int aMaxLevel = 10000);

    void Reset();
    void RegisterChange(int aCol, int aRow, const QString& aNewValue, const QString& aOldValue);

    bool CanUndo() const { return FPosition > 0; }
    bool CanRedo() const { return FPosition < int(FEntries.size()); }
    // Returns false when there was nothing to undo/redo. An entry whose cell
    // no longer exists empties the list (it cannot be applied any more).
    bool Undo();
    bool Redo();
    int Count() const { return int(FEntries.size()); }
    int Position() const { return FPosition; }
    int MaxLevel() const { return FMaxLevel; }

    std::function<void(int aCol, int aRow, const QString& aOldValue, const QString& aNewValue)> OnUndo;
    std::function<void(int aCol, int aRow, const QString& aOldValue, const QString& aNewValue)> OnRedo;

private:
    struct TEntry {
        int FCol;
        int FRow;
        QString FNew;
        QString FOld;
    };
    bool Applicable(const TEntry& aEntry) const;

    TKVGridStore& FStore;
    int FMaxLevel;
    std::vector<TEntry> FEntries;
    int FPosition = 0;  // entries before this position are done
};
