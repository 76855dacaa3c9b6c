// The safety function table A1: the formal checks of the table, each switched
// on or off in the project settings. Only active SF rows take part; user
// columns and the comment columns inside the Q and B blocks are no Q or B
// columns and are not checked.
#include "src/engineering/FSFTable.h"

#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"

#include <QHash>

#include <functional>

namespace {

// A and ZA count as switch-off codes and E and ZE as switch-on codes; any other value, including
// an empty cell, is neither, so check 1 looks only at these four when it searches for conflicts.
bool IsOffCode(const QString &aValue) { return aValue == QLatin1String("A") || aValue == QLatin1String("ZA"); }
bool IsOnCode(const QString &aValue) { return aValue == QLatin1String("E") || aValue == QLatin1String("ZE"); }

} // namespace

// RunFormalChecks is handed over as a callback, so RunFormalChecksAsking decides when the checks
// run and this table supplies only its list; the numeric arguments are passed through unchanged.
bool TfrmSFTable::DoFormalChecks()
{
    return RunFormalChecksAsking([this](const TKVFormalFindingSink &aSink, TKVFormalCheckOutcomes &aOutcomes) {
        return RunFormalChecks(aSink, aOutcomes);
    }, 2410, 2414, false);
}

bool TfrmSFTable::RunFormalChecks(const TKVFormalFindingSink &aSink, TKVFormalCheckOutcomes &aOutcomes,
                                  bool aAllChecks)
{
    // Marks from an earlier run are cleared before any check colours cells again.
    ClearFormalCheckMarks();

    // Each finding carries its column, its row, its message number and the text loaded for that
    // number with its arguments.
    auto finding = [this](const TKVFormalFindingSink &aCheckSink, int aCol, int aRow, int aMessage,
                          const TKVArgs &aArgs) {
        ReportFormalFinding(aCheckSink, {aCol, aRow, aMessage, gLoadMessage(aMessage, 30000, aArgs)});
    };
    // The rows are collected once, in ascending order, and every check walks this list, so
    // inactive rows and non-SF rows are never coloured or reported.
    std::vector<int> rows;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (IsSFRow(r) && IsRowActive(r))
            rows.push_back(r);
    // All three helpers trim, so a cell holding only blanks counts as empty and " Q " counts as
    // "Q".
    auto title = [this](int aCol) { return GetCell(aCol, FRowTitle).trimmed(); };
    auto value = [this](int aCol, int aRow) { return GetCell(aCol, aRow).trimmed(); };
    auto nr = [this](int aRow) { return GetCell(FColNr, aRow).trimmed(); };

    const TKVIniMgr &ini = gKVIniMgr();
    // Each entry pairs a message number, the switch read from the project settings and the check
    // body; the whole list goes to gRunFormalCheckList together with aAllChecks.
    const std::vector<TKVFormalCheck> checks = {
        // 1. No equipment is switched off by one SF and on by another of the same priority.
        {2444, ini.Check_SF_ProperControlOfActuator(),
         [&](const TKVFormalFindingSink &s) {
             // The c > 0 guard ends the loop at once when the B block has no columns and its first
             // index is 0; IsColBM skips the comment columns inside the block.
             for (int c = FColFirstBM; c > 0 && c <= FColLastBM; ++c) {
                 if (!IsColBM(c))
                     continue;
                 bool used = false;
                 // Priority is compared as text, so only a trimmed cell reading exactly "1" to "5"
                 // belongs to a priority; a row with "01" or a blank priority is neither coloured
                 // nor checked here.
                 for (int prio = 1; prio <= 5; ++prio) {
                     bool off = false, on = false;
                     for (int r : rows) {
                         if (value(FColPrio, r) != QString::number(prio))
                             continue;
                         const QString v = value(c, r);
                         SetCellColor(c, r, v.isEmpty() ? clNone : clLime);
                         used = used || !v.isEmpty();
                         off = off || IsOffCode(v);
                         on = on || IsOnCode(v);
                     }
                     // Example: at priority 2, one row holds "ZA" and another holds "E" in the
                     // same column, so off and on are both true and 2403 is reported with the
                     // column title and "2".
                     if (off && on)
                         finding(s, c, FRowTitle, 2403, {title(c), QString::number(prio)});
                 }
                 // A column that has no entry in any active row of priority 1 to 5 is reported
                 // once, on its title row.
                 if (!used)
                     finding(s, c, FRowTitle, 2404, {title(c)});
             }
         }},
        // 2. A Q column holds "Q" or nothing, and "Q" somewhere.
        {2445, ini.Check_SF_ProperResetElementsPerSF(),
         [&](const TKVFormalFindingSink &s) {
             for (int c = FColFirstQ; c > 0 && c <= FColLastQ; ++c) {
                 if (!IsColQ(c))
                     continue;
                 bool anyQ = false;
                 for (int r : rows) {
                     const QString v = value(c, r);
                     // Only an exact "Q" is valid. Any other non-empty value is reported at its
                     // own cell, and a column that has no "Q" at all is reported afterwards on its
                     // title row.
                     if (v == QLatin1String("Q")) {
                         SetCellColor(c, r, clLime);
                         anyQ = true;
                     } else if (v.isEmpty()) {
                         SetCellColor(c, r, clNone);
                     } else {
                         finding(s, c, r, 2413, {title(c)});
                     }
                 }
                 if (!anyQ)
                     finding(s, c, FRowTitle, 2412, {title(c)});
             }
         }},
        // 3. A Q column does not mix "Q" with other values.
        {2446, ini.Check_SF_ProperResetElementsPerColumn(),
         [&](const TKVFormalFindingSink &s) {
             for (int c = FColFirstQ; c > 0 && c <= FColLastQ; ++c) {
                 if (!IsColQ(c))
                     continue;
                 bool anyQ = false, other = false;
                 for (int r : rows) {
                     const QString v = value(c, r);
                     anyQ = anyQ || v == QLatin1String("Q");
                     other = other || (!v.isEmpty() && v != QLatin1String("Q"));
                 }
                 // Example: one row holds "Q" and another holds "x", so both flags are true and
                 // 2405 is reported once for the column.
                 if (anyQ && other)
                     finding(s, c, FRowTitle, 2405, {title(c)});
             }
         }},
        // 4. Exactly one kind of reset per SF.
        {2447, ini.Check_SF_OnlyOneResetElementPerSF(),
         [&](const TKVFormalFindingSink &s) {
             for (int r : rows) {
                 const bool self = value(FColSelfQuit, r) == QLatin1String("X");
                 const bool none = value(FColNoQuit, r) == QLatin1String("X");
                 SetCellColor(FColSelfQuit, r, self ? clLime : clNone);
                 SetCellColor(FColNoQuit, r, none ? clLime : clNone);
                 bool button = false;
                 // The loop stops at the first "Q" because each pass overwrites button; without
                 // the !button condition, a later column without "Q" would set it back to false.
                 for (int c = FColFirstQ; c > 0 && c <= FColLastQ && !button; ++c)
                     button = IsColQ(c) && value(c, r) == QLatin1String("Q");
                 // A row may get up to three 2406 findings when all three reset kinds are set. The
                 // self-reset cell turns light red only for the self-and-none pair.
                 if (self && none) {
                     SetCellColor(FColSelfQuit, r, clLightRed);
                     finding(s, FColNoQuit, r, 2406, {nr(r)});
                 }
                 if (button && none)
                     finding(s, FColNoQuit, r, 2406, {nr(r)});
                 if (button && self)
                     finding(s, FColSelfQuit, r, 2406, {nr(r)});
                 if (!self && !none && !button)
                     finding(s, FColNr, r, 2407, {nr(r)});
             }
         }},
        // 5. Every SF complete, controlling equipment, and numbered once.
        {2448, ini.Check_SF_PropertiesComplete(),
         [&](const TKVFormalFindingSink &s) {
             // Rows are grouped by their trimmed number, and empty numbers form a group as well.
             QHash<QString, std::vector<int>> rowsOfNr;
             for (int r : rows)
                 rowsOfNr[nr(r)].push_back(r);
             for (int r : rows) {
                 bool complete = true;
                 for (int c : {FColNr, FColName, FColGuardName, FColGuardBMK, FColReacTime, FColPrio, FColOpMode,
                               FColPLr})
                     complete = complete && !value(c, r).isEmpty();
                 if (!complete)
                     finding(s, FColNr, r, 2408, {nr(r)});
                 // This check runs only when the B block exists.
                 if (FColFirstBM > 0) {
                     bool controls = false;
                     for (int c = FColFirstBM; c <= FColLastBM && !controls; ++c)
                         controls = IsColBM(c) && !value(c, r).isEmpty();
                     if (!controls)
                         finding(s, FColNr, r, 2415, {nr(r)});
                 }
                 // Each duplicate is reported from both sides. Example: rows 5 and 9 are both
                 // numbered "3", so row 5 gets a finding naming row 9's number and row 9 one
                 // naming row 5's; three rows sharing a number get two findings each.
                 for (int other : rowsOfNr.value(nr(r)))
                     if (other != r)
                         finding(s, FColNr, r, 2409, {nr(other), nr(r)});
             }
         }},
    };
    return gRunFormalCheckList(checks, aSink, aAllChecks, aOutcomes);
}
