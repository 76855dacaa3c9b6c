/*
 * Serialises a whole TKVGridStore to a byte image and rebuilds the store from one. Save writes the
 * header, columns, looks beyond the default one, merges, rows with their cells, pictures and
 * column groups, and Load must read them back in exactly that order. Load first checks the CRC-32
 * held in the last four bytes. It then reads into local containers, checking counts, spans and
 * ranges as it goes, and swaps them into the store only after every byte has been consumed.
 * SaveToBinary and LoadFromBinary wrap these for the store, and LoadFromBinary also refreshes the
 * store's derived state.
 */
#include "platform/grid/TKVGridImage.h"

#include "platform/grid/TKVGridRow.h"
#include "platform/grid/TKVGridStore.h"

#include "platform/grid/TKVGridBytes.h"

#include <algorithm>

namespace {

using namespace KVGridBytes;

constexpr char kMagic[4] = {'K', 'V', 'G', 'I'};
// Format 2 added the read-only flag of a look and the pictures; format 3 the
// borders, comment author and locked flag of a look, the column groups and
// the summary sides. Older images still load (without what they lack).
constexpr unsigned char kFormat = 3;
constexpr unsigned char kFormatPictures = 2;
constexpr unsigned char kFormatNoPictures = 1;

}  // namespace

QByteArray TKVGridImage::Save(const TKVGridStore& aStore)
{
    // Only a starting size estimate: 16 bytes per row plus 256 for the header.
    TWriter w(qsizetype(aStore.FRows.size()) * 16 + 256);
    w.Raw(kMagic, 4);
    w.Byte(kFormat);
    w.Var(quint64(aStore.FColCount));
    w.Var(quint64(aStore.FRows.size()));
    w.Var(quint64(aStore.FFixedRows));
    w.Var(quint64(aStore.FFixedCols));
    w.Var(quint64(aStore.FDefaultColWidth));
    w.Var(quint64(aStore.FDefaultRowHeight));
    w.Byte(aStore.FWordWrap ? 1 : 0);
    w.Str(aStore.FDefaultFontName);
    w.Var(quint64(aStore.FDefaultFontSize));
    for (const auto& c : aStore.FCols) {
        w.Var(quint64(c.FWidth));
        w.Byte((c.FSuppressed ? 1 : 0) | (c.FHidden ? 2 : 0));
    }
    const std::uint32_t looks = aStore.FLooks.Count();
    // Look 0 is the default and is not written: a table of 5 looks writes the count 4 and looks 1
    // to 4.
    w.Var(looks - 1);
    for (std::uint32_t id = 1; id < looks; ++id)
        WriteLook(w, aStore.FLooks.Look(id));
    w.Var(aStore.FMerges.size());
    for (const TGridMerge& m : aStore.FMerges) {
        w.Var(quint64(m.FCol));
        w.Var(quint64(m.FRow));
        w.Var(quint64(m.FColSpan));
        w.Var(quint64(m.FRowSpan));
    }
    for (const auto& rowPtr : aStore.FRows) {
        const TKVGridRow& row = *rowPtr;
        w.Var(quint64(row.FHeight));
        // Row flag bits are 1 suppressed, 2 hidden and 4 node folded; Load reads the same bits.
        w.Byte((row.FSuppressed ? 1 : 0) | (row.FHidden ? 2 : 0) | (row.FNodeContracted ? 4 : 0));
        w.Var(quint64(row.FNodeSpan));
        WriteRowCells(w, row);
    }
    w.Var(aStore.FPictures.size());
    for (const TGridPicture& p : aStore.FPictures) {
        w.Var(quint64(p.Col));
        w.Var(quint64(p.Row));
        w.Var(quint64(p.OffsetX));
        w.Var(quint64(p.OffsetY));
        w.Var(quint64(p.Width));
        w.Var(quint64(p.Height));
        w.Str(p.Format);
        w.Var(quint64(p.Data.size()));
        w.Raw(p.Data.constData(), p.Data.size());
    }
    WriteGroupsAndSides(w, {aStore.FColGroups, aStore.FSummaryRowsBelow, aStore.FSummaryColsRight});
    return w.Finish();
}

