#pragma once

#include <QApplication>
#include <functional>

// The program's application object. An error that no command caught must
// not take the program down with the user's unsaved work: it is shown in an
// error box and the event loop goes on; a silent abort shows nothing.
class TKVApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *aReceiver, QEvent *aEvent) override;
};

// Shows what escaped every command (the crash report of this program).
void gReportUncaughtError(const char *aWhat);

// Runs a command or event handler: its error is shown in an error box, a
// silent abort shows nothing, and nothing unwinds into the caller (Qt).
void gRunAndReport(const std::function<void()> &aHandler);
