// The module architecture table B3 in the shipped example project, opened
// with the other tables as the program opens them: what it hands the IO
// list and the matrix, the choice of a function block, and the module
// signal dialog with the registration of new signals in the IO list.
#include "ProjectTablesSupport.h"

#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FModuleInputsDialog.h"
#include "src/engineering/FModules.h"
#include "src/project/KVProject.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableTypes.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class ModuleArchitecture : public ::testing::Test {
protected:
    // Each test works on its own copy of the shipped example workbook inside a temporary folder,
    // so edits and saves never reach the installed file; an ASSERT failing here ends the test
    // before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const QString file = FDir.filePath("Press.xlsx");
        ASSERT_TRUE(QFile::copy(kvtest::InstalledProgramDir() + QStringLiteral("KALVORA_Example.xlsx"), file));
        // QFile::copy can carry over the installed file's read-only permission, so the copy is
        // made readable and writable by its owner before the project opens it for writing.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        FOpened = std::make_unique<TOpenedProject>(file);
        ASSERT_TRUE(FOpened->OpenAll());
        // Role 1 on the IO list and on B3 gives the cell-editing right that the edits below rely
        // on; the refusal test switches B3 to role 8 to lose it.
        TOpenedProject::UseRole(IO(), 1);
        TOpenedProject::UseRole(B3(), 1);
    }
    // The project is closed before the flag is reset. The instance-name setting lives in the
    // global ini manager, so a test that turns it on would otherwise leak it into later tests.
    void TearDown() override
    {
        FOpened.reset();
        gKVIniMgr().SetAddInstanceNameToOutput(false);
    }

    // Both accessors look the open tables up through FOpened, so they are valid only while the
    // project is open; the first test closes it on purpose.
    TfrmModule &B3() const { return FOpened->Table<TfrmModule>(); }
    TfrmIOList &IO() const { return FOpened->Table<TfrmIOList>(); }
    int Row(const char *aIdentifier) const { return B3().FindModuleRow(QString::fromLatin1(aIdentifier)); }
    QString Cell(int aCol, const char *aIdentifier) const { return B3().GetCell(aCol, Row(aIdentifier)); }
    // Scans only the data rows FRowFirstX..FRowLastX and compares the trimmed symbol cell. It
    // gives -1 when no row matches, which the registration test excludes with ASSERT_GT.
    int IORow(const QString &aSymbol) const
    {
        for (int r = IO().FRowFirstX; r <= IO().FRowLastX; ++r)
            if (IO().GetCell(IO().FColSymbol, r).trimmed() == aSymbol)
                return r;
        return -1;
    }
    // Flattens every data row, columns 0..FColLastX, row by row into one list. Two snapshots are
    // then equal only when every cell is unchanged.
    QStringList Data(const TFormKALVORATableAbs &aTable) const
    {
        QStringList cells;
        for (int r = aTable.FRowFirstX; r <= aTable.FRowLastX; ++r)
            for (int c = 0; c <= aTable.FColLastX; ++c)
                cells << aTable.GetCellOrEmpty(c, r);
        return cells;
    }

    // Removed together with the fixture, and the workbook copy with it.
    QTemporaryDir FDir;
    // Owns the opened project; resetting it closes the project and its tables.
    std::unique_ptr<TOpenedProject> FOpened;
};

TEST_F(ModuleArchitecture, TheIOListAssignsTheModulesThatUseItsSymbolsWhileB3Exists)
{
    ASSERT_TRUE(gModuleArchitectureExists());
    const int im3 = Row("IM3");
    ASSERT_GE(im3, 0);
    // IM3 gets an instance name and two input symbols, separated by CRLF as the cell stores them.
    B3().SetCell(B3().FColInstanceName, im3, QStringLiteral("GuardMon"));
    B3().SetCell(B3().FColInputParam, im3, QStringLiteral("S1_NotHalt\r\nB30_Tuer_zu"));
    IO().UpdateModuleAssignments(-1);
    EXPECT_EQ(IO().GetCell(IO().FColModule, IORow(QStringLiteral("B30_Tuer_zu"))), QStringLiteral("GuardMon"));
    // S1_NotHalt is already used by the module with instance EStop_Desk. A symbol used by two
    // modules lists both instance names, joined by CRLF, with EStop_Desk first.
    EXPECT_EQ(IO().GetCell(IO().FColModule, IORow(QStringLiteral("S1_NotHalt"))),
              QStringLiteral("EStop_Desk\r\nGuardMon"));
    // An inactive module uses nothing.
    B3().SetCell(B3().FColActive, im3, cInactiveMark);
    IO().UpdateModuleAssignments(-1);
    EXPECT_EQ(IO().GetCell(IO().FColModule, IORow(QStringLiteral("S1_NotHalt"))), QStringLiteral("EStop_Desk"));

    // Closing the project must clear the global "module architecture exists" state and the module
    // signal bindings, so nothing carries over to the next project.
    FOpened.reset();
    EXPECT_FALSE(gModuleArchitectureExists());
    EXPECT_TRUE(gGetModuleSignalBindings().empty());
}

