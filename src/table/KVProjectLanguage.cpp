/*
 * Only the first sheet's name is read to choose the project's text offset.
 */
#include "src/table/KVProjectLanguage.h"

#include "platform/workbook/KVXlsFile.h"
#include "src/settings/KVMessages.h"

int gProjectLanguageOffsetOf(const TXlsFile &aWorkbook)
{
    if (aWorkbook.SheetCount() < 1)
        return -1;
    // Sheets are numbered from 1 here, and the name must match exactly, case included.
    const QString first = QString::fromStdString(aWorkbook.SheetName(1));
    if (first == QLatin1String("Projekt"))
        return cProjectTextOffsetGerman;
    if (first == QLatin1String("Project"))
        return cProjectTextOffsetEnglish;
    return -1;
}
