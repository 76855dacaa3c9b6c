#pragma once

#include <QString>

// The values of the program key that hold a user's set-up: the GUI language
// ("lang"), the working folder ("opt") and whether the set-up is still to be
// done for this program version ("startup"). Registry failures are reported
// by the registry functions themselves.

// "Lang_<code>.Lng" and "KV_Language_<code>.dll" in the folder "language".
QString gLanguageFileValue(const QString &aLanguageCode);
QString gMessageLibraryValue(const QString &aLanguageCode);

// startup/FirstStart (default set, written back when missing).
bool gReadFirstStart();
void gWriteFirstStart(bool aFirstStart);

// lang/LngFile as stored; aDefault when missing (not written back).
QString gReadLanguageFile(const QString &aDefault);
// Stores LngFile and LngDLL of the language aLanguageCode.
void gStoreLanguage(const QString &aLanguageCode);

// opt/DefWorkdirFolder: the documents folder + "KALVORA/V" + version triple
// (written back when missing), without trailing separator.
QString gDefaultWorkingFolder();
// opt/CurWorkdirFolder: the chosen working folder ("" written back when
// missing), stored and returned without trailing separator.
QString gReadWorkingFolder();
void gWriteWorkingFolder(const QString &aFolder);
