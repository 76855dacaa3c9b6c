// The entry of the benchmarks that run table windows: an offscreen
// application and every right, then the registered benchmarks.
#include "src/project/KVAccessRights.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gSetCurrentRights(0x3FFFF);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