TEST_F(ModuleArchitecture, GetSymbolGivesOneOutputAndGetOutputSymbolsEveryLine)
{
    QString symbol, message;
    // OM2 has exactly one output, so GetSymbol succeeds and gives that symbol bare while the
    // setting is off.
    EXPECT_TRUE(B3().GetSymbol(QStringLiteral("OM2"), symbol, &message));
    EXPECT_EQ(symbol, QStringLiteral("Q2_Rundtisch"));
    gKVIniMgr().SetAddInstanceNameToOutput(true);
    EXPECT_TRUE(B3().GetSymbol(QStringLiteral("OM2"), symbol, &message));
    EXPECT_EQ(symbol, QStringLiteral("EDM_Table.Q2_Rundtisch"));

    // Two outputs: no single symbol, and the reason names the module.
    EXPECT_FALSE(B3().GetSymbol(QStringLiteral("OM1"), symbol, &message));
    EXPECT_EQ(message, gLoadMessage(6603, 30000, {QStringLiteral("OM1")}));
    // With the instance-name setting still on, each of OM1's two outputs appears twice, bare and
    // then with the "EDM_Press." prefix, which gives four entries.
    EXPECT_EQ(B3().GetOutputSymbols(QStringLiteral("OM1")),
              (QStringList{QStringLiteral("Y1_Presse"), QStringLiteral("EDM_Press.Y1_Presse"), QStringLiteral("Q1_Pumpe"),
                           QStringLiteral("EDM_Press.Q1_Pumpe")}));

    // An unknown identifier fails with message 6601 and an inactive module with 6602; both
    // messages carry the identifier.
    EXPECT_FALSE(B3().GetSymbol(QStringLiteral("OM9"), symbol, &message));
    EXPECT_EQ(message, gLoadMessage(6601, 30000, {QStringLiteral("OM9")}));
    B3().SetCell(B3().FColActive, Row("OM2"), cInactiveMark);
    EXPECT_FALSE(B3().GetSymbol(QStringLiteral("OM2"), symbol, &message));
    EXPECT_EQ(message, gLoadMessage(6602, 30000, {QStringLiteral("OM2")}));

    QStringList variables;
    gKVIniMgr().SetShowInputModules(true);
    gKVIniMgr().SetShowOutputModules(false);
    // With only input modules shown, the first entry is project text 4005, followed by lines of
    // the form "(*id*) instance.output"; five entries in all.
    B3().AddVariables(variables);
    EXPECT_EQ(variables.value(0), gLoadProjectText(4005));
    EXPECT_EQ(variables.value(1), QStringLiteral("(*IM1*) EStop_Desk.S_EStopOut"));
    EXPECT_EQ(variables.size(), 5);
    // OM2, whose instance is EDM_Table, was deactivated above, so only EDM_Press is left as an
    // output instance.
    EXPECT_EQ(B3().GetOutputInstanceName(), QStringList{QStringLiteral("EDM_Press")});
}

