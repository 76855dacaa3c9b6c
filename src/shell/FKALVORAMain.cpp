#include "src/shell/FKALVORAMain.h"

#include "platform/workbook/KVXlsFile.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelcomponents/src/QELGlobalFont.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/Configurator/KVRegistry.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FSplash.h"
#include "src/shell/KVApplication.h"
#include "src/shell/KVExternalLaunch.h"
#include "src/table/FKALVORATableAbs.h"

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
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

namespace {

TfrmKALVORAMain *gMainWindowInstance = nullptr;
bool gStartupSplashShown = false;

// The tabs of the project tables, in order, with their design captions.
const struct {
    const char *Name;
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

constexpr int cStatusPanelCount = 5;
constexpr int cRecentFileCount = 20;

} // namespace

TfrmKALVORAMain *gMainWindow() { return gMainWindowInstance; }

QString gProjectFileName() { return gMainWindowInstance ? gMainWindowInstance->State().ProjectFileName : QString(); }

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

    // Names of rights, phases and roles, loaded once.
    LoadCatalogNames();

    // Program's font on menus; the window is not a table of its own.
    const TQELGlobalFontSettings &g = gGlobalFontSettings();
    FMenuBar->setFont(gApplyFontOverride(FMenuBar->font(), g.FontName, g.FontSize, g.FontOffset));

    CreateCommands();
    CreateMenus();
    CreateToolBar();
    ConnectHandlers();

    NewWorkbook();
    FState.CurrentRole = cRoleNumberReadOnly;
    FState.RoleMask = cRoleMaskReadOnly;
    FState.CurrentPhase = epExpert;
    FState.UserText = gLoadMessage(17013, 0);
    Command(QStringLiteral("actRoleReadOnly"))->setChecked(true);
    Command(QStringLiteral("actPhaseAll"))->setChecked(true);
    EnableControls(ectrlsDefault);

    // The recent-files submenu must hold exactly its twenty commands.
    QMenu *recent = Menu(QStringLiteral("mnuRecentFiles"));
    if (!recent || recent->actions().size() != cRecentFileCount || ListRecentFileActions.size() != cRecentFileCount)
        throw EKVError(QStringLiteral("Error, the recent-files menu must hold exactly %1 items.").arg(cRecentFileCount));

    FReportIsShowing = false;
    SetEnableAfterFormShow(true);

    if (gCfgMgr().RestoreDefaultFormProperty) {
        gCfgMgr().RestoreDefaultFormProperty = false;
        gDeleteRegKey(QStringLiteral("Forms"));
    }

    SetupComponents();
    resize(DefaultPlacement().size());
    move(DefaultPlacement().topLeft());
    LoadFormState();
    SetCaptionandPanels();
}

TfrmKALVORAMain::~TfrmKALVORAMain()
{
    if (gMainWindowInstance == this)
        gMainWindowInstance = nullptr;
    if (gGetDefaultDialogOwner() == this)
        gSetDefaultDialogOwner(nullptr);
}

void TfrmKALVORAMain::CreateTabs()
{
    FPageControl = new QTabWidget(FClient);
    FPageControl->setObjectName(QStringLiteral("pgcMain"));
    for (const auto &t : cTabs) {
        auto *sheet = new TQELAdvTabSheet(QString::fromLatin1(t.Name), QString::fromUtf8(t.Caption), FPageControl);
        FPageControl->addTab(sheet, sheet->Caption());
        connect(sheet, &TQELAdvTabSheet::CaptionChanged, this, [this, sheet](const QString &aCaption) {
            FPageControl->setTabText(FPageControl->indexOf(sheet), aCaption);
        });
    }
    ExitPage = TabSheet(0);
    connect(FPageControl, &QTabWidget::currentChanged, this, [this](int aIndex) { TabChanged(aIndex); });
    FClient->addWidget(FPageControl);
}

