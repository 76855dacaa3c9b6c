// The cause and effect matrix B4 in the shipped example project, opened with
// the other tables as the program opens them: the update from A1, the IO
// list and B3, the cells the user changes, the context commands, undo.
#include "tests/tables/ProjectTablesSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FModules.h"
#include "src/engineering/FSFTable.h"
#include "src/history/ProjectHistoryController.h"
#include "src/logic/FCEMatrix.h"
#include "src/logic/LogicColors.h"
#include "src/project/KVProject.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

// gtest finds this overload for QString and prints failing values as quoted text instead of raw
// bytes.
void PrintTo(const QString &aText, std::ostream *aOut) { *aOut << '"' << aText.toStdString() << '"'; }

namespace {

// Loads the program's own message text with its arguments, so expectations compare against the
// exact wording that the report boxes show.
QString Msg(int aNumber, const TKVArgs &aArgs = {}) { return gLoadMessage(aNumber, 30000, aArgs); }

// Each test works on a fresh copy of the shipped example in a temporary directory, opened with all
// its tables. Every table, and the matrix again explicitly, is given role 1 through UseRole.
class CEMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const QString file = FDir.filePath(QStringLiteral("Press.xlsx"));
        // The tests write only to the copy, never to the installed file.
        ASSERT_TRUE(QFile::copy(kvtest::InstalledProgramDir() + QStringLiteral("KALVORA_Example.xlsx"), file));
        // Gives the copy owner read and write permission so that the tests can change and save it.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        FOpened = std::make_unique<TOpenedProject>(file);
        // On failure the message shows the fatal close reason, withdrawn from the project.
        ASSERT_TRUE(FOpened->OpenAll()) << gProject().WithdrawFatalProjectClose().toStdString();
        for (TfrmMasterTable *t : FOpened->Tables())
            TOpenedProject::UseRole(*t, 1);
        TOpenedProject::UseRole(B4(), 1);
    }
    // The project is closed first; then the two global settings that tests switch on are turned
    // back off, so that the next test starts from the defaults.
    void TearDown() override
    {
        FOpened.reset();
        gKVIniMgr().SetCEMatrix_UseNewInputRowsStyle(false);
        gKVIniMgr().SetAddInstanceNameToOutput(false);
    }

    TfrmCEMatrix &B4() const { return FOpened->Table<TfrmCEMatrix>(); }
    TfrmSFTable &A1() const { return FOpened->Table<TfrmSFTable>(); }
    TfrmIOList &IO() const { return FOpened->Table<TfrmIOList>(); }
    TfrmModule &B3() const { return FOpened->Table<TfrmModule>(); }

    // Scans the title row from column 0 to four columns past the last output and returns the first
    // column whose trimmed title equals aTitle, or -1 when none does.
    int Col(const char *aTitle) const
    {
        for (int c = 0; c <= B4().FColLastOUT + 4; ++c)
            if (B4().GetCellOrEmpty(c, B4().FRowTitle).trimmed() == QString::fromLatin1(aTitle))
                return c;
        return -1;
    }
    int Row(const char *aNr) const { return B4().GetRowOfNr(QString::fromLatin1(aNr)); }
    QString Cell(const char *aTitle, const char *aNr) const { return B4().GetCell(Col(aTitle), Row(aNr)); }
    TColorRef Color(int aCol, int aRow) const { return B4().GetCellColor(aCol, aRow); }
    // Collects only input and output column titles, left to right; other columns in that range are
    // skipped.
    QStringList Titles() const
    {
        QStringList titles;
        for (int c = 0; c <= B4().FColLastOUT; ++c)
            if (B4().IsColI(c) || B4().IsColO(c))
                titles << B4().GetCellOrEmpty(c, B4().FRowTitle).trimmed();
        return titles;
    }
    // Runs the update with its report box answered; the report's lines.
    QStringList Update()
    {
        // The update shows one report box. It is answered OK here, and the test expects exactly
        // one box.
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        EXPECT_TRUE(B4().DoUpdateTable());
        EXPECT_EQ(dialogs.Shown().size(), 1);
        // value(0) yields an empty text when no box was shown. The text is split on CRLF or LF
        // into report lines.
        return dialogs.Shown().value(0).Text.split(QRegularExpression(QStringLiteral("\r?\n")));
    }
    int IORow(const char *aId) const { return IO().FindIORow(QString::fromLatin1(aId)); }
    int A1Row(const char *aNr) const { return A1().GetRowOfNr(QString::fromLatin1(aNr)); }
    // Menu enablement depends on the cell under the mouse, so the position is set and the popup
    // handler is run to recompute it before the action is read.
    bool Enabled(int aCol, int aRow, const char *aAction)
    {
        B4().SetMousePosition(aCol, aRow);
        B4().PopupMenuHandler();
        return B4().Action(QString::fromLatin1(aAction))->isEnabled();
    }

    QTemporaryDir FDir;
    std::unique_ptr<TOpenedProject> FOpened;
};

