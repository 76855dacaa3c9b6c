// The data archive unpacked into a working folder: a sound archive fills
// the folder without touching the user's files; an unfit one is refused
// whole and leaves every folder as it was.
#include "src/Configurator/KVDataArchive.h"
#include "src/Configurator/KVDataFiles.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/settings/KVMessages.h"
#include "tests/Configurator/KVTestArchives.h"
#include "tests/support/KVTempProgram.h"
#include "tests/support/KVTestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kvtest::TArchiveEntry;

namespace {

// What the set-up said, in order: "I:", "W:", "E:" and "Q:" before the text.
class TRecordingReport : public IKVSetupReport {
public:
    QStringList Said;
    void Info(const QString &aText) override { Said << QStringLiteral("I:") + aText; }
    void Warning(const QString &aText) override { Said << QStringLiteral("W:") + aText; }
    void Error(const QString &aText) override { Said << QStringLiteral("E:") + aText; }
    // Every question is answered yes, so a question shows up only as a "Q:" entry in Said.
    bool AskYesNo(const QString &aText) override
    {
        Said << QStringLiteral("Q:") + aText;
        return true;
    }
};

// Every file and folder below aFolder (hidden ones too), relative.
QStringList Tree(const QString &aFolder)
{
    // Hidden and system entries are included, so a dot-named leftover below a folder is also seen.
    QStringList all;
    QDirIterator it(aFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next().mid(aFolder.size() + 1);
    all.sort();
    return all;
}

QByteArray ReadAll(const QString &aFile)
{
    QFile f(aFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aFile.toStdString();
    return f.readAll();
}

// The working folder lies one level below FOuter, so Tree(FOuter) shows anything written beside
// it. SetUp ships no archive and checks that the first-start flag starts set, so tests can see it
// being cleared.
class DataArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(FProgramDirPath()).mkpath(QStringLiteral("datafiles"));
        FProgram.Write(QStringLiteral("language/KV_Config.kvt"),
                       ReadAll(kvtest::InstalledProgramDir() + QStringLiteral("language/KV_Config.kvt")));
        FOuter = FTemp.path();
        FWork = FOuter + QStringLiteral("/work");
        ASSERT_TRUE(QDir().mkpath(FWork));
        EXPECT_TRUE(gReadFirstStart());
    }
    QString FProgramDirPath() const { return gGetProgramFolder(); }
    void Ship(const QByteArray &aArchive) { FProgram.Write(QStringLiteral("datafiles/datafiles.zip"), aArchive); }
    void ShipInstalled()
    {
        Ship(ReadAll(kvtest::InstalledProgramDir() + QStringLiteral("datafiles/datafiles.zip")));
    }

    TTempProgram FProgram;
    QTemporaryDir FTemp;
    QString FOuter, FWork;
};

} // namespace

