// Module architecture: formal checks of the module rows against the IO list.
#include "src/engineering/FModules.h"

#include "src/engineering/FIOList.h"
#include "src/settings/KVMessages.h"

#include <QHash>
#include <QSet>

bool TfrmModule::RunFormalChecks(const TKVFormalFindingSink &aSink, QString &aSummary)
{
    ClearFormalCheckMarks();
    auto line = [&aSummary](int aTitle) {
        aSummary += QStringLiteral("\n") + gLoadMessage(aTitle, 30000) + gLoadMessage(7408, 30000);
    };
    // The IO list's symbols of each section; without an IO list nothing is
    // listed, so every signal line would be reported: the check is left out.
    TfrmIOList *io = IOList();
    QSet<QString> listed[2];
    if (io) {
        for (const TModuleSignalSource source : {msInput, msOutput}) {
            QStringList symbols;
            io->GetModuleSignalSymbols(source, symbols);
            for (const QString &s : std::as_const(symbols))
                listed[source].insert(s.trimmed());
        }
    }
    try {
        QHash<QString, int> firstRowOfInstance;
        for (int r = FRowFirstX; r <= FRowLastX; ++r) {
            if (!IsModuleRow(r) || !IsRowActive(r))
                continue;
            const QString id = GetCellOrEmpty(FColNr, r).trimmed();
            const int col = SignalColumnOf(r);
            if (io && col > 0) {
                for (const QString &raw : gCellLines(GetCellOrEmpty(col, r))) {
                    const QString symbol = raw.trimmed();
                    if (!symbol.isEmpty() && !listed[SourceOf(r)].contains(symbol))
                        ReportFormalFinding(aSink, {col, r, 6604, gLoadMessage(6604, 30000, {symbol, id})});
                }
            }
            const QString instance = GetCellOrEmpty(FColInstanceName, r).trimmed();
            if (FColInstanceName > 0 && !instance.isEmpty()) {
                const auto first = firstRowOfInstance.constFind(instance);
                if (first == firstRowOfInstance.constEnd())
                    firstRowOfInstance.insert(instance, r);
                else
                    ReportFormalFinding(aSink, {FColInstanceName, r, 6605,
                                                gLoadMessage(6605, 30000, {instance, GetCellOrEmpty(FColNr, *first).trimmed(), id})});
            }
        }
        if (io)
            line(6606);
        line(6607);
    } catch (const TKVFormalCheckAborted &) {
        return false;
    }
    return true;
}
