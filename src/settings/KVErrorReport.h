#pragma once

#include <functional>

// Shows what escaped every command (the crash report of this program).
void gReportUncaughtError(const char *aWhat);

// Runs a command or event handler: its error is shown in an error box, a
// silent abort shows nothing, and nothing unwinds into the caller (Qt).
void gRunAndReport(const std::function<void()> &aHandler);
