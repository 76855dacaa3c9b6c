// The string-table files behind every text of the program.
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVTextLibrary.h"
#include "src/common/KVGlobalFunc.h"

#include <gtest/gtest.h>

namespace {

// Parse ignores LoadFromBytes' result, and the tests check IsLoaded themselves.
TKVTextLibrary Parse(const QByteArray &aBytes)
{
    TKVTextLibrary lib;
    lib.LoadFromBytes(aBytes);
    return lib;
}

} // namespace

TEST(TextLibrary, ReadsEntriesWithEscapesCommentsAndUnicode)
{
    const TKVTextLibrary lib = Parse("KVTEXTTABLE 1\n"
                                     "# a comment\n"
                                     "\n"
                                     "30046=Die Datei \"%s\" fehlt.\\nBitte prüfen.\n"
                                     "4=KALVORA\n"
                                     "100003=a=b\\\\c\\td\n");
    ASSERT_TRUE(lib.IsLoaded());
    EXPECT_EQ(lib.Text(30046, 32768), QStringLiteral("Die Datei \"%s\" fehlt.\nBitte prüfen."));
    EXPECT_EQ(lib.Text(4, 32768), QStringLiteral("KALVORA"));
    EXPECT_EQ(lib.Text(100003, 32768), QStringLiteral("a=b\\c\td"));
    EXPECT_TRUE(lib.Text(5, 32768).isEmpty());
}

// One damaged line does not reject the file: entries before it still load, and only the damaged
// ids stay empty.
TEST(TextLibrary, DamagedInputLeavesOnlyTheAffectedTextsEmpty)
{
    // An invalid UTF-8 line and a truncated last line (no line feed).
    const TKVTextLibrary lib = Parse(QByteArray("KVTEXTTABLE 1\n1=gut\n2=\xC3\x28kaputt\n3=abgeschnit"));
    ASSERT_TRUE(lib.IsLoaded());
    EXPECT_EQ(lib.Text(1, 32768), QStringLiteral("gut"));
    EXPECT_TRUE(lib.Text(2, 32768).isEmpty());
    EXPECT_TRUE(lib.Text(3, 32768).isEmpty());
}

TEST(TextLibrary, RejectsFilesThatAreNotTextTables)
{
    // An empty input, a binary byte string and entries without a header are all rejected, and
    // lookups on the rejected library stay empty.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("MZ\x90\x00binary"), QByteArray("1=no header\n")}) {
        TKVTextLibrary lib;
        EXPECT_FALSE(lib.LoadFromBytes(bytes));
        EXPECT_TRUE(lib.Text(1, 32768).isEmpty());
    }
    TKVTextLibrary missing;
    EXPECT_FALSE(missing.Load(QStringLiteral("/nonexistent/KV_Language_DE.kvt")));
}

TEST(TextLibrary, LongTextIsCutToTheReadBuffer)
{
    const QByteArray text(9000, 'x');
    const TKVTextLibrary lib = Parse("KVTEXTTABLE 1\n7=" + text + "\n");
    // A buffer of N returns at most N-1 characters: the 9000 x's are cut to 8191 with 8192 and
    // come back whole with 32768.
    EXPECT_EQ(lib.Text(7, 8192).size(), 8191);
    EXPECT_EQ(lib.Text(7, 32768).size(), 9000);
}

TEST(TextLibrary, StoredLibraryNamesMapToOurFiles)
{
    gSetProgramFolder(QStringLiteral("/opt/kalvora"));
    // Stored names keep the backslash and ".dll" form, and gTextLibraryFile maps them to ".kvt"
    // under the program folder. An absolute path keeps its own folder, as the last case shows.
    EXPECT_EQ(gDefaultMessageLibraryName(), QStringLiteral("language\\KV_Language_DE.dll"));
    EXPECT_EQ(gTextLibraryFile(gMessageLibraryName(QStringLiteral("EN"))),
              QStringLiteral("/opt/kalvora/language/KV_Language_EN.kvt"));
    EXPECT_EQ(gTextLibraryFile(gProjectLibraryName()), QStringLiteral("/opt/kalvora/language/KV_Template.kvt"));
    EXPECT_EQ(gTextLibraryFile(QStringLiteral("/elsewhere/KV_Config.dll")),
              QStringLiteral("/elsewhere/KV_Config.kvt"));
    // The program folder is reset so later tests do not resolve names against it.
    gSetProgramFolder(QString());
}