TEST_F(CEMatrix, TheExampleMatchesItsTablesAndOpensFlaggedForAnUpdate)
{
    // The example has six input columns and three output columns.
    EXPECT_EQ(Titles(), (QStringList{"I1", "I2", "I3", "I4", "I5", "I6", "O1", "O2", "O3"}));
    EXPECT_TRUE(B4().GetTableMustBeUpdated());
    EXPECT_TRUE(B4().btnUpdateTable->font().bold());
    // The report lists three message lines; afterwards the flag and the bold button font are
    // cleared together.
    EXPECT_EQ(Update(), (QStringList{Msg(4011), Msg(4013), Msg(4036)}));
    EXPECT_FALSE(B4().GetTableMustBeUpdated());
    EXPECT_FALSE(B4().btnUpdateTable->font().bold());
    // A logic cell holds the output state on the first line, then one line per term with the id in
    // (* *) followed by the symbol, separated by CRLF.
    EXPECT_EQ(Cell("O1", "C1"), QStringLiteral("OFF\r\nnot (*IM1*) S_EStopOut"));
}

TEST_F(CEMatrix, AGoneSafetyFunctionLeavesARedNumberAndATestRowNeverTurnsRed)
{
    // Marking SF3 inactive in A1 takes it out of the update's sources.
    A1().SetCell(A1().FColActive, A1Row("SF3"), cInactiveMark);
    ASSERT_FALSE(A1().IsRowActive(A1Row("SF3")));
    const QStringList report = Update();
    EXPECT_EQ(report.first(), Msg(4010));
    // Only the row of the gone safety function gets a red number; C5 and C1 stay uncoloured red.
    EXPECT_EQ(Color(B4().FColNr, Row("C3")), clRed);
    EXPECT_NE(Color(B4().FColNr, Row("C5")), clRed);
    EXPECT_NE(Color(B4().FColNr, Row("C1")), clRed);
}

TEST_F(CEMatrix, ARenamedSafetyFunctionRewritesTheNameInYellowAndWithdrawsTheProofs)
{
    const int c2 = Row("C2");
    // A proof is entered first so that the test can see the update clear it.
    B4().SetCell(B4().FColVeri, c2, QStringLiteral("OK"));
    A1().SetCell(A1().FColName, A1Row("SF2"), QStringLiteral("Light curtain: stop everything"));
    Update();
    EXPECT_EQ(B4().GetCell(B4().FColSFName, c2), QStringLiteral("Light curtain: stop everything"));
    EXPECT_EQ(Color(B4().FColSFName, c2), clYellow);
    EXPECT_TRUE(B4().GetCell(B4().FColVeri, c2).trimmed().isEmpty());
    // Every output cell in the renamed row turns yellow, while other rows such as C1 stay
    // untouched.
    for (const char *o : {"O1", "O2", "O3"})
        EXPECT_EQ(Color(Col(o), c2), clYellow) << o;
    EXPECT_NE(Color(Col("O1"), Row("C1")), clYellow);
}

