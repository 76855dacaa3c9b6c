#pragma once

#include "platform/grid/KVGridTypes.h"
#include "src/common/KVEnums.h"
#include "src/common/FKALVORAAbs.h"
#include "src/history/ProjectHistory.h"
#include "src/history/ProtocolSnapshot.h"
#include "src/table/KVFormalFindings.h"
#include "src/table/KVRowFacts.h"
#include "src/table/KVTableTypes.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IProjectProtocol;
class QMenu;
class QWidget;
class TKVGridStore;
class TKVGridUndoList;
class TKVGridView;
class TQELAdvTabSheet;

// The table engine: a window that owns one grid mirroring one worksheet of
// the project workbook, and the model every project table shares on top of
// it — where the table lies in the sheet (frame, title row, data rows,
// footer), which column plays which role, how rows are identified and
// numbered, which editor a cell gets, and how changes are recorded.
//
// Coordinates: "real" are grid indices (the whole sheet), "virtual" start at
// the table's title row and first column (real = virtual + FNrHiddenStart…),
// "displayed" skip suppressed rows and columns. Operations take virtual
// coordinates unless their names say otherwise.
class TFormKALVORATableAbs : public TFormKALVORAAbs {
    Q_OBJECT
public:
    // Every table window lives on a tab sheet inside a host panel. Without a
    // panel the window stands alone (maximised).
    TFormKALVORATableAbs(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);
    // Refused: a table window needs its tab sheet and panel (catalog 50005).
    explicit TFormKALVORATableAbs(QWidget *aOwner);
    ~TFormKALVORATableAbs() override;

    // ----- Fields (public as the tables and their commands share them) -----
    int FRowStart = -1;
    int FRowTitle = 0;
    int FRowFirstX = 1;
    int FRowLastX = 0;
    int FRowFirstContentX = 0;
    int FRowFirstIN = 0, FRowLastIN = 0, FRowFirstOUT = 0, FRowLastOUT = 0;
    int FRowSum = 0, FRowValidatorDate = 0, FRowValidatorName = 0, FRowSignature = 0;
    int FRowTester1Date = 0, FRowTester1Name = 0, FRowTester2Date = 0, FRowTester2Name = 0;
    int FRowLastVal = 0, FRowFirstDoc = 0, FRowBName = 0, FRowBMK = 0;
    int FNrHiddenStartRows = 0, FNrUnhiddenStartRows = 0, FNrHiddenStartCols = 0, FNrUnhiddenStartCols = 0;
    int FNrFixedRows = 0, FNrFixedCols = 0, FNrFixedRowsCstm = 0;
    int FColFirstX = 0, FColLastX = 0;
    int FColNr = 0, FColName = 0, FColActive = 0, FColLock = 0, FColVeri = 0, FColDiag = 0, FColVali = 0;
    int FColComment = 0, FColCommentTester = 0, FColReference = 0, FColDocument = 0;
    int FColActiveInCEMatrix = 0;
    // Layout indices of the columns only some tables have (set by those tables).
    int FColOutName = 0, FColSFNr = 0, FColSFPrio = 0, FColSFNrPrio = 0, FColSFName = 0, FColFBName = 0;
    int FColInstanceName = 0, FColInputParam = 0, FColOutputParam = 0, FColParameter = 0, FColManufacturer = 0;
    int FColVersion = 0, FColSymbol = 0, FColAddress = 0, FColDataType = 0, FColModule = 0, FColDateTime = 0;
    int FColDate = 0, FColUser = 0, FColGrid = 0, FColRow = 0, FColCol = 0, FColOldValue = 0, FColNewValue = 0;
    int FColOutput = 0, FColOpMode = 0, FColTest = 0, FColPhone = 0, FColEmail = 0, FColRoom = 0, FColCompany = 0;
    int FColRole = 0, FColPassword = 0, FColAuthenticationLostPWQuestion = 0, FColAthenticationLostPWAnswer = 0;
    int FColText = 0, FColGuardName = 0, FColGuardBMK = 0, FColSFK = 0, FColSelfQuit = 0, FColNoQuit = 0;
    int FColPLr = 0, FColFulfillment = 0, FColReacTime = 0, FColPrio = 0, FColChange = 0;
    int FColFirstQ = 0, FColLastQ = 0, FColFirstBM = 0, FColLastBM = 0, FColFirstBA = 0, FColLastBA = 0;
    int FColFirstIN = 0, FColLastIN = 0, FColFirstOUT = 0, FColLastOUT = 0;
    bool FHasDoubledRows = false, FHasRowSum = false, FHasActive = false, FHasActiveInCE = false;
    bool FHasLock = false, FHasVeri = false, FHasDiag = false, FHasVali = false;
    bool FHasTester1 = false, FHasTester2 = false, FHasReference = false;
    std::vector<TColumn> FColumnArr;
    int FColumnArrLastXIndex = 0;
    std::vector<TRow> FRowArr;
    int FRowArrLastXIndex = 0;
    TCharRow FCharRow;
    TCharCol FCharCol;
    bool FGridChanged = false;
    TGridCoord FGridCoord;
    bool FCanRightClickCell = false, FCanMouseUp = false, FCanCellsChanged = false, FCanComboChange = false;
    bool FCanGetEditorProp = false, FCanGetEditorType = false, FCanDblClickCell = false, FCanEditChange = false;
    bool FCanRedo = false, FCanUndo = false, FCanKeyDown = false, FCanDragDrop = false, FCanGroup = false;
    bool FCanClipBoard = false;
    bool FCellsChangedEventEnabled = true;
    QChar FKeyPressDownChar = QLatin1Char(' ');
    bool FInlineMemoWordWrap = true;
    bool FCanReorderColumns = true;
    bool FbTableMustBeUpdated = false;
    bool FAskForFormalCheckAnswerAllState = false;
    bool FDynamicTab = false;
    QString FWorkSheetDynamicTab;
    int FDDSourceCol = 0, FDDSourceRow = 0, FDDDestCol = 0, FDDDestRow = 0, FDDCase = 0;
    std::function<void(QObject *)> FOnHistoryChanged, FOnHistoryBarrier, FOnBeforeAutomaticUpdate,
        FOnAfterAutomaticUpdate;
    int FAutomaticUpdateDepth = 0;
    bool FHistoryApplying = false;
    // The state last captured or restored: its unchanged row blocks are
    // shared by the next capture.
    std::shared_ptr<const IProjectHistoryState> FHistoryLastState;
    // The identifier index of an open lookup batch (IndexedRowOf).
    int FRowLookupBatchDepth = 0;
    mutable std::shared_ptr<QHash<QString, int>> FRowLookupIndex;

