// The module library file on disk: loading, the rewrite that keeps the
// user's lines in place, the encodings, a failed write, and the reader of
// the drop-down list.
#include "src/engineering/ModuleLibraryFile.h"
#include "src/engineering/ModuleList.h"
#include "src/settings/KVMessages.h"
#include "tests/engineering/ModuleTestSupport.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QDir>
#include <gtest/gtest.h>

using kvtest::TLibraryFolder;

namespace {

class ModuleLibrary : public ::testing::Test {
protected:
    // Loads the folder's library into FList.
    void Load()
    {
        FList.SetModulsIniFilename(FFolder.Library());
        FList.LoadFromFile();
    }
    // Looks up a loaded module by name. If none matches, it fails the test and returns nullptr.
    TModule *Named(const QString &aName)
    {
        for (int i = 0; i < FList.Count(); ++i)
            if (FList.Items(i)->Name() == aName)
                return FList.Items(i);
        ADD_FAILURE() << "no module " << aName.toStdString();
        return nullptr;
    }

    // Each test gets its own installed program, a library folder and an empty module list.
    TInstalledProgram FProgram;
    TLibraryFolder FFolder;
    TModuleList FList;
};

// A library line splits into fields at ';' and trims the tab after it. The fields are name,
// version/signature, manufacturer, description, instance, output and "name: value" parameters.
const QString cEStop = QStringLiteral("SF_EmergencyStop;\t1.0/A1;\tPLCopen;\tNot-Halt;\tEStop_1;\tS_EStopOut;\tS_StartReset: FALSE");
const QString cGuard = QStringLiteral("SF_GuardMonitoring;\t2.1/A7;\tPLCopen;\tSchutztür;\tGuard_1;\tS_GuardOut;");
const QString cEdm = QStringLiteral("SF_EDM;\t1.2/C3;\tPLCopen;\tSchützüberwachung;\tEDM_1;\tS_EDM_Out;\tMonitoringTime: 200");

} // namespace

TEST_F(ModuleLibrary, LoadingSkipsCommentsAndEmptyLinesAndRemembersLineIndexes)
{
    // File line indexes are 0 "; header", 1 cEStop, 2 empty, 3 indented comment and 4 cGuard.
    // Loaded modules remember 1 and 4.
    FFolder.WriteLines({QStringLiteral("; header"), cEStop, QString(), QStringLiteral("   ; indented comment"), cGuard});
    Load();
    ASSERT_EQ(FList.Count(), 2);
    EXPECT_EQ(FList.Items(0)->LineNumber(), 1);
    EXPECT_EQ(FList.Items(1)->LineNumber(), 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(FList.Items(i)->IsNew());
        EXPECT_FALSE(FList.Items(i)->IsChanged());
    }
    EXPECT_FALSE(FList.IsChanged());
    EXPECT_EQ(FList.Items(0)->Parameters().Items(0)->Name(), QStringLiteral("S_StartReset"));
}

TEST_F(ModuleLibrary, LoadingIntoAFilledListShowsTheErrorAndLoadsNothing)
{
    FFolder.WriteLines({cEStop, cGuard});
    Load();
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // A second load into a list that already holds modules shows this error and leaves the two
    // modules as they are.
    FList.LoadFromFile();
    EXPECT_EQ(dialogs.OnlyText(), QStringLiteral("Error, invalid count of ModulList Items!"));
    EXPECT_EQ(dialogs.Shown().first().Type, mtError);
    EXPECT_EQ(FList.Count(), 2);
}

TEST_F(ModuleLibrary, ACommentBetweenTwoModulesStaysWhenTheSecondChangesAndTheFirstGoes)
{
    FFolder.WriteLines({QStringLiteral("; Bibliothek Linie 3"), cEStop, QStringLiteral("; Schutztüren"), cGuard});
    Load();
    Named(QStringLiteral("SF_GuardMonitoring"))->SetDescription(QStringLiteral("Schutztür Beladung"));
    Named(QStringLiteral("SF_EmergencyStop"))->SetIsDeleted(true);
    // A rewrite changes only the lines of modules that changed. The deleted module's line goes,
    // the changed one is written with tabs, and both comments stay where they were.
    FList.WriteListToFile();
    EXPECT_EQ(FFolder.Lines(), (QStringList{QStringLiteral("; Bibliothek Linie 3"), QStringLiteral("; Schutztüren"),
                                            QStringLiteral("SF_GuardMonitoring;\t2.1/A7;\tPLCopen;\tSchutztür Beladung;\tGuard_1;\tS_GuardOut;")}));
}