void TKVGridImage::Load(TKVGridStore& aStore, const QByteArray& aImage)
{
    const auto* data = reinterpret_cast<const unsigned char*>(aImage.constData());
    const std::size_t size = std::size_t(aImage.size());
    // Smallest possible image: the 4 magic bytes, the format byte and the 4-byte checksum.
    if (size < 4 + 1 + 4)
        Damaged("too short");
    {
        TReader tail(data + size - 4, 4);
        const quint32 stored = tail.U32();
        // zlib's crc32 over every byte except the stored checksum itself.
        const quint32 actual = quint32(crc32(0L, data, uInt(size - 4)));
        if (stored != actual)
            Damaged("checksum mismatch");
    }
    // This reader ends before the checksum, so the trailing-bytes check below sees only the
    // payload.
    TReader r(data, size - 4);
    r.Magic(kMagic);
    const unsigned char format = r.Byte();
    if (format != kFormat && format != kFormatPictures && format != kFormatNoPictures)
        Damaged("unknown format");

    // Every row and column takes at least two bytes, so the counts are bounded
    // by the image size before anything is allocated.
    const int colCount = r.Int(r.Left());
    const int rowCount = r.Int(r.Left());
    // Fixed rows and fixed columns are bounded by the row and column counts just read.
    const int fixedRows = r.Int(quint64(rowCount));
    const int fixedCols = r.Int(quint64(colCount));
    const int defWidth = r.Int();
    const int defHeight = r.Int();
    const bool wordWrap = (r.Byte() & 1) != 0;
    const QString defFont = r.Str();
    const int defFontSize = r.Int();

    std::vector<TKVGridStore::TColInfo> cols(static_cast<std::size_t>(colCount));
    int hiddenCols = 0;
    for (auto& c : cols) {
        c.FWidth = r.Int();
        const unsigned char f = r.Byte();
        c.FSuppressed = f & 1;
        c.FHidden = f & 2;
        hiddenCols += c.FHidden ? 1 : 0;
    }

    TKVGridLookTable looks;
    const int lookCount = r.Int(r.Left());
    for (int i = 0; i < lookCount; ++i) {
        const TGridCellLook l = ReadLook(r, format >= kFormatPictures, format >= kFormat);
        // Interning has to hand out ids 1, 2, 3 in order so that cell look ids still name the
        // right look. A repeated look, or one equal to the default, gets an older id and is
        // rejected.
        if (looks.Intern(l) != std::uint32_t(i + 1))
            Damaged("duplicate look");
    }

    std::vector<TGridMerge> merges(static_cast<std::size_t>(r.Int(r.Left())));
    for (TGridMerge& m : merges) {
        m.FCol = r.Int();
        m.FRow = r.Int();
        m.FColSpan = r.Int();
        m.FRowSpan = r.Int();
        // A span must be at least 1 and must end inside the grid: with 10 columns, a merge at
        // column 8 may span at most 2.
        if (m.FColSpan < 1 || m.FRowSpan < 1 || qint64(m.FCol) + m.FColSpan > colCount ||
            qint64(m.FRow) + m.FRowSpan > rowCount)
            Damaged("merged cell outside the grid");
    }

    std::vector<std::unique_ptr<TKVGridRow>> rows;
    rows.reserve(std::size_t(rowCount));
    int hiddenRows = 0;
    int maxSpan = 0;
    int groupEnd = 0;  // first row after the last group seen; groups must not overlap
    for (int ri = 0; ri < rowCount; ++ri) {
        auto row = std::make_unique<TKVGridRow>();
        row->FHeight = r.Int();
        const unsigned char f = r.Byte();
        row->FSuppressed = f & 1;
        row->FHidden = f & 2;
        row->FNodeContracted = f & 4;
        // A group headed at row ri cannot run past the last row: with 10 rows, row 7 allows a span
        // of at most 3.
        row->FNodeSpan = r.Int(quint64(rowCount - ri));
        if (row->FNodeSpan > 0) {
            // A head inside the previous group's range would make the two groups overlap, and
            // GetParentRow relies on that never happening.
            if (ri < groupEnd)
                Damaged("overlapping groups");
            groupEnd = ri + row->FNodeSpan;
            // Becomes FMaxNodeSpan, the bound that GetParentRow uses for its upward search.
            maxSpan = std::max(maxSpan, row->FNodeSpan);
        } else if (row->FNodeContracted) {
            Damaged("fold flag without group");
        }
        hiddenRows += row->FHidden ? 1 : 0;
        ReadRowCells(r, *row, colCount, lookCount);
        rows.push_back(std::move(row));
    }

    std::vector<TGridPicture> pictures;
    // Format 1 images have no picture list, and the store then gets an empty one.
    if (format >= kFormatPictures) {
        // Every picture takes at least eight bytes.
        pictures.resize(std::size_t(r.Int(r.Left() / 8)));
        for (TGridPicture& p : pictures) {
            p.Col = r.Int();
            p.Row = r.Int();
            // The column and row must name an existing cell.
            if (p.Col >= colCount || p.Row >= rowCount)
                Damaged("picture outside the grid");
            p.OffsetX = r.Int();
            p.OffsetY = r.Int();
            p.Width = r.Int();
            p.Height = r.Int();
            p.Format = r.Str();
            const int bytes = r.Int(r.Left());
            p.Data = r.Bytes(bytes);
        }
    }
    TGroupsAndSides groups;
    // Only format 3 images carry column groups and summary sides; older images leave
    // TGroupsAndSides at its defaults.
    if (format >= kFormat)
        groups = ReadGroupsAndSides(r, colCount, TKVGridStore::cMaxColGroupDepth);
    if (r.Left() != 0)
        Damaged("trailing bytes");

    // Everything read and checked: take it over (nothing below can fail).
    aStore.FRows.swap(rows);
    aStore.FCols.swap(cols);
    aStore.FColCount = colCount;
    aStore.FLooks.Swap(looks);
    aStore.FMerges.swap(merges);
    aStore.FPictures.swap(pictures);
    aStore.FColGroups.swap(groups.ColGroups);
    aStore.FSummaryRowsBelow = groups.SummaryRowsBelow;
    aStore.FSummaryColsRight = groups.SummaryColsRight;
    // The picture list was replaced outright, so its generation counter moves on.
    ++aStore.FPictureGeneration;
    aStore.FFixedRows = fixedRows;
    aStore.FFixedCols = fixedCols;
    aStore.FDefaultColWidth = defWidth;
    aStore.FDefaultRowHeight = defHeight;
    aStore.FWordWrap = wordWrap;
    aStore.FDefaultFontName = defFont;
    aStore.FDefaultFontSize = defFontSize;
    // The hidden counts and the largest group span are derived from the flags just read; the image
    // does not store them.
    aStore.FHiddenRowCount = hiddenRows;
    aStore.FHiddenColCount = hiddenCols;
    aStore.FMaxNodeSpan = maxSpan;
}

QByteArray TKVGridStore::SaveToBinary() const
{
    return TKVGridImage::Save(*this);
}

void TKVGridStore::LoadFromBinary(const QByteArray& aImage)
{
    TKVGridImage::Load(*this, aImage);
    // Display maps, the selection and the filter all depend on the old rows and columns, so they
    // are rebuilt for the loaded grid before a single combined change notification.
    InvalidateDisplayMaps();
    ClampSelection();
    if (FFilterActive)
        ApplyFilter();
    Changed(egcCells | egcLayout | egcSelection);
}
