// When the start-up configurator comes up: before the main window on a first
// start, once more while the main window is made if the first start is still
// pending, and from Extras at any time.
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/Configurator/FConfigurator.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FKALVORAMain.h"
#include "src/shell/KVStartup.h"
#include "tests/support/KVConfiguratorRuns.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTempProgram.h"
#include "tests/support/KVTestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// FProgram is built before SetUp. SetUp turns off the web check and hides the splash before any
// main window is made.
class ConfiguratorStart : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        gCfgMgr().EnableWebCheckOnStartup = false;
        gCfgMgr().SetHideStartupSplash(true);
    }
};

} // namespace

// Per case, a pending first start must make main-window construction run the configurator exactly
// once, and a finished first start must make it run not at all.
TEST_F(ConfiguratorStart, TheMainWindowAsksAgainOnlyWhileTheFirstStartIsPending)
{
    const struct {
        bool FirstStart;
        int Runs;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.FirstStart);
        gWriteFirstStart(c.FirstStart);
        // The run counter is cumulative across the process, so only the difference is compared.
        const int before = kvtest::ConfiguratorRuns();
        // The window is made inside the loop, so each case gets a fresh window destroyed at the
        // end of its iteration.
        TfrmKALVORAMain main;
        EXPECT_EQ(kvtest::ConfiguratorRuns() - before, c.Runs);
    }
}

TEST_F(ConfiguratorStart, ExtrasShowsTheConfiguratorAtAnyTime)
{
    gWriteFirstStart(false);
    TfrmKALVORAMain main;
    QAction *command = main.findChild<QAction *>(QStringLiteral("actShowConfigurator"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    const int before = kvtest::ConfiguratorRuns();
    // No events are processed after trigger, so the action must run the configurator before it
    // returns.
    command->trigger();
    EXPECT_EQ(kvtest::ConfiguratorRuns() - before, 1);
}

TEST_F(ConfiguratorStart, OnAFirstStartTheLanguageChosenAppliesAtOnce)
{
    TTempProgram program;
    // The language files are copied into a temporary program so the real dialog finds both
    // languages.
    for (const char *f : {"language/KV_Config.kvt", "language/KV_Language_DE.kvt", "language/KV_Language_EN.kvt",
                          "language/Lang_DE.Lng", "language/Lang_EN.Lng"}) {
        QFile in(kvtest::InstalledProgramDir() + QLatin1String(f));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        program.Write(QLatin1String(f), in.readAll());
    }
    QTemporaryDir work;
    // The real dialog, modally, as the start shows it.
    {
        // The runner is emptied so the real dialog runs, and the previous runner that
        // gSetConfiguratorRunner hands back is put back when the block ends.
        const auto restore = qScopeGuard([stand = gSetConfiguratorRunner({})] { gSetConfiguratorRunner(stand); });
        // A zero-delay timer fires only once the modal dialog's own event loop runs, so the dialog
        // is then the active modal widget. An ASSERT failure there leaves only the lambda.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TfrmConfigurator *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->cbSelectLng->setCurrentIndex(int(form->LanguageCodes().indexOf(QStringLiteral("EN"))));
            form->EdtWorkdir->setText(QDir::toNativeSeparators(work.path()));
            form->BtnOk->click();
        });
        TScriptedDialogs dialogs;
        // One scripted answer, mrNo, to the question about data files.
        dialogs.Answer(mrNo); // no data files
        gRunFirstStartConfigurator();
    }
    // gSetupLanguage rereads the stored choice, so both the library name and a looked-up text are
    // English afterwards.
    gSetupLanguage();
    EXPECT_EQ(gGetMessageLibraryName(), QStringLiteral("language\\KV_Language_EN.dll"));
    EXPECT_EQ(gLoadMessage(30, 60000),
              QStringLiteral("The new language takes effect the next time KALVORA is started. Please restart the program."));
    // The set-up is done, also without data files: the next start goes
    // straight on.
    EXPECT_FALSE(gReadFirstStart());
    const int before = kvtest::ConfiguratorRuns();
    // With the first start cleared, a second call must not run the configurator.
    gRunFirstStartConfigurator();
    EXPECT_EQ(kvtest::ConfiguratorRuns(), before);
}
