// What the file commands offer beyond open and save: a project opened
// read-only (another instance works on it), where the Open dialog starts,
// what the role display shows after close and reopen, restoring a shipped
// workbook with its module library, and the settings dialog in read mode.
#include "ProjectFileFixture.h"

#include "qelcomponents/src/QELAdvTabSheet.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/engineering/FSFTable.h"
#include "src/engineering/Module.h"
#include "src/engineering/ModuleLibraryFile.h"
#include "src/engineering/ModuleList.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "src/settings/FIniConfigManager.h"
#include "src/settings/FMessageDlg.h"
#include "src/settings/KVMessages.h"
#include "src/tables/FProject.h"
#include "src/tables/KVTableWindows.h"
#include "tests/support/KVDefinedTable.h"
#include "tests/support/KVProjectFolder.h"
#include "tests/support/KVTestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString Native(const QString &aPath) { return QDir::toNativeSeparators(aPath); }

class FileCommands : public ProjectFileTest {
protected:
    // The example opened the way a second instance opens it: another
    // instance's lock file is there (warning 12 answered).
    QString OpenLockedByAnotherInstance(TScriptedDialogs &aDialogs)
    {
        const QString file = CopyExample();
        QFile lock(gProjectFileNames(file).LockFile);
        EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("andere Instanz");
        lock.close();
        aDialogs.Answer(mrOk);
        Open(file);
        EXPECT_TRUE(gProject().State().ReadOnlyMode);
        return file;
    }
    void ShowActive()
    {
        FMain->show();
        FMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FMain.get()));
    }
    QString Screenshots() const { return qEnvironmentVariable("KV_SCREENSHOT_DIR"); }
};

// Ctrl+S in the second instance: Save is off, yet the key says why and
// offers Save As; the copy is then the project, guarded by its own markers.
TEST_F(FileCommands, CtrlSInAReadOnlyProjectSaysWhyAndOffersSaveAs)
{
    TScriptedDialogs dialogs;
    const QString file = OpenLockedByAnotherInstance(dialogs);
    const QByteArray before = ReadAll(file);
    SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("in der zweiten Instanz"));
    ASSERT_TRUE(gIsAnyGridChanged());
    ShowActive();
    ASSERT_FALSE(FMain->Command(QStringLiteral("actFileSave"))->isEnabled());

    const QString why = gLoadMessage(2, 30000, {Native(file)}) + QStringLiteral("\r\n") + gLoadMessage(161, 30000);
    dialogs.Answer(mrNo);
    QTest::keyClick(FMain.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.Shown().size(), 2) << "Ctrl+S showed nothing";
    EXPECT_EQ(dialogs.Shown().at(1).Text, why);
    // The box shows the question on a line of its own.
    EXPECT_TRUE(gMessageTextToHtml(why).contains(QStringLiteral("<BR>") + gMessageTextToHtml(gLoadMessage(161, 30000))));
    EXPECT_EQ(dialogs.Shown().at(1).Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo}));
    EXPECT_EQ(dialogs.Shown().at(1).DefaultButton, mbYes);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_TRUE(gIsAnyGridChanged());

    const QString copy = Path(QStringLiteral("Kopie.xlsx"));
    {
        TScriptedFileDialogs files({copy});
        dialogs.Answer(mrYes).Answer(mrOk); // Save As; 17
        QTest::keyClick(FMain.get(), Qt::Key_S, Qt::ControlModifier);
    }
    // Same folder: nothing to copy along; the save reports message 17.
    EXPECT_EQ(dialogs.Shown().last().Text, gLoadMessage(17, 30000, {Native(copy)}));
    EXPECT_EQ(ReadAll(file), before) << "the other instance's file stays as it was";
    EXPECT_FALSE(gProject().State().ReadOnlyMode);
    EXPECT_FALSE(gIsAnyGridChanged());
    const TKVProjectFileNames names = gProjectFileNames(copy);
    EXPECT_TRUE(QFileInfo::exists(names.LockFile)) << "the copy is guarded like any opened project";
    EXPECT_TRUE(QFileInfo::exists(names.OwnerFile));
    EXPECT_EQ(ReadAll(gProjectFileNames(file).LockFile), QByteArray("andere Instanz"));
    FMain->CloseCurrentFile(false);
    EXPECT_FALSE(QFileInfo::exists(names.LockFile));
    Open(copy);
    EXPECT_EQ(Cell("measures", QStringLiteral("R1"), "FColName"), QStringLiteral("in der zweiten Instanz"));
}

