// bench_workbook: export/import of a 50,000 x 20 sheet with mixed looks, save to
// and open from bytes, at several sizes to show linear growth; then each step
// (write, open, open and import) in a fresh process for its processor time
// and peak memory, beside openpyxl doing the same (bench_workbook_openpyxl.py
// beside this file), and a repeated open-and-import in one process.
#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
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
#include <cstdlib>
#include <memory>
#include <string>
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
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> aValues)
{
    if (aValues.empty())
        return 0;
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

// Peak resident memory of this process (VmHWM), in MB.
double PeakRssMb()
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1)
            break;
    std::fclose(f);
    return kb / 1024.0;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// ---- child steps: one step in a fresh process, so its peak is its own -----

int RunStep(const std::string &aStep, const std::string &aFile, int aRows)
{
    const double start = CpuSeconds();
    if (aStep == "write") {
        auto grid = MakeGrid(aRows);
        TXlsFile workbook("Bench");
        TAdvGridExcelExport(*grid, workbook).ExportToActiveSheet();
        workbook.Save(aFile);
    } else if (aStep == "open") {
        TXlsFile workbook;
        workbook.Open(aFile);
        const TXlsSheetContent content = workbook.ReadActiveSheet();
        benchmark::DoNotOptimize(content);
    } else if (aStep == "read") {
        TXlsFile workbook;
        workbook.Open(aFile);
        TKVGridStore grid;
        TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
        benchmark::DoNotOptimize(grid);
    } else if (aStep == "repeat") {
        // A user who opens large projects one after the other: the program's
        // one workbook object opens each, and the table's one grid imports it.
        TXlsFile workbook;
        TKVGridStore grid;
        for (int i = 0; i < aRows; ++i) {
            const double t0 = CpuSeconds();
            const long f0 = MinorFaults();
            workbook.Open(aFile);
            TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
            std::printf("%s{\"cpu_s\": %.4f, \"faults\": %ld}", i ? ", " : "[", CpuSeconds() - t0, MinorFaults() - f0);
        }
        std::printf("]\n");
        return 0;
    } else {
        return 2;
    }
    std::printf("{\"cpu_s\": %.4f, \"peak_mb\": %.1f}\n", CpuSeconds() - start, PeakRssMb());
    return 0;
}

QJsonDocument RunChild(const QString &aProgram, const QStringList &aArgs)
{
    QProcess child;
    child.start(aProgram, aArgs);
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0) {
        std::printf("step %s failed: %s\n", aArgs.join(' ').toUtf8().constData(), child.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(child.readAllStandardOutput());
}

struct TStepResult {
    double CpuS = 0;
    double PeakMb = 0;
};

// Medians of aRuns runs of one step, each in a fresh process.
TStepResult MedianOfRuns(int aRuns, const QString &aProgram, const QStringList &aArgs)
{
    std::vector<double> cpu, peak;
    for (int i = 0; i < aRuns; ++i) {
        const QJsonObject r = RunChild(aProgram, aArgs).object();
        cpu.push_back(r["cpu_s"].toDouble());
        peak.push_back(r["peak_mb"].toDouble());
    }
    return {Median(cpu), Median(peak)};
}

// Peak memory and processor time of each step at 50,000 x 20, ours and
// openpyxl's side by side (every run a fresh process; medians of five), then
// the repeated open-and-import in one process at two sizes.
void CompareWithOpenpyxl(const QString &aSelf, const char *aScript)
{
    constexpr int cRuns = 5;
    const int rows = 50000;
    const QString dir = QDir::tempPath() + QStringLiteral("/bench_workbook_%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    const QString ours = dir + "/ours.xlsx", theirs = dir + "/theirs.xlsx", half = dir + "/half.xlsx";
    const QString rowsText = QString::number(rows);
    const QString python = QStringLiteral("/usr/bin/python3"), script = QString::fromLocal8Bit(aScript);

    const TStepResult write = MedianOfRuns(cRuns, aSelf, {"--step", "write", ours, rowsText});
    const TStepResult open = MedianOfRuns(cRuns, aSelf, {"--step", "open", ours, rowsText});
    const TStepResult read = MedianOfRuns(cRuns, aSelf, {"--step", "read", ours, rowsText});
    const TStepResult pyWrite = MedianOfRuns(cRuns, python, {script, "write", theirs, rowsText, QString::number(cCols)});
    const TStepResult pyRead = MedianOfRuns(cRuns, python, {script, "read", ours});
    std::printf("\n%d x %d, %lld bytes; medians of %d fresh processes (processor time, peak resident memory)\n", rows,
                cCols, (long long)QFileInfo(ours).size(), cRuns);
    std::printf("%-34s %10s %10s   %10s %10s   %8s %8s\n", "step", "ours s", "ours MB", "openpyxl s", "openpyxl MB",
                "time x", "memory x");
    auto line = [](const char *aName, const TStepResult &aOurs, const TStepResult *aTheirs) {
        if (aTheirs)
            std::printf("%-34s %10.3f %10.0f   %10.3f %10.0f   %8.2f %8.2f\n", aName, aOurs.CpuS, aOurs.PeakMb,
                        aTheirs->CpuS, aTheirs->PeakMb, aOurs.CpuS / aTheirs->CpuS, aOurs.PeakMb / aTheirs->PeakMb);
        else
            std::printf("%-34s %10.3f %10.0f\n", aName, aOurs.CpuS, aOurs.PeakMb);
    };
    line("write (grid, export, save)", write, &pyWrite);
    line("open (package, sheet content)", open, nullptr);
    line("read (open and import into grid)", read, &pyRead);
    std::printf("(ratios are ours / openpyxl; below 1 is better)\n");

    // Repeated open-and-import in one process: the cost per row must not grow with the size.
    RunChild(aSelf, {"--step", "write", half, QString::number(rows / 2)});
    auto perRow = [&](const QString &aFile, int aRows, long &aFaults) {
        const QJsonArray runs = RunChild(aSelf, {"--step", "repeat", aFile, "6"}).array();
        std::vector<double> us, faults;
        for (int i = 1; i < runs.size(); ++i) {   // the first one warms up
            us.push_back(runs[i].toObject()["cpu_s"].toDouble() * 1e6 / aRows);
            faults.push_back(runs[i].toObject()["faults"].toDouble());
        }
        aFaults = long(Median(faults));
        return Median(us);
    };
    long faultsHalf = 0, faultsFull = 0;
    const double usHalf = perRow(half, rows / 2, faultsHalf), usFull = perRow(ours, rows, faultsFull);
    std::printf("\nrepeated open-and-import in one process (median of runs 2..6): %d rows %.2f us/row, %ld page faults; "
                "%d rows %.2f us/row, %ld page faults; per-row ratio %.2f\n",
                rows / 2, usHalf, faultsHalf, rows, usFull, faultsFull, usFull / usHalf);
    QDir(dir).removeRecursively();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--step")
        return RunStep(argv[2], argv[3], std::atoi(argv[4]));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CompareWithOpenpyxl(QCoreApplication::applicationFilePath(), KV_OPENPYXL_SCRIPT);
    return 0;
}
