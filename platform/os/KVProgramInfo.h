#pragma once

#include <QString>

// The running program: its version (compiled in by the build) and its folder.

// Full file version: all four dot-separated numbers, e.g. "1.5.0.1".
QString gGetFullVersion();
// First two numbers ("1.5"): names the options key and the recent-files key.
QString gGetVersionPair();
// First three numbers ("1.5.0"): names the program key and the working folder.
QString gGetVersionTriple();
// Text after the third dot: shown in the splash window, passed to the helper.
QString gGetBuildNumber();

// The parts of a four-number version text; exposed for tests of odd inputs.
struct TKVVersionParts {
    QString Full, Pair, Triple, Build;
};
TKVVersionParts gSplitVersion(const QString &aFullVersion);

// Folder of the running program, with trailing '/'. All installation files
// are resolved against it.
QString gGetProgramFolder();
// Tests point the program at an installation tree of their own. Empty resets.
void gSetProgramFolder(const QString &aFolder);
// Resolves a relative installation path (either separator) against the
// program folder; absolute paths are returned unchanged (separators unified).
QString gResolveProgramPath(const QString &aPath);
