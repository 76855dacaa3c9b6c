/*
 * Holds the open project as one singleton: its workbook, its state record, the tab pages with
 * their table windows, the persons and documents tables, the lock and owner marker files, and the
 * history controller. Opening a workbook sets the project folder and language offset. Discard
 * resets everything but the chosen phase and emits Discarded. A failure that leaves the project
 * unusable goes through gFatalProjectError: it records the message, throws EAbort and queues the
 * close until the stack unwinds, and WithdrawFatalProjectClose can cancel that close before it
 * runs.
 */
#include "src/project/KVProject.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/common/KVGlobalFunc.h"
#include "src/common/KVSingleton.h"
#include "src/history/ProjectHistoryController.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"
#include "src/table/KVProjectLanguage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>

namespace {
TKVSingleton<TKVProject> gProjectInstance("gProject");
} // namespace

TKVProject &gProject() { return gProjectInstance.Get(); }
void gFinalizeProject() { gProjectInstance.Finalize(); }

QString gProjectFileName() { return gProject().FileName(); }

QString gWorkbookLimitMessage(const QString &aFile, const EXlsLimitError &aError)
{
    // An error naming no part falls back to the file name as the second argument of message 7940.
    const QString part = aError.Part().empty() ? QDir::toNativeSeparators(aFile) : QString::fromStdString(aError.Part());
    return gLoadMessage(7940, 30000, {QDir::toNativeSeparators(aFile), part});
}

void gFatalProjectError(const QString &aMessage)
{
    gProject().RequestProjectCloseAfterError(aMessage);
    // EAbort unwinds the current operation; the close itself was queued by
    // RequestProjectCloseAfterError.
    throw EAbort();
}

TKVProject::TKVProject() : FWorkbook(std::make_unique<TXlsFile>())
{
    // Discard sets this user text again after resetting the state.
    FState.UserText = gLoadMessage(17013, 0);
}

// The table windows are freed by whoever closes the project (they may not
// outlive the application object, which is gone when the project goes).
TKVProject::~TKVProject() = default;

TProjectHistoryController &TKVProject::History()
{
    // Created on first request, so a project that never asks for history never builds one.
    if (!FHistory)
        FHistory = std::make_unique<TProjectHistoryController>(nullptr, nullptr, nullptr, nullptr);
    return *FHistory;
}

// ----- Workbook ------------------------------------------------------------

void TKVProject::NewWorkbook() { FWorkbook = std::make_unique<TXlsFile>(); }

void TKVProject::OpenWorkbook(const QString &aFile)
{
    // The new workbook replaces the current one only after it opened; a failed open leaves the old
    // workbook and state untouched.
    auto book = std::make_unique<TXlsFile>();
    const QString shown = QDir::toNativeSeparators(aFile);
    try {
        book->Open(shown.toStdString());
    } catch (const EXlsLimitError &e) {
        // A limit error becomes an EKVError with message 7940; other exceptions pass through
        // unchanged.
        throw EKVError(gWorkbookLimitMessage(shown, e));
    }
    // Entries that lead out of the workbook's folder were left out; the
    // user learns of it before a save drops them for good.
    for (const std::string &name : book->DroppedParts())
        gShowInfo(gLoadMessage(7941, 30000, {shown, QString::fromStdString(name)}));
    FWorkbook = std::move(book);
    const QFileInfo info(aFile);
    FState.ProjectFileName = info.absoluteFilePath();
    // The folder keeps a trailing separator in native form, so file names can be appended to it
    // directly.
    FState.ProjectFolder = QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/'));
    gKVIniMgr().SetProjectFolder(FState.ProjectFolder);
    // The language offset is read from the new workbook once it has become the current one.
    SetLanguageOffset(gProjectLanguageOffsetOf(*FWorkbook));
}

QStringList TKVProject::WorksheetNames() const
{
    QStringList names;
    // Sheets count from 1; a project that is not open yields an empty list.
    if (IsOpen())
        for (int i = 1; i <= FWorkbook->SheetCount(); ++i)
            names << QString::fromStdString(FWorkbook->SheetName(i));
    return names;
}

int TKVProject::LanguageOffset() const { return gGetProjectLanguageOffset(); }

void TKVProject::SetLanguageOffset(int aOffset) { gSetProjectLanguageOffset(aOffset); }

// ----- Pages and tables ------------------------------------------------------------

