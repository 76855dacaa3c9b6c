/*
 * Sets up, opens and saves the project file on disk. gFileSetup derives the companion names from
 * the project path, stores them in the project state and decides read-only mode. gOpenProjectFile
 * then runs its stages in a fixed order: settings, workbook, table windows, opening the tables,
 * checksum verification, marker files, change marks and history, calling the host between stages.
 * Saving writes every table into the workbook and renews the checksum; gReplaceProjectFile then
 * puts the bytes on disk through a saving file, a backup and a final rename. After a save under a
 * new name, the held lock and owner files are recreated beside the new file.
 */
#include "src/project/KVProjectFile.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVXlsFile.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVFileReplace.h"
#include "src/common/KVGlobalFunc.h"
#include "src/history/ProjectHistoryController.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectChecksum.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"
#include "src/table/FMaster.h"
#include "src/table/KVFooterLabels.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableWindowFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <filesystem>
#include <system_error>

namespace {

QString WithExtension(const QFileInfo &aFile, const char *aExtension)
{
    // Keeps the folder and the name without its last suffix: "D:/w/Plan.xlsx" with ".$xlsx.open"
    // gives "D:/w/Plan.$xlsx.open", and "a.b.xlsx" keeps "a.b".
    return aFile.absolutePath() + QLatin1Char('/') + aFile.completeBaseName() + QLatin1String(aExtension);
}

// The previous version becomes the backup without a moment in which the
// folder holds no complete backup: a second name for P (or, where the file
// system has none, a copy on the disk) is made under a name of its own and
// then takes the backup's name in one step. P itself is never touched.
void BackupCurrentFile(const TKVProjectFileNames &aNames)
{
    const std::filesystem::path project(aNames.ProjectFile.toStdU16String());
    const std::filesystem::path backup(aNames.BackupFile.toStdU16String());
    std::error_code ec;
    // A save killed after the backup took its name but before P did has
    // left P as the backup already.
    if (!QFileInfo::exists(aNames.ProjectFile) || std::filesystem::equivalent(project, backup, ec))
        return;
    // Left behind by a save that was killed before the rename.
    QFile::remove(aNames.NewBackupFile);
    std::filesystem::create_hard_link(project, std::filesystem::path(aNames.NewBackupFile.toStdU16String()), ec);
    if (ec) {
        QFile current(aNames.ProjectFile);
        const QByteArray bytes = current.open(QIODevice::ReadOnly) ? current.readAll() : QByteArray();
        // A read error, a short read or a failed write stops the backup with warning 51;
        // gReplaceProjectFile still goes on to replace the project file.
        if (current.error() != QFileDevice::NoError || bytes.size() != current.size() ||
            !gWriteFileSynced(aNames.NewBackupFile, bytes.constData(), bytes.size(), nullptr, aNames.ProjectFile)) {
            gShowWarning(gLoadMessage(51, 30000, {QDir::toNativeSeparators(aNames.ProjectFile),
                                                  QDir::toNativeSeparators(aNames.BackupFile)}));
            return;
        }
    }
    // If the rename fails, the stray new file is removed and warning 50 is shown.
    if (!gRenameReplacing(aNames.NewBackupFile, aNames.BackupFile)) {
        QFile::remove(aNames.NewBackupFile);
        gShowWarning(gLoadMessage(50, 30000, {QDir::toNativeSeparators(aNames.BackupFile)}));
    }
}

// The fixed cells show their standard colours again.
void ResetFixedCellColors(TFormKALVORATableAbs &aTable)
{
    TKVGridStore &grid = aTable.Grid();
    // Every cell is visited, but only those in a fixed row or fixed column are reset, so the cost
    // grows with rows times columns.
    for (int r = 0; r < grid.AllRowCount(); ++r)
        for (int c = 0; c < grid.AllColCount(); ++c)
            if (r < grid.FixedRows() || c < grid.FixedCols()) {
                grid.SetColors(c, r, clNone);
                grid.SetFontColors(c, r, clNone);
            }
}

} // namespace

TKVProjectFileNames gProjectFileNames(const QString &aProjectFile)
{
    // Example for "D:/w/Plan.xlsx": backup "D:/w/Plan.$xlsx.backup", lock "D:/w/Plan.$xlsx.open",
    // owner "D:/w/~$Plan.xlsx", saving "D:/w/Plan.$xlsx.saving", new backup
    // "D:/w/Plan.$xlsx.backup.new"; Folder ends with a slash.
    const QFileInfo info(aProjectFile);
    TKVProjectFileNames n;
    n.ProjectFile = info.absoluteFilePath();
    n.Folder = info.absolutePath() + QLatin1Char('/');
    n.BackupFile = WithExtension(info, ".$xlsx.backup");
    n.LockFile = WithExtension(info, ".$xlsx.open");
    n.OwnerFile = n.Folder + QStringLiteral("~$") + info.fileName();
    n.SavingFile = WithExtension(info, ".$xlsx.saving");
    n.NewBackupFile = WithExtension(info, ".$xlsx.backup.new");
    return n;
}

