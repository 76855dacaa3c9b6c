// "Tabelle aktualisieren" of the cause and effect matrix: what the matrix
// holds and what A1, the IO list and B3 say are read once, the plan is
// computed, and the plan is applied in one pass as one change.
#include "src/logic/FCEMatrix.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "src/common/KVGlobalFunc.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FModules.h"
#include "src/engineering/FSFTable.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVFindTable.h"

#include <QApplication>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

constexpr int cMessageBase = 30000;
// Width set on every inserted signal column.
constexpr int cSignalColWidth = 44;

// Loads texts from the same message range as the other matrix files.
QString Message(int aNumber, const TKVArgs &aArgs = {}) { return gLoadMessage(aNumber, cMessageBase, aArgs); }

} // namespace

// Takes a snapshot for the planner. It holds one entry per row from the first cause row to the
// last, numbered or not; only the number cell is trimmed. Then come the input and output columns
// with trimmed title and signal, then the column bounds.
TCEMatrixState TfrmCEMatrix::ReadState() const
{
    TCEMatrixState state;
    for (int r = cFirstCauseRow; r <= FRowLastX; ++r) {
        TCEMatrixRow row;
        row.Row = r;
        row.Nr = GetCellOrEmpty(FColNr, r).trimmed();
        row.Numbered = IsANr(r);
        row.SFNr = GetCellOrEmpty(FColSFNr, r);
        row.Prio = GetCellOrEmpty(FColSFPrio, r);
        row.OpMode = GetCellOrEmpty(FColOpMode, r);
        row.Name = GetCellOrEmpty(FColSFName, r);
        row.SFK = GetCellOrEmpty(FColSFK, r);
        state.Rows.push_back(row);
    }
    // Inputs are collected first and outputs second; the flag selects which kind SignalColumns
    // returns.
    for (const bool outputs : {false, true})
        for (int c : SignalColumns(outputs))
            (outputs ? state.Outputs : state.Inputs)
                .push_back({c, GetCellOrEmpty(c, FRowTitle).trimmed(), GetCellOrEmpty(c, cRowSignals).trimmed()});
    state.FirstIN = FColFirstIN, state.LastIN = FColLastIN;
    state.FirstOUT = FColFirstOUT, state.LastOUT = FColLastOUT;
    state.ColTest = FColTest;
    state.ColSFName = FColSFName;
    // Logic cells are taken from FRowFirstX rather than cFirstCauseRow, and only from numbered
    // rows in output columns. A cell counts when its text contains "(*".
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsNumberedRow(r))
            continue;
        for (const TCEMatrixColumn &c : state.Outputs) {
            const QString text = GetCellOrEmpty(c.Col, r);
            if (text.contains(QLatin1String("(*")))
                state.LogicCells.push_back({c.Col, r, text});
        }
    }
    // NrOf reads the live grid each time it is called, not the snapshot.
    state.NrOf = [this](int aRow) { return GetCellOrEmpty(FColNr, aRow).trimmed(); };
    return state;
}

