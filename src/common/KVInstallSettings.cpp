#include "src/common/KVInstallSettings.h"

#include "src/common/KVGlobalFunc.h"

#include <QSettings>

QString gInstallSecret(const QString &aKey)
{
    QSettings s(gGetProgramFolder() + QLatin1String(cInstallSettingsFile), QSettings::IniFormat);
    return s.value(QStringLiteral("Secrets/") + aKey).toString();
}

QString gSheetProtectionPassword() { return gInstallSecret(QStringLiteral("SheetProtectionPassword")); }
