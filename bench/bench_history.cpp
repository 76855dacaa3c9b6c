// Undo history on a 20,000 x 40 table of realistic texts: an idle checkpoint
// after a one-cell edit and after moving one row, the undo of an edit and its
// redo, side by side with a capture that codes the whole table.
//
// Beside the times stand the bytes: what a state counts for the history's
// limits (`*_counted`) and what it really holds on the heap (`*_heap`), the
// two the memory budget relies on being close.
#include "platform/grid/TKVGridStore.h"
#include "src/history/GridHistoryState.h"
#include "src/history/ProjectHistory.h"
#include "tests/support/KVHeapInUse.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

namespace {

constexpr int kRows = 20000;
constexpr int kCols = 40;

std::unique_ptr<TKVGridStore> MakeTable()
{
    auto g = std::make_unique<TKVGridStore>(kCols, kRows);
    static const char *words[] = {"Not-Halt", "Schutztür", "Lichtvorhang", "Zweihand", "Quittierung",
                                  "Sicherheitsrelais", "PLr d", "Kategorie 3", "Abschaltung", "Überwachung"};
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            g->SetCellsEx(c, r, QStringLiteral("%1 %2 %3-%4").arg(words[(r + c) % 10], words[(r * 7 + c) % 10])
                                    .arg(r).arg(c));
    for (int r = 0; r < kRows; r += 50)
        g->SetColors(3, r, clLime);
    g->SetFixedRows(3);
    g->SetFixedCols(1);
    return g;
}

struct THistoryBench {
    std::unique_ptr<TKVGridStore> Grid = MakeTable();
    std::shared_ptr<const TGridHistoryState> Last;
    TProjectHistory History;
    explicit THistoryBench(qint64 aMaxBytes = std::numeric_limits<qint64>::max()) : History(100, aMaxBytes)
    {
        History.AddParticipant(
            this,
            [this] {
                Last = std::make_shared<const TGridHistoryState>(*Grid, nullptr, std::vector<int>(101, 0),
                                                                 Last.get());
                return Last;
            },
            [this](const TProjectHistoryStatePtr &aState) {
                auto s = std::dynamic_pointer_cast<const TGridHistoryState>(aState);
                s->RestoreGrid(*Grid, nullptr);
                Last = s;
            });
        History.Reset();
    }
    void Checkpoint()
    {
        History.MarkChanged(this);
        History.Checkpoint();
    }
};

// Counted and real bytes of the states aSteps checkpoints add, per state.
template <typename TEdit>
void CountStates(benchmark::State &aState, THistoryBench &b, int aSteps, TEdit aEdit)
{
    qint64 counted = 0;
    const qint64 before = gHeapInUse();
    for (int i = 1; i <= aSteps; ++i) {
        aEdit(i);
        b.Checkpoint();
        counted += b.Last->GetByteCount();
    }
    aState.counters["state_counted"] = double(counted) / aSteps;
    aState.counters["state_heap"] = double(gHeapInUse() - before) / aSteps;
}

void EditOneCell(TKVGridStore &g, int i) { g.SetCellsEx(5, 100 + (i % 19000), QStringLiteral("geändert %1").arg(i)); }

void BM_CheckpointAfterOneCellEdit(benchmark::State &aState)
{
    THistoryBench b;
    CountStates(aState, b, 20, [&](int i) { EditOneCell(*b.Grid, i); });
    int i = 20;
    for (auto _ : aState) {
        EditOneCell(*b.Grid, ++i);
        b.Checkpoint();
    }
}
BENCHMARK(BM_CheckpointAfterOneCellEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A row taken from near the top to near the bottom and back: the states
// before and after hold the same rows in another order.
void BM_CheckpointAfterOneRowMove(benchmark::State &aState)
{
    THistoryBench b;
    bool down = true;
    for (auto _ : aState) {
        if (down)
            b.Grid->MoveRow(100, kRows - 100);
        else
            b.Grid->MoveRow(kRows - 100, 100);
        down = !down;
        b.Checkpoint();
    }
}
BENCHMARK(BM_CheckpointAfterOneRowMove)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_UndoRedoOneCellEdit(benchmark::State &aState)
{
    THistoryBench b;
    b.Grid->SetCellsEx(5, 10000, QStringLiteral("geändert"));
    b.Checkpoint();
    for (auto _ : aState) {
        b.History.Undo();
        b.History.Redo();
    }
}
BENCHMARK(BM_UndoRedoOneCellEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullCapture(benchmark::State &aState)
{
    auto g = MakeTable();
    {
        const qint64 before = gHeapInUse();
        const TGridHistoryState s(*g, nullptr, std::vector<int>(101, 0));
        aState.counters["state_heap"] = double(gHeapInUse() - before);
        aState.counters["state_counted"] = double(s.GetByteCount());
    }
    for (auto _ : aState) {
        TGridHistoryState s(*g, nullptr, std::vector<int>(101, 0));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FullCapture)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 40 edits, each in every block of rows, under the 128 MiB budget of all
// histories: what the trimmed history counts against what it holds.
void BM_BudgetAfterEditsOfEveryBlock(benchmark::State &aState)
{
    constexpr qint64 kBudget = qint64(128) << 20;
    for (auto _ : aState) {
        aState.PauseTiming();
        auto b = std::make_unique<THistoryBench>(kBudget);
        aState.ResumeTiming();
        for (int i = 1; i <= 40; ++i) {
            for (int r = 0; r < kRows; r += TKVGridBlockImage::kBlockRows)
                b->Grid->SetCellsEx(7, r, QStringLiteral("Stand %1").arg(i));
            b->Checkpoint();
        }
        aState.PauseTiming();
        aState.counters["steps"] = b->History.StepCount();
        aState.counters["history_counted"] = double(b->History.StepByteCount());
        const qint64 held = gHeapInUse();
        b->History.Clear();
        b->Last.reset();
        aState.counters["history_heap"] = double(held - gHeapInUse());
        b.reset();
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_BudgetAfterEditsOfEveryBlock)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
