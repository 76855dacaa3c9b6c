// Byte writer and reader of the grid's binary images (little-endian, LEB128
// varints, UTF-8 texts that keep lone surrogates), and the coding of one
// row's cells, shared by the whole-grid image and the history's row blocks.
// Not part of the public interface.
#pragma once

#include "platform/grid/KVGridTypes.h"
#include "platform/grid/TKVGridRow.h"

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace KVGridBytes {

// ---- writing ---------------------------------------------------------------

class TWriter {
public:
    explicit TWriter(qsizetype aReserve) { FBuf.resize(std::max<qsizetype>(aReserve, 64)); }

    void Ensure(qsizetype aMore)
    {
        if (FPos + aMore > FBuf.size())
            FBuf.resize(std::max(FBuf.size() * 2, FPos + aMore));
    }
    void Byte(unsigned char aByte)
    {
        Ensure(1);
        FBuf.data()[FPos++] = char(aByte);
    }
    void Var(quint64 aValue)
    {
        Ensure(10);
        char* p = FBuf.data() + FPos;
        while (aValue >= 0x80) {
            *p++ = char((aValue & 0x7F) | 0x80);
            aValue >>= 7;
        }
        *p++ = char(aValue);
        FPos = p - FBuf.data();
    }
    void U32(quint32 aValue)
    {
        Ensure(4);
        char* p = FBuf.data() + FPos;
        for (int i = 0; i < 4; ++i)
            p[i] = char((aValue >> (8 * i)) & 0xFF);
        FPos += 4;
    }
    void Raw(const char* aData, qsizetype aLen)
    {
        Ensure(aLen);
        std::memcpy(FBuf.data() + FPos, aData, std::size_t(aLen));
        FPos += aLen;
    }
    // UTF-16 to UTF-8; at most 3 bytes per UTF-16 unit.
    void Utf8(const QString& aText)
    {
        const qsizetype n = aText.size();
        Ensure(n * 3);
        const char16_t* s = reinterpret_cast<const char16_t*>(aText.constData());
        unsigned char* p = reinterpret_cast<unsigned char*>(FBuf.data() + FPos);
        for (qsizetype i = 0; i < n; ++i) {
            const char32_t u = s[i];
            if (u < 0x80) {
                *p++ = (unsigned char)u;
            } else if (u < 0x800) {
                *p++ = (unsigned char)(0xC0 | (u >> 6));
                *p++ = (unsigned char)(0x80 | (u & 0x3F));
            } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
                *p++ = (unsigned char)(0xF0 | (cp >> 18));
                *p++ = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
                *p++ = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
                *p++ = (unsigned char)(0x80 | (cp & 0x3F));
            } else {
                *p++ = (unsigned char)(0xE0 | (u >> 12));
                *p++ = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
                *p++ = (unsigned char)(0x80 | (u & 0x3F));
            }
        }
        FPos = reinterpret_cast<char*>(p) - FBuf.data();
    }
    void Str(const QString& aText)
    {
        Var(quint64(aText.size()));
        Utf8(aText);
    }
    QByteArray Finish()
    {
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(FBuf.constData()), uInt(FPos)));
        U32(crc);
        FBuf.resize(FPos);
        return std::move(FBuf);
    }

private:
    QByteArray FBuf;
    qsizetype FPos = 0;
};

// ---- memory --------------------------------------------------------------------

// What one allocation costs beyond the bytes asked for: the allocator's own
// header and its rounding, on average.
constexpr qint64 cHeapOverhead = 16;
// A byte array's data block also carries the shared header and a closing zero.
constexpr qint64 cByteArrayOverhead = cHeapOverhead + 16 + 1;
// The reference counts that std::make_shared puts in front of its object.
constexpr qint64 cSharedCountBytes = 16;

// The heap a byte array's data takes: its capacity, not its size, as room
// reserved and never used is held all the same. Nothing for an empty array.
inline qint64 HeapBytes(const QByteArray& aBytes)
{
    return aBytes.capacity() > 0 ? aBytes.capacity() + cByteArrayOverhead : 0;
}

template <typename T>
qint64 HeapBytes(const std::vector<T>& aValues)
{
    return aValues.capacity() > 0 ? qint64(aValues.capacity() * sizeof(T)) + cHeapOverhead : 0;
}

// ---- reading -----------------------------------------------------------------

[[noreturn]] inline void Damaged(const char* aWhat)
{
    throw EKVGridImage(std::string("Damaged grid image: ") + aWhat + ".");
}

class TReader {
public:
    TReader(const unsigned char* aData, std::size_t aSize) : FP(aData), FEnd(aData + aSize) {}