void TfrmKALVORAMain::TabChanged(int aIndex)
{
    // Tab changes are always allowed: the table left is told so, the new one
    // becomes the active table and is entered.
    if (auto *left = ExitPage ? qobject_cast<TFormKALVORATableAbs *>(ExitPage->OperatorWindow()) : nullptr)
        gRunAndReport([left] { left->ExitForm(); });
    ExitPage = TabSheet(aIndex);
    auto *entered = ExitPage ? qobject_cast<TFormKALVORATableAbs *>(ExitPage->OperatorWindow()) : nullptr;
    gSetActiveTable(entered);
    if (entered)
        gRunAndReport([entered] { entered->EnterForm(entered); });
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

void TfrmKALVORAMain::LoadCatalogNames()
{
    FRightNames.clear();
    for (int r = 0; r < cAccessRightCount; ++r)
        FRightNames << gLoadMessage(r + 1, 110000);
    FPhaseNames = QStringList{QString()};
    for (int p = 1; p <= cPhaseCount; ++p)
        FPhaseNames << gLoadMessage(p, 90000);
    FRoleNames = QStringList{QString()};
    for (int r = 1; r <= cRoleCount; ++r)
        FRoleNames << gLoadMessage(r, 100000);
}

void TfrmKALVORAMain::NewWorkbook() { FWorkbook = std::make_unique<TXlsFile>(); }

QStringList TfrmKALVORAMain::ProjectWorksheetNames() const
{
    QStringList names;
    if (FState.ProjectOpen())
        for (int i = 1; i <= FWorkbook->SheetCount(); ++i)
            names << QString::fromStdString(FWorkbook->SheetName(i));
    return names;
}

QString TfrmKALVORAMain::RoleName(int aRoleNumber) const
{
    return aRoleNumber >= 1 && aRoleNumber < FRoleNames.size() ? FRoleNames.at(aRoleNumber) : QString();
}

QString TfrmKALVORAMain::PhaseName(int aPhase) const
{
    return aPhase >= 1 && aPhase < FPhaseNames.size() ? FPhaseNames.at(aPhase) : QString();
}

QString TfrmKALVORAMain::AccessRightName(int aRight) const
{
    return aRight >= 0 && aRight < FRightNames.size() ? FRightNames.at(aRight) : QString();
}

void TfrmKALVORAMain::ConnectHandlers()
{
    auto handle = [this](const char *aName, std::function<void()> aHandler) {
        QAction *a = Command(QString::fromLatin1(aName));
        connect(a, &QAction::triggered, this, [aHandler] { gRunAndReport(aHandler); });
        FCommandsWithHandler.append(a);
        a->setEnabled(true);
    };
    handle("actFileExit", [this] { close(); });
    handle("actToolBar", [this] {
        FToolBar->setVisible(!FToolBar->isVisible());
        Command(QStringLiteral("actToolBar"))->setChecked(!FToolBar->isHidden());
    });
    handle("actStatusBar", [this] {
        FStatusBar->setVisible(!FStatusBar->isVisible());
        Command(QStringLiteral("actStatusBar"))->setChecked(!FStatusBar->isHidden());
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
    return QStringLiteral("%1 v%2").arg(gLoadMessage(4, 0).trimmed(), gGetFullVersion());
}

void TfrmKALVORAMain::SetCaptionandPanels()
{
    QString caption = ApplicationTitle();
    if (FState.ProjectOpen()) {
        caption += QStringLiteral(" - ") + QFileInfo(FState.ProjectFileName).fileName() + QStringLiteral(" (") +
                   FState.UserText + QStringLiteral(": ") + RoleName(FState.CurrentRole) + QStringLiteral(")");
        if (FState.ReadOnlyMode)
            caption += gLoadMessage(11, 30000);
    }
    setWindowTitle(caption);
    SetWorkingDirectoryInGUI(FState.ProjectFolder);
    if (!FState.ProjectOpen()) {
        SetStatusPanel(1, QString());
        SetStatusPanel(2, QString());
    }
}

void TfrmKALVORAMain::SetStatusPanel(int aPanel, const QString &aText)
{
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
    SetStatusPanel(1, FState.ProjectOpen() ? gLoadMessage(aChanged ? 6 : 7, 30000) : QString());
}

void TfrmKALVORAMain::ResetGridChangedInGUI() { SetGridChangedInGUI(false); }

QString TfrmKALVORAMain::StartPageLanguage(const QString &aLanguageFileName)
{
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
}

QRect TfrmKALVORAMain::DefaultPlacement() const
{
    // 1010 x 800, centred on the screen.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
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
    SaveFormState();
    CloseNetCheckWindows();
    TFormKALVORAAbs::closeEvent(aEvent);
}

void TfrmKALVORAMain::RequestProjectCloseAfterError(const QString &aMessage)
{
    if (FFatalProjectClosePending)
        return;
    FFatalProjectErrorMessage = aMessage;
    FFatalProjectClosePending = true;
    // Runs once the failing operation has unwound back to the event loop.
    QMetaObject::invokeMethod(this, [this] { DoFatalProjectClose(); }, Qt::QueuedConnection);
}

void TfrmKALVORAMain::DoFatalProjectClose()
{
    const QString text = FFatalProjectErrorMessage.isEmpty()
                             ? QString()
                             : FFatalProjectErrorMessage + QStringLiteral("\r\n\r\n");
    QString failure;
    try {
        DiscardProject();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty())
        gShowError(text + gLoadMessage(7410, 30000));
    else
        gShowError(text + gLoadMessage(7412, 30000, {failure}));
    FFatalProjectClosePending = false;
    FFatalProjectErrorMessage.clear();
}

void TfrmKALVORAMain::DiscardProject()
{
    const QString lockFile = FState.LockFileName;
    const QString ownerFile = FState.OwnerFileName;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (!lockFile.isEmpty())
        QFile::remove(lockFile);
    if (!ownerFile.isEmpty())
        QFile::remove(ownerFile);

    // Everything known about the project goes; only the chosen phase stays.
    const int phase = FState.CurrentPhase;
    FState = TKVShellState();
    FState.CurrentPhase = phase;
    FState.UserText = gLoadMessage(17013, 0);
    ExitPage = nullptr;
    gSetActiveTable(nullptr);
    CloseGUI();
    NewWorkbook();
    SetCaptionandPanels();
    ReloadStartPage();
    Command(QStringLiteral("actExtrasLogin"))->setText(gLoadMessage(17011, 0));
    CloseNetCheckWindows();

    QStringList remaining;
    for (const QString &f : {lockFile, ownerFile})
        if (!f.isEmpty() && QFileInfo::exists(f))
            remaining << QDir::toNativeSeparators(f);
    if (!remaining.isEmpty())
        throw EKVError(QStringLiteral("These files could not be deleted:\r\n") + remaining.join(QStringLiteral("\r\n")));
}

void gFatalProjectError(const QString &aMessage)
{
    if (TfrmKALVORAMain *main = gMainWindow()) {
        main->RequestProjectCloseAfterError(aMessage);
        throw EAbort();
    }
    gShowError(aMessage.isEmpty() ? gLoadMessage(7404, 30000) : aMessage);
    QCoreApplication::exit(1);
    throw EAbort();
}
