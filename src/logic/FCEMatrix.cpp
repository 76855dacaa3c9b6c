// The cause and effect matrix B4: columns and blocks, protected rows, the
// editing rules, input and output cells, the logic editor's host, the tool
// panel and hiding columns.
#include "src/logic/FCEMatrix.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/engineering/FIOList.h"
#include "src/logic/CodeVisualisation.h"
#include "src/logic/FLogic.h"
#include "src/logic/LogicColors.h"
#include "src/project/KVAccessMatrix.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/FIniConfigManager.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVBlockTitle.h"
#include "src/table/KVFindTable.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableListSources.h"
#include "src/table/KVTableSetup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Offset handed to gLoadMessage together with each matrix message number in this file;
// FCEMatrixCommands.cpp uses the same value.
constexpr int cMessageBase = 30000;
// Drag regions: columns move only within their block.
constexpr int cRegionInputs = 10;
// Returned by ColumnReorderRegion for every column in the input range or the output range, comment
// columns included.
constexpr int cRegionOutputs = 20;

// The one logic editor of the program; made on first use.
int ShowLogicEditor(ILogicEditorHost &aHost, bool aMayEdit)
{
    // The static QPointer keeps one editor across calls, and it becomes null if that editor is
    // deleted, so the next call builds a new one.
    static QPointer<TfrmLogic> editor;
    if (!editor)
        editor = new TfrmLogic();
    // The single editor serves rows with different rights, so its edit mode is set again before
    // each showing.
    editor->SetEditLogic(aMayEdit);
    // The editor reads and writes the cell only through the host's Remote and GetActual methods,
    // which address the cell set by SetActualLogicCell.
    return editor->Execute(aHost);
}

} // namespace

