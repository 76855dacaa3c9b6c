/*
 * Stores the recent project files as numbered registry values, shifting them within a snapshot
 * that is read before any write.
 */
#include "src/project/KVRecentFiles.h"

#include "src/Configurator/KVRegistry.h"

namespace {
const QString cSection = QStringLiteral("RecentFiles");
QString ValueName(int aEntry) { return QString::number(aEntry); }
} // namespace

QStringList gLoadRecentFiles()
{
    QStringList files;
    for (int i = 1; i <= cRecentFileCount; ++i)
        files << gReadRegStringAt(gOptionsKeyPath(), cSection, ValueName(i), QString(), false);
    return files;
}

QStringList gSaveRecentFiles(const QString &aFile)
{
    const QStringList files = gLoadRecentFiles();
    const int found = int(files.indexOf(aFile)); // 0-based; -1 when absent
    if (found == 0)
        return files;
    // Entries above the found one (or all but the last) move down by one.
    const int last = found < 0 ? cRecentFileCount - 1 : found;
    // Value j+1 takes snapshot entry j. Example: aFile is entry 4 (found 3), so values 4, 3 and 2
    // get the old entries 3, 2 and 1. A new file shifts all 19, so the old entry 20 is lost.
    for (int j = last; j >= 1; --j)
        gWriteRegStringAt(gOptionsKeyPath(), cSection, ValueName(j + 1), files.at(j - 1));
    gWriteRegStringAt(gOptionsKeyPath(), cSection, ValueName(1), aFile);
    return gLoadRecentFiles();
}