// Closing a changed read-only project asks like any changed project, with
// Save As in place of Save: Cancel keeps it, No discards, Yes saves a copy.
TEST_F(FileCommands, ClosingAChangedReadOnlyProjectAsksSaveAsDiscardOrCancel)
{
    struct TCase {
        const char *Name;
        bool WindowClosing;
        int Answer;
        bool Closed;
        bool CopyWritten;
    };
    const TCase cases[] = {
        {"Close command, Cancel", false, mrCancel, false, false},
        {"window closing, Cancel", true, mrCancel, false, false},
        {"Close command, No", false, mrNo, true, false},
        {"window closing, Yes", true, mrYes, true, true},
        {"Close command, Yes", false, mrYes, true, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDialogs dialogs;
        const QString file = OpenLockedByAnotherInstance(dialogs);
        const QByteArray before = ReadAll(file);
        SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("nicht verlieren"));
        const QString copy = Path(QStringLiteral("Kopie.xlsx"));
        QFile::remove(copy);
        dialogs.Answer(c.Answer);
        {
            TScriptedFileDialogs files(c.CopyWritten ? QStringList{copy} : QStringList{});
            if (c.CopyWritten)
                dialogs.Answer(mrOk); // 17: saved under the new name
            FMain->CloseCurrentFile(c.WindowClosing);
        }
        ASSERT_GE(dialogs.Shown().size(), 2);
        const TMessageDlgRequest &asked = dialogs.Shown().at(1);
        EXPECT_EQ(asked.Text, gLoadMessage(162, 30000, {Native(file)}));
        EXPECT_EQ(asked.Buttons, (QList<TMsgDlgBtn>{mbYes, mbNo, mbCancel}));
        EXPECT_EQ(asked.DefaultButton, mbYes);
        if (!Screenshots().isEmpty() && c.Answer == mrCancel && !c.WindowClosing) {
            TfrmMessageDlg box(asked, FMain.get());
            box.show();
            box.grab().save(Screenshots() + QStringLiteral("/message-box-read-only-close.png"));
        }
        EXPECT_EQ(gProject().State().CloseCancelled, !c.Closed);
        EXPECT_EQ(gProject().IsOpen(), !c.Closed);
        EXPECT_EQ(ReadAll(file), before);
        EXPECT_EQ(QFileInfo::exists(copy), c.CopyWritten);
        EXPECT_EQ(ReadAll(gProjectFileNames(file).LockFile), QByteArray("andere Instanz"));
        if (!c.Closed)
            EXPECT_TRUE(gIsAnyGridChanged());
        if (c.CopyWritten) {
            TScriptedDialogs quiet;
            Open(copy);
            EXPECT_EQ(Cell("measures", QStringLiteral("R1"), "FColName"), QStringLiteral("nicht verlieren"));
        }
        if (gProject().IsOpen()) {
            TScriptedDialogs quiet;
            gProject().Discard();
        }
        QFile::remove(gProjectFileNames(file).LockFile);
    }
}

// The Open dialog never starts in the program's folder: in the folder of the
// project worked on last, else in the folder of the file chosen last.
TEST_F(FileCommands, TheOpenDialogStartsInTheLastProjectsFolderThenTheLastChosenOne)
{
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("A"))));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("B"))));
    const QString file = kvtest::CopyShippedProject(64, Path(QStringLiteral("A")), QStringLiteral("Presse.xlsx"));
    const QString missing = Path(QStringLiteral("B/fehlt.xlsx"));
    {
        TScriptedFileDialogs files({file});
        TScriptedDialogs dialogs;
        ASSERT_TRUE(Triggered("actFileOpen"));
        EXPECT_FALSE(QDir(files.FRequests.at(0).Folder) == QDir(kvtest::InstalledProgramDir()));
    }
    ASSERT_TRUE(gProject().IsOpen());
    ASSERT_TRUE(Triggered("actFileClose"));
    {
        TScriptedFileDialogs files({missing});
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk); // 15
        ASSERT_TRUE(Triggered("actFileOpen"));
        EXPECT_EQ(QDir(files.FRequests.at(0).Folder), QDir(Path(QStringLiteral("A"))));
    }
    {
        TScriptedFileDialogs files({QString()});
        ASSERT_TRUE(Triggered("actFileOpen"));
        EXPECT_EQ(QDir(files.FRequests.at(0).Folder), QDir(Path(QStringLiteral("B"))));
    }
}

