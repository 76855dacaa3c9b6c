// The settings dialog as the user drives it: what it shows for the file,
// what closing it asks and writes, and what the main window is told.
#include "src/settings/FIniConfigManager.h"
#include "src/settings/KVIniMgr.h"
#include "tests/settings/KVIniTestFolder.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the settings dialog TfrmIniConfigManager through its widgets as a user would. The
// settings come from a file that TIniTestFolder lets each test write in its folder, and the shared
// gKVIniMgr() reads it. Each test writes the file, calls ReadKVIniFile so the manager holds those
// values, then builds the form on a chosen start page. The form shows what the manager holds, and
// how the form is closed decides whether the manager writes the file and what its hooks report.
// TScriptedDialogs records every message box the form shows and hands out the queued answers in
// order. Yellow tells whether a widget's style sheet carries the colour mark the form sets on a
// doubtful value.
class IniDialog : public TIniTestFolder {
protected:
    // Uses contains on the colour text rather than comparing the whole sheet, so other rules the
    // form puts in the same style sheet do not change the answer.
    static bool Yellow(const QWidget *aWidget) { return aWidget->styleSheet().contains(QStringLiteral("255,255,0")); }
};

TEST_F(IniDialog, ShowsThePagesInOrderOnTheStartPageWithTheFileState)
{
    // The second argument picks the page shown first; the check below compares currentIndex with
    // int(pgModules), so the page enum values must follow the tab order.
    TfrmIniConfigManager form(nullptr, pgModules);
    form.show();
    QStringList tabs;
    for (int i = 0; i < form.pcIniConfig->count(); ++i)
        tabs << form.pcIniConfig->tabText(i);
    // A doubled ampersand is how Qt tab text shows one literal ampersand instead of marking a
    // shortcut letter; the last caption comes from the message catalog.
    EXPECT_EQ(tabs, (QStringList{"Allgemein", "Projekt", "A1 Sicherheitsfunktionen", "A2.4 IO-Liste",
                                 "B3 Modularchitektur", "B4 Matrix C&&E", "Logikeditor (B4 Matrix C&&E)",
                                 gLoadMessage(101, 80000)}));
    EXPECT_EQ(form.pcIniConfig->currentIndex(), int(pgModules));
    // No file yet: the name in red and no editor.
    EXPECT_FALSE(form.btnEditor->isEnabled());
    EXPECT_TRUE(form.edtIniFileName->styleSheet().contains(QStringLiteral("red")));
    // The info text is catalog message 2 with the bare file name filled in, not the folder path.
    EXPECT_EQ(form.memoInfo->toPlainText(), gLoadMessage(2, 80000, {QStringLiteral("KALVORA.ini")}));
    EXPECT_EQ(form.cbProtocolLogAllChanges->text(), gLoadMessage(102, 80000));
    form.hide();
}

TEST_F(IniDialog, AnEmptyPrintSettingsNameShowsTheDefaultInYellowWithTheHint)
{
    // Three conditions for the checks below: the print settings name holds only blanks, the stored
    // symbol length lies above the field's range, and the output modules are off.
    WriteFile("[General]\nIniFile_PrintSettings=  \n[IOList]\nMaxLengthOfIOSymbol=123456\n"
              "[LogicEditor]\nShowOutputModules=False\n");
    gKVIniMgr().ReadKVIniFile();
    TfrmIniConfigManager form(nullptr, pgGeneral);
    form.show();
    EXPECT_TRUE(form.btnEditor->isEnabled());
    // A name of only blanks counts as empty: the field shows the default name instead, with the
    // mark set and a tooltip naming that default.
    EXPECT_EQ(form.edtPrintSettings->text(), QStringLiteral("KALVORAPrintSettings.ini"));
    EXPECT_TRUE(Yellow(form.edtPrintSettings));
    EXPECT_EQ(form.edtPrintSettings->toolTip(), gLoadMessage(8, 80000, {QStringLiteral("KALVORAPrintSettings.ini")}));
    // Typing a valid name clears the mark, a forbidden character sets it.
    form.edtPrintSettings->selectAll();
    // selectAll above makes the typed name replace the default rather than be appended to it.
    QTest::keyClicks(form.edtPrintSettings, QStringLiteral("Druck.ini"));
    EXPECT_FALSE(Yellow(form.edtPrintSettings));
    // Appended to the valid name, so the field reads Druck.ini? and the mark comes back for that
    // one character.
    QTest::keyClicks(form.edtPrintSettings, QStringLiteral("?"));
    EXPECT_TRUE(Yellow(form.edtPrintSettings));
    // Stored values outside 0-99999 are shown clamped; the field takes no more.
    EXPECT_EQ(form.edtMaxLengthOfIOSymbol->text(), QStringLiteral("99999"));
    // Cleared first so the typed digits are not added after 99999; of 1234567 the field keeps the
    // first five, 12345.
    form.edtMaxLengthOfIOSymbol->clear();
    QTest::keyClicks(form.edtMaxLengthOfIOSymbol, QStringLiteral("1234567"));
    EXPECT_EQ(form.edtMaxLengthOfIOSymbol->text(), QStringLiteral("12345"));
    // Adding the instance name is offered only with the output modules shown.
    EXPECT_FALSE(form.cbAddInstanceNameToOutput->isEnabled());
    // setChecked emits the toggle signal as a click does, and that alone enables the dependent
    // box.
    form.cbShowOutputModules->setChecked(true);
    EXPECT_TRUE(form.cbAddInstanceNameToOutput->isEnabled());
    form.hide();
}

