// The safety function table A1: layout, column predicates, editing rules, the
// reactions to edits, the update of older sheets and the list of safety
// functions for the cause and effect matrix.
#include "src/engineering/FSFTable.h"

#include "src/table/KVBlockTitle.h"

#include "platform/grid/TKVGridClipboard.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVAccessMatrix.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableListSources.h"
#include "src/table/KVTableSetup.h"
#include "src/table/KVUpdateSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>


namespace {

// Looked up on every call; a missing definition throws EKVError, so the constructor, SetupColumns
// and WorksheetName never work on a null definition.
const TKVTableDef &SFTableDef()
{
    const TKVTableDef *def = gFindTableDefinition(QStringLiteral("TfrmSFTable"));
    if (!def)
        throw EKVError(QStringLiteral("Missing table definition: TfrmSFTable"));
    return *def;
}

} // namespace

TfrmSFTable::TfrmSFTable(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmMasterTable(aSender, aSheet, aPanel)
{
    setObjectName(QStringLiteral("frmSFTable"));
    // Columns come from the definition before the fixed indices below are set and before the grid
    // events are connected.
    SetupColumns();
    FColNr = 0;
    FRowBName = 1;
    FRowBMK = 2;
    // Rows 1 and 2 stay in view as fixed rows, edited by double click.
    FNrFixedRowsCstm = Option(&TKVConfigMgr::EnableFixTopValueRow) ? 2 : 0;

    // These flags switch on the engine handlers that this class overrides.
    FCanGetEditorType = FCanGetEditorProp = FCanDblClickCell = FCanComboChange = true;
    FCanCellsChanged = FCanUndo = FCanRedo = FCanMouseUp = FCanKeyDown = FCanRightClickCell = true;
    FCanClipBoard = true;
    ConnectGridEvents();
    // Fixed cells are not edited by the grid on a double click; rows 1 and 2
    // of the blocks are, so the table opens their editor itself.
    GridView()->viewport()->installEventFilter(this);

    // The pick lists of B and operating mode cells come from the project
    // settings unless the project installed other sources.
    TKVTableListSources &sources = gTableListSources();
    // Only sources still unset are filled, so sources installed earlier are kept. The lambdas read
    // the settings on each call, so later changes show in the pick lists.
    if (!sources.BActions)
        sources.BActions = [] { return gKVIniMgr().SafetyFunctionsActions(); };
    if (!sources.OperatingModes)
        sources.OperatingModes = [] { return gKVIniMgr().SafetyFunctionsOpModes(); };

    // Built last: it moves GridView out of the form layout into a row next to the panel.
    BuildToolPanel();
}

void TfrmSFTable::SetupColumns() { gSetupTableFromDefinition(*this, SFTableDef()); }

void TfrmSFTable::BuildToolPanel()
{
    pnlTools = new QWidget(this);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));
    auto *panel = new QVBoxLayout(pnlTools);
    // Makes a button captioned by message aCaption and routes its click through gRunAndReport to
    // the member slot. It adds the button to the layout captured by value when the lambda was
    // made, which is the outer panel.
    auto button = [this, panel](const char *aName, int aCaption, const QString &aHint, void (TfrmSFTable::*aSlot)()) {
        auto *b = new QPushButton(gLoadMessage(aCaption, 30000), pnlTools);
        b->setObjectName(QString::fromLatin1(aName));
        b->setToolTip(aHint);
        connect(b, &QPushButton::clicked, this, [this, aSlot] { gRunAndReport([&] { (this->*aSlot)(); }); });
        panel->addWidget(b);
        return b;
    };
    btnSFTableFormalChecks = button("btnSFTableFormalChecks", 2490, gLoadMessage(2491, 30000),
                                    &TfrmSFTable::btnSFTableFormalChecksClick);
    btnGenerateAllSF =
        button("btnGenerateAllSF", 2492, gLoadMessage(2493, 30000), &TfrmSFTable::btnGenerateAllSFClick);
    // The button follows its option wherever the option changes (options
    // dialog, registry re-read), not only when the table is entered again.
    connect(&gCfgMgr().Events(), &TQELConfigEvents::PropertyChanged, btnGenerateAllSF, [this](const QString &aName) {
        // Other option names leave the button alone. The button is the connection's context, so
        // the connection ends with the button.
        if (aName == QLatin1String("EnableGenerationSafetyFunctions"))
            btnGenerateAllSF->setEnabled(Option(&TKVConfigMgr::EnableGenerationSafetyFunctions));
    });
    // The hint is message 80003 with the ini file name filled in.
    btnOpenKVIniManager = button("btnOpenKVIniManager", 2503, gLoadMessage(80003, 30000, {QString::fromLatin1(cKVIniFileName)}),
                                 &TfrmSFTable::btnOpenKVIniManagerClick);

    gbxColumns = new QGroupBox(gLoadMessage(2494, 30000), pnlTools);
    gbxColumns->setObjectName(QStringLiteral("gbxColumns"));
    auto *columns = new QVBoxLayout(gbxColumns);
    panel->addWidget(gbxColumns);
    auto *saved = panel;
    panel = columns;
    abtnAddQCol = button("abtnAddQCol", 2495, gLoadMessage(2496, 30000), &TfrmSFTable::abtnAddQColClick);
    abtnAddBMCol = button("abtnAddBMCol", 2497, gLoadMessage(2498, 30000), &TfrmSFTable::abtnAddBMColClick);
    // The helper added these buttons to the outer panel; reparenting and adding them to the
    // group's layout moves them into the group box.
    abtnAddQCol->setParent(gbxColumns);
    abtnAddBMCol->setParent(gbxColumns);
    columns->addWidget(abtnAddQCol);
    columns->addWidget(abtnAddBMCol);
    acbxHide = new QCheckBox(gLoadMessage(2499, 30000), gbxColumns);
    acbxHide->setObjectName(QStringLiteral("acbxHide"));
    acbxHide->setToolTip(gLoadMessage(2500, 30000));
    connect(acbxHide, &QCheckBox::clicked, this, [this] { gRunAndReport([&] { acbxHideClick(); }); });
    columns->addWidget(acbxHide);
    // The stretch goes below everything in the outer panel, so the buttons stay at the top.
    saved->addStretch(1);

    const bool buttons = Option(&TKVConfigMgr::AllowInsertQColBMColWithButton);
    abtnAddQCol->setVisible(buttons);
    abtnAddBMCol->setVisible(buttons);
    if (!buttons)
        gbxColumns->setFixedWidth(200);

    // The panel left of the grid.
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    // The grid is taken out and put back in a horizontal row with stretch 1, so it gets all the
    // width the tool panel leaves.
    outer->removeWidget(GridView());
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pnlTools);
    row->addWidget(GridView(), 1);
    outer->addLayout(row);
}

