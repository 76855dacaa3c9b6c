/*
 * Snapshots a grid store as a compressed head (counts, defaults, column widths, looks, merges,
 * column groups), a compressed picture list and a list of shared, separately compressed row blocks
 * that carry one stamp per row. Capture takes over a previous image's block when its whole stamp
 * sequence recurs in order, and codes the other rows in runs of at most kBlockRows. Restore
 * decodes and checks every part first, takes over store rows whose stamps match when the look ids
 * agree, decodes the rest and only then swaps them into the store. Equals walks both images with
 * TRowCursor, comparing stamps first and decoded row bytes only where stamps differ.
 */
#include "platform/grid/TKVGridBlockImage.h"

#include "platform/grid/TKVGridBytes.h"
#include "platform/grid/TKVGridRow.h"
#include "platform/grid/TKVGridStore.h"

#include <string_view>
#include <unordered_map>

using namespace KVGridBytes;

namespace {

// qCompress makes room for data that does not shrink and keeps that room,
// as large as the uncompressed rows, after compressing. The copy holds the
// compressed bytes alone, so what an image keeps is what it counts.
QByteArray Pack(const QByteArray &aRaw)
{
    // Level 1 is zlib's fastest setting; qCompress also puts the uncompressed length in front,
    // which qUncompress reads back.
    const QByteArray packed = qCompress(aRaw, 1);
    return QByteArray(packed.constData(), packed.size());
}

std::shared_ptr<const QByteArray> PackShared(const QByteArray &aRaw)
{
    return std::make_shared<const QByteArray>(Pack(aRaw));
}

// The heap of a part made by PackShared: the array object with its counts
// and the compressed bytes.
qint64 HeapOfShared(const std::shared_ptr<const QByteArray> &aPart)
{
    // A null part counts nothing, so an image without a head or pictures adds zero.
    return aPart ? qint64(sizeof(QByteArray)) + cSharedCountBytes + cHeapOverhead + HeapBytes(*aPart) : 0;
}

// The heap of a block made by EncodeBlock: the block with its counts, the
// compressed rows and the stamps.
qint64 HeapOfBlock(const TKVGridBlockImage::TBlock &aBlock)
{
    return qint64(sizeof(TKVGridBlockImage::TBlock)) + cSharedCountBytes + cHeapOverhead +
           HeapBytes(aBlock.FData) + HeapBytes(aBlock.FStamps);
}

QByteArray Unpack(const QByteArray &aData, int aRawSize)
{
    // qUncompress gives an empty array for data it cannot inflate, so damaged data fails the size
    // check below too, since FRawSize always counts at least the four CRC bytes.
    QByteArray raw = qUncompress(aData);
    if (raw.size() != aRawSize)
        Damaged("block of the wrong size");
    return raw;
}

struct THead {
    int FColCount = 0, FRowCount = 0, FFixedRows = 0, FFixedCols = 0;
    int FDefaultColWidth = 0, FDefaultRowHeight = 0, FDefaultFontSize = 9;
    bool FWordWrap = false;
    QString FDefaultFontName;
    std::vector<int> FColWidths;
    std::vector<TGridCellLook> FLooks;  // ids 1..n
    std::vector<TGridMerge> FMerges;
    TGroupsAndSides FGroups;
};

// The field order here must match ReadHead exactly; the column count is not passed but taken from
// the number of widths.
QByteArray WriteHead(const TKVGridStore &aStore, const std::vector<int> &aColWidths,
                     const std::vector<TGridCellLook> &aLooks, const std::vector<TGridMerge> &aMerges,
                     int aRowCount, int aFixedRows, int aFixedCols, int aDefW, int aDefH, bool aWrap,
                     const QString &aFont, int aFontSize, const TGroupsAndSides &aGroups)
{
    Q_UNUSED(aStore);
    // The reserve is only a guess of about three bytes per width; TWriter grows as needed.
    TWriter w(256 + qsizetype(aColWidths.size()) * 3);
    w.Var(quint64(aColWidths.size()));
    w.Var(quint64(aRowCount));
    w.Var(quint64(aFixedRows));
    w.Var(quint64(aFixedCols));
    w.Var(quint64(aDefW));
    w.Var(quint64(aDefH));
    w.Byte(aWrap ? 1 : 0);
    w.Str(aFont);
    w.Var(quint64(aFontSize));
    for (int width : aColWidths)
        w.Var(quint64(width));
    w.Var(aLooks.size());
    for (const TGridCellLook &l : aLooks)
        WriteLook(w, l);
    w.Var(aMerges.size());
    for (const TGridMerge &m : aMerges) {
        w.Var(quint64(m.FCol));
        w.Var(quint64(m.FRow));
        w.Var(quint64(m.FColSpan));
        w.Var(quint64(m.FRowSpan));
    }
    WriteGroupsAndSides(w, aGroups);
    // Finish appends a four-byte CRC, which ReadHead leaves out of what it reads.
    return w.Finish();
}

THead ReadHead(const QByteArray &aRaw)
{
    const auto *data = reinterpret_cast<const unsigned char *>(aRaw.constData());
    if (aRaw.size() < 4)
        Damaged("too short");
    const std::size_t size = std::size_t(aRaw.size()) - 4;  // CRC written by Finish
    TReader r(data, size);
    THead h;
    // Each width written below takes at least one byte, so a count above the bytes left is damage;
    // the bound also caps the resize further down.
    h.FColCount = r.Int(r.Left());
    h.FRowCount = r.Int();
    // Fixed rows may not exceed the row count, and fixed columns may not exceed the column count.
    h.FFixedRows = r.Int(quint64(h.FRowCount));
    h.FFixedCols = r.Int(quint64(h.FColCount));
    h.FDefaultColWidth = r.Int();
    h.FDefaultRowHeight = r.Int();
    h.FWordWrap = (r.Byte() & 1) != 0;
    h.FDefaultFontName = r.Str();
    h.FDefaultFontSize = r.Int();
    h.FColWidths.resize(std::size_t(h.FColCount));
    for (int &width : h.FColWidths)
        width = r.Int();
    // Each look takes more than one byte, so the unread byte count bounds the number of looks; the
    // same bound holds for merges.
    h.FLooks.resize(std::size_t(r.Int(r.Left())));
    for (TGridCellLook &l : h.FLooks)
        l = ReadLook(r);
    h.FMerges.resize(std::size_t(r.Int(r.Left())));
    for (TGridMerge &m : h.FMerges) {
        m.FCol = r.Int();
        m.FRow = r.Int();
        m.FColSpan = r.Int();
        m.FRowSpan = r.Int();
        // qint64 keeps col + span from overflowing int; with 7 columns, col 5 and span 3 give 8 >
        // 7 and count as damage.
        if (m.FColSpan < 1 || m.FRowSpan < 1 || qint64(m.FCol) + m.FColSpan > h.FColCount ||
            qint64(m.FRow) + m.FRowSpan > h.FRowCount)
            Damaged("merged cell outside the grid");
    }
    h.FGroups = ReadGroupsAndSides(r, h.FColCount, TKVGridStore::cMaxColGroupDepth);
    // Every byte before the CRC must have been used, or the head did not come from WriteHead.
    if (r.Left() != 0)
        Damaged("trailing bytes");
    return h;
}

QByteArray WritePictures(const std::vector<TGridPicture> &aPictures)
{
    TWriter w(64);
    w.Var(aPictures.size());
    for (const TGridPicture &p : aPictures) {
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
    return w.Finish();
}

std::vector<TGridPicture> ReadPictures(const QByteArray &aRaw, int aColCount, int aRowCount)
{
    if (aRaw.size() < 4)
        Damaged("too short");
    TReader r(reinterpret_cast<const unsigned char *>(aRaw.constData()), std::size_t(aRaw.size()) - 4);
    // Each picture takes at least eight bytes (six numbers, a text length and a data length), so
    // Left() / 8 bounds the count.
    std::vector<TGridPicture> pictures(std::size_t(r.Int(r.Left() / 8)));
    for (TGridPicture &p : pictures) {
        p.Col = r.Int();
        p.Row = r.Int();
        // Int never returns a negative value, so only the upper bounds need checking.
        if (p.Col >= aColCount || p.Row >= aRowCount)
            Damaged("picture outside the grid");
        p.OffsetX = r.Int();
        p.OffsetY = r.Int();
        p.Width = r.Int();
        p.Height = r.Int();
        p.Format = r.Str();
        // The data length is bounded by the bytes still unread, and Bytes checks that again.
        p.Data = r.Bytes(r.Int(r.Left()));
    }
    return pictures;
}

// The coded rows [aFirst, aFirst + aCount) as one block.
TKVGridBlockImage::TBlockPtr EncodeBlock(const std::vector<std::unique_ptr<TKVGridRow>> &aRows, int aFirst,
                                         int aCount)
{
    auto block = std::make_shared<TKVGridBlockImage::TBlock>();
    // Reserves a guessed 64 bytes per row; each row is its height, its node span, then its cells,
    // and the stamps follow in the same order.
    TWriter w(qsizetype(aCount) * 64);
    block->FStamps.reserve(std::size_t(aCount));
    for (int i = aFirst; i < aFirst + aCount; ++i) {
        const TKVGridRow &row = *aRows[std::size_t(i)];
        w.Var(quint64(row.FHeight));
        w.Var(quint64(row.FNodeSpan));
        WriteRowCells(w, row);
        block->FStamps.push_back(row.FStamp);
    }
    const QByteArray raw = w.Finish();
    // The raw size includes the CRC; Unpack compares the inflated size against it.
    block->FRawSize = int(raw.size());
    block->FData = Pack(raw);
    return block;
}

QByteArray RawOf(const TKVGridBlockImage::TBlock &aBlock) { return Unpack(aBlock.FData, aBlock.FRawSize); }

// Reads one row as EncodeBlock wrote it; its group may span aMaxSpan rows at
// the most, its cells and look ids must fit the head.
void ReadBlockRow(TReader &aReader, TKVGridRow &aRow, quint64 aMaxSpan, int aColCount, int aLookCount)
{
    // Reads fields in the order EncodeBlock wrote them.
    aRow.FHeight = aReader.Int();
    aRow.FNodeSpan = aReader.Int(aMaxSpan);
    ReadRowCells(aReader, aRow, aColCount, aLookCount);
}

// Walks the rows of an image in order and hands out their stamps, and their
// coded bytes on demand: a block is decompressed only when the bytes of one
// of its rows are asked for.
class TRowCursor {
public:
    // The constructor skips leading empty blocks, so Block() is valid whenever AtEnd() is false;
    // aUnpacked may be null.
    TRowCursor(const std::vector<TKVGridBlockImage::TBlockPtr> &aBlocks, int *aUnpacked)
        : FBlocks(aBlocks), FUnpacked(aUnpacked)
    {
        SkipEmptyBlocks();
    }

    bool AtEnd() const { return FBlock == FBlocks.size(); }
    bool AtBlockStart() const { return FRow == 0; }
    const TKVGridBlockImage::TBlock &Block() const { return *FBlocks[FBlock]; }
    // Requires !AtEnd().
    std::uint64_t Stamp() const { return Block().FStamps[FRow]; }

    // Stepping past a block's last row moves to the next block and drops the decoded bytes of the
    // old one.
    void Next()
    {
        if (++FRow == Block().FStamps.size())
            NextBlock();
    }
    void NextBlock()
    {
        ++FBlock;
        FRow = 0;
        FRaw.clear();
        FRowEnds.clear();
        SkipEmptyBlocks();
    }

    // The block is decoded once, on the first call in that block; row k runs from the end of row
    // k-1 (or 0) to its own end, so ends {5, 12} make row 1 the seven bytes 5..11.
    std::string_view RowBytes()
    {
        if (FRowEnds.empty())
            Decode();
        const std::size_t start = FRow == 0 ? 0 : FRowEnds[FRow - 1];
        return {FRaw.constData() + start, FRowEnds[FRow] - start};
    }

private:
    void SkipEmptyBlocks()
    {
        while (FBlock < FBlocks.size() && FBlocks[FBlock]->FStamps.empty())
            ++FBlock;
    }
    // The block's rows and where each ends; the check sum is left out.
    void Decode()
    {
        // Only byte boundaries are wanted here, so rows are parsed with int-max limits instead of
        // the head's counts.
        FRaw = RawOf(Block());
        if (FUnpacked)
            ++*FUnpacked;
        const std::size_t size = std::size_t(FRaw.size()) - 4;
        TReader reader(reinterpret_cast<const unsigned char *>(FRaw.constData()), size);
        TKVGridRow row;
        for (std::size_t k = 0; k < Block().FStamps.size(); ++k) {
            ReadBlockRow(reader, row, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
            // The end offset of the row just read is the byte count read so far, the size before
            // the CRC minus what is left.
            FRowEnds.push_back(size - reader.Left());
        }
    }

    // Held by reference: the cursor must not outlive the image whose block list it walks.
    const std::vector<TKVGridBlockImage::TBlockPtr> &FBlocks;
    int *FUnpacked;
    std::size_t FBlock = 0;
    std::size_t FRow = 0;
    QByteArray FRaw;
    std::vector<std::size_t> FRowEnds;
};

// Equal when both point to the same array, both are null, or both hold the same bytes.
bool SameBytes(const std::shared_ptr<const QByteArray> &a, const std::shared_ptr<const QByteArray> &b)
{
    return a == b || (a && b && *a == *b);
}

}  // namespace

TKVGridBlockImage TKVGridBlockImage::Capture(const TKVGridStore &aStore, const TKVGridBlockImage *aPrevious)
{
    TKVGridBlockImage image;
    const int rowCount = int(aStore.FRows.size());
    image.FRowCount = rowCount;

    std::vector<int> widths;
    widths.reserve(aStore.FCols.size());
    for (const auto &c : aStore.FCols)
        widths.push_back(c.FWidth);
    std::vector<TGridCellLook> looks;
    // Look ids start at 1; a cell with look 0 is written without a look, so id 0 is not stored.
    for (std::uint32_t id = 1; id < aStore.FLooks.Count(); ++id)
        looks.push_back(aStore.FLooks.Look(id));
    image.FHead = PackShared(WriteHead(aStore, widths, looks, aStore.FMerges, rowCount, aStore.FFixedRows,
                                       aStore.FFixedCols, aStore.FDefaultColWidth, aStore.FDefaultRowHeight,
                                       aStore.FWordWrap, aStore.FDefaultFontName, aStore.FDefaultFontSize,
                                       {aStore.FColGroups, aStore.FSummaryRowsBelow, aStore.FSummaryColsRight}));

    image.FPictureSource = &aStore;
    image.FPictureGeneration = aStore.FPictureGeneration;
    // The picture bytes are shared only while they come from the same store and its picture
    // generation has not moved since; otherwise they are coded again.
    if (aPrevious && aPrevious->FPictureSource == &aStore &&
        aPrevious->FPictureGeneration == aStore.FPictureGeneration && aPrevious->FPictures)
        image.FPictures = aPrevious->FPictures;
    else
        image.FPictures = PackShared(WritePictures(aStore.FPictures));

    // Blocks of the previous image can be taken over only while the look ids
    // they hold still mean the same looks.
    std::unordered_map<std::uint64_t, std::size_t> byFirstStamp;
    // The previous head is decoded only to compare looks; its looks must be a prefix of the
    // current ones, so looks A,B then A,B,C keep the blocks, but A,C drops them all.
    if (aPrevious && aPrevious->FHead) {
        const THead prevHead = ReadHead(qUncompress(*aPrevious->FHead));
        bool compatible = prevHead.FLooks.size() <= looks.size();
        for (std::size_t i = 0; compatible && i < prevHead.FLooks.size(); ++i)
            compatible = prevHead.FLooks[i] == looks[i];
        if (compatible)
            for (std::size_t b = 0; b < aPrevious->FBlocks.size(); ++b)
                byFirstStamp.emplace(aPrevious->FBlocks[b]->FStamps.front(), b);
    }

    const auto &rows = aStore.FRows;
    int pendingStart = -1;
    // Codes the pending run of new rows [pendingStart, aEnd) as one block and clears it.
    auto flush = [&](int aEnd) {
        if (pendingStart >= 0 && aEnd > pendingStart)
            image.FBlocks.push_back(EncodeBlock(rows, pendingStart, aEnd - pendingStart));
        pendingStart = -1;
    };
    int i = 0;
    while (i < rowCount) {
        const auto it = byFirstStamp.find(rows[std::size_t(i)]->FStamp);
        if (it != byFirstStamp.end()) {
            const TBlockPtr &b = aPrevious->FBlocks[it->second];
            const int n = int(b->FStamps.size());
            // A previous block is taken over only if all its rows follow here in the same order
            // and fit before the end.
            bool same = i + n <= rowCount;
            for (int k = 1; same && k < n; ++k)
                same = rows[std::size_t(i + k)]->FStamp == b->FStamps[std::size_t(k)];
            if (same) {
                // The pending new rows are coded first so the blocks stay in row order.
                flush(i);
                image.FBlocks.push_back(b);
                i += n;
                continue;
            }
        }
        if (pendingStart < 0)
            pendingStart = i;
        ++i;
        // Runs are cut at kBlockRows: 150 new rows in a row give blocks of 64, 64 and 22, while a
        // taken-over block cuts a run shorter.
        if (i - pendingStart == kBlockRows)
            flush(i);
    }
    flush(rowCount);
    // The list stays with the image as long as its step does; in a large
    // table its room for growing weighs a third of the block a one-cell edit
    // codes.
    image.FBlocks.shrink_to_fit();

    std::unordered_map<const TBlock *, int> previous;
    if (aPrevious)
        for (const TBlockPtr &b : aPrevious->FBlocks)
            previous.emplace(b.get(), 0);
    // The head and the block list are always this image's own; pictures count only when not shared
    // with aPrevious, and blocks only when aPrevious does not hold them.
    image.FOwnBytes = HeapBytes(image.FBlocks) + HeapOfShared(image.FHead);
    if (!aPrevious || image.FPictures != aPrevious->FPictures)
        image.FOwnBytes += HeapOfShared(image.FPictures);
    for (const TBlockPtr &b : image.FBlocks)
        if (!previous.count(b.get()))
            image.FOwnBytes += HeapOfBlock(*b);
    return image;
}

void TKVGridBlockImage::Restore(TKVGridStore &aStore) const
{
    // Read and check everything before the grid is touched.
    const THead head = ReadHead(qUncompress(*FHead));
    // The head's row count must match the count the image was captured with.
    if (head.FRowCount != FRowCount)
        Damaged("row count");
    std::vector<TGridPicture> pictures =
        ReadPictures(qUncompress(*FPictures), head.FColCount, head.FRowCount);

    // The store's looks must already hold the head's looks under the same ids; Count() includes
    // slot 0, hence the strict comparison.
    bool compatible = head.FLooks.size() < aStore.FLooks.Count();
    for (std::size_t i = 0; compatible && i < head.FLooks.size(); ++i)
        compatible = aStore.FLooks.Look(std::uint32_t(i + 1)) == head.FLooks[i];
    std::unordered_map<std::uint64_t, std::size_t> rowOfStamp;
    if (compatible) {
        rowOfStamp.reserve(aStore.FRows.size());
        for (std::size_t r = 0; r < aStore.FRows.size(); ++r)
            rowOfStamp.emplace(aStore.FRows[r]->FStamp, r);
    }

    // Per new row: the store row to take over, or -1 and a decoded row.
    std::vector<std::ptrdiff_t> source(static_cast<std::size_t>(FRowCount), -1);
    std::vector<std::unique_ptr<TKVGridRow>> decoded(static_cast<std::size_t>(FRowCount));
    // A store row can be taken over once, so a repeated stamp cannot hand the same row to two
    // places.
    std::vector<bool> taken(aStore.FRows.size(), false);
    std::size_t pos = 0;
    int groupEnd = 0;
    int maxSpan = 0;
    for (const TBlockPtr &b : FBlocks) {
        const std::size_t n = b->FStamps.size();
        if (pos + n > std::size_t(FRowCount))
            Damaged("too many rows");
        // A block is taken over only if every one of its stamps names an untaken store row;
        // otherwise the whole block is decoded.
        bool reuse = compatible;
        for (std::size_t k = 0; reuse && k < n; ++k) {
            const auto it = rowOfStamp.find(b->FStamps[k]);
            reuse = it != rowOfStamp.end() && !taken[it->second];
        }
        if (reuse) {
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t r = rowOfStamp[b->FStamps[k]];
                taken[r] = true;
                source[pos + k] = std::ptrdiff_t(r);
            }
        } else {
            const QByteArray raw = RawOf(*b);
            TReader rd(reinterpret_cast<const unsigned char *>(raw.constData()), std::size_t(raw.size()) - 4);
            for (std::size_t k = 0; k < n; ++k) {
                auto row = std::make_unique<TKVGridRow>();
                // A group may not reach past the last row: with 10 rows, the row at 7 may span at
                // most 3.
                ReadBlockRow(rd, *row, quint64(FRowCount) - (pos + k), head.FColCount, int(head.FLooks.size()));
                row->FStamp = b->FStamps[k];
                decoded[pos + k] = std::move(row);
            }
            // A decoded block must end exactly after its last row.
            if (rd.Left() != 0)
                Damaged("trailing bytes");
        }
        pos += n;
    }
    if (pos != std::size_t(FRowCount))
        Damaged("too few rows");

    // Nothing below can fail.
    std::vector<std::unique_ptr<TKVGridRow>> rows(static_cast<std::size_t>(FRowCount));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Taken-over rows are moved out of the store's vector, which holds nulls there until the
        // swap below.
        rows[r] = source[r] >= 0 ? std::move(aStore.FRows[std::size_t(source[r])]) : std::move(decoded[r]);
        TKVGridRow &row = *rows[r];
        // The view state is not part of the image; the caller puts it back.
        row.FSuppressed = row.FHidden = row.FNodeContracted = row.FFiltered = false;
        // A group that starts inside an earlier one is dropped: row 2 with span 4 sets groupEnd 6,
        // so a span at row 4 becomes 0.
        if (row.FNodeSpan > 0) {
            if (int(r) < groupEnd)
                row.FNodeSpan = 0;  // never two groups over one row
            else
                groupEnd = int(r) + row.FNodeSpan;
            maxSpan = std::max(maxSpan, row.FNodeSpan);
        }
    }
    // The old vector, with its moved-out slots and untaken rows, is freed when rows goes out of
    // scope.
    aStore.FRows.swap(rows);
    aStore.FCols.assign(head.FColWidths.size(), TKVGridStore::TColInfo{});
    for (std::size_t c = 0; c < head.FColWidths.size(); ++c)
        aStore.FCols[c].FWidth = head.FColWidths[c];
    aStore.FColCount = head.FColCount;
    aStore.FLooks.Clear();
    // Looks are interned in head order, the order their ids were captured in.
    for (const TGridCellLook &l : head.FLooks)
        aStore.FLooks.Intern(l);
    aStore.FMerges = head.FMerges;
    aStore.FColGroups = head.FGroups.ColGroups;
    aStore.FSummaryRowsBelow = head.FGroups.SummaryRowsBelow;
    aStore.FSummaryColsRight = head.FGroups.SummaryColsRight;
    // The generation moves only when the pictures change, so a later capture can still share the
    // picture bytes.
    if (aStore.FPictures != pictures) {
        aStore.FPictures.swap(pictures);
        ++aStore.FPictureGeneration;
    }
    aStore.FFixedRows = head.FFixedRows;
    aStore.FFixedCols = head.FFixedCols;
    aStore.FDefaultColWidth = head.FDefaultColWidth;
    aStore.FDefaultRowHeight = head.FDefaultRowHeight;
    aStore.FWordWrap = head.FWordWrap;
    aStore.FDefaultFontName = head.FDefaultFontName;
    aStore.FDefaultFontSize = head.FDefaultFontSize;
    // Nothing is hidden after a restore, so both hidden counts start at zero.
    aStore.FHiddenRowCount = 0;
    aStore.FHiddenColCount = 0;
    aStore.FMaxNodeSpan = maxSpan;
    aStore.InvalidateDisplayMaps();
    aStore.ClampSelection();
    aStore.Changed(egcCells | egcLayout | egcSelection);
}

