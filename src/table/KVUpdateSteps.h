#pragma once

#include <vector>

// The steps that bring a worksheet of an older workbook up to date. Each
// belongs to the format version it follows and to one worksheet (matched
// exactly); texts A to E are titles (matched exactly against the title row)
// or identifiers (matched against the identifier column), by kind.
enum TKVUpdateKind {
    eukSetCell = 0,           // row B, column A: write E
    eukInsertRowBelow = 1,    // below row B insert a row with identifier D
    eukInsertColRight = 2,    // right of column A insert column C (title yellow)
    eukInsertColLeft = 3,     // left of column A insert column C, rows active
    eukSplitNrPrio = 4,       // "SF3 (2)" in column A becomes "SF3" and "2" in C
    eukRenameCol = 5,         // column A gets title C
    eukProtectSheet = 8,      // requires column A; protect the sheet
    eukStartUserManagement = 9, // role A, password B, name C, company D
    eukSwitchOnToOff = 10     // "ON" after an SF cell becomes "OFF"
};

struct TKVUpdateStep {
    int No;
    const char *Version;
    const char *Worksheet;
    TKVUpdateKind Kind;
    const char *A, *B, *C, *D, *E;
};

const std::vector<TKVUpdateStep> &gUpdateSteps();