// Reads a bool member of the configuration manager through a pointer to member, so one helper
// serves every option, e.g. Option(&TKVConfigMgr::EnableGenerationSafetyFunctions).
bool TfrmSFTable::Option(bool TKVConfigMgr::*aField)
{
    return gCfgMgr().*aField;
}

// ----- Engine ----------------------------------------------------------------------

QString TfrmSFTable::WorksheetName() const { return gLoadProjectText(SFTableDef().SheetNumber); }

void TfrmSFTable::OpenTable(QObject *aSender)
{
    // The hide box starts enabled and unchecked on every open.
    acbxHide->setEnabled(true);
    acbxHide->setChecked(false);
    // The titles are those of the project's language.
    SetupColumns();
    ImportTable(aSender);
    // After an edit Enter moves on to the next cell of the row.
    GridView()->SetAdvanceOnEnter(egaLeftToRight);
    // The scan runs after the import, so the rotation loop below sees the column ranges of the
    // imported sheet.
    ScanAndCheckTable(aSender);
    // Sheets written elsewhere may lack the upright header texts.
    for (int c = FColSelfQuit + 1; c < FColPLr; ++c)
        if (IsColQ(c) || IsColBM(c) || IsColACommentinQBCols(c))
            for (int r : {FRowBName, FRowBMK})
                if (!Grid().IsRotated(RealCol(c), RealRow(r)))
                    MyGridSetRotated(c, r, true);
    FitHeaderRows();
    // The first content row when there is one, otherwise FRowFirstX.
    MyGridGotoCell(FColName, FRowFirstContentX <= FRowLastX ? FRowFirstContentX : FRowFirstX);
}

