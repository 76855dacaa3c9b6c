// The grid's cells as a sequence of separately compressed row blocks, for
// states that are captured after every edit and kept side by side (undo).
//
// A capture that is handed the previous image of the same grid takes over
// every block whose rows did not change since (rows carry a content stamp)
// and codes only the others, so a one-cell edit costs one block of rows in
// time and memory, whatever the size of the table. A restore likewise keeps
// the grid's rows that are already in the wanted state and decodes only the
// other blocks.
//
// The image holds everything of the whole-grid image except the view state
// (hidden, suppressed, folded, filtered rows and columns): the caller keeps
// that separately and puts it back. After Restore no row or column is hidden,
// suppressed or folded.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

class TKVGridStore;

class TKVGridBlockImage {
public:
    // Rows per block coded from scratch; blocks taken over may differ after
    // rows were inserted or removed.
    static constexpr int kBlockRows = 64;

    struct TBlock {
        QByteArray FData;                   // zlib level 1 of the coded rows
        int FRawSize = 0;
        std::vector<std::uint64_t> FStamps; // content stamps of the rows at capture
    };
    using TBlockPtr = std::shared_ptr<const TBlock>;

    // aPrevious: an earlier image of the same grid, or null (code every row).
    static TKVGridBlockImage Capture(const TKVGridStore &aStore, const TKVGridBlockImage *aPrevious);
    // Puts the cells, looks, merges, pictures, sizes and fixed counts back.
    // A damaged image raises EKVGridImage and leaves the grid unchanged.
    void Restore(TKVGridStore &aStore) const;

    // Same cells and layout (row blocks compared by content, not by how the
    // rows happen to be cut into blocks). Rows are told apart by their
    // stamps first; a block is decompressed only for a row whose stamps
    // differ where the blocks are cut differently. aUnpacked, when given,
    // receives how many blocks were decompressed.
    bool Equals(const TKVGridBlockImage &aOther, int *aUnpacked = nullptr) const;
    // Heap this image added when it was captured: the head, the block list
    // and what it coded itself; blocks and pictures taken over from the
    // previous image are counted there. A chain of images thus counts each
    // block once. Counted as allocated (capacity, bookkeeping), not as the
    // bytes in use, so that a budget of these counts bounds the memory.
    qint64 ByteCount() const { return FOwnBytes; }
    // Heap of every part, shared or not.
    qint64 TotalByteCount() const;
    int RowCount() const { return FRowCount; }
    int BlockCount() const { return int(FBlocks.size()); }
    // Blocks shared with aOther (same object), to see what a capture reused.
    int SharedBlocks(const TKVGridBlockImage &aOther) const;
    // Every byte of the image in one array (head, pictures, blocks).
    QByteArray Serialized() const;

private:
    std::shared_ptr<const QByteArray> FHead;      // counts, defaults, columns, looks, merges
    std::shared_ptr<const QByteArray> FPictures;
    const void *FPictureSource = nullptr;          // store and generation the pictures came from
    unsigned FPictureGeneration = 0;
    std::vector<TBlockPtr> FBlocks;
    int FRowCount = 0;
    qint64 FOwnBytes = 0;
};
