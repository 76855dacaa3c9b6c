/*
 * Splits the version text fixed at build time into full, pair, triple and build parts, parsed once
 * on first request. It also gives the program folder, which tests can override, and resolves
 * relative installation paths against it.
 */
#include "platform/os/KVProgramInfo.h"

#include <QCoreApplication>
#include <QDir>

#ifndef KALVORA_FILE_VERSION
#error "KALVORA_FILE_VERSION must be set by the build"
#endif

namespace {
// Empty means no override, and gGetProgramFolder uses the application folder.
QString gProgramFolderOverride;

QString SectionBeforeDot(const QString &aText, int aDot)
{
    // Text before the aDot-th dot (1-based); the whole text when there are
    // fewer dots.
    int pos = -1;
    for (int i = 0; i < aDot; ++i) {
        pos = aText.indexOf(QLatin1Char('.'), pos + 1);
        if (pos < 0)
            return aText;
    }
    return aText.left(pos);
}
} // namespace

TKVVersionParts gSplitVersion(const QString &aFullVersion)
{
    TKVVersionParts p;
    p.Full = aFullVersion.trimmed();
    p.Pair = SectionBeforeDot(p.Full, 2);
    p.Triple = SectionBeforeDot(p.Full, 3);
    p.Build = p.Triple.size() < p.Full.size() ? p.Full.mid(p.Triple.size() + 1) : QString();
    return p;
}

static const TKVVersionParts &Version()
{
    // A function-local static, so the build's text is parsed once on the first call.
    static const TKVVersionParts v = gSplitVersion(QStringLiteral(KALVORA_FILE_VERSION));
    return v;
}

QString gGetFullVersion() { return Version().Full; }
QString gGetVersionPair() { return Version().Pair; }
QString gGetVersionTriple() { return Version().Triple; }
QString gGetBuildNumber() { return Version().Build; }

QString gGetProgramFolder()
{
    if (!gProgramFolderOverride.isEmpty())
        return gProgramFolderOverride;
    // Without a QCoreApplication the working directory is used instead.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void gSetProgramFolder(const QString &aFolder)
{
    gProgramFolderOverride = QDir::fromNativeSeparators(aFolder);
    if (!gProgramFolderOverride.isEmpty() && !gProgramFolderOverride.endsWith(QLatin1Char('/')))
        gProgramFolderOverride += QLatin1Char('/');
}

QString gResolveProgramPath(const QString &aPath)
{
    // Stored paths use the Windows separator ("language\..."); accept both.
    QString p = aPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty and absolute paths come back with only the separators unified.
    if (p.isEmpty() || QDir::isAbsolutePath(p))
        return p;
    return gGetProgramFolder() + p;
}