bool TfrmSFTable::IsTableInPhase(int aPhase) { return gIsWindowInPhase(etwSFTable, aPhase); }

void TfrmSFTable::SetUserAccessRights(int aUserRole) { gSetCurrentRights(gAccessRightsOf(etwSFTable, aUserRole)); }

void TfrmSFTable::EnterForm(QObject *aSender)
{
    TfrmMasterTable::EnterForm(aSender);
    // Refreshed on each entry as well as through the PropertyChanged connection made in
    // BuildToolPanel.
    btnGenerateAllSF->setEnabled(Option(&TKVConfigMgr::EnableGenerationSafetyFunctions));
}

void TfrmSFTable::AdjustCols(QObject *aSender)
{
    TfrmMasterTable::AdjustCols(aSender);
    // The block bounds are recomputed after the base class has adjusted the columns, since their
    // positions may have moved.
    ScanQBCols();
}

// Every column whose title reads as a Q or B block title sets the first and last bound of its
// block; 0 means the block was not found. Example: Q titles in columns 8 to 10 and B titles in 11
// and 12 give Q 8..10 and B 11..12. Comment and user columns between them stay inside the range
// and are filtered out by IsColQ and IsColBM.
void TfrmSFTable::ScanQBCols()
{
    FColFirstQ = FColLastQ = FColFirstBM = FColLastBM = 0;
    // The hidden start columns are left out of the count.
    const int cols = MyGridAllColCount() - FNrHiddenStartCols;
    for (int c = FColNr; c < cols; ++c) {
        const QString title = GetCellOrEmpty(c, FRowTitle).trimmed();
        if (gIsBlockTitle(title, QLatin1Char('Q'))) {
            if (FColFirstQ == 0)
                FColFirstQ = c;
            FColLastQ = c;
        } else if (gIsBlockTitle(title, QLatin1Char('B'))) {
            if (FColFirstBM == 0)
                FColFirstBM = c;
            FColLastBM = c;
        }
    }
}

bool TfrmSFTable::IsColACommentinQBCols(int aCol) const
{
    return aCol > FColSelfQuit && aCol < FColPLr && IsCellEmpty(aCol, FRowTitle);
}

bool TfrmSFTable::IsColQ(int aCol) const
{
    // Inside the Q range, but neither a comment column nor a user column.
    return IsColOf(aCol, FColFirstQ, FColLastQ) && !IsColACommentinQBCols(aCol) && !IsAUserCol(aCol);
}

bool TfrmSFTable::IsColBM(int aCol) const
{
    return IsColOf(aCol, FColFirstBM, FColLastBM) && !IsColACommentinQBCols(aCol) && !IsAUserCol(aCol);
}

// Q and B columns get their own region numbers, 10 and 20; every other column keeps the base
// class's region.
int TfrmSFTable::ColumnReorderRegion(int ACol)
{
    if (IsColQ(ACol))
        return 10;
    if (IsColBM(ACol))
        return 20;
    return TfrmMasterTable::ColumnReorderRegion(ACol);
}

// Header rows without a number are always protected. With FHasActive set, every row is protected
// while exactly one SF row is active.
bool TfrmSFTable::IsProtectedRow(int aRow) const
{
    // No rows are inserted among the header rows (the context menu also
    // drops its row and cell commands there, see RefreshActions).
    if (IsHeaderRow(aRow) && !IsANr(aRow))
        return true;
    if (!FHasActive)
        return false;
    int active = 0;
    // Counting stops at two. Example: with active SF rows 5 and 9 the loop ends after row 9 and
    // the result is false.
    for (int r = FRowFirstX; r <= FRowLastX && active < 2; ++r)
        if (IsSFRow(r) && IsRowActive(r))
            ++active;
    return active == 1;
}

