// The main window's part in a project's file life: open, save, save as,
// close, the recent files and restoring the shipped workbooks. The steps
// that need no window are those of the project (src/project/KVProjectFile).
#include "src/shell/FKALVORAMain.h"

#include "platform/workbook/KVXlsFile.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVFileReplace.h"
#include "src/common/KVGlobalFunc.h"
#include "src/engineering/ModuleLibraryFile.h"
#include "src/history/ProjectHistoryController.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectChecksum.h"
#include "src/project/KVProjectFile.h"
#include "src/project/KVRecentFiles.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/settings/KVFileDialogs.h"
#include "src/table/FKALVORATableAbs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>

namespace {

const char *const cProjectFilter = "KALVORA Project (*.xlsx)";
const char *const cSaveAsFilter = "KALVORA Projektdateien (*.xlsx);;Alle Dateien (*)";
const char *const cSaveAsTitle = "Aktuelle Projektdatei speichern unter";

// The wait cursor for the life of the object, however the operation ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor()
    {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
};

QString Shown(const QString &aPath) { return QDir::toNativeSeparators(aPath); }

bool SamePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Menu texts take "&" as the accelerator mark; a path shows it as it is.
QString MenuText(const QString &aPath) { return QString(aPath).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Copies a shipped file. The file the user may be replacing stays whole
// until the shipped one is complete beside it; the copy is the user's:
// writable, whatever the shipped file's permissions. False with the reason.
bool CopyShippedFile(const QString &aSource, const QString &aTarget, QString &aReason)
{
    QFile shipped(aSource);
    const QByteArray bytes = shipped.open(QIODevice::ReadOnly) ? shipped.readAll() : QByteArray();
    if (shipped.error() != QFileDevice::NoError) {
        aReason = shipped.errorString();
        return false;
    }
    return gWriteFileReplacing(aTarget, bytes, &aReason);
}

// The user's documents folder (his home where there is none).
QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// aName in aFolder, or, when a file of that name is there, the first free
// "name (2).ext", "name (3).ext", ...
QString FreeFileName(const QString &aFolder, const QString &aName)
{
    const QFileInfo name(aName);
    QString candidate = aName;
    for (int n = 2; QFileInfo::exists(aFolder + candidate); ++n)
        candidate = QStringLiteral("%1 (%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix());
    return candidate;
}

} // namespace

void TfrmKALVORAMain::ConnectFileCommands()
{
    auto handle = [this](const char *aName, std::function<void()> aHandler) {
        QAction *a = Command(QString::fromLatin1(aName));
        if (aHandler)
            connect(a, &QAction::triggered, this, [aHandler] { gRunAndReport(aHandler); });
        FCommandsWithHandler.append(a);
        a->setEnabled(true);
    };
    handle("actFileOpen", [this] { FileOpenCommand(); });
    handle("actFileSave", [this] { FileSaveCommand(); });
    handle("actFileSaveAs", [this] { FileSaveAsCommand(); });
    handle("actFileClose", [this] { FileCloseCommand(); });
    handle("actRestoreExampleFile", [this] { RestoreShippedFile(64); });
    handle("actRestoreTemplateFile", [this] { RestoreShippedFile(65); });
    // Submenu heads: no action of their own.
    handle("actDirRecentFiles", nullptr);
    handle("actDirRestore", nullptr);
    handle("actRecentFiles", [this] {
        const QString first = ListRecentFileActions.value(0)->data().toString();
        if (!first.isEmpty())
            OpenProjectFromCommand(first);
    });
    for (int i = 0; i < ListRecentFileActions.size(); ++i) {
        QAction *a = ListRecentFileActions.at(i);
        connect(a, &QAction::triggered, this, [this, i] { gRunAndReport([this, i] { OpenRecentFile(i); }); });
        FCommandsWithHandler.append(a);
        a->setEnabled(true);
    }
    LoadRecentFiles();
}

// ----- Recent files -----------------------------------------------------------------

void TfrmKALVORAMain::LoadRecentFiles()
{
    const QStringList files = gLoadRecentFiles();
    for (int i = 0; i < ListRecentFileActions.size(); ++i) {
        QAction *a = ListRecentFileActions.at(i);
        const QString file = files.value(i);
        a->setData(file);
        a->setText(MenuText(file));
        a->setVisible(!file.isEmpty());
    }
    Command(QStringLiteral("actRecentFiles"))->setToolTip(files.value(0));
}

void TfrmKALVORAMain::SaveRecentFiles(const QString &aFile)
{
    gSaveRecentFiles(aFile);
    LoadRecentFiles();
}

void TfrmKALVORAMain::OpenRecentFile(int aIndex)
{
    const QString file = ListRecentFileActions.value(aIndex)->data().toString();
    if (file.isEmpty())
        return;
    SaveRecentFiles(file);
    OpenProjectFromCommand(file);
}

// ----- Open ---------------------------------------------------------------------------

void TfrmKALVORAMain::FileOpenCommand()
{
    TKVFileDialogRequest request;
    request.Folder = OpenDialogFolder();
    request.Filter = QString::fromLatin1(cProjectFilter);
    request.Title = Command(QStringLiteral("actFileOpen"))->text().remove(QLatin1Char('&'));
    const QString file = gRunFileDialog(request, this);
    if (file.isEmpty())
        return;
    FOpenDialogFolder = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(file)) {
        gShowWarning(gLoadMessage(15, 30000, {Shown(file)}));
        return;
    }
    SaveRecentFiles(QFileInfo(file).absoluteFilePath());
    OpenProjectFromCommand(file);
}

QString TfrmKALVORAMain::OpenDialogFolder() const
{
    // The project's folder while one is open, else where the user worked
    // last in this run, else the folder of the most recent project; the
    // program's own folder is no place for projects.
    const QString project = gProject().State().ProjectFolder;
    if (!project.isEmpty())
        return project;
    if (!FOpenDialogFolder.isEmpty() && QFileInfo(FOpenDialogFolder).isDir())
        return FOpenDialogFolder;
    const QString recent = gLoadRecentFiles().value(0);
    if (!recent.isEmpty() && QFileInfo(QFileInfo(recent).absolutePath()).isDir())
        return QFileInfo(recent).absolutePath();
    return DocumentsFolder();
}

void TfrmKALVORAMain::OpenProjectFromCommand(const QString &aFile)
{
    try {
        FileOpen(aFile);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        // Half an open project must not stay: closed without saving.
        gProject().RequestProjectCloseAfterError(QString::fromUtf8(e.what()));
    }
    update();
}

// The main window's part in the project's open sequence: caption, status
// panels, command states, role commands, tabs and phase.
class TfrmKALVORAMain::TOpenHost : public TKVProjectOpenHost {
public:
    explicit TOpenHost(TfrmKALVORAMain &aMain) : FMain(aMain) {}
    void FileSetUp() override
    {
        FMain.FOpenDialogFolder = gProject().State().ProjectFolder;
        FMain.SetCaptionandPanels();
    }
    void SettingsRead() override
    {
        FMain.ApplyKVIniPropertiesToGUI();
        FMain.ReadFBIniFile();
        FMain.EnableControls(ectrlsOpened);
    }
    void TableWindowsCreated() override
    {
        FMain.ShowRoleInMenu(gProject().State().CurrentRole);
        FMain.CheckUserRole(&FMain, gProject().State().CurrentRole);
        FMain.SetRolesOfUserInGUI(&FMain);
        FMain.EnableControls(ectrlsOpened);
    }
    void TablesOpened() override { FMain.ShowOpenedTables(); }
    void Opened() override { FMain.UpdateUndoRedoState(); }

private:
    TfrmKALVORAMain &FMain;
};

void TfrmKALVORAMain::FileOpen(const QString &aFile)
{
    TKVProject &project = gProject();
    if (!QFileInfo::exists(aFile)) {
        gShowWarning(gLoadMessage(15, 30000, {Shown(aFile)}));
        return;
    }
    project.State().UserText = gLoadMessage(17013, 0);
    if (gCfgMgr().SaveAndRestoreFormProperty)
        SaveFormState();
    TWaitCursor wait;

    TOpenHost host(*this);
    gOpenProjectFile(aFile, this, host);
    ResetGridChangedInGUI();
    SetCaptionandPanels();
}

void TfrmKALVORAMain::ShowOpenedTables()
{
    // The tabs of the tables that belong to the chosen phase.
    SetPhase(this, gProject().State().CurrentPhase);
    ResetGridChangedInGUI();
    EnableControls(ectrlsTablesOpened);
    ShowEditIndicationOfAllTables();
    ShowAllFormsInPageControl();
    if (FPageControl->currentIndex() != 0)
        FPageControl->setCurrentIndex(0);
    else
        TabChanged(0);
}

void TfrmKALVORAMain::FreeAndNilAllSubForms()
{
    ExitPage = nullptr;
    gProject().FreeTableWindows();
}

void TfrmKALVORAMain::ApplyKVIniPropertiesToGUI()
{
    const TKVIniMgr &ini = gKVIniMgr();
    const QString file = Shown(ini.GetIniFullFilename());
    const int message = ini.IsReadingError() ? 22 : ini.GetIsIniFileExists() ? 20 : 21;
    SetStatusPanel(2, gLoadMessage(message, 30000, {file}));
}

void TfrmKALVORAMain::ReadFBIniFile()
{
    gProject().SetModuleDefinitions(gReadFBIniFile(gProject().State().ProjectFolder));
}

// ----- Save ---------------------------------------------------------------------------

bool TfrmKALVORAMain::SaveAllTablesToXLSFile(bool aSetFileName)
{
    EnableControls(ectrlsStartSaving);
    bool saved = false;
    try {
        TWaitCursor wait;
        saved = gSaveAllTablesToXLSFile(aSetFileName);
    } catch (...) {
        EnableControls(ectrlsEndSaving);
        throw;
    }
    EnableControls(ectrlsEndSaving);
    UpdateUndoRedoState();
    return saved;
}

void TfrmKALVORAMain::FileSaveCommand()
{
    const TKVProjectState &state = gProject().State();
    if (state.ReadOnlyMode) {
        // Saying why is not enough: the way to keep the work is another file.
        // A line break as the catalog's texts have it: CR LF.
        if (gMessageDlgDef(gLoadMessage(2, 30000, {Shown(state.ProjectFileName)}) + QStringLiteral("\r\n") +
                               gLoadMessage(161, 30000),
                           mtWarning, gBtns(mbYes, mbNo), this, 0, mbYes) == mrYes)
            FileSaveAsCommand();
        return;
    }
    SaveAllTablesToXLSFile(false);
}

void TfrmKALVORAMain::ConnectReadOnlySaveKey()
{
    // Save is off in a project opened read-only, and a disabled command
    // takes no key: the key itself then says why and offers Save As.
    QAction *save = Command(QStringLiteral("actFileSave"));
    auto *key = new QShortcut(save->shortcut(), this);
    key->setObjectName(QStringLiteral("scReadOnlySave"));
    key->setContext(Qt::WindowShortcut);
    key->setEnabled(!save->isEnabled());
    connect(save, &QAction::enabledChanged, key, [key](bool aEnabled) { key->setEnabled(!aEnabled); });
    connect(key, &QShortcut::activated, this, [this] {
        if (gProject().State().ProjectOpen() && gProject().State().ReadOnlyMode)
            gRunAndReport([this] { FileSaveCommand(); });
    });
}

void TfrmKALVORAMain::FileSaveAsCommand()
{
    TKVProject &project = gProject();
    const QString oldFile = project.FileName();
    TKVFileDialogRequest request;
    request.Save = true;
    request.Title = QString::fromUtf8(cSaveAsTitle);
    request.Filter = QString::fromUtf8(cSaveAsFilter);
    request.DefaultSuffix = QStringLiteral("xlsx");
    request.Folder = project.State().ProjectFolder;
    request.FileName = QFileInfo(oldFile).fileName();
    QString chosen = gRunFileDialog(request, this);
    if (chosen.isEmpty())
        return;
    chosen = QFileInfo(chosen).absoluteFilePath();
    if (QFileInfo::exists(chosen) &&
        !gAskOkCancel(gLoadMessage(16, 30000, {Shown(chosen)}), this, mbCancel))
        return;

    if (SamePath(chosen, oldFile)) {
        if (project.State().ReadOnlyMode) {
            gShowWarning(gLoadMessage(2, 30000, {Shown(oldFile)}));
        } else if (SaveAllTablesToXLSFile(false)) {
            gShowInfo(gLoadMessage(18, 30000, {Shown(oldFile)}));
        }
        return;
    }

    const QString oldFolder = QFileInfo(oldFile).absolutePath() + QLatin1Char('/');
    // The settings file and the module library travel with the project.
    const QStringList carried = {QFileInfo(gKVIniMgr().GetIniFullFilename()).fileName(),
                                 QFileInfo(gModuleLibraryFileName(oldFolder)).fileName()};
    QList<bool> existed;
    for (const QString &f : carried)
        existed << QFileInfo::exists(oldFolder + f);

    // The lock and owner files of the old file stay until the new file is
    // written (the save moves them): a failed write, or a new file that can
    // only be opened read-only, must not leave the project unguarded.
    SaveRecentFiles(chosen);
    gFileSetup(chosen);
    FOpenDialogFolder = project.State().ProjectFolder;
    const QString newFolder = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
    for (int i = 0; i < carried.size(); ++i) {
        if (!existed.at(i) || QFileInfo::exists(newFolder + carried.at(i)))
            continue;
        if (gAskYesNo(gLoadMessage(62, 30000, {carried.at(i), Shown(newFolder)}), this, mbYes)) {
            QFile::remove(newFolder + carried.at(i));
            QFile::copy(oldFolder + carried.at(i), newFolder + carried.at(i));
        }
    }
    gReadProjectSettings();
    ApplyKVIniPropertiesToGUI();
    ReadFBIniFile();
    SetCaptionandPanels();

    if (project.State().ReadOnlyMode) {
        gShowWarning(gLoadMessage(2, 30000, {Shown(chosen)}));
        return;
    }
    if (!SaveAllTablesToXLSFile(true) || project.FatalProjectClosePending())
        return;
    // A project that came from a file opened read-only holds no marker
    // files the save could move: the new file is guarded like any opened one.
    if (!project.HoldsMarkerFiles()) {
        const QString failed = gCreateLockAndOwnerFiles();
        if (!failed.isEmpty()) {
            project.RequestProjectCloseAfterError(gLoadMessage(7411, 30000, {Shown(failed)}));
            return;
        }
    }
    EnableControls(ectrlsSavedAs);
    gShowInfo(gLoadMessage(17, 30000, {Shown(chosen)}));
}

// ----- Close --------------------------------------------------------------------------

int TfrmKALVORAMain::FileCloseDialog(bool aWithCancel)
{
    const TMsgDlgButtons buttons = aWithCancel ? gBtns(mbYes, mbNo, mbCancel) : gBtns(mbYes, mbNo);
    return gMessageDlgDef(gLoadMessage(19, 30000, {Shown(gProjectFileName())}), mtConfirmation, buttons, this, 0,
                          mbYes);
}

void TfrmKALVORAMain::CloseCurrentFile(bool aWindowClosing)
{
    TKVProject &project = gProject();
    TKVProjectState &state = project.State();
    state.CloseCancelled = false;
    // Text still in a cell editor is the user's change like any other: it
    // goes into the table before the changed marks are asked.
    if (project.IsOpen())
        project.History().CompletePendingChanges();
    int answer = mrNo;
    if (gIsAnyGridChanged()) {
        if (!state.ReadOnlyMode)
            answer = FileCloseDialog(aWindowClosing);
        else
            // Changes in a read-only project can only go into another file;
            // they are never dropped without the user's word.
            answer = gMessageDlgDef(gLoadMessage(162, 30000, {Shown(state.ProjectFileName)}), mtConfirmation,
                                    gBtns(mbYes, mbNo, mbCancel), this, 0, mbYes);
    }
    if (answer == mrCancel) {
        state.CloseCancelled = true;
        return;
    }
    if (answer == mrYes && state.ReadOnlyMode) {
        FileSaveAsCommand();
        if (gIsAnyGridChanged() || gProject().State().ReadOnlyMode)
            state.CloseCancelled = true;
    } else if (answer == mrYes) {
        if (state.CurrentRole == cRoleNumberReadOnly) {
            state.CloseCancelled = true;
            gShowWarning(gLoadMessage(67, 30000, {Shown(state.ProjectFileName)}));
        } else if (Command(QStringLiteral("actFileSave"))->isEnabled()) {
            // A project that cannot be written stays open with its changes.
            if (!SaveAllTablesToXLSFile(false))
                state.CloseCancelled = true;
        } else {
            FileSaveAsCommand();
            if (gIsAnyGridChanged())
                state.CloseCancelled = true;
        }
    }
    if (state.CloseCancelled)
        return;

    project.History().Stop();
    state.UserText = gLoadMessage(17013, 0);
    project.CloseOpenedCurrentFile();
    state.ProjectFileName.clear();
    state.ProjectFolder.clear();
    state.BackupFileName.clear();
    state.ReadOnlyMode = false;
    state.TablesUpdatedWhileLoading = false;
    state.PasswordPrompt = false;
    CloseGUI();
    // Nobody stays logged in to a closed project: read mode only.
    state.LoggedIn = false;
    state.AdminLoggedIn = false;
    state.AdminSettingsUnsaved = false;
    state.UserName.clear();
    state.UserCompany.clear();
    state.AdminName.clear();
    state.CurrentRole = cRoleNumberReadOnly;
    state.RoleMask = cRoleMaskReadOnly;
    ShowRoleInMenu(state.CurrentRole);
    CheckUserRole(this, state.CurrentRole);
    SetRolesOfUserInGUI(this);
    gSetActiveTable(nullptr);
    SetCaptionandPanels();
    gRunAndReport([this] { ReloadStartPage(); });
}

void TfrmKALVORAMain::FileCloseCommand()
{
    CloseCurrentFile(false);
    if (gProject().State().CloseCancelled)
        return;
    FreeAndNilAllSubForms();
    gProject().NewWorkbook();
    Command(QStringLiteral("actExtrasLogin"))->setText(gLoadMessage(17011, 0));
}

// ----- Restore ------------------------------------------------------------------------

void TfrmKALVORAMain::RestoreShippedFile(int aNameMessage)
{
    const QString name = gLoadMessage(aNameMessage, 30000).trimmed();
    const QString programFolder = gGetProgramFolder();
    const QString source = programFolder + name;
    if (!QFileInfo::exists(source)) {
        gShowWarning(gLoadMessage(63, 30000, {Shown(source)}));
        return;
    }
    // The copy is the user's own work: it belongs where he keeps his
    // projects, never over the shipped file in the program's folder, and
    // under a name that replaces nothing unasked.
    QString folder = OpenDialogFolder();
    if (SamePath(folder, programFolder))
        folder = DocumentsFolder();
    folder = QDir(folder).absolutePath() + QLatin1Char('/');
    TKVFileDialogRequest request;
    request.Save = true;
    request.Title = Command(QStringLiteral("actDirRestore"))->text().remove(QLatin1Char('&'));
    request.Filter = QString::fromUtf8(cSaveAsFilter);
    request.DefaultSuffix = QStringLiteral("xlsx");
    request.Folder = folder;
    request.FileName = folder + FreeFileName(folder, name);
    QString target = gRunFileDialog(request, this);
    if (target.isEmpty())
        return;
    target = QFileInfo(target).absoluteFilePath();
    if (QFileInfo::exists(target) && !gAskOkCancel(gLoadMessage(16, 30000, {Shown(target)}), this, mbCancel))
        return;
    if (QString reason; !CopyShippedFile(source, target, reason))
        throw EKVError(gLoadMessage(52, 30000, {Shown(source), Shown(target), reason}));
    CopyShippedModuleLibrary(programFolder, QFileInfo(target).absolutePath() + QLatin1Char('/'));

    if (!gAskYesNo(gLoadMessage(160, 30000, {Shown(target)}), this, mbYes))
        return;
    if (gProject().IsOpen()) {
        FileCloseCommand();
        if (gProject().IsOpen())
            return;
    }
    SaveRecentFiles(target);
    OpenProjectFromCommand(target);
}

void TfrmKALVORAMain::CopyShippedModuleLibrary(const QString &aProgramFolder, const QString &aTargetFolder)
{
    // The shipped workbooks name function blocks of the shipped library;
    // a library the user keeps in that folder already is his and stays.
    const QString library = gModuleLibraryFileName(aProgramFolder);
    const QString copy = gModuleLibraryFileName(aTargetFolder);
    if (!QFileInfo::exists(library) || QFileInfo::exists(copy) || SamePath(library, copy))
        return;
    if (QString reason; !CopyShippedFile(library, copy, reason))
        gShowWarning(gLoadMessage(52, 30000, {Shown(library), Shown(copy), reason}));
}
