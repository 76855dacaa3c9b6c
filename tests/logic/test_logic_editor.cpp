// The logic editor on the shipped example project (its IO list and module
// architecture offer the signals), with a stand-in for the matrix cell it
// edits: what the lists show, what a confirmation writes, and what it
// refuses.
#include "tests/tables/ProjectTablesSupport.h"

#include "src/logic/FLogic.h"
#include "src/logic/LogicColors.h"
#include "src/logic/LogicEditorHost.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The matrix cell as the editor sees it.
class TStandInCell : public ILogicEditorHost {
public:
    // Show() puts the cell's text here and RemoteSetActualCell overwrites it, so after a
    // confirmation it holds what the editor wrote back.
    QString Text;
    TColorRef Color = clNone;
    // Starts as a safety function row; tests switch it to TF1 or C0 to see which output commands
    // the editor offers for that row.
    QString SFNr = QStringLiteral("SF1");
    // The write counters let a test tell "nothing was written" apart from "the same text was
    // written back": refusal, cancel and missing permission all expect them to stay 0.
    int TextWrites = 0;
    int ColorWrites = 0;

    QString RemoteGetActualCell() const override { return Text; }
    // The comma operator stores the text and counts the write in one statement.
    void RemoteSetActualCell(const QString &aText) override { Text = aText, ++TextWrites; }
    TColorRef RemoteGetActualCellColor() const override { return Color; }
    void RemoteSetActualCellColor(TColorRef aColor) override { Color = aColor, ++ColorWrites; }
    // Fixed answers, so only Text, Color and SFNr differ between the tests.
    QString GetActualIO() const override { return QStringLiteral("O1"); }
    QString GetActualIOName() const override { return QStringLiteral("Press cylinder valve"); }
    QString GetActualSFNr() const override { return SFNr; }
    QString GetActualSFNrPrio() const override { return QStringLiteral("1"); }
    QString GetActualSFName() const override { return QStringLiteral("Emergency stop"); }
    QString GetActualSFK() const override { return QStringLiteral("STO"); }
};

// Written as the signal list shows them, identifier in comment brackets before the symbol; a
// leading '*' marks an entry already used in the cell.
const QString cI1 = QStringLiteral("(*I1*) S1_NotHalt");
const QString cI2 = QStringLiteral("(*I2*) B20_LV_OSSD");

// Joined with CRLF, the separator the editor writes back on confirmation, so a cell built here
// compares equal to one the editor produced.
QString Cell(std::initializer_list<const char *> aLines)
{
    QStringList lines;
    for (const char *l : aLines)
        lines << QString::fromUtf8(l);
    return lines.join(QStringLiteral("\r\n"));
}

class LogicEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const QString file = FDir.filePath(QStringLiteral("Press.xlsx"));
        // Each test works on its own copy of the shipped example, so nothing a test saves reaches
        // the installed file or another test.
        ASSERT_TRUE(QFile::copy(kvtest::InstalledProgramDir() + QStringLiteral("KALVORA_Example.xlsx"), file));
        // Owner read and write on the copy, so the project can be written even if the installed
        // file is read-only.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        FOpened = std::make_unique<TOpenedProject>(file);
        ASSERT_TRUE(FOpened->OpenAll());
        FEditor = std::make_unique<TfrmLogic>();
        // Editing is allowed by default; only the permission test turns it off.
        FEditor->SetEditLogic(true);
    }
    void TearDown() override
    {
        // The editor goes before the project it was prepared from, the reverse of their creation.
        FEditor.reset();
        FOpened.reset();
        // The display switches live in the global settings manager and would carry into the next
        // test, so each is set back to off.
        gKVIniMgr().SetShowInputSignals(false);
        gKVIniMgr().SetShowOutputSignals(false);
        gKVIniMgr().SetShowInputModules(false);
        gKVIniMgr().SetShowOutputModules(false);
        gKVIniMgr().SetAddInstanceNameToOutput(false);
    }

    void Show(const QString &aCell)
    {
        // Prepare reads the cell through the host interface, so the text must be in place before
        // it is called.
        FCell.Text = aCell;
        FEditor->Prepare(FCell);
    }
    // The entries of the signal list as the user sees them.
    QStringList Shown() const
    {
        QStringList entries;
        for (int i = 0; i < FEditor->lbSignals->count(); ++i)
            entries << FEditor->lbSignals->item(i)->text();
        return entries;
    }
    // The project's settings file as a first write creates it.
    static void CreateIniFile()
    {
        // The first write of the settings file asks one question, answered with OK here; the
        // assertion checks that it names that file.
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        gKVIniMgr().WriteKVIniFile();
        ASSERT_EQ(dialogs.OnlyText(), gLoadMessage(7, 80000, {QDir::toNativeSeparators(gKVIniMgr().GetIniFullFilename())}));
    }
    QByteArray IniBytes() const
    {
        QFile f(gKVIniMgr().GetIniFullFilename());
        // An empty array stands for a file that cannot be read.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
    std::unique_ptr<TOpenedProject> FOpened;
    std::unique_ptr<TfrmLogic> FEditor;
    TStandInCell FCell;
};