// After close and reopen the menu and the tabs show the role the project is
// worked in now (read mode), not the one of the earlier session.
TEST_F(FileCommands, TheRoleDisplayFollowsCloseAndReopen)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    QMenu *roles = FMain->Menu(QStringLiteral("mnuRoles"));
    const QString leader = gLoadMessage(7401, 30000) + gLoadMessage(1, 100000);
    const QString readMode = gLoadMessage(7401, 30000) + gLoadMessage(8, 100000);
    EXPECT_EQ(roles->title(), leader);
    const QColor editable(0, 128, 0), locked(192, 0, 0);
    auto tabColours = [this] {
        QList<QColor> colours;
        for (int i = 0; i < FMain->PageControl()->count(); ++i)
            colours << FMain->PageControl()->tabBar()->tabTextColor(i);
        return colours;
    };
    // Every tab says at once what the leader may do there, entered or not.
    const QList<QColor> asLeader = tabColours();
    EXPECT_TRUE(asLeader.contains(editable));
    EXPECT_EQ(FMain->PageControl()->tabBar()->tabTextColor(3), editable) << "A3, never entered";

    ASSERT_TRUE(Triggered("actFileClose"));
    EXPECT_EQ(roles->title(), readMode);
    Open(file);
    EXPECT_EQ(gProject().State().CurrentRole, cRoleNumberReadOnly);
    EXPECT_EQ(roles->title(), readMode);
    const QList<QColor> asReader = tabColours();
    for (int i = 0; i < asReader.size(); ++i)
        if (gProject().Table(i))
            EXPECT_EQ(asReader.at(i), locked) << "tab " << i;
    EXPECT_TRUE(FMain->Command(QStringLiteral("actRoleReadOnly"))->isChecked());
    EXPECT_FALSE(FMain->Command(QStringLiteral("actRoleProjectLeader"))->isChecked());
}

// The shipped module library: every line a module line as the module
// manager writes it, under the two header comment lines.
TEST_F(FileCommands, TheShippedModuleLibraryHoldsFunctionBlocksInTheirWrittenForm)
{
    const QString library = gModuleLibraryFileName(kvtest::InstalledProgramDir());
    ASSERT_TRUE(QFileInfo::exists(library));
    const TModuleLibraryText text = gReadModuleLibraryFile(library);
    ASSERT_GE(text.Lines.size(), 5);
    EXPECT_EQ(text.Lines.at(0), gLoadMessage(8, 70000));
    EXPECT_EQ(text.Lines.at(1), gLoadMessage(9, 70000));
    TModuleList list;
    list.SetModulsIniFilename(library);
    list.LoadFromFile();
    ASSERT_EQ(list.Count(), text.Lines.size() - 2);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) {
        const TModule &m = *list.Items(i);
        EXPECT_EQ(m.AsINIString(), text.Lines.at(i + 2));
        EXPECT_FALSE(m.Version().isEmpty());
        EXPECT_FALSE(m.Instance().isEmpty());
        names << m.Name();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("SF_EmergencyStop")));
    EXPECT_TRUE(names.contains(QStringLiteral("SF_GuardMonitoring")));
}

