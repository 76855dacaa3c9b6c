// Program start: installation check, language, project texts, version.
#include "src/common/KVGlobalFunc.h"
#include "src/common/KVSingleton.h"
#include "src/Configurator/KVRegistry.h"
#include "src/settings/KVMessages.h"
#include "src/shell/KVExternalLaunch.h"
#include "src/shell/KVStartup.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTempProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own FProgram; Touch writes a file under a path relative to it, with only a
// text-table header line as default content.
class Startup : public ::testing::Test {
protected:
    void Touch(const QString &aRelative, const QByteArray &aBytes = "KVTEXTTABLE 1\n") { FProgram.Write(aRelative, aBytes); }
    TTempProgram FProgram;
};

} // namespace

// With no language stored, the German text file is the one required; it is present, so the box
// lists only the option data file, and the single scripted mrOk answers it.
TEST_F(Startup, MissingOptionDataFileIsTheOnlyFileListed)
{
    Touch(QStringLiteral("language/KV_Language_DE.kvt"));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_FALSE(gCheckInstallation());
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
    // Lines are ended by \r\n, and the missing names follow one per line after a blank line.
    EXPECT_EQ(dialogs.Shown()[0].Text,
              QStringLiteral("Error Starting KALVORA!\r\n\r\nNot all relevant files were found.\r\n"
                             "Please check, if all necessary files are installed in the directory where "
                             "KALVORA.exe is located:\r\n\r\nKV_ConfigOptions.dat\r\n"));
}

TEST_F(Startup, EveryMissingFileIsListedAndTheChosenLanguageCounts)
{
    // The stored entry names a .dll, yet the check wants KV_Language_EN.kvt: the stored library's
    // base name chooses the text file, so the German file no longer counts.
    gWriteRegString(QStringLiteral("lang"), QStringLiteral("LngDLL"), QStringLiteral("language\\KV_Language_EN.dll"));
    Touch(QStringLiteral("language/KV_Language_DE.kvt"));
    // The language file comes first, in native separators, then the option data file.
    EXPECT_EQ(gMissingInstallationFiles(),
              (QStringList{QDir::toNativeSeparators(QStringLiteral("language/KV_Language_EN.kvt")),
                           QStringLiteral("KV_ConfigOptions.dat")}));
    // Once both exist nothing is missing, so the check passes without a box.
    Touch(QStringLiteral("language/KV_Language_EN.kvt"));
    Touch(QStringLiteral("KV_ConfigOptions.dat"));
    EXPECT_TRUE(gCheckInstallation()); // no box: none is scripted
}

TEST_F(Startup, LanguageSetupWritesDefaultsAndUsesTheStoredLibrary)
{
    // The two catalogs differ only in text 4, so gLoadMessage(4, 0) tells which one was loaded.
    Touch(QStringLiteral("language/KV_Language_EN.kvt"), "KVTEXTTABLE 1\n4=KALVORA EN\n");
    Touch(QStringLiteral("language/KV_Language_DE.kvt"), "KVTEXTTABLE 1\n4=KALVORA DE\n");
    // With an empty registry German is loaded and the default LngFile entry is written.
    gSetupLanguage();
    EXPECT_EQ(gLoadMessage(4, 0), QStringLiteral("KALVORA DE"));
    EXPECT_EQ(gReadRegString(QStringLiteral("lang"), QStringLiteral("LngFile"), QString(), false),
              QStringLiteral("language\\Lang_DE.Lng"));
    // A second call reads the registry again and switches to the English library now stored.
    gWriteRegString(QStringLiteral("lang"), QStringLiteral("LngDLL"), QStringLiteral("language\\KV_Language_EN.dll"));
    gSetupLanguage();
    EXPECT_EQ(gLoadMessage(4, 0), QStringLiteral("KALVORA EN"));
}