TEST_F(LogicEditor, ASignalUsedTwiceKeepsItsMarkUntilBothLinesAreDeleted)
{
    gKVIniMgr().SetShowInputSignals(true);
    Show(QStringLiteral("OFF"));
    ASSERT_TRUE(Shown().contains(cI1)) << Shown().join(QLatin1Char('|')).toStdString();
    // The first entry is not a signal but the project text 4003, so signal entries start at index
    // 1.
    EXPECT_EQ(Shown().first(), gLoadProjectText(4003));

    // Double-clicking appends the signal after the active line, and its list entry gets the '*'
    // mark.
    FEditor->SignalDoubleClicked(cI1);
    EXPECT_TRUE(Shown().contains(QLatin1Char('*') + cI1));
    FEditor->OperatorDoubleClicked(QStringLiteral("AND"));
    {
        // The second use is allowed, with a word that it is one.
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        // The marked entry can still be added; message 2800 tells the user the signal is now used
        // twice.
        FEditor->SignalDoubleClicked(QLatin1Char('*') + cI1);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(2800, 30000));
    }
    EXPECT_EQ(FEditor->Lines(), (QStringList{"OFF", cI1, "AND", cI1}));

    // Deleting one of the two uses keeps the mark, since the other use is still in the cell; the
    // active line stays on 1, now "AND".
    FEditor->SetActiveLine(1);
    FEditor->btnDeleteClick();
    EXPECT_TRUE(Shown().contains(QLatin1Char('*') + cI1));
    EXPECT_EQ(FEditor->ActiveLine(), 1);
    // Removing the second use clears the mark and shows the entry without '*' again.
    FEditor->SetActiveLine(2);
    FEditor->btnDeleteClick();
    EXPECT_TRUE(Shown().contains(cI1));
    EXPECT_FALSE(Shown().contains(QLatin1Char('*') + cI1));
    // Deleting the last line moves the active line up onto the new last.
    EXPECT_EQ(FEditor->Lines(), (QStringList{"OFF", "AND"}));
    EXPECT_EQ(FEditor->ActiveLine(), 1);
}

TEST_F(LogicEditor, ModuleOutputsReadEitherWayStayMarkedWhicheverReadingIsShown)
{
    gKVIniMgr().SetShowOutputModules(true);
    gKVIniMgr().SetAddInstanceNameToOutput(true);
    // Written while outputs were shown without the instance name.
    Show(Cell({"OFF", "(*OM1*) Y1_Presse", "OR", "not (*OM2*) EDM_Table.Q2_Rundtisch"}));
    const QStringList shown = Shown();
    EXPECT_TRUE(shown.contains(QStringLiteral("*(*OM1*) EDM_Press.Y1_Presse"))) << shown.join(QLatin1Char('|')).toStdString();
    // Q1_Pumpe is not in the cell, so its entry stays unmarked.
    EXPECT_TRUE(shown.contains(QStringLiteral("(*OM1*) EDM_Press.Q1_Pumpe")));
    EXPECT_TRUE(shown.contains(QStringLiteral("*(*OM2*) EDM_Table.Q2_Rundtisch")));

    // Switching the reading off shows the other reading, still marked.
    QTest::mouseClick(FEditor->cbLEAddInstanceNameToOutput, Qt::LeftButton);
    EXPECT_TRUE(Shown().contains(QStringLiteral("*(*OM1*) Y1_Presse")));
    EXPECT_TRUE(Shown().contains(QStringLiteral("*(*OM2*) Q2_Rundtisch")));
    EXPECT_TRUE(Shown().contains(QStringLiteral("(*OM1*) Q1_Pumpe")));
}

