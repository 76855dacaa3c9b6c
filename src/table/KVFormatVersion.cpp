/*
 * Holds the list of workbook format versions, classifies a workbook's recorded version against it,
 * and steps a version forward. Calling gNextFormatVersion repeatedly leads from any listed version
 * to the program's own.
 */
#include "src/table/KVFormatVersion.h"

#include "src/common/KVGlobalFunc.h"

const QStringList &gFormatVersions()
{
    static const QStringList versions{
        "0.6.0.14",  "0.6.1.15",  "0.6.1.16", "0.6.2.27", "0.6.2.48", "0.6.3.50", "0.6.4.56", "0.6.6.53",
        "0.6.7.55",  "0.6.8.56",  "0.6.9.57", "0.6.10.58", "0.6.11.59", "0.6.12.60", "0.6.13.66", "0.6.13.68",
        "0.6.14.69", "0.6.15.70", "0.6.16.71", "0.6.17.72", "0.7.0.1", "0.7.1.2", "0.7.2.3", "0.8.0.4",
        "0.9.0.5",   "1.0.0.6",   "1.1.0.7",  "1.1.1.8",  "1.2.0.9",  "1.2.1.10", "1.2.2.11", "1.2.3.12",
        "1.3.0.13",  "1.4.0.14",  "1.4.1.15", "1.4.2.16", "1.4.3.17", "1.4.4.18",
    };
    return versions;
}

QString gProgramFormatVersion() { return gGetFullVersion(); }

TKVWorkbookVersionState gClassifyWorkbookVersion(const QString &aVersion)
{
    // The program's own version is compared first, so it counts as current even if it also appears
    // in the list.
    if (aVersion == gProgramFormatVersion())
        return evsCurrent;
    return gFormatVersions().contains(aVersion) ? evsOlder : evsUnknown;
}

QString gNextFormatVersion(const QString &aVersion)
{
    const qsizetype i = gFormatVersions().indexOf(aVersion);
    if (i < 0 || i + 1 >= gFormatVersions().size())
        return gProgramFormatVersion();
    return gFormatVersions().at(i + 1);
}
