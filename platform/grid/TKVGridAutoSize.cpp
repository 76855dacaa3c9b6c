// Fitting row heights and column widths to the cell texts with the fonts the
// view draws them in.
#include "platform/grid/TKVGridStore.h"

#include "platform/grid/TKVGridRow.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace {

QFont FontOf(const TGridCellLook& aLook, const QString& aDefaultName, int aDefaultSize)
{
    QFont font;
    const QString name = aLook.FFontName.isEmpty() ? aDefaultName : aLook.FFontName;
    if (!name.isEmpty())
        font.setFamily(name);
    font.setPointSize(aLook.FFontSize > 0 ? aLook.FFontSize : aDefaultSize);
    font.setBold(aLook.FFontStyle & efsBold);
    font.setItalic(aLook.FFontStyle & efsItalic);
    return font;
}

}  // namespace

void TKVGridStore::AutoSizeRow(int aRow, int aPadding)
{
    TKVGridRow& row = RowRef(aRow);
    int height = 0;
    for (std::size_t c = 0; c < row.FCells.size(); ++c) {
        const TKVGridCell& cell = row.FCells[c];
        if (cell.FText.isEmpty() || FCols[c].FSuppressed || FCols[c].FHidden)
            continue;
        const TGridCellLook& look = FLooks.Look(cell.FLook);
        const QFontMetrics fm(FontOf(look, FDefaultFontName, FDefaultFontSize));
        int h;
        if (look.FRotation != 0) {
            h = fm.horizontalAdvance(cell.FText);
        } else {
            const bool wrap = FWordWrap || look.FWordWrap;
            const int width = std::max(1, FCols[c].FWidth - aPadding);
            const QRect r = fm.boundingRect(QRect(0, 0, width, 100000),
                                            Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0),
                                            cell.FText);
            h = r.height();
        }
        height = std::max(height, h);
    }
    const int minimum = QFontMetrics(FontOf(TGridCellLook(), FDefaultFontName, FDefaultFontSize)).height();
    row.FHeight = std::max(height, minimum) + aPadding;
    Changed(egcLayout);
}

void TKVGridStore::AutoSizeRows(int aPadding)
{
    BeginUpdate();
    for (int r = 0; r < AllRowCount(); ++r)
        AutoSizeRow(r, aPadding);
    EndUpdate();
}

void TKVGridStore::AutoSizeCol(int aCol, int aPadding)
{
    CheckCol(aCol);
    int width = 0;
    for (const auto& row : FRows) {
        if (std::size_t(aCol) >= row->FCells.size())
            continue;
        const TKVGridCell& cell = row->FCells[std::size_t(aCol)];
        if (cell.FText.isEmpty())
            continue;
        const TGridCellLook& look = FLooks.Look(cell.FLook);
        const QFontMetrics fm(FontOf(look, FDefaultFontName, FDefaultFontSize));
        int w = 0;
        if (look.FRotation != 0)
            w = fm.height();
        else
            for (const QString& line : cell.FText.split(QLatin1Char('\n')))
                w = std::max(w, fm.horizontalAdvance(line));
        width = std::max(width, w);
    }
    FCols[std::size_t(aCol)].FWidth = width + aPadding;
    Changed(egcLayout);
}