TEST_F(ModuleArchitecture, ALibraryLineChosenInTheComboFillsTheRow)
{
    // Library lines are semicolon-separated fields: block name, version and manufacturer, then
    // optionally name, instance, output and parameters. The first line stops after the
    // manufacturer.
    gProject().SetModuleDefinitions({QStringLiteral("SF_Muting; 3.0/M1; Pilz"),
                                     QStringLiteral("SF_EDM; 1.2/C3; PLCopen; Schütz; EDM_9; S_EDM_Out; P1: 5,P2: 7,P3")});
    const int row = Row("IM1");
    TfrmModule &b3 = B3();
    // The table is shown so that the grid view can open an inplace editor; EditCell takes grid
    // coordinates, hence RealCol and RealRow.
    b3.show();
    TKVGridView &view = *b3.GridView();
    ASSERT_TRUE(view.EditCell(b3.RealCol(b3.FColFBName), b3.RealRow(row)));
    auto *combo = qobject_cast<QComboBox *>(view.InplaceEditor());
    ASSERT_NE(combo, nullptr);
    // Keep-value entry, empty entry, the library.
    ASSERT_EQ(combo->count(), 4);
    combo->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the test emits it the way a user's pick
    // would.
    emit combo->activated(2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("SF_Muting"));
    // Return commits the editor. The chosen line fills name, version and manufacturer, and the
    // columns that line lacks are emptied, as the loop below checks.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(Cell(b3.FColFBName, "IM1"), QStringLiteral("SF_Muting"));
    EXPECT_EQ(Cell(b3.FColVersion, "IM1"), QStringLiteral("3.0/M1"));
    EXPECT_EQ(Cell(b3.FColManufacturer, "IM1"), QStringLiteral("Pilz"));
    for (int col : {b3.FColInstanceName, b3.FColInputParam, b3.FColOutputParam, b3.FColName, b3.FColParameter})
        EXPECT_EQ(b3.GetCell(col, row), QString()) << col;

    b3.FillRowFromLibraryLine(row, gProject().ModuleDefinitions().at(1));
    // The parameter field "P1: 5,P2: 7,P3" becomes "P1:5\r\nP2:7": the spaces after the colons go,
    // each comma becomes CRLF, and P3, which has no value, is dropped.
    EXPECT_EQ(Cell(b3.FColParameter, "IM1"), QStringLiteral("P1:5\r\nP2:7"));
    EXPECT_EQ(Cell(b3.FColInstanceName, "IM1"), QStringLiteral("EDM_9"));
    EXPECT_EQ(Cell(b3.FColOutputParam, "IM1"), QStringLiteral("S_EDM_Out"));
    EXPECT_EQ(Cell(b3.FColName, "IM1"), QStringLiteral("Schütz"));
    // Each write is a step of its own: undone one by one.
    b3.UndoRedo().Undo();
    // The undo reverts only the fill's last write, so the version from the earlier combo pick is
    // still there.
    EXPECT_EQ(Cell(b3.FColVersion, "IM1"), QStringLiteral("3.0/M1"));
}

