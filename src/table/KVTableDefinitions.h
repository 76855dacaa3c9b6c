#pragma once

// The definition of every project table: its worksheet, its columns (title,
// mandatory flag, the column field that receives the column's index), its
// labelled rows, its identifier prefixes and which footer and proof parts it
// has. The table windows fill FColumnArr and FRowArr from here and the
// template generator writes the new-project workbooks from the same data, so
// a column added or renamed here reaches both.
//
// Titles and sheet names are project texts (number + 10000 for a German, +
// 20000 for an English project); labels are catalog strings of the message
// library. This unit only holds numbers and names: it does not load texts and
// needs no widgets, so build tools link it too.

#include <QString>
#include <QStringList>

#include <vector>

// One defined column, in the order the table declares it.
struct TKVColumnDef {
    int TitleNumber = 0;          // project text of the title
    bool Mandatory = false;       // a missing title is a structural error; shown underlined
    const char *Role = "";        // the column field that receives the index, e.g. "FColNr"
    bool LockedWhenProtected = false;  // cell locked in the protected sheet (persons: role, password)
};

// One labelled row: found by its label in the identifier column.
struct TKVLabelledRowDef {
    int LabelNumber = 0;          // catalog string: number + Base of the message library
    int Base = 0;
    const char *Role = "";        // the row field that receives the row index, e.g. "FRowP3"
};

struct TKVTableDef {
    const char *Key = "";         // short stable name, e.g. "project", "sftable"
    const char *WindowClass = ""; // e.g. "TfrmProject"
    int SheetNumber = 0;          // project text of the worksheet name: 100, 200, ... 1400
    std::vector<TKVColumnDef> Columns;
    // FColumnArrLastXIndex: the data columns are Columns[0 .. LastXIndex].
    int LastXIndex = 0;
    std::vector<TKVLabelledRowDef> Rows;
    QStringList RowPrefixes;      // FCharRow, e.g. {"I", "O"}
    QStringList ColPrefixes;      // FCharCol of numbered column blocks, e.g. {"Q", "B"}
    // Virtual row of the first data row (FRowFirstX) and of the first row
    // with content (FRowFirstContentX; the rows between are the table's
    // header rows inside its data area, e.g. the Q and B name rows of A1).
    int FirstDataRow = 1;
    int FirstContentRow = 1;
    // Whether a number 0 is a valid identifier number (P0 of the project
    // sheet, the base state C0 of the cause and effect matrix).
    bool IdentifierZeroAllowed = false;
    bool HasRowSum = false;       // sum row and validator footer below the end marker
    bool HasTester1 = false;
    bool HasTester2 = false;
    bool HasDoubledRows = false;  // input and output row blocks
    bool Protected = false;       // the worksheet is saved with sheet protection
    bool OnTab = true;            // false: shown in a window of its own

    // Index into Columns of the column with this role, or -1.
    int ColumnOfRole(const char *aRole) const;
    bool HasRole(const char *aRole) const { return ColumnOfRole(aRole) >= 0; }
    // Index into Rows of the labelled row with this role, or -1.
    int RowOfRole(const char *aRole) const;
    // Project text numbers of the column titles, in declaration order.
    std::vector<int> TitleNumbers() const;
};

// Every project table in tab order, then the persons and documents tables
// (the order of their worksheets in a new project workbook).
const std::vector<TKVTableDef> &gTableDefinitions();
// The definition with this key or window class, or nullptr.
const TKVTableDef *gFindTableDefinition(const QString &aKeyOrWindowClass);
// The definition whose worksheet is this project text number, or nullptr.
const TKVTableDef *gFindTableDefinitionBySheet(int aSheetNumber);