TEST_F(ModuleLibrary, RemovingTheModuleOfLineThreeDeletesExactlyThatLineAndANewModuleIsAppended)
{
    // Unchanged lines keep their own spelling (no tabs here), which shows
    // that they are not rewritten.
    const QStringList original = {QStringLiteral("; Kopf"), QStringLiteral("SF_A;1/2;M;D;I;O;"), QStringLiteral("SF_B;1/2;M;D;I;O;"),
                                  QStringLiteral("SF_C;1/2;M;D;I;O;"), QStringLiteral("; Ende")};
    FFolder.WriteLines(original);
    Load();
    Named(QStringLiteral("SF_B"))->SetIsDeleted(true);
    TModule *added = FList.Add();
    added->SetName(QStringLiteral("SF_New"));
    FList.WriteListToFile();
    // Only SF_B's line is removed, and the other lines keep their tab-free spelling. A new module
    // goes after the last line, with its empty fields written as "/;\t;\t...".
    EXPECT_EQ(FFolder.Lines(), (QStringList{original[0], original[1], original[3], original[4], QStringLiteral("SF_New;\t/;\t;\t;\t;\t;")}));
}

TEST_F(ModuleLibrary, SeveralRemovedModulesEachTakeOnlyTheirOwnLine)
{
    FFolder.WriteLines({QStringLiteral("; Kopf"), QStringLiteral("SF_A;1/2"), QStringLiteral("SF_B;1/2"), QStringLiteral("SF_C;1/2"),
                        QStringLiteral("; Ende")});
    Load();
    Named(QStringLiteral("SF_A"))->SetIsDeleted(true);
    Named(QStringLiteral("SF_C"))->SetIsDeleted(true);
    // Each deleted module removes its own line, and no other line moves.
    FList.WriteListToFile();
    EXPECT_EQ(FFolder.Lines(), (QStringList{QStringLiteral("; Kopf"), QStringLiteral("SF_B;1/2"), QStringLiteral("; Ende")}));
}

TEST_F(ModuleLibrary, RemovedNewModulesClearedNamesAndEmptyLinesLeaveNoLine)
{
    // Blank and whitespace-only lines are dropped on writing. So are a module that was added and
    // then deleted, and a module whose name was cleared.
    FFolder.Write(("; Kopf\n\n" + cEStop + "\n   \n" + cGuard + "\n\n").toUtf8());
    Load();
    TModule *added = FList.Add();
    added->SetName(QStringLiteral("SF_Discarded"));
    added->SetIsDeleted(true);
    Named(QStringLiteral("SF_GuardMonitoring"))->SetName(QString());
    FList.WriteListToFile();
    EXPECT_EQ(FFolder.Lines(), (QStringList{QStringLiteral("; Kopf"), cEStop}));
    // The written file reads back to the same library.
    TModuleList again;
    again.SetModulsIniFilename(FFolder.Library());
    again.LoadFromFile();
    ASSERT_EQ(again.Count(), 1);
    // Reading the written file back yields one module whose line equals cEStop, so the unchanged
    // line survived byte for byte.
    EXPECT_EQ(again.Items(0)->AsINIString(), cEStop);
}

TEST_F(ModuleLibrary, ANewFileStartsWithTheTwoCommentHeaderLines)
{
    FList.SetModulsIniFilename(FFolder.Library());
    // When no file exists, loading gives an empty list.
    FList.LoadFromFile();
    EXPECT_EQ(FList.Count(), 0);
    FList.Add()->SetName(QStringLiteral("SF_EDM"));
    TModule *gone = FList.Add();
    gone->SetName(QStringLiteral("SF_Gone"));
    gone->SetIsDeleted(true);
    FList.WriteListToFile();

    const QStringList lines = FFolder.Lines();
    // A new file starts with messages 70008 and 70009 as two comment lines, followed by the one
    // module left. The module that was added and deleted is not written.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], gLoadMessage(70008, 0));
    EXPECT_EQ(lines[1], gLoadMessage(70009, 0));
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char(';')));
    EXPECT_TRUE(lines[1].startsWith(QLatin1Char(';')));
    EXPECT_EQ(lines[2], QStringLiteral("SF_EDM;\t/;\t;\t;\t;\t;"));
    TModuleList again;
    again.SetModulsIniFilename(FFolder.Library());
    again.LoadFromFile();
    EXPECT_EQ(again.Count(), 1);
}

