// Inside the cell store: one row with its cells and its own layout. Rows are
// held by handle so that inserting, removing and moving rows moves handles,
// never cells. Not part of the public interface.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct TKVGridCell {
    QString FText;
    std::uint32_t FLook = 0;  // id in the store's look table; 0 = default look
};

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

    bool IsHiddenAny() const { return FHidden || FFiltered; }
};