void gFileSetup(const QString &aProjectFile)
{
    TKVProject &project = gProject();
    const TKVProjectFileNames names = gProjectFileNames(aProjectFile);
    TKVProjectState &state = project.State();
    state.ProjectFileName = names.ProjectFile;
    state.ProjectFolder = QDir::toNativeSeparators(names.Folder);
    state.BackupFileName = names.BackupFile;
    state.LockFileName = names.LockFile;
    state.OwnerFileName = names.OwnerFile;
    gKVIniMgr().SetProjectFolder(state.ProjectFolder);

    const QString shownFile = QDir::toNativeSeparators(names.ProjectFile);
    // Reset on each setup so that a previous project's read-only mode does not carry over. A lock
    // file wins over an owner file, so only one of warnings 12 and 13 is shown.
    state.ReadOnlyMode = false;
    if (QFileInfo::exists(names.LockFile)) {
        state.ReadOnlyMode = true;
        gShowWarning(gLoadMessage(12, 30000, {shownFile, QDir::toNativeSeparators(names.LockFile)}));
    } else if (QFileInfo::exists(names.OwnerFile)) {
        state.ReadOnlyMode = true;
        gShowWarning(gLoadMessage(13, 30000, {shownFile}));
    }
    // The file's own write protection (the owner's write permission here),
    // whoever runs the program.
    const QFileInfo file(names.ProjectFile);
    // Checked apart from the markers, so warning 14 can follow warning 12 or 13.
    if (file.exists() && !(file.permissions() & QFileDevice::WriteOwner)) {
        state.ReadOnlyMode = true;
        gShowWarning(gLoadMessage(14, 30000, {shownFile}));
    }
}

