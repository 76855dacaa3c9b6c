#pragma once

// A worksheet's own auto filter and sort state, read from and written into a
// workbook held in memory: a spreadsheet program that opens the file shows
// the sheet filtered and sorted as it was left, the filtered-out rows hidden.
// Only the sheet's part and the workbook part (its filter-range name) change.
//
// Columns of the view are 0-based columns of a table that begins some
// columns into the sheet; rows and columns of a range are 1-based sheet
// numbers. Errors raise EXlsError with a fixed English text.

#include <string>
#include <string_view>
#include <vector>

class TXlsFile;

// The values a column accepts ("" is the empty cell); no values: the column
// accepts nothing.
struct TXlsFilterColumn {
    int Column = 0;
    std::vector<std::string> Values;
    bool operator==(const TXlsFilterColumn &) const = default;
};

struct TXlsAutoFilterView {
    std::vector<TXlsFilterColumn> Filters;  // in the order they were stored
    bool HasSort = false;
    int SortColumn = 0;
    bool Descending = false;
    bool operator==(const TXlsAutoFilterView &) const = default;
};

// The sheet range of the table: title row to last row, first to last column.
struct TXlsAutoFilterRange {
    int TitleRow = 1;
    int LastRow = 2;
    int FirstCol = 1;
    int LastCol = 1;
};

// 1 -> "A", 27 -> "AA"; and back, skipping every "$" and stopping at the
// first character that is no letter ("$AB$7" -> 28, "B3:I20" -> 2).
std::string gXlsColumnLetters(int aNumber);
int gXlsColumnNumber(std::string_view aRef);

// The package path of the named sheet's part (names compared without regard
// to the case of A-Z).
std::string gXlsFindWorksheetPart(const TXlsFile &aBook, const std::string &aSheetName);

// The stored view of a sheet whose table starts aHiddenLeadingCols columns
// into the sheet and has aColumnCount columns. Filters on columns outside
// the table and custom filters other than the "accepts nothing" pair are
// left out; without an auto filter the view is empty. The active sheet stays.
TXlsAutoFilterView gXlsReadAutoFilter(TXlsFile &aBook, const std::string &aSheet, int aHiddenLeadingCols,
                                      int aColumnCount);

// Replaces the sheet's auto filter and sort state by aView over aRange, sets
// the sheet's filter mode, hides exactly the rows below the title row that
// aRowHidden marks (entry 0 is the row after the title row) and renews the
// sheet's filter-range name. Raises EXlsError "Invalid protocol Excel range."
// for an inconsistent range (aRowHidden must have LastRow - TitleRow
// entries); nothing is changed then. The active sheet stays.
void gXlsWriteAutoFilter(TXlsFile &aBook, const std::string &aSheet, const TXlsAutoFilterRange &aRange,
                         const TXlsAutoFilterView &aView, const std::vector<bool> &aRowHidden);

// The text the "accepts nothing" pair compares with: no cell holds it.
inline constexpr const char *cXlsEmptySelection = "KALVORA empty selection";
