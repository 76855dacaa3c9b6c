#include "src/common/KVProjectFolderFiles.h"

#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int cMsgLinkOutOfFolder = 7470;
constexpr int cMsgLinkOfAnotherUser = 7471;
constexpr int cMsgNoRegularFile = 7472;
// More links in a row than any sound folder holds: a loop.
constexpr int cMaxLinkDepth = 40;

QString Shown(const QString &aPath) { return QDir::toNativeSeparators(aPath); }

bool IsInside(const QString &aPath, const QString &aCanonicalFolder)
{
    const QString folder = aCanonicalFolder.endsWith(QLatin1Char('/')) ? aCanonicalFolder
                                                                        : aCanonicalFolder + QLatin1Char('/');
    return aPath.startsWith(folder);
}

// aPath with its folder's links resolved (the name itself stays as it is);
// "" when the folder does not exist.
QString WithCanonicalFolder(const QString &aPath)
{
    const QFileInfo info(aPath);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

QString gProjectFolderFile(const QString &aFileName, const QString &aFolder, QString &aRefusal)
{
    aRefusal.clear();
#ifdef Q_OS_WIN
    const QFileInfo info(aFileName);
    if (info.exists() && !info.isFile()) {
        aRefusal = gLoadMessage(cMsgNoRegularFile, 30000, {Shown(aFileName)});
        return QString();
    }
    Q_UNUSED(aFolder);
    return aFileName;
#else
    const QString folder = QFileInfo(QDir::fromNativeSeparators(aFolder)).canonicalFilePath();
    QString path = QFileInfo(QDir::fromNativeSeparators(aFileName)).absoluteFilePath();
    bool linked = false;
    for (int depth = 0;; ++depth) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            break; // nothing there (yet): written, it is created under this name
        if (S_ISREG(st.st_mode))
            break;
        if (!S_ISLNK(st.st_mode)) {
            aRefusal = gLoadMessage(cMsgNoRegularFile, 30000, {Shown(aFileName)});
            return QString();
        }
        // Followed, a link placed by someone else would let him choose
        // which of the user's files is read and replaced.
        if (st.st_uid != ::geteuid()) {
            aRefusal = gLoadMessage(cMsgLinkOfAnotherUser, 30000, {Shown(aFileName)});
            return QString();
        }
        const QString target = QFileInfo(path).symLinkTarget();
        const QString resolved = WithCanonicalFolder(target);
        if (depth >= cMaxLinkDepth || folder.isEmpty() || resolved.isEmpty() || !IsInside(resolved, folder)) {
            aRefusal = gLoadMessage(cMsgLinkOutOfFolder, 30000, {Shown(aFileName), Shown(target), Shown(aFolder)});
            return QString();
        }
        path = resolved;
        linked = true;
    }
    return linked ? path : aFileName;
#endif
}

bool gReadRegularFile(const QString &aFileName, qint64 aMaxBytes, QByteArray &aBytes, QString &aReason)
{
    aBytes.clear();
    QFile file;
#ifdef Q_OS_WIN
    if (!QFileInfo(aFileName).isFile()) {
        aReason = gLoadMessage(cMsgNoRegularFile, 30000, {Shown(aFileName)});
        return false;
    }
    file.setFileName(aFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        aReason = file.errorString();
        return false;
    }
    const qint64 size = file.size();
#else
    // Not blocking: opening a pipe for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(aFileName).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        aReason = error == ELOOP ? gLoadMessage(cMsgNoRegularFile, 30000, {Shown(aFileName)})
                                 : QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        aReason = gLoadMessage(cMsgNoRegularFile, 30000, {Shown(aFileName)});
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        aReason = file.errorString();
        return false;
    }
    const qint64 size = qint64(st.st_size);
#endif
    if (size > aMaxBytes) {
        aReason = QStringLiteral("%1: > %2 bytes").arg(Shown(aFileName)).arg(aMaxBytes);
        return false;
    }
    // Read to its end, in pieces: a file that grew since its size was
    // taken is read whole or shows by its length that it is too large.
    aBytes.reserve(size);
    for (;;) {
        const QByteArray piece = file.read(std::min<qint64>(64 * 1024, aMaxBytes + 1 - aBytes.size()));
        aBytes += piece;
        if (piece.isEmpty() || aBytes.size() > aMaxBytes)
            break;
    }
    if (file.error() != QFileDevice::NoError) {
        aReason = file.errorString();
        aBytes.clear();
        return false;
    }
    if (aBytes.size() > aMaxBytes) {
        aReason = QStringLiteral("%1: > %2 bytes").arg(Shown(aFileName)).arg(aMaxBytes);
        aBytes.clear();
        return false;
    }
    return true;
}

QString gProjectFolderFileOrRaise(const QString &aFileName, const QString &aFolder)
{
    QString refusal;
    const QString file = gProjectFolderFile(aFileName, aFolder, refusal);
    if (file.isEmpty())
        throw EKVFileRefused(refusal);
    return file;
}