TEST_F(DataArchive, UnfitArchivesAreRefusedWholeAndLeaveEveryFolderAsItWas)
{
    const TArchiveEntry good{"Beispiel.xlsx", "sound content"};
    QList<TArchiveEntry> many;
    for (int i = 0; i < 1001; ++i)
        many << TArchiveEntry{QStringLiteral("f%1.txt").arg(i).toLatin1(), "x", false, true};
    const struct {
        const char *Case;
        QByteArray Archive;
        TKVArchiveRule Rule;
        QString Entry;
    } cases[] = {
        {"parent step", kvtest::MakeArchive({good, {"../x", "evil"}}), earParentStep, "../x"},
        {"absolute", kvtest::MakeArchive({good, {"/x", "evil"}}), earAbsolute, "/x"},
        {"drive", kvtest::MakeArchive({good, {"C:x", "evil"}}), earDrive, "C:x"},
        {"parent steps inside", kvtest::MakeArchive({good, {"a/../../x", "evil"}}), earParentStep, "a/../../x"},
        {"backslash", kvtest::MakeArchive({good, {"a\\b.txt", "evil"}}), earBackslash, "a\\b.txt"},
        {"empty step", kvtest::MakeArchive({good, {"a//b.txt", "evil"}}), earEmptySegment, "a//b.txt"},
        {"device name", kvtest::MakeArchive({good, {"sub/CON.txt", "evil"}}), earDeviceName, "sub/CON.txt"},
        {"symbolic link", kvtest::MakeArchive({good, {"link", "/etc/passwd", true}}), earSymbolicLink, "link"},
        {"names equal but for case", kvtest::MakeArchive({good, {"A.txt", "1"}, {"a.txt", "2"}}),
         earSameNameOtherCase, "a.txt"},
        {"file and folder", kvtest::MakeArchive({good, {"x", "1"}, {"x/y", "2"}}), earFileAndFolder, "x"},
        {"1,001 entries", kvtest::MakeArchive(many), earTooManyEntries, ""},
        // The directory claims 1 KB; the data inflates to 300 MB. Reading
        // stops one byte past the claim.
        {"size lied about", kvtest::MakeLyingArchive("bomb.xlsx", 1024, qint64(300) << 20), earDamaged, "bomb.xlsx"},
        // Two mebibytes of zeros deflate a thousandfold.
        {"compression ratio", kvtest::MakeLyingArchive("zeros.bin", 2u << 20, qint64(2) << 20), earCompressionRatio,
         "zeros.bin"},
        {"check sum wrong in the last entry",
         kvtest::Damaged(kvtest::MakeArchive({good, {"KALVORA.ini", "[General]\nLAST-ENTRY-CONTENT\n", false, true}}),
                         "LAST-ENTRY-CONTENT"),
         earDamaged, "KALVORA.ini"},
        {"no archive", "PK not really", earNotAnArchive, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        Ship(c.Archive);
        // A snapshot of the outer folder, including the working folder, taken before each attempt.
        const QStringList outerBefore = Tree(FOuter);
        const TKVUnpackResult r = gUnpackDataArchive(gDataArchiveFile(), FWork);
        EXPECT_FALSE(r.Unpacked);
        EXPECT_EQ(r.Rule, c.Rule);
        EXPECT_EQ(r.Entry, c.Entry);
        // A refused archive lists no written file.
        EXPECT_TRUE(r.Written.isEmpty());
        // Nothing inside the working folder (no staging folder either), nothing beside it.
        EXPECT_EQ(Tree(FWork), QStringList());
        EXPECT_EQ(Tree(FOuter), outerBefore);

        TRecordingReport report;
        EXPECT_FALSE(gProvideDataFiles(FWork, 2000, report));
        // Rules about the whole archive name no entry, so the report names the archive's path in
        // native form instead.
        const QString entry = c.Entry.isEmpty() ? QDir::toNativeSeparators(gDataArchiveFile()) : c.Entry;
        QString reason = gArchiveRuleText(c.Rule, 2000);
        if (!r.Detail.isEmpty())
            reason += QStringLiteral(" (") + r.Detail + QLatin1Char(')');
        // A refusal gives exactly one error line, text 408 at offset 2000, with no question and no
        // notice before it.
        EXPECT_EQ(report.Said, QStringList{QStringLiteral("E:") + gLoadConfigText(408, 2000, {entry, reason})});
        EXPECT_FALSE(gArchiveRuleText(c.Rule, 2000).isEmpty());
        EXPECT_EQ(Tree(FWork), QStringList());
        // A refused archive leaves the first-start flag set.
        EXPECT_TRUE(gReadFirstStart());
    }
}

// The archive whose size is lied about is a sound one apart from the lie.
TEST_F(DataArchive, TheHandMadeArchiveIsSoundWhenItsSizeIsTrue)
{
    // One mebibyte may compress at any ratio.
    Ship(kvtest::MakeLyingArchive("zeros.bin", 1u << 20, qint64(1) << 20));
    // The same hand-made builder as the refused rows, with the declared and real sizes equal; it
    // unpacks, so those refusals come from the lie or the size and not from a malformed archive.
    const TKVUnpackResult r = gUnpackDataArchive(gDataArchiveFile(), FWork);
    ASSERT_TRUE(r.Unpacked) << int(r.Rule);
    EXPECT_EQ(QFileInfo(FWork + QStringLiteral("/zeros.bin")).size(), qint64(1) << 20);
}

TEST_F(DataArchive, TheShippedArchiveFillsAnEmptyFolderAndClearsTheFirstStart)
{
    ShipInstalled();
    TRecordingReport report;
    QStringList written;
    // Offset 0 with an empty folder: nothing is said, and the written list is returned as well.
    ASSERT_TRUE(gProvideDataFiles(FWork, 0, report, &written));
    EXPECT_EQ(report.Said, QStringList());
    const QStringList expected{QStringLiteral("KALVORA.ini"),          QStringLiteral("KALVORAPrintSettings.ini"),
                               QStringLiteral("KALVORA_Beispiel.xlsx"), QStringLiteral("KALVORA_Example.xlsx"),
                               QStringLiteral("KALVORA_FB.ini"),        QStringLiteral("KALVORA_Template.xlsx"),
                               QStringLiteral("KALVORA_Vorlage.xlsx")};
    EXPECT_EQ(Tree(FWork), expected);
    // Sorted before the comparison, because the order of writing is not fixed.
    written.sort();
    EXPECT_EQ(written, expected);
    // The files are those the build put into the archive.
    EXPECT_EQ(ReadAll(FWork + QStringLiteral("/KALVORA_FB.ini")),
              ReadAll(kvtest::InstalledProgramDir() + QStringLiteral("KALVORA_FB.ini")));
    EXPECT_EQ(ReadAll(FWork + QStringLiteral("/KALVORA_Example.xlsx")),
              ReadAll(kvtest::InstalledProgramDir() + QStringLiteral("KALVORA_Example.xlsx")));
    EXPECT_FALSE(gReadFirstStart());
}

TEST_F(DataArchive, TheUsersFilesAreKeptAndListedAndOnlyMissingFilesAdded)
{
    ShipInstalled();
    TRecordingReport first;
    ASSERT_TRUE(gProvideDataFiles(FWork, 0, first));
    // The user edits the example and removes the template; a file of the
    // name "datafiles.zip" of their own lies in the folder.
    const QByteArray edited = "the user's own example workbook";
    {
        QFile f(FWork + QStringLiteral("/KALVORA_Example.xlsx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(edited);
    }
    ASSERT_TRUE(QFile::remove(FWork + QStringLiteral("/KALVORA_Template.xlsx")));
    const QByteArray usersZip = "the user's own datafiles.zip";
    {
        QFile f(FWork + QStringLiteral("/datafiles.zip"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(usersZip);
    }
    // Set again so the second run shows that a successful unpack clears the flag.
    gWriteFirstStart(true);
    TRecordingReport report;
    QStringList written;
    ASSERT_TRUE(gProvideDataFiles(FWork, 2000, report, &written));
    // Text 405 names the user's own archive-named file, which is left alone; text 406 lists each
    // kept file after a bullet.
    EXPECT_EQ(report.Said,
              (QStringList{QStringLiteral("I:") + gLoadConfigText(405, 2000, {QDir::toNativeSeparators(FWork + QStringLiteral("/datafiles.zip"))}),
                           QStringLiteral("I:") + gLoadConfigText(406, 2000, {QStringLiteral("• KALVORA_Example.xlsx")})}));
    // Only the removed template is written again; the edited example and the user's zip keep their
    // contents.
    EXPECT_EQ(written, QStringList{QStringLiteral("KALVORA_Template.xlsx")});
    EXPECT_EQ(ReadAll(FWork + QStringLiteral("/KALVORA_Example.xlsx")), edited);
    EXPECT_EQ(ReadAll(FWork + QStringLiteral("/datafiles.zip")), usersZip);
    EXPECT_TRUE(QFile::exists(FWork + QStringLiteral("/KALVORA_Template.xlsx")));
    EXPECT_FALSE(gReadFirstStart());
}

// The disk fills up while the files are written: nothing stays behind, not
// even the file written before the one that failed, nor the staging folder.
TEST_F(DataArchive, AWriteThatFailsLeavesTheFolderAsItWas)
{
    // small.ini fits under the limit below; the 8192-byte entry does not.
    Ship(kvtest::MakeArchive({{"small.ini", "[General]\n"}, {"sub/large.xlsx", QByteArray(8192, 'x')}}));
    TKVUnpackResult r;
    {
        // The limit lives only in this block, so the checks afterwards run without it.
        const kvtest::TFileSizeLimit limit(4096);
        r = gUnpackDataArchive(gDataArchiveFile(), FWork);
    }
    EXPECT_FALSE(r.Unpacked);
    EXPECT_EQ(r.Rule, earWriteFailed);
    EXPECT_EQ(r.Entry, QStringLiteral("sub/large.xlsx"));
    // Even small.ini, written before the failure, is gone.
    EXPECT_EQ(Tree(FWork), QStringList());
}

TEST_F(DataArchive, AFolderLinkInTheWayIsNotFollowed)
{
    QTemporaryDir elsewhere;
    // Makes "sub" a symbolic link to another temporary folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), FWork + QStringLiteral("/sub")));
    Ship(kvtest::MakeArchive({{"sub/x.txt", "content"}, {"y.txt", "other"}}));
    const TKVUnpackResult r = gUnpackDataArchive(gDataArchiveFile(), FWork);
    ASSERT_TRUE(r.Unpacked);
    // The entry below the link is reported as kept rather than written, while the other entry is
    // written normally.
    EXPECT_EQ(r.Kept, QStringList{QStringLiteral("sub/x.txt")});
    EXPECT_EQ(r.Written, QStringList{QStringLiteral("y.txt")});
    EXPECT_EQ(Tree(elsewhere.path()), QStringList());
}

TEST_F(DataArchive, AMissingArchiveIsReportedWith404)
{
    TRecordingReport report;
    // SetUp shipped no archive, so this gives one warning, text 404, with the archive's native
    // path, and the first-start flag stays set.
    EXPECT_FALSE(gProvideDataFiles(FWork, 2000, report));
    EXPECT_EQ(report.Said, QStringList{QStringLiteral("W:") + gLoadConfigText(404, 2000, {QDir::toNativeSeparators(gDataArchiveFile())})});
    EXPECT_TRUE(gReadFirstStart());
}

TEST(DataArchiveTool, EqualInputGivesEqualBytes)
{
    QTemporaryDir dir;
    // The tool built beside the tests, given "entry=file" pairs and an output path.
    const QString tool = QStringLiteral(KV_TEST_BINARY_DIR) + QStringLiteral("bin/kv_mkdatafiles");
    const QString ini = kvtest::SourceDir() + QStringLiteral("resources/datafiles/KALVORA.ini");
    const QString print = kvtest::SourceDir() + QStringLiteral("resources/datafiles/KALVORAPrintSettings.ini");
    QByteArray built[2];
    for (int i = 0; i < 2; ++i) {
        const QString out = dir.path() + QStringLiteral("/a%1.zip").arg(i);
        // QProcess::execute returns the exit code, or a negative value when the tool cannot start
        // or crashes, so 0 means it ran and succeeded.
        ASSERT_EQ(QProcess::execute(tool, {QStringLiteral("--out"), out, QStringLiteral("KALVORA.ini=") + ini,
                                           QStringLiteral("KALVORAPrintSettings.ini=") + print}),
                  0);
        built[i] = ReadAll(out);
    }
    EXPECT_FALSE(built[0].isEmpty());
    // Two builds from equal input must be byte-identical.
    EXPECT_EQ(built[0], built[1]);
    // An entry name the unpacking would refuse is refused when building.
    EXPECT_EQ(QProcess::execute(tool, {QStringLiteral("--out"), dir.path() + QStringLiteral("/b.zip"),
                                       QStringLiteral("../KALVORA.ini=") + ini}),
              2);
    // A refused name ends with exit code 2 and leaves no output file.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/b.zip")));
}
