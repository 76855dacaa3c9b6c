// Table engine: the table's worksheet in the open workbook — import, export,
// content stream, protection, version check and update of older sheets.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/common/KVInstallSettings.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/project/KVContentChecksum.h"
#include "src/project/KVProject.h"
#include "src/table/KVFormatVersion.h"
#include "src/table/KVUpdateSteps.h"

#include <QApplication>

// Optional hook. ApplyUpdateStep calls it for eukStartUserManagement with the real grid columns of
// the role, password, name and company titles. While it is empty, that step only shows its info
// message.
std::function<void(TFormKALVORATableAbs *, int, int, int, int)> TFormKALVORATableAbs::gOnStartUserManagement;

namespace {

// Keeps the active sheet of the workbook while an operation selects another.
class TActiveSheetKeeper {
public:
    // The active sheet is captured at construction and set again in the destructor on every exit
    // path, including exceptions. A failure while restoring is swallowed because a destructor that
    // throws during stack unwinding would terminate the program.
    explicit TActiveSheetKeeper(TXlsFile &aBook) : FBook(aBook), FActive(aBook.ActiveSheet()) {}
    ~TActiveSheetKeeper()
    {
        try {
            FBook.SetActiveSheet(FActive);
        } catch (...) {
        }
    }

private:
    TXlsFile &FBook;
    int FActive;
};

} // namespace

// ----- Import and export -------------------------------------------------------

void TFormKALVORATableAbs::ImportTable(QObject *aSender)
{
    // Cell-change notifications stay off while the grid is refilled. Each error branch below turns
    // them on again before TableFatal.
    DisableCellsChanged();
    // The hidden head offsets and all suppressed or hidden rows and columns are cleared first, so
    // that the import fills the whole grid in real coordinates. The undo history is dropped
    // because it refers to the previous content.
    FNrHiddenStartRows = 0;
    FNrHiddenStartCols = 0;
    FGrid->UnSuppressRowsAll();
    FGrid->UnSuppressColumnsAll();
    FGrid->UnHideRowsAll();
    FGrid->UnHideColumnsAll();
    FUndoRedo->Reset();
    try {
        TXlsFile &book = gProject().Workbook();
        book.SetActiveSheetByName(WorksheetName().toStdString());
        TAdvGridExcelImport import(*FGrid, book);
        import.ImportActiveSheet();
    } catch (const EAbort &) {
        // EAbort passes through unchanged, so a cancelled load stays cancelled. A workbook limit
        // error gets its own message; any other std::exception gets catalog message 35 with the
        // file and sheet names.
        throw;
    } catch (const EXlsLimitError &e) {
        EnableCellsChanged();
        TableFatal(gWorkbookLimitMessage(gProjectFileName(), e));
    } catch (const std::exception &) {
        EnableCellsChanged();
        TableFatal(gLoadMessage(35, 50000, {gProjectFileName(), WorksheetName()}));
    }

    // Editing the way every table is edited.
    FGridView->SetDefaultEditor(eedNone);
    FGrid->SetWordWrap(true);
    QStringList captions;
    // The search footer captions are catalog texts 1100 through 1107, eight captions in this
    // order.
    for (int n = 1100; n <= 1107; ++n)
        captions << gLoadMessage(n, 30000);
    FGridView->SearchFooter().SetCaptions(TGridSearchCaptions::FromTexts(captions));

    // The changed state is reset before notifications are switched back on, so the import itself
    // does not count as an edit.
    ResetGridChanged();
    EnableCellsChanged();

    // The project sheet is never run through the format update here.
    if (IsProjectSheet())
        return;
    // UpdateTable returns true only while an older workbook is being updated. In that case the
    // grid counts as changed, and the project table, when it is a different table, gets the
    // program version in its version cell, so that saving marks the workbook as current.
    if (UpdateTable(aSender)) {
        SetGridChanged(true);
        if (TFormKALVORATableAbs *project = gProject().ProjectTable(); project && project != this)
            project->WriteVersionCell(gProgramFormatVersion());
    }
}

