#pragma once

#include <QString>
#include <QStringList>

// Settings of the installation ("KALVORA_Install.ini" in the program
// folder): the keys and passwords the program needs, kept out of the code.

inline constexpr const char *cInstallSettingsFile = "KALVORA_Install.ini";

// The value of aKey in section [Secrets]; empty when missing.
QString gInstallSecret(const QString &aKey);

// The key under which the option data file KV_ConfigOptions.dat is
// enciphered; empty when missing.
QString gOptionFileKey();

// The password that protects the persons sheet.
QString gSheetProtectionPassword();

// Missing installation settings, by key ("[Secrets] SheetProtectionPassword");
// empty when the installation has all it needs.
QStringList gMissingInstallSettings();
// The error text for a sheet that must be protected without a password.
QString gMissingSheetProtectionPasswordText();
// The error text for role codes that must be encrypted without a key.
QString gMissingPersonsCipherKeyText();