TEST_F(CEMatrix, ANewSafetyFunctionGetsARowWithDefaultsAndTheUpdateIsOneUndoStep)
{
    // Tracks the matrix in a project history, so that the update followed by one checkpoint
    // becomes a single undo step.
    TProjectHistoryController history(nullptr, nullptr, nullptr, [this] { return &B4(); });
    history.AddTable(&B4());
    history.Start();
    const QStringList before = Titles();
    const int lastBefore = B4().FRowLastX;
    // I3 leaves the matrix, a safety function is renamed.
    IO().SetCell(IO().FColActiveInCEMatrix, IORow("I3"), cInactiveMark);
    A1().SetCell(A1().FColName, A1Row("SF1"), QStringLiteral("E-stop"));
    Update();
    history.Checkpoint();
    // The column of the removed signal is coloured red in the title row; it is not deleted.
    EXPECT_EQ(Color(Col("I3"), B4().FRowTitle), clRed);
    EXPECT_EQ(B4().GetCell(B4().FColSFName, Row("C1")), QStringLiteral("E-stop"));
    EXPECT_FALSE(B4().GetTableMustBeUpdated());

    history.Undo();
    EXPECT_EQ(Titles(), before);
    EXPECT_EQ(B4().FRowLastX, lastBefore);
    EXPECT_NE(Color(Col("I3"), B4().FRowTitle), clRed);
    EXPECT_NE(B4().GetCell(B4().FColSFName, Row("C1")), QStringLiteral("E-stop"));
    // Undo also brings back the must-be-updated flag, not just the cells.
    EXPECT_TRUE(B4().GetTableMustBeUpdated());
    history.Stop();
}

TEST_F(CEMatrix, MissingSignalColumnsComeBackInIdentifierOrder)
{
    TScriptedDialogs dialogs;
    // One Yes for each column deletion's confirmation.
    dialogs.Answer(mrYes).Answer(mrYes);
    B4().DoDeleteIOColumn(Col("I5"));
    B4().DoDeleteIOColumn(Col("I2"));
    ASSERT_EQ(Titles(), (QStringList{"I1", "I3", "I4", "I6", "O1", "O2", "O3"}));
    const QStringList report = Update();
    EXPECT_EQ(report.value(1), Msg(4012));
    // The update puts I2 and I5 back in identifier order among the remaining inputs, and the
    // report's second line names this.
    EXPECT_EQ(Titles(), (QStringList{"I1", "I2", "I3", "I4", "I5", "I6", "O1", "O2", "O3"}));
    // The signal row holds the symbol followed by the module in brackets.
    EXPECT_EQ(B4().GetCell(Col("I5"), TfrmCEMatrix::cRowSignals), QStringLiteral("S41_ZH_rechts [TwoHand_Desk]"));
    EXPECT_EQ(Color(Col("I5"), B4().FRowTitle), clYellow);
    // Every numbered row gets the input default, C0 too.
    EXPECT_EQ(Cell("I5", "C0"), QStringLiteral("1"));
    EXPECT_EQ(Cell("I5", "C4"), QStringLiteral("1"));
    // The logic of the outputs moved with their columns.
    EXPECT_EQ(Cell("O1", "C1"), QStringLiteral("OFF\r\nnot (*IM1*) S_EStopOut"));
}

TEST_F(CEMatrix, ARenamedSymbolRewritesEveryLineUsingItAndKeepsNot)
{
    IO().SetCell(IO().FColSymbol, IORow("I1"), QStringLiteral("S1_EStop"));
    const QStringList report = Update();
    EXPECT_EQ(Cell("O1", "C5"), QStringLiteral("ON\r\n(*I1*) S1_EStop\r\nAND\r\n(*I6*) S10_Quit"));
    EXPECT_EQ(Cell("O2", "C5"), QStringLiteral("OFF\r\nnot (*I1*) S1_EStop"));
    EXPECT_EQ(Color(Col("O2"), Row("C5")), clYellow);
    EXPECT_TRUE(report.contains(Msg(4034, {"O1", "C5"})));
    EXPECT_TRUE(report.contains(Msg(4034, {"O2", "C5"})));
    EXPECT_EQ(report.last(), Msg(4035));
    // The signal row follows the symbol too.
    EXPECT_EQ(B4().GetCell(Col("I1"), TfrmCEMatrix::cRowSignals), QStringLiteral("S1_EStop [EStop_Desk]"));
}