TfrmCEMatrix::TfrmCEMatrix(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmMasterTable(aSender, aSheet, aPanel)
{
    // The columns are set up before the grid events are connected and the tool panel is built.
    SetupColumns();
    FCanGetEditorType = FCanGetEditorProp = FCanKeyDown = FCanCellsChanged = true;
    FCanUndo = FCanRedo = FCanDblClickCell = FCanMouseUp = FCanRightClickCell = FCanComboChange = true;
    ConnectGridEvents();
    CreateWindowControls();
    FLogicEditor = ShowLogicEditor;
    // The timer is parented to the window, so it is deleted with it; every 1000 ms it toggles the
    // update button, for as long as the window exists.
    FBlinkTimer = new QTimer(this);
    FBlinkTimer->setInterval(1000);
    connect(FBlinkTimer, &QTimer::timeout, this, [this] { ToggleTableUpdateButton(); });
    FBlinkTimer->start();
    // Sets a global hook; the destructor clears it again.
    InstallMustBeUpdatedHook();
    // Events of the grid's viewport reach this window's eventFilter before the viewport handles
    // them.
    GridView()->viewport()->installEventFilter(this);
    // The settings dialog's matrix page switches the input columns too.
    // (A window gone by then is skipped: the settings outlive the windows.)
    gKVIniMgr().FOnCEMatrixShowInputRowsWritten = [self = QPointer<TfrmCEMatrix>(this)](bool aHideInputs) {
        if (!self)
            return;
        // setChecked does not emit clicked, so HideInputsClicked is not triggered here; the block
        // is hidden directly and the setting is not written a second time.
        self->cbHideInputs->setChecked(aHideInputs);
        self->HideBlock(self->FColFirstIN, self->FColLastIN, aHideInputs);
        self->RefreshToolButtons();
    };
    // The cells commands would write around the matrix's own rules.
    if (QMenu *cells = Heading(QStringLiteral("mnuCells")))
        cells->menuAction()->setVisible(false);
}

TfrmCEMatrix::~TfrmCEMatrix()
{
    // Clears the hook that InstallMustBeUpdatedHook set, so a later column switch in another table
    // no longer reaches this window.
    TFormKALVORATableAbs::gOnActiveColumnChanged = nullptr;
}

void TfrmCEMatrix::InstallMustBeUpdatedHook()
{
    // A1, the IO list and B3 report a switched active column; the matrix
    // then no longer shows what they say.
    TFormKALVORATableAbs::gOnActiveColumnChanged = [](TFormKALVORATableAbs *) {
        // The hook captures nothing and looks the matrix up each time, so it acts on whichever
        // matrix window exists then and does nothing when there is none.
        if (TfrmCEMatrix *matrix = gFindTable<TfrmCEMatrix>())
            matrix->SetTableMustBeUpdated();
    };
}

// Uses the same "cematrix" definition that WorksheetName reads.
void TfrmCEMatrix::SetupColumns() { gSetupTableFromDefinition(*this, gTableDefinitionOf("cematrix")); }

// ----- Engine ---------------------------------------------------------------------------------

void TfrmCEMatrix::OpenTable(QObject *aSender)
{
    // Reopening rebuilds the columns from the definition before anything is imported.
    SetupColumns();
    // One custom fixed row when EnableFixTopValueRow is on, otherwise none; this is set before
    // ImportTable so the import sees it.
    FNrFixedRowsCstm = gCfgMgr().EnableFixTopValueRow ? 1 : 0;
    ImportTable(aSender);
    ScanAndCheckTable(aSender);
    // Opening never trusts the matrix to match the other tables.
    SetTableMustBeUpdatedButton();
    // The selection and the output hiding always start off; only input hiding comes back from the
    // stored setting.
    cbSelectionActivate->setChecked(false);
    cbSelectionShow->setChecked(false);
    cbHideOutputs->setChecked(false);
    cbHideInputs->setChecked(gKVIniMgr().CEMatrix_ShowInputRows());
    // Setting the check box emits no clicked, so the block has to be hidden here explicitly.
    HideBlock(FColFirstIN, FColLastIN, cbHideInputs->isChecked());
    // Runs after the import, because the row height depends on the signal texts.
    FitSignalRow();
    RefreshToolButtons();
}

void TfrmCEMatrix::FitSignalRow()
{
    // The signals stand upright: the row is as high as the longest needs.
    constexpr int cPadding = 8;
    // FRowStart is negative when the table has no structure yet, and the real row has to exist
    // before it can be sized.
    if (FRowStart >= 0 && RealRow(cRowSignals) < MyGridAllRowCount())
        Grid().AutoSizeRow(RealRow(cRowSignals), cPadding);
}

bool TfrmCEMatrix::IsTableInPhase(int aPhase) { return gIsWindowInPhase(etwCEMatrix, aPhase); }

void TfrmCEMatrix::SetUserAccessRights(int aUserRole)
{
    // The rights for the matrix window and this role become current; gHasRight reads them later,
    // so the tool buttons are refreshed at once.
    gSetCurrentRights(gAccessRightsOf(etwCEMatrix, aUserRole));
    RefreshToolButtons();
}

QString TfrmCEMatrix::WorksheetName() const { return gDefinedWorksheetName(gTableDefinitionOf("cematrix")); }

void TfrmCEMatrix::EnterForm(QObject *aSender)
{
    TfrmMasterTable::EnterForm(aSender);
    // Reports that came in while another window was active show on the button as soon as the
    // matrix is entered again.
    CheckTableMustBeUpdatedButton();
}

void TfrmCEMatrix::RestoreHistoryState(const TProjectHistoryStatePtr &aState)
{
    TfrmMasterTable::RestoreHistoryState(aState);
    // Undoing an update brings back columns, rows and the flag.
    AdjustCols(this);
    AdjustRows(this);
    CheckTableMustBeUpdatedButton();
}

void TfrmCEMatrix::AdjustCols(QObject *aSender)
{
    TfrmMasterTable::AdjustCols(aSender);
    // Zero means "no such block": IsColI, IsColO, SignalColumns, HideBlock and ColumnReorderRegion
    // all test for a bound above 0.
    FColFirstIN = FColLastIN = FColFirstOUT = FColLastOUT = 0;
    if (FRowStart < 0)
        return;
    // Only the first and the last matching title set each bound, so an empty-titled comment column
    // between two signal columns lies inside the range; for example, titles I1 at 5, empty at 6,
    // I2 at 7 and O1 at 8 give inputs 5..7 and outputs 8..8.
    const int cols = MyGridAllColCount() - FNrHiddenStartCols;
    for (int c = FColNr + 1; c < cols; ++c) {
        const QString title = GetCellOrEmpty(c, FRowTitle).trimmed();
        if (gIsBlockTitle(title, QLatin1Char('I'))) {
            if (FColFirstIN == 0)
                FColFirstIN = c;
            FColLastIN = c;
        } else if (gIsBlockTitle(title, QLatin1Char('O'))) {
            if (FColFirstOUT == 0)
                FColFirstOUT = c;
            FColLastOUT = c;
        }
    }
    // The cell area reaches to the last output column.
    if (FColLastOUT > 0)
        FColLastX = std::max(FColLastX, FColLastOUT);
}

bool TfrmCEMatrix::IsBlockComment(int aCol) const
{
    // A comment column lies in a block's range but has no title, which sets it apart from the
    // signal columns.
    return (IsColOf(aCol, FColFirstIN, FColLastIN) || IsColOf(aCol, FColFirstOUT, FColLastOUT)) &&
           GetCellOrEmpty(aCol, FRowTitle).trimmed().isEmpty();
}

bool TfrmCEMatrix::IsColI(int aCol) const
{
    // The FColFirstIN > 0 test keeps an absent block (bounds 0..0) from matching column 0.
    return FColFirstIN > 0 && IsColOf(aCol, FColFirstIN, FColLastIN) && !IsBlockComment(aCol);
}

bool TfrmCEMatrix::IsColO(int aCol) const
{
    return FColFirstOUT > 0 && IsColOf(aCol, FColFirstOUT, FColLastOUT) && !IsBlockComment(aCol);
}

int TfrmCEMatrix::ColumnReorderRegion(int ACol)
{
    // The block range is tested rather than IsColI or IsColO, so comment columns can be dragged
    // within their block like signal columns.
    if (IsColOf(ACol, FColFirstIN, FColLastIN) && FColFirstIN > 0)
        return cRegionInputs;
    if (IsColOf(ACol, FColFirstOUT, FColLastOUT) && FColFirstOUT > 0)
        return cRegionOutputs;
    return TfrmMasterTable::ColumnReorderRegion(ACol);
}

bool TfrmCEMatrix::IsProtectedRow(int aRow) const
{
    // The signal row and the second header row, unless they carry an
    // identifier (C0).
    return IsRowX(aRow) && aRow < cFirstCauseRow && GetCellOrEmpty(FColNr, aRow).trimmed().isEmpty();
}

bool TfrmCEMatrix::IsSFRow(int aRow) const
{
    // The SF prefix marks rows that come from A1; test rows get "TF" from DoInsertTestRowBelow,
    // which IsTestRow checks.
    return IsCauseRow(aRow) && GetCellOrEmpty(FColSFNr, aRow).trimmed().startsWith(QLatin1String("SF"));
}

bool TfrmCEMatrix::IsTestRow(int aRow) const
{
    return IsCauseRow(aRow) && GetCellOrEmpty(FColSFNr, aRow).trimmed().startsWith(QLatin1String("TF"));
}

bool TfrmCEMatrix::MayEditRow(int aRow) const { return IsNumberedRow(aRow) && !IsRowLocked(aRow) && gHasRight(7); }

// ----- Values and colours ---------------------------------------------------------------------

bool TfrmCEMatrix::UseNewInputStyle() { return gKVIniMgr().CEMatrix_UseNewInputRowsStyle(); }

// The value new rows get in their input cells, in step with the input style.
QString TfrmCEMatrix::InputDefault() { return UseNewInputStyle() ? QStringLiteral("-") : QStringLiteral("1"); }

TColorRef TfrmCEMatrix::InputColor(const QString &aValue)
{
    // For example: "0" is always lime; "1" is lime only in the new style; "-" and every other
    // value have no colour.
    const QString v = aValue.trimmed();
    if (v == QLatin1String("0"))
        return clLime;
    if (v == QLatin1String("1") && UseNewInputStyle())
        return clLime;
    return clNone;
}

bool TfrmCEMatrix::NextInputValue(const QString &aValue, QString &aNext)
{
    // Old style: 1 to 0 to 1. New style: 1 to - to 0 to 1. A "-" left over from the new style goes
    // to 0 in either style.
    const QString v = aValue.trimmed();
    if (v == QLatin1String("1")) {
        aNext = UseNewInputStyle() ? QStringLiteral("-") : QStringLiteral("0");
        return true;
    }
    if (v == QLatin1String("0")) {
        aNext = QStringLiteral("1");
        return true;
    }
    if (v == QLatin1String("-")) {
        aNext = QStringLiteral("0");
        return true;
    }
    // An unknown value still yields "1", so after the caller's notice the cell comes back into the
    // cycle.
    aNext = QStringLiteral("1");
    return false;
}

// The colour follows the value already stored, so this is called after the cell is written.
void TfrmCEMatrix::ColourInputCell(int aCol, int aRow) { SetCellColor(aCol, aRow, InputColor(GetCell(aCol, aRow))); }

void TfrmCEMatrix::ColourOutputCell(int aCol, int aRow) { SetCellColor(aCol, aRow, gLogicCommandColor(GetCell(aCol, aRow))); }

std::vector<int> TfrmCEMatrix::SignalColumns(bool aOutputs) const
{
    std::vector<int> cols;
    const int first = aOutputs ? FColFirstOUT : FColFirstIN;
    const int last = aOutputs ? FColLastOUT : FColLastIN;
    // The first > 0 test in the loop condition returns an empty list when the block is absent.
    for (int c = first; first > 0 && c <= last; ++c)
        if (aOutputs ? IsColO(c) : IsColI(c))
            cols.push_back(c);
    return cols;
}

void TfrmCEMatrix::FillNewRowSignals(int aRow)
{
    for (int c : SignalColumns(false))
        SetCellNoChange(c, aRow, InputDefault()), SetCellColor(c, aRow, clYellow);
    for (int c : SignalColumns(true))
        SetCellNoChange(c, aRow, QStringLiteral("NOP")), SetCellColor(c, aRow, clYellow);
}

// ----- Editing --------------------------------------------------------------------------------

void TfrmCEMatrix::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    // The base decides first; this override only narrows it down to none or picks the matrix's own
    // editor types.
    TfrmMasterTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    const int col = v.X, row = v.Y;
    // The signal row follows the IO list, and signal cells change only by double click, so neither
    // has an inline editor.
    if (row == cRowSignals || IsColI(col) || IsColO(col)) {
        aType = eedNone; // signals follow the IO list; cells change by double click
        return;
    }
    if (!IsNumberedRow(row))
        return;
    const bool edit = MayEditRow(row);
    // Rows whose number starts with "SF" come from A1, so their safety function columns are
    // read-only; the test column stays editable for them.
    const bool fromA1 = GetCellOrEmpty(FColSFNr, row).trimmed().startsWith(QLatin1String("SF"));
    if (col == FColTest)
        aType = edit && !MyGridIsSuppressedRow(row) ? eedComboList : eedNone;
    else if (col == FColSFNr || col == FColSFK)
        aType = edit && !fromA1 ? eedNormal : eedNone;
    else if (col == FColSFPrio)
        aType = edit && !fromA1 ? eedComboList : eedNone;
    else if (col == FColSFName)
        aType = edit && !fromA1 ? eedMemoDropDown : eedNone;
    else if (col == FColOpMode)
        aType = edit && !fromA1 && !MyGridIsSuppressedRow(row) ? eedComboList : eedNone;
}

