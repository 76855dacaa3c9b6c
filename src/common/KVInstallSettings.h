#pragma once

#include <QString>

// Settings of the installation ("KALVORA_Install.ini" in the program
// folder): the keys and passwords the program needs, kept out of the code.

inline constexpr const char *cInstallSettingsFile = "KALVORA_Install.ini";

// The value of aKey in section [Secrets]; empty when missing.
QString gInstallSecret(const QString &aKey);

// The password that protects the persons sheet.
QString gSheetProtectionPassword();
