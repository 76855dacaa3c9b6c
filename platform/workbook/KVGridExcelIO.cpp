/*
 * Converts between a grid store and a sheet's content in both directions. Export visits every grid
 * cell row by row and turns each cell look into a cell format. It also turns column groups into
 * column outline levels and row nodes into level-1 row outlines. Import does the reverse, then
 * rebuilds nodes, column groups and pictures from the outline and drawing data. The size helpers
 * convert pixels to character widths and points and back, and both directions use them so sizes
 * survive a round trip.
 */
#include "platform/workbook/KVGridExcelIO.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "platform/workbook/KVXlsXml.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

// The grid's border styles are the workbook's, in the same order.
static_assert(int(exbThin) == int(ebsThin) && int(exbThick) == int(ebsThick) && int(exbDouble) == int(ebsDouble)
              && int(exbSlantDashDot) == int(ebsSlantDashDot) && cXlsBorderStyleCount == cGridBorderStyleCount);

namespace {

// The font written for cells that use the grid's own font.
std::string GridFontName(const TKVGridStore &aGrid)
{
    // An empty grid font name falls back to a fixed name, so a written format always names a font;
    // FormatToLook compares against the same value, so a cell with that name reads back as using
    // the grid font.
    return aGrid.DefaultFontName().isEmpty() ? std::string("Calibri") : aGrid.DefaultFontName().toStdString();
}
// A non-positive grid font size falls back to 11, in the same way as the font name.
int GridFontSize(const TKVGridStore &aGrid) { return aGrid.DefaultFontSize() > 0 ? aGrid.DefaultFontSize() : 11; }

// Builds the format of one cell. Font name and size are always written. With CellFormatting off,
// only the wrap flag follows, and only when WordWrapped is on and the cell or the whole grid
// wraps. Colours of clNone are left unset rather than written.
TXlsCellFormat LookToFormat(const TGridCellLook &aLook, const TKVGridStore &aGrid, const TExportOptions &aOptions,
                            bool aLocked)
{
    TXlsCellFormat f;
    f.Locked = aLocked;
    f.Font.Name = aLook.FFontName.isEmpty() ? GridFontName(aGrid) : aLook.FFontName.toStdString();
    f.Font.Size = aLook.FFontSize > 0 ? aLook.FFontSize : GridFontSize(aGrid);
    if (!aOptions.CellFormatting) {
        f.WrapText = aOptions.WordWrapped && (aLook.FWordWrap || aGrid.WordWrap());
        return f;
    }
    if (aLook.FFontColor != clNone)
        f.Font.Color = TXlsColor::Rgb(aLook.FFontColor);
    f.Font.Bold = aLook.FFontStyle & efsBold;
    f.Font.Italic = aLook.FFontStyle & efsItalic;
    f.Font.Underline = aLook.FFontStyle & efsUnderline;
    f.Font.StrikeOut = aLook.FFontStyle & efsStrikeOut;
    if (aLook.FColor != clNone)
        f.Fill = TXlsColor::Rgb(aLook.FColor);
    for (std::size_t e = 0; e < 4; ++e) {
        const TGridBorder &b = aLook.FBorders[e];
        // Grid border styles share the workbook's numbering (see the static_assert above), so the
        // value is cast directly; an out-of-range style becomes style 0. A colour is only set on
        // an edge that has a style.
        f.Borders[e].Style = TXlsBorderStyle(b.FStyle < cXlsBorderStyleCount ? b.FStyle : 0);
        if (b.FStyle != ebsNone && b.FColor != clNone)
            f.Borders[e].Color = TXlsColor::Rgb(b.FColor);
    }
    f.HAlign = aLook.FHAlign == ::ehaCenter ? exhCenter
               : aLook.FHAlign == ::ehaRight ? exhRight
                                             : exhLeft;
    f.VAlign = aLook.FVAlign == ::evaCenter ? exvCenter
               : aLook.FVAlign == ::evaBottom ? exvBottom
                                              : exvTop;
    // Unlike the CellFormatting-off case, the cell's own wrap flag counts even when WordWrapped is
    // off; only the grid-wide flag needs WordWrapped.
    f.WrapText = aLook.FWordWrap || (aOptions.WordWrapped && aGrid.WordWrap());
    // Counter-clockwise degrees 1..90 are stored as they are, clockwise ones (270..359 in
    // the grid) as 90 + degrees clockwise.
    const int rot = ((aLook.FRotation % 360) + 360) % 360;
    if (rot > 0 && rot <= 90)
        f.Rotation = rot;
    else if (rot >= 270)
        f.Rotation = 90 + (360 - rot);
    return f;
}

// Inverse of LookToFormat. A font name or size equal to the grid's stays unset in the look, so the
// cell keeps following the grid font. The size is rounded to whole points, so 10.5 becomes 11
// (lround rounds halves away from zero).
TGridCellLook FormatToLook(const TXlsCellFormat &aFormat, const TKVGridStore &aGrid)
{
    TGridCellLook look;
    const std::string gridFont = GridFontName(aGrid);
    if (aFormat.Font.Name != gridFont)
        look.FFontName = QString::fromStdString(aFormat.Font.Name);
    const int size = int(std::lround(aFormat.Font.Size));
    if (size != GridFontSize(aGrid))
        look.FFontSize = size;
    look.FFontColor = aFormat.Font.Color.None ? clNone : TColorRef(aFormat.Font.Color.RGB());
    look.FColor = aFormat.Fill.None ? clNone : TColorRef(aFormat.Fill.RGB());
    look.FFontStyle = TGridFontStyles((aFormat.Font.Bold ? efsBold : 0) | (aFormat.Font.Italic ? efsItalic : 0)
                                      | (aFormat.Font.Underline ? efsUnderline : 0)
                                      | (aFormat.Font.StrikeOut ? efsStrikeOut : 0));
    switch (aFormat.HAlign) {
    // Centre-continuous has no grid counterpart and reads as centred; any other horizontal value
    // not listed reads as left.
    case exhCenter:
    case exhCenterContinuous:
        look.FHAlign = ::ehaCenter;
        break;
    case exhRight:
        look.FHAlign = ::ehaRight;
        break;
    default:
        look.FHAlign = ::ehaLeft;
    }
    switch (aFormat.VAlign) {
    case exvTop:
        look.FVAlign = ::evaTop;
        break;
    case exvCenter:
        look.FVAlign = ::evaCenter;
        break;
    // Any vertical value other than top or centre reads as bottom.
    default:
        look.FVAlign = ::evaBottom;
    }
    look.FWordWrap = aFormat.WrapText;
    for (std::size_t e = 0; e < 4; ++e) {
        const TXlsBorderEdge &b = aFormat.Borders[e];
        // Edges without a style keep the look's default border.
        if (b.Style == exbNone)
            continue;
        look.FBorders[e].FStyle = TGridBorderStyle(b.Style);
        look.FBorders[e].FColor = b.Color.None ? clNone : TColorRef(b.Color.RGB());
    }
    // Undoes the rotation mapping: 1..90 stay counter-clockwise as they are, and 91..180 map back
    // to clockwise, so 120 gives 330 and 150 gives 300. Values outside 1..180 leave the rotation
    // unset.
    if (aFormat.Rotation > 0 && aFormat.Rotation <= 90)
        look.FRotation = aFormat.Rotation;
    else if (aFormat.Rotation > 90 && aFormat.Rotation <= 180)
        look.FRotation = 450 - aFormat.Rotation;   // clockwise, as the grid counts it
    return look;
}

// English Metric Units per pixel at 96 dpi; 95250 EMU give 10 pixels.
constexpr long long cEmuPerPixel = 9525;
// Pictures larger than this many pixels either way are drawn at this size.
constexpr long long cMaxPicturePixels = 100000;

// Integer division truncates. The clamp keeps negative values at 0 and huge ones at the cap, so
// the int cast cannot overflow.
int EmuToPixels(long long aEmu) { return int(std::clamp(aEmu / cEmuPerPixel, 0LL, cMaxPicturePixels)); }

// The pictures, placed at their anchor cells with their size in pixels. A
// two-cell anchor's size runs to the offset in its end cell, measured with
// the grid's column widths and row heights (cells past the grid count with
// the sheet's default size).
void PicturesToGrid(const TXlsSheetContent &aContent, TKVGridStore &aGrid)
{
    if (aContent.Pictures.empty())
        return;
    // colEdge[c] is the left pixel edge of column c, built as a running sum of saved widths, with
    // one extra entry for the right edge of the last column; rowEdge does the same for rows. For
    // example, widths 64 and 80 give edges 0, 64, 144.
    const int rows = aGrid.AllRowCount(), cols = aGrid.AllColCount();
    std::vector<long long> colEdge(std::size_t(cols) + 1, 0), rowEdge(std::size_t(rows) + 1, 0);
    for (int c = 0; c < cols; ++c)
        colEdge[std::size_t(c) + 1] = colEdge[std::size_t(c)] + aGrid.SavedColWidth(c);
    for (int r = 0; r < rows; ++r)
        rowEdge[std::size_t(r) + 1] = rowEdge[std::size_t(r)] + aGrid.SavedRowHeight(r);
    // Edge of an index that may lie past the grid: beyond the last stored edge, each further cell
    // adds the default size. With edges 0, 64, 144 and default 64, index 4 gives 144 + 2 * 64 =
    // 272.
    auto edge = [](const std::vector<long long> &aEdges, int aIndex, int aDefault) {
        const int last = int(aEdges.size()) - 1;
        return aIndex <= last ? aEdges[std::size_t(aIndex)] : aEdges.back() + (long long)(aIndex - last) * aDefault;
    };
    const int defaultWidth = gXlsColWidthToPixels(aContent.DefaultColWidth);
    const int defaultHeight = gXlsRowHeightToPixels(aContent.DefaultRowHeight);
    // Keyed by the address of the content's byte buffer, so pictures sharing one buffer are
    // converted to a QByteArray only once.
    std::unordered_map<const std::string *, QByteArray> bytesOf;
    for (const TXlsPicture &p : aContent.Pictures) {
        // Pictures anchored outside the grid or without data are dropped, which makes Row and Col
        // valid indexes into the edge vectors below.
        if (p.Row >= rows || p.Col >= cols || !p.Data)
            continue;
        TGridPicture picture;
        picture.Col = p.Col;
        picture.Row = p.Row;
        picture.OffsetX = EmuToPixels(p.OffsetX);
        picture.OffsetY = EmuToPixels(p.OffsetY);
        // A two-cell anchor's size is the distance from its start point to its end point, each
        // being a cell edge plus an offset; an end before the start clamps to 0.
        if (p.TwoCell) {
            const long long x0 = colEdge[std::size_t(p.Col)] + picture.OffsetX;
            const long long y0 = rowEdge[std::size_t(p.Row)] + picture.OffsetY;
            const long long x1 = edge(colEdge, p.ToCol, defaultWidth) + EmuToPixels(p.ToOffsetX);
            const long long y1 = edge(rowEdge, p.ToRow, defaultHeight) + EmuToPixels(p.ToOffsetY);
            picture.Width = int(std::clamp(x1 - x0, 0LL, cMaxPicturePixels));
            picture.Height = int(std::clamp(y1 - y0, 0LL, cMaxPicturePixels));
        } else {
            picture.Width = EmuToPixels(p.Width);
            picture.Height = EmuToPixels(p.Height);
        }
        auto it = bytesOf.find(p.Data.get());
        if (it == bytesOf.end())
            it = bytesOf.emplace(p.Data.get(), QByteArray(p.Data->data(), qsizetype(p.Data->size()))).first;
        picture.Data = it->second;  // shared, not copied, between pictures of one image
        picture.Format = QString::fromStdString(p.Format);
        aGrid.AddPicture(picture);
    }
}

// Column outlines become nested column groups: for each level, every run of
// columns at that level or deeper is one group. A group is folded when its
// summary column (right of it, or left with summaries on the left) is marked
// collapsed or when all its members are hidden.
void ColumnOutlinesToGrid(const TXlsSheetContent &aContent, TKVGridStore &aGrid)
{
    const int cols = aGrid.AllColCount();
    std::vector<int> level(std::size_t(cols), 0);
    // collapsed is shifted by one and is two entries longer, so it can hold any summary index from
    // -1 (left of column 0) to cols (right of the last column).
    std::vector<char> hidden(std::size_t(cols), 0), collapsed(std::size_t(cols) + 2, 0);
    int maxLevel = 0;
    for (const TXlsColumn &col : aContent.Columns) {
        // The summary column may lie just outside the grid.
        for (int c = col.First; c <= col.Last && c <= cols; ++c) {
            if (col.Collapsed)
                collapsed[std::size_t(c) + 1] = 1;
            // The collapsed mark is recorded before this bound check, so column cols, the summary
            // just right of the grid, still gets it; level and hidden exist only for columns
            // inside the grid.
            if (c == cols)
                break;
            level[std::size_t(c)] = col.OutlineLevel;
            hidden[std::size_t(c)] = col.Hidden;
            maxLevel = std::max(maxLevel, col.OutlineLevel);
        }
    }
    // One pass per level: at level k, every maximal run of columns with level >= k is a group, so
    // deeper runs nest inside shallower ones. For example, levels 0,1,1,2,0 give a group of
    // columns 1..3 at k = 1 and a group of column 3 at k = 2. With summaries on the right, both
    // groups take their collapsed mark from column 4.
    for (int k = 1; k <= maxLevel; ++k)
        for (int c = 0; c < cols;) {
            if (level[std::size_t(c)] < k) {
                ++c;
                continue;
            }
            int last = c;
            bool allHidden = hidden[std::size_t(c)];
            while (last + 1 < cols && level[std::size_t(last) + 1] >= k) {
                ++last;
                allHidden = allHidden && hidden[std::size_t(last)];
            }
            const int summary = aContent.SummaryRight ? last + 1 : c - 1;   // -1 .. cols
            // A group also folds when all its members are hidden, even without a collapsed mark.
            const bool folded = collapsed[std::size_t(summary) + 1] || allHidden;
            aGrid.AddColGroup(c, last - c + 1, folded);
            c = last + 1;
        }
}

} // namespace

