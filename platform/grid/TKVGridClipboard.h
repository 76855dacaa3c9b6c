// The grid's own plain-text clipboard: copy, cut and paste of cell blocks as
// tab-separated text (cells holding tabs, line breaks or quotes are quoted).
// The owner's hooks may refuse each operation, and alter or refuse every
// single value before it is pasted. Pasting never grows the grid: what does
// not fit is dropped. Read-only cells are neither pasted into nor cleared by
// a cut. Written cells are registered in the bound undo list.
#pragma once

#include "platform/grid/KVGridTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TKVGridStore;
class TKVGridUndoList;

class TKVGridClipboard {
public:
    explicit TKVGridClipboard(TKVGridStore& aStore);

    void SetUndoList(TKVGridUndoList* aUndoList) { FUndoList = aUndoList; }

    // Text of a block: visible (not suppressed, not hidden) rows and columns only.
    QString BlockText(const TGridRect& aRect) const;
    static std::vector<QStringList> ParseText(const QString& aText);

    // With the system clipboard, on the store's selection / current cell.
    // Return whether anything was done.
    bool Copy();
    bool Cut();
    bool Paste();
    // Paste aText with its top-left value at (aCol, aRow) (real), stepping
    // over suppressed and hidden rows and columns. Returns the number of cells
    // written.
    int PasteText(int aCol, int aRow, const QString& aText);

    std::function<void(bool& aAllow)> OnClipboardCopy;
    std::function<void(bool& aAllow)> OnClipboardCut;
    std::function<void(bool& aAllow)> OnClipboardPaste;
    std::function<void(int aCol, int aRow, QString& aValue, bool& aAllow)> OnClipboardBeforePasteCell;
    // Every cell a paste or a cut is about to write (real coordinates),
    // once, before the first is written: refused, nothing is written.
    std::function<void(const std::vector<TGridCoord>& aCells, bool& aAllow)> OnClipboardWriteCells;
    // After cells were written by a paste or a cut.
    std::function<void()> OnCellsChanged;

private:
    bool Ask(const std::function<void(bool&)>& aHook) const;
    bool MayWrite(const std::vector<TGridCoord>& aCells) const;
    void Write(int aCol, int aRow, const QString& aValue);
    int NextVisibleRow(int aRow) const;
    int NextVisibleCol(int aCol) const;

    TKVGridStore& FStore;
    TKVGridUndoList* FUndoList = nullptr;
};
