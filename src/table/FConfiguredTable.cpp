/*
 * A table window driven by a table definition that is looked up by key. The key gives the
 * definition used for setup and for the worksheet name, and the window value gives the table's
 * phases and access rights. OpenTable configures, imports and checks the table. The FOpened and
 * FShownSinceOpening flags make only the first showing after opening jump to the first shown cell.
 * KeepingChangedFlag runs an update with cell-change events off and puts the grid's changed flag
 * back afterwards.
 */
#include "src/table/FConfiguredTable.h"

#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableSetup.h"

TfrmConfiguredTable::TfrmConfiguredTable(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel,
                                         const char *aKey, TKVTableWindow aWindow)
    : TfrmMasterTable(aSender, aSheet, aPanel), FKey(aKey), FWindow(aWindow)
{
    Definition(); // an unknown key is a programming error, found at once
}

const TKVTableDef &TfrmConfiguredTable::Definition() const { return gTableDefinitionOf(FKey); }

QString TfrmConfiguredTable::WorksheetName() const { return gDefinedWorksheetName(Definition()); }

bool TfrmConfiguredTable::IsTableInPhase(int aPhase) { return gIsWindowInPhase(FWindow, aPhase); }

// The rights for this window and role are set as the current global rights, not stored in the
// table.
void TfrmConfiguredTable::SetUserAccessRights(int aUserRole) { gSetCurrentRights(gAccessRightsOf(FWindow, aUserRole)); }

void TfrmConfiguredTable::Configure() { gSetupTableFromDefinition(*this, Definition(), LabelledRowFields()); }

void TfrmConfiguredTable::ConnectStandardEvents(bool aDragRows, bool aGroups, bool aRowClipboard)
{
    SetCanMouseUp(true);
    SetCanRightClickCell(true);
    SetCanCellsChanged(true);
    SetCanComboChange(true);
    SetCanGetEditorType(true);
    SetCanGetEditorProp(true);
    SetCanDblClickCell(true);
    SetCanEditChange(true);
    SetCanUndo(true);
    SetCanRedo(true);
    SetCanKeyDown(true);
    SetCanDragDrop(aDragRows);
    SetCanGroup(aGroups);
    SetCanClipBoard(aRowClipboard);
    ConnectGridEvents();
}

void TfrmConfiguredTable::OpenTable(QObject *aSender)
{
    // FOpened stays false while the table is configured, imported and checked, so EnterForm and
    // showEvent leave a half-loaded table alone. If a step throws, it remains false.
    FOpened = false;
    FShownSinceOpening = false;
    Configure();
    ImportTable(aSender);
    ScanAndCheckTable(aSender);
    FOpened = true;
}

void TfrmConfiguredTable::EnterForm(QObject *aSender)
{
    TfrmMasterTable::EnterForm(aSender);
    if (FOpened)
        MyGridAutoSizeRows();
}

void TfrmConfiguredTable::showEvent(QShowEvent *aEvent)
{
    TfrmMasterTable::showEvent(aEvent);
    // Only the first showing after opening: coming back to a tab keeps the
    // user's place.
    if (!FOpened || FShownSinceOpening)
        return;
    FShownSinceOpening = true;
    const TGridCoord cell = FirstShownCell();
    // The jump happens only when the first shown cell lies on a valid row; otherwise focus and
    // position stay as they are.
    if (IsRowX(cell.Y)) {
        MyGridGotoCell(cell.X, cell.Y);
        GridView()->setFocus();
    }
}

void TfrmConfiguredTable::ShowSummary(int aCol, int aRow, const QString &aSummary)
{
    // A non-empty summary is written and marked in colour. An empty one clears the cell's text
    // without raising the change flag and removes its colour.
    if (!aSummary.isEmpty()) {
        SetMarkColors(aCol, aRow, aSummary, true);
        return;
    }
    SetCellNoChange(aCol, aRow, QString());
    SetCellColor(aCol, aRow, clNone);
}

void TfrmConfiguredTable::KeepingChangedFlag(const std::function<void()> &aUpdate)
{
    // The guard's destructor runs even when aUpdate throws. It re-enables change events and
    // restores the flag: if the grid was unchanged before, any change set during the update is
    // reset; if it was changed, the flag is set again.
    const bool changed = GetGridChanged();
    DisableCellsChanged();
    struct TPutBack {
        TfrmConfiguredTable &Table;
        bool Changed;
        ~TPutBack()
        {
            Table.EnableCellsChanged();
            if (Table.GetGridChanged() != Changed)
                Changed ? Table.SetGridChanged(true) : Table.ResetGridChanged();
        }
    } putBack{*this, changed};
    aUpdate();
}
