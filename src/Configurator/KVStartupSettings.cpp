/*
 * Reads and writes the user's set-up values under the program key through the registry helpers, in
 * the sections lang, opt and startup. Folder values pass through gWithoutTrailingSeparator on the
 * way in and on the way out.
 */
#include "src/Configurator/KVStartupSettings.h"

#include "src/Configurator/KVRegistry.h"
#include "src/Configurator/KVWorkingFolder.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVLibraryNames.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const QString cLang = QStringLiteral("lang");
const QString cOpt = QStringLiteral("opt");
const QString cStartup = QStringLiteral("startup");
} // namespace

QString gLanguageFileValue(const QString &aLanguageCode)
{
    // Code "DE" gives the language folder + "Lang_DE.Lng".
    return QLatin1String(cLanguageFolder) + QStringLiteral("Lang_%1.Lng").arg(aLanguageCode);
}

QString gMessageLibraryValue(const QString &aLanguageCode) { return gMessageLibraryName(aLanguageCode); }

// Defaults to true, so an installation without the value counts as a first start.
bool gReadFirstStart() { return gReadRegBool(cStartup, QStringLiteral("FirstStart"), true, true); }

void gWriteFirstStart(bool aFirstStart) { gWriteRegBool(cStartup, QStringLiteral("FirstStart"), aFirstStart); }

QString gReadLanguageFile(const QString &aDefault)
{
    return gReadRegString(cLang, QStringLiteral("LngFile"), aDefault, false);
}

// Both values are written together, so the language file and the message library always belong to
// the same code.
void gStoreLanguage(const QString &aLanguageCode)
{
    gWriteRegFilePath(cLang, QStringLiteral("LngFile"), gLanguageFileValue(aLanguageCode));
    gWriteRegFilePath(cLang, QStringLiteral("LngDLL"), gMessageLibraryValue(aLanguageCode));
}

QString gDefaultWorkingFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = QDir::toNativeSeparators(documents + QStringLiteral("/KALVORA/V") + gGetVersionTriple());
    // A stored value wins over the built default, and it is stripped afterwards, so a stored
    // trailing separator never comes back.
    return gWithoutTrailingSeparator(gReadRegString(cOpt, QStringLiteral("DefWorkdirFolder"), folder, true));
}

QString gReadWorkingFolder()
{
    return gWithoutTrailingSeparator(gReadRegString(cOpt, QStringLiteral("CurWorkdirFolder"), QString(), true));
}

void gWriteWorkingFolder(const QString &aFolder)
{
    gWriteRegString(cOpt, QStringLiteral("CurWorkdirFolder"), gWithoutTrailingSeparator(aFolder));
}
