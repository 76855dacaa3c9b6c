/*
 * Builds and runs the main window: a menu bar, a tool bar, a stacked client area holding the start
 * page and the tab control of project tables, and the status bar. The constructor then creates and
 * wires the commands, connects the project's signals and puts the project state into the read-only
 * role before placement is restored. The project receives the tab sheets through SetPages and
 * answers through signals that switch pages, clear filters or discard the project. Tab changes
 * exit the table left and enter the new one, and closing asks the project's save question, which
 * can cancel the close.
 */
#include "src/shell/FKALVORAMain.h"

#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelcomponents/src/QELGlobalFont.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/Configurator/FConfigurator.h"
#include "src/Configurator/KVRegistry.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FSplash.h"
#include "src/shell/KVApplication.h"
#include "src/shell/KVExternalLaunch.h"
#include "src/table/FKALVORATableAbs.h"
#include "src/tables/FProtocol.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that window;
// gMainWindow returns it, so it is null before construction and after destruction.
TfrmKALVORAMain *gMainWindowInstance = nullptr;
// Limits the startup splash to one showing per run, however often AfterFormShow runs.
bool gStartupSplashShown = false;

// The tabs of the project tables, in order, with their design captions.
const struct {
    const char *Name;
    // Held as UTF-8 bytes and decoded with fromUtf8 in CreateTabs and CloseGUI, so letters such as
    // ß and Ä survive; an entry's position is its tab index.
    const char *Caption;
} cTabs[] = {
    {"tbsProject", "Projekt"},
    {"tbsSFTable", "A1 Sicherheitsfunktionen"},
    {"tbsIOList", "A2.4 IO-Liste"},
    {"tbsMeasures", "A3 Maßnahmen"},
    {"tbsRequirements", "A4 Anforderungen"},
    {"tbsModule", "B3 Modularchitektur"},
    {"tbsCEMatrix", "B4 Matrix C+E"},
    {"tbsCEcompact", "B4 Matrix kompakt"},
    {"tbsCodereview", "C1 Codereview"},
    {"tbsValidation", "D1 Validierung"},
    {"tbsChanges", "Änderungen"},
    {"tbsProtocol", "Protokoll"},
    {"tbsDynamicTab", "Tabelle laden..."},
};

// This file writes panel 0 (working folder), 1 (grid-changed state) and 3 (clipboard) and clears
// 2; panel 0 has minimum width 300 and takes the stretch, the others 120.
constexpr int cStatusPanelCount = 5;
// The constructor throws EKVError unless both the submenu and ListRecentFileActions hold this
// many.
constexpr int cRecentFileCount = 20;

} // namespace

TfrmKALVORAMain *gMainWindow() { return gMainWindowInstance; }

