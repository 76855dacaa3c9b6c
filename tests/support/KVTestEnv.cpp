#include "tests/support/KVTestEnv.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace kvtest {
namespace {

std::unique_ptr<QTemporaryDir> gSettingsDir;

// Points QSettings (our registry) at a fresh empty folder before every test,
// so no test sees another's values or the real user's.
class TSettingsIsolation : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        gSettingsDir = std::make_unique<QTemporaryDir>();
        const QString path = gSettingsDir->path();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    }
    void OnTestEnd(const ::testing::TestInfo &) override { gSettingsDir.reset(); }
};

} // namespace

void InstallSettingsIsolation()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TSettingsIsolation);
}

QString SettingsRoot() { return gSettingsDir ? gSettingsDir->path() : QString(); }
QString InstalledProgramDir() { return QStringLiteral(KV_TEST_PROGRAM_DIR); }
QString SourceDir() { return QStringLiteral(KV_TEST_SOURCE_DIR); }

TFileSizeLimit::TFileSizeLimit(rlim_t aBytes)
{
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &FOld), 0);
    // The write itself reports the failure; the signal would end the test.
    FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = FOld;
    tiny.rlim_cur = aBytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
}

TFileSizeLimit::~TFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldSignal);
}

} // namespace kvtest
