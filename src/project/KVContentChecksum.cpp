/*
 * Turns table content into a byte stream, a CRC-32 text and an MD5-derived text.
 * gAppendContentStream walks a grid; gAppendWorksheetContentStream first imports a worksheet into
 * a temporary grid. gWorkbookChecksum puts the table sheets and the documents sheet in one stream
 * and the persons sheet in another, and gProjectChecksum joins the table CRC with a hash part made
 * from the persons CRC. The order in which sheets are appended changes the CRC.
 */
#include "src/project/KVContentChecksum.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "src/common/KVGlobalFunc.h"

#include <QCryptographicHash>

#include <zlib.h>

namespace {

QString Md5Hex(const QByteArray &aBytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(aBytes, QCryptographicHash::Md5).toHex());
}

} // namespace

void gAppendContentStream(const TKVGridStore &aGrid, QByteArray &aStream)
{
    // Row-major order, every column of row 0 before row 1; cells join with no separator, so "ab" +
    // "c" and "a" + "bc" give the same bytes.
    for (int r = 0; r < aGrid.AllRowCount(); ++r)
        for (int c = 0; c < aGrid.AllColCount(); ++c) {
            // Trimming control characters also takes leading and trailing
            // line breaks: they never change the checksum.
            const QString text = gTrimControl(aGrid.GetCellsEx(c, r));
            if (!text.isEmpty())
                aStream.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        }
}

bool gAppendWorksheetContentStream(TXlsFile &aBook, const QString &aSheet, QByteArray &aStream)
{
    const std::string name = aSheet.toStdString();
    int index = 0;
    // Sheets count from 1; index 0 means not found, and the loop stops at the first sheet whose
    // name matches.
    for (int i = 1; i <= aBook.SheetCount() && index == 0; ++i)
        if (aBook.SheetName(i) == name)
            index = i;
    // An empty sheet name appends nothing.
    if (index == 0 || aSheet.isEmpty())
        return false;
    const int active = aBook.ActiveSheet();
    TKVGridStore grid;
    try {
        aBook.SetActiveSheet(index);
        // The import a table window runs on opening, so the bytes are those
        // of the window.
        TAdvGridExcelImport(grid, aBook).ImportActiveSheet();
    } catch (...) {
        // The active sheet is restored on failure too before the exception goes on.
        aBook.SetActiveSheet(active);
        throw;
    }
    aBook.SetActiveSheet(active);
    gAppendContentStream(grid, aStream);
    return true;
}

QString gCrcText(const QByteArray &aStream)
{
    // crc32 with Z_NULL gives zlib's initial value, so an empty stream ends as "00000000".
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most uInt bytes per call.
    const char *data = aStream.constData();
    qsizetype left = aStream.size();
    while (left > 0) {
        // Chunks of at most 2^30 bytes fit into uInt; a 3 GiB stream takes three calls.
        const uInt chunk = uInt(std::min<qsizetype>(left, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), chunk);
        data += chunk;
        left -= chunk;
    }
    // Padded to eight digits: a CRC of 0x1A2B gives "00001A2B".
    return QStringLiteral("%1").arg(quint32(crc), 8, 16, QLatin1Char('0')).toUpper();
}

QString gPersonsHashPart(const QString &aPersonsCrcText, bool aTwice)
{
    // The CRC text is hashed as its Latin-1 bytes.
    QString hex = Md5Hex(aPersonsCrcText.toLatin1());
    if (aTwice)
        hex = Md5Hex(hex.toLatin1());
    // Example: a hex digest beginning "0a1b2c3d4e5f" yields "1B2C3D4E".
    return hex.mid(2, 8).toUpper();
}

QString gProjectChecksum(const QString &aTableCrcText, const QString &aPersonsCrcText, bool aPasswordPrompt)
{
    // With aPasswordPrompt the persons CRC is hashed twice, so the same content with and without a
    // password prompt differs in the last eight characters.
    return aTableCrcText + gPersonsHashPart(aPersonsCrcText, aPasswordPrompt);
}

QString gWorkbookChecksum(TXlsFile &aBook, const QStringList &aTabSheets, const QString &aDocumentsSheet,
                          const QString &aPersonsSheet, bool aPasswordPrompt)
{
    QByteArray tables;
    for (const QString &sheet : aTabSheets)
        gAppendWorksheetContentStream(aBook, sheet, tables);
    gAppendWorksheetContentStream(aBook, aDocumentsSheet, tables);
    QByteArray persons;
    // Persons get their own stream, so their CRC enters the checksum only through the hash part.
    gAppendWorksheetContentStream(aBook, aPersonsSheet, persons);
    return gProjectChecksum(gCrcText(tables), gCrcText(persons), aPasswordPrompt);
}