// Each source read that throws leaves its flag false and is otherwise ignored. The planner can
// therefore tell a source that failed or is missing from one that is merely empty.
TCEMatrixSources TfrmCEMatrix::ReadSources() const
{
    TCEMatrixSources sources;
    if (const TfrmSFTable *sf = gFindTable<TfrmSFTable>()) {
        try {
            sf->GetSF(sources.SFNrs, sources.SFPrios, sources.SFOpModes, sources.SFNames, sources.SFKs);
            sources.SFRead = true;
        } catch (const EKVError &) {
        }
    }
    const TfrmIOList *io = gFindTable<TfrmIOList>();
    if (io) {
        try {
            io->GetIO(QStringLiteral("I"), sources.InIds, sources.InSignals);
            sources.InRead = true;
        } catch (const EKVError &) {
        }
        try {
            io->GetIO(QStringLiteral("O"), sources.OutIds, sources.OutSignals);
            sources.OutRead = true;
        } catch (const EKVError &) {
        }
    }
    // Without an IO list the lookup fills aSymbol with a message naming the id and reports
    // failure.
    sources.IOSymbol = [io](const QString &aId, QString &aSymbol) {
        if (!io) {
            aSymbol = gLoadMessage(5214, cMessageBase, {aId});
            return false;
        }
        return io->GetSymbol(aId, aSymbol);
    };
    const TfrmModule *modules = gFindTable<TfrmModule>();
    // When the module lookup fails with message 6603 for this id and the module has more than one
    // output reading, the readings are handed back and the symbol is left empty. Any other failure
    // passes its message on as the symbol.
    sources.ModuleSymbol = [modules](const QString &aId, QString &aSymbol, std::vector<TModuleOutputReading> &aReadings) {
        if (!modules) {
            aSymbol = gLoadMessage(6601, cMessageBase, {aId});
            return false;
        }
        QString message;
        if (modules->GetSymbol(aId, aSymbol, &message))
            return true;
        const auto readings = modules->GetOutputReadings(aId);
        if (readings.size() > 1 && message == gLoadMessage(6603, cMessageBase, {aId.trimmed()})) {
            for (const auto &[bare, withInstance] : readings)
                aReadings.push_back({bare, withInstance});
            aSymbol.clear();
        } else {
            aSymbol = message;
        }
        return false;
    };
    sources.AddInstanceNameToOutput = gKVIniMgr().AddInstanceNameToOutput();
    return sources;
}

// Without right 9 nothing is changed and the result is false. The steps run in this order: index
// the other tables, read the sources, plan from a fresh state, apply, mark the compact matrix
// stale, and show the report that apply collected.
bool TfrmCEMatrix::DoUpdateTable()
{
    if (!gCheckRight(9))
        return false;
    // The other tables do not change during the update: each is indexed
    // once, not scanned per lookup.
    TFormKALVORATableAbs *io = gFindTable<TfrmIOList>();
    TFormKALVORATableAbs *modules = gFindTable<TfrmModule>();
    // The batches last for the whole call, so planning and applying both use their indices.
    TRowLookupBatch ioBatch(io);
    TRowLookupBatch moduleBatch(modules);
    const TCEMatrixSources sources = ReadSources();
    // The same sources go to the plan and to apply, because new rows take their cells from them by
    // index.
    const TCEMatrixUpdatePlan plan = gPlanCEMatrixUpdate(ReadState(), sources);
    ApplyUpdatePlan(plan, sources);
    ResetTableMustBeUpdatedButton();
    // The compact matrix is built from this one.
    for (TFormKALVORATableAbs *t : gProject().Tables())
        if (t->metaObject()->className() == QByteArray("TfrmCEcompact"))
            t->SetTableMustBeUpdated();
    // The report is taken and cleared before it is shown, so the next update starts with an empty
    // one.
    const QString report = FUpdateReport.trimmed();
    FUpdateReport.clear();
    if (!report.isEmpty())
        gShowInfo(report);
    return true;
}

