#include "platform/os/KVInstallSettings.h"

#include "platform/os/KVProgramInfo.h"

#include <QSettings>

QString gInstallSecret(const QString &aKey)
{
    QSettings s(gGetProgramFolder() + QLatin1String(cInstallSettingsFile), QSettings::IniFormat);
    return s.value(QStringLiteral("Secrets/") + aKey).toString();
}

QString gOptionFileKey() { return gInstallSecret(QStringLiteral("OptionFileKey")); }

QString gSheetProtectionPassword() { return gInstallSecret(QStringLiteral("SheetProtectionPassword")); }

QStringList gMissingInstallSettings()
{
    QStringList missing;
    // Without the persons key no role of an existing project can be read;
    // without the other two nobody could log in to a new one; without the
    // option-file key no option has its limits or its place in the dialog.
    for (const char *key : {"OptionFileKey", "SheetProtectionPassword", "PersonsCipherKey", "DefaultAdminPassword",
                            "GeneratedPasswordPrefix"})
        if (gInstallSecret(QLatin1String(key)).isEmpty())
            missing << QStringLiteral("%1: [Secrets] %2").arg(QLatin1String(cInstallSettingsFile), QLatin1String(key));
    return missing;
}

QString gMissingSheetProtectionPasswordText()
{
    return QStringLiteral("Error, the installation has no sheet protection password (%1, [Secrets] "
                          "SheetProtectionPassword).")
        .arg(QLatin1String(cInstallSettingsFile));
}

QString gMissingPersonsCipherKeyText()
{
    return QStringLiteral("Error, the installation has no persons cipher key (%1, [Secrets] PersonsCipherKey).")
        .arg(QLatin1String(cInstallSettingsFile));
}
