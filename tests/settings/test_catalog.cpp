// Looking texts up by number: libraries, bases, offsets and formatting.
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVFormat.h"
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTempProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes four text tables into the program's language folder; the tests address their entries by
// number plus base or offset.
class Catalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entry numbers are full numbers: 30015 is read as 15 with base 30000, and 57720 as 7720
        // with base 50000. The blanks after "Position %d" belong to the entry.
        Write(QStringLiteral("KV_Language_DE.kvt"), "KVTEXTTABLE 1\n"
                                                    "4=KALVORA\n"
                                                    "30015=Die Datei %s existiert nicht.\n"
                                                    "30020=Zeile eins\\nZeile zwei\n"
                                                    "30021=Pr\xC3\x83\xC2\xBC" "fung Gro\xC3\x83\xC5\xB8" "e\n"
                                                    "30926=Position %d    \n"
                                                    "57720=Warnung\n");
        Write(QStringLiteral("KV_Language_EN.kvt"), "KVTEXTTABLE 1\n57720=Warning\n");
        Write(QStringLiteral("KV_Config.kvt"), "KVTEXTTABLE 1\n1=Konfigurator\n2001=Configurator\n");
        // Entries 10100 and 20100 are read as 100 plus the German or English project offset, and
        // 23001 as 3001 while English is set.
        Write(QStringLiteral("KV_Template.kvt"), "KVTEXTTABLE 1\n10100=Projekt\n20100=Project\n23001=%s rows\n");
    }
    void Write(const QString &aName, const QByteArray &aBytes) { FProgram.Write(QStringLiteral("language/") + aName, aBytes); }
    TTempProgram FProgram;
};

} // namespace

TEST_F(Catalog, NumberPlusBaseAddressesTheText)
{
    EXPECT_EQ(gLoadMessage(4, 0), QStringLiteral("KALVORA"));
    EXPECT_EQ(gLoadMessage(7720, 50000), QStringLiteral("Warnung"));
    EXPECT_EQ(gLoadMessage(15, 30000, {QStringLiteral("a.xlsx")}), QStringLiteral("Die Datei a.xlsx existiert nicht."));
    // The trailing blanks of entry 30926 are kept.
    EXPECT_EQ(gLoadMessage(926, 30000, {12}), QStringLiteral("Position 12    "));
    // Entry 30999 does not exist, so the text is empty.
    EXPECT_TRUE(gLoadMessage(999, 30000).isEmpty());
}

TEST_F(Catalog, LineFeedsBecomeCrLfAndBrokenUmlautsAreRepaired)
{
    // The table stores a backslash-n escape, which becomes CR LF.
    EXPECT_EQ(gLoadMessage(20, 30000), QStringLiteral("Zeile eins\r\nZeile zwei"));
    EXPECT_EQ(gLoadMessage(21, 30000), QStringLiteral("Prüfung Große"));
    // Every letter of the repair table, in the order the repair runs.
    EXPECT_EQ(gPrepareCatalogText(QStringLiteral("Ã¤Ã¶Ã¼Ã„Ã–ÃœÃŸ"), {}), QStringLiteral("äöüÄÖÜß"));
}

TEST_F(Catalog, PlaceholdersThatDoNotFitGiveTheRawTextWithErrorMark)
{
    // With no argument for %s, the raw text comes back with " (%Error%)" appended.
    EXPECT_EQ(gLoadMessage(15, 30000), QStringLiteral("Die Datei %s existiert nicht. (%Error%)"));
    // A string does not fit %d either; the entry's own trailing blanks stay before the mark.
    EXPECT_EQ(gLoadMessage(926, 30000, {QStringLiteral("x")}), QStringLiteral("Position %d     (%Error%)"));
}

TEST_F(Catalog, MissingLibraryGivesEmptyTextsWithoutAnyBox)
{
    // No dialogs are scripted here, so a library that does not exist must give empty texts without
    // showing any box.
    gSetMessageLibraryName(QStringLiteral("language\\KV_Language_XX.dll"));
    EXPECT_TRUE(gLoadMessage(4, 0).isEmpty());
    EXPECT_TRUE(gLoadMessage(15, 30000, {QStringLiteral("a")}).isEmpty());
}

