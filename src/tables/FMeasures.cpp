/*
 * A measures window configured from the "measures" definition with all standard events connected;
 * its own rule lets a user with right 7 edit the name of an unlocked, numbered data row.
 */
#include "src/tables/FMeasures.h"

#include "src/project/KVAccessRights.h"

TfrmMeasures::TfrmMeasures(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmConfiguredTable(aSender, aSheet, aPanel, "measures", etwMeasures)
{
    ConnectStandardEvents(true, true, true);
    Configure();
}

void TfrmMeasures::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    TfrmConfiguredTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (v.X == FColName && IsRowX(v.Y) && IsANr(v.Y) && !IsRowLocked(v.Y) && gHasRight(7))
        aType = eedNormal;
}