TEST_F(CEMatrix, ModuleLinesKeepTheOutputTheyNameAndUnknownOnesAreReported)
{
    const int c0 = Row("C0");
    const int o3 = Col("O3");
    B4().SetCell(o3, c0, QStringLiteral("OFF\r\n(*OM1*) Q1_Pumpe\r\nOR\r\n(*OM1*) Q9_Gone"));
    gKVIniMgr().SetAddInstanceNameToOutput(true);
    const QStringList report = Update();
    EXPECT_EQ(B4().GetCell(o3, c0), QStringLiteral("OFF\r\n(*OM1*) EDM_Press.Q1_Pumpe\r\nOR\r\n(*OM1*) Q9_Gone"));
    EXPECT_EQ(Color(o3, c0), clYellow);
    EXPECT_TRUE(report.contains(Msg(4044, {"O3", "C0", "(*OM1*) Q9_Gone", "OM1"})))
        << report.join(QLatin1Char('|')).toStdString();
}

TEST_F(CEMatrix, ALineNamingAGoneSignalKeepsItsTextAndTheReportSaysWhy)
{
    IO().SetCell(IO().FColActive, IORow("I6"), cInactiveMark);
    const QString before = Cell("O1", "C5");
    const QStringList report = Update();
    EXPECT_EQ(Cell("O1", "C5"), before);
    EXPECT_EQ(Color(Col("O1"), Row("C5")), clYellow);
    EXPECT_TRUE(report.contains(Msg(4043, {"O1", "C5", Msg(5215, {"I6"})})))
        << report.join(QLatin1Char('|')).toStdString();
}

// Inserts 100 test rows below C5. Each new test row carries the default name Msg(4023), which the
// loop below uses to find them.
TEST_F(CEMatrix, ARenameUsedInHundredsOfCellsGivesOneReport)
{
    TScriptedDialogs none;
    for (int i = 0; i < 100; ++i)
        B4().DoInsertTestRowBelow(Row("C5"));
    const QString logic = QStringLiteral("OFF\r\nnot (*I2*) B20_LV_OSSD");
    int cells = 0;
    for (int r = TfrmCEMatrix::cFirstCauseRow; r <= B4().FRowLastX; ++r)
        if (B4().IsTestRow(r) && B4().GetCell(B4().FColSFName, r) == Msg(4023))
            for (const char *o : {"O1", "O2", "O3"})
                B4().SetCell(Col(o), r, logic), ++cells;
    // 100 new rows times three outputs gives 300 logic cells that use I2.
    ASSERT_EQ(cells, 300);
    IO().SetCell(IO().FColSymbol, IORow("I2"), QStringLiteral("B20_ESPE"));
    const QStringList report = Update(); // one box
    EXPECT_EQ(report.value(0), Msg(4011)) << report.join(QLatin1Char('|')).toStdString();
    // The last test row's O1 cell is reported exactly once, and all rewrites share one box of at
    // least 300 lines.
    EXPECT_EQ(report.count(Msg(4034, {"O1", B4().GetNr(B4().FRowLastX).trimmed()})), 1);
    EXPECT_GE(report.size(), 300);
}

TEST_F(CEMatrix, InputCellsCycleAndColourByStyle)
{
    const struct {
        bool NewStyle;
        QStringList Cycle;
    } cases[] = {{false, {"1", "0", "1"}}, {true, {"1", "-", "0", "1"}}};
    for (const auto &c : cases) {
        gKVIniMgr().SetCEMatrix_UseNewInputRowsStyle(c.NewStyle);
        const int col = Col("I2"), row = Row("C1");
        B4().SetCell(col, row, c.Cycle.first());
        for (int i = 1; i < c.Cycle.size(); ++i) {
            // RealCol and RealRow turn matrix coordinates into the grid coordinates that the click
            // handler takes.
            B4().GridDblClickCell(B4().RealCol(col), B4().RealRow(row));
            EXPECT_EQ(B4().GetCell(col, row), c.Cycle.at(i)) << c.NewStyle << i;
            // Lime marks "0" in both styles, and "1" too in the new style; "-" and the old-style
            // "1" stay uncoloured.
            const bool lime = c.Cycle.at(i) == "0" || (c.NewStyle && c.Cycle.at(i) == "1");
            EXPECT_EQ(Color(col, row), lime ? clLime : clNone) << c.NewStyle << i;
        }
    }
    // An unexpected value is reported and becomes "1".
    gKVIniMgr().SetCEMatrix_UseNewInputRowsStyle(false);
    B4().SetCell(Col("I2"), Row("C1"), QStringLiteral("x"));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // An unrecognised value is reported with Msg(4042) showing it, and the cell then restarts the
    // cycle at "1".
    B4().ToggleInputCell(Col("I2"), Row("C1"));
    EXPECT_EQ(dialogs.OnlyText(), Msg(4042, {"x"}));
    EXPECT_EQ(Cell("I2", "C1"), QStringLiteral("1"));
}