// Restore proposes the user's folder and a free name, copies the module
// library along and opens the copy on request, without any warning.
TEST_F(FileCommands, RestoreProposesAFreeNameCopiesTheLibraryAndOpensTheCopy)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("KALVORA_FB.ini"))));
    const QString name = gLoadMessage(64, 30000);
    {   // A file of the shipped name is there already: the next free name.
        QFile taken(Path(name));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    const QString free = QFileInfo(name).completeBaseName() + QStringLiteral(" (2).xlsx");
    {
        TScriptedFileDialogs files({Path(free)});
        dialogs.Answer(mrYes); // 160: open it now
        ASSERT_TRUE(Triggered("actRestoreExampleFile"));
        const TKVFileDialogRequest &asked = files.FRequests.at(0);
        EXPECT_EQ(QDir(asked.Folder), QDir(FDir.path())) << asked.Folder.toStdString();
        EXPECT_EQ(asked.FileName, QDir(FDir.path()).absolutePath() + QLatin1Char('/') + free);
    }
    ASSERT_EQ(dialogs.Shown().size(), 1) << dialogs.Shown().last().Text.toStdString();
    EXPECT_EQ(dialogs.Shown().at(0).Text, gLoadMessage(160, 30000, {Native(Path(free))}));
    // The library came along: the copy opens without warning 68, and B3
    // offers the shipped function blocks.
    EXPECT_EQ(ReadAll(Path(QStringLiteral("KALVORA_FB.ini"))),
              ReadAll(gModuleLibraryFileName(kvtest::InstalledProgramDir())));
    ASSERT_TRUE(gProject().IsOpen());
    EXPECT_EQ(gProject().FileName(), QFileInfo(Path(free)).absoluteFilePath());
    EXPECT_NE(gProject().FileName(), QFileInfo(file).absoluteFilePath());
    EXPECT_FALSE(gProject().ModuleDefinitions().isEmpty());
    EXPECT_TRUE(gProject().ModuleDefinitions().first().startsWith(QStringLiteral("SF_")));

    // A library of the user's own in the target folder is never replaced.
    {
        QFile own(Path(QStringLiteral("KALVORA_FB.ini")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("MeinBaustein; 1/A\r\n");
    }
    {
        TScriptedFileDialogs files({Path(QStringLiteral("Noch eins.xlsx"))});
        dialogs.Answer(mrNo);
        ASSERT_TRUE(Triggered("actRestoreTemplateFile"));
    }
    EXPECT_EQ(ReadAll(Path(QStringLiteral("KALVORA_FB.ini"))), QByteArray("MeinBaustein; 1/A\r\n"));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Noch eins.xlsx"))));
}

// Restoring with no project open never proposes the program's folder, nor
// the shipped file there.
TEST_F(FileCommands, RestoreNeverProposesTheShippedFileItself)
{
    TScriptedFileDialogs files({QString()});
    ASSERT_TRUE(Triggered("actRestoreExampleFile"));
    const TKVFileDialogRequest &asked = files.FRequests.at(0);
    EXPECT_NE(QDir(asked.Folder), QDir(kvtest::InstalledProgramDir()));
    EXPECT_NE(QFileInfo(asked.FileName).absoluteFilePath(),
              QFileInfo(kvtest::InstalledProgramDir() + gLoadMessage(64, 30000)).absoluteFilePath());
}

// A table's settings button (the first the window holds: the IO list's) in
// read mode opens the settings for reading only: nothing can be typed, ticked or written, and Escape
// closes the dialog.
TEST_F(FileCommands, TheSettingsDialogOfAProjectInReadModeOnlyShowsTheSettings)
{
    gRegisterTableWindows();
    TScriptedDialogs dialogs;
    const QString file = CopyExample();
    Open(file);
    ShowActive();
    const QByteArray settingsBefore = ReadAll(Path(QStringLiteral("KALVORA.ini")));
    auto *button = FMain->findChild<QPushButton *>(QStringLiteral("btnOpenKVIniManager"));
    ASSERT_TRUE(button);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TfrmIniConfigManager *>(QApplication::activeModalWidget());
        if (!form) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<TfrmIniConfigManager *>(w); f && f->isVisible())
                    form = f;
        }
        ASSERT_TRUE(form);
        seen = true;
        EXPECT_TRUE(form->ReadMode());
        EXPECT_FALSE(form->cbSF_PropertiesComplete->isEnabled());
        EXPECT_FALSE(form->edtPrintSettings->isEnabled());
        EXPECT_FALSE(form->edtMaxLengthOfIOSymbol->isEnabled());
        EXPECT_TRUE(form->lbProjectStates->isReadOnly());
        EXPECT_FALSE(form->btnBox->button(QDialogButtonBox::Ok)->isVisible());
        EXPECT_TRUE(form->memoInfo->toPlainText().startsWith(gLoadMessage(12, 80000)));
        if (!Screenshots().isEmpty())
            form->grab().save(Screenshots() + QStringLiteral("/settings-dialog-read-mode.png"));
        form->lbProjectStates->setPlainText(QStringLiteral("ein Versuch"));
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible()) << "Escape did not close the dialog";
        if (form->isVisible())
            form->btnCancelClick();
    });
    button->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(ReadAll(Path(QStringLiteral("KALVORA.ini"))), settingsBefore);
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
}