TfrmKALVORAMain::TfrmKALVORAMain(QWidget *aParent) : TFormKALVORAAbs(aParent)
{
    setObjectName(QStringLiteral("frmKALVORAMain"));
    gMainWindowInstance = this;
    gSetDefaultDialogOwner(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FMenuBar = new QMenuBar(this);
    FMenuBar->setObjectName(QStringLiteral("mnuMain"));
    layout->setMenuBar(FMenuBar);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("tbMain"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(FToolBar);
    FClient = new QStackedWidget(this);
    layout->addWidget(FClient, 1);
    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("sbMain"));
    layout->addWidget(FStatusBar);

    FStartPage = new QTextBrowser(FClient);
    FStartPage->setObjectName(QStringLiteral("wbStartPage"));
    FStartPage->setOpenExternalLinks(true);
    FClient->addWidget(FStartPage);
    CreateTabs();
    FClient->setCurrentWidget(FStartPage);
    CreateStatusBar();

    // Program's font on menus; the window is not a table of its own.
    const TQELGlobalFontSettings &g = gGlobalFontSettings();
    FMenuBar->setFont(gApplyFontOverride(FMenuBar->font(), g.FontName, g.FontSize, g.FontOffset));

    CreateCommands();
    CreateMenus();
    CreateToolBar();
    ConnectHandlers();
    ConnectRolesAndPhases();
    ConnectUserCommands();
    ConnectProject();
    StartProjectHistory();
    ConnectFileCommands();
    ConnectReadOnlySaveKey();

    // The read-only role and expert phase are set before CheckUserRole, CheckPhaseActions and
    // SetRolesOfUserInGUI, which are handed these values.
    TKVProjectState &state = gProject().State();
    state.CurrentRole = cRoleNumberReadOnly;
    state.RoleMask = cRoleMaskReadOnly;
    state.CurrentPhase = epExpert;
    state.UserText = gLoadMessage(17013, 0);
    CheckUserRole(this, state.CurrentRole);
    CheckPhaseActions(this, state.CurrentPhase);
    SetRolesOfUserInGUI(this);
    EnableControls(ectrlsDefault);

    // A first start whose configurator was left without finishing asks again.
    if (gReadFirstStart())
        gShowConfigurator(this);

    // The recent-files submenu must hold exactly its twenty commands.
    QMenu *recent = Menu(QStringLiteral("mnuRecentFiles"));
    if (!recent || recent->actions().size() != cRecentFileCount || ListRecentFileActions.size() != cRecentFileCount)
        throw EKVError(QStringLiteral("Error, the recent-files menu must hold exactly %1 items.").arg(cRecentFileCount));

    FReportIsShowing = false;
    SetEnableAfterFormShow(true);

    CreateOptionsDialog();

    // The switch is cleared in the registry at once: should this run end in
    // a crash, the next start must not reset the window placements again.
    if (gCfgMgr().RestoreDefaultFormProperty) {
        gCfgMgr().SetPropertyByName(QStringLiteral("RestoreDefaultFormProperty"), QStringLiteral("False"));
        gDeleteRegKey(QStringLiteral("Forms"));
    }

    SetupComponents();
    // A centred 1010 by 800 placement is applied first, and LoadFormState runs on top of it.
    resize(DefaultPlacement().size());
    move(DefaultPlacement().topLeft());
    LoadFormState();
    SetCaptionandPanels();
}

TfrmKALVORAMain::~TfrmKALVORAMain()
{
    if (gMainWindowInstance == this)
        gMainWindowInstance = nullptr;
    DisconnectUserCommands();
    // The pages go with this window; the project stays (unless the program
    // has already freed it).
    try {
        // Hands the project an empty page list in place of the sheets destroyed with this window;
        // any std::exception is swallowed so that the destructor does not throw.
        gProject().SetPages({});
    } catch (const std::exception &) {
    }
    // The default dialog owner is reset only when no other window has taken it over.
    if (gGetDefaultDialogOwner() == this)
        gSetDefaultDialogOwner(nullptr);
}

void TfrmKALVORAMain::CreateTabs()
{
    FPageControl = new QTabWidget(FClient);
    FPageControl->setObjectName(QStringLiteral("pgcMain"));
    QList<TQELAdvTabSheet *> pages;
    for (const auto &t : cTabs) {
        auto *sheet = new TQELAdvTabSheet(QString::fromLatin1(t.Name), QString::fromUtf8(t.Caption), FPageControl);
        FPageControl->addTab(sheet, sheet->Caption());
        // The index is looked up with indexOf when the signal arrives rather than captured, so the
        // caption and its colour reach the right tab.
        connect(sheet, &TQELAdvTabSheet::CaptionChanged, this, [this, sheet](const QString &aCaption) {
            FPageControl->setTabText(FPageControl->indexOf(sheet), aCaption);
        });
        connect(sheet, &TQELAdvTabSheet::CaptionColorChanged, this, [this, sheet](const QColor &aColor) {
            FPageControl->tabBar()->setTabTextColor(FPageControl->indexOf(sheet), aColor);
        });
        pages.append(sheet);
    }
    // The project gets the sheets in cTabs order; ExitPage starts at the first sheet, which is the
    // current tab once the tabs are added.
    gProject().SetPages(pages);
    ExitPage = TabSheet(0);
    // Connected only after every tab exists: adding the first tab emits currentChanged, which
    // would otherwise run TabChanged while construction is still under way.
    connect(FPageControl, &QTabWidget::currentChanged, this, [this](int aIndex) { TabChanged(aIndex); });
    FClient->addWidget(FPageControl);
}

void TfrmKALVORAMain::TabChanged(int aIndex)
{
    // Tab changes are always allowed: the table left is told so, the new one
    // becomes the active table and is entered.
    if (auto *left = ExitPage ? qobject_cast<TFormKALVORATableAbs *>(ExitPage->OperatorWindow()) : nullptr)
        gRunAndReport([left] { left->ExitForm(); });
    // ExitPage now names the entered sheet, so the next change exits it; a sheet without a table
    // operator window makes the active table null, and nothing is entered.
    ExitPage = TabSheet(aIndex);
    gProject().SetCurrentPage(aIndex);
    auto *entered = ExitPage ? qobject_cast<TFormKALVORATableAbs *>(ExitPage->OperatorWindow()) : nullptr;
    gSetActiveTable(entered);
    if (entered)
        gRunAndReport([entered] { entered->EnterForm(entered); });
    // The filter command belongs to the protocol, the one table with filters.
    if (QAction *filters = Command(QStringLiteral("actAutoFilters"))) {
        const bool protocol = qobject_cast<TfrmProtocol *>(entered) != nullptr;
        filters->setVisible(protocol);
        filters->setEnabled(protocol);
    }
    UpdateUndoRedoState();
}

void TfrmKALVORAMain::CreateStatusBar()
{
    for (int i = 0; i < cStatusPanelCount; ++i) {
        auto *panel = new QLabel(FStatusBar);
        panel->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        panel->setMinimumWidth(i == 0 ? 300 : 120);
        FStatusBar->addWidget(panel, i == 0 ? 1 : 0);
        FStatusPanels.append(panel);
    }
}

void TfrmKALVORAMain::ConnectProject()
{
    TKVProject &project = gProject();
    // Each connection uses this window as context, so Qt drops it when the window is destroyed
    // while the project lives on.
    connect(&project, &TKVProject::GridChangedShown, this, [this](bool aChanged) { SetGridChangedInGUI(aChanged); });
    connect(&project, &TKVProject::AutoFilterOff, this, [this] {
        if (QAction *a = Command(QStringLiteral("actAutoFilters")))
            a->setChecked(false);
    });
    connect(&project, &TKVProject::PageRequested, this, [this](int aIndex) { FPageControl->setCurrentIndex(aIndex); });
    connect(&project, &TKVProject::Discarded, this, [this] { ProjectDiscarded(); });
}

void TfrmKALVORAMain::ConnectHandlers()
{
    // handle wires a named command to a handler run under gRunAndReport, records the command in
    // FCommandsWithHandler and enables it; each name must be an existing command.
    auto handle = [this](const char *aName, std::function<void()> aHandler) {
        QAction *a = Command(QString::fromLatin1(aName));
        connect(a, &QAction::triggered, this, [aHandler] { gRunAndReport(aHandler); });
        FCommandsWithHandler.append(a);
        a->setEnabled(true);
    };
    handle("actFileExit", [this] { close(); });
    ConnectHidingCommands();
    handle("actToolBar", [this] {
        // The check mark is set from the bar's state after toggling, so it shows what the bar does
        // rather than the action's own toggle.
        FToolBar->setVisible(!FToolBar->isVisible());
        Command(QStringLiteral("actToolBar"))->setChecked(!FToolBar->isHidden());
    });
    handle("actStatusBar", [this] {
        FStatusBar->setVisible(!FStatusBar->isVisible());
        Command(QStringLiteral("actStatusBar"))->setChecked(!FStatusBar->isHidden());
    });
    // The flag is read again afterwards (gShowConfigurator returns it).
    handle("actShowConfigurator", [this] { gShowConfigurator(this); });
    // In the protocol the command shows every entry again (its filters and
    // search go; the sort stays).
    handle("actAutoFilters", [] {
        if (auto *protocol = qobject_cast<TfrmProtocol *>(gActiveTable()))
            protocol->ResetProtocolFilters();
    });
    handle("actPrintAllTables", [] { gShowWarning(gLoadMessage(1, 30000)); });

    handle("actHelpKALVORAHomepage", [this] { HelpShellOpen(35); });
    handle("actHelpGettingStarted", [this] { HelpShellOpen(36); });
    handle("actHelpKALVORACookbook1", [this] { HelpShellOpen(37); });
    handle("actHelpKALVORACookbook2", [this] { HelpShellOpen(38); });
    handle("actHelpNewsletter", [this] { HelpShellOpen(39); });
    handle("actHelpKALVORAFAQ", [this] { HelpShellOpen(40); });
    handle("actHelp13849Portal", [this] { HelpShellOpen(42); });
    handle("actHelpReadme", [] {
        // The read-me is read first, so a missing file is reported.
        const QString file = gResolveProgramPath(gLoadMessage(43, 30000));
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw EKVError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(file), f.errorString()));
        f.readAll();
        gShellOpen(file);
    });
    // An open update-info window is closed before a new check starts; these manual checks pass
    // true, while the start-up checks in AfterFormShow pass false.
    handle("actHelpVersionCheck", [] {
        gCloseNetCheckWindow(QString::fromLatin1(cNetCheckUpdateInfoTitle));
        gStartNetCheck(encUpdateInfo, true);
    });
    handle("actHelpKALVORABugList", [] {
        gCloseNetCheckWindow(QString::fromLatin1(cNetCheckErrorListTitle));
        gStartNetCheck(encKnownErrors, true);
    });
    handle("actHelpInfo", [this] {
        TfrmSplash info(this, true);
        info.ShowModal();
    });
}