TEST_F(LogicEditor, OnlyTestCasesAndTheBaseStateMayBeSwitchedOn)
{
    const struct {
        const char *Number;
        // SF rows must not offer ON; TF and C rows may, and the OFF button's tooltip changes with
        // that (2819 where ON is hidden, 2820 where it is offered).
        bool OnOffered;
    } cases[] = {{"SF1", false}, {"SF12", false}, {"TF1", true}, {"C0", true}};
    for (const auto &c : cases) {
        FCell.SFNr = QString::fromLatin1(c.Number);
        Show(QStringLiteral("OFF"));
        EXPECT_EQ(!FEditor->rbOutputON->isHidden(), c.OnOffered) << c.Number;
        EXPECT_EQ(FEditor->rbOutputOFF->toolTip(), gLoadMessage(c.OnOffered ? 2820 : 2819, 30000)) << c.Number;
        // The cell starts with OFF, so the OFF button is the checked one in every case.
        EXPECT_TRUE(FEditor->rbOutputOFF->isChecked()) << c.Number;
    }
    // A test case row: ON colours the expression light green.
    FEditor->OutputCommandClicked(QStringLiteral("ON"));
    EXPECT_EQ(FEditor->Lines().first(), QStringLiteral("ON"));
    EXPECT_EQ(FEditor->MemoColor(), cLogicColorON);
    // The mark button toggles: the first click sets the marked colour, the second brings back the
    // colour of the command.
    FEditor->btnMarkClick();
    EXPECT_EQ(FEditor->MemoColor(), cLogicColorMarked);
    FEditor->btnMarkClick();
    EXPECT_EQ(FEditor->MemoColor(), cLogicColorON);
}

TEST_F(LogicEditor, OperatorsActOnTheActiveLineAsTheButtonsSay)
{
    gKVIniMgr().SetShowInputSignals(true);
    Show(QStringLiteral("OFF"));
    // On the command line only "(" may follow.
    for (const char *op : {"AND", "OR", "NOT", ")"})
        FEditor->OperatorDoubleClicked(QString::fromLatin1(op));
    EXPECT_EQ(FEditor->Lines(), QStringList{"OFF"});
    FEditor->OperatorDoubleClicked(QStringLiteral("("));
    // NOT acts on the active line, the "(" just added, and turns it into "not (".
    FEditor->OperatorDoubleClicked(QStringLiteral("NOT"));
    FEditor->SignalDoubleClicked(cI1);
    // OR then NOT gives "nOR"; NOT on ")" leaves ")" unchanged, as InvertSignal does.
    FEditor->OperatorDoubleClicked(QStringLiteral("OR"));
    FEditor->OperatorDoubleClicked(QStringLiteral("NOT"));
    FEditor->SignalDoubleClicked(cI2);
    FEditor->OperatorDoubleClicked(QStringLiteral(")"));
    FEditor->OperatorDoubleClicked(QStringLiteral("NOT"));
    EXPECT_EQ(FEditor->Lines(), (QStringList{"OFF", "not (", cI1, "nOR", cI2, ")"}));
    // Each addition becomes the active line, so the last one, ")" at index 5, stays active.
    EXPECT_EQ(FEditor->ActiveLine(), 5);
}

TEST_F(LogicEditor, ConfirmingWritesTheNormalisedTextTheColourAndChangedOptions)
{
    // The settings file is created first, with its one question answered there, so confirming
    // meets no unscripted dialog when it writes the changed option.
    CreateIniFile();
    gKVIniMgr().SetShowInputSignals(true);
    // Padded command, blank lines and a negated signal: the confirmation must trim and drop them,
    // and the negated line still marks cI2.
    Show(Cell({" OFF ", "", cI1.toUtf8().constData(), "", "AND", "  ", "not (*I2*) B20_LV_OSSD", ""}));
    EXPECT_TRUE(Shown().contains(QLatin1Char('*') + cI2));
    QTest::mouseClick(FEditor->cbLEShowOutputSignals, Qt::LeftButton);
    EXPECT_TRUE(Shown().contains(QStringLiteral("(*O1*) Y1_Presse")));
    FEditor->btnApplyClick();
    EXPECT_EQ(FEditor->ModalResult(), mrOk);
    // Trimmed, blank lines dropped, joined by CRLF, with no trailing line.
    EXPECT_EQ(FCell.Text, QStringLiteral("OFF\r\n(*I1*) S1_NotHalt\r\nAND\r\nnot (*I2*) B20_LV_OSSD"));
    EXPECT_EQ(FCell.Color, cLogicColorNOP);
    EXPECT_TRUE(gKVIniMgr().ShowOutputSignals());
    // The option changed in the editor is both in the settings manager and written to the file.
    EXPECT_TRUE(IniBytes().contains("ShowOutputSignals=True")) << IniBytes().constData();
}

