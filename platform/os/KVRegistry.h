#pragma once

#include <QString>

// The registry of the current user, on QSettings (the registry itself on
// Windows, a settings file in the user's configuration folder elsewhere).
//
// Program key: "Software\QEL\KALVORA\" + version triple, with the sections
// "lang", "opt", "startup" and "Forms\<window>". Options key:
// "Software\QEL\KALVORA\" + version pair + "\", with "Options", "Startup" and
// "RecentFiles". A section is a sub-key; nested sections use '\'.
//
// Any failure is shown as an error box (message 100 of base 28000 when
// reading, 101 when writing, with the error text) and a read then returns its
// default. Booleans are stored as the integers 0 and 1.

QString gProgramKeyPath();
QString gOptionsKeyPath();

// Reading under the program key. With aWriteBack set, a result that equals
// the default is written, so that a missing value gets created.
QString gReadRegString(const QString &aSection, const QString &aName, const QString &aDefault, bool aWriteBack);
bool gReadRegBool(const QString &aSection, const QString &aName, bool aDefault, bool aWriteBack);
int gReadRegInt(const QString &aSection, const QString &aName, int aDefault, bool aWriteBack);

bool gWriteRegString(const QString &aSection, const QString &aName, const QString &aValue);
void gWriteRegBool(const QString &aSection, const QString &aName, bool aValue);
void gWriteRegInt(const QString &aSection, const QString &aName, int aValue);
// Writes a file path; a path below the program folder is stored relative to it.
bool gWriteRegFilePath(const QString &aSection, const QString &aName, const QString &aPath);

// Deletes the sub-key with all its values and sub-keys.
void gDeleteRegKey(const QString &aSection);

// Deletes one value (a missing one is no error).
void gDeleteRegValue(const QString &aSection, const QString &aName);

// Whether a value exists (no error box; for callers that must not write).
bool gRegValueExists(const QString &aSection, const QString &aName);

// The same under any key below HKEY_CURRENT_USER ("Software\...").
QString gReadRegStringAt(const QString &aKey, const QString &aSection, const QString &aName, const QString &aDefault,
                         bool aWriteBack);
bool gReadRegBoolAt(const QString &aKey, const QString &aSection, const QString &aName, bool aDefault,
                    bool aWriteBack);
int gReadRegIntAt(const QString &aKey, const QString &aSection, const QString &aName, int aDefault, bool aWriteBack);
bool gWriteRegStringAt(const QString &aKey, const QString &aSection, const QString &aName, const QString &aValue);
bool gWriteRegBoolAt(const QString &aKey, const QString &aSection, const QString &aName, bool aValue);
bool gWriteRegIntAt(const QString &aKey, const QString &aSection, const QString &aName, int aValue);
void gDeleteRegKeyAt(const QString &aKey, const QString &aSection);
void gDeleteRegValueAt(const QString &aKey, const QString &aSection, const QString &aName);
bool gRegValueExistsAt(const QString &aKey, const QString &aSection, const QString &aName);
