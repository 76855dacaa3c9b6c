// Inputs with which the fuzz targets (fuzz/) found a reader fault, kept
// under inputs/ exactly as found and fed to the fixed reader.
#include "src/engineering/ModuleLibraryFile.h"
#include "src/engineering/ModuleList.h"
#include "src/settings/KVIniMgr.h"
#include "tests/settings/KVIniTestFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Input(const char *aName)
{
    QFile f(QStringLiteral(KV_TEST_SOURCE_DIR "tests/fuzzregress/inputs/") + QLatin1String(aName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using ProjectSettingsFile = TIniTestFolder;

// A settings file with its [Project] section twice, each with a list of
// states: the first one is in force, and saving the settings must change
// that one, or the user's edit is lost on the next read.
TEST_F(ProjectSettingsFile, SavingIntoAFileWithASectionTwiceChangesTheValueInForce)
{
    const QByteArray input = Input("projectini-section-twice.ini");
    ASSERT_FALSE(input.isEmpty());
    WriteFile(input);
    gKVIniMgr().ReadKVIniFile();
    ASSERT_FALSE(gKVIniMgr().IsReadingError());
    EXPECT_EQ(gKVIniMgr().ProjectStates(), (QStringList{"a", "", "ey"}));

    gKVIniMgr().SetProjectStates({QStringLiteral("Neu"), QStringLiteral("Alt")});
    gKVIniMgr().WriteKVIniFile();
    ASSERT_FALSE(gKVIniMgr().IsWriteError());

    gKVIniMgr() = TKVIniMgr();
    gKVIniMgr().SetProjectFolder(FDir.path());
    gKVIniMgr().ReadKVIniFile();
    EXPECT_EQ(gKVIniMgr().ProjectStates(), (QStringList{"Neu", "Alt"}));
    // The second section's stale list is still in the file, untouched.
    EXPECT_TRUE(FileBytes().contains("States=Entwurf;In Pr\xC3\xBC" "fung"));
}

// Lines ending in CR CR LF (line breaks converted twice): no value keeps a
// carriage return, and saving unchanged settings a second time writes the
// same file as the first time. Before, a line's last carriage return stayed
// in its value and was lost only on the next save.
TEST_F(ProjectSettingsFile, LinesEndingInTwoCarriageReturnsKeepNoneAndSaveTheSameTwice)
{
    const struct {
        const char *Name;
        QByteArray Content;
        QStringList Actions;
    } cases[] = {
        {"found by the fuzz target", Input("projectini-double-carriage-return.ini"), {"A", "ZA", "E", "ZE"}},
        {"converted twice", "[SafetyFunctions]\r\r\nActions=Stopp 0;Stopp 1\r\r\n", {"Stopp 0", "Stopp 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Content.isEmpty());
        WriteFile(c.Content);
        gKVIniMgr() = TKVIniMgr();
        gKVIniMgr().SetProjectFolder(FDir.path());
        gKVIniMgr().ReadKVIniFile();
        ASSERT_FALSE(gKVIniMgr().IsReadingError());
        EXPECT_EQ(gKVIniMgr().SafetyFunctionsActions(), c.Actions);

        gKVIniMgr().WriteKVIniFile();
        ASSERT_FALSE(gKVIniMgr().IsWriteError());
        const QByteArray first = FileBytes();
        EXPECT_FALSE(first.contains('\r'));
        gKVIniMgr().ReadKVIniFile();
        gKVIniMgr().WriteKVIniFile();
        EXPECT_EQ(FileBytes(), first);
    }
}

// A list value of a lone double quote reads as one empty item; saved and
// read again it must still be one empty item, not an empty list. The list
// rule itself gives every list back, the single empty item included.
TEST_F(ProjectSettingsFile, AListOfOneEmptyItemStaysOneEmptyItemThroughASave)
{
    const QByteArray input = Input("projectini-lone-quote.ini");
    ASSERT_FALSE(input.isEmpty());
    WriteFile(input);
    gKVIniMgr().ReadKVIniFile();
    ASSERT_FALSE(gKVIniMgr().IsReadingError());
    EXPECT_EQ(gKVIniMgr().SafetyFunctionsOpModes(), QStringList{QString()});

    gKVIniMgr().WriteKVIniFile();
    ASSERT_FALSE(gKVIniMgr().IsWriteError());
    gKVIniMgr() = TKVIniMgr();
    gKVIniMgr().SetProjectFolder(FDir.path());
    gKVIniMgr().ReadKVIniFile();
    EXPECT_EQ(gKVIniMgr().SafetyFunctionsOpModes(), QStringList{QString()});

    for (const QStringList &list : {QStringList{}, QStringList{QString()}, QStringList{QString(), QString()},
                                    QStringList{QStringLiteral(" a"), QString()}}) {
        EXPECT_EQ(gSplitKVIniList(gJoinKVIniList(list)), list) << gJoinKVIniList(list).toStdString();
    }
}

// Sections without a name ("[ ]", "[]") and byte order marks at the start
// of a line. Written and read again, the file has the same text, and the
// settings read from it are the same. Before, a nameless section lost its
// header on writing, so its lines joined the section before it, and a mark
// written first became the file's own mark and vanished.
TEST_F(ProjectSettingsFile, NamelessSectionsAndMarksReadTheSameAfterASave)
{
    const struct {
        const char *Name;
        QByteArray Content;
        QStringList States;   // the project states read, before and after the save
    } cases[] = {
        {"found by the fuzz target", Input("projectini-nameless-sections-mark.ini"), gKVIniMgr().ProjectStates()},
        {"a nameless section after the project's",
         "[Project]\nName=P\n[ ]\nStates=Fremd;Liste\n", gKVIniMgr().ProjectStates()},
        {"a mark in front of a section header",
         "[IOList]\nMaxLengthOfIOSymbol=12\n\xEF\xBB\xBF[Project]\nStates=Neu;Alt\n", {"Neu", "Alt"}},
        {"a mark alone on the last line", "[Project]\nStates=A;B\n\xEF\xBB\xBF\xEF\xBB\xBF", {"A", "B"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Content.isEmpty());
        WriteFile(c.Content);
        const QString text = TKALVORAIniFile(File()).Text();
        gKVIniMgr() = TKVIniMgr();
        gKVIniMgr().SetProjectFolder(FDir.path());
        gKVIniMgr().ReadKVIniFile();
        ASSERT_FALSE(gKVIniMgr().IsReadingError());
        EXPECT_EQ(gKVIniMgr().ProjectStates(), c.States);

        // The file object's text, written and read again, is the same text
        // with the same settings.
        WriteFile(text.toUtf8());
        EXPECT_EQ(TKALVORAIniFile(File()).Text(), text);
        gKVIniMgr() = TKVIniMgr();
        gKVIniMgr().SetProjectFolder(FDir.path());
        gKVIniMgr().ReadKVIniFile();
        EXPECT_EQ(gKVIniMgr().ProjectStates(), c.States);

        // So does the settings manager's save.
        gKVIniMgr().WriteKVIniFile();
        ASSERT_FALSE(gKVIniMgr().IsWriteError());
        gKVIniMgr() = TKVIniMgr();
        gKVIniMgr().SetProjectFolder(FDir.path());
        gKVIniMgr().ReadKVIniFile();
        EXPECT_EQ(gKVIniMgr().ProjectStates(), c.States);
    }
}

// Byte order marks at the start of a line, as joining two library files
// leaves them: they belong to no module, and a library loaded, saved and
// loaded again holds the same modules by the same names. Before, the line
// "\uFEFF" of the found input was a module, which saving (dropping the
// empty line in front) turned into the file's own mark: the module was gone.
TEST(ModuleLibraryFile, MarksAtTheStartOfALineBelongToNoModuleAndSurviveSaving)
{
    const struct {
        const char *Name;
        QByteArray Content;
        QStringList Modules;
    } cases[] = {
        {"found by the fuzz target", Input("modulelib-mark-after-break.ini"), {}},
        {"two libraries joined", QByteArray("\xEF\xBB\xBFSF_A;1/2;M;D;I;O;\r\n\xEF\xBB\xBFSF_B;1/2;M;D;I;O;\r\n"),
         {"SF_A", "SF_B"}},
        {"marks in front of an empty line", QByteArray("\n\xEF\xBB\xBF\xEF\xBB\xBF\nSF_C;1/2;M;D;I;O;"), {"SF_C"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Content.isEmpty());
        QTemporaryDir dir;
        const QString file = gModuleLibraryFileName(dir.path());
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Content);
        }
        const auto names = [&file] {
            TModuleList list;
            list.SetModulsIniFilename(file);
            list.LoadFromFile();
            QStringList result;
            for (int i = 0; i < list.Count(); ++i)
                result << list.Items(i)->Name();
            return result;
        };
        EXPECT_EQ(names(), c.Modules);
        EXPECT_EQ(gReadFBIniFile(dir.path(), false).size(), c.Modules.size());

        TModuleList list;
        list.SetModulsIniFilename(file);
        list.LoadFromFile();
        list.WriteListToFile();
        EXPECT_EQ(names(), c.Modules);
    }
}

} // namespace
