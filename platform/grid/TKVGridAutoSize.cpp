// Fitting row heights and column widths to the cell texts with the fonts the
// view draws them in.
#include "platform/grid/TKVGridStore.h"

#include "platform/grid/TKVGridRow.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <unordered_map>

// Font metrics per look id: building QFontMetrics is far dearer than using it.
struct TKVGridMetricsCache {
    // Keyed by look id and rebuilt for each sizing call, so each look's metrics are built at most
    // once per call.
    std::unordered_map<std::uint32_t, QFontMetrics> FByLook;
};

// The family falls back from the look's own name to the grid's default name, then to the standard
// workbook font. The size falls back to the grid's default size when the look's size is 0 or
// negative. Each style bit sets its own font flag.
QFont TKVGridStore::LookFont(const TGridCellLook& aLook) const
{
    QFont font;
    QString name = aLook.FFontName.isEmpty() ? FDefaultFontName : aLook.FFontName;
    if (name.isEmpty())
        name = QString::fromLatin1(cGridStandardFontName);
    font.setFamily(name);
    font.setPointSize(aLook.FFontSize > 0 ? aLook.FFontSize : FDefaultFontSize);
    font.setBold(aLook.FFontStyle & efsBold);
    font.setItalic(aLook.FFontStyle & efsItalic);
    font.setUnderline(aLook.FFontStyle & efsUnderline);
    font.setStrikeOut(aLook.FFontStyle & efsStrikeOut);
    return font;
}

// Uses a fresh cache for this one row and sends a single layout change afterwards.
void TKVGridStore::AutoSizeRow(int aRow, int aPadding)
{
    TKVGridMetricsCache cache;
    FitRow(aRow, aPadding, cache);
    Changed(egcLayout);
}

void TKVGridStore::FitRow(int aRow, int aPadding, TKVGridMetricsCache& aCache)
{
    TKVGridRow& row = RowRef(aRow);
    int height = 0;
    for (std::size_t c = 0; c < row.FCells.size(); ++c) {
        const TKVGridCell& cell = row.FCells[c];
        if (cell.FText.isEmpty() || FCols[c].FSuppressed || FCols[c].FHidden)
            continue;
        const TGridCellLook& look = FLooks.Look(cell.FLook);
        auto it = aCache.FByLook.find(cell.FLook);
        if (it == aCache.FByLook.end())
            it = aCache.FByLook.emplace(cell.FLook, QFontMetrics(LookFont(look))).first;
        const QFontMetrics& fm = it->second;
        int h;
        if (look.FRotation != 0) {
            // Rotated text runs along the row's height, so its advance is the height it needs.
            h = fm.horizontalAdvance(cell.FText);
        } else {
            const bool wrap = FWordWrap || look.FWordWrap;
            // Clamped to 1 so that padding wider than the column still leaves a measurable width.
            const int width = std::max(1, FCols[c].FWidth - aPadding);
            const QRect r = fm.boundingRect(QRect(0, 0, width, 100000),
                                            Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0),
                                            cell.FText);
            h = r.height();
        }
        height = std::max(height, h);
    }
    // The default look's metrics are cached under id 0 and set the row's minimum height.
    auto it = aCache.FByLook.find(0);
    if (it == aCache.FByLook.end())
        it = aCache.FByLook.emplace(0u, QFontMetrics(LookFont(TGridCellLook()))).first;
    row.FHeight = std::max(height, it->second.height()) + aPadding;
}

// One cache serves every row, including fixed ones, and only one layout change is sent.
void TKVGridStore::AutoSizeRows(int aPadding)
{
    TKVGridMetricsCache cache;
    for (int r = 0; r < AllRowCount(); ++r)
        FitRow(r, aPadding, cache);
    Changed(egcLayout);
}

// Checks only the column index. A row with fewer cells than aCol is skipped. Hidden columns are
// measured too, and an all-empty column gets width aPadding.
void TKVGridStore::AutoSizeCol(int aCol, int aPadding)
{
    CheckCol(aCol);
    TKVGridMetricsCache cache;
    int width = 0;
    for (const auto& row : FRows) {
        if (std::size_t(aCol) >= row->FCells.size())
            continue;
        const TKVGridCell& cell = row->FCells[std::size_t(aCol)];
        if (cell.FText.isEmpty())
            continue;
        const TGridCellLook& look = FLooks.Look(cell.FLook);
        auto it = cache.FByLook.find(cell.FLook);
        if (it == cache.FByLook.end())
            it = cache.FByLook.emplace(cell.FLook, QFontMetrics(LookFont(look))).first;
        const QFontMetrics& fm = it->second;
        int w = 0;
        // A rotated cell needs only one line height across.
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
