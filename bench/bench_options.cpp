// The options store at program start and end, in a settings folder of its
// own: the build on a first start (every option written), on a later start
// (every option read back), and the end of a run that changed one option,
// writing every option against writing only what changed.
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void UseFreshSettings(QTemporaryDir &aDir)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, aDir.path());
}

void BM_BuildOnFirstStart(benchmark::State &aState)
{
    for (auto _ : aState) {
        aState.PauseTiming();
        QTemporaryDir dir;
        UseFreshSettings(dir);
        aState.ResumeTiming();
        TKVConfigMgr store;
        store.Load();
        benchmark::DoNotOptimize(store.TitleLineSize);
    }
}
BENCHMARK(BM_BuildOnFirstStart)->Unit(benchmark::kMillisecond);

void BM_BuildOnLaterStart(benchmark::State &aState)
{
    QTemporaryDir dir;
    UseFreshSettings(dir);
    TKVConfigMgr first;
    first.Load();
    for (auto _ : aState) {
        TKVConfigMgr store;
        store.Load();
        benchmark::DoNotOptimize(store.TitleLineSize);
    }
}
BENCHMARK(BM_BuildOnLaterStart)->Unit(benchmark::kMillisecond);

void BM_EndWritingEveryOption(benchmark::State &aState)
{
    QTemporaryDir dir;
    UseFreshSettings(dir);
    TKVConfigMgr store;
    store.Load();
    for (auto _ : aState) {
        store.TitleLineSize = store.TitleLineSize == 40 ? 41 : 40;
        store.WriteProperties();
    }
}
BENCHMARK(BM_EndWritingEveryOption)->Unit(benchmark::kMillisecond);

void BM_EndWritingWhatChanged(benchmark::State &aState)
{
    QTemporaryDir dir;
    UseFreshSettings(dir);
    TKVConfigMgr store;
    store.Load();
    for (auto _ : aState) {
        store.TitleLineSize = store.TitleLineSize == 40 ? 41 : 40;
        store.WriteChangedProperties();
    }
}
BENCHMARK(BM_EndWritingWhatChanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QEL"));
    QCoreApplication::setApplicationName(QStringLiteral("KALVORA"));
    gSetProgramFolder(QStringLiteral(KV_BENCH_PROGRAM_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