TEST_F(Catalog, AnotherLanguageTakesEffectAfterUnloading)
{
    EXPECT_EQ(gLoadMessage(7720, 50000), QStringLiteral("Warnung"));
    // After unloading, the English name takes effect; the German table is not kept in use.
    gUnloadLibraries();
    gSetMessageLibraryName(gMessageLibraryName(QStringLiteral("EN")));
    EXPECT_EQ(gLoadMessage(7720, 50000), QStringLiteral("Warning"));
}

TEST_F(Catalog, EmptyLibraryNameIsReportedAndFallsBackToGerman)
{
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // An empty name shows one error box, and the German library name takes its place.
    gSetMessageLibraryName(QString());
    EXPECT_EQ(dialogs.OnlyText(), QStringLiteral("Error, filename is Empty (Description: language dll)"));
    EXPECT_EQ(dialogs.Shown().first().Type, mtError);
    EXPECT_EQ(gGetMessageLibraryName(), QStringLiteral("language\\KV_Language_DE.dll"));
    EXPECT_EQ(gLoadMessage(7720, 50000), QStringLiteral("Warnung"));
}

TEST_F(Catalog, ConfigurationTextsAreAddressedByLanguageOffset)
{
    EXPECT_EQ(gLoadConfigText(1, 0), QStringLiteral("Konfigurator"));
    // Offset 2000 reaches entry 2001 as 1 + 2000.
    EXPECT_EQ(gLoadConfigText(1, 2000), QStringLiteral("Configurator"));
}

TEST_F(Catalog, ProjectTextsFollowTheProjectLanguage)
{
    ASSERT_TRUE(gLoadProjectTextLibrary());
    // No project language known: no text to pick.
    EXPECT_TRUE(gLoadProjectText(100).isEmpty());
    gSetProjectLanguageOffset(cProjectTextOffsetGerman);
    EXPECT_EQ(gLoadProjectText(100), QStringLiteral("Projekt"));
    gSetProjectLanguageOffset(cProjectTextOffsetEnglish);
    EXPECT_EQ(gLoadProjectText(100), QStringLiteral("Project"));
    EXPECT_EQ(gLoadProjectText(100, cProjectTextOffsetGerman), QStringLiteral("Projekt"));
    // -1 keeps the offset set last, English here, whose entry 23001 holds "%s rows".
    EXPECT_EQ(gLoadProjectText(3001, -1, {QStringLiteral("5")}), QStringLiteral("5 rows"));
    // Absent identifier: empty even though formatting would add the error mark.
    EXPECT_TRUE(gLoadProjectText(3002, -1, {QStringLiteral("5")}).isEmpty());
}

TEST(Format, PrintfLikeCases)
{
    // %1:s takes argument 1 and %0:s argument 0, giving "b a"; %x gives upper-case hex. Too few
    // arguments, a type that does not fit, an unknown conversion or a trailing % make formatting
    // fail, while surplus arguments are ignored.
    struct {
        const char *Format;
        TKVArgs Args;
        const char *Expected; // nullptr: formatting fails
    } cases[] = {
        {"%3d %%", {7}, "  7 %"},
        {"%-4s|", {QStringLiteral("ab")}, "ab  |"},
        {"%1:s %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b a"},
        {"%.2f", {2.345}, "2.35"},
        {"%x", {255}, "FF"},
        {"%.3d", {5}, "005"},
        {"%s and %s", {QStringLiteral("x")}, nullptr},
        {"%d", {QStringLiteral("x")}, nullptr},
        {"%s", {5}, nullptr},
        {"%q", {5}, nullptr},
        {"ends with %", {}, nullptr},
        {"no placeholders", {1, 2}, "no placeholders"},
    };
    // out is compared only when formatting succeeded and a result is expected.
    for (const auto &c : cases) {
        QString out;
        const bool ok = gTryFormat(QString::fromUtf8(c.Format), c.Args, out);
        EXPECT_EQ(ok, c.Expected != nullptr) << c.Format;
        if (ok && c.Expected) {
            EXPECT_EQ(out, QString::fromUtf8(c.Expected)) << c.Format;
        }
    }
}