TEST_F(IniDialog, ConfirmingAChangedProtocolSwitchWritesItAndTellsOldAndNewValue)
{
    // The file starts with the protocol on, so unticking it below is a real change from true to
    // false.
    WriteFile("[Protocol]\nLogAllChanges=True\n");
    gKVIniMgr().ReadKVIniFile();
    QList<std::pair<bool, bool>> saved;
    int before = 0;
    // The hooks record what the manager reports: a count of announcements before the switch
    // changes, and the old and new value once written.
    gKVIniMgr().FOnLoggingSaved = [&](bool aOld, bool aNew) { saved.append({aOld, aNew}); };
    gKVIniMgr().FOnBeforeLoggingChange = [&] { ++before; };

    TfrmIniConfigManager form(nullptr, pgProtocol);
    form.show();
    EXPECT_EQ(form.pcIniConfig->currentIndex(), int(pgProtocol));
    // click toggles the box as the user would, so the form sees an edit and closing it asks the
    // save question.
    form.cbProtocolLogAllChanges->click();
    ASSERT_FALSE(form.cbProtocolLogAllChanges->isChecked());
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    EXPECT_TRUE(form.close());
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown().at(0).Text, gLoadMessage(1, 80000));
    // The save question offers Yes, No and Abort; with Abort as the default, a plain Enter neither
    // writes nor discards.
    EXPECT_EQ(dialogs.Shown().at(0).Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo, mbAbort}));
    EXPECT_EQ(dialogs.Shown().at(0).DefaultButton, mbAbort);
    EXPECT_EQ(before, 1);
    // One pair, old true and new false; the text check below confirms the file itself now says
    // False.
    EXPECT_EQ(saved, (QList<std::pair<bool, bool>>{{true, false}}));
    EXPECT_TRUE(FileBytes().contains("LogAllChanges=False"));
}

TEST_F(IniDialog, AbortKeepsTheDialogOpenAndNoDiscardsTheEdits)
{
    WriteFile("[Project]\nStates=a;b\n");
    gKVIniMgr().ReadKVIniFile();
    TfrmIniConfigManager form(nullptr, pgProject);
    form.show();
    // Editing the list is enough for closing to ask the save question.
    form.lbProjectStates->setPlainText(QStringLiteral("a\nb\n c"));
    {
        // Each TScriptedDialogs lives in its own scope, so the queue and record of one end before
        // the next is created.
        TScriptedDialogs dialogs;
        dialogs.Answer(mrAbort);
        // Abort makes close() return false and leaves the form shown.
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(form.isVisible());
    }
    {
        TScriptedDialogs dialogs;
        // No closes the form without writing: the manager keeps a;b, counts as unchanged, and the
        // file keeps its exact bytes.
        dialogs.Answer(mrNo);
        EXPECT_TRUE(form.close());
    }
    EXPECT_EQ(gKVIniMgr().ProjectStates(), (QStringList{"a", "b"}));
    EXPECT_FALSE(gKVIniMgr().IsChanged());
    EXPECT_EQ(FileBytes(), QByteArray("[Project]\nStates=a;b\n"));
}

