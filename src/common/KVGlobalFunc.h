#pragma once

#include <QString>
#include <stdexcept>

// Program-wide helpers: version strings, program folder and the exception
// types every subsystem throws.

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

// Text files written by users or by older installations: UTF-8 with or
// without byte order mark, else Windows-1252 (so that umlauts come through
// unmangled).
QString gDecodeUtf8OrCp1252(const QByteArray &aBytes);

// aText without leading and trailing blanks and control characters (every
// character up to a blank), as the project checksum has always trimmed.
QString gTrimControl(const QString &aText);

// An error whose text is meant for the user (already localised or one of the
// fixed English programming-error texts).
class EKVError : public std::runtime_error {
public:
    explicit EKVError(const QString &aMessage);
    QString Message() const { return QString::fromUtf8(what()); }
};

// Ends the current operation silently: callers up the stack catch it and show
// nothing. Used after a user cancellation and after a discard-close request.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
