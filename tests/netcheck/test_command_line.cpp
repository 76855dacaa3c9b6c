// The helper's command line and the configuration derived from it.
#include "tests/netcheck/NetCheckTestSupport.h"

namespace {

// Splits on spaces and drops empty parts, the way the program receives its arguments. The
// configuration comes back even when the line is refused, so callers must check aValid.
TParameterConfig Parse(const QString &aLine, bool *aValid)
{
    TParameterConfig c;
    *aValid = ParseCommandLine(aLine.split(QLatin1Char(' '), Qt::SkipEmptyParts), c);
    return c;
}

} // namespace

// Each entry is a full command line with the verdict ParseCommandLine must reach. Most lines share
// version, build and -o and differ only in their view and option keys.
TEST(CommandLine, ValidAndInvalidLines)
{
    const QString base = QStringLiteral("-v:1.5.0 -b:1 -o ");
    struct {
        QString Line;
        bool Valid;
    } cases[] = {
        {base + "-e", true},
        {base + "-E", true},
        {base + "E", true},
        {base + "--e", false}, // the unknown key -e: no view requested
        {base + "-e -u -e", true},
        {base + "-e -e", false},
        {base + "-u -u", false},
        {base + "-u -e", true},
        {base + "-e -l:DE", true},
        {base + "-e -l", false},
        {base + "-e -l:xx", false},
        {base + "-e -v:1:2:3", false},
        {base + "-e -x", true},
        {base + "-e -i", false},
        {base + "-e -o", false},
        {"-v:1.5.0 -b:1 -e", false},    // no product
        {"-b:1 -o -e", false},          // no version
        {"-v:1.5.0 -o -e", false},      // no build
        {base, false},                  // no view
        {base + "-e -v:", false},
    };
    for (const auto &c : cases) {
        bool valid = false;
        Parse(c.Line, &valid);
        // Prints the offending line when the verdict differs.
        EXPECT_EQ(valid, c.Valid) << c.Line.toStdString();
    }
}

TEST(CommandLine, ValuesAndSizes)
{
    bool valid = false;
    // -w:11 and -h:999 are accepted as given, as the checks below show.
    const TParameterConfig c = Parse(QStringLiteral("-v:1.5.0 -b:7 -l:EN -i -u -f -c -t -w:11 -h:999"), &valid);
    ASSERT_TRUE(valid);
    EXPECT_EQ(c.AppVersion, QStringLiteral("1.5.0"));
    EXPECT_EQ(c.AppBuild, QStringLiteral("7"));
    EXPECT_EQ(c.AppLanguage, appEN);
    EXPECT_EQ(c.AppSoftwareType, webTORVALE);
    EXPECT_EQ(c.AppFormMessageTypes, gMessageTypeBit(webUpdateInfo));
    EXPECT_TRUE(c.AppForceState && c.AppForceMessageInternetConnection && c.AppStayOnTop);
    EXPECT_EQ(c.AppWidth, 11);
    EXPECT_EQ(c.AppHeight, 999);
    // Widths of 10 and 1000 are outside the accepted range, and non-numeric or empty values are
    // refused as well. Each one leaves the width at -1 while the line as a whole stays valid.
    for (const char *width : {"10", "1000", "wide", ""}) {
        const TParameterConfig s = Parse(QStringLiteral("-v:1 -b:1 -o -e -w:%1").arg(QLatin1String(width)), &valid);
        EXPECT_TRUE(valid);
        EXPECT_EQ(s.AppWidth, -1) << width;
    }
}

TEST(CommandLine, TheDerivedConfigurationComesFromTheLibrary)
{
    // A fresh program folder holds the shipped library, and unloading the library first makes
    // BuildAppConfig load it from that folder.
    TTempProgram program;
    QFile shipped(kvtest::SourceDir() + QStringLiteral("resources/language/NetCheck.kvt"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    program.Write(QStringLiteral("language/NetCheck.kvt"), shipped.readAll());
    gUnloadNetCheckLibrary();
    bool valid = false;
    TParameterConfig c = Parse(QStringLiteral("-v:1.5.0 -b:1 -l:fr -o -e"), &valid);
    TAppConfig config = BuildAppConfig(c);
    // The offset BuildAppConfig sets for -l:fr.
    EXPECT_EQ(gLanguageOffset(), 4000);
    EXPECT_EQ(config.AppName, QStringLiteral("KALVORA"));
    EXPECT_EQ(config.AppRequestURL_http, QStringLiteral("https://updates.example.com/kalvora/netcheck?version=1.5.0&build=1"));
    EXPECT_EQ(config.AppRegDir, QStringLiteral("Software\\QEL\\KALVORA\\1.5.0"));
    EXPECT_EQ(config.AppRegSection, QStringLiteral("opt"));
    EXPECT_EQ(config.AppRegErrorListKeyName, QStringLiteral("NetCheckErrorListKnown"));
    // No French texts exist, so the English text is returned.
    EXPECT_EQ(gText(50), QStringLiteral("%s known errors")); // French falls back to English
    // Both languages of the shipped library have the same texts and placeholders.
    for (int n : {10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 30, 31, 32, 50, 51, 60, 61, 62, 70, 71, 72, 73, 74,
                  75, 76, 80, 81, 82, 90, 95, 96, 100, 101, 102, 103, 300, 301, 302, 305, 306, 310, 311, 312, 313,
                  314, 315, 316, 317, 318, 319, 320}) {
        const QString de = GetLibraryText(n, 0), en = GetLibraryText(n, 1000);
        EXPECT_FALSE(de.isEmpty() || en.isEmpty()) << n;
        EXPECT_EQ(de.count(QLatin1String("%s")), en.count(QLatin1String("%s"))) << n;
    }
    EXPECT_EQ(gFillText(GetLibraryText(10, 0), {QStringLiteral("KALVORA")}), QStringLiteral("KALVORA Versionsinformation"));
    EXPECT_EQ(gFillText(GetLibraryText(50, 0), {QStringLiteral("KALVORA")}), QStringLiteral("KALVORA Fehlerliste"));
    // Restores the global language state and unloads the library, so later tests start from the
    // defaults.
    gSetLanguageOffset(0);
    gUnloadNetCheckLibrary();
}

TEST(CommandLine, VersionComparison)
{
    // Versions compare part by part, so 2.0.10 is newer than 2.0.9 even though it sorts lower as
    // text.
    EXPECT_EQ(CompareVersionBuild("2.0.7", "3", "2.0.5", "10"), evrGreater);
    EXPECT_EQ(CompareVersionBuild("2.0.10", "1", "2.0.9", "99"), evrGreater);
    // The build decides only when the versions are equal: build 3 is older than build 12.
    EXPECT_EQ(CompareVersionBuild("2.0.7", "3", "2.0.7", "12"), evrLess);
    // Surrounding spaces in version or build do not change the result.
    EXPECT_EQ(CompareVersionBuild(" 2.0.7", "3 ", "2.0.7", "3"), evrEqual);
    // A version with fewer parts, or a build that is not a number, yields a result that converts
    // to false.
    EXPECT_FALSE(CompareVersionBuild("2.0", "3", "2.0.7", "3"));
    EXPECT_FALSE(CompareVersionBuild("2.0.7", "x", "2.0.7", "3"));
}