TEST_F(IniDialog, UnchangedSettingsCloseWithoutAsking)
{
    // No file is written by this test, and the form is opened and closed without any edit.
    TfrmIniConfigManager form(nullptr, pgIOList);
    form.show();
    TScriptedDialogs dialogs;  // any box would fail the test
    EXPECT_TRUE(form.close());
    // The file did not exist before, and an untouched close neither asks nor creates it.
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(IniDialog, AWriteErrorRereadsTheFileReportsItAndStaysOpen)
{
    WriteFile("[Project]\nStates=a\n");
    gKVIniMgr().ReadKVIniFile();
    QFile holder(File());  // another program holds the file open for writing
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    TfrmIniConfigManager form(nullptr, pgProject);
    form.show();
    form.lbProjectStates->setPlainText(QStringLiteral("x"));
    TScriptedDialogs dialogs;
    // Three answers in order: Yes to the save question, then OK to two further boxes that come
    // after the failed write; the third is catalog message 111.
    dialogs.Answer(mrYes).Answer(mrOk).Answer(mrOk);
    // After the failed write close() returns false and the form stays open.
    EXPECT_FALSE(form.close());
    ASSERT_EQ(dialogs.Shown().size(), 3);
    EXPECT_EQ(dialogs.Shown().at(2).Text, gLoadMessage(111, 80000));
    // The form and the manager both go back to what the file says, a, and the unsaved x is gone.
    EXPECT_EQ(form.lbProjectStates->toPlainText(), QStringLiteral("a"));
    EXPECT_EQ(gKVIniMgr().ProjectStates(), QStringList{"a"});
    form.hide();
}

// OK writes what was changed and closes; nothing is asked.
TEST_F(IniDialog, OKWritesTheChangesAndClosesWithoutAQuestion)
{
    WriteFile("[Project]\nStates=a;b\n");
    gKVIniMgr().ReadKVIniFile();
    TfrmIniConfigManager form(nullptr, pgProject);
    form.show();
    // The screenshot is taken only when KV_SCREENSHOT_DIR is set, so ordinary runs leave no image
    // behind.
    if (const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR"); !folder.isEmpty())
        form.grab().save(folder + QStringLiteral("/settings-dialog.png"));
    form.lbProjectStates->setPlainText(QStringLiteral("a\nb\nc"));
    TScriptedDialogs dialogs; // any box fails the test
    // OK writes with no save question; the scripted dialogs hold no answers.
    QTest::mouseClick(form.btnBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ModalResult(), mrOk);
    // The three list lines are stored joined with semicolons.
    EXPECT_TRUE(FileBytes().contains("States=a;b;c"));
    EXPECT_EQ(gKVIniMgr().ProjectStates(), (QStringList{"a", "b", "c"}));
}

// Cancel, and Escape wherever the focus is, close without asking and
// without writing: the settings stay as the file has them.
TEST_F(IniDialog, CancelAndEscapeCloseWithoutWritingOrAsking)
{
    const QByteArray file("[Project]\nStates=a;b\n[General]\nIniFile_PrintSettings=Druck.ini\n");
    // Each way runs on a freshly written file and a new form; SCOPED_TRACE names a failing way by
    // its enum number.
    enum TWay { ewCancelButton, ewEscapeInList, ewEscapeInField, ewEscapeOnCheckBox };
    for (TWay way : {ewCancelButton, ewEscapeInList, ewEscapeInField, ewEscapeOnCheckBox}) {
        SCOPED_TRACE(int(way));
        WriteFile(file);
        gKVIniMgr().ReadKVIniFile();
        // Escape on the check box starts on the safety functions page, so the box that takes focus
        // is on the shown page.
        TfrmIniConfigManager form(nullptr, way == ewEscapeOnCheckBox ? pgSafetyFunctions : pgProject);
        form.show();
        form.activateWindow();
        // Keys go to the focused widget only in the active window, so the test waits for the form
        // to become active before sending Escape.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.lbProjectStates->setPlainText(QStringLiteral("x"));
        form.edtPrintSettings->setText(QStringLiteral("Anders.ini"));
        // Three edits on three pages, so a write of any of them would show in the list, the print
        // settings name or the file bytes.
        form.cbSF_PropertiesComplete->setChecked(!form.cbSF_PropertiesComplete->isChecked());
        TScriptedDialogs dialogs; // any box fails the test
        switch (way) {
        case ewCancelButton:
            QTest::mouseClick(form.btnBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            break;
        case ewEscapeInList:
            form.lbProjectStates->setFocus();
            QTest::keyClick(form.lbProjectStates, Qt::Key_Escape);
            break;
        case ewEscapeInField:
            // Switched to the general page first so the print settings field can take the focus.
            form.pcIniConfig->setCurrentIndex(int(pgGeneral));
            form.edtPrintSettings->setFocus();
            QTest::keyClick(form.edtPrintSettings, Qt::Key_Escape);
            break;
        case ewEscapeOnCheckBox:
            form.cbSF_PropertiesComplete->setFocus();
            QTest::keyClick(form.cbSF_PropertiesComplete, Qt::Key_Escape);
            break;
        }
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.ModalResult(), mrCancel);
        // Byte-equal: no write happened at all, not even one with the same values.
        EXPECT_EQ(FileBytes(), file);
        EXPECT_EQ(gKVIniMgr().ProjectStates(), (QStringList{"a", "b"}));
        EXPECT_EQ(gKVIniMgr().IniFile_PrintSettings(), QStringLiteral("Druck.ini"));
        EXPECT_FALSE(gKVIniMgr().IsChanged());
    }
}

// Return in a field confirms as OK does; in a list it starts a new item.
TEST_F(IniDialog, ReturnInAFieldConfirmsAndInAListStartsANewItem)
{
    WriteFile("[Project]\nStates=a\n");
    gKVIniMgr().ReadKVIniFile();
    TfrmIniConfigManager form(nullptr, pgProject);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.lbProjectStates->setFocus();
    // The cursor goes after the a, so Return starts a new line after it instead of splitting it.
    form.lbProjectStates->moveCursor(QTextCursor::End);
    TScriptedDialogs dialogs; // any box fails the test
    // Return in the list adds a line and the form stays open; the b typed next becomes the second
    // state.
    QTest::keyClick(form.lbProjectStates, Qt::Key_Return);
    QTest::keyClicks(form.lbProjectStates, QStringLiteral("b"));
    EXPECT_TRUE(form.isVisible());
    form.pcIniConfig->setCurrentIndex(int(pgIOList));
    form.edtMaxLengthOfIOSymbol->setFocus();
    form.edtMaxLengthOfIOSymbol->selectAll();
    // selectAll above makes 24 replace the stored value instead of being appended.
    QTest::keyClicks(form.edtMaxLengthOfIOSymbol, QStringLiteral("24"));
    // Return in the one-line field confirms the whole dialog, writing the list edit along with the
    // number.
    QTest::keyClick(form.edtMaxLengthOfIOSymbol, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(gKVIniMgr().ProjectStates(), (QStringList{"a", "b"}));
    EXPECT_EQ(gKVIniMgr().MaxLengthOfIOSymbol(), 24);
    EXPECT_TRUE(FileBytes().contains("MaxLengthOfIOSymbol=24"));
}

// In read mode every value is shown and nothing can be changed or written,
// whichever way the dialog is closed.
TEST_F(IniDialog, InReadModeNothingCanBeChangedOrWritten)
{
    const QByteArray file("[Project]\nStates=a;b\n[LogicEditor]\nShowOutputModules=False\n");
    WriteFile(file);
    gKVIniMgr().ReadKVIniFile();
    // The third argument opens the form in read mode.
    TfrmIniConfigManager form(nullptr, pgIOList, true);
    form.show();
    EXPECT_EQ(form.lbProjectStates->toPlainText(), QStringLiteral("a\nb"));
    // Every line edit and check box on the pages counts, 19 in all, each disabled; a new field on
    // any page changes this count.
    int fields = 0;
    for (QWidget *w : form.pcIniConfig->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QCheckBox *>(w)) {
            ++fields;
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
    EXPECT_EQ(fields, 19);
    // The lists are read-only instead of disabled.
    for (QPlainTextEdit *list : {form.lbProjectStates, form.lbSFOpModes, form.lbSFActions})
        EXPECT_TRUE(list->isReadOnly());
    form.cbShowOutputModules->setChecked(true); // as a refill would
    // Even with the output modules checked, read mode keeps the instance-name box disabled.
    EXPECT_FALSE(form.cbAddInstanceNameToOutput->isEnabled());
    // With nothing to save, OK is hidden and Cancel gets another caption from the catalog.
    EXPECT_FALSE(form.btnBox->button(QDialogButtonBox::Ok)->isVisible());
    EXPECT_EQ(form.btnBox->button(QDialogButtonBox::Cancel)->text(), gLoadMessage(13, 80000));
    EXPECT_TRUE(form.memoInfo->toPlainText().startsWith(gLoadMessage(12, 80000)));
    if (const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR"); !folder.isEmpty())
        form.grab().save(folder + QStringLiteral("/settings-dialog-read-only.png"));

    // Typing into the read-only list leaves its text as it was.
    QTest::keyClicks(form.lbProjectStates, QStringLiteral("c"));
    EXPECT_EQ(form.lbProjectStates->toPlainText(), QStringLiteral("a\nb"));
    TScriptedDialogs dialogs; // any box fails the test
    EXPECT_TRUE(form.close());
    EXPECT_EQ(FileBytes(), file);
    EXPECT_FALSE(gKVIniMgr().IsChanged());
}

} // namespace
