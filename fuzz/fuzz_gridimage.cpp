// libFuzzer target: the grid's binary image. The first byte chooses whether
// the rest is taken as it is or gets its CRC-32 appended: the checksum would
// otherwise stop almost every mutation before the decoder. A loaded image is
// saved and loaded again and must come back the same, and the grid it made
// must answer the calls the view makes.
#include "platform/grid/KVGridTypes.h"
#include "platform/grid/TKVGridStore.h"

#include <QByteArray>
#include <QtEndian>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A grid using every part of the image: texts (with a lone surrogate),
// looks, merges, nodes, hidden, suppressed and folded rows and columns,
// column groups and a picture.
QByteArray RichImage()
{
    TKVGridStore grid(6, 8);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    grid.SetCellsEx(0, 0, QStringLiteral("head"));
    grid.SetCellsEx(1, 1, QStringLiteral("\u00e4\u20ac") + QChar(0xD800));
    grid.SetCellsEx(2, 2, QStringLiteral("line\nbreak"));
    grid.SetColors(1, 2, clLime);
    grid.SetFontStyles(2, 3, TGridFontStyles(efsBold));
    grid.SetRotation(3, 3, 90);
    grid.SetComments(4, 4, QStringLiteral("note"));
    grid.SetReadOnly(5, 5, true);
    grid.MergeCells(1, 5, 2, 2);
    grid.AddNode(2, 3);
    grid.SetNodeState(2, true);
    grid.AddColGroup(3, 2, true);
    grid.HideRow(7);
    grid.SuppressColumn(5);
    grid.SetColWidths(1, 120);
    grid.SetRowHeights(3, 40);
    grid.SetDefaultFont(QStringLiteral("Arial"), 9);
    grid.SetWordWrap(true);
    TGridPicture picture;
    picture.Col = 1;
    picture.Row = 1;
    picture.Width = 16;
    picture.Height = 8;
    picture.Format = QStringLiteral("png");
    picture.Data = QByteArray("\x89PNG\r\n\x1a\n", 8);
    grid.AddPicture(picture);
    return grid.SaveToBinary();
}

} // namespace

// KV_FUZZ_WRITE_BASE=<folder>: write an empty and a rich image without
// their checksum, mode byte 1 in front, as seeds; then stop.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *folder = std::getenv("KV_FUZZ_WRITE_BASE");
    if (!folder)
        return 0;
    const auto write = [&](const char *aName, const QByteArray &aImage) {
        std::ofstream(std::string(folder) + "/" + aName, std::ios::binary)
            .put(1)
            .write(aImage.constData(), std::streamsize(aImage.size() - 4));
    };
    write("empty", TKVGridStore(1, 1).SaveToBinary());
    write("rich", RichImage());
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize)
{
    if (aSize < 1)
        return 0;
    QByteArray image(reinterpret_cast<const char *>(aData + 1), qsizetype(aSize - 1));
    if (aData[0] & 1) {
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(image.constData()), uInt(image.size())));
        char tail[4];
        qToLittleEndian(crc, tail);
        image.append(tail, 4);
    }
    TKVGridStore grid;
    try {
        grid.LoadFromBinary(image);
    } catch (const EKVGridImage &) {
        return 0; // the clear error for a damaged image
    }
    const QByteArray saved = grid.SaveToBinary();
    TKVGridStore again;
    again.LoadFromBinary(saved); // a sound image: must not throw
    if (again.SaveToBinary() != saved)
        std::abort(); // the image did not survive a round trip
    for (int r = 0; r < grid.RowCount() && r < 64; ++r)
        for (int c = 0; c < grid.ColCount() && c < 64; ++c)
            (void)grid.Cells(c, r);
    return 0;
}
