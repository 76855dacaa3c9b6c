/*
 * Builds the stored text-library names from the language-folder constants and turns any stored
 * name into the file that holds it.
 */
#include "src/settings/KVLibraryNames.h"

#include "src/common/KVGlobalFunc.h"

#include <QFileInfo>

QString gMessageLibraryName(const QString &aLanguageCode)
{
    return QLatin1String(cLanguageFolder) + QString::fromLatin1(cMessageLibraryFormat).arg(aLanguageCode);
}

QString gDefaultMessageLibraryName() { return gMessageLibraryName(QStringLiteral("DE")); }
QString gConfigLibraryName() { return QLatin1String(cLanguageFolder) + QLatin1String(cConfigLibraryName); }
QString gProjectLibraryName() { return QLatin1String(cLanguageFolder) + QLatin1String(cProjectLibraryName); }

QString gTextLibraryFile(const QString &aLibraryName)
{
    QString path = gResolveProgramPath(aLibraryName);
    const QFileInfo fi(path);
    // Example: "language\KV_Config.dll" drops ".dll" and gains ".kvt"; a path with no suffix only
    // gains it; "x.kvt" stays as it is; any other suffix, such as ".txt", returns the resolved
    // path unchanged.
    if (fi.suffix().compare(QLatin1String("dll"), Qt::CaseInsensitive) == 0)
        path.chop(fi.suffix().size() + 1);
    else if (!fi.suffix().isEmpty() && fi.suffix() != QLatin1String("kvt"))
        return path; // someone named a file of another kind explicitly
    if (!path.endsWith(QLatin1String(cTextLibraryExtension)))
        path += QLatin1String(cTextLibraryExtension);
    return path;
}
