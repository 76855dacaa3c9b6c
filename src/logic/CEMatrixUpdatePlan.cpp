#include "src/logic/CEMatrixUpdatePlan.h"

#include "src/settings/KVMessages.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace {

constexpr int cMessageBase = 30000;

// The number of a block title ("I12" → 12); -1 for a title without one.
int TitleNumber(const QString &aTitle)
{
    int i = 0;
    while (i < aTitle.size() && aTitle.at(i).isLetter())
        ++i;
    bool ok = false;
    const int n = aTitle.mid(i).toInt(&ok);
    return ok && i > 0 && i < aTitle.size() ? n : -1;
}

// ----- Safety functions -----------------------------------------------------------------------

void PlanSafetyFunctions(const TCEMatrixState &aState, const TCEMatrixSources &aSources, TCEMatrixUpdatePlan &aPlan)
{
    if (!aSources.SFRead) {
        aPlan.SFFailed = true;
        return;
    }
    QHash<QString, const TCEMatrixRow *> rowsByKey;
    for (const TCEMatrixRow &row : aState.Rows) {
        if (!row.Numbered)
            continue;
        const QString key = gCEMatrixSFKey(row.SFNr);
        if (!key.isEmpty() && !rowsByKey.contains(key))
            rowsByKey.insert(key, &row);
    }
    QSet<int> found;
    for (qsizetype i = 0; i < aSources.SFNrs.size(); ++i) {
        const TCEMatrixRow *row = rowsByKey.value(gCEMatrixSFKey(aSources.SFNrs.at(i)), nullptr);
        if (!row) {
            aPlan.NewRows.push_back(int(i));
            aPlan.SFChanged = true;
            continue;
        }
        found.insert(row->Row);
        TCEMatrixRowChange change;
        change.Row = row->Row;
        auto compare = [&](int aRole, const QString &aNow, const QString &aWanted) {
            if (aNow != aWanted)
                change.Cells.emplace_back(aRole, aWanted);
        };
        compare(ecrPrio, row->Prio.trimmed(), aSources.SFPrios.value(i).trimmed());
        compare(ecrOpMode, row->OpMode.trimmed(), aSources.SFOpModes.value(i).trimmed());
        compare(ecrName, row->Name, aSources.SFNames.value(i));
        compare(ecrSFK, row->SFK, aSources.SFKs.value(i));
        if (!change.Cells.empty()) {
            aPlan.ChangedRows.push_back(std::move(change));
            aPlan.SFChanged = true;
        }
    }
    // A row whose function is gone keeps its red number; test rows and rows
    // without an SF number never do.
    for (const TCEMatrixRow &row : aState.Rows)
        if (!found.contains(row.Row) && row.SFNr.trimmed().startsWith(QLatin1String("SF"))) {
            aPlan.GoneRows.push_back(row.Row);
            aPlan.SFChanged = true;
        }
}

// ----- Signal columns -------------------------------------------------------------------------

void PlanBlock(const std::vector<TCEMatrixColumn> &aColumns, int aBlockEnd, int aNewBlockAt, bool aRead,
               const QStringList &aIds, const QStringList &aSignals, bool aOutputs, TCEMatrixBlockPlan &aPlan)
{
    if (!aRead) {
        aPlan.Failed = true;
        return;
    }
    QHash<QString, const TCEMatrixColumn *> byTitle;
    for (const TCEMatrixColumn &c : aColumns)
        if (!byTitle.contains(c.Title))
            byTitle.insert(c.Title, &c);

    // The block as it will be, in order: existing columns (Col > 0) and new
    // ones (Col 0), each with its title number.
    struct TSlot {
        int Col;
        int Number;
        int Insert; // index into aPlan.Inserts for a new column
    };
    std::vector<TSlot> model;
    model.reserve(aColumns.size() + size_t(aIds.size()));
    for (const TCEMatrixColumn &c : aColumns)
        model.push_back({c.Col, TitleNumber(c.Title), -1});

    QSet<int> present;
    std::vector<TCEMatrixColumnInsert> inserts;
    std::vector<size_t> insertAt;
    for (qsizetype i = 0; i < aIds.size(); ++i) {
        const QString id = aIds.at(i).trimmed();
        const QString signal = aSignals.value(i);
        if (const TCEMatrixColumn *c = byTitle.value(id, nullptr)) {
            present.insert(c->Col);
            if (c->Signal != signal) {
                aPlan.SignalRewrites.emplace_back(c->Col, signal);
                aPlan.Changed = true;
            }
            continue;
        }
        // In identifier order: before the first column with a higher
        // number; at the end when none has one or a title without number
        // comes first.
        const int number = TitleNumber(id);
        size_t pos = model.size();
        for (size_t k = 0; k < model.size(); ++k) {
            if (model[k].Number < 0)
                break;
            if (number >= 0 && model[k].Number > number) {
                pos = k;
                break;
            }
        }
        TCEMatrixColumnInsert insert;
        insert.Id = id;
        insert.Signal = signal;
        // A column that opens the block is underlined; so is every output.
        insert.Underline = aOutputs || pos == 0;
        model.insert(model.begin() + qsizetype(pos), TSlot{0, number, int(inserts.size())});
        inserts.push_back(insert);
        aPlan.Changed = true;
    }
    // A new column goes in front of the next existing column of the block,
    // or at the block's end.
    int nextExisting = aColumns.empty() ? aNewBlockAt : aBlockEnd + 1;
    std::vector<TCEMatrixColumnInsert> ordered;
    for (auto it = model.rbegin(); it != model.rend(); ++it) {
        if (it->Col > 0) {
            nextExisting = it->Col;
            continue;
        }
        TCEMatrixColumnInsert insert = inserts[size_t(it->Insert)];
        insert.BeforeCol = nextExisting;
        ordered.push_back(insert);
    }
    std::reverse(ordered.begin(), ordered.end());
    aPlan.Inserts = std::move(ordered);

    for (const TCEMatrixColumn &c : aColumns)
        if (!present.contains(c.Col)) {
            aPlan.GoneCols.push_back(c.Col);
            aPlan.Changed = true;
        }
}

