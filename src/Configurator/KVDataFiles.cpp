/*
 * Fills a working folder from the archive shipped in the program folder. It checks that the folder
 * and the archive exist and notes an archive of the same name lying in the folder. It then runs
 * gUnpackDataArchive and turns its result into report texts. The first-start flag is cleared only
 * after a successful unpacking.
 */
#include "src/Configurator/KVDataFiles.h"

#include "src/Configurator/KVDataArchive.h"
#include "src/Configurator/KVStartupSettings.h"
#include "src/Configurator/KVWorkingFolder.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString cArchiveName = QStringLiteral("datafiles.zip");
} // namespace

QString gDataArchiveFile() { return gGetProgramFolder() + QStringLiteral("datafiles/") + cArchiveName; }

bool gProvideDataFiles(const QString &aWorkingFolder, int aOffset, IKVSetupReport &aReport, QStringList *aWritten)
{
    // Trimmed, with the trailing separator dropped and '/' separators, before it is used as a
    // path.
    const QString folder = QDir::fromNativeSeparators(gWithoutTrailingSeparator(aWorkingFolder.trimmed()));
    const QString archive = gDataArchiveFile();
    if (!QFileInfo(folder).isDir() || !QFileInfo(archive).isFile()) {
        aReport.Warning(gLoadConfigText(404, aOffset, {QDir::toNativeSeparators(archive)}));
        return false;
    }
    // An archive of that name in the working folder may be stale, foreign or
    // the user's own: it is neither unpacked nor removed.
    const QString lying = folder + QLatin1Char('/') + cArchiveName;
    // Only an Info; unpacking goes on regardless.
    if (QFileInfo(lying).exists() || QFileInfo(lying).isSymLink())
        aReport.Info(gLoadConfigText(405, aOffset, {QDir::toNativeSeparators(lying)}));

    const TKVUnpackResult result = gUnpackDataArchive(archive, folder);
    if (!result.Unpacked) {
        QString reason = gArchiveRuleText(result.Rule, aOffset);
        if (!result.Detail.isEmpty())
            reason += QStringLiteral(" (") + result.Detail + QLatin1Char(')');
        const QString entry = result.Entry.isEmpty() ? QDir::toNativeSeparators(archive) : result.Entry;
        aReport.Error(gLoadConfigText(408, aOffset, {entry, reason}));
        return false;
    }
    if (!result.Kept.isEmpty()) {
        QStringList lines;
        for (const QString &k : result.Kept)
            lines << QStringLiteral("• ") + QDir::toNativeSeparators(k);
        aReport.Info(gLoadConfigText(406, aOffset, {lines.join(QStringLiteral("\r\n"))}));
    }
    // aWritten is optional; with null, the list is not handed back.
    if (aWritten)
        *aWritten = result.Written;
    gWriteFirstStart(false);
    return true;
}
