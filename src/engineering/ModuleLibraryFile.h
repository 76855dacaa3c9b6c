#pragma once

#include <QString>
#include <QStringList>

// The module library file "KALVORA_FB.ini" beside the project workbook: one
// function block template per line, fields separated by ";", comment lines
// starting with ";".
//
// Character encoding: the file is written as UTF-8 (without byte order mark).
// Reading accepts UTF-8 with or without a byte order mark and, for libraries
// written by older installations, Windows-1252: a file that is not valid
// UTF-8 is decoded as Windows-1252, so that umlauts come through unmangled.
// The line break style of an existing file is kept when it is rewritten.

inline constexpr const char *cModuleLibraryFileName = "KALVORA_FB.ini";
// Larger files are refused: a library holds a few hundred short lines.
inline constexpr qint64 cModuleLibraryMaxBytes = 16 * 1024 * 1024;

// Full name of the library in a project folder (with or without trailing
// separator).
QString gModuleLibraryFileName(const QString &aProjectFolder);

// The lines of a library file and the line break it uses.
struct TModuleLibraryText {
    QStringList Lines;
    QString LineBreak;
};

// Decodes file content (UTF-8, else Windows-1252) and splits it into lines
// at CR LF, LF or CR; a final line break does not start another line, and a
// byte order mark at the start of a line is dropped.
TModuleLibraryText gDecodeModuleLibrary(const QByteArray &aBytes);

// Reads a library file; throws EKVError (catalog text 70010) when the file
// cannot be read or is too large, EKVFileRefused when it is no regular file
// of its folder (gProjectFolderFile).
TModuleLibraryText gReadModuleLibraryFile(const QString &aFileName);

// Writes the lines as UTF-8 into a new file beside aFileName and replaces
// the old file only once the new one is complete; on failure the old file
// stays as it was and EKVError (catalog text 70007) is thrown.
void gWriteModuleLibraryFile(const QString &aFileName, const QStringList &aLines, const QString &aLineBreak);

// A module line as both readers see it: tabs become blanks, the line is
// trimmed, and a blank follows every ";" (so that no field starts with a
// quote character).
QString gNormalizeModuleLine(const QString &aLine);

// The project's module list for the drop-down of the module architecture
// table: the normalised module lines of the library in the project folder,
// in file order, without empty and comment lines. When the file is missing,
// aWarnWhenMissing shows warning message 68 (module manager enabled) or 61
// (arguments: the file name and the project folder) and the list is empty.
// A comment is recognised after leading blanks too. An unreadable file is
// reported in an error box and gives an empty list.
QStringList gReadFBIniFile(const QString &aProjectFolder, bool aWarnWhenMissing = true);
