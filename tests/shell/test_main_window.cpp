// The main window as the user meets it: tabs, menus, caption, start page,
// status bar, and the discard-close after an unrecoverable error.
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/FConfigMgrUI.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/Configurator/KVRegistry.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FKALVORAMain.h"
#include "src/shell/FSplash.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindow : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        // No helper program and no splash in these tests.
        gCfgMgr().EnableWebCheckOnStartup = false;
        gCfgMgr().SetHideStartupSplash(true);
    }
    // Converts the installed ReadMe_<code>.html to plain text, so comparisons ignore markup just
    // as the start page's plain text does.
    static QString ReadMeText(const QString &aCode)
    {
        QFile f(kvtest::InstalledProgramDir() + QStringLiteral("ReadMe_") + aCode + QStringLiteral(".html"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(f.readAll()));
        return doc.toPlainText();
    }
};

// Lists object names with separators as "-", so a menu layout compares as one list.
QStringList MenuItemNames(QMenu *aMenu)
{
    QStringList names;
    for (QAction *a : aMenu->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return names;
}

} // namespace

TEST_F(MainWindow, ThirteenTabsInOrderWithTheirCaptions)
{
    TfrmKALVORAMain main;
    const QStringList expected{"Projekt", "A1 Sicherheitsfunktionen", "A2.4 IO-Liste", "A3 Maßnahmen",
                               "A4 Anforderungen", "B3 Modularchitektur", "B4 Matrix C+E", "B4 Matrix kompakt",
                               "C1 Codereview", "D1 Validierung", "Änderungen", "Protokoll", "Tabelle laden..."};
    ASSERT_EQ(main.TabCount(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(main.PageControl()->tabText(i), expected[i]);
        // Each caption is checked both on the tab widget and on its sheet, so the two cannot drift
        // apart.
        EXPECT_EQ(main.TabSheet(i)->Caption(), expected[i]);
    }
    EXPECT_EQ(main.TabSheet(12)->objectName(), QStringLiteral("tbsDynamicTab"));
    // A worksheet name replaces the caption on the tab.
    main.TabSheet(1)->SetCaption(QStringLiteral("A1 Safety functions"));
    EXPECT_EQ(main.PageControl()->tabText(1), QStringLiteral("A1 Safety functions"));
    // No project: the start page is what the user sees.
    EXPECT_TRUE(main.StartPageVisible());
}

TEST_F(MainWindow, MenusHoldEveryCommandInOrderWithCaptionsAndShortcuts)
{
    TfrmKALVORAMain main;
    QStringList titles;
    for (QAction *a : main.findChild<QMenuBar *>()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&Datei", "&Bearbeiten", "D&rucken", "&Ansicht", "E&xtras", "R&ollen", "&Phasen", "&Hilfe"}));

    EXPECT_EQ(MenuItemNames(main.Menu(QStringLiteral("mnuEdit"))),
              (QStringList{"actUndo", "actRedo", "-", "actEditCut", "actEditCopy", "actEditPaste", "-", "actSearch", "actReplace"}));
    EXPECT_EQ(MenuItemNames(main.Menu(QStringLiteral("mnuRoles"))),
              (QStringList{"actRoleReadOnly", "actRoleProjectLeader", "actRoleProjectEngineer",
                           "actRoleCommissioningEngineer", "actRoleValidator", "actRoleTester1", "actRoleTester2",
                           "actRoleSuperuser"}));
    // mid(1, 4) skips the first File item and checks the next four.
    EXPECT_EQ(MenuItemNames(main.Menu(QStringLiteral("mnuFile"))).mid(1, 4),
              (QStringList{"actFileOpen", "actFileSave", "actFileSaveAs", "actFileClose"}));
    EXPECT_EQ(MenuItemNames(main.Menu(QStringLiteral("mnuRecentFiles"))).size(), 20);

    struct {
        const char *Name, *Caption, *Shortcut;
    } commands[] = {
        {"actFileOpen", "Ö&ffnen...", "Ctrl+O"},   {"actFileSave", "S&peichern", "Ctrl+S"},
        {"actFileClose", "&Schließen...", "Ctrl+W"}, {"actUndo", "&Undo", "Ctrl+Z"},
        {"actRedo", "&Redo", "Ctrl+Y"},             {"actReplace", "Erse&tzen", "Ctrl+R"},
        {"actOnlyMandatoryColumns", "&Nur PflichtSpalten", "Ctrl+M"},
        {"actRoleTester1", "Prü&fen1", ""},         {"actPhaseVeriVali", "&Verifikation/Validierung", ""},
        {"actHelpInfo", "I&nfo", ""},
    };
    for (const auto &c : commands) {
        QAction *a = main.Command(QString::fromLatin1(c.Name));
        ASSERT_NE(a, nullptr) << c.Name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.Caption)) << c.Name;
        // An empty shortcut string gives an empty QKeySequence, so commands listed without one
        // must have none.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.Shortcut))) << c.Name;
    }
    // This caption comes from the message library, text 65 of base 30000, not from a fixed string.
    EXPECT_EQ(main.Command(QStringLiteral("actRestoreTemplateFile"))->text(), gLoadMessage(65, 30000));
}