TEST_F(LogicEditor, AnExpressionThatIsNoConditionIsRefusedAndTheCellKeepsItsText)
{
    const struct {
        QStringList Lines;
        QString SFNr;
        int Message;
        // The line whose text message 2806 names; 0 is the command line.
        int Line;
    } cases[] = {
        {{"OFF", "(", cI1, "AND", "not (", cI2, ")"}, "SF1", 2801, 0},
        {{"OFF", ")", cI1, "("}, "SF1", 2801, 0},
        {{"OFF", cI1, "AND", "AND", cI2}, "SF1", 2806, 3},
        {{"OFF", cI1, cI2}, "SF1", 2806, 2},
        {{"OFF", "(", ")"}, "SF1", 2806, 2},
        {{"", cI1}, "TF1", 2806, 0},
        {{"ON", cI1}, "SF2", 2806, 0},
    };
    for (const auto &c : cases) {
        FCell.SFNr = c.SFNr;
        const QString before = c.Lines.join(QStringLiteral("\r\n"));
        Show(before);
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        FEditor->btnApplyClick();
        // 2801 takes no arguments; 2806 takes the line number and that line's text, e.g. {"OFF",
        // cI1, "AND", "AND", cI2} gives 3 and "AND".
        const QString expected = c.Message == 2801
                                     ? gLoadMessage(2801, 30000)
                                     : gLoadMessage(2806, 30000, {c.Line, c.Lines.value(c.Line)});
        EXPECT_EQ(dialogs.OnlyText(), expected) << before.toStdString();
        EXPECT_EQ(dialogs.Shown().value(0).Type, mtInformation);
        // A refused expression leaves the editor open, ModalResult 0, so the user can correct it.
        EXPECT_EQ(FEditor->ModalResult(), 0) << "the editor stays open";
        EXPECT_EQ(FCell.TextWrites, 0);
        // The cell keeps its text byte for byte, unnormalised.
        EXPECT_EQ(FCell.Text, before);
    }
}

TEST_F(LogicEditor, SettingsThatCannotBeWrittenGive2812AndTheSwitchesAsBefore)
{
    CreateIniFile();
    ASSERT_TRUE(QFile::exists(gKVIniMgr().GetIniFullFilename()));
    const QByteArray before = IniBytes();
    Show(QStringLiteral("OFF"));
    // The click turns input signals on, so confirming has a changed option to write.
    QTest::mouseClick(FEditor->cbLEShowInputSignals, Qt::LeftButton);
    ASSERT_TRUE(Shown().contains(cI1));

    // Another program holds the settings file open for writing.
    QFile holder(gKVIniMgr().GetIniFullFilename());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk).Answer(mrOk);
    FEditor->btnApplyClick();
    // Two boxes appear; the second is the error 2812, both answered with OK.
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(dialogs.Shown().at(1).Text, gLoadMessage(2812, 30000));
    EXPECT_EQ(dialogs.Shown().at(1).Type, mtError);
    // When the write fails, the switch goes back to off in the checkbox, in the settings manager
    // and in the list.
    EXPECT_FALSE(FEditor->cbLEShowInputSignals->isChecked());
    EXPECT_FALSE(gKVIniMgr().ShowInputSignals());
    EXPECT_FALSE(Shown().contains(cI1));
    EXPECT_EQ(FEditor->ModalResult(), 0);
    EXPECT_EQ(FCell.TextWrites, 0);
    holder.close();
    // Once the holder closes, the file must still hold the bytes from before.
    EXPECT_EQ(IniBytes(), before);
}