TEST_F(CEMatrix, SettingAnInputColumnColoursEveryUnlockedRow)
{
    TScriptedDialogs dialogs;
    // One Yes for each DoSetIColumn call.
    dialogs.Answer(mrYes).Answer(mrYes);
    B4().DoSetIColumn(Col("I4"), QStringLiteral("0"));
    for (const char *nr : {"C0", "C1", "C4", "C5"})
        EXPECT_EQ(Color(Col("I4"), Row(nr)), clLime) << nr;
    B4().DoSetIColumn(Col("I4"), QStringLiteral("1"));
    for (const char *nr : {"C0", "C1", "C4", "C5"}) {
        EXPECT_EQ(Cell("I4", nr), QStringLiteral("1"));
        EXPECT_EQ(Color(Col("I4"), Row(nr)), clNone) << nr;
    }
    // The first confirmation names the column and the value being set.
    EXPECT_EQ(dialogs.Shown().value(0).Text, Msg(4026, {"I4", "0"}));
}

TEST_F(CEMatrix, ASafetyFunctionIsNeverSwitchedOnByAColumnOrRowCommand)
{
    // ON is disabled for C1's output row and OFF is allowed, while the test row C5 may be switched
    // ON; no row can be inserted below C1.
    EXPECT_FALSE(Enabled(Col("O1"), Row("C1"), "actSetORowToON"));
    EXPECT_TRUE(Enabled(Col("O1"), Row("C1"), "actSetORowToOFF"));
    EXPECT_TRUE(Enabled(Col("O1"), Row("C5"), "actSetORowToON"));
    EXPECT_FALSE(Enabled(Col("O1"), Row("C1"), "actInsertRowBelow"));

    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes).Answer(mrOk);
    // The column command is confirmed with Yes and its follow-up box with OK. It sets C0 and C5 to
    // ON but leaves C1's logic as it was, and the changed cell C5 turns yellow.
    ASSERT_TRUE(B4().DoSetOColumn(Col("O3"), QStringLiteral("ON")));
    EXPECT_EQ(dialogs.Shown().value(1).Text, Msg(4045, {4}));
    EXPECT_EQ(Cell("O3", "C0"), QStringLiteral("ON"));
    EXPECT_EQ(Cell("O3", "C5"), QStringLiteral("ON"));
    EXPECT_EQ(Cell("O3", "C1"), QStringLiteral("OFF\r\nnot (*IM1*) S_EStopOut"));
    EXPECT_EQ(Color(Col("O3"), Row("C5")), clYellow);
}

