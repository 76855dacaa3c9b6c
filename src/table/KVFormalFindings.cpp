/*
 * Runs a table's formal checks in turn, each through a counting wrapper around the caller's sink,
 * and turns the recorded outcomes into the text shown after the run.
 */
#include "src/table/KVFormalFindings.h"

#include "src/settings/KVMessages.h"

bool gRunFormalCheckList(const std::vector<TKVFormalCheck> &aChecks, const TKVFormalFindingSink &aSink,
                         bool aAllChecks, TKVFormalCheckOutcomes &aOutcomes)
{
    aOutcomes.clear();
    for (const TKVFormalCheck &check : aChecks) {
        // The outcome is recorded before the check runs, so an aborted check still appears, with
        // its findings counted up to the abort.
        aOutcomes.push_back({check.TitleMessage, check.SwitchedOn || aAllChecks, 0});
        if (!aOutcomes.back().Ran)
            continue;
        int &found = aOutcomes.back().Findings;
        // Each finding is counted before it reaches the sink, and the sink's answer is handed back
        // to the check's rule unchanged.
        const TKVFormalFindingSink counting = [&found, &aSink](const TKVFormalFinding &aFinding) {
            ++found;
            return aSink(aFinding);
        };
        try {
            check.Run(counting);
        } catch (const TKVFormalCheckAborted &) {
            return false;
        }
    }
    return true;
}

QString gFormalCheckSummary(const TKVFormalCheckOutcomes &aOutcomes)
{
    QString summary;
    for (const TKVFormalCheckOutcome &o : aOutcomes) {
        // The message box breaks a line at a carriage return only; the line
        // feed keeps the text readable wherever else it is shown.
        summary += QStringLiteral("\r\n") + gLoadMessage(o.TitleMessage, 30000);
        // The message follows the count: 7409 when not run, 7408 for none, 7482 for one, and 7483
        // with the number filled in, e.g. for 5.
        if (!o.Ran)
            summary += gLoadMessage(7409, 30000);
        else if (o.Findings == 0)
            summary += gLoadMessage(7408, 30000);
        else if (o.Findings == 1)
            summary += gLoadMessage(7482, 30000);
        else
            summary += gLoadMessage(7483, 30000, {o.Findings});
    }
    return summary;
}
