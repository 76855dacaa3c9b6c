#pragma once

#include <functional>
#include <map>
#include <string>

#include <QString>
#include <QStringList>

class TFormKALVORATableAbs;
class TfrmMasterTable;
struct TKVTableDef;

// What every table window does the same way when it is
// configured: its column and labelled-row definitions, prefixes and engine
// switches come from its table definition, its titles from the project texts
// of the project's language and its labels from the message catalog.

// The definition with this key; a missing one is a programming error.
const TKVTableDef &gTableDefinitionOf(const char *aKey);

// Fills FColumnArr (every column's index lands in the engine field named by
// its role), FRowArr (each labelled row's index lands in aRowFields[role]),
// FCharRow/FCharCol, the first data rows and the footer and proof switches.
// Called again on every opening, as the titles follow the project language.
// aTexts, where given, supply the titles and labels instead of the running
// program's project texts and message catalog.
struct TKVDefinitionTexts {
    std::function<QString(int)> ProjectText; // by number, without language offset
    std::function<QString(int)> CatalogText; // by full identifier (number + base)
};
void gSetupTableFromDefinition(TFormKALVORATableAbs &aTable, const TKVTableDef &aDef,
                               const std::map<std::string, int *> &aRowFields = {},
                               const TKVDefinitionTexts &aTexts = {});

// The worksheet name of a definition in the project's language.
QString gDefinedWorksheetName(const TKVTableDef &aDef);

// Disables every command under these headings of the context menu, so that
// the menu does not show the headings at all.
void gDisableHeadings(TfrmMasterTable &aTable, const QStringList &aHeadings);
// The headings for inserting rows, deleting rows and the cell commands:
// tables whose rows are given by their template leave them out.
const QStringList &gRowAndCellHeadings();
