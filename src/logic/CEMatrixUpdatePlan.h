#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The update of the cause and effect matrix as a plan: what the matrix holds
// and what A1, the IO list and the module architecture say go in; what must
// change comes out, computed in time linear in the matrix's size (each
// source indexed once, each logic cell parsed once). The window applies the
// plan in one pass; the command line shows it without applying it.

// One cause row from the first content row on.
struct TCEMatrixRow {
    int Row = 0;
    QString Nr;
    bool Numbered = false;
    QString SFNr, Prio, OpMode, Name, SFK;
};

// One signal column of a block (comment columns left out).
struct TCEMatrixColumn {
    int Col = 0;
    QString Title;
    QString Signal; // the signal row's text
};

// An output cell of a numbered row.
struct TCEMatrixLogicCell {
    int Col = 0;
    int Row = 0;
    QString Text;
};

struct TCEMatrixState {
    std::vector<TCEMatrixRow> Rows;
    std::vector<TCEMatrixColumn> Inputs, Outputs;
    // The blocks' column ranges including their comment columns; 0 when the
    // block does not exist.
    int FirstIN = 0, LastIN = 0, FirstOUT = 0, LastOUT = 0;
    // A new input block starts right of Test, a new output block right of
    // the SF name.
    int ColTest = 0, ColSFName = 0;
    std::vector<TCEMatrixLogicCell> LogicCells;
    // Row identifiers by row, for the report ("C4").
    std::function<QString(int aRow)> NrOf;
};

// A module output as the logic can name it: the bare output and, when the
// module has an instance name, "instance.output".
struct TModuleOutputReading {
    QString Bare;
    QString WithInstance;
};

struct TCEMatrixSources {
    // A1's active safety functions (false: A1 could not deliver them).
    bool SFRead = false;
    QStringList SFNrs, SFPrios, SFOpModes, SFNames, SFKs;
    // The IO list's sections taking part in the matrix.
    bool InRead = false, OutRead = false;
    QStringList InIds, InSignals, OutIds, OutSignals;
    // The current symbol of an IO signal; false and the reason when the
    // signal is missing or inactive.
    std::function<bool(const QString &aId, QString &aSymbolOrReason)> IOSymbol;
    // The same for a module with one output. A module with several outputs
    // gives false, no reason and its outputs in aReadings.
    std::function<bool(const QString &aId, QString &aSymbolOrReason, std::vector<TModuleOutputReading> &aReadings)>
        ModuleSymbol;
    // Whether module outputs are written with their instance name.
    bool AddInstanceNameToOutput = false;
};

struct TCEMatrixColumnInsert {
    int BeforeCol = 0; // the new column goes left of this one (after the shift of earlier inserts: none)
    QString Id;
    QString Signal;
    bool Underline = false; // bold always; underlined too
};

struct TCEMatrixBlockPlan {
    bool Failed = false;                              // the IO list could not deliver
    std::vector<int> GoneCols;                        // titles stay red
    std::vector<std::pair<int, QString>> SignalRewrites; // row-1 text overwritten, yellow
    std::vector<TCEMatrixColumnInsert> Inserts;       // in order of BeforeCol, then of insertion
    bool Changed = false;
};

struct TCEMatrixRowChange {
    int Row = 0;
    // Overwritten cells, by role: 0 prio, 1 operating mode, 2 name, 3 SFK.
    std::vector<std::pair<int, QString>> Cells;
};

struct TCEMatrixLogicChange {
    int Col = 0; // before any column insert
    int Row = 0;
    QString Text;        // the new cell text
    bool TextChanged = false;
    QStringList Notes;   // lines the report lists for this cell
};

struct TCEMatrixUpdatePlan {
    bool SFFailed = false;
    std::vector<int> GoneRows;           // SF rows whose function is gone: Nr red
    std::vector<TCEMatrixRowChange> ChangedRows;
    std::vector<int> NewRows;            // indexes into the sources' SF lists
    bool SFChanged = false;
    TCEMatrixBlockPlan Inputs, Outputs;
    std::vector<TCEMatrixLogicChange> LogicChanges;
    bool LogicChanged = false;
};

// Roles of TCEMatrixRowChange::Cells.
enum : int { ecrPrio = 0, ecrOpMode = 1, ecrName = 2, ecrSFK = 3 };

// The key an SF number is matched by: trimmed, up to the first blank, at
// most 100 characters ("SF1" never matches "SF10").
QString gCEMatrixSFKey(const QString &aSFNr);

TCEMatrixUpdatePlan gPlanCEMatrixUpdate(const TCEMatrixState &aState, const TCEMatrixSources &aSources);

// The logic step for one cell: its lines with references brought to the
// current symbols. Empty notes and no change when nothing is to do.
TCEMatrixLogicChange gPlanLogicCell(const TCEMatrixLogicCell &aCell, const TCEMatrixSources &aSources,
                                    const QString &aColTitle, const QString &aRowNr);