TEST_F(LogicEditor, CancelWritesNothing)
{
    CreateIniFile();
    gKVIniMgr().SetShowInputSignals(true);
    const QByteArray before = IniBytes();
    // Cell colour and text are set beforehand, so any write during cancel would show in the
    // counters.
    FCell.Color = gRGB(255, 208, 208);
    FCell.Text = QStringLiteral("OFF");
    // The modal path the matrix takes, ended by a click on "Abbrechen".
    QTimer::singleShot(0, FEditor.get(), [this] {
        FEditor->SignalDoubleClicked(cI1);
        FEditor->btnMarkClick();
        QTest::mouseClick(FEditor->cbLEShowInputSignals, Qt::LeftButton);
        QTest::mouseClick(FEditor->btnCancel, Qt::LeftButton);
    });
    // Cancel ends the loop with mrCancel.
    EXPECT_EQ(FEditor->Execute(FCell), mrCancel);
    EXPECT_EQ(FCell.TextWrites + FCell.ColorWrites, 0);
    EXPECT_EQ(FCell.Text, QStringLiteral("OFF"));
    EXPECT_EQ(IniBytes(), before);
    // The show-inputs switch was toggled in the dialog, yet after cancel it is on as before and
    // the file is unchanged.
    EXPECT_TRUE(gKVIniMgr().ShowInputSignals());
}

TEST_F(LogicEditor, WithoutEditPermissionOnlyCancelIsEnabledAndNothingChanges)
{
    FEditor->SetEditLogic(false);
    gKVIniMgr().SetShowInputSignals(true);
    Show(QStringLiteral("OFF"));
    // Every editing control is disabled; only Cancel stays usable.
    for (QWidget *w : std::initializer_list<QWidget *>{FEditor->btnApply, FEditor->btnDelete, FEditor->btnMark,
                                                       FEditor->lbSignals, FEditor->lbOperators, FEditor->memoLogic,
                                                       FEditor->cbLEShowInputSignals, FEditor->aorgSetOutput})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(FEditor->btnCancel->isEnabled());
    // Direct calls bypass the disabled widgets, yet still change neither the lines nor the cell.
    FEditor->SignalDoubleClicked(cI1);
    FEditor->OperatorDoubleClicked(QStringLiteral("("));
    FEditor->btnApplyClick();
    EXPECT_EQ(FEditor->Lines(), QStringList{"OFF"});
    EXPECT_EQ(FCell.TextWrites, 0);
}

TEST_F(LogicEditor, TheFilterNarrowsTheSignalListIgnoringCase)
{
    gKVIniMgr().SetShowInputSignals(true);
    gKVIniMgr().SetShowOutputSignals(true);
    Show(QStringLiteral("OFF"));
    EXPECT_EQ(FEditor->edtSearch->placeholderText(), gLoadMessage(2804, 30000));
    // Lowercase and uppercase mixed, yet it matches "S1_NotHalt"; only that entry remains, without
    // the leading project text.
    QTest::keyClicks(FEditor->edtSearch, QStringLiteral("notHALT"));
    EXPECT_EQ(Shown(), QStringList{cI1});
    FEditor->edtSearch->clear();
    // Cleared, the list is the full one again, with input and output signals both shown.
    EXPECT_EQ(Shown().size(), 1 + 6 + 1 + 3);
}

} // namespace

namespace {

// A picture of the editor for a person to look at (KV_SCREENSHOT_DIR).
TEST_F(LogicEditor, DISABLED_Screenshot)
{
    gKVIniMgr().SetShowInputSignals(true);
    gKVIniMgr().SetShowOutputModules(true);
    FCell.SFNr = QStringLiteral("TF1");
    Show(Cell({"OFF", "(", "(*I1*) S1_NotHalt", "OR", "not (*I2*) B20_LV_OSSD", ")", "AND", "(*OM1*) Y1_Presse"}));
    // The editor must be shown so that grab() renders it laid out; the picture is saved only if
    // KV_SCREENSHOT_DIR is set, and the test runs only when disabled tests are asked for.
    FEditor->show();
    FEditor->SetActiveLine(4);
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        FEditor->grab().save(dir + QStringLiteral("/logic_editor.png"));
}

} // namespace
