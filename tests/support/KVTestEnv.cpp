#include "tests/support/KVTestEnv.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace kvtest