void TfrmCEMatrix::GridGetEditorProp(int aRealCol, int aRealRow)
{
    TfrmMasterTable::GridGetEditorProp(aRealCol, aRealRow);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (!IsNumberedRow(v.Y))
        return;
    if (v.X == FColTest) {
        // The empty first entry lets the user clear the test reference; the other entries are the
        // numbers of every other numbered row, so a row cannot refer to itself.
        QStringList items{QString()};
        for (int r = FRowFirstX; r <= FRowLastX; ++r)
            if (r != v.Y && IsNumberedRow(r))
                items << GetNr(r).trimmed();
        FillComboStrings(items);
    } else if (v.X == FColSFPrio) {
        AddPrioToComboStrings();
    } else if (v.X == FColOpMode) {
        AddModeToComboStrings();
    }
}

void TfrmCEMatrix::GridComboChange(int aCol, int aRow, int aIndex, const QString &aText)
{
    TfrmMasterTable::GridComboChange(aCol, aRow, aIndex, aText);
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    // The keep-unchanged entry changes nothing, so the colour stays as well.
    if (aText == gKeepUnchangedText())
        return;
    // A choice confirms the cell: the update's yellow goes.
    if (v.X == FColTest || v.X == FColSFPrio)
        SetCellColor(v.X, v.Y, clNone);
}