void TFormKALVORATableAbs::ImportAdditionalTable(QObject *)
{
    DisableCellsChanged();
    // Unlike ImportTable, suppression, hiding and undo are left untouched, the sheet is named by
    // FWorkSheetDynamicTab, and no version update runs. The grid then gets no fixed rows or
    // columns and the normal editor.
    FNrHiddenStartRows = FNrHiddenStartCols = 0;
    try {
        TXlsFile &book = gProject().Workbook();
        book.SetActiveSheetByName(FWorkSheetDynamicTab.toStdString());
        TAdvGridExcelImport import(*FGrid, book);
        import.Options = TImportOptions::LoadableTable();
        import.ImportActiveSheet();
    } catch (const EAbort &) {
        throw;
    } catch (const EXlsLimitError &e) {
        EnableCellsChanged();
        TableFatal(gWorkbookLimitMessage(gProjectFileName(), e));
    } catch (const std::exception &) {
        EnableCellsChanged();
        TableFatal(gLoadMessage(35, 50000, {gProjectFileName(), FWorkSheetDynamicTab}));
    }
    FGrid->SetFixedRows(0);
    FGrid->SetFixedCols(0);
    FGrid->SetWordWrap(true);
    FGridView->SetDefaultEditor(eedNormal);
    ResetGridChanged();
    EnableCellsChanged();
}

// An active filter is switched off and its criteria are cleared for good rather than restored; the
// project is told that the auto filter is off.
void TFormKALVORATableAbs::ExportTable(QObject *)
{
    // A filter hides rows the workbook must keep; it goes off for good.
    if (FGrid->FilterActive()) {
        FGrid->SetFilterActive(false);
        FGrid->Filter().clear();
        gProject().NotifyAutoFilterOff();
    }
    DisableCellsChanged();
    // The whole sheet goes out; the view is put back afterwards, also after
    // a failure. The head rows above the frame are written visible too.
    TIndexList nodes, columns, rows;
    // Each list records exactly what the expand or unsuppress step changed, so that the matching
    // step after the export undoes only those changes, in reverse order.
    DoExportExpandAllNodesWithList(evSilent, nodes);
    DoExportUnSuppressAllColumnsWithList(evSilent, columns);
    DoExportUnSuppressAllRowsWithList(evSilent, rows);
    // The head rows are the first FNrHiddenStartRows real rows, capped at the grid's row count.
    // Example: 3 head rows with rows 0 and 2 suppressed give suppressedHead {0, 2}; rows 0 to 2
    // are exported visible, and afterwards rows 0 and 2 are suppressed again.
    const int headRows = std::min(FNrHiddenStartRows, FGrid->AllRowCount());
    std::vector<int> suppressedHead;
    for (int r = 0; r < headRows; ++r)
        if (FGrid->IsSuppressedRow(r))
            suppressedHead.push_back(r);
    MyGridUnSuppressRows(0, headRows - 1);

    // The failure is held instead of thrown so that the view is restored first. Its text only
    // marks that a failure happened; the message shown is the generic catalog message 35.
    QString failure;
    try {
        TXlsFile &book = gProject().Workbook();
        book.SetActiveSheetByName(WorksheetName().toStdString());
        TAdvGridExcelExport exporter(*FGrid, book);
        exporter.ExportToActiveSheet();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }

    for (int r : suppressedHead)
        FGrid->SuppressRow(r);
    DoExportSuppressAllRowsWithList(evSilent, rows);
    DoExportSuppressAllColumnsWithList(evSilent, columns);
    DoExportContractAllNodesWithList(evSilent, nodes);
    EnableCellsChanged();
    if (!failure.isEmpty())
        TableFatal(gLoadMessage(35, 50000, {gProjectFileName(), WorksheetName()}));
}

void TFormKALVORATableAbs::ExportTableToStream(QObject *, QByteArray &aStream) const
{
    // Appends to aStream and does not clear what the caller put there.
    gAppendContentStream(*FGrid, aStream);
}

// ----- Protection ------------------------------------------------------------------

void TFormKALVORATableAbs::SetWorksheetProtection(const QString &aSheet)
{
    // The keeper restores the active sheet on every exit, including the throw below. A sheet that
    // is already protected is left alone, and no password is needed for it.
    TXlsFile &book = gProject().Workbook();
    TActiveSheetKeeper keep(book);
    book.SetActiveSheetByName(aSheet.toStdString());
    if (book.IsSheetProtected())
        return;
    // A sheet protected without a password could be unprotected by anyone.
    const QString password = gSheetProtectionPassword();
    // With no configured password the method throws EKVError and the sheet stays unprotected.
    if (password.isEmpty())
        throw EKVError(gMissingSheetProtectionPasswordText());
    book.ProtectSheet(password.toStdString());
}

void TFormKALVORATableAbs::CheckWorksheetProtection(const QString &aSheet)
{
    // The inner scope makes the keeper restore the active sheet before TableFatal runs.
    bool isProtected = false;
    {
        TXlsFile &book = gProject().Workbook();
        TActiveSheetKeeper keep(book);
        book.SetActiveSheetByName(aSheet.toStdString());
        isProtected = book.IsSheetProtected();
    }
    if (!isProtected)
        TableFatal(gLoadMessage(65, 50000, {aSheet}));
}