    // ----- Grid -----
    TKVGridStore &Grid() const { return *FGrid; }
    TKVGridView *GridView() const { return FGridView; }
    TKVGridUndoList &UndoRedo() const { return *FUndoRedo; }
    TQELAdvTabSheet *Sheet() const { return FSheet; }
    QMenu *pumenuGeneric = nullptr;

    // One setter per grid-event flag; the events are (re)connected after.
    void SetCanRightClickCell(bool a) { FCanRightClickCell = a; }
    void SetCanMouseUp(bool a) { FCanMouseUp = a; }
    void SetCanCellsChanged(bool a) { FCanCellsChanged = a; }
    void SetCanComboChange(bool a) { FCanComboChange = a; }
    void SetCanGetEditorProp(bool a) { FCanGetEditorProp = a; }
    void SetCanGetEditorType(bool a) { FCanGetEditorType = a; }
    void SetCanDblClickCell(bool a) { FCanDblClickCell = a; }
    void SetCanEditChange(bool a) { FCanEditChange = a; }
    void SetCanRedo(bool a) { FCanRedo = a; }
    void SetCanUndo(bool a) { FCanUndo = a; }
    void SetCanKeyDown(bool a) { FCanKeyDown = a; }
    void SetCanDragDrop(bool a) { FCanDragDrop = a; }
    void SetCanGroup(bool a) { FCanGroup = a; }
    void SetCanClipBoard(bool a) { FCanClipBoard = a; }
    // Connects each grid event whose flag is set, disconnects the others.
    void ConnectGridEvents();
    // The frame of a table's formal checks. ClearFormalCheckMarks shows
    // every row and takes away the marks of an earlier run.
    // RunFormalChecksAsking runs aRun with the user asked at each finding
    // (Abort ends the run, All stops asking; with aGotoFinding the finding's
    // cell is selected first), then shows aNoneMessage or aSomeMessage (base
    // 30000) with the run's summary, one line per check with its result.
    // False when the user aborted.
    using TFormalCheckRun = std::function<bool(const TKVFormalFindingSink &, TKVFormalCheckOutcomes &)>;
    void ClearFormalCheckMarks();
    // Marks the finding's cell and hands the finding to aSink; throws
    // TKVFormalCheckAborted when the sink ends the run.
    void ReportFormalFinding(const TKVFormalFindingSink &aSink, const TKVFormalFinding &aFinding);
    bool RunFormalChecksAsking(const TFormalCheckRun &aRun, int aNoneMessage, int aSomeMessage, bool aGotoFinding);