void TfrmCEMatrix::GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow)
{
    TfrmMasterTable::GridClipboardBeforePasteCell(aCol, aRow, aValue, aAllow);
    // The fixed columns and the signal blocks change only through their own
    // rules: values chosen, states toggled, logic edited.
    const int col = ConvertRealToVirt(aCol, aRow).X;
    // The range covers the fixed columns through the last output column. The base's answer can
    // only be turned off here, never on.
    if (col >= FColFirstX && col <= std::max(FColLastX, FColLastOUT))
        aAllow = false;
}

void TfrmCEMatrix::GridDblClickCell(int aRealCol, int aRealRow)
{
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (IsNumberedRow(v.Y) && IsColO(v.X)) {
        FGridCoord = {aRealCol, aRealRow};
        // An open inline editor is cancelled first so that it cannot write its text over what the
        // logic editor leaves in the cell.
        if (GridView()->IsEditing())
            GridView()->CancelEditor();
        EditLogicCell(v.X, v.Y);
        return;
    }
    if (IsNumberedRow(v.Y) && IsColI(v.X)) {
        FGridCoord = {aRealCol, aRealRow};
        ToggleInputCell(v.X, v.Y);
        return;
    }
    TfrmMasterTable::GridDblClickCell(aRealCol, aRealRow);
}

