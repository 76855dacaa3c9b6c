#pragma once

// Builds the new-project template workbook of one project language from the
// table definitions, the project texts and the template content source.
//
// Each table's worksheet holds, top down: the free text of the content
// source, an empty row, the start marker, the title row (mandatory titles
// underlined), the data rows (labelled rows carry their catalog label; rows
// with an identifier start active, unlocked and without proof), the end
// marker and, for tables with a sum row, the footer with the computed sums.
// The persons sheet is written protected with its role and password cells
// locked.

#include "KVTemplateContent.h"
#include "src/table/KVTableDefinitions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class TKVGridStore;

struct TKVTemplateTexts {
    // Project text of the template's language (number without offset).
    std::function<QString(int aNumber)> ProjectText;
    // Catalog string with its full identifier (number + base).
    std::function<QString(int aIdentifier)> CatalogString;
    QString Lang;          // "de" or "en" (content source)
    QString LangCode;      // "DE" or "EN" (project file language row)
    QString Version;       // the program's file version (version cell)
    // The persons sheet's protected cells: "{rolecode:<4 hex digits>}"
    // becomes that role mask's encrypted role code, "{adminpassword}" the
    // hash of the installation's default administrator password. A content
    // that uses them without these fails the build.
    std::function<QString(const QString &aHexMask)> RoleCode;
    std::function<QString()> AdminPasswordHash;
    // "{checksum}": the project checksum the workbook is sealed with (empty
    // while the workbook is built to compute it).
    QString Checksum;
};

// Real rows of the frame of a built sheet.
struct TKVTemplateFrame {
    int StartRow = -1;     // start marker
    int TitleRow = -1;
    int LastDataRow = -1;  // TitleRow when the table has no data row
    int EndRow = -1;       // end marker
    QStringList ColumnKeys;  // per sheet column: its role, or the id of a column the content adds
};

// Fills aGrid with the worksheet of one table. Throws std::runtime_error when
// a text is missing, a content row names a column or label the table does
// not have, an identifier does not fit the table's prefixes, or a labelled
// row of the definition is missing from the content.
TKVTemplateFrame gBuildTemplateSheet(const TKVTableDef &aDef, const TKVTemplateContent &aContent,
                                     const TKVTemplateTexts &aTexts, TKVGridStore &aGrid);

// Writes the workbook with every table of gTableDefinitions(), in that order.
void gWriteTemplateWorkbook(const QString &aFileName, const TKVTemplateContent &aContent,
                            const TKVTemplateTexts &aTexts, const std::string &aSheetPassword);
