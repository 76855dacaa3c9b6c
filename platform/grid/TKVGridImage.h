// The grid's binary image: the whole store as compact bytes and back.
// Layout (little-endian, "v" = unsigned LEB128 varint):
//   "KVGI", format byte 2 (format 1 is read too: it has no read-only flag and
//     no picture list)
//   v columns, v rows, v fixed rows, v fixed columns, v default width,
//   v default height, byte flags (1 = grid word wrap), str default font, v size
//   per column: v width, byte flags (1 suppressed, 2 hidden)
//   v looks (beyond the default look 0), per look: u32 colour, u32 font colour,
//     byte style, str font name, v size, byte h | v << 2 | wrap << 4 | read-only << 5,
//     v rotation, str comment
//   v merges, per merge: v col, v row, v col span, v row span
//   per row: v height, byte flags (1 suppressed, 2 hidden, 4 folded),
//     v node span, v cells stored (trailing empty cells are left out),
//     per cell: v (UTF-16 length << 1 | has look), [v look id], the text as
//     UTF-8 (lone surrogates kept as 3-byte sequences, so every text survives)
//   v pictures, per picture: v col, v row, v offset x, v offset y, v width,
//     v height, str format, v data length, the data bytes
//   u32 CRC-32 of all bytes before it
// str = v UTF-16 length, then the text as above.
#pragma once

#include <QByteArray>

class TKVGridStore;

class TKVGridImage {
public:
    static QByteArray Save(const TKVGridStore& aStore);
    // Raises EKVGridImage (store unchanged) for a damaged or truncated image.
    static void Load(TKVGridStore& aStore, const QByteArray& aImage);
};