void TfrmCEMatrix::ToggleInputCell(int aCol, int aRow)
{
    if (!IsColI(aCol) || !MayEditRow(aRow))
        return;
    const QString now = GetCell(aCol, aRow);
    QString next;
    // The notice is only informational: the next value (possibly "1") is written either way, as
    // one undo step.
    if (!NextInputValue(now, next))
        gShowInfo(gLoadMessage(4042, cMessageBase, {now}));
    SetCellRegisterChange(aCol, aRow, next);
    ColourInputCell(aCol, aRow);
    SetGridChanged(true);
}

void TfrmCEMatrix::EditLogicCell(int aCol, int aRow)
{
    if (!IsColO(aCol) || !IsNumberedRow(aRow) || !FLogicEditor)
        return;
    // From here on, the Remote and GetActual methods address this cell.
    SetActualLogicCell(aCol, aRow);
    const QString before = GetCell(aCol, aRow);
    const TColorRef colorBefore = GetCellColor(aCol, aRow);
    // What the editor writes lands here first; the change is registered
    // once, as one undo step, when the editor is closed.
    FLogicEditor(*this, MayEditRow(aRow));
    const QString after = GetCell(aCol, aRow);
    if (after != before) {
        // The editor wrote without an undo entry, so the old text is put back silently and the new
        // one written with an undo entry: one step from before to after.
        SetCellNoChange(aCol, aRow, before);
        SetCellRegisterChange(aCol, aRow, after);
        SetGridChanged(true);
    } else if (GetCellColor(aCol, aRow) != colorBefore) {
        SetGridChanged(true);
    }
}

