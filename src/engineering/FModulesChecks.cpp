// Module architecture: formal checks of the module rows against the IO list.
#include "src/engineering/FModules.h"

#include "src/engineering/FIOList.h"
#include "src/settings/KVMessages.h"

#include <QHash>
#include <QSet>

bool TfrmModule::RunFormalChecks(const TKVFormalFindingSink &aSink, TKVFormalCheckOutcomes &aOutcomes, bool aAllChecks)
{
    // Marks from an earlier run are cleared before any check reports.
    ClearFormalCheckMarks();
    // The active module rows, in table order.
    std::vector<int> rows;
    // Only active module rows are checked, and findings follow table order.
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (IsModuleRow(r) && IsRowActive(r))
            rows.push_back(r);
    auto id = [this](int aRow) { return GetCellOrEmpty(FColNr, aRow).trimmed(); };

    // Without an IO list nothing is listed and every signal line would be
    // reported: that check is then no check at all and is left out.
    TfrmIOList *io = IOList();
    std::vector<TKVFormalCheck> checks;
    if (io) {
        // Collects the IO list's symbols for each section, trimmed. Then each non-empty trimmed
        // line of a row's signal cell that is not a symbol of the row's own section is reported as
        // 6604, with the row's identifier.
        checks.push_back({6606, true, [&](const TKVFormalFindingSink &s) {
                              QSet<QString> listed[2];
                              for (const TModuleSignalSource source : {msInput, msOutput}) {
                                  QStringList symbols;
                                  io->GetModuleSignalSymbols(source, symbols);
                                  for (const QString &symbol : std::as_const(symbols))
                                      listed[source].insert(symbol.trimmed());
                              }
                              for (const int r : rows) {
                                  const int col = SignalColumnOf(r);
                                  if (col <= 0)
                                      continue;
                                  for (const QString &raw : gCellLines(GetCellOrEmpty(col, r))) {
                                      const QString symbol = raw.trimmed();
                                      if (!symbol.isEmpty() && !listed[SourceOf(r)].contains(symbol))
                                          ReportFormalFinding(s, {col, r, 6604, gLoadMessage(6604, 30000, {symbol, id(r)})});
                                  }
                              }
                          }});
    }
    // Skipped when the table has no instance-name column. Empty names are ignored.
    checks.push_back({6607, true, [&](const TKVFormalFindingSink &s) {
                          if (FColInstanceName <= 0)
                              return;
                          QHash<QString, int> firstRow;
                          for (const int r : rows) {
                              const QString instance = GetCellOrEmpty(FColInstanceName, r).trimmed();
                              if (instance.isEmpty())
                                  continue;
                              // The first row of each name is remembered, and every later row with
                              // that name is reported against it. For example, with "X" in IM1,
                              // IM3 and OM2, both IM3 and OM2 are reported, each against IM1.
                              const auto first = firstRow.constFind(instance);
                              if (first == firstRow.constEnd())
                                  firstRow.insert(instance, r);
                              else
                                  ReportFormalFinding(s, {FColInstanceName, r, 6605,
                                                          gLoadMessage(6605, 30000, {instance, id(*first), id(r)})});
                          }
                      }});
    // The outcomes of the checks come back in aOutcomes, and aAllChecks is passed through
    // unchanged.
    return gRunFormalCheckList(checks, aSink, aAllChecks, aOutcomes);
}
