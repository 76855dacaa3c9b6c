#pragma once

#include <QString>

#include <vector>

class TKVGridStore;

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

// The step of the safety function table that older sheets need whatever
// their version: the short-name column, inserted right of the SFK column.
// Between the frame markers of column aIdCol, in the title row after the
// start marker: nothing happens when aShortTitle is already there or
// aSFKTitle or aNameTitle occur more than once; otherwise, when both occur
// and SFK lies left of the name, a column with SFK's width and cell formats
// but empty cells is inserted right of SFK, titled aShortTitle without
// underline. True when the column was inserted.
bool gInsertShortNameColumn(TKVGridStore &aGrid, int aIdCol, const QString &aSFKTitle, const QString &aNameTitle,
                            const QString &aShortTitle);