void TKVProject::SetPages(const QList<TQELAdvTabSheet *> &aPages)
{
    FPages.clear();
    for (TQELAdvTabSheet *p : aPages)
        FPages.append(p);
    // The first page becomes current, or -1 when there is none.
    FCurrentPage = FPages.isEmpty() ? -1 : 0;
}

TQELAdvTabSheet *TKVProject::Page(int aIndex) const
{
    // Any index out of range, including -1 for no current page, gives null.
    return aIndex >= 0 && aIndex < FPages.size() ? FPages.at(aIndex).data() : nullptr;
}

int TKVProject::PageIndexOf(const TQELAdvTabSheet *aPage) const
{
    // A null page is never found.
    for (int i = 0; aPage && i < FPages.size(); ++i)
        if (FPages.at(i) == aPage)
            return i;
    return -1;
}

int TKVProject::PageIndexOfName(const QString &aName) const
{
    for (int i = 0; i < FPages.size(); ++i)
        if (FPages.at(i) && FPages.at(i)->objectName() == aName)
            return i;
    return -1;
}

TFormKALVORATableAbs *TKVProject::Table(int aIndex) const
{
    const TQELAdvTabSheet *page = Page(aIndex);
    // Only pages whose operator window is a TFormKALVORATableAbs count as tables.
    return page ? qobject_cast<TFormKALVORATableAbs *>(page->OperatorWindow()) : nullptr;
}

TFormKALVORATableAbs *TKVProject::PersonsTable() const { return FPersonsTable; }
void TKVProject::SetPersonsTable(TFormKALVORATableAbs *aTable) { FPersonsTable = aTable; }
TFormKALVORATableAbs *TKVProject::DocumentsTable() const { return FDocumentsTable; }
void TKVProject::SetDocumentsTable(TFormKALVORATableAbs *aTable) { FDocumentsTable = aTable; }

QList<TFormKALVORATableAbs *> TKVProject::Tables() const
{
    QList<TFormKALVORATableAbs *> tables;
    for (int i = 0; i < FPages.size(); ++i)
        if (TFormKALVORATableAbs *t = Table(i))
            tables.append(t);
    // The persons and documents tables come after the page tables unless a page already holds
    // them, so each table appears once.
    for (TFormKALVORATableAbs *t : {PersonsTable(), DocumentsTable()})
        if (t && !tables.contains(t))
            tables.append(t);
    return tables;
}

void TKVProject::AdoptStandaloneTable(TFormKALVORATableAbs *aTable)
{
    // Adopted tables are deleted by FreeTableWindows; adopting one twice is ignored.
    if (aTable && !FStandaloneTables.contains(aTable))
        FStandaloneTables.append(aTable);
}

void TKVProject::FreeTableWindows()
{
    // The active table is cleared first if it belongs to this project, so nothing keeps pointing
    // at a window deleted below.
    if (gActiveTable() && Tables().contains(gActiveTable()))
        gSetActiveTable(nullptr);
    for (int i = 0; i < FPages.size(); ++i)
        if (TQELAdvTabSheet *page = FPages.at(i)) {
            delete page->OperatorWindow();
            // Resetting the pointer keeps the page from referring to the deleted window.
            page->SetOperatorWindow(nullptr);
        }
    for (const QPointer<TFormKALVORATableAbs> &t : FStandaloneTables)
        delete t.data();
    FStandaloneTables.clear();
    FPersonsTable = nullptr;
    FDocumentsTable = nullptr;
}

void TKVProject::ReleaseMarkerHandles()
{
    for (std::unique_ptr<QFile> *handle : {&FOwnerHandle, &FLockHandle}) {
        // A marker file is deleted only if this instance still holds it open; the handle is
        // dropped in either case.
        if (*handle && (*handle)->isOpen()) {
            (*handle)->close();
            (*handle)->remove();
        }
        handle->reset();
    }
}

void TKVProject::SetMarkerHandles(std::unique_ptr<QFile> aLock, std::unique_ptr<QFile> aOwner)
{
    // Markers held before are closed and deleted before the new handles take over.
    ReleaseMarkerHandles();
    FLockHandle = std::move(aLock);
    FOwnerHandle = std::move(aOwner);
}

bool TKVProject::HoldsMarkerFiles() const
{
    return (FLockHandle && FLockHandle->isOpen()) || (FOwnerHandle && FOwnerHandle->isOpen());
}

