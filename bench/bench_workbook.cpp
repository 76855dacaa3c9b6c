// bench_workbook: export/import of a 50,000 x 20 sheet with mixed looks, save to
// and open from bytes, at several sizes to show linear growth; then the same
// work done by openpyxl (bench_workbook_openpyxl.py beside this file) for the
// ratios, and the peak memory of the process.
#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int cCols = 20;

// The same data the Python script builds: texts, every third row filled,
// column 0 bold, column 5 wrapped, every seventh cell red text, column 2 centred.
std::unique_ptr<TKVGridStore> MakeGrid(int aRows)
{
    auto grid = std::make_unique<TKVGridStore>(cCols, aRows);
    grid->BeginUpdate();
    for (int r = 0; r < aRows; ++r)
        for (int c = 0; c < cCols; ++c) {
            grid->SetCellsEx(c, r, QStringLiteral("R%1C%2 Text").arg(r).arg(c));
            TGridCellLook look;
            if (r % 3 == 0) look.FColor = clYellow;
            if (c == 0) look.FFontStyle = efsBold;
            if (c == 5) look.FWordWrap = true;
            if ((r * cCols + c) % 7 == 0) look.FFontColor = clRed;
            if (c == 2) look.FHAlign = ehaCenter;
            if (!look.IsDefault())
                grid->SetCellLook(c, r, look);
        }
    grid->EndUpdate();
    return grid;
}

std::string SavedBytes(int aRows)
{
    auto grid = MakeGrid(aRows);
    TXlsFile workbook("Bench");
    TAdvGridExcelExport(*grid, workbook).ExportToActiveSheet();
    return workbook.SaveToBytes();
}

void BM_ExportGridToSheet(benchmark::State &aState)
{
    auto grid = MakeGrid(int(aState.range(0)));
    for (auto _ : aState) {
        TXlsFile workbook("Bench");
        TAdvGridExcelExport(*grid, workbook).ExportToActiveSheet();
        benchmark::DoNotOptimize(workbook);
    }
    aState.counters["cells"] = double(aState.range(0) * cCols);
    aState.counters["ns_per_cell"] = benchmark::Counter(double(aState.range(0) * cCols),
                                                        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SaveToBytes(benchmark::State &aState)
{
    auto grid = MakeGrid(int(aState.range(0)));
    std::size_t size = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        TXlsFile workbook("Bench");
        TAdvGridExcelExport(*grid, workbook).ExportToActiveSheet();
        aState.ResumeTiming();
        size = workbook.SaveToBytes().size();
    }
    aState.counters["bytes"] = double(size);
}

void BM_OpenFromBytes(benchmark::State &aState)
{
    const std::string bytes = SavedBytes(int(aState.range(0)));
    for (auto _ : aState) {
        TXlsFile workbook;
        workbook.OpenFromBytes(bytes);
        benchmark::DoNotOptimize(workbook);
    }
}

void BM_ImportSheetIntoGrid(benchmark::State &aState)
{
    const std::string bytes = SavedBytes(int(aState.range(0)));
    TXlsFile workbook;
    workbook.OpenFromBytes(bytes);
    for (auto _ : aState) {
        TKVGridStore grid;
        TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
        benchmark::DoNotOptimize(grid);
    }
    aState.counters["ns_per_cell"] = benchmark::Counter(double(aState.range(0) * cCols),
                                                        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark *aBench)
{
    for (int rows : {6250, 12500, 25000, 50000})
        aBench->Arg(rows);
    aBench->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_ExportGridToSheet)->Apply(Sizes);
BENCHMARK(BM_SaveToBytes)->Apply(Sizes);
BENCHMARK(BM_OpenFromBytes)->Apply(Sizes);
BENCHMARK(BM_ImportSheetIntoGrid)->Apply(Sizes);

// Processor time of this process: the machine is shared, so wall time would
// measure the neighbours too. Both sides are single-threaded.
double Seconds(const std::function<void()> &aWork)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    aWork();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
}

double Median(std::vector<double> aValues)
{
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Resident memory now, from /proc (0 when unavailable).
double RssMb()
{
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * 4096.0 / (1024 * 1024) : 0;
}

// Our write (export + save to bytes) and read (open from bytes + import) at
// 50,000 x 20 against openpyxl doing the same.
void CompareWithOpenpyxl(const char *aScript)
{
    const int rows = 50000;
    auto grid = MakeGrid(rows);
    std::string bytes;
    std::vector<double> writes, reads;
    for (int i = 0; i < 5; ++i) {
        writes.push_back(Seconds([&] {
            TXlsFile workbook("Bench");
            TAdvGridExcelExport(*grid, workbook).ExportToActiveSheet();
            bytes = workbook.SaveToBytes();
        }));
        reads.push_back(Seconds([&] {
            TXlsFile workbook;
            workbook.OpenFromBytes(bytes);
            TKVGridStore back;
            TAdvGridExcelImport(back, workbook).ImportActiveSheet();
        }));
    }
    const double ourWrite = Median(writes), ourRead = Median(reads);
    {
        // What the objects themselves hold: the grid, the workbook with its written sheet, the imported grid.
        const double base = RssMb();
        TXlsFile workbook;
        workbook.OpenFromBytes(bytes);
        const double opened = RssMb();
        TKVGridStore back;
        TAdvGridExcelImport(back, workbook).ImportActiveSheet();
        const double imported = RssMb();
        std::printf("\nresident memory: opened workbook +%.0f MB, imported grid (after the parse is freed) +%.0f MB\n",
                    opened - base, imported - opened);
    }
    std::printf("\nworkbook %d x %d, %zu bytes: write (export + save) median %.3f s CPU, read (open + import) median %.3f s CPU, "
                "peak RSS %.0f MB\n",
                rows, cCols, bytes.size(), ourWrite, ourRead, PeakRssMb());

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QString::fromLocal8Bit(aScript), QString::number(rows),
                                                       QString::number(cCols)});
    if (!python.waitForFinished(30 * 60 * 1000) || python.exitCode() != 0) {
        std::printf("openpyxl comparison skipped: %s\n", python.readAllStandardError().constData());
        return;
    }
    const QJsonObject r = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const double theirWrite = r["write_s"].toDouble(), theirRead = r["read_s"].toDouble();
    std::printf("openpyxl %s: write median %.3f s CPU, read median %.3f s CPU, peak RSS %.0f MB\n",
                r["version"].toString().toUtf8().constData(), theirWrite, theirRead, r["peak_rss_mb"].toDouble());
    std::printf("ratio openpyxl/ours: write %.1fx, read %.1fx\n", theirWrite / ourWrite, theirRead / ourRead);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak RSS after the size series: %.0f MB\n", PeakRssMb());
    CompareWithOpenpyxl(KV_OPENPYXL_SCRIPT);
    return 0;
}
