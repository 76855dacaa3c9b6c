#pragma once

#include "src/logic/CEMatrixUpdatePlan.h"

#include <QString>

#include <vector>

class TfrmCEMatrix;

// A logic cell of the matrix that cannot stand as a condition, or that names
// a signal the IO list or the module architecture no longer offers.
struct TLogicCellFinding {
    int Col = 0;
    int Row = 0;
    int MessageNumber = 0; // base 30000: 2801/2806 for the syntax; 0 for a reference
    QString Text;
};

// Every output cell of the numbered rows: the editor's syntax check, then
// each identifier looked up through aSources.
std::vector<TLogicCellFinding> gCheckLogicCells(const TfrmCEMatrix &aMatrix, const TCEMatrixSources &aSources);
