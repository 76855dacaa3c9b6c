// Table engine: creation, grid events, change state, lifecycle.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridClipboard.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/history/EProjectHistory.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The single active table. EnterForm and AfterShowModalForm set it, and the destructor clears it
// when it points at the dying table.
TFormKALVORATableAbs *gActiveTableInstance = nullptr;

} // namespace

// When set, this is called by SaveTableToXLSFile just before a changed table is exported.
std::function<void()> TFormKALVORATableAbs::gOnProjectLastChange;

TFormKALVORATableAbs *gActiveTable() { return gActiveTableInstance; }
void gSetActiveTable(TFormKALVORATableAbs *aTable) { gActiveTableInstance = aTable; }

TFormKALVORATableAbs::TFormKALVORATableAbs(QObject *, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TFormKALVORAAbs(aPanel)
{
    Init(aSheet, aPanel);
}

TFormKALVORATableAbs::TFormKALVORATableAbs(QWidget *aOwner) : TFormKALVORAAbs(aOwner)
{
    // This constructor always throws; a table can only be built through the sheet-and-panel
    // constructor, which runs Init.
    throw EKVError(gLoadMessage(5, 50000));
}

TFormKALVORATableAbs::~TFormKALVORATableAbs()
{
    if (gActiveTableInstance == this)
        gActiveTableInstance = nullptr;
    if (FGridView) {
        // The editor is cancelled and the undo list detached while the store and undo list still
        // exist.
        FGridView->CancelEditor();
        FGridView->SetUndoList(nullptr);
    }
    if (FUndoRedo) {
        // Both callbacks capture this, so they are emptied before the object goes away.
        FUndoRedo->OnUndo = nullptr;
        FUndoRedo->OnRedo = nullptr;
    }
    if (FSheet && FSheet->OperatorWindow() == this)
        FSheet->SetOperatorWindow(nullptr);
    // The view is a child widget and would outlive the grid store it
    // watches (QWidget deletes children after the members are gone).
    delete FGridView;
    FGridView = nullptr;
}

void TFormKALVORATableAbs::Init(TQELAdvTabSheet *aSheet, QWidget *aPanel)
{
    FSheet = aSheet;
    FKeyPressDownChar = QLatin1Char(' ');
    FInlineMemoWordWrap = true;
    FCanReorderColumns = true;
    FNrFixedRowsCstm = 0;

    // The store is created first because both the undo list and the view hold a reference to it.
    FGrid = std::make_unique<TKVGridStore>(1, 1);
    FUndoRedo = std::make_unique<TKVGridUndoList>(*FGrid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGridView = new TKVGridView(*FGrid, this);
    FGridView->setObjectName(QStringLiteral("Grid"));
    FGridView->SetUndoList(FUndoRedo.get());
    layout->addWidget(FGridView);

    // The window fills its panel; a window without one stands alone.
    if (aPanel) {
        // A panel without a layout gets a margin-free one so the table fills it.
        if (!aPanel->layout()) {
            auto *panelLayout = new QVBoxLayout(aPanel);
            panelLayout->setContentsMargins(0, 0, 0, 0);
        }
        aPanel->layout()->addWidget(this);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
    if (FSheet)
        FSheet->SetOperatorWindow(this);

    pumenuGeneric = new QMenu(this);
    pumenuGeneric->setObjectName(QStringLiteral("pumenuGeneric"));
    // By default every action is disabled each time the menu opens; tables that need the menu
    // override PopupMenuHandler.
    connect(pumenuGeneric, &QMenu::aboutToShow, this, [this] { PopupMenuHandler(); });

    FGridView->SetMemoWidth(gCfgMgr().InlineEditorDefaultWidth);
    FGridView->SetMemoWordWrap(FInlineMemoWordWrap);
    FGridView->SetMemoWordWrapCaption(QStringLiteral("Automatic word wrap"));
    // ConnectGridEvents reads the FCan… flags once, here. A flag changed after Init has no effect
    // until the events are connected again.
    ConnectAlwaysOnEvents();
    ConnectGridEvents();
    ConnectHidingEvents();
}

void TFormKALVORATableAbs::ConnectAlwaysOnEvents()
{
    TKVGridView *v = FGridView;
    v->OnClickCell = [this](int c, int r) { gRunAndReport([&] { GridClickCell(c, r); }); };
    v->OnFixedCellClick = [this](int c, int r) {
        // Holding Ctrl during the fixed-cell click is passed as the third argument.
        gRunAndReport([&] { ClickRemovesMarks(c, r, QApplication::keyboardModifiers() & Qt::ControlModifier); });
    };
    v->OnCellValidate = [this](int c, int r, QString &value, bool &valid) {
        gRunAndReport([&] { GridCellValidate(c, r, value, valid); });
    };
    v->OnCanEditCell = [this](int c, int r, bool &canEdit) {
        gRunAndReport([&] {
            // Cells in the fixed rows or fixed columns go to DoIsEditableFixedCell. Both hooks
            // take row before column, the reverse of the event's arguments.
            if (r < FGrid->FixedRows() || c < FGrid->FixedCols())
                DoIsEditableFixedCell(r, c, canEdit);
            else
                DoIsEditableCell(r, c, canEdit);
        });
    };
    v->OnMemoWordWrapChanged = [this](bool on) { FInlineMemoWordWrap = on; };
    // Each cell a paste from the grid's own clipboard would write is offered
    // to the table first (real coordinates, as every grid event).
    v->Clipboard().OnClipboardBeforePasteCell = [this](int c, int r, QString &value, bool &allow) {
        gRunAndReport([&] { GridClipboardBeforePasteCell(c, r, value, allow); });
    };
}

void TFormKALVORATableAbs::ConnectGridEvents()
{
    TKVGridView *v = FGridView;
    // A false flag yields an empty std::function of the same type, so the view gets no handler at
    // all. The explicit std::function wraps give both branches one type.
    auto when = [](bool aFlag, auto aHandler) { return aFlag ? aHandler : decltype(aHandler)(); };
    using TEditorType = std::function<void(int, int, TGridEditorType &)>;
    using TCellPos = std::function<void(int, int)>;
    using TOldNew = std::function<void(int, int, const QString &, const QString &)>;
    v->OnGetEditorType = when(FCanGetEditorType, TEditorType([this](int c, int r, TGridEditorType &t) {
                                  gRunAndReport([&] { GridGetEditorType(c, r, t); });
                              }));
    v->OnGetEditorProp = when(FCanGetEditorProp, TCellPos([this](int c, int r) { gRunAndReport([&] { GridGetEditorProp(c, r); }); }));
    v->OnDblClickCell = when(FCanDblClickCell, TCellPos([this](int c, int r) { gRunAndReport([&] { GridDblClickCell(c, r); }); }));
    v->OnRightClickCell =
        when(FCanRightClickCell, TCellPos([this](int c, int r) { gRunAndReport([&] { GridRightClickCell(c, r); }); }));
    v->OnCellsChanged = when(FCanCellsChanged, std::function<void(const TGridRect &)>([this](const TGridRect &g) {
                                 gRunAndReport([&] { GridCellsChanged(g); });
                             }));
    v->OnComboChange = when(FCanComboChange, std::function<void(int, int, int, const QString &)>(
                                                 [this](int c, int r, int i, const QString &t) {
                                                     gRunAndReport([&] { GridComboChange(c, r, i, t); });
                                                 }));
    v->OnEditChange = when(FCanEditChange, std::function<void(int, int, const QString &)>(
                                               [this](int c, int r, const QString &t) { gRunAndReport([&] { GridEditChange(c, r, t); }); }));
    v->OnMouseUp = when(FCanMouseUp, std::function<void(QMouseEvent *, int, int)>([this](QMouseEvent *e, int c, int r) {
                            gRunAndReport([&] { GridMouseUp(int(e->button()), c, r); });
                        }));
    // Typed characters are always remembered; the key handler itself only
    // when the table asks for it.
    v->OnKeyDown = [this](QKeyEvent *e, bool &handled) {
        gRunAndReport([&] {
            // The first printable character is recorded even when FCanKeyDown is false; only
            // GridKeyDown depends on the flag.
            if (!e->text().isEmpty() && e->text().at(0).isPrint())
                GridKeyPress(e->text().at(0));
            if (FCanKeyDown)
                GridKeyDown(e, handled);
        });
    };
    FUndoRedo->OnUndo = when(FCanUndo, TOldNew([this](int c, int r, const QString &o, const QString &n) {
                                 gRunAndReport([&] { GridUndo(c, r, o, n); });
                             }));
    FUndoRedo->OnRedo = when(FCanRedo, TOldNew([this](int c, int r, const QString &o, const QString &n) {
                                 gRunAndReport([&] { GridRedo(c, r, o, n); });
                             }));
}

void TFormKALVORATableAbs::TableFatal(const QString &aMessage) { gFatalProjectError(aMessage); }

// ----- Virtual defaults -------------------------------------------------

bool TFormKALVORATableAbs::AskAbortFormalCheck(const QString &aMessage)
{
    // OK continues, All continues and stops further questions for this run, and Abort is the only
    // answer that returns true.
    const int answer = gMessageDlgButtons(aMessage, mtWarning, {mbOK, mbAll, mbAbort}, this, 0, mbOK);
    if (answer == mrAll)
        FAskForFormalCheckAnswerAllState = true;
    return answer == mrAbort;
}

void TFormKALVORATableAbs::ClearFormalCheckMarks()
{
    // After DoExpandAllNodes(evSilent), rows FRowTitle..FRowLastX are scanned across columns 0 up
    // to the count without hidden start columns. Only cells coloured clLightRed are reset.
    DoExpandAllNodes(evSilent);
    const int cols = MyGridAllColCount() - FNrHiddenStartCols;
    for (int r = FRowTitle; r <= FRowLastX; ++r)
        for (int c = 0; c < cols; ++c)
            if (GetCellColor(c, r) == clLightRed)
                ResetCellMark(c, r);
}

void TFormKALVORATableAbs::ReportFormalFinding(const TKVFormalFindingSink &aSink, const TKVFormalFinding &aFinding)
{
    // The cell is coloured before the sink is asked. A false answer throws TKVFormalCheckAborted
    // out of the running check.
    SetCellColor(aFinding.Col, aFinding.Row, clLightRed);
    if (!aSink(aFinding))
        throw TKVFormalCheckAborted{};
}

bool TFormKALVORATableAbs::RunFormalChecksAsking(const TFormalCheckRun &aRun, int aNoneMessage, int aSomeMessage,
                                                 bool aGotoFinding)
{
    // The "All" answer counts for one run only.
    FAskForFormalCheckAnswerAllState = false;
    bool anyFinding = false;
    auto ask = [&](const TKVFormalFinding &aFinding) {
        anyFinding = true;
        if (aGotoFinding)
            MyGridGotoCell(aFinding.Col, aFinding.Row);
        // The sink returns true to go on: always once "All" was chosen, otherwise unless the user
        // aborts.
        return FAskForFormalCheckAnswerAllState || !AskAbortFormalCheck(aFinding.Text);
    };
    TKVFormalCheckOutcomes outcomes;
    const bool completed = aRun(ask, outcomes);
    // The grid is repainted so the red marks set during the run appear.
    if (FGridView)
        FGridView->viewport()->update();
    // An aborted run shows only a message and returns false. A completed run reports its summary
    // as a warning if anything was found, else as information.
    if (!completed) {
        gShowInfo(gLoadMessage(7, 50000), this);
        return false;
    }
    const QString summary = gFormalCheckSummary(outcomes);
    if (anyFinding)
        gShowWarning(gLoadMessage(aSomeMessage, 30000, {summary}), this);
    else
        gShowInfo(gLoadMessage(aNoneMessage, 30000, {summary}), this);
    return true;
}

// By default the value and the allow flag are left as they came, so the paste goes through.
void TFormKALVORATableAbs::GridClipboardBeforePasteCell(int, int, QString &, bool &) {}
void TFormKALVORATableAbs::GridClipboardPaste() {}
void TFormKALVORATableAbs::GridClipboardCopy() {}
void TFormKALVORATableAbs::GridClipboardCut() {}

QString TFormKALVORATableAbs::WorksheetName() const
{
    if (FDynamicTab)
        return FWorkSheetDynamicTab;
    return QString();
}

QString TFormKALVORATableAbs::SheetTitle() const { return WorksheetName(); }

int TFormKALVORATableAbs::RowClipboardType(int, bool) { return 0; }

// For example, with FColLastX = 8, column 8 lies in region 1 and column 9 in region 2.
int TFormKALVORATableAbs::ColumnReorderRegion(int ACol) { return ACol <= FColLastX ? 1 : 2; }

void TFormKALVORATableAbs::GridCellValidate(int, int, QString &, bool &) {}
void TFormKALVORATableAbs::GridComboChange(int, int, int, const QString &aText)
{
    // The keep-value entry puts the cell's text back: the cell stays as it is.
    if (aText != gKeepUnchangedText() || !FGridView->IsEditing())
        return;
    // An editable combo gets the text back. Otherwise the matching item is selected; findText
    // gives -1 when the text is absent, leaving no item selected.
    if (auto *combo = qobject_cast<QComboBox *>(FGridView->InplaceEditor())) {
        const QString current = FGrid->GetCellsEx(FGridView->EditCol(), FGridView->EditRow());
        if (combo->isEditable())
            combo->setEditText(current);
        else
            combo->setCurrentIndex(combo->findText(current));
    }
}
void TFormKALVORATableAbs::GridEditChange(int, int, const QString &) {}

void TFormKALVORATableAbs::GridUndo(int aCol, int aRow, const QString &, const QString &)
{
    // The restored cell must be visible, and its marks follow its value.
    if (FGrid->IsSuppressedRow(aRow))
        FGrid->UnSuppressRow(aRow);
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    ProofColumnRestored(v.X, v.Y);
    CheckAllProofs(this);
    SetGridChanged(true);
}

void TFormKALVORATableAbs::GridRedo(int aCol, int aRow, const QString &aOld, const QString &aNew)
{
    // Redo does the same as undo: show the row, recheck proofs, mark changed.
    GridUndo(aCol, aRow, aOld, aNew);
}

void TFormKALVORATableAbs::GridCellsChanged(const TGridRect &aCells)
{
    // While disabled, changes neither set the changed flag nor trigger a proof.
    if (!FCellsChangedEventEnabled)
        return;
    SetGridChanged(true);
    // A proof chosen or typed into a cell.
    if (aCells.Left == aCells.Right && aCells.Top == aCells.Bottom) {
        const TGridCoord v = ConvertRealToVirt(aCells.Left, aCells.Top);
        ProofChosen(v.X, v.Y);
    }
}

void TFormKALVORATableAbs::ResetCellMark(int aCol, int aRow) { SetCellColor(aCol, aRow, clNone); }
void TFormKALVORATableAbs::SetCellMark(int aCol, int aRow) { SetCellColor(aCol, aRow, clYellow); }

bool TFormKALVORATableAbs::IsSumCell(int aCol, int aRow) const
{
    // Only the sum row can hold sum cells, and only in the lock, veri, vali or diag columns the
    // table has.
    if (!FHasRowSum || aRow != FRowSum)
        return false;
    return (FHasLock && aCol == FColLock) || (FHasVeri && aCol == FColVeri) || (FHasVali && aCol == FColVali) ||
           (FHasDiag && aCol == FColDiag);
}

void TFormKALVORATableAbs::PopupMenuHandler()
{
    for (QAction *a : pumenuGeneric->actions())
        a->setEnabled(false);
}


void TFormKALVORATableAbs::DoIsEditableFixedCell(int, int, bool &CanEdit) { CanEdit = false; }

void TFormKALVORATableAbs::DoIsEditableCell(int ARow, int ACol, bool &CanEdit)
{
    Q_UNUSED(ACol);
    // Rows are real. For example, FRowFirstX = 3, FRowLastX = 20, 1 hidden start row and 2 custom
    // fixed rows make rows 4..23 editable here, wait: first = 3 + 1 + 2 = 6 and last = 1 + 2 + 20
    // = 23, so rows 6..23 are editable.
    const int first = FRowFirstX + FNrHiddenStartRows + FNrFixedRowsCstm;
    const int last = FNrHiddenStartRows + FNrFixedRowsCstm + FRowLastX;
    bool editable = ARow >= first && ARow <= last;
    if (!editable && FHasRowSum) {
        // With a sum row, each footer row set above 0 is also editable. Its real row adds only the
        // hidden start rows, not the custom fixed rows.
        for (int footer : {FRowValidatorDate, FRowValidatorName, FRowSignature, FRowTester1Date, FRowTester1Name,
                           FRowTester2Date, FRowTester2Name, FRowSum})
            if (footer > 0 && ARow == footer + FNrHiddenStartRows)
                editable = true;
    }
    CanEdit = editable;
}

QString TFormKALVORATableAbs::GetHiddenRowCstmFixedText(int, int) const { return QString(); }

// ----- Change state ------------------------------------------------------

void TFormKALVORATableAbs::SetGridChanged(bool Value)
{
    // The project display is told only when the flag actually flips and this table is active. The
    // history callback fires on every true outside history replay.
    if (Value != FGridChanged && gActiveTableInstance == this)
        gProject().ShowGridChanged(Value);
    FGridChanged = Value;
    if (Value && !FHistoryApplying && FOnHistoryChanged)
        FOnHistoryChanged(this);
}

void TFormKALVORATableAbs::ResetGridChanged()
{
    // Unlike SetGridChanged, this sends no history notice and always refreshes the display when
    // active.
    FGridChanged = false;
    if (gActiveTableInstance == this)
        gProject().ShowGridChanged(false);
}

void TFormKALVORATableAbs::BeginAutomaticUpdate()
{
    // Updates nest. For example, Begin, Begin, End, End calls the before-callback once and the
    // after-callback once.
    if (FAutomaticUpdateDepth == 0 && FOnBeforeAutomaticUpdate)
        FOnBeforeAutomaticUpdate(this);
    ++FAutomaticUpdateDepth;
}

void TFormKALVORATableAbs::EndAutomaticUpdate()
{
    if (FAutomaticUpdateDepth == 0)
        throw EProjectHistory(QStringLiteral("Unbalanced automatic table update."));
    --FAutomaticUpdateDepth;
    if (FAutomaticUpdateDepth == 0 && FOnAfterAutomaticUpdate)
        FOnAfterAutomaticUpdate(this);
}

void TFormKALVORATableAbs::HistoryBarrier()
{
    // No barrier is recorded while history itself is being applied.
    if (!FHistoryApplying && FOnHistoryBarrier)
        FOnHistoryBarrier(this);
}

// ----- Lifecycle -----------------------------------------------------------

void TFormKALVORATableAbs::EnterForm(QObject *)
{
    gSetActiveTable(this);
    // Undo steps do not carry over from an earlier visit; they are dropped on each entry.
    FUndoRedo->Reset();
    SetUserAccessRights(gCurrentRoleNumber());
    SetEditIndication();
    FGridView->viewport()->update();
    FGridView->setFocus();
    gProject().ShowGridChanged(FGridChanged);
}

void TFormKALVORATableAbs::SaveTableToXLSFile()
{
    // An unchanged table is not exported and the hook is not called.
    if (!FGridChanged)
        return;
    if (gOnProjectLastChange)
        gOnProjectLastChange();
    ExportTable(this);
    SetGridIsSaved();
}

void TFormKALVORATableAbs::ForcedSaveTableToXLSFileWithoutChangingDate()
{
    // Unlike SaveTableToXLSFile, this exports even without changes and skips the last-change hook.
    ExportTable(this);
    SetGridIsSaved();
}

// True means there are unsaved changes in a writable project; the caller decides what to do.
bool TFormKALVORATableAbs::ExitForm() { return FGridChanged && !gIsProjectReadOnly(); }

void TFormKALVORATableAbs::ClearForm()
{
    // The grid returns to one unfixed 20 x 20 cell, and the undo list is emptied with it.
    FGridView->CancelEditor();
    FGrid->ClearAll();
    FGrid->SetFixedRows(0);
    FGrid->SetFixedCols(0);
    FGrid->SetAllRowCount(1);
    FGrid->SetAllColCount(1);
    FGrid->SetColWidths(0, 20);
    FGrid->SetRowHeights(0, 20);
    FUndoRedo->Reset();
}

void TFormKALVORATableAbs::AfterShowModalForm()
{
    // The table that was active before the modal window is remembered and restored in
    // BeforeCloseModalForm.
    FPreviousTable = gActiveTable();
    gSetActiveTable(this);
    SetUserAccessRights(gCurrentRoleNumber());
    FUndoRedo->Reset();
}

void TFormKALVORATableAbs::BeforeCloseModalForm()
{
    TFormKALVORATableAbs *previous = FPreviousTable;
    FPreviousTable = nullptr;
    gSetActiveTable(previous);
    // Re-entering the previous table restores its rights, tab colour, focus and changed display.
    if (previous)
        previous->EnterForm(this);
}

void TFormKALVORATableAbs::SetEditIndication()
{
    // The tab shows at a glance whether the user may edit this table; no
    // one may in a project opened read-only.
    if (FSheet)
        FSheet->SetCaptionColor(gHasRight(7) && !gIsProjectReadOnly() ? QColor(0, 128, 0) : QColor(192, 0, 0));
}

QStringList TFormKALVORATableAbs::ProofList(bool aCellEmpty)
{
    QStringList list;
    // An empty cell gets an empty first entry so the choice can be left blank.
    if (aCellEmpty)
        list << QString();
    list << cProofNotOK << cProofOK;
    return list;
}

QStringList TFormKALVORATableAbs::RoleList() { return gUserRolesComboStrings(); }

void TFormKALVORATableAbs::AddUserRolesToComboStrings()
{
    FGridView->ClearComboString();
    for (const QString &item : RoleList())
        FGridView->AddComboString(item);
}

// The column and row are ignored; only the role number picks the names.
void TFormKALVORATableAbs::AddNameRoleToComboStrings(int, int, int aNrRolle)
{
    const QStringList items = gNameRoleComboStrings(aNrRolle);
    FGridView->ClearComboString();
    for (const QString &item : items)
        FGridView->AddComboString(item);
}
