// The project settings file: what the program reads from a file written by
// hand or by an older installation, what survives writing and reading back,
// and that a failed write never costs the user the file they had.
#include "src/settings/KVIniMgr.h"
#include "tests/settings/KVIniTestFolder.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks TKVIniMgr, the shared settings object gKVIniMgr(), against settings files that
// TIniTestFolder writes in the test's folder and that FileBytes reads back. Reading takes defaults
// for a missing file or key, parses booleans and semicolon lists, and stops at the first value it
// cannot parse. Writing rewrites only the manager's own keys, creates its new file beside the
// settings file, and reports failures through IsWriteError and message boxes. Setters call
// FOnChange only on a real change; the protocol switch also calls FOnBeforeLoggingChange first and
// FOnLoggingSaved after a write. WriteExisting creates an empty file first, so no box announces a
// new file.
class IniMgr : public TIniTestFolder {
protected:
    // Writes the settings into an existing file (no "file created" box).
    void WriteExisting()
    {
        // An empty file is enough for the write to count as writing into an existing file.
        if (!QFile::exists(File()))
            WriteFile("");
        gKVIniMgr().WriteKVIniFile();
        // An ASSERT in a helper returns only from the helper; the calling test goes on, but the
        // failure stays recorded.
        ASSERT_FALSE(gKVIniMgr().IsWriteError());
    }
};

TEST_F(IniMgr, AMissingFileReadsTheDefaultsWithTheCatalogsLists)
{
    gKVIniMgr().ReadKVIniFile();
    const TKVIniMgr &ini = gKVIniMgr();
    EXPECT_FALSE(ini.IsReadingError());
    // With no file, the states come from catalog message 1300 split at semicolons.
    EXPECT_EQ(ini.ProjectStates(), gLoadMessage(1300, 30000).split(u';'));
    EXPECT_EQ(ini.SafetyFunctionsOpModes().size(), 3);
    EXPECT_EQ(ini.SafetyFunctionsOpModes().at(0), QStringLiteral("B1: Automatikbetrieb"));
    EXPECT_EQ(ini.SafetyFunctionsActions(), (QStringList{"A", "ZA", "E", "ZE"}));
    EXPECT_TRUE(ini.LogAllChanges());
    EXPECT_TRUE(ini.Check_SF_ProperControlOfActuator());
    EXPECT_FALSE(ini.ShowInputSignals());
    // 99999 is the value when nothing is stored, the same as the dialog's upper bound.
    EXPECT_EQ(ini.MaxLengthOfIOSymbol(), 99999);
    EXPECT_EQ(ini.IniFile_PrintSettings(), QStringLiteral("KALVORAPrintSettings.ini"));
}

TEST_F(IniMgr, BooleansAreTrueOnlyForTrueInAnyCaseAndSurroundingBlanks)
{
    // Each key tests one spelling: lower case, upper case with a trailing blank, mixed case, then
    // yes and 1; the last section has CRLF line ends and blanks around the equals sign.
    WriteFile("[SafetyFunctions]\n"
              "FCheck_SF_OnlyOneResetElementPerSF=true\n"
              "FCheck_SF_PropertiesComplete=TRUE \n"
              "FCheck_SF_ProperResetElementsPerColumn=True\n"
              "FCheck_SF_ProperControlOfActuator=yes\n"
              "FCheck_SF_ProperResetElementsPerSF=1\n"
              "[LogicEditor]\r\nShowInputSignals = True\r\n");
    gKVIniMgr().ReadKVIniFile();
    const TKVIniMgr &ini = gKVIniMgr();
    EXPECT_TRUE(ini.Check_SF_OnlyOneResetElementPerSF());
    EXPECT_TRUE(ini.Check_SF_PropertiesComplete());
    EXPECT_TRUE(ini.Check_SF_ProperResetElementsPerColumn());
    // yes and 1 read as false, although this key's default is true.
    EXPECT_FALSE(ini.Check_SF_ProperControlOfActuator());
    EXPECT_FALSE(ini.Check_SF_ProperResetElementsPerSF());
    EXPECT_TRUE(ini.ShowInputSignals());
    // No section "Protocol": the protocol stays on.
    EXPECT_TRUE(ini.LogAllChanges());
}

TEST_F(IniMgr, TheProtocolSwitchIsReadWithoutRegardToCase)
{
    // Each pass rewrites the file and reads it again, so no pass sees a value left over from the
    // one before.
    for (const auto &[value, expected] : {std::pair{"false", false}, {"TRUE", true}, {"False", false}, {"tRuE", true}}) {
        WriteFile(QByteArray("[Protocol]\nLogAllChanges=") + value + "\n");
        gKVIniMgr().ReadKVIniFile();
        EXPECT_EQ(gKVIniMgr().LogAllChanges(), expected) << value;
    }
}