// The upright names and identifiers above A1's Q and B columns are shown
// whole: rows 1 and 2 are as high as their longest text, also after the
// user typed a longer one.
TEST_F(FileCommands, AOnesHeaderRowsAreAsHighAsTheirUprightTexts)
{
    gRegisterTableWindows();
    TScriptedDialogs dialogs;
    OpenExampleAsProjectLeader();
    auto *sf = qobject_cast<TfrmSFTable *>(gProject().Table(1));
    ASSERT_TRUE(sf);
    TKVGridStore &grid = sf->Grid();
    // Room the upright text of a cell needs along the row: its length in its
    // font and the cell's margins (two pixels each side).
    auto missing = [&](int aRow) {
        QStringList cut;
        const int real = sf->RealRow(aRow);
        for (int c = 0; c < grid.AllColCount(); ++c) {
            const QString text = grid.GetCellsEx(c, real);
            if (text.isEmpty() || !grid.IsRotated(c, real) || grid.ColWidths(c) == 0)
                continue;
            const int need = QFontMetrics(grid.LookFont(grid.CellLook(c, real))).horizontalAdvance(text) + 4;
            if (grid.RowHeights(real) < need)
                cut << QStringLiteral("%1 (%2 < %3)").arg(text).arg(grid.RowHeights(real)).arg(need);
        }
        return cut;
    };
    int rotated = 0;
    for (int c = 0; c < grid.AllColCount(); ++c)
        rotated += grid.IsRotated(c, sf->RealRow(sf->FRowBName)) && !grid.GetCellsEx(c, sf->RealRow(sf->FRowBName)).isEmpty();
    ASSERT_GT(rotated, 2) << "the example names its reset buttons and equipment";
    EXPECT_TRUE(missing(sf->FRowBName).isEmpty()) << missing(sf->FRowBName).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(missing(sf->FRowBMK).isEmpty()) << missing(sf->FRowBMK).join(QLatin1Char('|')).toStdString();

    // The user names the first Q column at length, by typing.
    FMain->resize(1200, 800);
    ShowActive();
    FMain->PageControl()->setCurrentIndex(1);
    TKVGridView *view = sf->GridView();
    const int col = sf->RealCol(sf->FColFirstQ);
    const int row = sf->RealRow(sf->FRowBName);
    view->ScrollToCell(col, row);
    // The header cells are edited after a double click, as in the grid.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(col, row).center());
    ASSERT_TRUE(view->InplaceEditor());
    QTest::keyClick(view->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view->InplaceEditor(), QStringLiteral("Ruecksetztaster an der Bedienseite links"));
    QTest::keyClick(view->InplaceEditor(), Qt::Key_Return);
    ASSERT_EQ(grid.GetCellsEx(col, row), QStringLiteral("Ruecksetztaster an der Bedienseite links"));
    EXPECT_TRUE(missing(sf->FRowBName).isEmpty()) << missing(sf->FRowBName).join(QLatin1Char('|')).toStdString();

    // The footer labels keep the block they belong to: every word of each
    // label is inside the identifier column, and the row holds all lines.
    QStringList labels, cut;
    const int nr = sf->RealCol(sf->FColNr);
    for (int r : {sf->FRowValidatorDate, sf->FRowValidatorName, sf->FRowSignature, sf->FRowTester1Date,
                  sf->FRowTester1Name, sf->FRowTester2Date, sf->FRowTester2Name}) {
        const int real = sf->RealRow(r);
        const QString label = grid.GetCellsEx(nr, real);
        if (label.isEmpty())
            continue;
        labels << label;
        const QFontMetrics fm(grid.LookFont(grid.CellLook(nr, real)));
        const int width = grid.ColWidths(nr) - 4;
        const int lines =
            fm.boundingRect(QRect(0, 0, width, 10000), Qt::AlignLeft | Qt::TextWordWrap, label).height();
        bool fits = lines <= grid.RowHeights(real) - 4;
        for (const QString &word : label.split(QLatin1Char(' ')))
            fits = fits && fm.horizontalAdvance(word) <= width;
        if (!fits)
            cut << label;
    }
    EXPECT_EQ(labels.size(), 7);
    EXPECT_TRUE(labels.contains(QStringLiteral("Unterschrift Validierer"))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();

    if (!Screenshots().isEmpty()) {
        view->ScrollToCell(sf->RealCol(sf->FColName), sf->RealRow(sf->FRowBName));
        FMain->grab().save(Screenshots() + QStringLiteral("/a1-header-rows.png"));
        view->ScrollToCell(sf->RealCol(sf->FColName), grid.AllRowCount() - 1);
        FMain->grab().save(Screenshots() + QStringLiteral("/a1-footer.png"));
    }
}

} // namespace
