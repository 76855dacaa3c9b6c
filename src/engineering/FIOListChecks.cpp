// IO list: the formal checks of the signals (duplicates; name, symbol and
// address given; data type given), each switched in the project settings.
#include "src/engineering/FIOList.h"

#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"

#include <QHash>

#include <algorithm>
#include <tuple>

void TfrmIOList::btnIOListFormalChecksClick()
{
    RunFormalChecksAsking([this](const TKVFormalFindingSink &aSink, TKVFormalCheckOutcomes &aOutcomes) {
        return RunFormalChecks(aSink, aOutcomes);
    }, 5206, 5208, true);
}

bool TfrmIOList::RunFormalChecks(const TKVFormalFindingSink &aSink, TKVFormalCheckOutcomes &aOutcomes,
                                 bool aAllChecks)
{
    // Findings of an earlier run go first.
    ClearFormalCheckMarks();

    // The active signals of both sections, in table order.
    std::vector<int> rows;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if ((IsInInputSection(r) || IsInOutputSection(r)) && IsIORow(r) && IsRowActive(r))
            rows.push_back(r);

    auto report = [this](const TKVFormalFindingSink &aCheckSink, int aCol, int aRow, int aMessage,
                         const QString &aIdentifier) {
        ReportFormalFinding(aCheckSink,
                            {aCol, aRow, aMessage, gLoadMessage(aMessage, 30000) + QLatin1Char(' ') + aIdentifier});
    };
    auto cell = [this](int aCol, int aRow) { return GetCell(aCol, aRow).trimmed(); };

    const TKVIniMgr &ini = gKVIniMgr();
    const std::vector<TKVFormalCheck> checks = {
        {5209, ini.Check_IO_NoDuplicatesInVariables(),
         [&](const TKVFormalFindingSink &s) {
             // Every pair of rows A before B with an equal symbol, address or
             // name, reported on B in the order A, B, column. Rows are grouped
             // by value first, so a long list costs no more than its pairs.
             struct TPair {
                 std::size_t A, B;
                 int Kind; // 0 symbol, 1 address, 2 name
                 bool operator<(const TPair &o) const { return std::tie(A, B, Kind) < std::tie(o.A, o.B, o.Kind); }
             };
             const int kinds[] = {FColSymbol, FColAddress, FColName};
             std::vector<TPair> pairs;
             for (int k = 0; k < 3; ++k) {
                 QHash<QString, std::vector<std::size_t>> groups;
                 for (std::size_t i = 0; i < rows.size(); ++i) {
                     const QString value = cell(kinds[k], rows[i]);
                     if (!value.isEmpty() && !(k == 0 && value == cInactiveMark))
                         groups[value].push_back(i);
                 }
                 for (const std::vector<std::size_t> &g : std::as_const(groups))
                     for (std::size_t a = 0; a < g.size(); ++a)
                         for (std::size_t b = a + 1; b < g.size(); ++b)
                             pairs.push_back({g[a], g[b], k});
             }
             std::sort(pairs.begin(), pairs.end());
             for (const TPair &p : pairs)
                 report(s, kinds[p.Kind], rows[p.B], 5203, RowIdentifier(rows[p.A]));
         }},
        {5210, ini.Check_IO_VariablesWithNameAddress(),
         [&](const TKVFormalFindingSink &s) {
             for (const int r : rows) {
                 if (cell(FColName, r).isEmpty())
                     report(s, FColName, r, 5204, RowIdentifier(r));
                 if (cell(FColSymbol, r).isEmpty())
                     report(s, FColSymbol, r, 5205, RowIdentifier(r));
                 if (cell(FColAddress, r).isEmpty())
                     report(s, FColAddress, r, 5207, RowIdentifier(r));
             }
         }},
        {5216, ini.Check_IO_VariablesWithDataType(),
         [&](const TKVFormalFindingSink &s) {
             for (const int r : rows)
                 if (cell(FColDataType, r).isEmpty())
                     report(s, FColDataType, r, 5217, RowIdentifier(r));
         }},
    };
    return gRunFormalCheckList(checks, aSink, aAllChecks, aOutcomes);
}