    std::size_t Left() const { return std::size_t(FEnd - FP); }
    unsigned char Byte()
    {
        if (FP >= FEnd)
            Damaged("unexpected end");
        return *FP++;
    }
    quint64 Var()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const unsigned char b = Byte();
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        Damaged("bad number");
    }
    // A count or size that must fit an int and the bytes still unread.
    int Int(quint64 aMax = 0x7FFFFFFF)
    {
        const quint64 v = Var();
        if (v > aMax)
            Damaged("number out of range");
        return int(v);
    }
    quint32 U32()
    {
        if (Left() < 4)
            Damaged("unexpected end");
        quint32 v = quint32(FP[0]) | (quint32(FP[1]) << 8) | (quint32(FP[2]) << 16) | (quint32(FP[3]) << 24);
        FP += 4;
        return v;
    }
    void Magic(const char (&aMagic)[4])
    {
        if (Left() < 4 || std::memcmp(FP, aMagic, 4) != 0)
            Damaged("not a grid image");
        FP += 4;
    }
    QString Utf8(quint64 aUnits)
    {
        if (aUnits > Left())  // every unit takes at least one byte
            Damaged("text longer than the image");
        QString text(qsizetype(aUnits), Qt::Uninitialized);
        char16_t* d = reinterpret_cast<char16_t*>(text.data());
        char16_t* const dEnd = d + aUnits;
        while (d < dEnd) {
            const unsigned char b = Byte();
            if (b < 0x80) {
                *d++ = b;
            } else if ((b & 0xE0) == 0xC0) {
                const char32_t u = (char32_t(b & 0x1F) << 6) | Cont();
                if (u < 0x80)
                    Damaged("bad text");
                *d++ = char16_t(u);
            } else if ((b & 0xF0) == 0xE0) {
                const char32_t hi = Cont();
                const char32_t u = (char32_t(b & 0x0F) << 12) | (hi << 6) | Cont();
                if (u < 0x800)
                    Damaged("bad text");
                *d++ = char16_t(u);
            } else if ((b & 0xF8) == 0xF0) {
                const char32_t c1 = Cont();
                const char32_t c2 = Cont();
                const char32_t cp = (char32_t(b & 0x07) << 18) | (c1 << 12) | (c2 << 6) | Cont();
                if (cp < 0x10000 || cp > 0x10FFFF || dEnd - d < 2)
                    Damaged("bad text");
                *d++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                *d++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                Damaged("bad text");
            }
        }
        return text;
    }
    QString Str() { return Utf8(Var()); }
    QByteArray Bytes(int aCount)
    {
        if (std::size_t(aCount) > Left())
            Damaged("unexpected end");
        QByteArray bytes(reinterpret_cast<const char*>(FP), aCount);
        FP += aCount;
        return bytes;
    }

private:
    char32_t Cont()
    {
        const unsigned char b = Byte();
        if ((b & 0xC0) != 0x80)
            Damaged("bad text");
        return b & 0x3F;
    }

    const unsigned char* FP;
    const unsigned char* FEnd;
};

// The cells of one row: v cells stored (trailing empty cells left out), per
// cell v (UTF-16 length << 1 | has look), [v look id], the text.
inline void WriteRowCells(TWriter& aWriter, const TKVGridRow& aRow)
{
    std::size_t n = aRow.FCells.size();
    while (n > 0 && aRow.FCells[n - 1].FText.isEmpty() && aRow.FCells[n - 1].FLook == 0)
        --n;
    aWriter.Var(n);
    for (std::size_t c = 0; c < n; ++c) {
        const TKVGridCell& cell = aRow.FCells[c];
        aWriter.Var((quint64(cell.FText.size()) << 1) | (cell.FLook != 0 ? 1 : 0));
        if (cell.FLook != 0)
            aWriter.Var(cell.FLook);
        aWriter.Utf8(cell.FText);
    }
}

// Reads what WriteRowCells wrote; look ids must lie in 1..aLookCount.
inline void ReadRowCells(TReader& aReader, TKVGridRow& aRow, int aColCount, int aLookCount)
{
    const int cells = aReader.Int(quint64(aColCount));
    aRow.FCells.resize(std::size_t(cells));
    for (auto& cell : aRow.FCells) {
        const quint64 head = aReader.Var();
        if (head & 1) {
            const quint64 id = aReader.Var();
            if (id == 0 || id > quint64(aLookCount))
                Damaged("bad look id");
            cell.FLook = std::uint32_t(id);
        }
        cell.FText = aReader.Utf8(head >> 1);
    }
}

// ---- cell looks ----------------------------------------------------------------