// Inverse of gXlsColWidthToPixels. Widths under 12 pixels scale linearly to less than one
// character. Larger widths drop 5 pixels of padding and divide by 7, so 75 pixels give 10
// characters and 6 pixels give 0.5. Zero or negative gives 0.
double gXlsColWidthFromPixels(int aPixels)
{
    if (aPixels <= 0)
        return 0;
    return aPixels < 12 ? aPixels / 12.0 : (aPixels - 5) / 7.0;
}

// Rounds to whole pixels: 10 characters give 75 and 0.5 gives 6; a width of 0 or less gives 0.
int gXlsColWidthToPixels(double aChars)
{
    if (aChars <= 0)
        return 0;
    return aChars < 1 ? int(std::lround(aChars * 12)) : int(std::lround(aChars * 7 + 5));
}

// 0.75 points per pixel: 20 pixels are 15 points, and 15 points read back as 20 pixels.
double gXlsRowHeightFromPixels(int aPixels) { return aPixels * 0.75; }
int gXlsRowHeightToPixels(double aPoints) { return int(std::lround(aPoints / 0.75)); }

// Every grid cell gets a cell entry, empty ones included, and every format goes through
// content.FormatIndex. Outline marks are placed on the side given by the summary flags set first.
TXlsSheetContent TAdvGridExcelExport::GridToContent(const TKVGridStore &aGrid, const TExportOptions &aOptions)
{
    TXlsSheetContent content;
    const int cols = aGrid.AllColCount(), rows = aGrid.AllRowCount();
    // The side the grid's workbook had wins over the option's default.
    const bool below = aOptions.SummaryRowsBelowDetail || aGrid.SummaryRowsBelow();
    content.SummaryBelow = below;
    content.SummaryRight = aGrid.SummaryColsRight();
    content.DefaultRowHeight = gXlsRowHeightFromPixels(aGrid.DefaultRowHeight());
    content.DefaultColWidth = gXlsColWidthFromPixels(aGrid.DefaultColWidth());
    // Format 0 gets the grid's font, the same name and size that LookToFormat writes for looks
    // without a font of their own.
    content.Formats[0].Font.Name = GridFontName(aGrid);
    content.Formats[0].Font.Size = GridFontSize(aGrid);

    // Column outlines: each column's level is the number of groups around it;
    // a folded group hides its members and marks its summary column collapsed.
    std::vector<int> colLevel(std::size_t(cols) + 1, 0);
    std::vector<char> colHidden(std::size_t(cols), 0);
    std::vector<int> collapsedCols;
    if (aOptions.Outlines)
        for (const TGridColGroup &g : aGrid.ColGroups()) {
            // colLevel is a difference array: +1 at a group's first column and -1 just past its
            // end, so the running sum below counts the groups covering each column. Groups (col 1,
            // span 3) and (col 2, span 1) give levels 0, 1, 2, 1, 0. The extra entry takes the -1
            // of a group that ends at the last column.
            colLevel[std::size_t(g.FCol)] += 1;
            colLevel[std::size_t(g.FCol + g.FSpan)] -= 1;
            if (!g.FFolded)
                continue;
            for (int c = g.FCol; c < g.FCol + g.FSpan; ++c)
                colHidden[std::size_t(c)] = 1;
            // The summary column of a folded group is the one right after it or the one just
            // before it. A group at column 0 with summaries on the left has none, so its mark is
            // dropped.
            const int summary = content.SummaryRight ? g.FCol + g.FSpan : g.FCol - 1;
            if (summary >= 0 && summary < xlsxml::MaxCols)
                collapsedCols.push_back(summary);
        }
    // Sorted so the per-column lookup below can binary search; repeated marks from groups sharing
    // a summary column do no harm.
    std::sort(collapsedCols.begin(), collapsedCols.end());
    for (int c = 0, level = 0; c < cols; ++c) {
        level += colLevel[std::size_t(c)];
        TXlsColumn col;
        col.First = col.Last = c;
        // With CellSizes off the width is 0, so the column is written only for its other
        // attributes.
        col.Width = aOptions.CellSizes ? gXlsColWidthFromPixels(aGrid.SavedColWidth(c)) : 0;
        // A folded group hides its members even when HiddenColumns is off.
        col.Hidden = (aOptions.HiddenColumns && aGrid.IsHiddenColumn(c)) || colHidden[std::size_t(c)];
        // Level is clamped to 7, the deepest outline level a sheet stores. A column is written
        // only when its width, visibility, level or collapsed mark differs from the default.
        col.OutlineLevel = std::min(level, 7);
        col.Collapsed = std::binary_search(collapsedCols.begin(), collapsedCols.end(), c);
        if (col.Width > 0 || col.Hidden || col.OutlineLevel > 0 || col.Collapsed)
            content.Columns.push_back(col);
    }
    // A summary column right of the grid still carries the collapsed mark.
    for (const int c : collapsedCols)
        if (c >= cols && (content.Columns.empty() || content.Columns.back().Last < c)) {
            TXlsColumn col;
            col.First = col.Last = c;
            col.Collapsed = true;
            content.Columns.push_back(col);
        }

    // Folded groups: their members are written hidden, the summary row collapsed.
    std::vector<int> level(std::size_t(rows), 0);
    // Grid nodes become a single outline level: the head row stays at level 0, and rows head + 1
    // .. head + span - 1 get level 1, clipped to the grid.
    std::vector<char> collapsedHead(std::size_t(rows), 0), foldedMember(std::size_t(rows), 0);
    if (aOptions.Outlines) {
        for (int head : aGrid.NodeRows()) {
            const int span = aGrid.GetNodeSpan(head);
            const bool folded = aGrid.GetNodeState(head);
            collapsedHead[std::size_t(head)] = folded;
            for (int r = head + 1; r < head + span && r < rows; ++r) {
                level[std::size_t(r)] = 1;
                foldedMember[std::size_t(r)] = folded;
            }
        }
    }

    // Two caches, unlocked and locked, keyed by the address of the look the grid returns.
    // LookToFormat then runs once per look object and lock state instead of once per cell.
    std::unordered_map<const TGridCellLook *, int> formatOfLook[2];
    for (int r = 0; r < rows; ++r) {
        TXlsRow &row = content.RowAt(r);
        if (aOptions.CellSizes)
            row.Height = gXlsRowHeightFromPixels(aGrid.SavedRowHeight(r));
        row.OutlineLevel = level[std::size_t(r)];
        // With summaries above, the head row itself is the summary and carries the collapsed mark;
        // the below case is marked after this loop.
        row.Collapsed = collapsedHead[std::size_t(r)] && !below;
        // Members of a folded node are always hidden. Other rows follow HiddenRows, except rows
        // the grid reports as filtered, which this rule does not write hidden.
        row.Hidden = foldedMember[std::size_t(r)]
                     || (aOptions.HiddenRows && aGrid.IsHiddenRow(r) && !aGrid.IsFilteredRow(r));
        // Every column gets a cell, so the cell entries of a row are dense and in column order.
        row.Cells.resize(std::size_t(cols));
        for (int c = 0; c < cols; ++c) {
            TXlsCell &cell = row.Cells[std::size_t(c)];
            cell.Col = c;
            cell.Text = aGrid.GetCellsEx(c, r).toStdString();
            const TGridCellLook &look = aGrid.CellLook(c, r);
            // A cell is locked when lock export is on and its look is read-only or locked, or when
            // the IsReadOnly callback says so. Without ReadonlyCellsAsLocked, every cell is
            // written unlocked.
            const bool locked = aOptions.ReadonlyCellsAsLocked
                                && (look.FReadOnly || look.FLocked
                                    || (aOptions.IsReadOnly && aOptions.IsReadOnly(c, r)));
            auto &cache = formatOfLook[locked ? 1 : 0];
            const auto it = cache.find(&look);
            if (it != cache.end()) {
                cell.Format = it->second;
            } else {
                cell.Format = content.FormatIndex(LookToFormat(look, aGrid, aOptions, locked));
                cache.emplace(&look, cell.Format);
            }
            if (aOptions.Comments && !look.FComment.isEmpty()) {
                TXlsComment comment;
                comment.Row = r;
                comment.Col = c;
                comment.Text = look.FComment.toStdString();
                comment.Author = look.FCommentAuthor.toStdString();
                content.Comments.push_back(std::move(comment));
            }
        }
    }
    // Only the row right after the members gets the mark. A node whose members reach the last grid
    // row has no such row and loses the mark, though its members stay hidden.
    if (aOptions.Outlines && below) {
        // With summaries below, the collapsed mark belongs to the row after the members.
        for (int head : aGrid.NodeRows())
            if (aGrid.GetNodeState(head) && head + aGrid.GetNodeSpan(head) < rows)
                content.RowAt(head + aGrid.GetNodeSpan(head)).Collapsed = true;
    }
    // Grid merges store a start and spans, while sheet ranges store inclusive ends: a merge of 2
    // rows by 3 columns at row 4, column 1 ends at row 5, column 3.
    for (const TGridMerge &m : aGrid.Merges())
        content.Merged.push_back({m.FRow, m.FCol, m.FRow + m.FRowSpan - 1, m.FCol + m.FColSpan - 1});
    return content;
}

