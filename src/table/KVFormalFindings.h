#pragma once

#include <QString>

#include <functional>
#include <vector>

// One finding of a table's formal checks: the cell it concerns (virtual
// coordinates of the checked table), the catalog message (base 30000) and
// the text the user reads.
struct TKVFormalFinding {
    int Col = 0;
    int Row = 0;
    int MessageNumber = 0;
    QString Text;
};

// Receives each finding as the check meets it. Returning false ends the run
// (the user chose Abort); the window asks, the command-line checker collects.
using TKVFormalFindingSink = std::function<bool(const TKVFormalFinding &)>;

// Thrown when the sink ends a run; a table's check run catches it and
// reports the run as not completed.
struct TKVFormalCheckAborted {};

// One check of a table: its title (catalog message, base 30000), whether
// the project settings switch it on, and its rule, which hands every
// finding to the sink it is given.
struct TKVFormalCheck {
    int TitleMessage = 0;
    bool SwitchedOn = true;
    std::function<void(const TKVFormalFindingSink &aSink)> Run;
};

// How one check of a run went: whether it ran and how many findings it had.
struct TKVFormalCheckOutcome {
    int TitleMessage = 0;
    bool Ran = false;
    int Findings = 0;
};
using TKVFormalCheckOutcomes = std::vector<TKVFormalCheckOutcome>;

// Runs the checks in order, those switched off only with aAllChecks, and
// records how each went in aOutcomes (switched-off ones as not run). False
// when the sink ended the run; aOutcomes then holds the checks up to it.
bool gRunFormalCheckList(const std::vector<TKVFormalCheck> &aChecks, const TKVFormalFindingSink &aSink,
                         bool aAllChecks, TKVFormalCheckOutcomes &aOutcomes);

// The summary the user reads after a run: one line per check, each led by
// a line break, with the check's title and its own result (no finding, the
// number of findings, or switched off).
QString gFormalCheckSummary(const TKVFormalCheckOutcomes &aOutcomes);