void TfrmKALVORAMain::HelpShellOpen(int aMessage) { gShellOpen(gLoadMessage(aMessage, 30000)); }

QString TfrmKALVORAMain::ApplicationTitle() const
{
    // Example: a title message " Tool " and full version "2.0" give "Tool v2.0".
    return QStringLiteral("%1 v%2").arg(gLoadMessage(4, 0).trimmed(), gGetFullVersion());
}

void TfrmKALVORAMain::SetCaptionandPanels()
{
    QString caption = ApplicationTitle();
    const TKVProjectState &state = gProject().State();
    if (state.ProjectOpen()) {
        // Example: project file "C:/p/plan.xlsx", user text "User" and role name "Editor" give
        // "<title> - plan.xlsx (User: Editor)", with message 11 of base 30000 appended in
        // read-only mode.
        caption += QStringLiteral(" - ") + QFileInfo(state.ProjectFileName).fileName() + QStringLiteral(" (") +
                   state.UserText + QStringLiteral(": ") + gRoleName(state.CurrentRole) + QStringLiteral(")");
        if (state.ReadOnlyMode)
            caption += gLoadMessage(11, 30000);
    }
    setWindowTitle(caption);
    SetWorkingDirectoryInGUI(state.ProjectFolder);
    // Without a project, panels 1 and 2 are emptied; panel 0 still shows the project folder, even
    // when it is empty.
    if (!state.ProjectOpen()) {
        SetStatusPanel(1, QString());
        SetStatusPanel(2, QString());
    }
}