// Builds the content from the grid and hands it to the workbook for the active sheet in one step.
void TAdvGridExcelExport::ExportToActiveSheet() { FWorkbook.WriteActiveSheet(GridToContent(FGrid, Options)); }

void TAdvGridExcelImport::ImportActiveSheet()
{
    const TXlsSheetContent content = FWorkbook.ReadActiveSheet(Options.Images);
    ContentToGrid(content, FGrid, Options, FWorkbook.CellsLeftForActiveSheet(), FWorkbook.ActiveSheetPart());
    // The check inside ContentToGrid uses the cells still left for this sheet. What is charged
    // afterwards is the grid's size after the import, not the used range.
    FWorkbook.ChargeActiveSheetCells((long long)FGrid.AllRowCount() * FGrid.AllColCount());
}

void TAdvGridExcelImport::ContentToGrid(const TXlsSheetContent &aContent, TKVGridStore &aGrid,
                                        const TImportOptions &aOptions, long long aMaxCells,
                                        const std::string &aPartName)
{
    // The used range, widened below by picture anchors when images are read, decides both the size
    // check and the grid size.
    int usedRows = 0, usedCols = 0;
    aContent.UsedRange(usedRows, usedCols);
    if (aOptions.Images)
        for (const TXlsPicture &p : aContent.Pictures) {
            // The grid reaches at least the anchor cell of every picture.
            usedRows = std::max(usedRows, p.Row + 1);
            usedCols = std::max(usedCols, p.Col + 1);
        }
    // The check runs before the grid is touched, so an oversized sheet leaves the grid as it was.
    // The product is taken in long long, so huge row and column counts cannot overflow int.
    if ((long long)usedRows * usedCols > aMaxCells)
        throw EXlsLimitError(aPartName, "The sheet \"" + aPartName + "\" spans " + std::to_string(usedRows)
                                            + " rows x " + std::to_string(usedCols) + " columns, more than the "
                                            + std::to_string(aMaxCells) + " cells left of the workbook's budget.");

    // The guard ends the update on every way out, including the merge error below and any
    // exception from the grid calls.
    aGrid.BeginUpdate();
    struct TEndUpdate {
        TKVGridStore &Grid;
        ~TEndUpdate() { Grid.EndUpdate(); }
    } endUpdate{aGrid};

    // Nodes and column groups are removed, and suppressed and hidden rows and columns restored,
    // before the cells are cleared.
    if (aOptions.ClearCells) {
        aGrid.RemoveAllNodes();
        aGrid.RemoveAllColGroups();
        aGrid.UnSuppressRowsAll();
        aGrid.UnSuppressColumnsAll();
        aGrid.UnHideRowsAll();
        aGrid.UnHideColumnsAll();
        aGrid.ClearAll();
    }
    // The grid keeps at least one row and column beyond its fixed ones, so an empty sheet still
    // leaves one non-fixed cell.
    if (aOptions.ResizeGrid) {
        aGrid.SetAllRowCount(std::max(usedRows, aGrid.FixedRows() + 1));
        aGrid.SetAllColCount(std::max(usedCols, aGrid.FixedCols() + 1));
    }
    // Read back after resizing. Without ResizeGrid the grid keeps its own size, and everything
    // below is clipped to it.
    const int rows = aGrid.AllRowCount(), cols = aGrid.AllColCount();

    // Grid look of each format, built once.
    std::vector<TGridCellLook> lookOf;
    lookOf.reserve(aContent.Formats.size());
    // lookOf is indexed by a cell's format number, so each cell's Format must be a valid index
    // into Formats. With CellFormatting off, each format gives a default look carrying only the
    // lock flags.
    for (const TXlsCellFormat &f : aContent.Formats) {
        lookOf.push_back(aOptions.CellFormatting ? FormatToLook(f, aGrid) : TGridCellLook());
        lookOf.back().FReadOnly = aOptions.LockedCellsAsReadonly && f.Locked;
        // The lock is kept for the next export whether or not it makes the cell read-only here.
        lookOf.back().FLocked = f.Locked;
    }

    // Columns without an entry, or with width 0, take the sheet's default width.
    if (aOptions.CellSizes) {
        const int defaultWidth = gXlsColWidthToPixels(aContent.DefaultColWidth);
        for (int c = 0; c < cols; ++c) {
            const TXlsColumn *col = aContent.FindColumn(c);
            aGrid.SetColWidths(c, col && col->Width > 0 ? gXlsColWidthToPixels(col->Width) : defaultWidth);
        }
    }
    // Hidden columns are applied whether or not CellSizes is on, clipped to the grid.
    for (const TXlsColumn &col : aContent.Columns)
        if (col.Hidden)
            for (int c = col.First; c <= col.Last && c < cols; ++c)
                aGrid.HideColumn(c);

    const int defaultHeight = gXlsRowHeightToPixels(aContent.DefaultRowHeight);
    // Rows is walked with a moving index, which relies on rows being in ascending Row order. A row
    // without an entry is still given the default height.
    std::size_t next = 0;
    for (int r = 0; r < rows; ++r) {
        while (next < aContent.Rows.size() && aContent.Rows[next].Row < r)
            ++next;
        const TXlsRow *row = next < aContent.Rows.size() && aContent.Rows[next].Row == r ? &aContent.Rows[next] : nullptr;
        if (aOptions.CellSizes)
            aGrid.SetRowHeights(r, row && row->Height > 0 ? gXlsRowHeightToPixels(row->Height) : defaultHeight);
        if (!row)
            continue;
        for (const TXlsCell &cell : row->Cells) {
            // Cells come in column order, so the first one past the grid ends the row.
            if (cell.Col >= cols)
                break;
            // Empty text is not written, so without ClearCells the grid's existing text stays.
            if (!cell.Text.empty())
                aGrid.SetCellsEx(cell.Col, r, QString::fromStdString(cell.Text));
            const TGridCellLook &look = lookOf[std::size_t(cell.Format)];
            // Default looks are skipped, so unformatted cells add no look to the grid.
            if (!look.IsDefault())
                aGrid.SetCellLook(cell.Col, r, look);
            if (aOptions.LockedCellsAsReadonly && aOptions.OnLockedCell
                && aContent.Formats[std::size_t(cell.Format)].Locked)
                aOptions.OnLockedCell(cell.Col, r);
        }
    }
    // Needs Formats to hold format 0, the sheet's default format, which cells without an entry of
    // their own use.
    if (aContent.Formats[0].Locked && aOptions.LockedCellsAsReadonly) {
        // Cells without an entry of their own have the sheet's default look,
        // which is locked: in a table that shows locked cells read-only they
        // are read-only. Elsewhere the grid's default look stands for them, so
        // an empty used range costs nothing per cell.
        TGridCellLook defaultLook;
        defaultLook.FLocked = true;
        defaultLook.FReadOnly = aOptions.LockedCellsAsReadonly;
        std::size_t at = 0;
        for (int r = 0; r < rows; ++r) {
            while (at < aContent.Rows.size() && aContent.Rows[at].Row < r)
                ++at;
            const TXlsRow *row = at < aContent.Rows.size() && aContent.Rows[at].Row == r ? &aContent.Rows[at] : nullptr;
            // k walks the row's cells alongside c, so each column is checked for an entry of its
            // own without a search; cells with an entry were already handled in the loop above.
            std::size_t k = 0;
            for (int c = 0; c < cols; ++c) {
                while (row && k < row->Cells.size() && row->Cells[k].Col < c)
                    ++k;
                if (row && k < row->Cells.size() && row->Cells[k].Col == c)
                    continue;
                aGrid.SetCellLook(c, r, defaultLook);
                if (aOptions.LockedCellsAsReadonly && aOptions.OnLockedCell)
                    aOptions.OnLockedCell(c, r);
            }
        }
    }

    // Comments are merged into the look the cell already has, so they run after all looks are set;
    // comments outside the grid are dropped.
    if (aOptions.Comments)
        for (const TXlsComment &comment : aContent.Comments)
            if (comment.Row < rows && comment.Col < cols) {
                TGridCellLook look = aGrid.CellLook(comment.Col, comment.Row);
                look.FComment = QString::fromStdString(comment.Text);
                look.FCommentAuthor = QString::fromStdString(comment.Author);
                aGrid.SetCellLook(comment.Col, comment.Row, look);
            }

    std::vector<TGridMerge> merges;
    merges.reserve(aContent.Merged.size());
    // Merges that start outside the grid are dropped, and the rest are clipped to its last row and
    // column before being turned into start-and-span merges.
    for (const TXlsRange &m : aContent.Merged) {
        if (m.FirstRow >= rows || m.FirstCol >= cols)
            continue;
        const int lastRow = std::min(m.LastRow, rows - 1), lastCol = std::min(m.LastCol, cols - 1);
        merges.push_back({m.FirstCol, m.FirstRow, lastCol - m.FirstCol + 1, lastRow - m.FirstRow + 1});
    }
    // A grid merge error, such as overlapping ranges, becomes a workbook error; the update guard
    // still ends the update.
    try {
        aGrid.MergeCells(merges);
    } catch (const EKVGridError &e) {
        throw EXlsError(std::string("The sheet has overlapping merged cells: ") + e.what());
    }

    // Row outlines become groups: each run of outlined rows is headed by the
    // row above it (or, at the top of the sheet, by its own first row).
    std::vector<char> suppressedByFold(std::size_t(rows), 0);
    if (aOptions.Outlines) {
        // Any outline level above 0 counts, so nested sheet outlines flatten into one node per run
        // of outlined rows.
        auto levelOf = [&](int aRow) {
            const TXlsRow *row = aContent.FindRow(aRow);
            return row ? row->OutlineLevel : 0;
        };
        for (int r = 0; r < rows;) {
            if (levelOf(r) == 0) {
                ++r;
                continue;
            }
            int last = r;
            while (last + 1 < rows && levelOf(last + 1) > 0)
                ++last;
            // For example, outlined rows 3..5 give head 2 and span 4. A run starting at row 0 uses
            // row 0 as its head, so a run of row 0 alone has span 1 and makes no node.
            const int head = r > 0 ? r - 1 : r;
            const int span = last - head + 1;
            if (span >= 2) {
                const TXlsRow *headRow = aContent.FindRow(head);
                const TXlsRow *afterRow = aContent.FindRow(last + 1);
                // A member row with no entry counts as visible, so a run containing one folds only
                // through a collapsed mark.
                bool allHidden = true;
                for (int m = head + 1; m <= last; ++m) {
                    const TXlsRow *member = aContent.FindRow(m);
                    allHidden = allHidden && member && member->Hidden;
                }
                // The collapsed mark sits on the summary row: below the members or above them.
                const TXlsRow *summaryRow = aContent.SummaryBelow ? afterRow : headRow;
                const bool collapsed = (summaryRow && summaryRow->Collapsed) || allHidden;
                aGrid.AddNode(head, span);
                // Folded members are suppressed and marked, so the hidden-row pass below does not
                // also hide them.
                if (collapsed) {
                    aGrid.SetNodeState(head, true);
                    for (int m = head + 1; m <= last; ++m) {
                        aGrid.SuppressRow(m);
                        suppressedByFold[std::size_t(m)] = 1;
                    }
                }
            }
            r = last + 1;
        }
    }
    for (const TXlsRow &row : aContent.Rows)
        if (row.Hidden && row.Row < rows && !suppressedByFold[std::size_t(row.Row)])
            aGrid.HideRow(row.Row);
    // Stores the summary sides so a later export puts collapsed marks on the same side.
    aGrid.SetSummaryRowsBelow(aContent.SummaryBelow);
    aGrid.SetSummaryColsRight(aContent.SummaryRight);
    if (aOptions.Outlines)
        ColumnOutlinesToGrid(aContent, aGrid);

    // Pictures come last because their sizes are measured with the column widths and row heights
    // set above.
    if (aOptions.Images)
        PicturesToGrid(aContent, aGrid);
}