TEST_F(IniMgr, ListsSplitAtSemicolonsOnlyAndKeepBlanksDuplicatesAndOrder)
{
    // A leading blank, a trailing blank, a doubled item and an empty item are all kept; an empty
    // value gives an empty list, not one empty item.
    WriteFile("[Project]\nStates=a;b; c\n[SafetyFunctions]\nOpModes=x;x;;y \nActions=\n");
    gKVIniMgr().ReadKVIniFile();
    EXPECT_EQ(gKVIniMgr().ProjectStates(), (QStringList{"a", "b", " c"}));
    EXPECT_EQ(gKVIniMgr().SafetyFunctionsOpModes(), (QStringList{"x", "x", "", "y "}));
    EXPECT_TRUE(gKVIniMgr().SafetyFunctionsActions().isEmpty());
}

TEST_F(IniMgr, EveryValueSurvivesWritingAndReadingBack)
{
    TKVIniMgr &ini = gKVIniMgr();
    // Items chosen to test the list format: quotes, a semicolon inside an item, leading and
    // trailing blanks and a duplicate; all must come back equal.
    const QStringList states{"say \"hi\"", "a;b", " lead", "dup", "dup", "\"", "trail "};
    ini.SetProjectStates(states);
    ini.SetMaxLengthOfFBInstanceName(17);
    // Zero is stored and read back as zero, not replaced by the default.
    ini.SetMaxLengthOfIOSymbol(0);
    ini.SetCheck_SF_ProperControlOfActuator(false);
    ini.SetCEMatrix_UseNewInputRowsStyle(true);
    ini.SetLogAllChanges(false);
    ini.SetIniFile_PrintSettings(QStringLiteral("Druck.ini"));
    WriteExisting();
    const QByteArray written = FileBytes();
    // The section header must be followed directly by the key, with no blank line between.
    EXPECT_TRUE(written.contains("[Modules]\nMaxLengthOfFBInstanceName=17\n")) << written.constData();
    EXPECT_TRUE(written.contains("FCheck_SF_ProperControlOfActuator=False")) << written.constData();

    // A fresh manager drops the values just set, so the read below sees only the file; the project
    // folder has to be set on it again.
    gKVIniMgr() = TKVIniMgr();
    gKVIniMgr().SetProjectFolder(FDir.path());
    gKVIniMgr().ReadKVIniFile();
    EXPECT_FALSE(gKVIniMgr().IsReadingError());
    EXPECT_EQ(gKVIniMgr().ProjectStates(), states);
    EXPECT_EQ(gKVIniMgr().MaxLengthOfFBInstanceName(), 17);
    EXPECT_EQ(gKVIniMgr().MaxLengthOfIOSymbol(), 0);
    EXPECT_FALSE(gKVIniMgr().Check_SF_ProperControlOfActuator());
    EXPECT_TRUE(gKVIniMgr().CEMatrix_UseNewInputRowsStyle());
    EXPECT_FALSE(gKVIniMgr().LogAllChanges());
    EXPECT_EQ(gKVIniMgr().IniFile_PrintSettings(), QStringLiteral("Druck.ini"));
}

TEST_F(IniMgr, WritingKeepsCommentsAndKeysOfOthers)
{
    // A comment line, a key the manager does not know in its own section, and a foreign section;
    // only States changes, and everything stays in order.
    WriteFile("; written by hand\n[Project]\nStates=a\nOwnKey=kept\n[Other]\nx=1\n");
    gKVIniMgr().ReadKVIniFile();
    gKVIniMgr().SetProjectStates({"b"});
    WriteExisting();
    const QByteArray written = FileBytes();
    EXPECT_TRUE(written.startsWith("; written by hand\n[Project]\nStates=b\nOwnKey=kept\n[Other]\nx=1\n"))
        << written.constData();
}

TEST_F(IniMgr, WritingANewFileSaysItIsCreated)
{
    // No file exists yet, so the write shows one box, message 7 with the native path, answered OK.
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    gKVIniMgr().WriteKVIniFile();
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(7, 80000, {QDir::toNativeSeparators(File())}));
    EXPECT_FALSE(gKVIniMgr().IsWriteError());
    EXPECT_TRUE(QFile::exists(File()));
}

TEST_F(IniMgr, AWriteThatCannotCompleteLeavesTheOldFileIntactAndSetsTheWriteError)
{
    WriteFile("[Project]\nStates=old\n");
    gKVIniMgr().SetProjectStates({"new"});
    {
        // Files may not grow beyond a few bytes, as on a full disk: the new
        // file cannot be completed.
        const kvtest::TFileSizeLimit limit(8);
        gKVIniMgr().WriteKVIniFile();
    }
    EXPECT_TRUE(gKVIniMgr().IsWriteError());
    EXPECT_FALSE(gKVIniMgr().IsChanged());
    EXPECT_EQ(FileBytes(), QByteArray("[Project]\nStates=old\n"));
    // Only the settings file is left in the folder; no partly written new file remains beside it.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{"KALVORA.ini"});
}

