#pragma once

#include "src/settings/KVFormat.h"

#include <QString>

// The message catalog: every user-visible text is fetched by number from one
// of three text libraries.
//   message library       identifier = number + group base (base 0: number is
//                         the full identifier); loaded on the first lookup
//   configuration library identifier = number + language offset
//   project text library  identifier = number + 10000 (German project) or
//                         + 20000 (English project); loaded at start-up
// A missing library or identifier gives an empty text; a text whose
// placeholders do not fit the arguments comes back unformatted with
// " (%Error%)" appended.

QString gLoadMessage(int aNumber, int aBase, const TKVArgs &aArgs = {});
QString gLoadConfigText(int aNumber, int aLanguageOffset, const TKVArgs &aArgs = {});
// aOffset -1: the offset of the current project language.
QString gLoadProjectText(int aNumber, int aOffset = -1, const TKVArgs &aArgs = {});

// The message library to use from now on (stored name, e.g. the registry
// value "language\KV_Language_EN.dll"). An empty name is reported and the
// German default is used. Takes effect with the next lookup after unloading.
void gSetMessageLibraryName(const QString &aLibraryName);
QString gGetMessageLibraryName();
// Frees the message and configuration libraries; the next lookup loads them
// again (so that a newly chosen language takes effect).
void gUnloadLibraries();

// Loads the project text library; false when it is missing or unreadable.
bool gLoadProjectTextLibrary();
void gUnloadProjectTextLibrary();

// 10000 for a German project, 20000 for an English one, -1 while no project
// language is known.
inline constexpr int cProjectTextOffsetGerman = 10000;
inline constexpr int cProjectTextOffsetEnglish = 20000;
void gSetProjectLanguageOffset(int aOffset);
int gGetProjectLanguageOffset();

// The steps every looked-up text goes through, exposed for direct use:
// line feeds become CR LF, German letters stored as mis-decoded UTF-8 byte
// pairs are repaired, then the arguments are applied.
QString gPrepareCatalogText(const QString &aRaw, const TKVArgs &aArgs);
