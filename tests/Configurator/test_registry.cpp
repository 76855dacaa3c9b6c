// The registry helpers on the per-test settings root.
#include "src/Configurator/KVRegistry.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Each test starts with the program folder set to the installed program directory and ends with it
// cleared, with gUnloadLibraries called both times, so no test inherits another's folder setting.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSetProgramFolder(kvtest::InstalledProgramDir());
        gUnloadLibraries();
    }
    void TearDown() override
    {
        gSetProgramFolder(QString());
        gUnloadLibraries();
    }
    // The value exactly as stored below the program key.
    static QVariant Stored(const QString &aGroup, const QString &aName)
    {
        // Reads the user-scope native store directly under the same organisation and application
        // names, so the tests see what the helpers really wrote rather than what they report; the
        // key is "<version triple>/<group>/<name>".
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QEL"), QStringLiteral("KALVORA"));
        return s.value(gGetVersionTriple() + QLatin1Char('/') + aGroup + QLatin1Char('/') + aName);
    }
};

} // namespace

TEST_F(Registry, KeysAreNamedAfterTheVersion)
{
    // The program key ends with the version triple and no separator, while the options key ends
    // with the version pair followed by a trailing backslash.
    EXPECT_EQ(gProgramKeyPath(), QStringLiteral("Software\\QEL\\KALVORA\\") + gGetVersionTriple());
    EXPECT_EQ(gOptionsKeyPath(), QStringLiteral("Software\\QEL\\KALVORA\\") + gGetVersionPair() + QStringLiteral("\\"));
}

TEST_F(Registry, MissingValueReadsAsDefaultAndIsWrittenBackWhenAsked)
{
    // With write-back false the default comes back but nothing is stored, which the next line
    // confirms.
    EXPECT_EQ(gReadRegString(QStringLiteral("lang"), QStringLiteral("LngFile"), QStringLiteral("language\\Lang_DE.Lng"), false),
              QStringLiteral("language\\Lang_DE.Lng"));
    EXPECT_FALSE(gRegValueExists(QStringLiteral("lang"), QStringLiteral("LngFile")));

    // With write-back true a missing value is stored as its default: the bool as integer 1 and the
    // int as 42.
    EXPECT_TRUE(gReadRegBool(QStringLiteral("startup"), QStringLiteral("FirstStart"), true, true));
    EXPECT_EQ(Stored(QStringLiteral("startup"), QStringLiteral("FirstStart")).toInt(), 1);
    EXPECT_EQ(gReadRegInt(QStringLiteral("opt"), QStringLiteral("Count"), 42, true), 42);
    EXPECT_EQ(Stored(QStringLiteral("opt"), QStringLiteral("Count")).toInt(), 42);
}

TEST_F(Registry, StoredValuesWinOverDefaults)
{
    // Group names may contain a backslash, and a negative int such as -12 must come back
    // unchanged.
    gWriteRegString(QStringLiteral("lang"), QStringLiteral("LngDLL"), QStringLiteral("language\\KV_Language_EN.dll"));
    gWriteRegBool(QStringLiteral("startup"), QStringLiteral("FirstStart"), false);
    gWriteRegInt(QStringLiteral("Forms\\KALVORAMain"), QStringLiteral("Top"), -12);
    EXPECT_EQ(gReadRegString(QStringLiteral("lang"), QStringLiteral("LngDLL"), QString(), true),
              QStringLiteral("language\\KV_Language_EN.dll"));
    // The stored false wins over the default true even with write-back on.
    EXPECT_FALSE(gReadRegBool(QStringLiteral("startup"), QStringLiteral("FirstStart"), true, true));
    // A stored value other than the default is not overwritten by write-back.
    EXPECT_EQ(Stored(QStringLiteral("startup"), QStringLiteral("FirstStart")).toInt(), 0);
    EXPECT_EQ(gReadRegInt(QStringLiteral("Forms\\KALVORAMain"), QStringLiteral("Top"), 0, false), -12);
}