// Only when fixed custom rows are on. The label depends on the row alone, so every column shows
// the same text.
QString TfrmSFTable::GetHiddenRowCstmFixedText(int aCol, int aRow) const
{
    Q_UNUSED(aCol);
    if (FNrFixedRowsCstm == 0)
        return QString();
    if (aRow == FRowBName)
        return gLoadMessage(2501, 30000);
    if (aRow == FRowBMK)
        return gLoadMessage(2502, 30000);
    return QString();
}

// ----- Editing rules -------------------------------------------------------------------

bool TfrmSFTable::IsSFRowEditable(int aRow) const { return IsSFRow(aRow) && gHasRight(7) && !IsRowLocked(aRow); }

// Editable only in the name or identifier row of a Q or B column, with fixed custom rows on and
// right 7. The row comes before the column in this signature.
void TfrmSFTable::DoIsEditableFixedCell(int ARow, int ACol, bool &CanEdit)
{
    const TGridCoord v = ConvertRealToVirt(ACol, ARow);
    CanEdit = FNrFixedRowsCstm > 0 && (v.Y == FRowBName || v.Y == FRowBMK) && (IsColQ(v.X) || IsColBM(v.X)) &&
              gHasRight(7);
}

void TfrmSFTable::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    const int col = v.X, row = v.Y;
    // Header rows take an editor only where DoIsEditableFixedCell allows it; the real row and
    // column are passed in that function's row-first order.
    if (IsHeaderRow(row) && !IsANr(row)) {
        aType = eedNone;
        bool canEdit = false;
        DoIsEditableFixedCell(aRealRow, aRealCol, canEdit);
        if (canEdit)
            aType = eedNormal;
        return;
    }
    // The base class's type stands for rows that are not editable SF rows; for editable rows it is
    // replaced per column below.
    TfrmMasterTable::GridGetEditorType(aRealCol, aRealRow, aType);
    if (!IsSFRowEditable(row))
        return;
    // In a suppressed row the combo columns (B, Prio, OpMode, PLr) get no editor, while the text
    // columns stay editable.
    const bool suppressed = MyGridIsSuppressedRow(row);
    if (IsColQ(col) || col == FColSelfQuit || col == FColNoQuit)
        aType = eedNone; // set by double click
    else if (IsColBM(col))
        aType = suppressed ? eedNone : eedComboEdit;
    else if (IsColACommentinQBCols(col) || col == FColSFK || col == FColSFName || col == FColGuardName ||
             col == FColGuardBMK || col == FColReacTime)
        aType = eedNormal;
    else if (col == FColName)
        aType = eedMemoDropDown;
    else if (col == FColPrio || col == FColOpMode || col == FColPLr)
        aType = suppressed ? eedNone : eedComboList;
}

void TfrmSFTable::GridGetEditorProp(int aRealCol, int aRealRow)
{
    TfrmMasterTable::GridGetEditorProp(aRealCol, aRealRow);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // Nothing is added outside SF rows or without right 7; the base class's properties stay.
    if (!IsSFRow(v.Y) || !gHasRight(7))
        return;
    if (IsColBM(v.X))
        AddBActionsToComboStrings();
    else if (v.X == FColPLr)
        AddPLrToComboStrings();
    else if (v.X == FColPrio)
        AddPrioToComboStrings();
    else if (v.X == FColOpMode)
        AddModeToComboStrings();
}

// Double clicks on rows 1 and 2 of a Q or B column open the editor and are consumed. This applies
// only when the fixed custom rows exist; everything else goes to the base filter.
bool TfrmSFTable::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aWatched == GridView()->viewport() && aEvent->type() == QEvent::MouseButtonDblClick &&
        FNrFixedRowsCstm > 0) {
        int col = -1, row = -1;
        auto *mouse = static_cast<QMouseEvent *>(aEvent);
        if (GridView()->MouseToCell(mouse->position().toPoint(), col, row)) {
            const TGridCoord v = ConvertRealToVirt(col, row);
            if ((v.Y == FRowBName || v.Y == FRowBMK) && (IsColQ(v.X) || IsColBM(v.X))) {
                GridView()->EditCell(col, row);
                return true;
            }
        }
    }
    return TfrmMasterTable::eventFilter(aWatched, aEvent);
}

