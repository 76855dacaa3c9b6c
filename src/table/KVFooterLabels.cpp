/*
 * Makes one pass over the eight footer rows of the identifier column, measuring each label's words
 * in its cell's own font and switching wrapping on. It then widens the column once, to the widest
 * word found, and only then lets each labelled row grow to its wrapped lines.
 */
#include "src/table/KVFooterLabels.h"

#include "platform/grid/TKVGridStore.h"
#include "src/table/FKALVORATableAbs.h"

#include <QFontMetrics>

#include <algorithm>
#include <vector>

void gFitFooterLabels(TFormKALVORATableAbs &aTable)
{
    if (!aTable.FHasRowSum)
        return;
    // The grid draws a cell's text two pixels inside each edge.
    constexpr int cPadding = 4;
    TKVGridStore &grid = aTable.Grid();
    // FColNr is a virtual index; RealCol maps it to the grid column, which must lie inside the
    // grid or nothing is fitted.
    const int col = aTable.RealCol(aTable.FColNr);
    if (col < 0 || col >= grid.AllColCount())
        return;
    std::vector<int> labelled;
    int widestWord = 0;
    for (int row : {aTable.FRowSum, aTable.FRowValidatorDate, aTable.FRowValidatorName, aTable.FRowSignature,
                    aTable.FRowTester1Date, aTable.FRowTester1Name, aTable.FRowTester2Date, aTable.FRowTester2Name}) {
        const int real = aTable.RealRow(row);
        // A row number of zero or less means the table has no such footer row, and rows beyond the
        // grid are passed over as well.
        if (row <= 0 || real >= grid.AllRowCount())
            continue;
        const QString label = grid.GetCellsEx(col, real).trimmed();
        if (label.isEmpty())
            continue;
        // Each cell is measured in its own look font, so a bold or larger font gets the room it
        // needs.
        const QFontMetrics metrics(grid.LookFont(grid.CellLook(col, real)));
        for (const QString &word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
        grid.SetWordWraps(col, real, true);
        labelled.push_back(real);
    }
    if (labelled.empty())
        return;
    // The column only ever grows. A widest word of 60 px needs at least 65 px: 4 of padding and
    // one spare pixel.
    if (grid.ColWidths(col) < widestWord + cPadding + 1)
        grid.SetColWidths(col, widestWord + cPadding + 1);
    // Rows are sized after the width is settled, because the number of wrapped lines depends on
    // the final column width.
    for (int real : labelled)
        grid.AutoSizeRow(real, cPadding);
}
