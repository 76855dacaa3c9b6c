// Grid store on a large table: 100,000 rows x 30 columns with mixed texts and
// looks. Fill; insert and remove 1,000 rows in the middle one by one; move a
// column; suppress every other row; binary image save and load (compared with
// copying all cell texts).
#include "platform/grid/TKVGridStore.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 30;

// Cycles on (aCol + aRow) % 6 through six kinds of text: a numbered key, a line with umlauts, an
// empty cell, a four-line text, a short word and a long remark. For example, column 2, row 3 gives
// 5, so the long remark.
QString SampleText(int aCol, int aRow)
{
    switch ((aCol + aRow) % 6) {
    case 0: return QStringLiteral("SF%1").arg(aRow);
    case 1: return QStringLiteral("Not-Halt Schutztür %1 geöffnet").arg(aRow % 97);
    case 2: return QString();
    case 3: return QStringLiteral("ON\nI%1\nAND\nI%2").arg(aCol).arg(aRow % 50);
    case 4: return QStringLiteral("OK");
    default: return QStringLiteral("Bemerkung zur Zeile %1, Spalte %2").arg(aRow).arg(aCol);
    }
}

void Fill(TKVGridStore& aGrid)
{
    // One BeginUpdate/EndUpdate pair brackets all 3,000,000 cell writes and the fixed rows and
    // columns.
    aGrid.BeginUpdate();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            aGrid.SetCellsEx(c, r, SampleText(c, r));
            // k = (c * 7 + r) % 10 gives each cell one look at most: 0 is yellow, 1 is lime, 2 is
            // bold with underline, and 3 to 9 none, so three cells in ten get a look. For example,
            // c = 1, r = 3 gives 10 % 10 = 0, so yellow.
            const int k = (c * 7 + r) % 10;
            if (k == 0)
                aGrid.SetColors(c, r, clYellow);
            else if (k == 1)
                aGrid.SetColors(c, r, clLime);
            else if (k == 2)
                aGrid.SetFontStyles(c, r, efsBold | efsUnderline);
        }
    aGrid.SetFixedRows(3);
    aGrid.SetFixedCols(1);
    aGrid.EndUpdate();
}

TKVGridStore& FilledGrid()
{
    // The grid is built and filled once, on the first call, and is never freed. Every later
    // benchmark but BM_Fill works on this same table, so their times depend on what the ones
    // before left behind.
    static TKVGridStore* grid = [] {
        auto* g = new TKVGridStore(kCols, kRows);
        Fill(*g);
        return g;
    }();
    return *grid;
}

void BM_Fill(benchmark::State& aState)
{
    for (auto _ : aState) {
        TKVGridStore grid(kCols, kRows);
        Fill(grid);
        // Reading the row count keeps the filled grid from being optimized away.
        benchmark::DoNotOptimize(grid.AllRowCount());
    }
    aState.counters["cells"] = double(kRows) * kCols;
}
// A fixed three iterations, because each one builds and fills a whole 3,000,000-cell grid.
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertRemove1000RowsOneByOne(benchmark::State& aState)
{
    TKVGridStore& grid = FilledGrid();
    for (auto _ : aState) {
        // Row kRows / 2 = 50,000 is the middle. A thousand single inserts and then a thousand
        // single removes at the same row leave the row count as it was.
        for (int i = 0; i < 1000; ++i)
            grid.InsertRows(kRows / 2, 1);
        for (int i = 0; i < 1000; ++i)
            grid.RemoveRows(kRows / 2, 1);
    }
}
BENCHMARK(BM_InsertRemove1000RowsOneByOne)->Unit(benchmark::kMillisecond);

void BM_MoveColumn(benchmark::State& aState)
{
    TKVGridStore& grid = FilledGrid();
    for (auto _ : aState) {
        // The second move runs in the opposite direction, so each iteration counts as two moves.
        grid.MoveColumn(3, 25);
        grid.MoveColumn(25, 3);
    }
    aState.SetLabel("two moves per iteration");
}
BENCHMARK(BM_MoveColumn)->Unit(benchmark::kMillisecond);

void BM_SuppressEveryOtherRow(benchmark::State& aState)
{
    TKVGridStore& grid = FilledGrid();
    for (auto _ : aState) {
        grid.BeginUpdate();
        // Suppresses 50,000 rows per iteration. Only the suppressing is timed; the unsuppressing
        // of all rows runs with the timer paused, before the next round.
        for (int r = 0; r < kRows; r += 2)
            grid.SuppressRow(r);
        grid.EndUpdate();
        aState.PauseTiming();
        grid.UnSuppressRowsAll();
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_SuppressEveryOtherRow)->Unit(benchmark::kMillisecond);

void BM_ImageSave(benchmark::State& aState)
{
    TKVGridStore& grid = FilledGrid();
    qsizetype bytes = 0;
    for (auto _ : aState) {
        const QByteArray image = grid.SaveToBinary();
        bytes = image.size();
        benchmark::DoNotOptimize(image.constData());
    }
    aState.counters["bytes"] = double(bytes);
    // Image size divided by the 3,000,000 cells of the table.
    aState.counters["bytes_per_cell"] = double(bytes) / (double(kRows) * kCols);
}
BENCHMARK(BM_ImageSave)->Unit(benchmark::kMillisecond);

void BM_ImageLoad(benchmark::State& aState)
{
    // The image is made once, outside the timing. Each load then replaces the contents of the same
    // target, which starts at 1 x 1.
    const QByteArray image = FilledGrid().SaveToBinary();
    TKVGridStore target(1, 1);
    for (auto _ : aState) {
        target.LoadFromBinary(image);
        benchmark::DoNotOptimize(target.AllRowCount());
    }
}
BENCHMARK(BM_ImageLoad)->Unit(benchmark::kMillisecond);

// The yardstick: copying every cell text out of the grid into a fresh list
// (deep copies, as an image must hold them).
void BM_CopyCellTexts(benchmark::State& aState)
{
    TKVGridStore& grid = FilledGrid();
    for (auto _ : aState) {
        std::vector<QString> texts;
        // Reserving all 3,000,000 slots keeps vector growth out of the time.
        texts.reserve(std::size_t(kRows) * kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const QString t = grid.GetCellsEx(c, r);
                // Building a new QString from the raw characters makes a deep copy, instead of
                // sharing the grid's implicitly shared text.
                texts.emplace_back(t.constData(), t.size());
            }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_CopyCellTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