void TfrmKALVORAMain::SetStatusPanel(int aPanel, const QString &aText)
{
    // Out-of-range panel numbers change no label; panel 0's text is also the status bar's tool
    // tip, so a long folder path can be read in full.
    if (aPanel >= 0 && aPanel < FStatusPanels.size())
        FStatusPanels.at(aPanel)->setText(aText);
    if (aPanel == 0)
        FStatusBar->setToolTip(aText);
}

QString TfrmKALVORAMain::StatusPanelText(int aPanel) const
{
    return aPanel >= 0 && aPanel < FStatusPanels.size() ? FStatusPanels.at(aPanel)->text() : QString();
}

void TfrmKALVORAMain::SetWorkingDirectoryInGUI(const QString &aFolder)
{
    SetStatusPanel(0, QDir::toNativeSeparators(aFolder));
}

void TfrmKALVORAMain::SetClipboardInGUI(const QString &aText) { SetStatusPanel(3, gLoadMessage(25, 30000) + aText); }

void TfrmKALVORAMain::SetGridChangedInGUI(bool aChanged)
{
    // Without an open project the panel is emptied whatever aChanged says; otherwise it shows
    // message 6 or 7 of base 30000.
    SetStatusPanel(1, gProject().IsOpen() ? gLoadMessage(aChanged ? 6 : 7, 30000) : QString());
}

void TfrmKALVORAMain::ResetGridChangedInGUI() { SetGridChangedInGUI(false); }

QString TfrmKALVORAMain::StartPageLanguage(const QString &aLanguageFileName)
{
    // Example: "language\Lang_EN.Lng" becomes "Lang_EN.Lng" once backslashes are slashes, contains
    // "_EN" and gives "EN"; "DE" is tested first, and a name holding neither code gives "DE".
    const QString name = QFileInfo(QString(aLanguageFileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    for (const char *code : {"DE", "EN"})
        if (name.contains(QLatin1Char('_') + QLatin1String(code)))
            return QString::fromLatin1(code);
    return QStringLiteral("DE");
}

void TfrmKALVORAMain::ReloadStartPage()
{
    const QString lngFile = gReadRegString(QStringLiteral("lang"), QStringLiteral("LngFile"),
                                           QStringLiteral("language\\Lang_DE.Lng"), true);
    // The registry language file picks ReadMe_DE.html or ReadMe_EN.html in the program folder; a
    // file that cannot be opened throws EKVError, and the page keeps its old content.
    const QString file = gGetProgramFolder() + QStringLiteral("ReadMe_") + StartPageLanguage(lngFile) +
                         QStringLiteral(".html");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EKVError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(file), f.errorString()));
    FStartPage->setSearchPaths({gGetProgramFolder()});
    FStartPage->setHtml(QString::fromUtf8(f.readAll()));
}

