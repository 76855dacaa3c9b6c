/*
 * Derives the per-title socket name from a SHA-256 digest of the title. Outside Windows, it places
 * the socket in the user's runtime folder.
 */
#include "src/common/KVNetCheckSocket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

QString gNetCheckCloseSocketName(const QString &aTitle)
{
    const QByteArray digest = QCryptographicHash::hash(aTitle.toUtf8(), QCryptographicHash::Sha256).toHex();
    // Sixteen hex digits (64 bits of the digest) keep the name short for any title.
    return QStringLiteral("QEL_NetCheck-") + QString::fromLatin1(digest.left(16));
}

QString gNetCheckCloseSocket(const QString &aTitle)
{
#ifdef Q_OS_WIN
    return gNetCheckCloseSocketName(aTitle);
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(gNetCheckCloseSocketName(aTitle));
#endif
}