void TfrmCEMatrix::GridUndo(int aCol, int aRow, const QString &aOld, const QString &aNew)
{
    TfrmMasterTable::GridUndo(aCol, aRow, aOld, aNew);
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    // Input cells are coloured by their restored value; output cells are marked yellow, as after
    // the column and row commands.
    if (IsColI(v.X))
        ColourInputCell(v.X, v.Y);
    else if (IsColO(v.X))
        SetCellColor(v.X, v.Y, clYellow);
}

void TfrmCEMatrix::GridRedo(int aCol, int aRow, const QString &aOld, const QString &aNew)
{
    // Same colouring as GridUndo, for the value that is restored.
    TfrmMasterTable::GridRedo(aCol, aRow, aOld, aNew);
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    if (IsColI(v.X))
        ColourInputCell(v.X, v.Y);
    else if (IsColO(v.X))
        SetCellColor(v.X, v.Y, clYellow);
}

// ----- The logic editor's host ----------------------------------------------------------------

QString TfrmCEMatrix::RemoteGetActualCell() const { return GetCellOrEmpty(FActualCol, FActualRow); }

void TfrmCEMatrix::RemoteSetActualCell(const QString &aText)
{
    // FActualCol and FActualRow start at -1, so the setters do nothing before a cell is set, and
    // also do nothing for any cell that is not a numbered output cell.
    if (IsColO(FActualCol) && IsNumberedRow(FActualRow))
        SetCellNoChange(FActualCol, FActualRow, aText);
}

TColorRef TfrmCEMatrix::RemoteGetActualCellColor() const
{
    return IsColO(FActualCol) && IsNumberedRow(FActualRow) ? GetCellColor(FActualCol, FActualRow) : clNone;
}

void TfrmCEMatrix::RemoteSetActualCellColor(TColorRef aColor)
{
    if (IsColO(FActualCol) && IsNumberedRow(FActualRow))
        SetCellColor(FActualCol, FActualRow, aColor);
}

// The output's identifier comes from the title row, its name from the signal row; the SF getters
// read the actual row.
QString TfrmCEMatrix::GetActualIO() const { return GetCellOrEmpty(FActualCol, FRowTitle).trimmed(); }

QString TfrmCEMatrix::GetActualIOName() const { return GetCellOrEmpty(FActualCol, cRowSignals).trimmed(); }

QString TfrmCEMatrix::GetActualSFNr() const { return GetCellOrEmpty(FColSFNr, FActualRow).trimmed(); }

QString TfrmCEMatrix::GetActualSFNrPrio() const { return GetCellOrEmpty(FColSFPrio, FActualRow).trimmed(); }

QString TfrmCEMatrix::GetActualSFName() const { return GetCellOrEmpty(FColSFName, FActualRow).trimmed(); }

QString TfrmCEMatrix::GetActualSFK() const { return GetCellOrEmpty(FColSFK, FActualRow).trimmed(); }

// ----- Tool panel and hiding columns ----------------------------------------------------------