// The matrix's cell for the logic editor, and what it does with the result.
TEST_F(CEMatrix, TheLogicEditorEditsTheCellUnderTheDoubleClickAsOneUndoStep)
{
    const int col = Col("O2"), row = Row("C4");
    bool mayEdit = false;
    QString shownIO, shownSF;
    // Replaces the editor dialog with a stub that records what the host shows, writes new text and
    // colour through the host, and returns OK.
    B4().FLogicEditor = [&](ILogicEditorHost &aHost, bool aMayEdit) {
        mayEdit = aMayEdit;
        shownIO = aHost.GetActualIO() + QLatin1Char('|') + aHost.GetActualIOName();
        shownSF = aHost.GetActualSFNr() + QLatin1Char('|') + aHost.GetActualSFK();
        aHost.RemoteSetActualCell(QStringLiteral("OFF\r\nnot (*IM4*) S_TwoHandOut"));
        aHost.RemoteSetActualCellColor(cLogicColorOFF);
        return int(mrOk);
    };
    B4().GridDblClickCell(B4().RealCol(col), B4().RealRow(row));
    EXPECT_TRUE(mayEdit);
    EXPECT_EQ(shownIO, QStringLiteral("O2|Q2_Rundtisch [EDM_Table]"));
    EXPECT_EQ(shownSF, QStringLiteral("SF4|ZH"));
    EXPECT_EQ(B4().GetCell(col, row), QStringLiteral("OFF\r\nnot (*IM4*) S_TwoHandOut"));
    EXPECT_EQ(Color(col, row), cLogicColorOFF);
    // The editor's result goes through the grid's own undo list, so a single undo brings back both
    // the old text NOP and the yellow colour.
    ASSERT_TRUE(B4().UndoRedo().CanUndo());
    B4().UndoRedo().Undo();
    EXPECT_EQ(B4().GetCell(col, row), QStringLiteral("NOP"));
    EXPECT_EQ(Color(col, row), clYellow);

    // A locked row opens the editor without edit permission.
    B4().SetLocked(row);
    B4().GridDblClickCell(B4().RealCol(col), B4().RealRow(row));
    EXPECT_FALSE(mayEdit);
}

TEST_F(CEMatrix, HintsNameTheSignalAndTheCause)
{
    // The title hint reads id: name, then the symbol, then the module on its own line.
    EXPECT_EQ(B4().CellHint(Col("I2"), B4().FRowTitle),
              QStringLiteral("I2: Light curtain loading station OSSD\nB20_LV_OSSD\nESPE_Loading"))
        << B4().CellHint(Col("I2"), B4().FRowTitle).toStdString();
    // A logic cell's hint shows the safety function number and short name, its description, the
    // output after -->, then the logic text.
    EXPECT_EQ(B4().CellHint(Col("O1"), Row("C2")),
              QStringLiteral("SF2: LV\nIntrusion into the light curtain: stop the press cylinder, halt the rotary "
                             "table\n--> Y1_Presse [EDM_Press]\nOFF\r\nnot (*IM2*) S_ESPE_Out"));
    // Only the first three lines are compared: the signal, the arrow and the cause.
    EXPECT_EQ(B4().CellHint(Col("I1"), Row("C4")).section(QLatin1Char('\n'), 0, 2),
              QStringLiteral("S1_NotHalt [EStop_Desk]\n-->\nSF4: ZH"));
    // The comment column has no hint.
    EXPECT_TRUE(B4().CellHint(B4().FColComment, Row("C4")).isEmpty());
}

TEST_F(CEMatrix, UndoingAnUpdateTakesOutTheColumnsItInsertedAndAColourOnlyEditUndoes)
{
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    // I5 is deleted before the history starts, so the update's reinsertion is the only change in
    // the step.
    B4().DoDeleteIOColumn(Col("I5"));
    TProjectHistoryController history(nullptr, nullptr, nullptr, [this] { return &B4(); });
    history.AddTable(&B4());
    history.Start();
    const QStringList before = Titles();
    Update();
    history.Checkpoint();
    ASSERT_EQ(Titles().size(), before.size() + 1);
    history.Undo();
    EXPECT_EQ(Titles(), before);
    // After undo the input block has five columns again.
    EXPECT_EQ(B4().FColLastIN - B4().FColFirstIN + 1, 5);
    EXPECT_EQ(Cell("O1", "C1"), QStringLiteral("OFF\r\nnot (*IM1*) S_EStopOut"));

    // "Markierung" in the editor changes only the colour: the matrix is
    // changed, and the history takes the colour back.
    B4().SetGridIsSaved();
    const int col = Col("O1"), row = Row("C2");
    const TColorRef colour = Color(col, row);
    B4().FLogicEditor = [](ILogicEditorHost &aHost, bool) {
        aHost.RemoteSetActualCellColor(clYellow);
        return int(mrOk);
    };
    B4().GridDblClickCell(B4().RealCol(col), B4().RealRow(row));
    EXPECT_EQ(Color(col, row), clYellow);
    EXPECT_TRUE(B4().GetGridChanged());
    history.Checkpoint();
    history.Undo();
    EXPECT_EQ(Color(col, row), colour);
    history.Stop();
}

