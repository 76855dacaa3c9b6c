#include "src/common/KVFileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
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
    const int fd = ::open(QFile::encodeName(aFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(aFolder);
#endif
}

// Writes into aFile, opened for writing under the name aFileName, and syncs
// it; the file is closed and, on failure, removed.
bool WriteAndSync(QFile &aFile, const QString &aFileName, const char *aData, qint64 aSize, QString *aError)
{
    const bool ok = aFile.write(aData, aSize) == aSize && SyncToDisk(aFile);
    if (!ok && aError)
        *aError = aFile.errorString();
    aFile.close();
    if (!ok)
        QFile::remove(aFileName);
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

enum class TCreated { Yes, Exists, Failed };

// Creates aFileName as a new, empty file open for writing in aFile (which
// then knows no name: the caller keeps it): the call
// fails when anything (a file, a link, even a dangling one) has that name.
// With the regular file aPermissionsOf present, the new file gets its group
// (where permitted) and its permissions; until then only the owner may
// read it.
TCreated CreateNewFile(const QString &aFileName, const QString &aPermissionsOf, QFile &aFile, QString &aError)
{
#ifdef Q_OS_WIN
    aFile.setFileName(aFileName);
    const QFileInfo model(aPermissionsOf);
    const bool keep = !aPermissionsOf.isEmpty() && model.isFile() && !model.isSymLink();
    const bool opened = keep ? aFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                             : aFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    if (!opened) {
        aError = aFile.errorString();
        return aFile.exists() ? TCreated::Exists : TCreated::Failed;
    }
    if (keep)
        aFile.setPermissions(model.permissions());
    return TCreated::Yes;
#else
    struct stat model {};
    const bool keep = !aPermissionsOf.isEmpty() &&
                      ::lstat(QFile::encodeName(aPermissionsOf).constData(), &model) == 0 && S_ISREG(model.st_mode);
    // O_EXCL with O_CREAT fails on any existing name, a link included: the
    // file written is always the one created here.
    const int fd = ::open(QFile::encodeName(aFileName).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, keep ? 0600 : 0666);
    if (fd < 0) {
        const int error = errno;
        aError = QString::fromLocal8Bit(std::strerror(error));
        return error == EEXIST ? TCreated::Exists : TCreated::Failed;
    }
    if (keep) {
        // The group first: changing it may clear permission bits. Another
        // group than one's own is not always permitted; the permissions
        // still follow. Set-user and set-group bits of someone else's file
        // are never taken over.
        if (model.st_gid != ::getegid())
            (void)::fchown(fd, uid_t(-1), model.st_gid);
        if (::fchmod(fd, model.st_mode & 0777) != 0) {
            aError = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(QFile::encodeName(aFileName).constData());
            return TCreated::Failed;
        }
    }
    if (!aFile.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        aError = aFile.errorString();
        ::close(fd);
        ::unlink(QFile::encodeName(aFileName).constData());
        return TCreated::Failed;
    }
    return TCreated::Yes;
#endif
}

// Whether aFileName names a folder (a link to one is no folder here).
bool IsFolder(const QString &aFileName)
{
    const QFileInfo info(aFileName);
    return info.isDir() && !info.isSymLink();
}

} // namespace

bool gWriteFileSynced(const QString &aFileName, const char *aData, qint64 aSize, QString *aError,
                      const QString &aPermissionsOf)
{
    QString reason;
    if (IsFolder(aFileName)) {
        if (aError)
            *aError = QStringLiteral("\"%1\" is a folder").arg(QDir::toNativeSeparators(aFileName));
        return false;
    }
    // Whatever has the name goes, a link as a link: its target stays as it
    // is. Should something take the name again before the file is created,
    // the creation fails instead of writing into it.
    std::error_code ignored;
    std::filesystem::remove(FsPath(aFileName), ignored);
    QFile file;
    if (CreateNewFile(aFileName, aPermissionsOf, file, reason) != TCreated::Yes) {
        if (aError)
            *aError = reason;
        return false;
    }
    return WriteAndSync(file, aFileName, aData, aSize, aError);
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
    const QFileInfo target(QFileInfo(aFileName).absoluteFilePath());
    if (IsFolder(target.filePath()))
        return fail(QStringLiteral("\"%1\" is a folder").arg(QDir::toNativeSeparators(target.filePath())));
    // A write-protected file stays as its owner protected it.
    if (!target.isSymLink() && target.exists() && !target.isWritable())
        return fail(QStringLiteral("Existing file %1 is not writable").arg(QDir::toNativeSeparators(target.filePath())));
    RemoveUnfinishedWrites(target);

    // A name of its own for each write: a second program writing the same
    // file at the same time never writes into this one.
    QFile file;
    QString name, reason;
    TCreated created = TCreated::Exists;
    for (int attempt = 0; attempt < 16 && created == TCreated::Exists; ++attempt) {
        name = target.filePath() + cUnfinishedMark +
               QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), cUnfinishedDigits, 16, QLatin1Char('0'));
        created = CreateNewFile(name, target.filePath(), file, reason);
    }
    if (created != TCreated::Yes)
        return fail(reason);
    if (!WriteAndSync(file, name, aBytes.constData(), aBytes.size(), aError))
        return false;
    if (!gRenameReplacing(name, target.filePath(), aError)) {
        QFile::remove(name);
        return false;
    }
    return true;
}