bool TfrmKALVORAMain::StartPageVisible() const { return FClient->currentWidget() == FStartPage; }

TQELAdvTabSheet *TfrmKALVORAMain::TabSheet(int aIndex) const
{
    return qobject_cast<TQELAdvTabSheet *>(FPageControl->widget(aIndex));
}

int TfrmKALVORAMain::TabCount() const { return FPageControl->count(); }

void TfrmKALVORAMain::ShowAllFormsInPageControl() { FClient->setCurrentWidget(FPageControl); }

void TfrmKALVORAMain::CloseGUI()
{
    EnableControls(ectrlsTablesClosed);
    EnableControls(ectrlsClosed);
    FClient->setCurrentWidget(FStartPage);
    // The tabs show their design captions again, every one of them.
    for (int i = 0; i < TabCount() && i < int(std::size(cTabs)); ++i) {
        TabSheet(i)->SetCaption(QString::fromUtf8(cTabs[i].Caption));
        FPageControl->setTabVisible(i, true);
    }
    ResetGridChangedInGUI();
}

QRect TfrmKALVORAMain::DefaultPlacement() const
{
    // 1010 x 800, centred on the screen.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen a 1280 by 1024 area is assumed, which puts the top-left corner at (135,
    // 112).
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    QRect r(0, 0, 1010, 800);
    r.moveCenter(area.center());
    return r;
}

void TfrmKALVORAMain::AfterFormShow()
{
    SetCaptionandPanels();
    gRunAndReport([this] { ReloadStartPage(); });
    if (gCfgMgr().EnableWebCheckOnStartup) {
        gStartNetCheck(encKnownErrors, false);
        gStartNetCheck(encUpdateInfo, false);
    }
    if (!gStartupSplashShown && !gCfgMgr().GetHideStartupSplash()) {
        gStartupSplashShown = true;
        TfrmSplash splash(this, false);
        // The quit request closes this window, its net-check windows and then the event loop.
        connect(&splash, &TfrmSplash::QuitRequested, this, [this] {
            close();
            CloseNetCheckWindows();
            QCoreApplication::quit();
        });
        splash.ShowModal();
    }
}

void TfrmKALVORAMain::CloseNetCheckWindows()
{
    gCloseNetCheckWindow(QString::fromLatin1(cNetCheckErrorListTitle));
    gCloseNetCheckWindow(QString::fromLatin1(cNetCheckUpdateInfoTitle));
}

void TfrmKALVORAMain::closeEvent(QCloseEvent *aEvent)
{
    if (FFormReport)
        FFormReport->close();
    // Form state is saved before the save question, so it is kept even when the close is
    // cancelled.
    SaveFormState();
    // The open project closes with the save question; Cancel keeps the
    // window open.
    if (gProject().IsOpen() && !gProject().FatalProjectClosePending()) {
        // cancelled starts true, so if the lambda is left by an exception before the flag is read,
        // the event is ignored and the window stays open.
        bool cancelled = true;
        gRunAndReport([this, &cancelled] {
            CloseCurrentFile(true);
            cancelled = gProject().State().CloseCancelled;
            if (!cancelled)
                FreeAndNilAllSubForms();
        });
        if (cancelled) {
            aEvent->ignore();
            return;
        }
    }
    CloseNetCheckWindows();
    TFormKALVORAAbs::closeEvent(aEvent);
}

void TfrmKALVORAMain::ProjectDiscarded()
{
    // ExitPage is cleared first, so the next TabChanged has no previous table to exit.
    ExitPage = nullptr;
    CloseGUI();
    FreeAndNilAllSubForms();
    // Nobody is logged in any more: read mode only.
    ShowRoleInMenu(gProject().State().CurrentRole);
    CheckUserRole(this, gProject().State().CurrentRole);
    SetRolesOfUserInGUI(this);
    SetCaptionandPanels();
    Command(QStringLiteral("actExtrasLogin"))->setText(gLoadMessage(17011, 0));
    CloseNetCheckWindows();
    gRunAndReport([this] { ReloadStartPage(); });
}
