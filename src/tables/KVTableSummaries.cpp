/*
 * Returns the text of the first project table whose Qt class name equals aWindowClass, read from
 * its sum row in the verification or validation column. A null table is skipped. No match, no sum
 * row, no such column, or a blank cell all give an empty string.
 */
#include "src/tables/KVTableSummaries.h"

#include "src/project/KVProject.h"
#include "src/table/FKALVORATableAbs.h"

#include <QMetaObject>
#include <cstring>

QString gTableSummary(const char *aWindowClass, TKVProofKind aKind)
{
    for (TFormKALVORATableAbs *table : gProject().Tables()) {
        if (!table || std::strcmp(table->metaObject()->className(), aWindowClass) != 0)
            continue;
        const bool has = aKind == epkVerification ? table->FHasVeri : table->FHasVali;
        if (!table->FHasRowSum || !has || table->FRowSum <= 0)
            return QString();
        const int col = aKind == epkVerification ? table->FColVeri : table->FColVali;
        return table->GetCellOrEmpty(col, table->FRowSum).trimmed().isEmpty()
                   ? QString()
                   : table->GetCellOrEmpty(col, table->FRowSum);
    }
    return QString();
}