// A write that never finished (the program killed or the machine off in the
// middle of it) leaves its new file beside the settings file. The next
// write removes such files and nothing else of the folder, and keeps the
// settings file's permissions.
TEST_F(IniMgr, AWriteRemovesWhatUnfinishedWritesLeftAndKeepsEverythingElse)
{
    WriteFile("[Project]\nStates=old\n");
    // Read and write for the owner and read for the group, which the rewritten file must keep.
    ASSERT_TRUE(QFile(File()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // Leftovers of this file's unfinished writes: the file name, the marker, then eight hex
    // digits.
    const QStringList unfinished = {QStringLiteral("KALVORA.ini.$saving-0badf00d"),
                                    QStringLiteral("KALVORA.ini.$saving-12345678")};
    // Names that differ from those: another extension, a suffix that is not hex, nine digits
    // instead of eight, and another file's leftover; all must survive.
    const QStringList others = {QStringLiteral("KALVORA.ini.backup"), QStringLiteral("KALVORA.ini.$saving-mine"),
                                QStringLiteral("KALVORA.ini.$saving-123456789"),
                                QStringLiteral("KALVORA_FB.ini.$saving-0badf00d")};
    for (const QString &name : unfinished + others) {
        QFile f(QDir(FDir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file gets content cut off midway, as an interrupted write would leave.
        f.write("[Project]\nSta");
    }
    gKVIniMgr().SetProjectStates({"new"});
    WriteExisting();
    QStringList expected = others;
    expected << QStringLiteral("KALVORA.ini");
    expected.sort();
    // QDir::Hidden lists files the platform counts as hidden too; the names are compared sorted
    // and joined with spaces.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(' ')),
              expected.join(QLatin1Char(' ')));
    EXPECT_TRUE(FileBytes().contains("States=new\n")) << FileBytes().constData();
    // Only the nine owner, group and other mode bits are compared, so Qt's separate user flags do
    // not affect the check.
    const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile(File()).permissions() & modeBits,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

TEST_F(IniMgr, AFileAnotherProgramHoldsOpenForWritingIsReportedNotClobbered)
{
    WriteFile("[Project]\nStates=theirs\n");
    QFile holder(File());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // The open handle makes GetIsIniFileOpened true; the write then shows message 4 with the path
    // and sets the write error without touching the bytes.
    EXPECT_TRUE(gKVIniMgr().GetIsIniFileOpened());
    gKVIniMgr().SetProjectStates({"mine"});
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    gKVIniMgr().WriteKVIniFile();
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(4, 80000, {QDir::toNativeSeparators(File())}));
    EXPECT_TRUE(gKVIniMgr().IsWriteError());
    holder.close();
    EXPECT_EQ(FileBytes(), QByteArray("[Project]\nStates=theirs\n"));
    // Once the holder has closed, the file no longer counts as opened.
    EXPECT_FALSE(gKVIniMgr().GetIsIniFileOpened());
}

TEST_F(IniMgr, AnUnreadableValueStopsReadingWithTheReadingError)
{
    // The bad number sits between two good sections, so the values before and after it show where
    // reading stopped.
    WriteFile("[Project]\nStates=p\n[IOList]\nMaxLengthOfIOSymbol=lots\n[Modules]\nMaxLengthOfFBInstanceName=5\n");
    gKVIniMgr().ReadKVIniFile();
    EXPECT_TRUE(gKVIniMgr().IsReadingError());
    EXPECT_EQ(gKVIniMgr().ProjectStates(), QStringList{"p"});       // read before the failure
    EXPECT_EQ(gKVIniMgr().MaxLengthOfFBInstanceName(), 99999);       // not reached
}

TEST_F(IniMgr, SettersNotifyOnlyRealChangesAndTheProtocolSwitchAnnouncesItself)
{
    TKVIniMgr &ini = gKVIniMgr();
    QStringList events;
    ini.FOnChange = [&] { events << "change"; };
    // The hook reads the manager's current value, which shows it runs before the change: before:1
    // means the switch is still true.
    ini.FOnBeforeLoggingChange = [&] { events << QStringLiteral("before:%1").arg(gKVIniMgr().LogAllChanges()); };
    // False is already the value here, so nothing fires and nothing counts as changed.
    ini.SetShowInputModules(false);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(ini.IsChanged());
    ini.SetLogAllChanges(false);
    // The announcement comes first, then the change notice.
    EXPECT_EQ(events, (QStringList{"before:1", "change"}));
    EXPECT_TRUE(ini.IsChanged());

    QList<std::pair<bool, bool>> saved;
    ini.FOnLoggingSaved = [&](bool aOld, bool aNew) { saved.append({aOld, aNew}); };
    WriteExisting();
    // The argument is the old value: false matches what was written and reports nothing, while
    // true differs and reports old true, new false.
    ini.NotifyLoggingSaved(false);   // unchanged since then: nothing
    ini.NotifyLoggingSaved(true);
    EXPECT_EQ(saved, (QList<std::pair<bool, bool>>{{true, false}}));
}

TEST_F(IniMgr, AListWithoutTargetIsAProgrammingError)
{
    // Built directly on a path with no file, which the object records in FileNotFound.
    const TKALVORAIniFile file(File());
    EXPECT_TRUE(file.FileNotFound);
    try {
        // A null target list raises EKVError with this message; FAIL marks the test failed if
        // nothing is thrown.
        file.ReadCSVStringToList(QStringLiteral("Project"), QStringLiteral("States"), QString(), nullptr);
        FAIL();
    } catch (const EKVError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error, list not assigned!"));
    }
}

} // namespace