TEST_F(MainWindow, CommandsStartInTheNoProjectState)
{
    TfrmKALVORAMain main;
    // Project commands are off; commands whose work is not possible yet are
    // disabled rather than doing nothing.
    for (const char *off : {"actFileSave", "actFileSaveAs", "actFileClose", "actPrintTable", "actSearch",
                            "actUndo", "actRedo", "actExtrasAcountManagement", "actExtrasDocuments"})
        EXPECT_FALSE(main.Command(QString::fromLatin1(off))->isEnabled()) << off;
    for (const char *on : {"actFileExit", "actHelpInfo", "actHelpReadme", "actToolBar", "actStatusBar",
                           "actOnlyMandatoryColumns"})
        EXPECT_TRUE(main.Command(QString::fromLatin1(on))->isEnabled()) << on;
    for (const char *hidden : {"actZip", "actUnZip", "actAutoFilters", "actExtrasCustomize", "actSaveGuiLanguage",
                               "actLoadGuiLanguage"})
        EXPECT_FALSE(main.Command(QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_TRUE(main.Command(QStringLiteral("actRoleReadOnly"))->isChecked());
    EXPECT_TRUE(main.Command(QStringLiteral("actPhaseAll"))->isChecked());
    // The no-project state is role 8, mask 128 and phase 5.
    EXPECT_EQ(gProject().State().CurrentRole, 8);
    EXPECT_EQ(gProject().State().RoleMask, 128);
    EXPECT_EQ(gProject().State().CurrentPhase, 5);
    EXPECT_EQ(gRoleName(8), gLoadMessage(8, 100000));
    // Name lookups go by base: role n is text n of 100000, phase n is n of 90000, and access right
    // 0 is text 1 of 110000.
    EXPECT_EQ(gAccessRightName(0), gLoadMessage(1, 110000));
    EXPECT_EQ(gPhaseName(6), gLoadMessage(6, 90000));

    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // Print-all is force-enabled so it can be triggered without a project. It must then show a
    // single warning with text 1 of base 30000.
    main.Command(QStringLiteral("actPrintAllTables"))->setEnabled(true);
    main.Command(QStringLiteral("actPrintAllTables"))->trigger();
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(1, 30000));
    EXPECT_EQ(dialogs.Shown()[0].Type, mtWarning);
}

TEST_F(MainWindow, CaptionFollowsProjectUserRoleAndReadOnlyMode)
{
    TfrmKALVORAMain main;
    // The caption is the trimmed text 4 of base 0, then " v" and the full version.
    const QString title = gLoadMessage(4, 0).trimmed() + QStringLiteral(" v") + gGetFullVersion();
    EXPECT_EQ(main.windowTitle(), title);
    EXPECT_TRUE(main.StatusPanelText(1).isEmpty());

    gProject().State().ProjectFileName = QStringLiteral("/work/projects/Presse.xlsx");
    gProject().State().ProjectFolder = QStringLiteral("/work/projects/");
    gProject().State().UserText = QStringLiteral("M. Weber");
    gProject().State().CurrentRole = 4;
    main.SetCaptionandPanels();
    EXPECT_EQ(main.windowTitle(), title + QStringLiteral(" - Presse.xlsx (M. Weber: ") + gLoadMessage(4, 100000) + ")");
    EXPECT_EQ(main.StatusPanelText(0), QStringLiteral("/work/projects/"));
    gProject().State().ReadOnlyMode = true;
    main.SetCaptionandPanels();
    // Read-only mode appends text 11 of base 30000 to the caption.
    EXPECT_TRUE(main.windowTitle().endsWith(gLoadMessage(11, 30000)));
    main.SetGridChangedInGUI(true);
    EXPECT_EQ(main.StatusPanelText(1), gLoadMessage(6, 30000));
    main.SetClipboardInGUI(QStringLiteral("3 Zeilen"));
    // Panel 3 is the prefix text 25 of base 30000 followed by the clipboard description.
    EXPECT_EQ(main.StatusPanelText(3), gLoadMessage(25, 30000) + QStringLiteral("3 Zeilen"));
}

TEST_F(MainWindow, StartPageLanguageFollowsTheLanguageFileName)
{
    struct {
        const char *File, *Code;
    } cases[] = {
        {"language\\Lang_EN.Lng", "EN"}, {"language\\Lang_DE.Lng", "DE"}, {"Lang_FR.Lng", "DE"},
        {"", "DE"},                      {"my_EN_DE.lng", "DE"},           {"/x/Lang_EN.Lng", "EN"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfrmKALVORAMain::StartPageLanguage(QString::fromLatin1(c.File)), QString::fromLatin1(c.Code)) << c.File;

    TfrmKALVORAMain main;
    // ReloadStartPage rereads the LngFile value of the "lang" section each time.
    gWriteRegString(QStringLiteral("lang"), QStringLiteral("LngFile"), QStringLiteral("language\\Lang_EN.Lng"));
    main.ReloadStartPage();
    EXPECT_EQ(main.StartPage()->toPlainText(), ReadMeText(QStringLiteral("EN")));
    gWriteRegString(QStringLiteral("lang"), QStringLiteral("LngFile"), QStringLiteral("language\\Lang_DE.Lng"));
    main.ReloadStartPage();
    EXPECT_EQ(main.StartPage()->toPlainText(), ReadMeText(QStringLiteral("DE")));
    EXPECT_NE(ReadMeText(QStringLiteral("DE")), ReadMeText(QStringLiteral("EN")));
}

TEST_F(MainWindow, ShownWindowLoadsTheStartPageAfterShowing)
{
    TfrmKALVORAMain main;
    main.show();
    // QTRY processes events for up to 2000 ms, because the page loads only after the window is
    // shown.
    QTRY_VERIFY_WITH_TIMEOUT(!main.StartPage()->toPlainText().isEmpty(), 2000);
    EXPECT_EQ(main.StartPage()->toPlainText(), ReadMeText(QStringLiteral("DE")));
    EXPECT_TRUE(main.StartPageVisible());
    main.close();
}

TEST_F(MainWindow, DiscardCloseRunsOnceAfterTheFailingOperation)
{
    QTemporaryDir dir;
    const QString lock = dir.path() + QStringLiteral("/Presse.$xlsx.open");
    auto handle = std::make_unique<QFile>(lock);
    // NewOnly requires that the lock file does not exist yet. The open handle's ownership moves
    // into the project below.
    ASSERT_TRUE(handle->open(QIODevice::WriteOnly | QIODevice::NewOnly));
    TfrmKALVORAMain main;
    gProject().State().ProjectFileName = dir.path() + QStringLiteral("/Presse.xlsx");
    gProject().State().LockFileName = lock;
    gProject().SetMarkerHandles(std::move(handle), nullptr);
    gProject().State().CurrentRole = 1;
    gProject().State().RoleMask = 3;
    gProject().State().LoggedIn = true;
    gProject().State().WorkbookVersion = QStringLiteral("1.4.4.18");
    gProject().State().UpdateWhileLoading = true;
    gProject().State().WorkbookVersionIsOwn = false;
    gProject().State().CurrentPhase = 2;
    main.ShowAllFormsInPageControl();

    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // Both requests come inside one failing operation: only the first message is shown, and the
    // second is dropped while a close is pending.
    gProject().RequestProjectCloseAfterError(QStringLiteral("Spalte fehlt"));
    gProject().RequestProjectCloseAfterError(QStringLiteral("zweiter Fehler"));
    // Nothing happens inside the failing operation itself.
    EXPECT_TRUE(gProject().FatalProjectClosePending());
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    // The close runs from the event loop, after the failing operation has unwound.
    QCoreApplication::processEvents();

    // The dialog text is the first error, two CRLF pairs and text 7410 of base 30000.
    EXPECT_EQ(dialogs.OnlyText(), QStringLiteral("Spalte fehlt\r\n\r\n") + gLoadMessage(7410, 30000));
    EXPECT_FALSE(gProject().FatalProjectClosePending());
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_TRUE(gProject().State().ProjectFileName.isEmpty());
    EXPECT_EQ(gProject().State().CurrentRole, 8);
    EXPECT_EQ(gProject().State().RoleMask, 128);
    EXPECT_FALSE(gProject().State().LoggedIn);
    EXPECT_EQ(gProject().State().UserText, gLoadMessage(17013, 0));
    // Nothing of the closed workbook carries over to the next one.
    EXPECT_TRUE(gProject().State().WorkbookVersion.isEmpty());
    EXPECT_FALSE(gProject().State().UpdateWhileLoading);
    EXPECT_TRUE(gProject().State().WorkbookVersionIsOwn);
    // The phase is the one state value not reset by the close.
    EXPECT_EQ(gProject().State().CurrentPhase, 2);
    EXPECT_EQ(main.Command(QStringLiteral("actExtrasLogin"))->text(), gLoadMessage(17011, 0));
    EXPECT_TRUE(main.StartPageVisible());

    // Once it has run, a new error may close again.
    dialogs.Answer(mrOk);
    // With an empty error, the dialog shows only the standard text, with no leading separator.
    gProject().RequestProjectCloseAfterError(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.Shown().last().Text, gLoadMessage(7410, 30000));
}

TEST_F(MainWindow, FatalErrorAbortsTheOperationAndRequestsTheClose)
{
    TfrmKALVORAMain main;
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // gFatalProjectError throws EAbort so the caller's operation unwinds, and the close stays
    // pending until events are processed.
    EXPECT_THROW(gFatalProjectError(QStringLiteral("Rahmen fehlt")), EAbort);
    EXPECT_TRUE(gProject().FatalProjectClosePending());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.OnlyText().startsWith(QStringLiteral("Rahmen fehlt\r\n\r\n")));
}

TEST_F(MainWindow, StoredMinimisedStateIsNotRestored)
{
    const QString section = QStringLiteral("Forms\\KALVORAMain");
    gWriteRegInt(section, QStringLiteral("WindowState"), 1);
    gWriteRegInt(section, QStringLiteral("Left"), 40);
    gWriteRegInt(section, QStringLiteral("Top"), 30);
    gWriteRegInt(section, QStringLiteral("Right"), 840);
    gWriteRegInt(section, QStringLiteral("Bottom"), 630);
    TfrmKALVORAMain main;
    EXPECT_FALSE(main.windowState() & Qt::WindowMinimized);
    // A stored minimised state is dropped. The geometry comes from the edges: 840 - 40 = 800 wide
    // and 630 - 30 = 600 high.
    EXPECT_EQ(main.geometry(), QRect(40, 30, 800, 600));

    gWriteRegInt(section, QStringLiteral("WindowState"), 2);
    TfrmKALVORAMain maximised;
    EXPECT_TRUE(maximised.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindow, WindowStateIsSavedOnCloseOnlyWhenTheOptionIsOn)
{
    {
        TfrmKALVORAMain main;
        main.setGeometry(10, 20, 900, 700);
        main.SaveFormState();
    }
    const QString section = QStringLiteral("Forms\\KALVORAMain");
    EXPECT_EQ(gReadRegInt(section, QStringLiteral("Left"), -1, false), 10);
    EXPECT_EQ(gReadRegInt(section, QStringLiteral("Bottom"), -1, false), 720);

    gDeleteRegKey(QStringLiteral("Forms"));
    // With the option off, stored geometry is neither applied nor written, so "Top" stays absent
    // after the Forms key is deleted.
    gCfgMgr().SaveAndRestoreFormProperty = false;
    gWriteRegInt(section, QStringLiteral("Left"), 77);
    gWriteRegInt(section, QStringLiteral("Right"), 577);
    TfrmKALVORAMain main;
    EXPECT_NE(main.geometry().left(), 77);
    main.SaveFormState();
    EXPECT_FALSE(gRegValueExists(section, QStringLiteral("Top")));
}

TEST_F(MainWindow, RestoreDefaultOptionForgetsAllStoredWindowStates)
{
    gWriteRegInt(QStringLiteral("Forms\\Splash"), QStringLiteral("Top"), 5);
    // The user switched the option on in an earlier run.
    gWriteRegIntAt(gOptionsKeyPath(), QStringLiteral("Options"), QStringLiteral("RestoreDefaultFormProperty"), 1);
    // Load picks up the option from the registry. The guard restores default options even if the
    // ASSERT below fails.
    gCfgMgr().Load();
    gCfgMgr().EnableWebCheckOnStartup = false;
    const auto defaults = qScopeGuard([] { gUseDefaultOptions(); });
    ASSERT_TRUE(gCfgMgr().RestoreDefaultFormProperty);
    // Building the main window consumes the option: it erases the stored window states and clears
    // the flag.
    TfrmKALVORAMain main;
    EXPECT_FALSE(gCfgMgr().RestoreDefaultFormProperty);
    EXPECT_FALSE(gRegValueExists(QStringLiteral("Forms\\Splash"), QStringLiteral("Top")));
    // Cleared in the registry at once, not only at the end of a run that
    // may never end normally.
    EXPECT_EQ(gReadRegIntAt(gOptionsKeyPath(), QStringLiteral("Options"), QStringLiteral("RestoreDefaultFormProperty"),
                            -1, false),
              0);
}

TEST_F(MainWindow, OptionsCommandReadsTheRegistryAndShowsTheDialogModally)
{
    gCfgMgr().Load();
    gCfgMgr().EnableWebCheckOnStartup = false;
    const auto defaults = qScopeGuard([] { gUseDefaultOptions(); });
    TfrmKALVORAMain main;
    QAction *options = main.Command(QStringLiteral("actExtrasOptions"));
    EXPECT_TRUE(options->isEnabled());
    // The dialog has a fixed 800x500 size and title text 1 of base 60000. It is built only on
    // first show.
    TFormConfigMgrUI *dialog = main.OptionsDialog();
    EXPECT_EQ(dialog->size(), QSize(800, 500));
    EXPECT_EQ(dialog->windowTitle(), gLoadMessage(1, 60000));
    EXPECT_FALSE(dialog->IsBuilt());
    // Changed by another instance since this one started.
    gWriteRegIntAt(gOptionsKeyPath(), QStringLiteral("Options"), QStringLiteral("TitleLineSize"), 44);
    bool shown = false;
    // The zero-delay timer runs inside the dialog's modal loop, and trigger returns only after
    // btnClose ends it. That is why shown is checked afterwards.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget() == dialog;
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("TitleLineSize"))->text(), QStringLiteral("44"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    });
    options->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialog->IsBuilt());
    // The value written after Load is read when the dialog opens and lands in the configuration
    // manager.
    EXPECT_EQ(gCfgMgr().TitleLineSize, 44);
}