void TfrmCEMatrix::CreateWindowControls()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlTools"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    btnUpdateTable = new QPushButton(QStringLiteral("Tabelle aktualisieren"), panel);
    btnUpdateTable->setObjectName(QStringLiteral("btnUpdateTable"));
    btnOptions = new QPushButton(panel);
    btnOptions->setObjectName(QStringLiteral("btnOpenKVIniManager"));
    btnOptions->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Message 3 of base 80000, with the ini file's name as its argument.
    btnOptions->setToolTip(gLoadMessage(3, 80000, {QStringLiteral("KALVORA.ini")}));
    cbHideInputs = new QCheckBox(QStringLiteral("Inputs"), panel);
    cbHideInputs->setObjectName(QStringLiteral("cbHideInputs"));
    cbHideInputs->setToolTip(QStringLiteral("Input-Spalten werden ausgeblendet, außer einer aktuell ausgewählten "
                                            "Input-Spalte."));
    cbHideOutputs = new QCheckBox(QStringLiteral("Outputs"), panel);
    cbHideOutputs->setObjectName(QStringLiteral("cbHideOutputs"));
    cbHideOutputs->setToolTip(QStringLiteral("Output-Spalten werden ausgeblendet, außer einer aktuell ausgewählten "
                                             "Output-Spalte."));
    cbSelectionShow = new QCheckBox(QStringLiteral("Selektion anzeigen"), panel);
    cbSelectionShow->setObjectName(QStringLiteral("cbSelectionShow"));
    cbSelectionShow->setToolTip(QStringLiteral("Mehrfach ausgewählte Spalten werden angezeigt."));
    cbSelectionActivate = new QCheckBox(QStringLiteral("Selektion aktivieren"), panel);
    cbSelectionActivate->setObjectName(QStringLiteral("cbSelectionActivate"));
    cbSelectionActivate->setToolTip(QStringLiteral("Mehrfach-Auswahl von Spalten wird aktiviert. Dann mehrere Spalten "
                                                   "auswählen. Dann die übrigen Spalten mit \"%1\" ausblenden.")
                                        .arg(cbSelectionShow->text()));
    btnCodeVisualisation = new QPushButton(QStringLiteral("Grafolux"), panel);
    btnCodeVisualisation->setObjectName(QStringLiteral("btnCodeVisualisation"));
    row->addWidget(btnUpdateTable);
    row->addWidget(btnOptions);
    row->addSpacing(12);
    row->addWidget(cbHideInputs);
    row->addWidget(cbHideOutputs);
    row->addWidget(cbSelectionActivate);
    row->addWidget(cbSelectionShow);
    row->addStretch(1);
    row->addWidget(btnCodeVisualisation);
    // Index 0 puts the panel ahead of everything else in the window's vertical layout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, panel);
    // The handlers run through gRunAndReport and hang on clicked, not toggled, so setChecked in
    // OpenTable and in the settings callback never triggers them.
    connect(btnUpdateTable, &QPushButton::clicked, this, [this] { gRunAndReport([this] { DoUpdateTable(); }); });
    connect(btnOptions, &QPushButton::clicked, this,
            [this] { gRunAndReport([this] { gShowIniConfigManager(pgCEMatrix, this, !gMayChangeProject()); }); });
    connect(cbHideInputs, &QCheckBox::clicked, this, [this] { gRunAndReport([this] { HideInputsClicked(); }); });
    connect(cbHideOutputs, &QCheckBox::clicked, this, [this] { gRunAndReport([this] { HideOutputsClicked(); }); });
    connect(cbSelectionActivate, &QCheckBox::clicked, this,
            [this] { gRunAndReport([this] { SelectionActivateClicked(); }); });
    connect(cbSelectionShow, &QCheckBox::clicked, this, [this] { gRunAndReport([this] { SelectionShowClicked(); }); });
    connect(btnCodeVisualisation, &QPushButton::clicked, this,
            [this] { gRunAndReport([this] { gStartCodeVisualisation(this); }); });
}

