// Tables read the options store directly: a read after the store was freed
// at program end is a programming error that must show, naming the store,
// instead of quietly taking a default. Each case runs in a child process,
// since the store stays freed for the rest of a process.
#include "KVProbeTable.h"

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "tests/support/KVInstalledProgram.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Exits 0 when aRead raised the error naming gCfgMgr, 1 when it returned.
void ReadAfterShutdown(const std::function<void()> &aRead)
{
    gFinalizeCfgMgr();
    try {
        aRead();
    } catch (const EKVError &e) {
        std::exit(e.Message().contains(QLatin1String("Name: gCfgMgr")) ? 0 : 2);
    }
    std::exit(1);
}

} // namespace

TEST(TableOptionsDeathTest, AReadAfterShutdownRaisesInsteadOfTakingADefault)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    TInstalledProgram program;
    TfrmProbeTable table;
    table.SetSheet(gProbeSheet({{"R1", "Plausibilität", "o", "", "", ""}}));
    table.OpenTable(&table);
    const struct {
        const char *Case;
        std::function<void()> Read;
    } cases[] = {
        {"auto-size rows", [&] { table.MyGridAutoSizeRows(); }},
        {"marks on a locked row", [&] { (void)table.CanChangeMarks(table.FRowFirstX); }},
        {"heading protection", [&] { (void)table.IsRowProtectedNow(table.FRowFirstX); }},
        {"identifiers checked on loading", [&] { table.OpenTable(&table); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EXIT(ReadAfterShutdown(c.Read), ::testing::ExitedWithCode(0), "");
    }
}
