// The module manager window: edits go into the library at once, are shown
// in blue or struck out, and reach the file when applied or when the user
// says so on closing.
#include "src/engineering/FModuleManager.h"
#include "src/engineering/ModuleList.h"
#include "src/settings/KVMessages.h"
#include "tests/engineering/ModuleTestSupport.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using kvtest::TLibraryFolder;

namespace {

// Runs the module manager window against a library file the fixture writes, and checks what
// reaches the file and when. Each test writes the lines, opens the form on the library and edits
// through the named child widgets. Every edit goes into the form's module list at once, which
// marks the edited rows blue or struck out. The file changes only on Apply, or on closing once a
// dialog answered by TScriptedDialogs says so. Widgets are found by object name, so renaming one
// in the form breaks these tests. The lines are seven ";\t"-separated fields: name,
// version/signature, manufacturer, description, instance, output and "name: value" parameters.
const QString cEStop = QStringLiteral("SF_EmergencyStop;\t1.0/A1;\tPLCopen;\tNot-Halt;\tEStop_1;\tS_EStopOut;\tS_StartReset: FALSE");
// The sixth field ends in ";" with nothing after it, so this module has no parameters; the two
// lines differ in every field the tests edit.
const QString cGuard = QStringLiteral("SF_GuardMonitoring;\t2.1/A7;\tPLCopen;\tSchutztür;\tGuard_1;\tS_GuardOut;");

class ModuleManager : public ::testing::Test {
protected:
    // Pointing the form at the library path loads the file before the window shows. A test that
    // writes no lines opens a library that does not exist yet.
    void Open()
    {
        FForm.SetFBIniFilename(FFolder.Library());
        FForm.show();
    }
    // Looks a child up by object name anywhere under the form. A missing widget records a failure
    // that names it, and the test goes on.
    template <class T>
    T *Child(const char *aName)
    {
        T *w = FForm.findChild<T *>(QString::fromLatin1(aName));
        EXPECT_NE(w, nullptr) << aName;
        return w;
    }
    QListWidget *Modules() { return Child<QListWidget>("lbModules"); }
    QListWidget *Parameters() { return Child<QListWidget>("lbParameters"); }
    QPushButton *Button(const char *aName) { return Child<QPushButton>(aName); }
    QLineEdit *Edit(const char *aName) { return Child<QLineEdit>(aName); }
    // A disabled button fails the test here and gets no click. This keeps a click from passing
    // silently while the form refuses it.
    void Click(const char *aButton)
    {
        QPushButton *b = Button(aButton);
        ASSERT_TRUE(b->isEnabled()) << aButton;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Selecting everything first makes the keys replace the old text. Each key goes through the
    // edit's own signals, as if the user typed it, so the form reacts after every character.
    void Type(const char *aEdit, const QString &aText)
    {
        QLineEdit *e = Edit(aEdit);
        e->selectAll();
        QTest::keyClicks(e, aText);
    }
    // Blue text is how the manager marks a changed module or parameter. Anything else, including
    // the default colour, counts as unchanged.
    static bool Blue(const QListWidgetItem *aItem) { return aItem->foreground().color() == QColor(Qt::blue); }

    // Members are built in declaration order and destroyed in reverse. The program and the folder
    // therefore exist before the form is built and still exist while it is destroyed.
    TInstalledProgram FProgram;
    TLibraryFolder FFolder;
    TfrmModuleManager FForm;
};

} // namespace

// Comment lines stay in place and only the edited module's line is rewritten.
TEST_F(ModuleManager, AnEditedDescriptionIsAppliedToTheFile)
{
    FFolder.WriteLines({QStringLiteral("; Kopf"), cEStop, QStringLiteral("; Schutztüren"), cGuard});
    Open();
    // The two comment lines are not listed, so the modules are at rows 0 and 1.
    ASSERT_EQ(Modules()->count(), 2);
    EXPECT_EQ(Modules()->item(1)->text(), QStringLiteral("SF_GuardMonitoring"));
    // Nothing is changed yet, so Apply starts disabled.
    EXPECT_FALSE(Button("btnApply")->isEnabled());

    FForm.SelectModule(1);
    // "2.1/A7" has exactly one "/", so it splits into version 2.1 and signature A7.
    EXPECT_EQ(Edit("edtModuleDescription")->text(), QStringLiteral("Schutztür"));
    EXPECT_EQ(Edit("edtModuleVersion")->text(), QStringLiteral("2.1"));
    EXPECT_EQ(Edit("edtModuleSignatur")->text(), QStringLiteral("A7"));
    Type("edtModuleDescription", QStringLiteral("Schutztuer Beladung"));
    // Only the edited module turns blue. The one read unchanged keeps its plain colour.
    EXPECT_TRUE(Blue(Modules()->item(1)));
    EXPECT_FALSE(Blue(Modules()->item(0)));
    Click("btnApply");

    // In the written line only the fourth field differs from cGuard; the comment lines and the
    // other module come back byte for byte.
    EXPECT_EQ(FFolder.Lines(), (QStringList{QStringLiteral("; Kopf"), cEStop, QStringLiteral("; Schutztüren"),
                                            QStringLiteral("SF_GuardMonitoring;\t2.1/A7;\tPLCopen;\tSchutztuer Beladung;\tGuard_1;\tS_GuardOut;")}));
    // Read again: nothing left to apply, nothing blue, the selection kept.
    EXPECT_FALSE(FForm.ModuleList()->IsChanged());
    // Applying re-reads the file, so the edit counts as saved and Apply is disabled again.
    EXPECT_FALSE(Button("btnApply")->isEnabled());
    EXPECT_FALSE(Blue(Modules()->item(1)));
    EXPECT_EQ(Edit("edtModuleDescription")->text(), QStringLiteral("Schutztuer Beladung"));
}

// Follows the captions, fonts and enabled buttons through one module added, struck out and brought
// back, and one parameter added and one removed.
TEST_F(ModuleManager, CaptionsLooksAndEnablingFollowTheSelection)
{
    FFolder.WriteLines({cEStop});
    Open();
    EXPECT_TRUE(Modules()->isEnabled());
    // With no module selected the name edit shows the placeholder caption.
    EXPECT_EQ(Edit("edtModuleName")->text(), QStringLiteral("- Modul nicht definiert -"));
    EXPECT_FALSE(Button("btnRemoveModule")->isEnabled());
    EXPECT_FALSE(Button("btnAddParameter")->isEnabled());
    EXPECT_FALSE(Button("btnRemoveParameter")->isEnabled());
    EXPECT_TRUE(Button("btnEditor")->isEnabled());
    // Black means the library file exists. The missing-file test expects red instead.
    EXPECT_EQ(Edit("edtFBIniFilename")->palette().color(QPalette::Text), QColor(Qt::black));

    // A new module: default caption in Arial, selected, not yet a change
    // that would need writing once it is marked removed.
    Click("btnAddModule");
    ASSERT_EQ(Modules()->count(), 2);
    EXPECT_EQ(Modules()->currentRow(), 1);
    EXPECT_EQ(Modules()->item(1)->text(), QStringLiteral("- Modul nicht definiert -"));
    EXPECT_EQ(Modules()->item(1)->font().family(), QStringLiteral("Arial"));
    // The list shows the placeholder while the name edit itself stays empty for typing.
    EXPECT_EQ(Edit("edtModuleName")->text(), QString());
    // A new module is a change by itself, so Apply is enabled as soon as it is added.
    EXPECT_TRUE(Button("btnApply")->isEnabled());
    EXPECT_EQ(Button("btnRemoveModule")->text(), gLoadMessage(70003, 0));
    Click("btnRemoveModule");
    EXPECT_TRUE(Modules()->item(1)->font().strikeOut());
    EXPECT_EQ(Button("btnRemoveModule")->text(), gLoadMessage(70004, 0));
    // A module that is both new and removed has nothing to write, so Apply turns off again.
    EXPECT_FALSE(Button("btnApply")->isEnabled());
    // The same button toggles: a second click brings the module back and restores caption 70003.
    Click("btnRemoveModule");
    EXPECT_FALSE(Modules()->item(1)->font().strikeOut());
    EXPECT_EQ(Button("btnRemoveModule")->text(), gLoadMessage(70003, 0));

    // Parameters of the module read from the file.
    FForm.SelectModule(0);
    ASSERT_EQ(Parameters()->count(), 1);
    // The file's "S_StartReset: FALSE" is shown as name=value.
    EXPECT_EQ(Parameters()->item(0)->text(), QStringLiteral("S_StartReset=FALSE"));
    Click("btnAddParameter");
    ASSERT_EQ(Parameters()->count(), 2);
    EXPECT_EQ(Parameters()->item(1)->text(), QStringLiteral("- Parameter nicht definiert -"));
    // New parameters use a narrower font than new modules, which use "Arial".
    EXPECT_EQ(Parameters()->item(1)->font().family(), QStringLiteral("Arial Narrow"));
    EXPECT_TRUE(Button("btnRemoveParameter")->isEnabled());
    Type("edtParameterName", QStringLiteral("S_AutoReset"));
    Type("edtParameterValue", QStringLiteral("TRUE"));
    // The caption follows both edits as they are typed: "S_AutoReset" plus "TRUE" gives
    // "S_AutoReset=TRUE".
    EXPECT_EQ(Parameters()->item(1)->text(), QStringLiteral("S_AutoReset=TRUE"));
    EXPECT_TRUE(Blue(Parameters()->item(1)));
    // A changed parameter also turns its module blue.
    EXPECT_TRUE(Blue(Modules()->item(0)));
    FForm.SelectParameter(0);
    Click("btnRemoveParameter");
    EXPECT_TRUE(Parameters()->item(0)->font().strikeOut());
    // The remove button changes its caption to 70006 while the selected parameter is struck out.
    EXPECT_EQ(Button("btnRemoveParameter")->text(), gLoadMessage(70006, 0));

    // Name the new module and apply: both changes reach the file.
    FForm.SelectModule(1);
    Type("edtModuleName", QStringLiteral("SF_EDM"));
    EXPECT_EQ(Modules()->item(1)->text(), QStringLiteral("SF_EDM"));
    Click("btnApply");
    // The struck-out S_StartReset is left out, the new parameter is written as "S_AutoReset:
    // TRUE", and the new module has only a name. Empty version and signature still give the "/"
    // field.
    EXPECT_EQ(FFolder.Lines(),
              (QStringList{QStringLiteral("SF_EmergencyStop;\t1.0/A1;\tPLCopen;\tNot-Halt;\tEStop_1;\tS_EStopOut;\tS_AutoReset: TRUE"),
                           QStringLiteral("SF_EDM;\t/;\t;\t;\t;\t;")}));
}

// Answering Abort to the close question keeps the window open. Answering No then closes it and
// leaves the file untouched.
TEST_F(ModuleManager, ClosingWithChangesAsksAndAbortKeepsTheWindowOpen)
{
    FFolder.WriteLines({cEStop, cGuard});
    // Raw bytes are kept so the check at the end sees any rewrite, even one that writes the same
    // lines again.
    const QByteArray original = FFolder.Bytes();
    Open();
    FForm.SelectModule(0);
    // Changing only the output field is enough to make the close question appear.
    Type("edtModuleOutput", QStringLiteral("S_Out2"));
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrAbort);
        Click("btnClose");
        ASSERT_EQ(dialogs.Shown().size(), 1);
        const TMessageDlgRequest &box = dialogs.Shown().first();
        EXPECT_EQ(box.Text, gLoadMessage(70001, 0));
        EXPECT_EQ(box.Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo, mbAbort}));
        // Abort is the default, so pressing Enter in the close question never loses or writes
        // anything.
        EXPECT_EQ(box.DefaultButton, mbAbort);
    }
    EXPECT_TRUE(FForm.isVisible());
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo);
        FForm.close();
    }
    EXPECT_FALSE(FForm.isVisible());
    // Compared byte for byte: No must not rewrite the file in any form.
    EXPECT_EQ(FFolder.Bytes(), original);
}

