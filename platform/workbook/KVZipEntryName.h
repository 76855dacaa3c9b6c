#pragma once

#include <string_view>

// What makes a ZIP entry name unfit to be used as a path below a folder.
// One classifier serves every reader of archives: workbook packages only
// care whether a name leaves the package's folder; archives unpacked onto
// disk are held to the strict rules as well.
enum TZipNameFault {
    eznOk,
    eznEmpty,            // no name at all
    eznAbsolute,         // leading "/" or "\"
    eznDrive,            // "C:" and the like in the first step
    eznParentStep,       // a ".." step
    // Strict rules only:
    eznBackslash,        // "\" is a separator on one system and a letter on another
    eznEmptySegment,     // "a//b", a "." step
    eznDeviceName,       // CON, PRN, AUX, NUL, COM1-9, LPT1-9 (with any extension)
    eznBadCharacter      // control characters and < > : " | ? *
};

// Loose rules: whether the name stays inside the folder ("\" counts as a
// separator). Strict rules: a portable relative path of plain names, "/"
// separated; a trailing "/" marks a folder entry.
TZipNameFault gZipNameFault(std::string_view aName, bool aStrict);
