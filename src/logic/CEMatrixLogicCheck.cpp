/*
 * Walks each numbered row from FRowFirstX to FRowLastX and each column from SignalColumns(true),
 * skipping blank cells. For every other cell it records a syntax finding and any identifier that
 * the sources no longer resolve, keeping row-then-column order.
 */
#include "src/logic/CEMatrixLogicCheck.h"

#include "src/logic/FCEMatrix.h"
#include "src/logic/LogicExpression.h"
#include "src/settings/KVMessages.h"

std::vector<TLogicCellFinding> gCheckLogicCells(const TfrmCEMatrix &aMatrix, const TCEMatrixSources &aSources)
{
    std::vector<TLogicCellFinding> findings;
    for (int r = aMatrix.FRowFirstX; r <= aMatrix.FRowLastX; ++r) {
        if (!aMatrix.IsNumberedRow(r))
            continue;
        for (int c : aMatrix.SignalColumns(true)) {
            const QString cell = aMatrix.GetCellOrEmpty(c, r);
            if (cell.trimmed().isEmpty())
                continue;
            const QStringList lines = gNormalizeLogicLines(cell);
            if (const auto f = CheckLogicSyntax(lines, aMatrix.IsSFRow(r))) {
                // Message 2801 takes no arguments; 2806 gets the failing line's number and that
                // line's text, which value() makes empty when the number is out of range.
                const QString text = f->Message == 2801
                                         ? gLoadMessage(2801, 30000)
                                         : gLoadMessage(2806, 30000, {f->Line, lines.value(f->Line)});
                findings.push_back({c, r, f->Message, text});
            }
            // Identifiers are checked even after a syntax finding, so one cell can yield several
            // findings.
            for (const QString &id : gLogicIdentifiers(cell)) {
                QString reason;
                std::vector<TModuleOutputReading> readings;
                const bool module = id.startsWith(QLatin1String("IM")) || id.startsWith(QLatin1String("OM"));
                // When a lookup function is not set, the identifier counts as not found and the
                // reason stays empty.
                const bool found = module ? (aSources.ModuleSymbol && aSources.ModuleSymbol(id, reason, readings))
                                          : (aSources.IOSymbol && aSources.IOSymbol(id, reason));
                // A module with several outputs is there; the line names one.
                if (!found && readings.empty())
                    findings.push_back({c, r, 0, reason});
            }
        }
    }
    return findings;
}
