#pragma once

#include "platform/os/KVError.h"
#include "platform/os/KVProgramInfo.h"

#include <QString>
#include <stdexcept>

// Program-wide helpers: text decoding and the exception types every
// subsystem throws (version strings and program folder come with them).

// Text files written by users or by older installations: UTF-8 with or
// without byte order mark, else Windows-1252 (so that umlauts come through
// unmangled).
QString gDecodeUtf8OrCp1252(const QByteArray &aBytes);

// aText without leading and trailing blanks and control characters (every
// character up to a blank), as the project checksum has always trimmed.
QString gTrimControl(const QString &aText);

// Ends the current operation silently: callers up the stack catch it and show
// nothing. Used after a user cancellation and after a discard-close request.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
