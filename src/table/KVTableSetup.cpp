/*
 * Turns a table definition into the engine fields of a table window. Each column role is looked up
 * in a fixed map from role name to the address of the window's column field, and each labelled-row
 * role in a map the caller passes in. gSetupTableFromDefinition rebuilds FColumnArr and FRowArr
 * from scratch, copies the prefixes and switches, and derives the presence flags from the roles
 * the definition uses. An unknown role, like an unknown definition key, throws std::logic_error.
 */
#include "src/table/KVTableSetup.h"

#include "src/settings/KVMessages.h"
#include "src/table/FMaster.h"
#include "src/table/KVTableDefinitions.h"

#include <QAction>
#include <QMenu>

#include <stdexcept>

namespace {

// The engine field of each column role the table definitions use.
std::map<std::string, int *> ColumnFields(TFormKALVORATableAbs &t)
{
    // The map is built on each call from aTable's own addresses, so its pointers belong to that
    // window only; lookup is by exact key, so a definition's Role must match one of these names
    // exactly as written here.
    return {
        {"FColNr", &t.FColNr}, {"FColName", &t.FColName}, {"FColActive", &t.FColActive}, {"FColLock", &t.FColLock},
        {"FColVeri", &t.FColVeri}, {"FColDiag", &t.FColDiag}, {"FColVali", &t.FColVali},
        {"FColComment", &t.FColComment}, {"FColCommentTester", &t.FColCommentTester},
        {"FColReference", &t.FColReference}, {"FColDocument", &t.FColDocument},
        {"FColActiveInCEMatrix", &t.FColActiveInCEMatrix}, {"FColText", &t.FColText}, {"FColPLr", &t.FColPLr},
        {"FColFulfillment", &t.FColFulfillment}, {"FColSFK", &t.FColSFK}, {"FColSFName", &t.FColSFName},
        {"FColGuardBMK", &t.FColGuardBMK}, {"FColGuardName", &t.FColGuardName}, {"FColNoQuit", &t.FColNoQuit},
        {"FColSelfQuit", &t.FColSelfQuit}, {"FColReacTime", &t.FColReacTime}, {"FColPrio", &t.FColPrio},
        {"FColOpMode", &t.FColOpMode}, {"FColSymbol", &t.FColSymbol}, {"FColAddress", &t.FColAddress},
        {"FColDataType", &t.FColDataType}, {"FColModule", &t.FColModule}, {"FColFBName", &t.FColFBName},
        {"FColInstanceName", &t.FColInstanceName}, {"FColInputParam", &t.FColInputParam},
        {"FColOutputParam", &t.FColOutputParam}, {"FColParameter", &t.FColParameter},
        {"FColManufacturer", &t.FColManufacturer}, {"FColVersion", &t.FColVersion}, {"FColTest", &t.FColTest},
        {"FColSFNr", &t.FColSFNr}, {"FColSFPrio", &t.FColSFPrio}, {"FColOutput", &t.FColOutput},
        {"FColOutName", &t.FColOutName}, {"FColSFNrPrio", &t.FColSFNrPrio}, {"FColChange", &t.FColChange},
        {"FColDate", &t.FColDate}, {"FColUser", &t.FColUser}, {"FColOldValue", &t.FColOldValue},
        {"FColNewValue", &t.FColNewValue}, {"FColDateTime", &t.FColDateTime}, {"FColGrid", &t.FColGrid},
        {"FColRow", &t.FColRow}, {"FColCol", &t.FColCol}, {"FColPhone", &t.FColPhone}, {"FColEmail", &t.FColEmail},
        {"FColRoom", &t.FColRoom}, {"FColCompany", &t.FColCompany}, {"FColRole", &t.FColRole},
        {"FColPassword", &t.FColPassword},
        {"FColAuthenticationLostPWQuestion", &t.FColAuthenticationLostPWQuestion},
        {"FColAthenticationLostPWAnswer", &t.FColAthenticationLostPWAnswer},
    };
}

// Throwing stops setup instead of leaving a column field unset when a definition names a role or
// key that has no field.
[[noreturn]] void ProgramError(const std::string &aWhat) { throw std::logic_error(aWhat); }

} // namespace

// The key may also be a window class, as gFindTableDefinition matches either; a miss throws
// instead of returning null.
const TKVTableDef &gTableDefinitionOf(const char *aKey)
{
    const TKVTableDef *def = gFindTableDefinition(QString::fromLatin1(aKey));
    if (!def)
        ProgramError(std::string("No table definition ") + aKey);
    return *def;
}