// Yes on closing writes the pending removal before the window goes.
TEST_F(ModuleManager, ClosingWithYesWritesTheChanges)
{
    FFolder.WriteLines({cEStop, cGuard});
    Open();
    FForm.SelectModule(0);
    Click("btnRemoveModule");
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    FForm.close();
    EXPECT_FALSE(FForm.isVisible());
    // The struck-out module's line is dropped from the file; the other line is kept unchanged.
    EXPECT_EQ(FFolder.Lines(), QStringList{cGuard});
}

// With no file written, the library does not exist yet.
TEST_F(ModuleManager, AMissingLibraryIsCreatedByTheFirstApply)
{
    Open();
    // Red marks the missing file. With no file there is nothing to open in the editor, and the
    // module list stays disabled until a module is added.
    EXPECT_EQ(Edit("edtFBIniFilename")->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_FALSE(Button("btnEditor")->isEnabled());
    EXPECT_FALSE(Modules()->isEnabled());
    EXPECT_FALSE(Button("btnApply")->isEnabled());

    Click("btnAddModule");
    EXPECT_TRUE(Modules()->isEnabled());
    Type("edtModuleName", QStringLiteral("SF_ESPE"));
    Type("edtModuleDescription", QStringLiteral("Lichtgitter"));
    Click("btnApply");
    // A file created from scratch starts with the two lines of messages 70008 and 70009, then the
    // module. Empty fields still get their separators.
    EXPECT_EQ(FFolder.Lines(), (QStringList{gLoadMessage(70008, 0), gLoadMessage(70009, 0),
                                            QStringLiteral("SF_ESPE;\t/;\t;\tLichtgitter;\t;\t;")}));
    EXPECT_TRUE(Button("btnEditor")->isEnabled());
    EXPECT_EQ(Edit("edtFBIniFilename")->palette().color(QPalette::Text), QColor(Qt::black));
    // After the write the file is read back: one module, the path shown black and the editor
    // button enabled again.
    EXPECT_EQ(Modules()->count(), 1);
}

// A write refused by the system shows an error, keeps every edit, and on closing with Yes keeps
// the window open too.
TEST_F(ModuleManager, AFailedWriteIsReportedAndTheChangesStay)
{
    FFolder.WriteLines({cEStop});
    const QByteArray original = FFolder.Bytes();
    Open();
    FForm.SelectModule(0);
    Type("edtModuleInstance", QStringLiteral("EStop_2"));
    {
        // The refusal lasts only for this scope. Once it ends, the same Apply must succeed.
        kvtest::TRefusingFolder refusing(FFolder.Path());
        if (!refusing.Works())
            GTEST_SKIP() << "this system cannot make a folder refuse new files";
        TScriptedDialogs dialogs;
        // The answers are used in order: the error on Apply, Yes to the close question, then the
        // error from the write on closing.
        dialogs.Answer(mrOk).Answer(mrYes).Answer(mrOk);
        Click("btnApply");
        // Closing with "Yes" and a failing write keeps the window open.
        FForm.close();
        ASSERT_EQ(dialogs.Shown().size(), 3);
        EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
        // Message 70007 is formatted with the path and "#" as its second argument, and only the
        // text before "#" is compared. The error detail the system gives is not known to the test.
        EXPECT_TRUE(dialogs.Shown()[0].Text.startsWith(
            gLoadMessage(70007, 0, {QDir::toNativeSeparators(FFolder.Library()), QStringLiteral("#")}).section(QLatin1Char('#'), 0, 0)));
        EXPECT_EQ(dialogs.Shown()[2].Type, mtError);
        EXPECT_TRUE(FForm.isVisible());
        EXPECT_TRUE(FForm.ModuleList()->IsChanged());
        EXPECT_EQ(Edit("edtModuleInstance")->text(), QStringLiteral("EStop_2"));
    }
    // Neither failed attempt touched the file.
    EXPECT_EQ(FFolder.Bytes(), original);
    // The edit kept through both failures is written now that the folder accepts files.
    Click("btnApply");
    EXPECT_EQ(FFolder.Lines(), QStringList{QStringLiteral("SF_EmergencyStop;\t1.0/A1;\tPLCopen;\tNot-Halt;\tEStop_2;\tS_EStopOut;\tS_StartReset: FALSE")});
}

// ";" splits the fields and "," splits the parameters, so neither may be typed into a field. Each
// is refused with a warning while the rest of the typing is kept.
TEST_F(ModuleManager, ASeparatorTypedIntoAFieldIsRefusedWithTheReasonAndTheRestIsKept)
{
    FFolder.WriteLines({cEStop});
    Open();
    FForm.SelectModule(0);
    FForm.SelectParameter(0);
    TScriptedDialogs dialogs;
    // One warning for each refused character: ";" in the description and "," in the parameter
    // value.
    dialogs.Answer(mrOk).Answer(mrOk);
    QLineEdit *description = Edit("edtModuleDescription");
    // The cursor goes to the end with nothing selected, so the keys are appended to "Not-Halt".
    description->end(false);
    QTest::keyClicks(description, QStringLiteral(";links"));
    QLineEdit *value = Edit("edtParameterValue");
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral("S1,S2"));

    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(dialogs.Shown()[0].Type, mtWarning);
    // Message 70011 names the field by its label and gives the refused character.
    EXPECT_EQ(dialogs.Shown()[0].Text, gLoadMessage(70011, 0, {QStringLiteral("Beschreibung"), QStringLiteral(";")}));
    EXPECT_EQ(dialogs.Shown()[1].Text, gLoadMessage(70011, 0, {QStringLiteral("Parameter: Wert"), QStringLiteral(",")}));
    // Only the refused character is dropped: "Not-Halt" plus "links" gives "Not-Haltlinks".
    EXPECT_EQ(description->text(), QStringLiteral("Not-Haltlinks"));
    EXPECT_EQ(value->text(), QStringLiteral("S1S2"));
    Click("btnApply");
    // What was written reads back as the window showed it.
    EXPECT_EQ(FFolder.Lines(), QStringList{QStringLiteral("SF_EmergencyStop;\t1.0/A1;\tPLCopen;\tNot-Haltlinks;\tEStop_1;\tS_EStopOut;\tS_StartReset: S1S2")});
    EXPECT_EQ(FForm.ModuleList()->Items(0)->Description(), QStringLiteral("Not-Haltlinks"));
    EXPECT_EQ(FForm.ModuleList()->Items(0)->Parameters().Items(0)->Value(), QStringLiteral("S1S2"));
}