bool TKVProject::HoldsMarkerFilesOf(const QString &aLockFile) const
{
    // Both names are made absolute, so a relative and an absolute name of the same lock file
    // match.
    return FLockHandle && FLockHandle->isOpen() &&
           QFileInfo(FLockHandle->fileName()).absoluteFilePath() == QFileInfo(aLockFile).absoluteFilePath();
}

void TKVProject::CloseOpenedCurrentFile()
{
    ReleaseMarkerHandles();
    // The recorded marker names go together with the handles.
    FState.LockFileName.clear();
    FState.OwnerFileName.clear();
}

QString TKVProject::CurrentPageCaption() const
{
    const TQELAdvTabSheet *page = Page(FCurrentPage);
    return page ? page->Caption() : QString();
}

void TKVProject::RequestPage(int aIndex)
{
    if (!Page(aIndex))
        return;
    // With a listener connected, the listener decides and FCurrentPage stays as it is here;
    // without one the page becomes current at once. An index with no page is ignored.
    if (isSignalConnected(QMetaMethod::fromSignal(&TKVProject::PageRequested)))
        emit PageRequested(aIndex);
    else
        FCurrentPage = aIndex;
}

// ----- Unrecoverable errors ----------------------------------------------------------

void TKVProject::RequestProjectCloseAfterError(const QString &aMessage)
{
    // Only the first fatal error counts; later ones while a close is pending are dropped together
    // with their message.
    if (FFatalProjectClosePending)
        return;
    FFatalProjectErrorMessage = aMessage;
    FFatalProjectClosePending = true;
    emit DiscardCloseRequested(aMessage);
    // Runs once the failing operation has unwound back to the event loop.
    QMetaObject::invokeMethod(this, [this] { DoFatalProjectClose(); }, Qt::QueuedConnection);
}

QString TKVProject::WithdrawFatalProjectClose()
{
    // Returns the pending message and cancels the queued close, which then finds nothing pending;
    // with nothing pending it returns an empty text.
    const QString message = FFatalProjectClosePending ? FFatalProjectErrorMessage : QString();
    FFatalProjectClosePending = false;
    FFatalProjectErrorMessage.clear();
    return message;
}

void TKVProject::DoFatalProjectClose()
{
    if (!FFatalProjectClosePending)
        return; // withdrawn
    // An error text, when there is one, is separated from the closing message by a blank line.
    const QString text = FFatalProjectErrorMessage.isEmpty()
                             ? QString()
                             : FFatalProjectErrorMessage + QStringLiteral("\r\n\r\n");
    QString failure;
    try {
        // A failure of Discard is reported rather than thrown, since this runs from the event loop
        // with no caller to catch it.
        Discard();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The flag is cleared only after Discard, so a fatal error raised while discarding is dropped
    // by RequestProjectCloseAfterError.
    FFatalProjectClosePending = false;
    FFatalProjectErrorMessage.clear();
    // Message 7410 reports the close; 7412 adds what went wrong.
    if (failure.isEmpty())
        gShowError(text + gLoadMessage(7410, 30000));
    else
        gShowError(text + gLoadMessage(7412, 30000, {failure}));
}

void TKVProject::Discard()
{
    // Only marker files this instance created go: in read-only mode the
    // markers belong to whoever else has the project open.
    QStringList own;
    // The names are collected before CloseOpenedCurrentFile releases and deletes the files, so
    // they can be checked afterwards.
    if (FLockHandle && FLockHandle->isOpen())
        own << FLockHandle->fileName();
    if (FOwnerHandle && FOwnerHandle->isOpen())
        own << FOwnerHandle->fileName();
    // Every nested override cursor is popped, not just the top one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    CloseOpenedCurrentFile();

    // Everything known about the project goes; only the chosen phase stays.
    const int phase = FState.CurrentPhase;
    FState = TKVProjectState();
    FState.CurrentPhase = phase;
    FState.UserText = gLoadMessage(17013, 0);
    gSetActiveTable(nullptr);
    NewWorkbook();
    emit Discarded();

    QStringList remaining;
    // A marker file still present after release could not be deleted. They are reported only after
    // the reset, so the project is discarded even when this throws.
    for (const QString &f : own)
        if (QFileInfo::exists(f))
            remaining << QDir::toNativeSeparators(f);
    if (!remaining.isEmpty())
        throw EKVError(QStringLiteral("These files could not be deleted:\r\n") + remaining.join(QStringLiteral("\r\n")));
}