void gSetupTableFromDefinition(TFormKALVORATableAbs &aTable, const TKVTableDef &aDef,
                               const std::map<std::string, int *> &aRowFields, const TKVDefinitionTexts &aTexts)
{
    // Titles come from aTexts.ProjectText when the caller set it, otherwise from the running
    // program's project texts.
    const auto title = [&](int aNumber) {
        return aTexts.ProjectText ? aTexts.ProjectText(aNumber) : gLoadProjectText(aNumber);
    };
    // The catalog callback takes the full identifier, so LabelNumber 5 with Base 30000 asks for
    // 30005, while gLoadMessage gets the two parts separately.
    const auto label = [&](const TKVLabelledRowDef &aRow) {
        return aTexts.CatalogText ? aTexts.CatalogText(aRow.LabelNumber + aRow.Base)
                                  : gLoadMessage(aRow.LabelNumber, aRow.Base);
    };
    const std::map<std::string, int *> fields = ColumnFields(aTable);
    // Clearing first makes a repeated call replace the columns instead of appending to them;
    // FColumnArr keeps the definition's order, so LastXIndex refers to the same positions.
    aTable.FColumnArr.clear();
    for (const TKVColumnDef &c : aDef.Columns) {
        const auto it = fields.find(c.Role);
        if (it == fields.end())
            ProgramError(std::string("No engine field for column ") + c.Role);
        // Each entry holds the title, the address of the engine field and the mandatory flag; the
        // scan writes the found column index through that address.
        aTable.FColumnArr.push_back({title(c.TitleNumber), it->second, c.Mandatory});
    }
    aTable.FColumnArrLastXIndex = aDef.LastXIndex;
    aTable.FRowArr.clear();
    for (const TKVLabelledRowDef &r : aDef.Rows) {
        const auto it = aRowFields.find(r.Role);
        if (it == aRowFields.end())
            ProgramError(std::string("No field for labelled row ") + r.Role);
        aTable.FRowArr.push_back({label(r), it->second});
    }
    // An empty Rows list gives -1.
    aTable.FRowArrLastXIndex = int(aTable.FRowArr.size()) - 1;
    // Both arrays are emptied before copying, so prefixes of an earlier setup do not survive;
    // prefixes beyond the array size are dropped. For example {"I", "O"} fills entries 0 and 1 and
    // leaves 2 to 4 empty, which ends the list.
    aTable.FCharRow = {};
    aTable.FCharCol = {};
    for (int i = 0; i < aDef.RowPrefixes.size() && i < int(aTable.FCharRow.size()); ++i)
        aTable.FCharRow[std::size_t(i)] = aDef.RowPrefixes[i];
    for (int i = 0; i < aDef.ColPrefixes.size() && i < int(aTable.FCharCol.size()); ++i)
        aTable.FCharCol[std::size_t(i)] = aDef.ColPrefixes[i];
    // The title row is always virtual row 0.
    aTable.FRowTitle = 0;
    aTable.FRowFirstX = aDef.FirstDataRow;
    aTable.FRowFirstContentX = aDef.FirstContentRow;
    aTable.FHasRowSum = aDef.HasRowSum;
    aTable.FHasTester1 = aDef.HasTester1;
    aTable.FHasTester2 = aDef.HasTester2;
    aTable.FHasDoubledRows = aDef.HasDoubledRows;
    // These flags are not stored in the definition: a table has an active, lock or proof column
    // exactly when one of its columns carries that role.
    aTable.FHasActive = aDef.HasRole("FColActive");
    aTable.FHasActiveInCE = aDef.HasRole("FColActiveInCEMatrix");
    aTable.FHasLock = aDef.HasRole("FColLock");
    aTable.FHasVeri = aDef.HasRole("FColVeri");
    aTable.FHasVali = aDef.HasRole("FColVali");
    aTable.FHasDiag = aDef.HasRole("FColDiag");
    aTable.FHasReference = aDef.HasRole("FColReference");
}

// Unlike gSetupTableFromDefinition, this always uses the running program's project texts.
QString gDefinedWorksheetName(const TKVTableDef &aDef) { return gLoadProjectText(aDef.SheetNumber); }

// Heading names this window does not have are skipped; the actions under a heading are disabled,
// and the heading menu itself is left as it is.
void gDisableHeadings(TfrmMasterTable &aTable, const QStringList &aHeadings)
{
    for (const QString &name : aHeadings)
        if (QMenu *heading = aTable.Heading(name))
            for (QAction *a : heading->actions())
                a->setEnabled(false);
}

// Built once on first use and handed out by reference.
const QStringList &gRowAndCellHeadings()
{
    static const QStringList headings{QStringLiteral("mnuInsertRow"), QStringLiteral("mnuDeleteRow"),
                                      QStringLiteral("mnuCells")};
    return headings;
}