// When the file changed on disk after the window read it, Apply first asks before overwriting it.
TEST_F(ModuleManager, ApplyAsksBeforeOverwritingWhatWasEditedInTheEditorMeanwhile)
{
    FFolder.WriteLines({cEStop, cGuard});
    Open();
    FForm.SelectModule(0);
    Type("edtModuleOutput", QStringLiteral("S_Out2"));
    const QStringList edited{cGuard};
    // The file is rewritten behind the window's back, here with the EStop line removed.
    FFolder.WriteLines(edited);
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo);
        Click("btnApply");
        ASSERT_EQ(dialogs.Shown().size(), 1);
        EXPECT_EQ(dialogs.Shown()[0].Text, gLoadMessage(70012, 0, {QDir::toNativeSeparators(FFolder.Library())}));
        EXPECT_EQ(dialogs.Shown()[0].Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo}));
        // No is the default, so a hasty Enter keeps the outside edit.
        EXPECT_EQ(dialogs.Shown()[0].DefaultButton, mbNo);
    }
    // After No the outside edit stays in the file and the window's change is still pending.
    EXPECT_EQ(FFolder.Lines(), edited);
    EXPECT_TRUE(FForm.ModuleList()->IsChanged());
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrYes);
        Click("btnApply");
    }
    // Yes writes the window's list as it stands. The EStop line removed outside comes back, now
    // with S_Out2.
    EXPECT_EQ(FFolder.Lines(), (QStringList{QStringLiteral("SF_EmergencyStop;\t1.0/A1;\tPLCopen;\tNot-Halt;\tEStop_1;\tS_Out2;\tS_StartReset: FALSE"), cGuard}));
    EXPECT_FALSE(FForm.ModuleList()->IsChanged());
}