void TfrmCEMatrix::RefreshToolButtons()
{
    // Does nothing until CreateWindowControls has built the panel.
    if (!btnUpdateTable)
        return;
    const bool hidden = cbHideInputs->isChecked() || cbHideOutputs->isChecked();
    const bool selecting = cbSelectionActivate->isChecked();
    // The update runs only with outputs visible, no column selection on, right 9 and an open
    // project; the tooltip text switches with the output hiding.
    btnUpdateTable->setEnabled(!cbHideOutputs->isChecked() && !selecting && gHasRight(9) && gProject().IsOpen());
    btnUpdateTable->setToolTip(gLoadMessage(cbHideOutputs->isChecked() ? 4041 : 4040, cMessageBase));
    cbHideInputs->setEnabled(!selecting);
    cbHideOutputs->setEnabled(!selecting);
    // Hiding and selecting exclude each other: while one is active, the check boxes of the other
    // are disabled.
    cbSelectionActivate->setEnabled(!hidden);
    cbSelectionShow->setEnabled(selecting && !hidden);
    btnCodeVisualisation->setEnabled(gProject().IsOpen());
    CheckTableMustBeUpdatedButton();
}

void TfrmCEMatrix::HideBlock(int aFirst, int aLast, bool aHide)
{
    // An absent block has its first column at 0, so nothing is hidden or shown.
    if (aFirst <= 0)
        return;
    // The grid's current cell keeps its column in view.
    const TGridCoord cursor = ConvertDisplToVirt(Grid().Col(), Grid().Row());
    Grid().BeginUpdate();
    for (int c = aFirst; c <= aLast; ++c) {
        // For example, with inputs 5..9 and the current cell in column 7, hiding suppresses 5, 6,
        // 8 and 9; showing unsuppresses all five.
        if (aHide && c != cursor.X)
            MyGridSuppressColumn(c);
        else
            MyGridUnSuppressColumn(c);
    }
    Grid().EndUpdate();
}

void TfrmCEMatrix::HideInputsClicked()
{
    HideBlock(FColFirstIN, FColLastIN, cbHideInputs->isChecked());
    // The check box's state is stored under CEMatrix_ShowInputRows, and OpenTable reads it back
    // from there.
    gKVIniMgr().SetCEMatrix_ShowInputRows(cbHideInputs->isChecked());
    RefreshToolButtons();
}

void TfrmCEMatrix::HideOutputsClicked()
{
    // Output hiding is not stored; OpenTable always starts with outputs shown.
    HideBlock(FColFirstOUT, FColLastOUT, cbHideOutputs->isChecked());
    RefreshToolButtons();
}

void TfrmCEMatrix::SelectionActivateClicked()
{
    // Turning the selection on or off always starts from an empty set of columns.
    FSelectedColumns.clear();
    RefreshToolButtons();
}

void TfrmCEMatrix::GridClickCell(int aRealCol, int aRealRow)
{
    TfrmMasterTable::GridClickCell(aRealCol, aRealRow);
    // While the column selection is on, each click picks one more column.
    if (cbSelectionActivate && cbSelectionActivate->isChecked())
        FSelectedColumns.insert(ConvertRealToVirt(aRealCol, aRealRow).X);
}

void TfrmCEMatrix::SelectionShowClicked()
{
    // The range runs from the first input (or the first output when there are no inputs) to the
    // last output (or the last input).
    const int first = FColFirstIN > 0 ? FColFirstIN : FColFirstOUT;
    const int last = FColLastOUT > 0 ? FColLastOUT : FColLastIN;
    if (first <= 0)
        return;
    Grid().BeginUpdate();
    if (cbSelectionShow->isChecked()) {
        for (int c = last; c >= first; --c)
            if (c != FColSFNr && !FSelectedColumns.contains(c))
                MyGridSuppressColumn(c);
        // The picks are used up once the other columns are hidden; a new selection starts empty.
        FSelectedColumns.clear();
    } else {
        for (int c = first; c <= last; ++c)
            MyGridUnSuppressColumn(c);
        // Showing again ends the selection mode; setChecked emits no clicked, and the set was
        // already cleared above.
        cbSelectionActivate->setChecked(false);
    }
    Grid().EndUpdate();
    RefreshToolButtons();
}
