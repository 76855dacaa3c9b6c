// kalvora-cli setup as a roll-out script runs it: the installed program on
// a settings and documents folder of the test's own, compared with what the
// configurator dialog leaves behind for the same choices.
#include "src/Configurator/FConfigurator.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What one run of the command left behind: its exit status and all it wrote to standard output and
// standard error, each read as UTF-8.
struct TSetupRun {
    int ExitCode = -1;
    QString Out, Err;
};

// A home of the test's own: its configuration folder (where the settings
// and the desktop's folder names live) and its documents folder.
class SetupCommand : public ::testing::Test {
protected:
    // Both configuration folders get the same user-dirs.dirs naming the one Documents folder, so
    // the in-process dialog and the child command resolve the same documents folder but keep their
    // settings apart. XDG_CONFIG_HOME points at the dialog's folder for code run in this process.
    void SetUp() override
    {
        FDocuments = FHome.path() + QStringLiteral("/Documents");
        ASSERT_TRUE(QDir().mkpath(FDocuments));
        for (const QString &config : {Config(QStringLiteral("dialog")), Config(QStringLiteral("cli"))}) {
            ASSERT_TRUE(QDir().mkpath(config));
            QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write("XDG_DOCUMENTS_DIR=\"" + FDocuments.toUtf8() + "\"\n");
        }
        // Kept so that TearDown can put the variable back for later tests in the same process.
        FOldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", Config(QStringLiteral("dialog")).toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", FOldConfigHome); }
    QString Config(const QString &aWho) const { return FHome.path() + QStringLiteral("/config-") + aWho; }

    // Starts the installed kalvora-cli with the runner's environment, minus QT_QPA_PLATFORM and
    // DISPLAY and with XDG_CONFIG_HOME set to the cli folder. It waits up to 60000 ms (60 s). On a
    // timeout the check fails, but the status and output are still read and returned.
    TSetupRun Run(const QStringList &aArgs) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets no display setting from the test runner.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config(QStringLiteral("cli")));
        p.setProcessEnvironment(env);
        p.start(kvtest::InstalledProgramDir() + QStringLiteral("kalvora-cli"), aArgs);
        TSetupRun run;
        EXPECT_TRUE(p.waitForFinished(60000));
        run.ExitCode = p.exitCode();
        run.Out = QString::fromUtf8(p.readAllStandardOutput());
        run.Err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }
    // The settings the command wrote, every value by its key.
    QMap<QString, QString> CliSettings() const
    {
        return Values(Config(QStringLiteral("cli")) + QStringLiteral("/QEL/KALVORA.conf"));
    }
    // Reads an INI file as a flat map from each key to its text. A file that does not exist gives
    // an empty map, which the status-3 cases rely on.
    static QMap<QString, QString> Values(const QString &aFile)
    {
        QSettings s(aFile, QSettings::IniFormat);
        QMap<QString, QString> values;
        for (const QString &key : s.allKeys())
            values.insert(key, s.value(key).toString());
        return values;
    }
    // Maps every file under the folder, hidden ones and subfolders included, to its bytes. The key
    // is the path after the folder prefix (e.g. "/sub/a.txt"), so two folders compare by relative
    // name and content.
    static QMap<QString, QByteArray> Files(const QString &aFolder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(aFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files.insert(f.fileName().mid(aFolder.size()), f.readAll());
        }
        return files;
    }

    TInstalledProgram FProgram;
    QTemporaryDir FHome;
    QString FDocuments;
    QByteArray FOldConfigHome;
};

} // namespace