TEST_F(ModuleArchitecture, ACustomOutputRegisteredInTheDialogBecomesAnIORowAndLandsInTheCell)
{
    const int om2 = Row("OM2");
    // The last IO row before the dialog runs, so the test can check that exactly one row gets
    // appended.
    const int ioRows = IO().FRowLastX;
    // Both prompt hooks are static and shared by every test, so the originals are saved here and
    // put back right after the dialog has run.
    TModuleInputsDialog::TAskRegister askRegister = TModuleInputsDialog::FAskRegister;
    TModuleInputsDialog::TAskDescription askDescription = TModuleInputsDialog::FAskDescription;
    // Stands in for the register question: it checks that the question comes while adding with
    // registration allowed, and answers "register".
    TModuleInputsDialog::FAskRegister = [](QWidget *, const QString &, const QString &, bool aAdding, bool aMayRegister) {
        EXPECT_TRUE(aAdding);
        EXPECT_TRUE(aMayRegister);
        return TModuleInputsDialog::raRegister;
    };
    // Stands in for the description prompt: it supplies a text and returns true, meaning not
    // cancelled.
    TModuleInputsDialog::FAskDescription = [](QWidget *, const QString &, QString &aDescription) {
        aDescription = QStringLiteral("Warning horn");
        return true;
    };
    bool driven = false;
    // Drives the modal dialog once it runs; gone with the test if it never does.
    QTimer driver;
    driver.setSingleShot(true);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // OnDblClickCell blocks in the dialog's modal loop, so the timer slot finds the dialog as
        // the active modal widget.
        auto *d = qobject_cast<TModuleInputsDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), gLoadMessage(6610, 30000, {QStringLiteral("OM2")}));
        // Y1_Presse from the list, then a symbol of the module's own.
        const QList<QListWidgetItem *> items = d->lbAvailable->findItems(QStringLiteral("Y1_Presse"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setSelected(true);
        QTest::mouseClick(d->btnAdd, Qt::LeftButton);
        QTest::keyClicks(d->edtCustom, QStringLiteral("Y9_Horn"));
        QTest::mouseClick(d->btnAddCustom, Qt::LeftButton);
        // The two additions join OM2's existing output Q2_Rundtisch, which makes three entries.
        EXPECT_EQ(d->lbSelected->count(), 3);
        driven = true;
        // OK ends the modal loop, and only then does OnDblClickCell return.
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    TfrmModule &b3 = B3();
    // The grid's double-click on the cell, as the mouse gives it.
    driver.start(0);
    b3.GridView()->OnDblClickCell(b3.RealCol(b3.FColOutputParam), b3.RealRow(om2));
    TModuleInputsDialog::FAskRegister = askRegister;
    TModuleInputsDialog::FAskDescription = askDescription;
    ASSERT_TRUE(driven);

    // The dialog writes the cell with "\n" between symbols, unlike the CRLF used elsewhere in B3.
    EXPECT_EQ(Cell(b3.FColOutputParam, "OM2"), QStringLiteral("Q2_Rundtisch\nY1_Presse\nY9_Horn"));
    const int horn = IORow(QStringLiteral("Y9_Horn"));
    ASSERT_GT(horn, 0);
    // Registering the custom symbol appends one IO row: an output, with the description as its
    // name, "-" as address and BOOL as data type.
    EXPECT_EQ(IO().FRowLastX, ioRows + 1);
    EXPECT_TRUE(IO().IsOutputRow(horn));
    EXPECT_EQ(IO().GetCell(IO().FColName, horn), QStringLiteral("Warning horn"));
    EXPECT_EQ(IO().GetCell(IO().FColAddress, horn), QStringLiteral("-"));
    EXPECT_EQ(IO().GetCell(IO().FColDataType, horn), QStringLiteral("BOOL"));
}

TEST_F(ModuleArchitecture, ARefusedRegistrationWritesNothing)
{
    const QStringList b3Before = Data(B3()), ioBefore = Data(IO());
    // One refused registration each: the module, the signal offered for registration, and the
    // message number expected in the single dialog.
    struct Case {
        const char *Module;
        TModuleSignalDefinition Signal;
        int Message;
    } const cases[] = {
        {"IM1", {QStringLiteral("B30_Tuer_zu"), QStringLiteral("Door")}, 6644}, // listed already
        {"IM1", {QStringLiteral("Bad\tSymbol"), QStringLiteral("Bad")}, 6643},
    };
    for (const Case &c : cases) {
        // A fresh scripted dialog per case answers the one message box with OK and records its
        // text.
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        // The new cell text is two listed inputs plus the candidate symbol, together with the one
        // definition asking to register it.
        const TModuleInputEditResult result{QStringLiteral("S1_NotHalt\r\nS10_Quit\r\n") + c.Signal.Symbol, {c.Signal}};
        // A refusal returns false and must leave every cell of both B3 and the IO list unchanged.
        EXPECT_FALSE(B3().ApplySignalEdit(Row(c.Module), result));
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(c.Message, 30000, {c.Signal.Symbol}));
        EXPECT_EQ(Data(B3()), b3Before);
        EXPECT_EQ(Data(IO()), ioBefore);
    }
    // Without the right to edit cells (read mode): 6641.
    TOpenedProject::UseRole(B3(), 8);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // Even an edit that registers nothing is refused when the right is missing.
    EXPECT_FALSE(B3().ApplySignalEdit(Row("IM1"), {QStringLiteral("S1_NotHalt"), {}}));
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6641, 30000));
    // Only B3 is compared here; the IO list's snapshot belongs to the loop above.
    EXPECT_EQ(Data(B3()), b3Before);
}

} // namespace

