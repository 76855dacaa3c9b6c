/*
 * Adjusts editing in the requirements table on top of the configured-table base. In numbered rows
 * of the data range, the name and PLr columns get no editor and refuse pastes outside an open
 * edit. The fulfilment column gets a memo drop-down when its row is unlocked and gHasRight(7)
 * holds. Editability follows the editor type. A double click on the active column runs the base
 * handler with any inline editor closed before and after.
 */
#include "src/tables/FRequirements.h"

#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/table/KVTableSetup.h"

TfrmRequirements::TfrmRequirements(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmConfiguredTable(aSender, aSheet, aPanel, "requirements", etwRequirements)
{
    ConnectStandardEvents(false, true, false);
    Configure();
}

void TfrmRequirements::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    // The base decides first; only numbered rows inside the data range are changed after it.
    TfrmConfiguredTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (!IsRowX(v.Y) || !IsANr(v.Y))
        return;
    if (v.X == FColName || v.X == FColPLr)
        aType = eedNone;
    else if (v.X == FColFulfillment && !IsRowLocked(v.Y) && gHasRight(7))
        aType = eedMemoDropDown;
}

void TfrmRequirements::DoIsEditableCell(int ARow, int ACol, bool &CanEdit)
{
    // The base check runs first; a cell it refuses stays refused whatever its editor type.
    TfrmConfiguredTable::DoIsEditableCell(ARow, ACol, CanEdit);
    if (!CanEdit)
        return;
    TGridEditorType type = eedNone;
    // A cell the base allows stays editable only when the editor type it would get is not eedNone.
    GridGetEditorType(ACol, ARow, type);
    CanEdit = type != eedNone;
}

void TfrmRequirements::GridClipboardBeforePasteCell(int aCol, int aRow, QString &, bool &aAllow)
{
    const TGridCoord v = ConvertRealToVirt(aCol, aRow);
    // Pastes into name or PLr are refused only while no editor is open, so text typed in an open
    // editor can still be pasted.
    if ((v.X == FColName || v.X == FColPLr) && !GridView()->IsEditing())
        aAllow = false;
}

void TfrmRequirements::GridDblClickCell(int aRealCol, int aRealRow)
{
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // Only the active column of a numbered data row takes the guarded path; every other double
    // click goes straight to the base.
    const bool toggle = v.X == FColActive && IsRowX(v.Y) && IsANr(v.Y);
    if (!toggle) {
        TfrmConfiguredTable::GridDblClickCell(aRealCol, aRealRow);
        return;
    }
    // An inline editor left open would write its old text over the toggled
    // cell; it is closed before the toggle and again after it, also when the
    // toggle fails.
    struct TCloseEditor {
        TKVGridView *View;
        ~TCloseEditor()
        {
            View->CancelEditor();
            View->viewport()->update();
        }
    } closeAfter{GridView()};
    GridView()->CancelEditor();
    TfrmConfiguredTable::GridDblClickCell(aRealCol, aRealRow);
}

void TfrmRequirements::RefreshActions()
{
    TfrmConfiguredTable::RefreshActions();
    gDisableHeadings(*this, gRowAndCellHeadings());
}