TEST_F(Registry, ValueOfTheWrongTypeReadsAsDefaultWithReadError)
{
    // A string stored where a bool and then an int are read gives a type mismatch on both reads.
    gWriteRegString(QStringLiteral("startup"), QStringLiteral("FirstStart"), QStringLiteral("ja"));
    TScriptedDialogs dialogs;
    // One scripted OK answer for each of the two error dialogs; the test asserts that exactly two
    // were shown, so an extra or missing dialog fails.
    dialogs.Answer(mrOk).Answer(mrOk);
    EXPECT_TRUE(gReadRegBool(QStringLiteral("startup"), QStringLiteral("FirstStart"), true, false));
    EXPECT_EQ(gReadRegInt(QStringLiteral("startup"), QStringLiteral("FirstStart"), 7, false), 7);
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
    // The first dialog's text is message 100 with the value name quoted in the reason.
    EXPECT_EQ(dialogs.Shown()[0].Text,
              gLoadMessage(100, 28000, {QStringLiteral("invalid data type for \"FirstStart\"")}));
}

TEST_F(Registry, UnwritableStoreShowsWriteError)
{
    // A plain file where the settings folder should be: nothing can be written.
    const QString blocker = kvtest::SettingsRoot() + QStringLiteral("/blocked");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Pointing the user-scope native path at a plain file leaves the store no folder it can write
    // into.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // A failed write returns false and shows a single error dialog carrying message 101.
    EXPECT_FALSE(gWriteRegString(QStringLiteral("opt"), QStringLiteral("CurWorkdirFolder"), QStringLiteral("/x")));
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
    EXPECT_EQ(dialogs.Shown()[0].Text,
              gLoadMessage(101, 28000, {QStringLiteral("access to the settings store was denied")}));
}

TEST_F(Registry, DeleteKeyRemovesTheSectionWithItsSubKeys)
{
    gWriteRegInt(QStringLiteral("Forms\\KALVORAMain"), QStringLiteral("Top"), 5);
    gWriteRegInt(QStringLiteral("Forms\\Splash"), QStringLiteral("Top"), 6);
    gWriteRegInt(QStringLiteral("opt"), QStringLiteral("Keep"), 1);
    // Deleting "Forms" must also remove values under nested groups such as "Forms\\Splash", while
    // the sibling group "opt" keeps its value.
    gDeleteRegKey(QStringLiteral("Forms"));
    EXPECT_FALSE(gRegValueExists(QStringLiteral("Forms\\KALVORAMain"), QStringLiteral("Top")));
    EXPECT_FALSE(gRegValueExists(QStringLiteral("Forms\\Splash"), QStringLiteral("Top")));
    EXPECT_TRUE(gRegValueExists(QStringLiteral("opt"), QStringLiteral("Keep")));
}

TEST_F(Registry, FilePathsBelowTheProgramFolderAreStoredRelative)
{
    // The folder is given with a trailing slash. "/opt/kalvora/language/Lang_EN.Lng" is stored as
    // "language\\Lang_EN.Lng": the folder prefix is dropped and the separators become backslashes.
    gSetProgramFolder(QStringLiteral("/opt/kalvora/"));
    gWriteRegFilePath(QStringLiteral("lang"), QStringLiteral("LngFile"), QStringLiteral("/opt/kalvora/language/Lang_EN.Lng"));
    EXPECT_EQ(Stored(QStringLiteral("lang"), QStringLiteral("LngFile")).toString(), QStringLiteral("language\\Lang_EN.Lng"));
    // A path outside the program folder is stored exactly as given, still absolute.
    gWriteRegFilePath(QStringLiteral("lang"), QStringLiteral("LngFile"), QStringLiteral("/home/u/Lang_EN.Lng"));
    EXPECT_EQ(Stored(QStringLiteral("lang"), QStringLiteral("LngFile")).toString(), QStringLiteral("/home/u/Lang_EN.Lng"));
}
