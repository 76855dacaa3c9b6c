/*
 * Holds one worksheet's model in sorted vectors, with a deduplicated list of formats. Formats are
 * interned by gXlsFormatKey: FormatIndex looks the key up in FFormatIndex and appends only on a
 * miss, so equal formats share one index. The constructor seeds index 0 with the default format.
 * Row and cell lookups binary-search by number, which relies on RowAt and callers keeping Rows and
 * Cells ascending. UsedRange derives the sheet's extent from rows, cells, merges and comments.
 */
#include "platform/workbook/KVXlsSheetContent.h"

#include <algorithm>
#include <cstring>

TXlsSheetContent::TXlsSheetContent()
{
    Formats.emplace_back();
    FFormatIndex.emplace(gXlsFormatKey(Formats[0]), 0);
}

std::string gXlsFormatKey(const TXlsCellFormat &aFormat)
{
    // A compact binary key; the variable-length texts come last with their lengths.
    std::string key;
    key.reserve(64 + aFormat.Font.Name.size() + aFormat.NumberFormat.size());
    // put appends the raw bytes of a fixed-size value, so the key follows the in-memory
    // representation; for example, Size 11.0 contributes the eight bytes of a double.
    auto put = [&key](const auto &aValue) {
        const char *p = reinterpret_cast<const char *>(&aValue);
        key.append(p, sizeof aValue);
    };
    const TXlsFont &f = aFormat.Font;
    put(f.Size);
    // Bit 32 for a None colour keeps it apart from every 32-bit ARGB value, including 0, so "no
    // colour" and transparent black give different keys.
    put(f.Color.None ? std::uint64_t(1) << 32 : std::uint64_t(f.Color.ARGB));
    put(aFormat.Fill.None ? std::uint64_t(1) << 32 : std::uint64_t(aFormat.Fill.ARGB));
    // The booleans take bits 0..5, HAlign bits 8..11, VAlign bits 12..15, and Rotation's low 12
    // bits from bit 16. For example, bold, wrapped, centred text gives 1|16|(2<<8) = 0x211.
    const std::uint32_t flags = (f.Bold ? 1u : 0u) | (f.Italic ? 2u : 0u) | (f.Underline ? 4u : 0u)
                                | (f.StrikeOut ? 8u : 0u) | (aFormat.WrapText ? 16u : 0u)
                                | (aFormat.Locked ? 32u : 0u) | (std::uint32_t(aFormat.HAlign) << 8)
                                | (std::uint32_t(aFormat.VAlign) << 12)
                                | (std::uint32_t(aFormat.Rotation & 0xFFF) << 16);
    put(flags);
    for (const TXlsBorderEdge &b : aFormat.Borders) {
        put(std::uint8_t(b.Style));
        // An edge without a style records 0 whatever its colour, so leftover colours on unused
        // edges do not split equal formats.
        put(b.Style == exbNone ? 0u : b.Color.None ? 1u : b.Color.ARGB);
    }
    // The name's length fixes where the name ends and the number format begins, so "Ab"+"c" and
    // "A"+"bc" give different keys.
    put(std::uint32_t(f.Name.size()));
    key += f.Name;
    key += aFormat.NumberFormat;
    return key;
}

namespace {
const char *const cBorderStyleNames[cXlsBorderStyleCount] = {
    "none", "thin", "medium", "thick", "dashed", "dotted", "double", "hair", "mediumDashed",
    "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
} // namespace

const char *gXlsBorderStyleName(TXlsBorderStyle aStyle)
{
    // Values at or past cXlsBorderStyleCount give "none" instead of indexing past the table.
    return int(aStyle) < cXlsBorderStyleCount ? cBorderStyleNames[aStyle] : "none";
}

TXlsBorderStyle gXlsBorderStyleOf(std::string_view aName)
{
    // Linear scan; an unknown or empty name gives exbNone.
    for (int i = 0; i < cXlsBorderStyleCount; ++i)
        if (aName == cBorderStyleNames[i])
            return TXlsBorderStyle(i);
    return exbNone;
}

int TXlsSheetContent::FormatIndex(const TXlsCellFormat &aFormat)
{
    std::string key = gXlsFormatKey(aFormat);
    const auto it = FFormatIndex.find(key);
    if (it != FFormatIndex.end())
        return it->second;
    const int index = int(Formats.size());
    Formats.push_back(aFormat);
    FFormatIndex.emplace(std::move(key), index);
    return index;
}

TXlsRow &TXlsSheetContent::RowAt(int aRow)
{
    // Appending past the last row is the cheap path. Otherwise a binary search finds the row or
    // its insertion point, and an insert shifts every later row. Either way, references to earlier
    // rows can be invalidated.
    if (Rows.empty() || Rows.back().Row < aRow) {
        Rows.emplace_back();
        Rows.back().Row = aRow;
        return Rows.back();
    }
    auto it = std::lower_bound(Rows.begin(), Rows.end(), aRow,
                               [](const TXlsRow &aEntry, int aValue) { return aEntry.Row < aValue; });
    if (it != Rows.end() && it->Row == aRow)
        return *it;
    it = Rows.insert(it, TXlsRow{});
    it->Row = aRow;
    return *it;
}

const TXlsRow *TXlsSheetContent::FindRow(int aRow) const
{
    const auto it = std::lower_bound(Rows.begin(), Rows.end(), aRow,
                                     [](const TXlsRow &aEntry, int aValue) { return aEntry.Row < aValue; });
    return it != Rows.end() && it->Row == aRow ? &*it : nullptr;
}

const TXlsCell *TXlsSheetContent::FindCell(int aRow, int aCol) const
{
    const TXlsRow *row = FindRow(aRow);
    if (!row)
        return nullptr;
    const auto it = std::lower_bound(row->Cells.begin(), row->Cells.end(), aCol,
                                     [](const TXlsCell &aCell, int aValue) { return aCell.Col < aValue; });
    return it != row->Cells.end() && it->Col == aCol ? &*it : nullptr;
}

const TXlsColumn *TXlsSheetContent::FindColumn(int aCol) const
{
    // Linear scan that returns the first span containing aCol.
    for (const TXlsColumn &c : Columns)
        if (aCol >= c.First && aCol <= c.Last)
            return &c;
    return nullptr;
}

void TXlsSheetContent::UsedRange(int &aRowCount, int &aColCount) const
{
    int rows = 0, cols = 0;
    for (const TXlsRow &row : Rows) {
        // A row counts without any cells when it has its own height, hidden state or outline. A
        // cell counts only with text or a non-default format; an empty cell with Format 0 adds
        // nothing.
        bool carries = row.Height > 0 || row.Hidden || row.OutlineLevel > 0 || row.Collapsed;
        for (const TXlsCell &cell : row.Cells) {
            if (cell.Text.empty() && cell.Format == 0)
                continue;
            carries = true;
            cols = std::max(cols, cell.Col + 1);
        }
        if (carries)
            rows = std::max(rows, row.Row + 1);
    }
    // Merges and comments widen the extent even where no cell exists. For example, a merge ending
    // at row 9, column 3 makes the range at least 10 rows by 4 columns.
    for (const TXlsRange &r : Merged) {
        rows = std::max(rows, r.LastRow + 1);
        cols = std::max(cols, r.LastCol + 1);
    }
    for (const TXlsComment &c : Comments) {
        rows = std::max(rows, c.Row + 1);
        cols = std::max(cols, c.Col + 1);
    }
    aRowCount = rows;
    aColCount = cols;
}
