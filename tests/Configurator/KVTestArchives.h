#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// ZIP archives built in the tests, with the faults an archive from outside
// may carry.
namespace kvtest {

struct TArchiveEntry {
    QByteArray Name;
    QByteArray Data;
    bool SymbolicLink = false;  // stored with the Unix mode of a link
    bool Stored = false;        // not compressed (its bytes can be found and damaged)
};

// The archive of these entries, built with libzip.
QByteArray MakeArchive(const QList<TArchiveEntry> &aEntries);

// One entry aName whose directory entry claims aDeclaredSize bytes and whose
// deflated data inflates to aRealSize zero bytes.
QByteArray MakeLyingArchive(const QByteArray &aName, quint32 aDeclaredSize, qint64 aRealSize);

// aArchive with one byte of aNeedle's first occurrence changed.
QByteArray Damaged(QByteArray aArchive, const QByteArray &aNeedle);

} // namespace kvtest