TEST_F(ModuleLibrary, OlderWindows1252FilesReadWithTheirUmlautsAndAreRewrittenAsUtf8)
{
    // "Schützüberwachung", "Müller" and "µs" in Windows-1252, with CR LF.
    FFolder.Write(QByteArray("; \xC4nderungen\r\nSF_EDM;1/2;M\xFCller;Sch\xFCtz\xFC" "berwachung;EDM_1;Out;Zeit: 20\xB5s\r\n"));
    Load();
    ASSERT_EQ(FList.Count(), 1);
    TModule *m = FList.Items(0);
    EXPECT_EQ(m->Manufacturer(), QStringLiteral("Müller"));
    EXPECT_EQ(m->Description(), QStringLiteral("Schützüberwachung"));
    EXPECT_EQ(m->Parameters().Items(0)->Value(), QStringLiteral("20µs"));
    EXPECT_EQ(gReadFBIniFile(FFolder.Path()),
              QStringList{QStringLiteral("SF_EDM; 1/2; Müller; Schützüberwachung; EDM_1; Out; Zeit: 20µs")});

    m->SetInstance(QStringLiteral("EDM_Förderband"));
    FList.WriteListToFile();
    // Writing produces UTF-8 and keeps CR LF. The comment line is only re-encoded, while the
    // module line, whose instance changed, is rewritten with tabs.
    EXPECT_EQ(FFolder.Bytes(), QByteArray("; \xC3\x84nderungen\r\nSF_EDM;\t1/2;\tM\xC3\xBCller;\tSch\xC3\xBCtz\xC3\xBC"
                                          "berwachung;\tEDM_F\xC3\xB6rderband;\tOut;\tZeit: 20\xC2\xB5s\r\n"));
}

TEST_F(ModuleLibrary, Utf8WithByteOrderMarkReads)
{
    FFolder.Write("\xEF\xBB\xBF; Kopf\nSF_T\xC3\xBCr;1/2\n");
    Load();
    ASSERT_EQ(FList.Count(), 1);
    EXPECT_EQ(FList.Items(0)->Name(), QStringLiteral("SF_Tür"));
    EXPECT_EQ(FList.Items(0)->LineNumber(), 1);
}