    // ----- Virtual operations, in slot order -----
    virtual bool AskAbortFormalCheck(const QString &aMessage);
    virtual void GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow);
    virtual void GridClipboardPaste();
    virtual void GridClipboardCopy();
    virtual void GridClipboardCut();
    virtual TKVGridStore *TableGrid() const { return FGrid.get(); }
    virtual QString WorksheetName() const;
    virtual QString SheetTitle() const;
    virtual int RowClipboardType(int aRow, bool aForPaste);
    virtual void AdjustRows(QObject *aSender);
    virtual void AdjustCols(QObject *aSender);
    virtual int ColumnReorderRegion(int ACol);
    virtual void CheckAllProofs(QObject *aSender);
    virtual void GridCellValidate(int aCol, int aRow, QString &aValue, bool &aValid);
    virtual void GridComboChange(int aCol, int aRow, int aIndex, const QString &aText);
    virtual void GridRedo(int aCol, int aRow, const QString &aOld, const QString &aNew);
    virtual void GridUndo(int aCol, int aRow, const QString &aOld, const QString &aNew);
    virtual void GridEditChange(int aCol, int aRow, const QString &aText);
    virtual void GridGetEditorProp(int aRealCol, int aRealRow);
    virtual void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType);
    virtual void GridMouseUp(int aButton, int aRealCol, int aRealRow);
    virtual void GridKeyDown(QKeyEvent *aEvent, bool &aHandled);
    virtual void GridKeyPress(QChar aChar);
    virtual void GridDblClickCell(int aRealCol, int aRealRow);
    virtual void GridRightClickCell(int aRealCol, int aRealRow);
    virtual void GridClickCell(int aRealCol, int aRealRow);
    virtual void GridCellsChanged(const TGridRect &aCells);
    virtual void ResetCellMark(int aCol, int aRow);
    virtual void SetCellMark(int aCol, int aRow);
    virtual bool IsSumCell(int aCol, int aRow) const;
    virtual void PopupMenuHandler();
    // A state of the whole table for the history (FKALVORATableAbsHistory.cpp).
    virtual TProjectHistoryStatePtr CaptureHistoryState();
    virtual bool RefreshHistoryContext() { return false; }
    // Raises EProjectHistory for a state that is not a table state or whose
    // layout does not fit.
    virtual void RestoreHistoryState(const TProjectHistoryStatePtr &aState);
    // Cells (real col, row) that are never part of a history state: their
    // present content survives undo and redo.
    virtual std::vector<TGridCoord> HistoryExcludedCells() const { return {}; }
    // The change protocol's view of the table (FKALVORATableAbsProtocol.cpp):
    // columns and rows with every cell's value, colour and font. Rows of
    // aPrevious (an earlier snapshot of this table) whose grid rows did not
    // change since are taken over, not read again.
    TProtocolSnapshot CaptureProtocolSnapshot(const TProtocolSnapshot *aPrevious = nullptr) const;
    // The recorder of the project's change protocol when this table is the
    // protocol; every other table has none. The project asks each table at
    // opening, so it needs to know no table class.
    virtual std::shared_ptr<IProjectProtocol> CreateProjectProtocol() { return nullptr; }
    virtual void EnterForm(QObject *aSender);
    virtual void OpenTable(QObject *aSender) = 0;
    // Once the project is open (checksum verified, changed marks cleared):
    // brings what the table holds in an older, weaker form up to date and
    // marks the table changed when it did (the persons table hashes old
    // passwords). A reader that must not change the project skips it.
    virtual void UpgradeStoredForm() {}
    // Writes the whole grid into the table's worksheet, keeping the view.
    virtual void ExportTable(QObject *aSender);
    // Right before the project workbook is written: what the table keeps in
    // the workbook beyond its cells (the protocol's filters and sort).
    virtual void SaveProjectExcel() {}
    virtual bool UpdateTable(QObject *aSender);
    virtual bool IsTableInPhase(int aPhase) = 0;
    virtual void SetUserAccessRights(int aUserRole) = 0;
    virtual bool IsProtectedRow(int aRow) const { Q_UNUSED(aRow); return false; }
    virtual void DoIsEditableFixedCell(int ARow, int ACol, bool &CanEdit);
    virtual void DoIsEditableCell(int ARow, int ACol, bool &CanEdit);
    virtual QString GetHiddenRowCstmFixedText(int aCol, int aRow) const;

    // ----- Coordinates -----
    int RealRow(int aRow) const { return aRow + FNrHiddenStartRows; }
    int RealCol(int aCol) const { return aCol + FNrHiddenStartCols; }
    TGridCoord ConvertRealToVirt(int aRealCol, int aRealRow) const;
    TGridCoord ConvertDisplToVirt(int aDisplCol, int aDisplRow) const;
    TGridCoord GetVirtMousePosition() const;
    void SetMousePosition(int aCol, int aRow);

    // ----- Thin grid wrappers (virtual coordinates) -----
    int MyGridAllColCount() const;
    int MyGridAllRowCount() const;
    void MyGridInsertRow(int aRow, int aCount = 1);
    void MyGridRemoveRow(int aRow, int aCount = 1);
    void MyGridMoveColumn(int aFrom, int aTo);
    void MyGridSelectCells(int aCol1, int aRow1, int aCol2, int aRow2);
    void MyGridGotoCell(int aCol, int aRow);
    void MyGridSetRotated(int aCol, int aRow, bool aRotated);
    void MyGridAutoSizeRows();
    void MyGridSuppressRow(int aRow);
    void MyGridUnSuppressRow(int aRow);
    bool MyGridIsSuppressedRow(int aRow) const;
    void MyGridSuppressColumn(int aCol);
    void MyGridUnSuppressColumn(int aCol);
    bool MyGridIsSuppressedColumn(int aCol) const;
    void MyGridAddNode(int aRow, int aSpan);
    void MyGridRemoveNode(int aRow);
    bool MyGridIsNode(int aRow) const;
    void MyGridUndoRedoRegisterChange(int aCol, int aRow, const QString &aNew, const QString &aOld);
    void MyGridUndoRedoRealRegisterChange(int aRealCol, int aRealRow, const QString &aNew, const QString &aOld);

    // ----- Cell access -----
    QString GetCell(int aCol, int aRow) const;
    QString GetRealCell(int aRealCol, int aRealRow) const;
    QString GetCellOrEmpty(int aCol, int aRow) const; // empty outside the grid
    void SetCell(int aCol, int aRow, const QString &aValue);
    void SetRealCell(int aRealCol, int aRealRow, const QString &aValue);
    void SetDisplCell(int aDisplCol, int aDisplRow, const QString &aValue);
    void SetActualCell(const QString &aValue);
    void SetCellNoChange(int aCol, int aRow, const QString &aValue);
    void SetCellRegisterChange(int aCol, int aRow, const QString &aValue);
    void SetCellIfNrAndUnlocked(int aCol, int aRow, const QString &aValue, TColorRef aColor);
    QString GetCellWithContext(int aCol, int aRow) const;
    void SetCellWithContextRegisterChange(int aCol, int aRow, const QString &aContextValue);
    TColorRef GetCellColor(int aCol, int aRow) const;
    void SetCellColor(int aCol, int aRow, TColorRef aColor);
    void UndoCellColor(int aCol, int aRow);
    void SetActualCellColor(TColorRef aColor);
    void ResetActualCellMark();
    void SetFontStyle(int aCol, int aRow, TGridFontStyles aStyles);
    void ResetFontStyle(int aCol, int aRow);
    void CopyCellFormat(int aFromCol, int aFromRow, int aToCol, int aToRow);
    void CopyColWidth(int aFromCol, int aToCol);
    void CopyRowHeight(int aFromRow, int aToRow);
    int GetColWidth(int aCol) const;
    void SetColWidth(int aCol, int aWidth);
    int GetRowHeight(int aRow) const;
    void SetRowHeight(int aRow, int aHeight);

    // ----- Structure queries -----
    bool IsRowX(int aRow) const;
    bool IsColX(int aCol) const;
    bool IsANr(int aRow) const;
    QString GetNr(int aRow) const;
    int GetRowOfNr(const QString &aNr) const;
    bool IsAUserRow(int aRow) const;
    bool IsAUserCol(int aCol) const;
    bool IsAUserSpecialCol(const QString &aPrefix, int aCol) const;
    TUserColKind UserColKind(int aCol) const;
    bool IsCellEmpty(int aCol, int aRow) const;
    static bool IsStringEmpty(const QString &aText);
    bool IsCellBeginsWith(int aCol, int aRow, const QString &aString) const;
    bool IsColsEmpty(int aCol1, int aCol2, int aRow1, int aRow2) const;
    bool IsRowsEmpty(int aRow1, int aRow2, int aCol1, int aCol2) const;
    bool IsColOf(int aCol, int aFirst, int aLast) const;
    bool IsOnlyOneCol(int aFirst, int aLast) const;
    bool IsRowLocked(int aRow) const;
    bool IsRowActive(int aRow) const;
    bool IsFooterRow(int aRow) const;
    // The block the row lies in: first and last row and the prefix index.
    void GetFirstLastRowX(int aRow, int &aFirst, int &aLast, int &aPrefixIndex) const;
    QString GetIdentifier(QObject *aSender, const QString &aString) const;
    QString GetIdentifierWithColon(QObject *aSender, const QString &aString) const;
    QString InitRowNr(QObject *aSender, int aIndex) const;
    QString IncColRowNr(QObject *aSender, int aCol, int aRow) const;
    // Position of the largest identifier in column aCol of aRow's block.
    TGridCoord GetHighestRowNr(QObject *aSender, int aCol, int aRow) const;
    QString NextHighestRowNr(QObject *aSender, int aCol, int aRow) const;
    // The facts of the data rows FRowFirstX..FRowLastX in order (numbered,
    // locked, active, proofs OK, identifier number); only rows changed since
    // the last call are read again.
    const std::vector<TKVRowFacts> &DataRowFacts() const;
    // The first row from FRowFirstX to FRowLastX for which aIsRow holds and
    // whose trimmed identifier is aIdentifier; -1 when none. Inside a
    // TRowLookupBatch the rows are indexed on the first lookup, so that many
    // lookups cost one pass; otherwise each lookup scans.
    // aIdentifierOf reads a row's identifier (default: the trimmed FColNr).
    int IndexedRowOf(const QString &aIdentifier, const std::function<bool(int aRow)> &aIsRow,
                     const std::function<QString(int aRow)> &aIdentifierOf = {}) const;
    // Number part of an identifier with a one- or two-letter prefix; false
    // when there is none.
    static bool SplitIdentifier(const QString &aIdentifier, QString &aPrefix, int &aNumber);

    // ----- Sheet scanning -----
    void ScanAndCheckTable(QObject *aSender);
    bool ScanStartEndString(QObject *aSender, int aSCol);
    // First real row from aFromRow on whose cell in real column aCol is a
    // frame marker; -1 when none.
    static int FindFrameMarker(const TKVGridStore &aGrid, int aCol, int aFromRow);
    void SuppressColsRows();
    void ScanTableColumns(QObject *aSender, std::vector<TColumn> &aColumns);
    void ScanTableRows(QObject *aSender, std::vector<TRow> &aRows);
    void CheckTableIdentifier(QObject *aSender);
    // First and last virtual position of aText (trimmed compare), -1 if none.
    void ScanStringInCol(const QString &aText, int aCol, int aRow1, int aRow2, int &aFirst, int &aLast) const;
    void ScanStringInRow(const QString &aText, int aRow, int aCol1, int aCol2, int &aFirst, int &aLast) const;
    void ScanCharInRow(const QString &aPrefix, int aRow, int aCol1, int aCol2, int &aFirst, int &aLast) const;
    void ScanCellByLabelNr(const QString &aLabel, int &aRow) const;

    // ----- Change state and history hooks -----
    bool GetGridChanged() const { return FGridChanged; }
    void SetGridChanged(bool Value);
    void SetGridIsChanged() { SetGridChanged(true); }
    void SetGridIsSaved() { ResetGridChanged(); }
    void ResetGridChanged();
    void DisableCellsChanged() { FCellsChangedEventEnabled = false; }
    void EnableCellsChanged() { FCellsChangedEventEnabled = true; }
    void BeginAutomaticUpdate();
    void EndAutomaticUpdate();
    void HistoryBarrier();

    // ----- Worksheet of the open workbook -----
    // Loads the table's worksheet into the grid and configures the grid; an
    // older worksheet is brought up to date (all tables but the project sheet).
    void ImportTable(QObject *aSender);
    // Loads a foreign worksheet (FWorkSheetDynamicTab) to be read only.
    void ImportAdditionalTable(QObject *aSender);
    // Appends the table's content stream (checksum of the project).
    void ExportTableToStream(QObject *aSender, QByteArray &aStream) const;
    // Protection of a worksheet of the open workbook; each keeps the sheet
    // that was active.
    void SetWorksheetProtection(const QString &aSheet);
    void CheckWorksheetProtection(const QString &aSheet);
    void ProtectColumn(int aCol, const QString &aSheet);
    // Project sheet: classifies the workbook's version cell before the sheet
    // itself is brought up to date.
    void CheckWorkbookVersion(QObject *aSender);
    // The trimmed text of the version cell (column "_Text", row "P3"), empty
    // when the sheet has no frame or no such row; and writing it. Both find
    // the title row from the frame, so they work before the scan too.
    QString ReadVersionCell() const;
    void WriteVersionCell(const QString &aVersion);
    int VersionTitleRow() const;
    // One update step on this table's grid; the grid holds the sheet as
    // imported (title row after the start marker).
    void ApplyUpdateStep(const struct TKVUpdateStep &aStep);
    // Handed the role, password, name and company columns when an old persons
    // sheet starts user management.
    static std::function<void(TFormKALVORATableAbs *, int, int, int, int)> gOnStartUserManagement;

    // ----- Proof, lock and mark columns -----
    // New rows: "o" yellow; the active text lime; an empty proof. Written
    // without undo registration.
    void InitLock(int aRow);
    void InitActive(int aRow);
    void InitActiveInCE(int aRow);
    void InitActiveByDisplCol(int aColActive, int aRow);
    void InitProof(int aCol, int aRow);
    // Every present one of active, active in matrix, lock and the proofs.
    void InitProofColumnsOfRow(int aRow);
    // Empties verification, validation and diagnosis of the row.
    void WithdrawProofs(int aRow);
    // With undo registration and the column's colour.
    void SetActive(int aRow);
    void SetNotActive(int aRow);
    void SetLocked(int aRow);
    void SetUnlocked(int aRow);
    void SetSumLocked(int aRow);
    void SetSumUnlocked(int aRow);
    void SetOK(int aCol, int aRow);
    void SetNotOK(int aCol, int aRow, const QString &aStrPercent);
    void SetEmpty(int aCol, int aRow);
    // Colour by text ("OK" lime, "  0 %" none, else silver); the text too
    // when abSetString.
    void SetMarkColors(int aCol, int aRow, const QString &aStrMark, bool abSetString);
    void CheckProofs(int aRowFirst, int aRowLast, int aColProof, int aColSumme, int aRowSumme);
    void CheckLocks(int aRowFirst, int aRowLast, int aRowSumme);
    bool IsUnLocked(int aRow) const { return !IsRowLocked(aRow); }
    bool IsActive(int aRow) const { return IsRowActive(aRow); }
    bool IsCellOK(int aCol, int aRow) const;
    bool IsProofCol(int aCol) const;
    // Marks (yellow) in a rectangle of data columns; removing takes yellow
    // and light red alike, in data and user columns. Locked rows keep their
    // marks unless the option ChangeMarksWhenLocked is on.
    void DoSetMark(int aColStart, int aRowStart, int aColEnd, int aRowEnd);
    void DoResetMark(int aColStart, int aRowStart, int aColEnd, int aRowEnd);
    bool CanChangeMarks(int aRow) const;
    // The mark commands, each checking right 6 with message 7400.
    void DoSetMarkCell(int aCol, int aRow);
    void DoSetMarkSelection();
    void DoResetMarkCell(int aCol, int aRow);
    void DoResetMarkCol(int aCol);
    void DoResetMarkRow(int aRow);
    void DoResetMarkSelection();
    bool CanSetMarkCell(int aCol, int aRow) const;
    bool CanResetMarkCell(int aCol, int aRow) const;
    // The whole-column commands on the column under the cursor (right 17).
    void DoSetProofColumn(int aCol, const QString &aValue);
    void DoSetActiveColumn(bool aActive);
    void DoSetLockColumn(bool aLocked);
    // The lock commands (right 4), asking 6022-6025 first.
    void DoLockAllRows(TVerboseModus aVerbose);
    void DoUnlockAllRows(TVerboseModus aVerbose);
    void DoLockSelection(TVerboseModus aVerbose);
    void DoUnlockSelection(TVerboseModus aVerbose);
    // Double clicks on the active and the lock column of a numbered row.
    void DblClickActive(int aRow);
    void DblClickLock(int aRow);
    // A proof was chosen in a cell: its colour, and a validation needs a
    // verification.
    void ProofChosen(int aCol, int aRow);
    // Ctrl+click on a title cell or a click on a fixed cell of the first
    // column removes the marks of that column or row.
    void ClickRemovesMarks(int aRealCol, int aRealRow, bool aControl);
    // Editor lists; a keep-value entry leaves the cell as it is.
    void AddOKToComboStrings(int aCol, int aRow);
    void AddNameToComboStrings();
    void AddPrioToComboStrings();
    void AddPLrToComboStrings();
    void AddProjectStatesToComboStrings();
    void AddModulesToComboStrings();
    void AddBActionsToComboStrings();
    void AddModeToComboStrings();
    static QString GetUserRoles(const QString &AUserName);
    // Told of every change of the active column (the cause-and-effect
    // matrix then knows it must be updated).
    static std::function<void(TFormKALVORATableAbs *aTable)> gOnActiveColumnChanged;

    // ===== The must-be-updated flag (FKALVORATableAbsUpdateFlag.cpp) =====
    // A table built from other tables is out of date once one of them
    // changed. The flag is part of every history state; the table's update
    // button shows it (fuchsia border and bold text, blinking) while set.
    void SetTableMustBeUpdated() { SetTableMustBeUpdatedButton(); }
    void SetTableMustBeUpdatedButton();
    void ResetTableMustBeUpdatedButton();
    // One blink: the border on or off while the flag is set.
    void ToggleTableUpdateButton();
    // Shows the flag's state on the button again (entering the grid).
    void CheckTableMustBeUpdatedButton();
    bool GetTableMustBeUpdated() const { return FbTableMustBeUpdated; }
    // The button that carries the flag; none by default.
    virtual class QPushButton *TableUpdateButton() const { return nullptr; }

    // ----- Lifecycle -----
    // Writes the table to its worksheet when it changed (the project's
    // last-change date moves with it) and marks it saved.
    void SaveTableToXLSFile();
    // Writes the table whether changed or not, leaving the date alone.
    void ForcedSaveTableToXLSFileWithoutChangingDate();
    // Called before a changed table is saved: the project sheet records the
    // date of the last change.
    static std::function<void()> gOnProjectLastChange;
    void ClearForm();
    bool ExitForm();
    void AfterShowModalForm();
    void BeforeCloseModalForm();
    void SetEditIndication();
    void JumpToTab(QObject *aSender, int aCol, int aRow);

    // ----- Editor lists -----
    static QStringList ProofList(bool aCellEmpty);
    static QStringList RoleList();
    // The cell editor's list: an empty entry and the names of roles 1-8.
    void AddUserRolesToComboStrings();
    // The cell editor's list of users by role (see gNameRoleComboStrings).
    void AddNameRoleToComboStrings(int aCol, int aRow, int aNrRolle);


    // ===== Hiding, suppression and grouping (FKALVORATableAbsHiding.cpp) =====
    // Suppressed rows and columns keep their index and are drawn with size 0.
    // Virtual coordinates; only rows/columns whose state changes are touched.
    bool IsSuppressedRow(int aRow) const { return MyGridIsSuppressedRow(aRow); }
    bool IsSuppressedColumn(int aCol) const { return MyGridIsSuppressedColumn(aCol); }
    void SuppressRows(int aFromRow, int aToRow);
    void UnSuppressRows(int aFromRow, int aToRow);
    void SuppressColumns(int aFromCol, int aToCol);   // marks changed
    void UnSuppressColumns(int aFromCol, int aToCol); // marks changed
    // Real coordinates, unconditional (the head rows).
    void MyGridSuppressRows(int aFromRow, int aToRow);
    void MyGridUnSuppressRows(int aFromRow, int aToRow);
    void MyGridSuppressColumns(int aFromCol, int aToCol);
    void MyGridUnSuppressColumns(int aFromCol, int aToCol);
    // Groups: a head row and span - 1 member rows; never nested or overlapping.
    void DoAddNode(int aTopRow, int aBottomRow, TVerboseModus aVerbose);
    void DoRemoveNode(int aRow, TVerboseModus aVerbose);
    void DoRemoveAllNodes(TVerboseModus aVerbose);
    void DoExpandAllNodes(TVerboseModus aVerbose);
    void DoContractAllNodes(TVerboseModus aVerbose);
    void ExpandNode(int aRow);
    void ExpandNodeNoChange(int aRow);
    void ContractNodeNoChange(int aRow);
    void RemoveNode(int aRow);
    bool MyGridIsSpanRow(int aRow) const;
    bool MyGridGetNodeState(int aRow) const; // true = folded
    int MyGridGetNodeSpan(int aRow) const;
    int MyGridGetParentRow(int aRow) const;  // -1 when none
    // Around writing the worksheet: show everything and list what was folded
    // or suppressed (ascending virtual indices), then put it back from the
    // lists, which are consumed. Putting back without a list is unrecoverable.
    using TIndexList = std::unique_ptr<std::vector<int>>;
    void DoExportExpandAllNodesWithList(TVerboseModus aVerbose, TIndexList &aList);
    void DoExportUnSuppressAllColumnsWithList(TVerboseModus aVerbose, TIndexList &aList);
    void DoExportUnSuppressAllRowsWithList(TVerboseModus aVerbose, TIndexList &aList);
    void DoExportSuppressAllRowsWithList(TVerboseModus aVerbose, TIndexList &aList);
    void DoExportSuppressAllColumnsWithList(TVerboseModus aVerbose, TIndexList &aList);
    void DoExportContractAllNodesWithList(TVerboseModus aVerbose, TIndexList &aList);
    // A found cell in a folded group: unfolds the nearest folded head above.
    void CheckAndUnSuppressNode(int aRealRow);
    // The grid's node buttons and border dragging reach these.
    void ConnectHidingEvents();
    // Sizing by hand: with Ctrl every column (row) takes the new size.
    void GridColumnSized(int aRealCol, bool aAll);
    void GridRowSized(int aRealRow, bool aAll);

