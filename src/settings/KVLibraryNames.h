#pragma once

#include <QString>

// The names under which the text libraries are known to the registry and to
// stored settings ("language\KV_Language_DE.dll", ...) and the files that hold
// them here. This is the one place that maps the first to the second.

inline constexpr const char *cLanguageFolder = "language\\";
inline constexpr const char *cMessageLibraryFormat = "KV_Language_%1.dll";
inline constexpr const char *cConfigLibraryName = "KV_Config.dll";
inline constexpr const char *cProjectLibraryName = "KV_Template.dll";
inline constexpr const char *cTextLibraryExtension = ".kvt";

// "language\KV_Language_<code>.dll": the stored name of a message library.
QString gMessageLibraryName(const QString &aLanguageCode);
// The default message library name ("DE").
QString gDefaultMessageLibraryName();
// "language\KV_Config.dll" and "language\KV_Template.dll".
QString gConfigLibraryName();
QString gProjectLibraryName();

// The file that holds the library of that stored name: resolved against the
// program folder when relative, extension replaced by our string-table one.
QString gTextLibraryFile(const QString &aLibraryName);
