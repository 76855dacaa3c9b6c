#include "src/common/KVFileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QLatin1String cUnfinishedMark(".$saving-");
constexpr int cUnfinishedDigits = 8;

std::filesystem::path FsPath(const QString &aPath) { return std::filesystem::path(aPath.toStdU16String()); }

// Data and size of the file reach the disk before the file is renamed: a
// crash after the rename must not leave an empty or partial file under the
// real name.
bool SyncToDisk(QFile &aFile)
{
    if (!aFile.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(aFile.handle()) == 0;
#else
    return ::fsync(aFile.handle()) == 0;
#endif
}

// A rename is durable only once the folder's entry is synced.
void SyncFolder(const QString &aFolder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(aFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(aFolder);
#endif
}

// Writes into aFile, opened for writing, and syncs it; the file is closed
// and, on failure, removed.
bool WriteAndSync(QFile &aFile, const char *aData, qint64 aSize, QString *aError)
{
    const bool ok = aFile.write(aData, aSize) == aSize && SyncToDisk(aFile);
    if (!ok && aError)
        *aError = aFile.errorString();
    aFile.close();
    if (!ok)
        aFile.remove();
    return ok;
}

bool IsUnfinishedWriteOf(const QString &aName, const QString &aPrefix)
{
    if (aName.size() != aPrefix.size() + cUnfinishedDigits || !aName.startsWith(aPrefix))
        return false;
    for (qsizetype i = aPrefix.size(); i < aName.size(); ++i) {
        const QChar c = aName.at(i);
        if (!c.isDigit() && (c < QLatin1Char('a') || c > QLatin1Char('f')))
            return false;
    }
    return true;
}

// The files an earlier write of aFile left behind when it never finished.
void RemoveUnfinishedWrites(const QFileInfo &aFile)
{
    const QString prefix = aFile.fileName() + cUnfinishedMark;
    const QDir folder = aFile.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (IsUnfinishedWriteOf(name, prefix))
            QFile::remove(folder.filePath(name));
}

// The file a write of aFileName replaces: the end of a chain of links.
QFileInfo FileReplaced(const QString &aFileName)
{
    QFileInfo file(aFileName);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file;
}

} // namespace

bool gWriteFileSynced(const QString &aFileName, const char *aData, qint64 aSize, QString *aError)
{
    // Unbuffered, so that a short write (full disk, file size limit) shows
    // in write() itself.
    QFile file(aFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (aError)
            *aError = file.errorString();
        return false;
    }
    return WriteAndSync(file, aData, aSize, aError);
}

bool gRenameReplacing(const QString &aFrom, const QString &aTo, QString *aError)
{
    std::error_code ec;
    std::filesystem::rename(FsPath(aFrom), FsPath(aTo), ec);
    if (ec) {
        if (aError)
            *aError = QString::fromStdString(ec.message());
        return false;
    }
    SyncFolder(QFileInfo(aTo).absolutePath());
    return true;
}

bool gWriteFileReplacing(const QString &aFileName, const QByteArray &aBytes, QString *aError)
{
    auto fail = [aError](const QString &aReason) {
        if (aError)
            *aError = aReason;
        return false;
    };
    const QFileInfo target = FileReplaced(aFileName);
    if (target.isDir())
        return fail(QStringLiteral("\"%1\" is a folder").arg(QDir::toNativeSeparators(target.filePath())));
    // A write-protected file stays as its owner protected it.
    if (target.exists() && !target.isWritable())
        return fail(QStringLiteral("Existing file %1 is not writable").arg(QDir::toNativeSeparators(target.filePath())));
    RemoveUnfinishedWrites(target);

    // A name of its own for each write: a second program writing the same
    // file at the same time never writes into this one.
    QFile file;
    for (int attempt = 0; attempt < 16 && !file.isOpen(); ++attempt) {
        file.setFileName(target.absoluteFilePath() + cUnfinishedMark +
                         QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), cUnfinishedDigits, 16,
                                                  QLatin1Char('0')));
        // Until it has the old file's permissions, nobody else may read it.
        const bool opened =
            target.exists()
                ? file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                : file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
        if (!opened && !file.exists())
            return fail(file.errorString());
    }
    if (!file.isOpen())
        return fail(file.errorString());
    if (target.exists())
        file.setPermissions(target.permissions());
    if (!WriteAndSync(file, aBytes.constData(), aBytes.size(), aError))
        return false;
    if (!gRenameReplacing(file.fileName(), target.absoluteFilePath(), aError)) {
        file.remove();
        return false;
    }
    return true;
}