protected:
    // Whether the table's history states carry its protocol snapshot; the
    // protocol itself is no subject of the protocol.
    virtual bool RecordsInProtocol() const { return true; }
    // Tables that number from 0 (the project sheet); every other from 1.
    virtual bool IdentifierZeroAllowed() const { return false; }
    // The project sheet checks the workbook's version and updates itself in
    // its own opening; every other table is updated while it is imported.
    virtual bool IsProjectSheet() const { return false; }
    // The cause-and-effect matrix also holds rows of foreign identifiers.
    virtual bool AcceptsForeignIdentifiers() const { return false; }
    // A row whose lock may not be lifted by a double click (a closed change).
    virtual bool IsLockFixed(int aRow) const { Q_UNUSED(aRow); return false; }

    void ConnectAlwaysOnEvents();
    // Reports an unrecoverable structural error: the project is closed after
    // the operation has unwound; the operation ends here (EAbort).
    [[noreturn]] static void TableFatal(const QString &aMessage);
    bool ExistsGridRow(int aRealRow) const;
    bool ExistsGridCol(int aRealCol) const;
    // The in-place editor's list for the cell being edited.
    void FillComboStrings(const QStringList &aItems);

private:
    void Init(TQELAdvTabSheet *aSheet, QWidget *aPanel);
    void SetActiveState(int aRow, bool aActive);
    // Undo or redo put a value back into a lock, active or proof cell.
    void ProofColumnRestored(int aCol, int aRow);
    void SetLockState(int aRow, bool aLocked);
    // The lock commands: asks aMessage (verbose), then locks or unlocks the
    // numbered rows of the data area or of the selection.
    void ChangeLocks(TVerboseModus aVerbose, int aMessage, bool aSelection, bool aLock);
    // First and last virtual row of the group aRow belongs to (head and
    // members); false outside groups.
    bool GroupOfRow(int aRow, int &aFirst, int &aLast) const;
    void EditorTypeForNumberedRow(int aCol, int aRow, TGridEditorType &aType) const;

    std::unique_ptr<TKVGridStore> FGrid;
    std::unique_ptr<TKVGridUndoList> FUndoRedo;
    mutable TKVRowFactsCache FRowFacts;
    mutable std::vector<std::uint64_t> FRowStamps;
    TKVGridView *FGridView = nullptr;
    TQELAdvTabSheet *FSheet = nullptr;
    TFormKALVORATableAbs *FPreviousTable = nullptr;
};

// The table whose grid is the application's current one (the active tab's
// table or a modal table window); none while no project is open.
TFormKALVORATableAbs *gActiveTable();
// The mandatory-columns view of one table: only columns whose title is
// underlined stay visible; switching off shows every column again.
void SuppressNonMandatoryColumnsInGrid(TFormKALVORATableAbs *aForm, bool abDoSuppress);
void gSetActiveTable(TFormKALVORATableAbs *aTable);

// Many identifier lookups in a table that does not change meanwhile (an
// update of the matrix): the table indexes its rows once.
class TRowLookupBatch {
public:
    explicit TRowLookupBatch(TFormKALVORATableAbs *aTable);
    ~TRowLookupBatch();
    TRowLookupBatch(const TRowLookupBatch &) = delete;
    TRowLookupBatch &operator=(const TRowLookupBatch &) = delete;

private:
    TFormKALVORATableAbs *FTable;
};
