/*
 * Counts configurator runs: a namespace-scope initializer installs a runner that only increments
 * gRuns, and ConfiguratorRuns returns that count.
 */
#include "tests/support/KVConfiguratorRuns.h"

#include "src/Configurator/FConfigurator.h"

namespace kvtest {
namespace {
int gRuns = 0;
const bool cInstalled = [] {
    gSetConfiguratorRunner([](QWidget *) { ++gRuns; });
    return true;
}();
} // namespace

int ConfiguratorRuns()
{
    (void)cInstalled;
    return gRuns;
}
} // namespace kvtest