// ----- Logic ----------------------------------------------------------------------------------

// Where a line refers to a signal: the kind and the identifier's bounds.
struct TReference {
    bool Module = false;
    QString Id;
    qsizetype Close = -1; // position of "*)"
};

bool FindReference(const QString &aLine, TReference &aRef)
{
    static const struct {
        const char *Marker;
        bool Module;
    } cMarkers[] = {{"(*IM", true}, {"(*I", false}, {"(*OM", true}, {"(*O", false}};
    for (const auto &m : cMarkers) {
        const qsizetype at = aLine.indexOf(QLatin1String(m.Marker));
        if (at < 0)
            continue;
        const qsizetype close = aLine.indexOf(QLatin1String("*)"), at + 2);
        if (close < 0)
            return false;
        aRef.Module = m.Module;
        aRef.Id = aLine.mid(at + 2, close - at - 2).trimmed();
        aRef.Close = close;
        return true;
    }
    return false;
}

// A symbol is written into one token line: no line break may split it.
QString OneLine(const QString &aText)
{
    QString s = aText.trimmed();
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

} // namespace

QString gCEMatrixSFKey(const QString &aSFNr)
{
    QString key = aSFNr.trimmed();
    const qsizetype blank = key.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        key.truncate(blank);
    return key.left(100);
}

TCEMatrixLogicChange gPlanLogicCell(const TCEMatrixLogicCell &aCell, const TCEMatrixSources &aSources,
                                    const QString &aColTitle, const QString &aRowNr)
{
    TCEMatrixLogicChange change;
    change.Col = aCell.Col;
    change.Row = aCell.Row;
    static const QRegularExpression cBreaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = aCell.Text.split(cBreaks);
    for (QString &line : lines) {
        TReference ref;
        if (!FindReference(line, ref))
            continue;
        const QString now = line.mid(ref.Close + 2).trimmed();
        QString symbol;
        bool ok = false;
        std::vector<TModuleOutputReading> readings;
        if (ref.Module) {
            ok = aSources.ModuleSymbol && aSources.ModuleSymbol(ref.Id, symbol, readings);
            if (!ok && !readings.empty()) {
                // Several outputs: the line keeps the output it names, in
                // the reading the settings ask for.
                for (const TModuleOutputReading &r : readings)
                    if (now == r.Bare || (!r.WithInstance.isEmpty() && now == r.WithInstance)) {
                        symbol = aSources.AddInstanceNameToOutput && !r.WithInstance.isEmpty() ? r.WithInstance : r.Bare;
                        ok = true;
                        break;
                    }
                if (!ok) {
                    change.Notes << gLoadMessage(4044, cMessageBase, {aColTitle, aRowNr, line.trimmed(), ref.Id});
                    continue;
                }
            }
        } else {
            ok = aSources.IOSymbol && aSources.IOSymbol(ref.Id, symbol);
        }
        if (!ok) {
            // The line keeps what it says; the reason goes to the report.
            change.Notes << gLoadMessage(4043, cMessageBase, {aColTitle, aRowNr, OneLine(symbol)});
            continue;
        }
        symbol = OneLine(symbol);
        if (symbol == now)
            continue;
        QString follower = line.mid(ref.Close + 2, 1);
        if (follower.isEmpty() || follower == QLatin1String("\t"))
            follower = QStringLiteral(" ");
        line = line.left(ref.Close + 2) + follower + symbol;
        change.TextChanged = true;
    }
    if (change.TextChanged) {
        change.Text = lines.join(QStringLiteral("\r\n"));
        change.Notes.prepend(gLoadMessage(4034, cMessageBase, {aColTitle, aRowNr}));
    } else {
        change.Text = aCell.Text;
    }
    return change;
}

TCEMatrixUpdatePlan gPlanCEMatrixUpdate(const TCEMatrixState &aState, const TCEMatrixSources &aSources)
{
    TCEMatrixUpdatePlan plan;
    PlanSafetyFunctions(aState, aSources, plan);
    PlanBlock(aState.Inputs, aState.LastIN, aState.ColTest + 1, aSources.InRead, aSources.InIds, aSources.InSignals,
              false, plan.Inputs);
    // A new output block starts right of the SF name, or of a new input
    // block that lies there: the inserts keep their order at that place.
    PlanBlock(aState.Outputs, aState.LastOUT, aState.ColSFName + 1, aSources.OutRead, aSources.OutIds,
              aSources.OutSignals, true, plan.Outputs);

    QHash<int, QString> titles;
    for (const TCEMatrixColumn &c : aState.Outputs)
        titles.insert(c.Col, c.Title);
    for (const TCEMatrixLogicCell &cell : aState.LogicCells) {
        TCEMatrixLogicChange change = gPlanLogicCell(cell, aSources, titles.value(cell.Col),
                                                     aState.NrOf ? aState.NrOf(cell.Row) : QString());
        if (change.TextChanged || !change.Notes.isEmpty()) {
            plan.LogicChanged = plan.LogicChanged || change.TextChanged;
            plan.LogicChanges.push_back(std::move(change));
        }
    }
    return plan;
}