// Without the sheet protection password the installation is broken: sheets
// would be protected with an empty password that anyone can lift.
TEST_F(Startup, InstallationWithoutItsSecretsIsReportedAsBroken)
{
    const QByteArray complete = "[Secrets]\nOptionFileKey=k\nSheetProtectionPassword=geheim\n"
                                "PersonsCipherKey=0123456789\nDefaultAdminPassword=abcde\n"
                                "GeneratedPasswordPrefix=XabcdY\n";
    // One report line per missing key, in the order the keys are checked: OptionFileKey first,
    // then the other four.
    auto line = [](const char *aKey) { return QStringLiteral("KALVORA_Install.ini: [Secrets] %1\r\n").arg(QLatin1String(aKey)); };
    const QString others = line("SheetProtectionPassword") + line("PersonsCipherKey") +
                           line("DefaultAdminPassword") + line("GeneratedPasswordPrefix");
    const QString all = line("OptionFileKey") + others;
    // The first case has no file at all, so all five keys are listed; each later case drops one
    // key, or leaves its value empty, and expects just that key listed.
    const struct {
        QByteArray Ini;
        QString Listed;
    } cases[] = {
        {QByteArray(), all},
        {"[Secrets]\nOptionFileKey=k\n", others},
        // Without the option-file key no option has its limits: the store
        // would take whatever the registry holds.
        {QByteArray(complete).replace("OptionFileKey=k\n", ""), line("OptionFileKey")},
        {QByteArray(complete).replace("SheetProtectionPassword=geheim", "SheetProtectionPassword="),
         line("SheetProtectionPassword")},
        // Without the persons key no role of an existing project can be read.
        {QByteArray(complete).replace("PersonsCipherKey=0123456789\n", ""), line("PersonsCipherKey")},
        {QByteArray(complete).replace("DefaultAdminPassword=abcde\n", ""), line("DefaultAdminPassword")},
        {QByteArray(complete).replace("GeneratedPasswordPrefix=XabcdY\n", ""), line("GeneratedPasswordPrefix")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Ini.toStdString());
        // Removed before each case so that the file of an earlier case cannot satisfy this one; an
        // empty Ini then means no file.
        QFile::remove(gGetProgramFolder() + QStringLiteral("KALVORA_Install.ini"));
        if (!c.Ini.isEmpty())
            Touch(QStringLiteral("KALVORA_Install.ini"), c.Ini);
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        EXPECT_FALSE(gCheckInstallSettings());
        ASSERT_EQ(dialogs.Shown().size(), 1);
        EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
        // The box text is the common start error text followed by the listed lines.
        EXPECT_EQ(dialogs.Shown()[0].Text, gStartErrorText() + c.Listed);
    }
    Touch(QStringLiteral("KALVORA_Install.ini"), complete);
    EXPECT_TRUE(gCheckInstallSettings()); // no box: none is scripted
}

TEST_F(Startup, MissingProjectTextLibraryIsReported)
{
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // Without language/KV_Template.kvt the load fails with one box; once the file holds a text,
    // loading succeeds, and any further box would find no answer left and fail the test.
    EXPECT_FALSE(gLoadProjectTexts());
    EXPECT_EQ(dialogs.OnlyText(), QStringLiteral("Language File could not be loaded!"));
    Touch(QStringLiteral("language/KV_Template.kvt"), "KVTEXTTABLE 1\n10100=Projekt\n");
    EXPECT_TRUE(gLoadProjectTexts());
}

TEST_F(Startup, FirstStartFlagDefaultsToSetAndIsCreated)
{
    // The registry starts empty, so the first read returns true and creates the value; writing
    // false is then read back.
    EXPECT_TRUE(gReadFirstStartFlag());
    EXPECT_TRUE(gRegValueExists(QStringLiteral("startup"), QStringLiteral("FirstStart")));
    gWriteRegBool(QStringLiteral("startup"), QStringLiteral("FirstStart"), false);
    EXPECT_FALSE(gReadFirstStartFlag());
}

TEST(Version, PairTripleAndBuildComeFromTheFileVersion)
{
    struct {
        const char *Full, *Pair, *Triple, *Build;
    } cases[] = {
        {"1.5.0.1", "1.5", "1.5.0", "1"},
        {"2.10.3.1234", "2.10", "2.10.3", "1234"},
        {" 1.4.4.18 ", "1.4", "1.4.4", "18"},
        {"1.5", "1.5", "1.5", ""},
    };
    // Pair takes the first two fields, Triple the first three, Build the fourth; e.g.
    // "2.10.3.1234" gives "2.10", "2.10.3", "1234". Surrounding spaces are ignored, and "1.5"
    // yields Triple "1.5" and an empty Build.
    for (const auto &c : cases) {
        const TKVVersionParts p = gSplitVersion(QString::fromLatin1(c.Full));
        EXPECT_EQ(p.Pair, QString::fromLatin1(c.Pair)) << c.Full;
        EXPECT_EQ(p.Triple, QString::fromLatin1(c.Triple)) << c.Full;
        EXPECT_EQ(p.Build, QString::fromLatin1(c.Build)) << c.Full;
    }
    // The program's own version comes after the last workbook format version.
    const QStringList own = gGetFullVersion().split(QLatin1Char('.'));
    ASSERT_EQ(own.size(), 4);
    const QList<int> last{1, 4, 4, 18};
    QList<int> mine;
    for (const QString &n : own)
        mine << n.toInt();
    EXPECT_GT(mine, last);
}

