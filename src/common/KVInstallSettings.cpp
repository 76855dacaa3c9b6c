/*
 * Reads named secrets from the installation settings INI file in the program folder and reports
 * which of them are required but absent. Each lookup opens the file anew.
 */
#include "src/common/KVInstallSettings.h"

#include "src/common/KVGlobalFunc.h"

#include <QSettings>

QString gInstallSecret(const QString &aKey)
{
    QSettings s(gGetProgramFolder() + QLatin1String(cInstallSettingsFile), QSettings::IniFormat);
    // Keys sit under the Secrets group; a missing key gives an empty string.
    return s.value(QStringLiteral("Secrets/") + aKey).toString();
}

QString gSheetProtectionPassword() { return gInstallSecret(QStringLiteral("SheetProtectionPassword")); }

QStringList gMissingInstallSettings()
{
    QStringList missing;
    if (gSheetProtectionPassword().isEmpty())
        missing << QStringLiteral("%1: [Secrets] SheetProtectionPassword").arg(QLatin1String(cInstallSettingsFile));
    return missing;
}

QString gMissingSheetProtectionPasswordText()
{
    return QStringLiteral("Error, the installation has no sheet protection password (%1, [Secrets] "
                          "SheetProtectionPassword).")
        .arg(QLatin1String(cInstallSettingsFile));
}
