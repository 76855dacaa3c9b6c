// Inside the cell store: one row with its cells and its own layout. Rows are
// held by handle so that inserting, removing and moving rows moves handles,
// never cells. Not part of the public interface.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

struct TKVGridCell {
    QString FText;
    std::uint32_t FLook = 0;  // id in the store's look table; 0 = default look
};

// A process-wide unique number for a row's content version: a row gets a new
// one when it is created and whenever its cells, height or node span may
// change. Equal stamps therefore mean equal content, which lets the history
// keep and reuse the coded form of rows that did not change.
inline std::uint64_t gNewGridRowStamp()
{
    static std::atomic<std::uint64_t> sNext{0};
    return ++sNext;
}

struct TKVGridRow {
    // May be shorter than the column count: missing cells are empty with the
    // default look, so wide empty grids cost nothing.
    std::vector<TKVGridCell> FCells;
    int FHeight = 22;
    int FNodeSpan = 0;        // > 0: this row heads a group of that many rows
    bool FNodeContracted = false;
    bool FSuppressed = false;
    bool FHidden = false;     // HideRow
    bool FFiltered = false;   // hidden by the active filter

    std::uint64_t FStamp = gNewGridRowStamp();

    void Touch() { FStamp = gNewGridRowStamp(); }
    bool IsHiddenAny() const { return FHidden || FFiltered; }
};