QString gCreateLockAndOwnerFiles()
{
    TKVProject &project = gProject();
    const QString lockName = project.State().LockFileName;
    const QString ownerName = project.State().OwnerFileName;
    // NewOnly fails when the file already exists, so markers left by another session are never
    // taken over. The result names the file that could not be created, or is empty on success.
    auto lock = std::make_unique<QFile>(lockName);
    if (!lock->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return lockName;
    auto owner = std::make_unique<QFile>(ownerName);
    if (!owner->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // The lock file just created is removed again so that no lone lock file remains.
        lock->close();
        lock->remove();
        return ownerName;
    }
    project.SetMarkerHandles(std::move(lock), std::move(owner));
    project.State().LockFileName = lockName;
    project.State().OwnerFileName = ownerName;
    return QString();
}

QString gMoveLockAndOwnerFilesToProjectFile()
{
    TKVProject &project = gProject();
    const TKVProjectFileNames names = gProjectFileNames(project.FileName());
    // Nothing to do without held markers, or when they already belong to the current file name.
    // Otherwise the state points to the new file's markers and they are created; the held ones are
    // released only when both new ones have opened.
    if (!project.HoldsMarkerFiles() || project.HoldsMarkerFilesOf(names.LockFile))
        return QString();
    project.State().LockFileName = names.LockFile;
    project.State().OwnerFileName = names.OwnerFile;
    return gCreateLockAndOwnerFiles();
}

void gReadProjectSettings(bool aMayWrite)
{
    TKVIniMgr &ini = gKVIniMgr();
    const bool exists = ini.GetIsIniFileExists();
    // A missing file reads as the defaults: nothing of the project opened
    // before may carry over into this one.
    ini.ReadKVIniFile();
    // A file missing that still could not be read is one refused (a link
    // out of the folder): it is not created through the link either.
    if (exists || !aMayWrite || ini.IsReadingError())
        return;
    // Reached only for a file that was missing, read without error and may be written: it is
    // created when the configuration says so, otherwise warning 60 names the file and the folder.
    if (gCfgMgr().AutoCreateKVIniFile)
        ini.WriteKVIniFile();
    else
        gShowWarning(gLoadMessage(60, 30000, {ini.GetIniFilename(), gProject().State().ProjectFolder}));
}

void gCreateTableWindows(QObject *aSender)
{
    TKVProject &project = gProject();
    // The page counter advances for every definition on a tab, so the definitions on tabs must
    // come in the same order as the pages given to SetPages.
    int page = 0;
    for (const TKVTableDef &d : gTableDefinitions()) {
        const QString windowClass = QString::fromLatin1(d.WindowClass);
        if (d.OnTab) {
            TQELAdvTabSheet *sheet = project.Page(page++);
            // A page whose OperatorWindow is already set gets no second window.
            if (sheet && !sheet->OperatorWindow())
                gCreateTableWindow(windowClass, aSender, sheet, sheet);
            continue;
        }
        TfrmMasterTable *table = gCreateTableWindow(windowClass, aSender, nullptr, nullptr);
        // A definition whose window cannot be created is skipped. The others are owned by the
        // project, and the persons and documents windows are also remembered by key.
        if (!table)
            continue;
        project.AdoptStandaloneTable(table);
        if (QLatin1String(d.Key) == QLatin1String("persons"))
            project.SetPersonsTable(table);
        else if (QLatin1String(d.Key) == QLatin1String("documents"))
            project.SetDocumentsTable(table);
    }
}

void gOpenTables(QObject *aSender, TKVProjectOpenHost *aHost)
{
    TKVProject &project = gProject();
    const bool resetColors = gCfgMgr().ResetFixedCellColorOnLoad;
    auto open = [&](TFormKALVORATableAbs *aTable) {
        if (aHost)
            aHost->TableOpening(aTable);
        // Each table is announced to the host, cleared and opened, then optionally has its
        // fixed-cell colours reset, and finally has its footer labels fitted, in this order.
        aTable->ClearForm();
        aTable->OpenTable(aSender);
        if (resetColors)
            ResetFixedCellColors(*aTable);
        gFitFooterLabels(*aTable);
    };
    for (int i = 0; i < project.PageCount(); ++i) {
        TFormKALVORATableAbs *table = project.Table(i);
        if (!table)
            continue;
        if (TQELAdvTabSheet *page = project.Page(i))
            page->SetCaption(table->WorksheetName());
        open(table);
    }
    // Standalone tables other than persons and documents are adopted but not opened here.
    for (TFormKALVORATableAbs *t : {project.PersonsTable(), project.DocumentsTable()})
        if (t)
            open(t);
}

namespace {

// Switching the protocol on or off: pending edits are recorded under the old
// setting first, and a saved switch is itself recorded.
void InstallProtocolSettingEvents()
{
    TKVIniMgr &ini = gKVIniMgr();
    // Each open that starts the history assigns these callbacks again, replacing those of the
    // previous project.
    ini.FOnBeforeLoggingChange = [] { gProject().History().CompletePendingChanges(); };
    ini.FOnLoggingSaved = [](bool aOld, bool aNew) {
        TProjectHistoryController &history = gProject().History();
        if (IProjectProtocol *protocol = history.Protocol()) {
            protocol->RecordLoggingChange(aOld, aNew);
            emit history.Changed();
        }
    };
}

} // namespace

void gOpenProjectFile(const QString &aFile, QObject *aSender, TKVProjectOpenHost &aHost,
                      const TKVProjectOpenOptions &aOptions)
{
    TKVProject &project = gProject();
    // If the workbook cannot be read, EKVError leaves here after the file names, read-only mode
    // and settings have already been switched to aFile.
    gFileSetup(aFile);
    aHost.FileSetUp();
    gReadProjectSettings(aOptions.MayWriteSettings);
    aHost.SettingsRead();

    project.OpenWorkbook(aFile);
    project.Workbook().SetActiveSheet(1);

    gCreateTableWindows(aSender);
    // Nobody is logged in to a project just opened: read mode.
    project.State().CurrentRole = cRoleNumberReadOnly;
    project.State().RoleMask = cRoleMaskReadOnly;
    aHost.TableWindowsCreated();
    gOpenTables(aSender, &aHost);
    aHost.TablesOpened();
    // Verification comes after the tables are open, because the streams read each table through
    // its window.
    gVerifyProjectChecksum();

    // Markers are taken only when asked for and when the project is writable. A failure schedules
    // a close with message 7411, while the rest of the open still completes.
    if (aOptions.TakeOwnership && !project.State().ReadOnlyMode) {
        const QString failed = gCreateLockAndOwnerFiles();
        if (!failed.isEmpty())
            project.RequestProjectCloseAfterError(gLoadMessage(7411, 30000, {QDir::toNativeSeparators(failed)}));
    }
    // Change marks left by opening are cleared before the history starts.
    gResetChangedMarksAfterOpen();
    if (aOptions.UpgradeStoredForm)
        for (TFormKALVORATableAbs *t : project.Tables())
            t->UpgradeStoredForm();
    if (aOptions.StartHistory) {
        TProjectHistoryController &history = project.History();
        history.Stop();
        // The protocol table (the one table that offers a recorder) records
        // the steps of the others; the history leaves it out.
        for (TFormKALVORATableAbs *t : project.Tables())
            if (std::shared_ptr<IProjectProtocol> protocol = t->CreateProjectProtocol())
                history.SetProtocol(std::move(protocol));
        for (TFormKALVORATableAbs *t : project.Tables())
            history.AddTable(t);
        history.Start();
        InstallProtocolSettingEvents();
    }
    aHost.Opened();
}

void gResetChangedMarksAfterOpen()
{
    // Tables changed while loading keep their marks, so those changes still count as unsaved.
    if (gProject().State().TablesUpdatedWhileLoading)
        return;
    for (TFormKALVORATableAbs *t : gProject().Tables())
        t->ResetGridChanged();
}

bool gIsAnyGridChanged()
{
    for (const TFormKALVORATableAbs *t : gProject().Tables())
        if (t->GetGridChanged())
            return true;
    return false;
}

bool gReplaceProjectFile(const TKVProjectFileNames &aNames, const std::string &aBytes)
{
    // The new version is readable by exactly those who could read the old.
    if (!gWriteFileSynced(aNames.SavingFile, aBytes.data(), qint64(aBytes.size()), nullptr, aNames.ProjectFile))
        return false;
    // The backup is made only after the new bytes are on disk; a failed write leaves both the
    // project file and its backup untouched.
    BackupCurrentFile(aNames);
    // Backup problems only warn, and the rename still replaces the project file; if the rename
    // fails, the saving file is removed and the old project file remains.
    if (!gRenameReplacing(aNames.SavingFile, aNames.ProjectFile)) {
        QFile::remove(aNames.SavingFile);
        return false;
    }
    return true;
}

bool gSaveAllTablesToXLSFile(bool aSetFileName)
{
    TKVProject &project = gProject();
    TProjectHistoryController &history = project.History();
    // A failed save must not lose the knowledge of what is unsaved.
    QList<QPointer<TFormKALVORATableAbs>> changed;
    // Tables are held through QPointer, so a window deleted meanwhile is skipped when the marks
    // are restored.
    for (TFormKALVORATableAbs *t : project.Tables())
        if (t->GetGridChanged())
            changed.append(t);
    history.BeginExternalChange();
    bool saved = false;
    try {
        TFormKALVORATableAbs *projectTable = project.ProjectTable();
        // The project table and the loadable page are left out here; the project table is saved
        // only after its file name cell has been set.
        const int loadable = project.PageIndexOfName(QStringLiteral("tbsDynamicTab"));
        for (int i = 0; i < project.PageCount(); ++i)
            if (TFormKALVORATableAbs *t = project.Table(i); t && t != projectTable && i != loadable)
                t->SaveTableToXLSFile();
        if (TFormKALVORATableAbs *persons = project.PersonsTable()) {
            persons->SaveTableToXLSFile();
            // The persons worksheet gets its protection again after it is written.
            persons->SetWorksheetProtection(persons->WorksheetName());
        }
        if (TFormKALVORATableAbs *documents = project.DocumentsTable())
            documents->SaveTableToXLSFile();

        TKVProjectSheetFields fields(projectTable);
        if (aSetFileName)
            fields.SetFileName(QDir::toNativeSeparators(project.FileName()));
        if (projectTable)
            projectTable->SaveTableToXLSFile();
        // The checksum is renewed after the project table is written. A true result implies a
        // project table, and the forced save writes the new P5 into the worksheet without changing
        // the date.
        if (gRenewProjectChecksum())
            projectTable->ForcedSaveTableToXLSFileWithoutChangingDate();

        for (TFormKALVORATableAbs *t : project.Tables())
            t->SaveProjectExcel();
        const std::string bytes = project.Workbook().SaveToBytes();
        saved = gReplaceProjectFile(gProjectFileNames(project.FileName()), bytes);
        if (saved) {
            // Only after a successful replace: under a new file name the markers move beside it,
            // and a failure schedules a close with message 7411.
            const QString failed = gMoveLockAndOwnerFilesToProjectFile();
            if (!failed.isEmpty())
                project.RequestProjectCloseAfterError(
                    gLoadMessage(7411, 30000, {QDir::toNativeSeparators(failed)}));
        }
    } catch (const EAbort &) {
        // An abort ends the external change as failed and goes on without the warning or the
        // restored change marks below.
        history.EndExternalChange(false);
        throw;
    } catch (const std::exception &) {
        // Other standard exceptions count as a failed save and get the warning below.
        saved = false;
    }
    if (!saved) {
        gShowWarning(gLoadMessage(53, 30000, {QDir::toNativeSeparators(project.FileName())}));
        // After a failure the project table is marked changed, even if it was not before the save.
        if (TFormKALVORATableAbs *t = project.ProjectTable())
            t->SetGridChanged(true);
    }
    gKVIniMgr().WriteKVIniFile();
    history.EndExternalChange(saved);
    // Restoring the marks after EndExternalChange brings back every table changed before the save,
    // skipping windows already deleted.
    if (!saved)
        for (const QPointer<TFormKALVORATableAbs> &t : changed)
            if (t)
                t->SetGridChanged(true);
    return saved;
}