// ----- Marks -------------------------------------------------------------------------

bool TfrmSFTable::IsMarkedValueCol(int aCol) const
{
    return IsColQ(aCol) || IsColBM(aCol) || aCol == FColNoQuit || aCol == FColSelfQuit;
}

// Lime when the cell holds a value, no colour when it is empty.
void TfrmSFTable::MarkValueCell(int aCol, int aRow) { SetCellColor(aCol, aRow, IsCellEmpty(aCol, aRow) ? clNone : clLime); }

// Value columns of SF rows get their mark back from their content; any other cell loses its
// colour.
void TfrmSFTable::ResetCellMark(int aCol, int aRow)
{
    if (IsSFRow(aRow) && IsMarkedValueCol(aCol))
        MarkValueCell(aCol, aRow);
    else
        SetCellColor(aCol, aRow, clNone);
}

void TfrmSFTable::SetNameYellow(int aRow) { SetCellColor(FColName, aRow, clYellow); }

void TfrmSFTable::FlagMatrix()
{
    // Does nothing when no handler is installed.
    if (gOnActiveColumnChanged)
        gOnActiveColumnChanged(this);
}

// ----- Reactions to edits ------------------------------------------------------------

void TfrmSFTable::GridDblClickCell(int aRealCol, int aRealRow)
{
    // Toggles the mark: a Q column takes "Q", NoQuit and SelfQuit take "X". An empty cell gets the
    // mark and turns lime, a filled one is cleared. Either way the name turns yellow.
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    const int col = v.X, row = v.Y;
    if (!(IsColQ(col) || col == FColNoQuit || col == FColSelfQuit) || !IsSFRow(row)) {
        TfrmMasterTable::GridDblClickCell(aRealCol, aRealRow);
        return;
    }
    // Recorded before the rights check, so it is set even when the toggle is refused.
    FGridCoord = {aRealCol, aRealRow};
    if (!gHasRight(7) || IsRowLocked(row))
        return;
    const QString mark = IsColQ(col) ? QStringLiteral("Q") : QStringLiteral("X");
    SetCellRegisterChange(col, row, IsCellEmpty(col, row) ? mark : QString());
    MarkValueCell(col, row);
    SetNameYellow(row);
    GridView()->viewport()->update();
}

void TfrmSFTable::GridComboChange(int aCol, int aRow, int aIndex, const QString &aText)
{
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    // B columns only, and not the keep-unchanged entry. The colour follows the chosen text; the
    // name is marked only in SF rows.
    if (!IsColBM(v.X) || aText == gKeepUnchangedText()) {
        TfrmMasterTable::GridComboChange(aCol, aRow, aIndex, aText);
        return;
    }
    SetCellColor(v.X, v.Y, aText.trimmed().isEmpty() ? clNone : clLime);
    if (IsSFRow(v.Y))
        SetNameYellow(v.Y);
}

void TfrmSFTable::GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow)
{
    TfrmMasterTable::GridClipboardBeforePasteCell(aCol, aRow, aValue, aAllow);
    // This runs after the base decision and can only forbid the paste, never allow it again.
    const int col = ConvertRealToVirt(aCol, aRow).X;
    // Values with a fixed vocabulary are chosen, never pasted.
    if (col == FColNoQuit || col == FColSelfQuit || col == FColPLr || col == FColPrio || col == FColOpMode ||
        IsColQ(col) || IsColBM(col))
        aAllow = false;
}

