// Undo history on a 20,000 x 40 table of realistic texts: an idle checkpoint
// after a one-cell edit, the undo of that edit and its redo, side by side
// with a capture that codes the whole table. Prints the memory one step adds.
#include "platform/grid/TKVGridStore.h"
#include "src/history/GridHistoryState.h"
#include "src/history/ProjectHistory.h"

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
    TProjectHistory History{100, std::numeric_limits<qint64>::max()};
    THistoryBench()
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
};

void BM_CheckpointAfterOneCellEdit(benchmark::State &aState)
{
    THistoryBench b;
    int i = 0;
    for (auto _ : aState) {
        ++i;
        b.Grid->SetCellsEx(5, 100 + (i % 19000), QStringLiteral("geändert %1").arg(i));
        b.History.MarkChanged(&b);
        b.History.Checkpoint();
    }
    aState.counters["step_bytes"] = double(b.History.StepByteCount()) / std::max(1, b.History.StepCount());
}
BENCHMARK(BM_CheckpointAfterOneCellEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_UndoRedoOneCellEdit(benchmark::State &aState)
{
    THistoryBench b;
    b.Grid->SetCellsEx(5, 10000, QStringLiteral("geändert"));
    b.History.MarkChanged(&b);
    b.History.Checkpoint();
    for (auto _ : aState) {
        b.History.Undo();
        b.History.Redo();
    }
}
BENCHMARK(BM_UndoRedoOneCellEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullCapture(benchmark::State &aState)
{
    auto g = MakeTable();
    qint64 bytes = 0;
    for (auto _ : aState) {
        TGridHistoryState s(*g, nullptr, std::vector<int>(101, 0));
        bytes = s.GetByteCount();
    }
    aState.counters["state_bytes"] = double(bytes);
}
BENCHMARK(BM_FullCapture)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