void TFormKALVORATableAbs::ProtectColumn(int aCol, const QString &aSheet)
{
    TXlsFile &book = gProject().Workbook();
    TActiveSheetKeeper keep(book);
    book.SetActiveSheetByName(aSheet.toStdString());
    // Sheet rows and columns count from 1.
    book.SetRangeLocked(RealRow(FRowTitle) + 1, RealCol(aCol) + 1, RealRow(FRowLastX) + 1, RealCol(aCol) + 1, true);
}

// ----- Version --------------------------------------------------------------------

namespace {

// Real column of the version title ("_Text") in the title row; reported as
// a structural error when absent or doubled.
int VersionColumn(const TKVGridStore &aGrid, int aTitleRow, const QString &aSheet)
{
    // Cell texts are trimmed before the exact comparison with catalog text 2902. The first match
    // is returned, but every match is counted, so a duplicated title is reported through
    // gFatalProjectError as well as a missing one.
    const QString title = gLoadMessage(2902, 0);
    int found = -1, count = 0;
    for (int c = 0; c < aGrid.AllColCount(); ++c)
        if (aGrid.GetCellsEx(c, aTitleRow).trimmed() == title) {
            if (found < 0)
                found = c;
            ++count;
        }
    if (count == 0)
        gFatalProjectError(gLoadMessage(1, 50000, {gProjectFileName(), aSheet, title}));
    if (count > 1)
        gFatalProjectError(gLoadMessage(2, 50000, {gProjectFileName(), aSheet, title}));
    return found;
}

int VersionRow(const TKVGridStore &aGrid, int aIdCol)
{
    // Scans every row of the given real column for the trimmed label from catalog text 2952 and
    // returns the first match, or -1 when there is none.
    const QString label = gLoadMessage(2952, 0);
    for (int r = 0; r < aGrid.AllRowCount(); ++r)
        if (aGrid.GetCellsEx(aIdCol, r).trimmed() == label)
            return r;
    return -1;
}

} // namespace

void TFormKALVORATableAbs::CheckWorkbookVersion(QObject *aSender)
{
    // A failed frame scan or an empty version cell is fatal. The version is stored in the project
    // state, and its class sets two flags: current is own and needs no update; older is not own,
    // is updated while loading and warns; unknown is neither and warns.
    if (!ScanStartEndString(aSender, FColNr))
        TableFatal(QString());
    TKVProjectState &state = gProject().State();
    const QString version = ReadVersionCell();
    if (version.isEmpty())
        TableFatal(gLoadMessage(27, 51000, {gProjectFileName()}));
    state.WorkbookVersion = version;
    switch (gClassifyWorkbookVersion(version)) {
    case evsCurrent:
        state.WorkbookVersionIsOwn = true;
        state.UpdateWhileLoading = false;
        break;
    case evsOlder:
        state.WorkbookVersionIsOwn = false;
        state.UpdateWhileLoading = true;
        gShowWarning(gLoadMessage(28, 51000, {gProjectFileName(), version, gProgramFormatVersion()}));
        // The wait cursor set here is not restored in this method.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        break;
    case evsUnknown:
        state.WorkbookVersionIsOwn = false;
        state.UpdateWhileLoading = false;
        gShowWarning(gLoadMessage(26, 51000, {gProjectFileName(), version, gProgramFormatVersion()}));
        break;
    }
}

// The title row is found from the sheet's frame (the row after the opening
// marker), so that the version cell is reached before the table's offsets
// are set by its scan (while the project sheet opens) as well as after it.
int TFormKALVORATableAbs::VersionTitleRow() const
{
    // The marker is searched in the real identifier column from row 0. The title row is the row
    // right after it; -1 when there is no marker or the marker is the last row.
    const int marker = FindFrameMarker(*FGrid, RealCol(FColNr), 0);
    return marker >= 0 && marker + 1 < FGrid->AllRowCount() ? marker + 1 : -1;
}

QString TFormKALVORATableAbs::ReadVersionCell() const
{
    const int titleRow = VersionTitleRow();
    if (titleRow < 0)
        return QString();
    const int col = VersionColumn(*FGrid, titleRow, SheetTitle());
    const int row = VersionRow(*FGrid, RealCol(FColNr));
    // Empty when no row carries the version label.
    return row >= 0 ? FGrid->GetCellsEx(col, row).trimmed() : QString();
}

