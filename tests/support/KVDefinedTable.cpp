/*
 * Builds a table window from a table definition alone. The constructor passes the definition, two
 * text sources and row slots to gSetupTableFromDefinition, names the sheet from the project text,
 * turns on the grid handlers and connects them. The labelled rows' indices land in FOtherFields,
 * which RowIndex reads, while Index maps a role to a column index through FDef.
 * gRegisterDefinedTableWindows registers, per definition, a creator that builds this window with
 * the program's texts.
 */
#include "tests/support/KVDefinedTable.h"

#include "src/project/KVAccessRights.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableSetup.h"
#include "src/table/KVTableWindowFactory.h"

#include <QStringList>

TfrmDefinedTable::TfrmDefinedTable(const TKVTableDef &aDef, const std::function<QString(int)> &aProjectText,
                                   const std::function<QString(int)> &aCatalogString, TQELAdvTabSheet *aPage,
                                   QWidget *aPanel)
    : TfrmMasterTable(nullptr, aPage, aPanel), FDef(aDef)
{
    // The labelled rows' indices land in slots of this stand-in.
    std::map<std::string, int *> rowFields;
    // FOtherFields[r.Role] creates each entry before setup writes through its pointer; std::map
    // nodes keep their addresses as more entries are added, so earlier pointers stay valid.
    for (const TKVLabelledRowDef &r : aDef.Rows)
        rowFields[r.Role] = &FOtherFields[r.Role];
    gSetupTableFromDefinition(*this, aDef, rowFields, {aProjectText, aCatalogString});
    FSheetName = aProjectText(aDef.SheetNumber);
    // Edited the way the engine edits every table.
    FCanGetEditorType = FCanGetEditorProp = FCanKeyDown = FCanCellsChanged = true;
    FCanUndo = FCanRedo = FCanDblClickCell = FCanMouseUp = true;
    ConnectGridEvents();
}

TfrmDefinedTable::TfrmDefinedTable(const TKVTableDef &aDef, TQELAdvTabSheet *aPage, QWidget *aPanel)
    : TfrmDefinedTable(
          aDef, [](int aNumber) { return gLoadProjectText(aNumber); },
          [](int aIdent) { return gLoadMessage(aIdent, 0); }, aPage, aPanel)
{
}

void TfrmDefinedTable::OpenTable(QObject *aSender)
{
    ImportTable(aSender);
    ScanAndCheckTable(aSender);
}

void TfrmDefinedTable::SetUserAccessRights(int aUserRole)
{
    // Role 8 gets no rights at all; every other role gets every bit set.
    gSetCurrentRights(aUserRole == 8 ? 0 : ~TAccessRights(0));
}

void TfrmDefinedTable::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    TfrmMasterTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // The base type is widened only where the base offers no editor: a numbered row that is not
    // locked, a data column other than the number column, and right 7.
    if (aType == eedNone && IsRowX(v.Y) && IsANr(v.Y) && IsColX(v.X) && v.X != FColNr && !IsRowLocked(v.Y) &&
        gHasRight(7))
        aType = eedNormal;
}

int TfrmDefinedTable::Index(const char *aRole) const
{
    const int c = FDef.ColumnOfRole(aRole);
    // -1 when the definition has no column for the role; otherwise the value that the column's
    // Index pointer refers to.
    return c < 0 ? -1 : *FColumnArr[std::size_t(c)].Index;
}

void gRegisterDefinedTableWindows(const QStringList &aOnly)
{
    for (const TKVTableDef &d : gTableDefinitions()) {
        if (!aOnly.isEmpty() && !aOnly.contains(QLatin1String(d.Key)))
            continue;
        // The creator captures a pointer to the listed definition, not a copy, and the window
        // keeps FDef as a reference to it.
        const TKVTableDef *def = &d;
        gRegisterTableWindow(QString::fromLatin1(d.WindowClass), [def](QObject *, TQELAdvTabSheet *aSheet, QWidget *aPanel) {
            return new TfrmDefinedTable(*def, aSheet, aPanel);
        });
    }
}
