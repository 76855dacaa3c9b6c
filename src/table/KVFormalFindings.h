#pragma once

#include <QString>

#include <functional>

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