bool TKVGridBlockImage::Equals(const TKVGridBlockImage &aOther, int *aUnpacked) const
{
    if (aUnpacked)
        *aUnpacked = 0;
    // Heads and pictures must match by pointer or by bytes before any row is looked at.
    if (FRowCount != aOther.FRowCount || !SameBytes(FHead, aOther.FHead) ||
        !SameBytes(FPictures, aOther.FPictures))
        return false;
    // A row keeps its stamp while it moves and gets a new one whenever it may
    // change, so rows of equal stamps hold equal bytes (the capture takes
    // blocks over on the same promise) and only rows of different stamps are
    // compared by content: an edit typed back still makes equal states. The
    // look ids the rows hold mean the same looks, as the heads are equal.
    TRowCursor a(FBlocks, aUnpacked);
    TRowCursor b(aOther.FBlocks, aUnpacked);
    while (!a.AtEnd() && !b.AtEnd()) {
        const TBlock &x = a.Block();
        const TBlock &y = b.Block();
        // Both cursors sit at the start of blocks with the same row count, so the blocks can be
        // compared whole without decoding.
        if (a.AtBlockStart() && b.AtBlockStart() && x.FStamps.size() == y.FStamps.size()) {
            // The same rows in both blocks: their compressed bytes are equal
            // exactly when the rows are.
            if (&x != &y && x.FStamps != y.FStamps && x.FData != y.FData)
                return false;
            // Both cursors move on a whole block at once.
            a.NextBlock();
            b.NextBlock();
            continue;
        }
        // Rows are decoded only when their stamps differ.
        if (a.Stamp() != b.Stamp() && a.RowBytes() != b.RowBytes())
            return false;
        a.Next();
        b.Next();
    }
    // Both images must run out of rows at the same time.
    return a.AtEnd() && b.AtEnd();
}

qint64 TKVGridBlockImage::TotalByteCount() const
{
    // Counts every part, shared or not, unlike ByteCount, which counts only what this capture
    // added.
    qint64 total = HeapBytes(FBlocks) + HeapOfShared(FHead) + HeapOfShared(FPictures);
    for (const TBlockPtr &b : FBlocks)
        total += HeapOfBlock(*b);
    return total;
}

int TKVGridBlockImage::SharedBlocks(const TKVGridBlockImage &aOther) const
{
    // Blocks are matched by object identity, not by content.
    std::unordered_map<const TBlock *, int> mine;
    for (const TBlockPtr &b : FBlocks)
        mine.emplace(b.get(), 0);
    int shared = 0;
    for (const TBlockPtr &b : aOther.FBlocks)
        shared += mine.count(b.get()) ? 1 : 0;
    return shared;
}

QByteArray TKVGridBlockImage::Serialized() const
{
    // Concatenates the compressed parts with no lengths between them.
    QByteArray all;
    if (FHead)
        all += *FHead;
    if (FPictures)
        all += *FPictures;
    for (const TBlockPtr &b : FBlocks)
        all += b->FData;
    return all;
}