namespace {

// The dialog itself, without its modal loop: the legacy note, removal of an
// unlisted symbol, a cancel half way, and Alt+Up in the selected list.
TEST(ModuleInputsDialog, RemovingAnUnlistedSymbolAsksAndACancelHalfWayChangesNothing)
{
    TInstalledProgram program;
    const QStringList listed{QStringLiteral("S1_NotHalt"), QStringLiteral("S10_Quit"), QStringLiteral("B30_Tuer_zu")};
    // Old_Signal is in the cell text but not among the listed symbols; the test checks that this
    // shows the legacy note.
    TModuleInputsDialog d(nullptr, QStringLiteral("IM1"), listed, QStringLiteral("S1_NotHalt\r\nOld_Signal\r\nS10_Quit"),
                          msInput, true, true);
    EXPECT_TRUE(d.lblLegacy->isVisibleTo(&d));

    int asked = 0;
    TModuleInputsDialog::TAskRegister askRegister = TModuleInputsDialog::FAskRegister;
    TModuleInputsDialog::TAskDescription askDescription = TModuleInputsDialog::FAskDescription;
    // Counts the register questions. The only one expected is for removing Old_Signal, which is
    // why aAdding is false.
    TModuleInputsDialog::FAskRegister = [&](QWidget *, const QString &aSymbol, const QString &, bool aAdding, bool) {
        ++asked;
        EXPECT_EQ(aSymbol, QStringLiteral("Old_Signal"));
        EXPECT_FALSE(aAdding);
        return TModuleInputsDialog::raRegister;
    };
    TModuleInputsDialog::FAskDescription = [](QWidget *, const QString &, QString &) { return false; };
    d.ClearAll(); // the description prompt cancelled: the whole clear stops
    // ClearAll stops at the first unlisted symbol whose description prompt is cancelled. The
    // question came once, and all three entries stay in their order.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d.Selection().SelectedCount(), 3);
    EXPECT_EQ(d.Selection().CellText(), QStringLiteral("S1_NotHalt\r\nOld_Signal\r\nS10_Quit"));

    // raLocalOnly removes the symbol without registering it, so no description is asked for.
    TModuleInputsDialog::FAskRegister = [](QWidget *, const QString &, const QString &, bool, bool) {
        return TModuleInputsDialog::raLocalOnly;
    };
    // Item 1 is Old_Signal, the only unlisted entry.
    d.lbSelected->item(1)->setSelected(true);
    d.RemoveHighlighted();
    EXPECT_EQ(d.Selection().Selected(), (QStringList{QStringLiteral("S1_NotHalt"), QStringLiteral("S10_Quit")}));
    // The legacy note hides once no unlisted symbol is left.
    EXPECT_FALSE(d.lblLegacy->isVisibleTo(&d));
    TModuleInputsDialog::FAskRegister = askRegister;
    TModuleInputsDialog::FAskDescription = askDescription;

    d.lbSelected->clearSelection();
    d.lbSelected->item(1)->setSelected(true);
    // Alt+Up moves the highlighted entry up and keeps it highlighted. At the top, Move up is
    // disabled while Move down stays enabled.
    QTest::keyClick(d.lbSelected, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(d.Selection().CellText(), QStringLiteral("S10_Quit\r\nS1_NotHalt"));
    EXPECT_TRUE(d.lbSelected->item(0)->isSelected());
    EXPECT_FALSE(d.btnMoveUp->isEnabled());
    EXPECT_TRUE(d.btnMoveDown->isEnabled());
}

} // namespace

namespace {

// Pictures to look at by eye: B3 of the example and its signal dialog
// (run with --gtest_also_run_disabled_tests; written to the temp folder).
TEST_F(ModuleArchitecture, DISABLED_Screenshots)
{
    TfrmModule &b3 = B3();
    // Every ancestor is shown so that the grab renders the real window layout rather than a hidden
    // widget.
    for (QWidget *w = &b3; w; w = w->parentWidget())
        w->show();
    b3.window()->resize(1500, 700);
    // Lets the resize and show events settle before EnterForm and the grab.
    QCoreApplication::processEvents();
    b3.EnterForm(&b3);
    QCoreApplication::processEvents();
    b3.grab().save(QDir::temp().filePath(QStringLiteral("kv_b3.png")));
    QStringList available;
    IO().GetModuleSignalSymbols(msInput, available);
    // Old_Signal is appended so that the picture includes the legacy note.
    TModuleInputsDialog d(&b3, QStringLiteral("IM1"), available, Cell(b3.FColInputParam, "IM1") + QStringLiteral("\r\nOld_Signal"),
                          msInput, true, true);
    d.show();
    QCoreApplication::processEvents();
    d.grab().save(QDir::temp().filePath(QStringLiteral("kv_b3_dialog.png")));
}

} // namespace