// The dialog and the command get the same choices (English, a new working folder, data files
// provided), each into its own folder. Only the setting that names the working folder may differ.
TEST_F(SetupCommand, WritesWhatTheDialogWritesForTheSameChoices)
{
    const QString dialogWork = FHome.path() + QStringLiteral("/work-dialog");
    const QString cliWork = FHome.path() + QStringLiteral("/work-cli");
    {
        TfrmConfigurator form;
        form.show();
        // The combo index is the position of "EN" in the dialog's language codes.
        form.cbSelectLng->setCurrentIndex(int(form.LanguageCodes().indexOf(QStringLiteral("EN"))));
        form.EdtWorkdir->setText(QDir::toNativeSeparators(dialogWork));
        TScriptedDialogs dialogs;
        dialogs.Answer(mrYes).Answer(mrYes); // create the folder, provide the data files
        form.BtnOkClick();
        ASSERT_EQ(form.ModalResult(), mrOk);
    }
    const TSetupRun run =
        Run({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("setup"), QStringLiteral("--workdir"),
             QDir::toNativeSeparators(cliWork), QStringLiteral("--datafiles")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString());
    EXPECT_TRUE(run.Out.startsWith(QStringLiteral("Working folder: ") + QDir::toNativeSeparators(cliWork) + QLatin1Char('\n')))
        << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains(QStringLiteral("Provided: KALVORA_Example.xlsx\n")));
    EXPECT_TRUE(run.Out.endsWith(QStringLiteral("Language stored: language\\Lang_EN.Lng\n")));

    // The dialog's settings are read from the program's settings root, under the config home set
    // in SetUp.
    QMap<QString, QString> dialog = Values(kvtest::SettingsRoot() + QStringLiteral("/QEL/KALVORA.conf"));
    QMap<QString, QString> cli = CliSettings();
    const QString cur = gGetVersionTriple() + QStringLiteral("/opt/CurWorkdirFolder");
    // take() removes the working-folder key from both maps, so the comparison on the following
    // lines covers every other key.
    EXPECT_EQ(dialog.take(cur), QDir::toNativeSeparators(dialogWork));
    EXPECT_EQ(cli.take(cur), QDir::toNativeSeparators(cliWork));
    EXPECT_EQ(cli, dialog);
    EXPECT_EQ(cli.value(gGetVersionTriple() + QStringLiteral("/startup/FirstStart")), QStringLiteral("0"));
    EXPECT_EQ(Files(cliWork), Files(dialogWork));
    // Seven files in the working folder after setup with --datafiles, the same set the dialog
    // wrote.
    EXPECT_EQ(Files(cliWork).size(), 7);
}

// file.txt is a regular file, so no folder can be made below it. The command must end with status
// 2, write the reason only to standard error, leave FirstStart at "1" and store no language file.
TEST_F(SetupCommand, AFolderThatCannotBeMadeEndsWithStatus2AndTheReason)
{
    QFile file(FHome.path() + QStringLiteral("/file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString wanted = QDir::toNativeSeparators(FHome.path() + QStringLiteral("/file.txt/work"));
    const TSetupRun run = Run({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("setup"),
                               QStringLiteral("--workdir"), wanted, QStringLiteral("--datafiles")});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("The working folder \"%1\" could not be created: ").arg(wanted)))
        << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
    const QMap<QString, QString> cli = CliSettings();
    EXPECT_EQ(cli.value(gGetVersionTriple() + QStringLiteral("/startup/FirstStart")), QStringLiteral("1"));
    EXPECT_FALSE(cli.contains(gGetVersionTriple() + QStringLiteral("/lang/LngFile")));
}

// Three calls that lack a required choice: no --lang, no --workdir, and --workdir followed
// directly by --datafiles, which counts as no folder. Each must end with status 3, name what is
// missing, and leave no settings.
TEST_F(SetupCommand, TheLanguageAndTheFolderMustBeSaid)
{
    const struct {
        QStringList Args;
        const char *Missing;
    } cases[] = {
        {{QStringLiteral("setup"), QStringLiteral("--workdir"), FHome.path()}, "--lang de|en"},
        {{QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("setup")}, "--workdir"},
        {{QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("setup"), QStringLiteral("--workdir"),
          QStringLiteral("--datafiles")},
         "--workdir"},
    };
    for (const auto &c : cases) {
        // The failure output shows which argument list failed.
        SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
        const TSetupRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, 3);
        EXPECT_TRUE(run.Err.contains(QLatin1String(c.Missing))) << run.Err.toStdString();
        EXPECT_TRUE(CliSettings().isEmpty());
    }
    // --help without a command still succeeds, and its text marks setup as the only command that
    // writes settings.
    const TSetupRun help = Run({QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.contains(QStringLiteral("the only command that writes the user's settings")));
}