TEST_F(CEMatrix, HidingOutputsStopsTheUpdateAndHidingInputsIsKeptInTheSettings)
{
    // The cursor sits on I3, so the hide command keeps that column visible.
    B4().MyGridGotoCell(Col("I3"), Row("C1"));
    B4().cbHideInputs->setChecked(true);
    B4().HideInputsClicked();
    for (const char *title : {"I1", "I2", "I4", "I5", "I6"})
        EXPECT_TRUE(B4().IsSuppressedColumn(Col(title))) << title;
    EXPECT_FALSE(B4().IsSuppressedColumn(Col("I3"))); // the column under the cursor stays
    // Hiding inputs is stored in the settings, which is why the test turns the setting back off at
    // the end.
    EXPECT_TRUE(gKVIniMgr().CEMatrix_ShowInputRows());
    EXPECT_FALSE(B4().cbSelectionActivate->isEnabled());

    B4().cbHideOutputs->setChecked(true);
    B4().HideOutputsClicked();
    EXPECT_TRUE(B4().IsSuppressedColumn(Col("O2")));
    // With outputs hidden the update button is disabled and its tooltip gives the reason; unhiding
    // restores the other tooltip.
    EXPECT_FALSE(B4().btnUpdateTable->isEnabled());
    EXPECT_EQ(B4().btnUpdateTable->toolTip(), Msg(4041));

    B4().cbHideInputs->setChecked(false);
    B4().HideInputsClicked();
    B4().cbHideOutputs->setChecked(false);
    B4().HideOutputsClicked();
    EXPECT_FALSE(B4().IsSuppressedColumn(Col("I1")));
    EXPECT_TRUE(B4().btnUpdateTable->isEnabled());
    EXPECT_EQ(B4().btnUpdateTable->toolTip(), Msg(4040));
    EXPECT_TRUE(B4().cbSelectionActivate->isEnabled());
    gKVIniMgr().SetCEMatrix_ShowInputRows(false);
}

TEST_F(CEMatrix, PastingIntoTheMatrixIsRefused)
{
    QString value = QStringLiteral("ON");
    for (const char *title : {"O1", "I1"}) {
        bool allow = true;
        // The paste handler clears allow for output and input cells alike.
        B4().GridClipboardBeforePasteCell(B4().RealCol(Col(title)), B4().RealRow(Row("C1")), value, allow);
        EXPECT_FALSE(allow) << title;
    }
    bool allow = true;
    // The safety function number column refuses pasting too.
    B4().GridClipboardBeforePasteCell(B4().RealCol(B4().FColSFNr), B4().RealRow(Row("C5")), value, allow);
    EXPECT_FALSE(allow);
}

TEST_F(CEMatrix, ChangesInTheSourceTablesFlagTheMatrix)
{
    Update();
    ASSERT_FALSE(B4().GetTableMustBeUpdated());
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    // Toggling an IO list row's active mark, confirmed with Yes, flags the already updated matrix
    // as needing another update.
    IO().DblClickActive(IORow("I2"));
    EXPECT_TRUE(B4().GetTableMustBeUpdated());
}

} // namespace

namespace {

// Pictures of the matrix for a person to look at (KV_SCREENSHOT_DIR): as
// opened, and after an update that brought a renamed signal.
TEST_F(CEMatrix, DISABLED_Screenshots)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    QWidget *page = B4().parentWidget();
    // Climbs to the top-level widget so that the whole page is sized and shown around the matrix.
    while (page && page->parentWidget())
        page = page->parentWidget();
    ASSERT_TRUE(page);
    page->resize(1400, 700);
    page->show();
    B4().setMinimumSize(1400, 760);
    B4().show();
    // Lets layout and painting finish before the widget is grabbed.
    QApplication::processEvents();
    if (!dir.isEmpty())
        B4().grab().save(dir + QStringLiteral("/ce_matrix_opened.png"));
    IO().SetCell(IO().FColSymbol, IORow("I1"), QStringLiteral("S1_EStop"));
    Update();
    QApplication::processEvents();
    if (!dir.isEmpty())
        B4().grab().save(dir + QStringLiteral("/ce_matrix_updated.png"));
}

} // namespace