TEST(Singletons, AccessAfterShutdownRaisesWithTheAccessorName)
{
    TKVSingleton<QString> instance("gCfgMgr");
    // Get returns a writable reference to the held instance.
    instance.Get() = QStringLiteral("alive");
    EXPECT_EQ(instance.Get(), QStringLiteral("alive"));
    instance.Finalize();
    // After Finalize, Get throws EKVError naming the accessor given at construction; FAIL is
    // reached only if nothing is thrown.
    try {
        instance.Get();
        FAIL() << "no exception";
    } catch (const EKVError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error, call singleton-instance after shutting down. Name: gCfgMgr"));
    }
}

TEST(NetCheck, CommandLinesOfVersionCheckAndStartupCheck)
{
    const QString v = QStringLiteral("-v:") + gGetVersionTriple();
    const QString b = QStringLiteral("-b:") + gGetBuildNumber();
    // The version and build come from the program's own version; the two calls differ in -f, in -u
    // versus -e, and in the width, 500 versus 700.
    EXPECT_EQ(gNetCheckArguments(encUpdateInfo, true),
              (QStringList{v, b, "-l:de", "-f", "-o", "-t", "-u", "-w:500", "-h:500"}));
    EXPECT_EQ(gNetCheckArguments(encKnownErrors, false), (QStringList{v, b, "-l:de", "-o", "-t", "-e", "-w:700", "-h:500"}));
}

TEST(NetCheck, AHelperThatCannotStartIsReportedThroughTheCatalog)
{
    TTempProgram program;
    // Catalog text 30069 carries two %s slots, filled with the helper's native path and the reason
    // why it cannot start.
    program.Write(QStringLiteral("language/KV_Language_DE.kvt"),
                  "KVTEXTTABLE 1\n30069=Hilfsprogramm %s fehlt: %s\n");
    const QString helper = QDir::toNativeSeparators(gNetCheckProgram());
    struct {
        const char *Case;
        QByteArray Content; // empty: no file at all
        const char *Reason;
    } cases[] = {
        {"missing", {}, "The file does not exist."},
        {"not executable", "just text", "The file is not an executable program."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // Removed for each case: with empty content no file is written (missing), otherwise plain
        // text without execute permission (not executable).
        QFile::remove(gNetCheckProgram());
        if (!c.Content.isEmpty())
            program.Write(QStringLiteral("QEL_NetCheck"), c.Content);
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        EXPECT_FALSE(gStartNetCheck(encUpdateInfo, true));
        ASSERT_EQ(dialogs.Shown().size(), 1);
        EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
        EXPECT_EQ(dialogs.OnlyText(), QStringLiteral("Hilfsprogramm %1 fehlt: %2").arg(helper, QLatin1String(c.Reason)));
    }
}

TEST(NetCheck, AStartedHelperReportsNothingAndGetsItsCommandLine)
{
    // A stand-in helper that writes its arguments where the test reads them.
    TTempProgram program;
    const QString out = gGetProgramFolder() + QStringLiteral("args.txt");
    program.Write(QStringLiteral("QEL_NetCheck"),
                  QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(out).toUtf8());
    // Without the execute bit the start would fail as in the not-executable case.
    QFile::setPermissions(gNetCheckProgram(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
    // No answers are scripted, so any box fails the test.
    TScriptedDialogs dialogs; // no box expected
    ASSERT_TRUE(gStartNetCheck(encKnownErrors, false));
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    // The helper runs on its own; wait for its answer file without sleeping
    // blindly: the file appears in one rename.
    QElapsedTimer waited;
    waited.start();
    // Polls for at most 10 seconds, yielding between checks.
    while (!QFile::exists(out) && waited.elapsed() < 10000)
        QThread::yieldCurrentThread();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // echo joins the arguments with single spaces and adds a newline, which trimmed removes before
    // the comparison.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), gNetCheckArguments(encKnownErrors, false).join(QLatin1Char(' ')));
}