// A look as both images write it: every field of the look, the border edges
// that have a line as a bit mask followed by their style and colour.
inline void WriteLook(TWriter& w, const TGridCellLook& l)
{
    w.U32(l.FColor);
    w.U32(l.FFontColor);
    w.Byte(l.FFontStyle);
    w.Str(l.FFontName);
    w.Var(quint64(l.FFontSize));
    w.Byte(l.FHAlign | (l.FVAlign << 2) | (l.FWordWrap ? 0x10 : 0) | (l.FReadOnly ? 0x20 : 0) |
           (l.FLocked ? 0x40 : 0));
    w.Var(quint64(l.FRotation));
    w.Str(l.FComment);
    w.Str(l.FCommentAuthor);
    unsigned char edges = 0;
    for (int e = 0; e < 4; ++e)
        if (l.FBorders[std::size_t(e)].FStyle != ebsNone)
            edges |= (unsigned char)(1 << e);
    w.Byte(edges);
    for (const TGridBorder& b : l.FBorders)
        if (b.FStyle != ebsNone) {
            w.Byte(b.FStyle);
            w.U32(b.FColor);
        }
}

// Reads a look; images of older formats lack the read-only flag
// (aWithReadOnly) or the lock, author and borders (aWithDetails).
inline TGridCellLook ReadLook(TReader& r, bool aWithReadOnly = true, bool aWithDetails = true)
{
    TGridCellLook l;
    l.FColor = r.U32();
    l.FFontColor = r.U32();
    l.FFontStyle = r.Byte() & 0x0F;
    l.FFontName = r.Str();
    l.FFontSize = r.Int();
    const unsigned char a = r.Byte();
    if ((a & 3) > ehaRight || ((a >> 2) & 3) > evaBottom)
        Damaged("bad alignment");
    l.FHAlign = TGridHAlign(a & 3);
    l.FVAlign = TGridVAlign((a >> 2) & 3);
    l.FWordWrap = (a & 0x10) != 0;
    l.FReadOnly = aWithReadOnly && (a & 0x20) != 0;
    l.FLocked = aWithDetails && (a & 0x40) != 0;
    l.FRotation = r.Int(359);
    l.FComment = r.Str();
    if (aWithDetails) {
        l.FCommentAuthor = r.Str();
        const unsigned char edges = r.Byte();
        if (edges > 0x0F)
            Damaged("bad border edges");
        for (int e = 0; e < 4; ++e)
            if (edges & (1 << e)) {
                TGridBorder& b = l.FBorders[std::size_t(e)];
                const unsigned char style = r.Byte();
                if (style == ebsNone || style >= cGridBorderStyleCount)
                    Damaged("bad border style");
                b.FStyle = TGridBorderStyle(style);
                b.FColor = r.U32();
            }
    }
    return l;
}

// ---- column groups and summary sides ---------------------------------------------

struct TGroupsAndSides {
    std::vector<TGridColGroup> ColGroups;
    bool SummaryRowsBelow = false;
    bool SummaryColsRight = true;
};

inline void WriteGroupsAndSides(TWriter& w, const TGroupsAndSides& g)
{
    w.Byte((g.SummaryRowsBelow ? 1 : 0) | (g.SummaryColsRight ? 2 : 0));
    w.Var(g.ColGroups.size());
    for (const TGridColGroup& c : g.ColGroups) {
        w.Var(quint64(c.FCol));
        w.Var(quint64(c.FSpan));
        w.Byte(c.FFolded ? 1 : 0);
    }
}

// Reads and checks the groups: inside aColCount columns, in the order and
// nesting (at most aMaxDepth deep) the grid keeps them.
inline TGroupsAndSides ReadGroupsAndSides(TReader& r, int aColCount, int aMaxDepth)
{
    TGroupsAndSides result;
    const unsigned char sides = r.Byte();
    result.SummaryRowsBelow = (sides & 1) != 0;
    result.SummaryColsRight = (sides & 2) != 0;
    std::vector<TGridColGroup>& groups = result.ColGroups;
    // Every group takes at least three bytes.
    groups.resize(std::size_t(r.Int(r.Left() / 3)));
    for (TGridColGroup& g : groups) {
        g.FCol = r.Int();
        g.FSpan = r.Int();
        g.FFolded = (r.Byte() & 1) != 0;
        if (g.FSpan < 1 || qint64(g.FCol) + g.FSpan > aColCount)
            Damaged("column group outside the grid");
    }
    // The groups that contain the current one form a stack.
    std::vector<qint64> openEnds;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const TGridColGroup& g = groups[i];
        if (i > 0) {
            const TGridColGroup& p = groups[i - 1];
            if (p.FCol > g.FCol || (p.FCol == g.FCol && p.FSpan <= g.FSpan))
                Damaged("column groups out of order");
        }
        const qint64 end = qint64(g.FCol) + g.FSpan;
        while (!openEnds.empty() && openEnds.back() <= g.FCol)
            openEnds.pop_back();
        if (!openEnds.empty() && end > openEnds.back())
            Damaged("overlapping column groups");
        openEnds.push_back(end);
        if (int(openEnds.size()) > aMaxDepth)
            Damaged("column groups nest too deeply");
    }
    return result;
}

}  // namespace KVGridBytes
