#include "tests/support/KVDefinedTable.h"

#include "src/settings/KVMessages.h"
#include "src/table/KVTableWindowFactory.h"
#include "src/users/KVAccessRights.h"

#include <QStringList>

TfrmDefinedTable::TfrmDefinedTable(const TKVTableDef &aDef, const std::function<QString(int)> &aProjectText,
                                   const std::function<QString(int)> &aCatalogString, TQELAdvTabSheet *aPage,
                                   QWidget *aPanel)
    : TfrmMasterTable(nullptr, aPage, aPanel), FDef(aDef)
{
    const std::map<std::string, int *> fields = {
        {"FColNr", &FColNr},           {"FColName", &FColName},       {"FColActive", &FColActive},
        {"FColLock", &FColLock},       {"FColVeri", &FColVeri},       {"FColDiag", &FColDiag},
        {"FColVali", &FColVali},       {"FColComment", &FColComment}, {"FColCommentTester", &FColCommentTester},
        {"FColReference", &FColReference}, {"FColDocument", &FColDocument},
        {"FColActiveInCEMatrix", &FColActiveInCEMatrix}, {"FColText", &FColText}};
    for (const TKVColumnDef &c : aDef.Columns) {
        const auto it = fields.find(c.Role);
        int *index = it != fields.end() ? it->second : &FOtherFields[c.Role];
        FColumnArr.push_back({aProjectText(c.TitleNumber), index, c.Mandatory});
    }
    FColumnArrLastXIndex = aDef.LastXIndex;
    for (const TKVLabelledRowDef &r : aDef.Rows)
        FRowArr.push_back({aCatalogString(r.LabelNumber + r.Base), &FOtherFields[r.Role]});
    FRowArrLastXIndex = int(FRowArr.size()) - 1;
    for (int i = 0; i < aDef.RowPrefixes.size() && i < int(FCharRow.size()); ++i)
        FCharRow[std::size_t(i)] = aDef.RowPrefixes[i];
    for (int i = 0; i < aDef.ColPrefixes.size() && i < int(FCharCol.size()); ++i)
        FCharCol[std::size_t(i)] = aDef.ColPrefixes[i];
    FRowTitle = 0;
    FRowFirstX = aDef.FirstDataRow;
    FRowFirstContentX = aDef.FirstContentRow;
    FHasRowSum = aDef.HasRowSum;
    FHasTester1 = aDef.HasTester1;
    FHasTester2 = aDef.HasTester2;
    FHasDoubledRows = aDef.HasDoubledRows;
    FHasActive = aDef.HasRole("FColActive");
    FHasActiveInCE = aDef.HasRole("FColActiveInCEMatrix");
    FHasLock = aDef.HasRole("FColLock");
    FHasVeri = aDef.HasRole("FColVeri");
    FHasVali = aDef.HasRole("FColVali");
    FHasDiag = aDef.HasRole("FColDiag");
    FHasReference = aDef.HasRole("FColReference");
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
    gSetCurrentRights(aUserRole == 8 ? 0 : ~TAccessRights(0));
}

void TfrmDefinedTable::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    TfrmMasterTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (aType == eedNone && IsRowX(v.Y) && IsANr(v.Y) && IsColX(v.X) && v.X != FColNr && !IsRowLocked(v.Y) &&
        gHasRight(7))
        aType = eedNormal;
}

int TfrmDefinedTable::Index(const char *aRole) const
{
    const int c = FDef.ColumnOfRole(aRole);
    return c < 0 ? -1 : *FColumnArr[std::size_t(c)].Index;
}

void gRegisterDefinedTableWindows(const QStringList &aOnly)
{
    for (const TKVTableDef &d : gTableDefinitions()) {
        if (!aOnly.isEmpty() && !aOnly.contains(QLatin1String(d.Key)))
            continue;
        const TKVTableDef *def = &d;
        gRegisterTableWindow(QString::fromLatin1(d.WindowClass), [def](QObject *, TQELAdvTabSheet *aSheet, QWidget *aPanel) {
            return new TfrmDefinedTable(*def, aSheet, aPanel);
        });
    }
}
