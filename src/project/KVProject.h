#pragma once

#include "src/project/KVProjectState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QFile;
class TFormKALVORATableAbs;
class TProjectHistoryController;
class TQELAdvTabSheet;
class EXlsLimitError;
class TXlsFile;

// The open project, beneath every window: its file names and state, the
// workbook, the project language, the pages of its tables in tab order and
// the tables on them, the persons and documents tables, and the request to
// close it without saving after an unrecoverable error.
//
// It is created without any window. Whoever shows the project (the main
// window, a test, the command-line checker) hands it the pages the tables
// live on and reacts to its signals; the project never knows who that is.
class TKVProject : public QObject {
    Q_OBJECT
public:
    TKVProject();
    ~TKVProject() override;

    TKVProjectState &State() { return FState; }
    const TKVProjectState &State() const { return FState; }
    QString FileName() const { return FState.ProjectFileName; }
    bool IsOpen() const { return FState.ProjectOpen(); }

    // --- Workbook --------------------------------------------------------
    // The workbook of the open project (an empty one while none is open).
    TXlsFile &Workbook() const { return *FWorkbook; }
    // Replaces the workbook by a fresh, empty one.
    void NewWorkbook();
    // Reads aFile as the project's workbook: file name, folder and project
    // language follow it. Raises EKVError when the file cannot be read; the
    // project is then unchanged.
    void OpenWorkbook(const QString &aFile);
    // Names of the worksheets of the open workbook, in workbook order.
    QStringList WorksheetNames() const;

    // Project text offset (10000 German, 20000 English, -1 unknown).
    int LanguageOffset() const;
    void SetLanguageOffset(int aOffset);

    // --- Pages and tables -------------------------------------------------
    // The pages of the project's tables in tab order; a page's table is the
    // window working on it. Any host widget may own the pages.
    void SetPages(const QList<TQELAdvTabSheet *> &aPages);
    int PageCount() const { return int(FPages.size()); }
    TQELAdvTabSheet *Page(int aIndex) const;
    int PageIndexOf(const TQELAdvTabSheet *aPage) const;
    // The page of the given object name ("tbsDynamicTab"); -1 when none.
    int PageIndexOfName(const QString &aName) const;
    // The table working on page aIndex; none when the page is empty.
    TFormKALVORATableAbs *Table(int aIndex) const;
    // The project sheet (the table of the first page).
    TFormKALVORATableAbs *ProjectTable() const { return Table(0); }
    TFormKALVORATableAbs *PersonsTable() const;
    void SetPersonsTable(TFormKALVORATableAbs *aTable);
    TFormKALVORATableAbs *DocumentsTable() const;
    void SetDocumentsTable(TFormKALVORATableAbs *aTable);
    // Every table of the project: the pages' tables in tab order, then the
    // persons and the documents table.
    QList<TFormKALVORATableAbs *> Tables() const;
    // The persons and documents windows stand alone (no page owns them): the
    // project owns them from their creation until FreeTableWindows.
    void AdoptStandaloneTable(TFormKALVORATableAbs *aTable);
    // Frees every table window of the project (on the pages and standalone).
    void FreeTableWindows();

    // --- Marker files of the open project ---------------------------------
    // The lock and owner files are held open while the project is open for
    // writing; closing the handles deletes the files. New handles release
    // the held ones: their files are closed and deleted.
    void SetMarkerHandles(std::unique_ptr<QFile> aLock, std::unique_ptr<QFile> aOwner);
    bool HoldsMarkerFiles() const;
    // Whether the lock file held is aLockFile (an absolute path).
    bool HoldsMarkerFilesOf(const QString &aLockFile) const;
    // Closes and deletes the owner and the lock file whose handle is open,
    // then forgets both names.
    void CloseOpenedCurrentFile();

    // --- Module library --------------------------------------------------------
    // The module lines of the project folder's library, as last read.
    QStringList ModuleDefinitions() const { return FModuleDefinitions; }
    void SetModuleDefinitions(const QStringList &aLines) { FModuleDefinitions = aLines; }

    // The page the user works on; the host reports changes. A table asks
    // for another page through RequestPage; without a host the page simply
    // becomes the current one.
    int CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(int aIndex) { FCurrentPage = aIndex; }
    QString CurrentPageCaption() const;
    void RequestPage(int aIndex);

    // --- What the tables tell whoever shows the project --------------------
    // The active table's change state, for the status bar.
    void ShowGridChanged(bool aChanged) { emit GridChangedShown(aChanged); }
    // A table switched the auto filter off for good (before writing itself).
    void NotifyAutoFilterOff() { emit AutoFilterOff(); }

    // --- Undo and redo ---------------------------------------------------------
    // The history controller of the project's tables, created on first use.
    TProjectHistoryController &History();

    // --- Unrecoverable errors ------------------------------------------------
    // Closes the project without saving once the failing operation has
    // unwound back to the event loop; a request while one is pending is
    // ignored. The message, the close and its outcome (7410 or 7412) are
    // shown in one error box.
    void RequestProjectCloseAfterError(const QString &aMessage);
    bool FatalProjectClosePending() const { return FFatalProjectClosePending; }
    // For a host that reports such an error instead of closing the project
    // (the command-line checker): withdraws the pending close and returns
    // its message ("" when none was pending).
    QString WithdrawFatalProjectClose();
    // Forgets the open project: deletes the lock and owner files, resets
    // everything but the chosen phase, and starts an empty workbook. Raises
    // EKVError naming the files that could not be deleted.
    void Discard();

signals:
    void GridChangedShown(bool aChanged);
    void AutoFilterOff();
    void PageRequested(int aIndex);
    // Raised once per discard-close request, before the close runs.
    void DiscardCloseRequested(const QString &aMessage);
    // The project was discarded: whoever shows it returns to its empty view.
    void Discarded();

private:
    void DoFatalProjectClose();
    // Closes and deletes the held marker files; forgets the handles.
    void ReleaseMarkerHandles();

    TKVProjectState FState;
    std::unique_ptr<TXlsFile> FWorkbook;
    QList<QPointer<TQELAdvTabSheet>> FPages;
    QPointer<TFormKALVORATableAbs> FPersonsTable;
    QPointer<TFormKALVORATableAbs> FDocumentsTable;
    int FCurrentPage = -1;
    bool FFatalProjectClosePending = false;
    QString FFatalProjectErrorMessage;
    std::unique_ptr<TProjectHistoryController> FHistory;
    QList<QPointer<TFormKALVORATableAbs>> FStandaloneTables;
    std::unique_ptr<QFile> FLockHandle;
    std::unique_ptr<QFile> FOwnerHandle;
    QStringList FModuleDefinitions;
};

// The one open project; created on first use, freed by gFinalizeProject.
TKVProject &gProject();
void gFinalizeProject();

// Full path of the open project workbook; empty without a project.
QString gProjectFileName();

// What the user is told of a workbook refused for exceeding the reading
// limits: the file and the part concerned.
QString gWorkbookLimitMessage(const QString &aFile, const EXlsLimitError &aError);

// Unrecoverable project error: requests the discard-close of the project and
// aborts the current operation silently (EAbort).
[[noreturn]] void gFatalProjectError(const QString &aMessage);
