#pragma once

#include "src/Configurator/KVSetupReport.h"

#include <QString>

// The working folder: how its text is kept and compared, and how the
// configurator makes sure it exists.

// The text the working folder edit shows after leaving it: trimmed, with a
// separator appended unless it is empty, already ends in one, or is the
// word "empty" (in any case).
QString gWorkingFolderEditText(const QString &aText);
// aFolder without trailing separators (a root stays a root).
QString gWithoutTrailingSeparator(const QString &aFolder);
// Whether two folder texts name the same folder: separators unified,
// trailing separators and "." steps ignored; letter case too on Windows.
bool gSameFolder(const QString &aFirst, const QString &aSecond);

// The folder check's answer to "create it?" when the folder is missing.
enum TKVFolderAnswer { efaAsk, efaYes, efaNo };
enum TKVFolderCheck {
    efcExisted,   // the folder was there (possibly after renaming an old default folder away)
    efcCreated,   // it was created (the first-start flag is cleared then)
    efcDeclined,  // the user did not want it created
    efcFailed     // it could not be created; said with configuration text 407
};

// Makes sure aFolder exists. On a first start an existing folder that is
// the default working folder is first renamed to aFolder + "__" + date and
// time (texts 401/402), so that an earlier installation's data stays
// untouched; a missing folder is created with its parents after question
// 403. aOffset is the configuration text offset of the chosen language.
TKVFolderCheck gCheckWorkingFolder(const QString &aFolder, TKVFolderAnswer aAnswer, bool aFirstStart, int aOffset,
                                   IKVSetupReport &aReport);