void TFormKALVORATableAbs::WriteVersionCell(const QString &aVersion)
{
    const int titleRow = VersionTitleRow();
    if (titleRow < 0)
        return;
    const int col = VersionColumn(*FGrid, titleRow, SheetTitle());
    const int row = VersionRow(*FGrid, RealCol(FColNr));
    // Writes, and marks the grid changed, only when the text differs, so writing the same version
    // again does not make the table dirty. Without a title row or a label row nothing happens.
    if (row >= 0 && FGrid->GetCellsEx(col, row) != aVersion) {
        FGrid->SetCellsEx(col, row, aVersion);
        SetGridChanged(true);
    }
}

// ----- Update of older sheets ----------------------------------------------------------

bool TFormKALVORATableAbs::UpdateTable(QObject *)
{
    // Returns false without touching the grid unless the project is being updated while loading.
    // Otherwise it returns true even when no step names this sheet.
    const TKVProjectState &state = gProject().State();
    if (!state.UpdateWhileLoading)
        return false;
    const QString sheet = WorksheetName();
    QString v = state.WorkbookVersion;
    const QString program = gProgramFormatVersion();
    try {
        // Walks one format version at a time from the workbook's version to the program's. At each
        // version it applies, in list order, every step listed for that version and this
        // worksheet. Example: workbook X whose next version Y is the program's: the steps of X
        // run, then v becomes Y and the loop stops, so steps listed under Y are not applied.
        while (v != program) {
            for (const TKVUpdateStep &step : gUpdateSteps())
                if (v == QLatin1String(step.Version) && sheet == QString::fromUtf8(step.Worksheet))
                    ApplyUpdateStep(step);
            v = gNextFormatVersion(v);
        }
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &) {
        // Any failure other than an abort ends in catalog message 38, with a dash where a step
        // name would go.
        TableFatal(gLoadMessage(38, 51000, {gProjectFileName(), QStringLiteral("—"), program, sheet}));
    }
    return true;
}

