#pragma once

#include <QString>

class QObject;
class TFormKALVORATableAbs;
class TKVProjectOpenHost;

// The life of the open project's file (gProject()): the names derived from
// it, read-only mode, the lock and owner files, the table windows created on
// the project's pages, the checksum, saving with a backup, and closing.
// Nothing here knows a window: the main window strings these steps together
// with its own (file dialogs, command states, caption, tabs), and a program
// without a window can run them as well.

// Names derived from a project file P.
struct TKVProjectFileNames {
    QString ProjectFile;  // absolute path
    QString Folder;       // with trailing separator
    QString BackupFile;   // P with extension ".$xlsx.backup"
    QString LockFile;     // P with extension ".$xlsx.open"
    QString OwnerFile;    // folder + "~$" + file name of P
    QString SavingFile;   // P with extension ".$xlsx.saving": the new version while it is written
    QString NewBackupFile; // P with extension ".$xlsx.backup.new": the backup while it is made
};
TKVProjectFileNames gProjectFileNames(const QString &aProjectFile);

// Sets P and the derived names in the project state, points the settings
// file at the folder and decides read-only mode: the lock file exists
// (warning 12), else the owner file exists (13); and P is write-protected (14).
void gFileSetup(const QString &aProjectFile);

// Creates the lock file and then the owner file exclusively, each held open
// with shared reading; the marker files held so far (those of the project's
// earlier name) are released only then. Returns the name of the file that
// could not be created (the other one is then removed again and the earlier
// ones stay held), or "" on success.
QString gCreateLockAndOwnerFiles();

// After P was written: the lock and owner files held are P's. Save As keeps
// those of the file the project came from until the new file is written, so
// that a failed write leaves that file guarded; the first save that writes
// P then creates P's and releases the earlier ones. Nothing happens when no
// marker file is held or the held ones are P's. Returns the name of a file
// that could not be created, or "".
QString gMoveLockAndOwnerFilesToProjectFile();

// Reads the project settings file; a missing one is created with defaults
// (option AutoCreateKVIniFile) or reported with warning 60. A reader that
// must leave the folder untouched (aMayWrite false) takes the defaults of a
// missing file silently.
void gReadProjectSettings(bool aMayWrite = true);

// Creates the window of every table whose window class is registered: the
// tab tables on their pages in tab order, persons and documents standing
// alone. A table without a registered class gets no window.
void gCreateTableWindows(QObject *aSender);

// Every table reads its sheet: a page's caption becomes the table's worksheet
// name; with ResetFixedCellColorOnLoad the fixed cells get their standard
// colours back. Then persons and documents.
void gOpenTables(QObject *aSender, TKVProjectOpenHost *aHost = nullptr);

// After the tables were read: clears every changed mark unless a table was
// brought up to date while loading.
void gResetChangedMarksAfterOpen();

// True when any table of the project has its changed mark.
bool gIsAnyGridChanged();

// Whoever shows the project takes part in opening it through these steps;
// each is called once, in this order, and does nothing by default.
class TKVProjectOpenHost {
public:
    virtual ~TKVProjectOpenHost() = default;
    // P and the derived names are set, read-only mode is decided.
    virtual void FileSetUp() {}
    // The project settings file was read (the module library is read here:
    // it belongs to the engineering tables).
    virtual void SettingsRead() {}
    // The table windows exist; none has read its sheet yet.
    virtual void TableWindowsCreated() {}
    // aTable is about to read its sheet (every table, in opening order).
    virtual void TableOpening(TFormKALVORATableAbs *aTable) { (void)aTable; }
    // Every table has read its sheet; the checksum is verified next.
    virtual void TablesOpened() {}
    // The checksum was verified, the marker files are created, the history
    // runs (each as the options ask).
    virtual void Opened() {}
};

// How a project is opened, for the program and for the command line alike:
// file set-up, project settings, workbook, table windows, every table reads
// its sheet (older workbooks are brought up to date in memory), checksum
// verification, lock and owner files (with TakeOwnership, outside read-only
// mode), changed marks and history. Raises what the steps raise; the caller
// closes a half-opened project.
struct TKVProjectOpenOptions {
    bool TakeOwnership = true;   // create the lock and owner files
    bool MayWriteSettings = true; // create a missing project settings file
    bool StartHistory = true;    // undo and redo over the tables (nothing to undo for a reader)
    bool UpgradeStoredForm = true; // each table's UpgradeStoredForm (a reader reports the file as it is)
};
void gOpenProjectFile(const QString &aFile, QObject *aSender, TKVProjectOpenHost &aHost,
                      const TKVProjectOpenOptions &aOptions = {});

// Saves all tables into P (the set-file-name flag writes P into the project
// sheet first) and then the project settings file. The new workbook goes to
// a file of its own in the project folder and is synced to disk; only then
// the old file becomes the backup and the new one takes its name, so the
// folder always holds a complete project file and, once a save has made
// one, a complete backup. A failed write shows warning 53 (P untouched, the
// project sheet keeps a changed mark) and returns false. After a successful
// write the marker files move to P (gMoveLockAndOwnerFilesToProjectFile;
// when P's cannot be created, the project is discard-closed with 7411).
bool gSaveAllTablesToXLSFile(bool aSetFileName);

// Puts the written workbook bytes in place of P as described above: the new
// version is synced under the saving name, a second name for the old P is
// made under the new-backup name and renamed over the backup file, and then
// the new version is renamed over P (warning 51 when no backup could be
// made, 50 when it could not replace the old backup; saving goes on). The
// new version gets P's permissions and group; a link planted under any of
// these names is replaced, never written through.
// Returns false when the new file could not be written or moved.
bool gReplaceProjectFile(const TKVProjectFileNames &aNames, const std::string &aBytes);