// Edits go through SetCellNoChange, with cell-change notification off and grid painting batched.
// The scope guard undoes these steps in reverse order and restores the cursor, even if a step
// throws. Colors show the result: red for gone rows and columns, yellow for changed or new ones,
// and none for the rest.
void TfrmCEMatrix::ApplyUpdatePlan(const TCEMatrixUpdatePlan &aPlan, const TCEMatrixSources &aSources)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BeginAutomaticUpdate();
    DisableCellsChanged();
    Grid().BeginUpdate();
    auto finish = qScopeGuard([this] {
        Grid().EndUpdate();
        EnableCellsChanged();
        EndAutomaticUpdate();
        QApplication::restoreOverrideCursor();
    });
    DoExpandAllNodes(evSilent);

    // 1. Safety functions.
    if (aPlan.SFFailed) {
        // A failed safety function read leaves every row and its colors as they were.
        gShowWarning(Message(4000));
    } else {
        // Every cause row's number cell is recolored, which also clears red marks left by an
        // earlier update.
        const QSet<int> gone(aPlan.GoneRows.begin(), aPlan.GoneRows.end());
        for (int r = cFirstCauseRow; r <= FRowLastX; ++r)
            SetCellColor(FColNr, r, gone.contains(r) ? clRed : clNone);
        // The role of a planned cell indexes this array: 0 priority, 1 operating mode, 2 name, 3
        // SFK.
        const int roleCols[] = {FColSFPrio, FColOpMode, FColSFName, FColSFK};
        for (const TCEMatrixRowChange &change : aPlan.ChangedRows) {
            for (const auto &[role, value] : change.Cells) {
                SetCellNoChange(roleCols[role], change.Row, value);
                SetCellColor(roleCols[role], change.Row, clYellow);
            }
            // A changed row loses its proofs, and all its output cells turn yellow.
            WithdrawProofs(change.Row);
            for (int c : SignalColumns(true))
                SetCellColor(c, change.Row, clYellow);
        }
        // New rows at the end, numbered on from the highest identifier.
        int highest = 0;
        // Only identifiers with prefix "C" count. Rows numbered C3 and C12 make highest 12, so the
        // first new row becomes C13.
        for (int r = FRowFirstX; r <= FRowLastX; ++r) {
            QString prefix;
            int number = 0;
            if (SplitIdentifier(GetCellOrEmpty(FColNr, r).trimmed(), prefix, number) && prefix == QLatin1String("C"))
                highest = std::max(highest, number);
        }
        // Each index points into the source lists; value() yields an empty string for an index
        // outside them. FRowLastX is read again after the insert because the insert moves it down
        // by one.
        for (int index : aPlan.NewRows) {
            const int last = FRowLastX;
            InsertRowBelow(this, last, last, FColNr, QStringLiteral("C%1").arg(++highest), clNone, eschNone);
            const int row = FRowLastX;
            InitProofColumnsOfRow(row);
            // The number cell is written back with its own value so that it turns yellow with the
            // rest.
            const std::pair<int, QString> cells[] = {
                {FColNr, GetCell(FColNr, row)},           {FColTest, QString()},
                {FColSFNr, aSources.SFNrs.value(index)},   {FColSFPrio, aSources.SFPrios.value(index)},
                {FColSFK, aSources.SFKs.value(index)},     {FColSFName, aSources.SFNames.value(index)},
                {FColOpMode, aSources.SFOpModes.value(index)}};
            for (const auto &[col, value] : cells) {
                SetCellNoChange(col, row, value);
                SetCellColor(col, row, clYellow);
            }
            FillNewRowSignals(row);
        }
        FUpdateReport += QLatin1Char('\n') + Message(aPlan.SFChanged ? 4010 : 4011);
    }

    // 2. Signal columns: titles, signal texts, then every new column in one
    // insert per place, right to left so that planned places stay valid.
    std::vector<std::pair<const TCEMatrixColumnInsert *, bool>> inserts;
    for (const TCEMatrixBlockPlan *block : {&aPlan.Inputs, &aPlan.Outputs}) {
        // A failed block shows an error and keeps its columns unchanged; the other block is still
        // applied.
        if (block->Failed) {
            gShowError(Message(4014));
            continue;
        }
        const bool outputs = block == &aPlan.Outputs;
        // Title colors are cleared first, so only this update's gone columns end up red.
        for (int c : SignalColumns(outputs))
            SetCellColor(c, FRowTitle, clNone);
        for (int c : block->GoneCols)
            SetCellColor(c, FRowTitle, clRed);
        for (const auto &[c, signal] : block->SignalRewrites) {
            SetCellNoChange(c, cRowSignals, signal);
            SetCellColor(c, cRowSignals, clYellow);
        }
        for (const TCEMatrixColumnInsert &insert : block->Inserts)
            inserts.emplace_back(&insert, outputs);
    }
    // Sorting by place from right to left means each insert leaves every place further left where
    // the plan put it. Stability keeps the planned order among equal places.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto &a, const auto &b) { return a.first->BeforeCol > b.first->BeforeCol; });
    std::vector<int> numberedRows;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (IsNumberedRow(r))
            numberedRows.push_back(r);
    // Inserts from i up to j share one place.
    for (size_t i = 0; i < inserts.size();) {
        size_t j = i;
        while (j < inserts.size() && inserts[j].first->BeforeCol == inserts[i].first->BeforeCol)
            ++j;
        // Sorted right to left, a place's inserts keep their planned order.
        std::vector<std::pair<const TCEMatrixColumnInsert *, bool>> group(inserts.begin() + qsizetype(i),
                                                                          inserts.begin() + qsizetype(j));
        // Inputs go before outputs at the same place, and each kind keeps its planned order.
        std::stable_sort(group.begin(), group.end(), [](const auto &a, const auto &b) { return !a.second && b.second; });
        const int at = group.front().first->BeforeCol;
        // A single insert per place puts the group's columns at at, at+1, and so on. For example,
        // two inputs and one output at place 10 become columns 10 and 11 for the inputs and 12 for
        // the output.
        InsertColumnsLeft(at, int(group.size()), clNone, eschNone);
        for (size_t k = 0; k < group.size(); ++k) {
            const TCEMatrixColumnInsert &insert = *group[k].first;
            const bool outputs = group[k].second;
            const int col = at + int(k);
            SetCellNoChange(col, FRowTitle, insert.Id);
            SetFontStyle(col, FRowTitle, insert.Underline ? TGridFontStyles(efsBold | efsUnderline) : TGridFontStyles(efsBold));
            SetCellColor(col, FRowTitle, clYellow);
            SetCellNoChange(col, cRowSignals, insert.Signal);
            SetCellColor(col, cRowSignals, clYellow);
            MyGridSetRotated(col, cRowSignals, true);
            // A signal column is narrow: its text stands upright.
            SetColWidth(col, cSignalColWidth);
            // New output cells get NOP and new input cells the input default, in every numbered
            // row. Rows do not move in this step, so the row list gathered earlier stays valid.
            const QString value = outputs ? QStringLiteral("NOP") : InputDefault();
            for (int r : numberedRows) {
                SetCellNoChange(col, r, value);
                SetCellColor(col, r, clYellow);
            }
        }
        i = j;
    }
    AdjustCols(this);
    // The signal row is refit only when a column was inserted or a signal text rewritten.
    if (!inserts.empty() || !aPlan.Inputs.SignalRewrites.empty() || !aPlan.Outputs.SignalRewrites.empty())
        FitSignalRow();
    // The column report is added only when at least one block was applied.
    if (!aPlan.Inputs.Failed || !aPlan.Outputs.Failed)
        FUpdateReport += QLatin1Char('\n') + Message(aPlan.Inputs.Changed || aPlan.Outputs.Changed ? 4012 : 4013);

    // 3. Logic: the cells were planned before the columns moved.
    std::vector<int> insertPlaces;
    for (const auto &insert : inserts)
        insertPlaces.push_back(insert.first->BeforeCol);
    std::sort(insertPlaces.begin(), insertPlaces.end());
    for (const TCEMatrixLogicChange &change : aPlan.LogicChanges) {
        // The shift counts inserts at or left of the cell's planned column. With inserts at 5, 5
        // and 9, a cell planned in column 7 moves to 9. A cell planned in column 5 also moves by
        // two, to 7, because both inserts at 5 went to its left.
        const int shift = int(std::upper_bound(insertPlaces.begin(), insertPlaces.end(), change.Col) - insertPlaces.begin());
        const int col = change.Col + shift;
        // Unchanged text is left as it is, but the cell is still marked yellow.
        if (change.TextChanged)
            SetCellNoChange(col, change.Row, change.Text);
        SetCellColor(col, change.Row, clYellow);
        for (const QString &note : change.Notes)
            FUpdateReport += QLatin1Char('\n') + note;
    }
    FUpdateReport += QLatin1Char('\n') + Message(aPlan.LogicChanged ? 4035 : 4036);

    // Proofs are checked once all edits are done. The undo history is reset, so no step can undo
    // back into the state from before the update.
    CheckAllProofs(this);
    UndoRedo().Reset();
    SetGridChanged(true);
}