TEST_F(MainWindow, SplashAcceptStoresTheChoiceAndInfoFormHasNoQuit)
{
    gCfgMgr().SetHideStartupSplash(false);
    {
        TfrmSplash splash(nullptr, false);
        // The version label is "<triple> build <number>".
        EXPECT_TRUE(splash.findChild<QLabel *>(QStringLiteral("lblVersion"))->text() ==
                    gGetVersionTriple() + QStringLiteral(" build ") + gGetBuildNumber());
        EXPECT_EQ(splash.findChild<QLabel *>(QStringLiteral("lblNorm"))->text(),
                  QStringLiteral("ISO 13849-1:2023, ISO 13849-2:2012"));
        EXPECT_TRUE(TfrmSplash::NoticeHtml().startsWith(QStringLiteral("<FONT size=\"10\"><B><U>") +
                                                        gLoadMessage(0, 37300) + QStringLiteral("</U></B></FONT><br>")));
        EXPECT_FALSE(splash.HideCheckBox()->isChecked());
        EXPECT_FALSE(splash.QuitButton()->isHidden());
        // Checking the box and accepting stores the hide choice in the configuration manager.
        splash.HideCheckBox()->setChecked(true);
        splash.AcceptButton()->click();
        EXPECT_TRUE(gCfgMgr().GetHideStartupSplash());
    }
    // The second argument true gives the info form: box pre-checked, Quit hidden, and an "OK"
    // button.
    TfrmSplash info(nullptr, true);
    EXPECT_TRUE(info.HideCheckBox()->isChecked());
    EXPECT_TRUE(info.QuitButton()->isHidden());
    EXPECT_EQ(info.AcceptButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(info.windowTitle(), QStringLiteral("KALVORA"));
}
