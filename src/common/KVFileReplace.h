#pragma once

#include <QByteArray>
#include <QString>

// Files replaced so that no crash, kill, power cut or full disk leaves a
// half-written file under the real name: the new content goes into a file of
// its own beside the old one and reaches the disk; only then it takes the
// real name, by a rename that the file system carries out whole.

// Writes aSize bytes at aData into aFileName (created, or emptied first) and
// brings data and size to the disk. On failure the file is removed again,
// aError (when given) holds the reason and false returns.
bool gWriteFileSynced(const QString &aFileName, const char *aData, qint64 aSize, QString *aError = nullptr);

// Renames aFrom to aTo, replacing a file of that name in one step, and
// brings the folder's new entry to the disk. On failure both names are as
// they were, aError (when given) holds the reason and false returns.
bool gRenameReplacing(const QString &aFrom, const QString &aTo, QString *aError = nullptr);

// Writes aBytes into a new file beside aFileName and replaces the old file
// only once the new one is complete and on the disk (a link is followed to
// the file it names; that file keeps its permissions). The new file is named
// aFileName + ".$saving-" + eight hexadecimal digits; files of that pattern
// are what a write that never finished leaves behind, and each write removes
// them first. On failure the old file is as it was, aError (when given)
// holds the reason and false returns.
bool gWriteFileReplacing(const QString &aFileName, const QByteArray &aBytes, QString *aError = nullptr);
