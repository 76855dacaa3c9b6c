#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TKVGridStore;
class TXlsFile;

// The project checksum over the content of the tables, without any window:
// the content stream of a grid or of a worksheet, and how the CRC and hash
// parts make the 16 characters kept in the project sheet. The open project
// (KVProjectChecksum) and the generator of the shipped workbooks both build
// on it, so that a workbook sealed by either reads back sealed by the other.
//
// It detects changes made outside the program; it is no protection against
// anyone who knows how it is built.

// Appends a table's content stream: every cell from the first row and
// column, trimmed of blanks and control characters at both ends, empty ones
// skipped, as UTF-16 little-endian bytes without separator.
void gAppendContentStream(const TKVGridStore &aGrid, QByteArray &aStream);

// Appends the content stream of the worksheet aSheet as a table window
// gives it after importing that sheet; false (nothing appended) when the
// workbook has no such sheet. The workbook's active sheet is kept.
bool gAppendWorksheetContentStream(TXlsFile &aBook, const QString &aSheet, QByteArray &aStream);

// CRC-32 (zlib) of the bytes, as eight upper-case hexadecimal digits.
QString gCrcText(const QByteArray &aStream);
// Characters 3-10 of the lower-case hex MD5 of the persons CRC text, upper
// case; twice hashed: MD5 of the hex text of the first digest.
QString gPersonsHashPart(const QString &aPersonsCrcText, bool aTwice);
// Characters 1-8 the table CRC, 9-16 the persons hash part.
QString gProjectChecksum(const QString &aTableCrcText, const QString &aPersonsCrcText, bool aPasswordPrompt);

// The checksum of a workbook whose file-name, last-change and checksum cells
// are empty: the sheets of aTabSheets in that order (the table tabs), then
// aDocumentsSheet, and aPersonsSheet alone. Sheets the workbook lacks add
// nothing.
QString gWorkbookChecksum(TXlsFile &aBook, const QStringList &aTabSheets, const QString &aDocumentsSheet,
                          const QString &aPersonsSheet, bool aPasswordPrompt);