void TFormKALVORATableAbs::ApplyUpdateStep(const TKVUpdateStep &aStep)
{
    const QString file = gProjectFileName(), wbVersion = gProject().State().WorkbookVersion, program = gProgramFormatVersion();
    const QString sheet = WorksheetName();
    const QString A = QString::fromUtf8(aStep.A), B = QString::fromUtf8(aStep.B), C = QString::fromUtf8(aStep.C),
                  D = QString::fromUtf8(aStep.D), E = QString::fromUtf8(aStep.E);
    // The frame is scanned again for every step, so the offsets reflect rows and columns inserted
    // by earlier steps.
    if (!ScanStartEndString(this, FColNr))
        TableFatal(QString());
    // Work in table coordinates: the title row is virtual row 0.
    FNrHiddenStartRows = FRowStart;
    FNrHiddenStartCols = 0;
    FGrid->ExpandAll();

    // Exact, untrimmed match of a title in real row FRowStart; returns the real column, or -1.
    auto titled = [&](const QString &aTitle) {
        for (int c = 0; c < FGrid->AllColCount(); ++c)
            if (FGrid->GetCellsEx(c, FRowStart) == aTitle)
                return c;
        return -1;
    };
    // Trimmed match of an identifier in virtual rows 0 to FRowLastX; returns the virtual row, or
    // -1.
    auto identified = [&](const QString &aId) { // from the title row down to the last data row
        for (int r = 0; r <= FRowLastX; ++r)
            if (GetCell(FColNr, r).trimmed() == aId)
                return r;
        return -1;
    };
    // The message arguments are the file, the workbook version, the program version and the sheet,
    // then the step's own arguments, and last the step number.
    auto fail = [&](int aCatalog, TKVArgs aArgs) {
        TKVArgs args{file, wbVersion, program, sheet};
        args.append(aArgs);
        args.append(aStep.No);
        TableFatal(gLoadMessage(aCatalog, 51000, args));
    };

    switch (aStep.Kind) {
    case eukSetCell: {
        // A is the column title, B the row identifier and E the new text.
        const int row = identified(B), col = titled(A);
        if (row < 0 || col < 0)
            fail(37, {A, B, E});
        FGrid->SetCellsEx(col, RealRow(row), E);
        break;
    }
    case eukInsertRowBelow: {
        const int row = identified(B);
        if (row < 0)
            fail(36, {B, D});
        const int real = RealRow(row);
        // The new row takes the looks of the row it follows, with the colour removed, and its
        // height. Only the identifier D is written; the other cells stay empty.
        FGrid->InsertRows(real + 1, 1);
        for (int c = 0; c < FGrid->AllColCount(); ++c) {
            TGridCellLook look = FGrid->CellLook(c, real);
            look.FColor = clNone;
            FGrid->SetCellLook(c, real + 1, look);
        }
        FGrid->SetRowHeights(real + 1, FGrid->RowHeights(real));
        FGrid->SetCellsEx(RealCol(FColNr), real + 1, D);
        break;
    }
    case eukInsertColRight:
    case eukInsertColLeft: {
        const int col = titled(A);
        if (col < 0)
            fail(30, {A, C});
        // Right inserts after the titled column and colours the new title cell. Left inserts at
        // the titled column's position, pushing that column right, and fills each numbered row
        // with project text 4001.
        const int at = aStep.Kind == eukInsertColRight ? col + 1 : col;
        FGrid->InsertCols(at, 1);
        FGrid->SetCellsEx(at, FRowStart, C);
        if (aStep.Kind == eukInsertColRight) {
            FGrid->SetColors(at, FRowStart, clYellow);
        } else {
            // FRowLastX is raised to at least 0 before the loop.
            FRowLastX = std::max(FRowLastX, 0);
            for (int r = FRowFirstX; r <= FRowLastX; ++r)
                if (IsANr(r)) {
                    FGrid->SetCellsEx(at, RealRow(r), gLoadProjectText(4001));
                    FGrid->SetColors(at, RealRow(r), clLime);
                }
        }
        break;
    }
    case eukSplitNrPrio: {
        const int colA = titled(A), colC = titled(C);
        if (colA < 0 || colC < 0)
            fail(55, {A, C});
        for (int r = FRowFirstX; r <= FRowLastX; ++r) {
            if (!IsANr(r))
                continue;
            const QString text = FGrid->GetCellsEx(colA, RealRow(r));
            const qsizetype blank = text.indexOf(QLatin1Char(' '));
            const qsizetype open = text.indexOf(QLatin1Char('(')), close = text.indexOf(QLatin1Char(')'));
            // Only texts that start with "SF" and contain a blank and an opening parenthesis with
            // a closing one after it are split. Example: "SF12 (3)" has the blank at 4, "(" at 5
            // and ")" at 7, so C gets mid(6, 1) = "3" and A gets left(4) = "SF12".
            if (!text.startsWith(QLatin1String("SF")) || blank < 0 || open < 0 || close < open)
                continue;
            FGrid->SetCellsEx(colC, RealRow(r), text.mid(open + 1, close - open - 1));
            FGrid->SetCellsEx(colA, RealRow(r), text.left(blank));
        }
        break;
    }
    case eukRenameCol: {
        const int col = titled(A);
        if (col < 0)
            fail(29, {A, C});
        // Only the title cell changes; the column's data stays.
        FGrid->SetCellsEx(col, FRowStart, C);
        break;
    }
    case eukProtectSheet:
        // The column titled A must exist before the sheet is protected with the configured
        // password.
        if (titled(A) < 0)
            fail(57, {});
        SetWorksheetProtection(sheet);
        break;
    case eukStartUserManagement: {
        const int role = titled(A), password = titled(B), name = titled(C), company = titled(D);
        if (role < 0 || password < 0 || name < 0 || company < 0)
            fail(58, {});
        // The hook may be unset. The info text, message 70 followed by 71 to 77 with a blank line
        // between each, is shown either way.
        if (gOnStartUserManagement)
            gOnStartUserManagement(this, role, password, name, company);
        QString info = gLoadMessage(70, 51000, {sheet});
        for (int n = 71; n <= 77; ++n)
            info += QStringLiteral("\r\n\r\n") + gLoadMessage(n, 51000);
        gShowInfo(info);
        break;
    }
    case eukSwitchOnToOff:
        // Each row is scanned from left to right. Once a cell containing "SF" has been seen and no
        // cell containing "TF" yet, each cell starting with "ON" becomes "OFF" plus the rest and
        // is coloured. Example: "SF1", "ON x", "TF2", "ON y" turns "ON x" into "OFF x" and leaves
        // "ON y" as it is.
        for (int r = FRowStart; r <= FRowStart + FRowLastX; ++r) {
            bool sf = false, tf = false;
            for (int c = 0; c < FGrid->AllColCount(); ++c) {
                const QString text = FGrid->GetCellsEx(c, r);
                sf = sf || text.contains(QLatin1String("SF"));
                tf = tf || text.contains(QLatin1String("TF"));
                if (sf && !tf && text.startsWith(QLatin1String("ON"))) {
                    FGrid->SetCellsEx(c, r, QStringLiteral("OFF") + text.mid(2));
                    FGrid->SetColors(c, r, gRGB(255, 208, 208));
                }
            }
        }
        break;
    }
    // Opening changed the project; it must be saved to keep the update.
    gProject().State().TablesUpdatedWhileLoading = true;
}
