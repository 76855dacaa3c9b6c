/*
 * Turns raw file bytes into text. A UTF-8 byte order mark is stripped, then the bytes are decoded
 * as UTF-8. If the decoder reports any error, the whole input is decoded again byte by byte as
 * Windows-1252. gTrimControl strips leading and trailing characters up to 0x20.
 */
#include "src/common/KVGlobalFunc.h"

#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned
// bytes keep their Latin-1 code points.
constexpr char16_t cCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeCp1252(const QByteArray &aBytes)
{
    // Each byte yields exactly one UTF-16 unit, so the preallocated string is filled exactly.
    QString text(aBytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : aBytes) {
        // Bytes 0x80..0x9F read the table at b - 0x80 (0x85 reads index 5); all other bytes keep
        // their own code point.
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(cCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

} // namespace

QString gDecodeUtf8OrCp1252(const QByteArray &aBytes)
{
    QByteArray bytes = aBytes;
    // The fallback also decodes the bytes with the mark already removed.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = DecodeCp1252(bytes);
    return text;
}

QString gTrimControl(const QString &aText)
{
    qsizetype b = 0, e = aText.size();
    // All code points up to 0x20 are trimmed, so "\t ab \r\n" gives "ab" and input made only of
    // such characters gives an empty string.
    while (b < e && aText.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && aText.at(e - 1).unicode() <= 0x20)
        --e;
    return aText.mid(b, e - b);
}