TEST_F(ModuleLibrary, AWriteTheFolderRefusesLeavesTheOldFileAndCanBeRepeated)
{
    const QByteArray original = ("; Kopf\n" + cEStop + "\n; Mitte\n" + cGuard + "\n").toUtf8();
    FFolder.Write(original);
    Load();
    Named(QStringLiteral("SF_EmergencyStop"))->SetIsDeleted(true);
    Named(QStringLiteral("SF_GuardMonitoring"))->SetOutput(QStringLiteral("S_Door"));
    {
        // The folder refuses new files, so a write that needs one fails. Where the system cannot
        // do that, the test is skipped.
        kvtest::TRefusingFolder refusing(FFolder.Path());
        if (!refusing.Works())
            GTEST_SKIP() << "this system cannot make a folder refuse new files";
        try {
            FList.WriteListToFile();
            ADD_FAILURE() << "the write was reported as done";
        } catch (const EKVError &e) {
            // The text up to the reason the system gives.
            const QString expected = gLoadMessage(70007, 0, {QDir::toNativeSeparators(FFolder.Library()), QStringLiteral("#")});
            // The system's reason is unknown in advance, so "#" stands for it. Only the part of
            // message 70007 before it is compared.
            EXPECT_TRUE(e.Message().startsWith(expected.section(QLatin1Char('#'), 0, 0))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(FFolder.Bytes(), original);
    // After the failure the old bytes are unchanged and no other file is left in the folder.
    EXPECT_EQ(FFolder.Files(), QStringList{QStringLiteral("KALVORA_FB.ini")});

    // The failed attempt changed nothing in memory: trying again removes and
    // rewrites the right lines.
    FList.WriteListToFile();
    EXPECT_EQ(FFolder.Lines(), (QStringList{QStringLiteral("; Kopf"), QStringLiteral("; Mitte"),
                                            QStringLiteral("SF_GuardMonitoring;\t2.1/A7;\tPLCopen;\tSchutztür;\tGuard_1;\tS_Door;")}));
}

TEST_F(ModuleLibrary, TheDropDownReaderNormalisesModuleLinesInFileOrder)
{
    // The reader skips comments, blank lines and whitespace-only lines. It trims the leading
    // blanks of "  SF_ESPE" and joins the fields with "; ". A version without '/' stays whole, and
    // empty fields stay as empty parts.
    FFolder.Write(("; Kopf\n\n  ;eingerückter Kommentar\n\t\n" + cEStop + "\nSF_EDM;2.1;Pilz\n  SF_ESPE;;x;\n").toUtf8());
    EXPECT_EQ(gReadFBIniFile(FFolder.Path()),
              (QStringList{QStringLiteral("SF_EmergencyStop; 1.0/A1; PLCopen; Not-Halt; EStop_1; S_EStopOut; S_StartReset: FALSE"),
                           // The module architecture table keeps a plain version whole.
                           QStringLiteral("SF_EDM; 2.1; Pilz"), QStringLiteral("SF_ESPE; ; x; ")}));
}

TEST_F(ModuleLibrary, AMissingLibraryIsReportedWithTheMessageOfTheModuleManagerOption)
{
    const QString folder = FFolder.Path() + QStringLiteral("/Projekt A");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The warning text depends on the module manager option: message 68 when it is enabled, 61
    // when not. Both name the file and the folder in native form, and both are shown as warnings.
    for (const bool enabled : {true, false}) {
        gCfgMgr().EnableModulManager = enabled;
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        EXPECT_TRUE(gReadFBIniFile(folder).isEmpty());
        const QString text = dialogs.OnlyText();
        EXPECT_EQ(text, gLoadMessage(enabled ? 68 : 61, 30000, {QStringLiteral("KALVORA_FB.ini"), QDir::toNativeSeparators(folder)}));
        EXPECT_TRUE(text.contains(QStringLiteral("Projekt A")));
        EXPECT_EQ(dialogs.Shown().first().Type, mtWarning);
    }
    // Shows that the two messages really differ, so the loop above tells the cases apart.
    EXPECT_NE(gLoadMessage(61, 30000, {QStringLiteral("a"), QStringLiteral("b")}),
              gLoadMessage(68, 30000, {QStringLiteral("a"), QStringLiteral("b")}));
    // After the manager has closed the reader is called without the warning.
    EXPECT_TRUE(gReadFBIniFile(folder, false).isEmpty());
}

// Every text a user can type either reads back as typed after a write and a
// fresh read, or is refused: the line format has no quoting.
TEST(ModuleTexts, ACharacterIsRefusedExactlyWhereItWouldSplitItsField)
{
    // Each case names a field, a text typed into it, and the character the check must refuse, or a
    // null character when the text is allowed.
    struct Case {
        TModuleText Field;
        QString Text;
        QChar Refused;
    } const cases[] = {
        {TModuleText::Name, QStringLiteral(";SF_Comment"), QLatin1Char(';')},
        {TModuleText::Description, QStringLiteral("Tür; links"), QLatin1Char(';')},
        {TModuleText::Output, QStringLiteral("S_Out\nS_Out2"), QLatin1Char('\n')},
        {TModuleText::Instance, QStringLiteral("EStop\t1"), QLatin1Char('\t')},
        {TModuleText::Version, QStringLiteral("1/2"), QLatin1Char('/')},
        {TModuleText::Signatur, QStringLiteral("A/7"), QLatin1Char('/')},
        {TModuleText::ParameterValue, QStringLiteral("T#0h:0m:50s"), QLatin1Char(':')},
        {TModuleText::ParameterValue, QStringLiteral("S1,S2"), QLatin1Char(',')},
        {TModuleText::ParameterName, QStringLiteral("Time:Out"), QLatin1Char(':')},
        // Allowed where the format carries them.
        {TModuleText::Description, QStringLiteral("Tür 1/2, links: oben"), QChar()},
        {TModuleText::ParameterValue, QStringLiteral("T#50s / 100 ms"), QChar()},
        {TModuleText::Name, QStringLiteral("SF_Äöü"), QChar()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gRefusedModuleCharacter(c.Field, c.Text), c.Refused) << c.Text.toStdString();

        // The refusal is right exactly when the module would not read back.
        TModule m;
        m.SetName(QStringLiteral("SF_Test"));
        TModuleParameter *p = m.Parameters().AddParamterAsString(QStringLiteral("P1"), QStringLiteral("5"), true);
        switch (c.Field) {
        case TModuleText::Name: m.SetName(c.Text); break;
        case TModuleText::Version: m.SetVersion(c.Text); break;
        case TModuleText::Signatur: m.SetSignatur(c.Text); break;
        case TModuleText::Description: m.SetDescription(c.Text); break;
        case TModuleText::Instance: m.SetInstance(c.Text); break;
        case TModuleText::Output: m.SetOutput(c.Text); break;
        case TModuleText::ParameterName: p->SetName(c.Text); break;
        case TModuleText::ParameterValue: p->SetValue(c.Text); break;
        default: break;
        }
        // The model's own read-back check must agree with the refusal: it finds a problem text
        // exactly when a character is refused.
        EXPECT_EQ(m.FirstTextNotReadBack().has_value(), !c.Refused.isNull()) << c.Text.toStdString();
    }
}

TEST_F(ModuleLibrary, AModuleThatWouldReadBackDifferentIsNotWritten)
{
    FFolder.WriteLines({cEStop, cGuard});
    const QByteArray original = FFolder.Bytes();
    Load();
    // Set through the model, past the manager's entry check.
    Named(QStringLiteral("SF_GuardMonitoring"))->Parameters().AddParamterAsString(QStringLiteral("Delay"), QStringLiteral("T#0h:0m:50s"), true);
    try {
        FList.WriteListToFile();
        FAIL() << "written";
    } catch (const EKVError &e) {
        EXPECT_EQ(e.Message(), gLoadMessage(70013, 0, {QStringLiteral("SF_GuardMonitoring"), QStringLiteral("Parameter: Wert")}));
    }
    EXPECT_EQ(FFolder.Bytes(), original);
}

TEST_F(ModuleLibrary, LinesAddedInAnEditorMeanwhileAreKept)
{
    FFolder.WriteLines({QStringLiteral("; Kopf"), cEStop, cGuard});
    Load();
    // After loading, another program appends cEdm. The write keeps that line, applies the deletion
    // and the change, and appends SF_ESPE after it.
    FFolder.WriteLines({QStringLiteral("; Kopf"), cEStop, cGuard, cEdm});
    Named(QStringLiteral("SF_EmergencyStop"))->SetIsDeleted(true);
    Named(QStringLiteral("SF_GuardMonitoring"))->SetOutput(QStringLiteral("S_Guard2"));
    FList.Add()->SetName(QStringLiteral("SF_ESPE"));
    FList.WriteListToFile();
    EXPECT_EQ(FFolder.Lines(), (QStringList{QStringLiteral("; Kopf"),
                                            QStringLiteral("SF_GuardMonitoring;\t2.1/A7;\tPLCopen;\tSchutztür;\tGuard_1;\tS_Guard2;"),
                                            cEdm, QStringLiteral("SF_ESPE;\t/;\t;\t;\t;\t;")}));
}

TEST_F(ModuleLibrary, OtherChangesMeanwhileAreOnlyOverwrittenWhenTheCallerSaysSo)
{
    FFolder.WriteLines({cEStop, cGuard});
    Load();
    // In the editor: the first line removed, a comment put in front.
    const QStringList edited{QStringLiteral("; geprüft 2026-12-01"), cGuard};
    // Here the editor removed a line and put a comment in front, which the write cannot reconcile.
    // It throws EModuleLibraryChangedOutside with 70012 and leaves the file as edited.
    FFolder.WriteLines(edited);
    Named(QStringLiteral("SF_GuardMonitoring"))->SetOutput(QStringLiteral("S_Guard2"));
    try {
        FList.WriteListToFile();
        FAIL() << "written";
    } catch (const EModuleLibraryChangedOutside &e) {
        EXPECT_EQ(e.Message(), gLoadMessage(70012, 0, {QDir::toNativeSeparators(FFolder.Library())}));
    }
    EXPECT_EQ(FFolder.Lines(), edited);
    // Passing true writes the list from memory anyway. cEStop, never deleted in memory, comes
    // back, and the editor's comment is lost.
    FList.WriteListToFile(true);
    EXPECT_EQ(FFolder.Lines(), (QStringList{cEStop, QStringLiteral("SF_GuardMonitoring;\t2.1/A7;\tPLCopen;\tSchutztür;\tGuard_1;\tS_Guard2;")}));
}
