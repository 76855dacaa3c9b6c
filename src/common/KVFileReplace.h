#pragma once

#include <QByteArray>
#include <QString>

// Files replaced so that no crash, kill, power cut or full disk leaves a
// half-written file under the real name: the new content goes into a file of
// its own beside the old one and reaches the disk; only then it takes the
// real name, by a rename that the file system carries out whole.
//
// A project folder is shared with others (a network share, a checked-out
// repository), so whatever lies under a name there may have been planted:
// a new file is always created afresh and exclusively, never opened through
// a symbolic link, and a rename replaces the entry under the real name (a
// link there is replaced, its target left alone).

// Writes aSize bytes at aData into a new file aFileName and brings data and
// size to the disk. Whatever had that name before (a file, a link) is
// removed first, never written through. The new file gets the permissions
// and, where the system permits, the group of the regular file
// aPermissionsOf (when given and present; until then only the owner may
// read it); otherwise those a new file gets. On failure the file is removed
// again, aError (when given) holds the reason and false returns.
bool gWriteFileSynced(const QString &aFileName, const char *aData, qint64 aSize, QString *aError = nullptr,
                      const QString &aPermissionsOf = QString());

// Renames aFrom to aTo, replacing a file of that name in one step, and
// brings the folder's new entry to the disk. On failure both names are as
// they were, aError (when given) holds the reason and false returns.
bool gRenameReplacing(const QString &aFrom, const QString &aTo, QString *aError = nullptr);

// Writes aBytes into a new file beside aFileName and replaces the old file
// only once the new one is complete and on the disk; the new file keeps the
// old one's permissions and group. A link under aFileName is replaced, not
// followed (a caller that means the link's target resolves it first). The
// new file is named aFileName + ".$saving-" + eight hexadecimal digits;
// files of that pattern are what a write that never finished leaves behind,
// and each write removes them first. On failure the old file is as it was,
// aError (when given) holds the reason and false returns.
bool gWriteFileReplacing(const QString &aFileName, const QByteArray &aBytes, QString *aError = nullptr);