void TfrmSFTable::GridCellsChanged(const TGridRect &aCells)
{
    TfrmMasterTable::GridCellsChanged(aCells);
    // Skipped while cell-change events are disabled; the base class has already run.
    if (!FCellsChangedEventEnabled)
        return;
    const TGridCoord first = ConvertRealToVirt(aCells.Left, aCells.Top);
    const TGridCoord last = ConvertRealToVirt(aCells.Right, aCells.Bottom);
    // Only a single-cell change marks names or refits the header rows.
    if (first.X == last.X && first.Y == last.Y) {
        const int col = first.X, row = first.Y;
        if (IsSFRow(row) && (col == FColName || col == FColGuardBMK || col == FColGuardName || col == FColOpMode))
            SetNameYellow(row);
        if (row == FRowBName || row == FRowBMK)
            FitHeaderRows();
        // A new name or identifier of a Q or B column marks yellow every SF row that has a value
        // in that column.
        if ((row == FRowBName || row == FRowBMK) && (IsColQ(col) || IsColBM(col))) {
            // Every name built from this header may be out of date now.
            TKVGridStore &grid = Grid();
            // The heads folded now are recorded, expanded for the loop and folded again
            // afterwards; nodes that were open stay open.
            const std::vector<int> folded = [&grid] {
                std::vector<int> heads;
                for (int head : grid.NodeRows())
                    if (grid.GetNodeState(head))
                        heads.push_back(head);
                return heads;
            }();
            for (int head : folded)
                grid.ExpandNode(head);
            for (int r = FRowFirstX; r <= FRowLastX; ++r)
                if (IsSFRow(r) && !IsCellEmpty(col, r))
                    SetNameYellow(r);
            for (int head : folded)
                grid.ContractNode(head);
        }
    }
    // Any changed range that spans one of these columns flags the matrix once. Example: a paste
    // over columns 2 to 6 with FColPrio at 4 flags it, then the loop breaks.
    for (int col : {FColName, FColSFK, FColPrio, FColOpMode})
        if (col >= first.X && col <= last.X) {
            FlagMatrix();
            break;
        }
}

void TfrmSFTable::GridUndo(int aCol, int aRow, const QString &aOld, const QString &aNew)
{
    TfrmMasterTable::GridUndo(aCol, aRow, aOld, aNew);
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    // After undo or redo the colour of a value cell is derived again from its restored content.
    if (IsMarkedValueCol(v.X))
        MarkValueCell(v.X, v.Y);
}

void TfrmSFTable::GridRedo(int aCol, int aRow, const QString &aOld, const QString &aNew)
{
    TfrmMasterTable::GridRedo(aCol, aRow, aOld, aNew);
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    if (IsMarkedValueCol(v.X))
        MarkValueCell(v.X, v.Y);
}

// ----- Update of older sheets ----------------------------------------------------------

bool TfrmSFTable::UpdateTable(QObject *aSender)
{
    // The base update runs first. When the short-name column had to be inserted, the project is
    // marked as updated while loading and message 78 names the sheet and the column. The result is
    // true if either step changed the table.
    bool updated = TfrmMasterTable::UpdateTable(aSender);
    const QString shortName = gLoadProjectText(217);
    if (gInsertShortNameColumn(Grid(), FColNr, gLoadProjectText(202), gLoadProjectText(203), shortName)) {
        gProject().State().TablesUpdatedWhileLoading = true;
        gShowInfo(gLoadMessage(78, 51000, {WorksheetName(), shortName}));
        updated = true;
    }
    return updated;
}

// ----- For the cause and effect matrix -------------------------------------------------

void TfrmSFTable::GetSF(QStringList &aNrs, QStringList &aPrios, QStringList &aOpModes, QStringList &aNames,
                        QStringList &aSFKs) const
{
    // Cleared first, so the lists hold only this call's rows.
    aNrs.clear();
    aPrios.clear();
    aOpModes.clear();
    aNames.clear();
    aSFKs.clear();
    QSet<QString> seen;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsSFRow(r) || !IsRowActive(r))
            continue;
        const QString nr = GetCell(FColNr, r).trimmed();
        // The lists keep the rows before the duplicate. Example: active rows numbered SF1, SF2,
        // SF1 throw at the third row with two entries in each list.
        if (seen.contains(nr))
            throw EKVError(QStringLiteral("Duplicate safety function number: %1").arg(nr));
        seen.insert(nr);
        aNrs << nr;
        aPrios << GetCell(FColPrio, r).trimmed();
        aOpModes << GetCell(FColOpMode, r).trimmed();
        aNames << GetCell(FColName, r).trimmed();
        aSFKs << GetCell(FColSFK, r).trimmed();
    }
}
