#pragma once

#include "src/settings/KVErrorReport.h"

#include <QApplication>

// The program's application object. An error that no command caught must
// not take the program down with the user's unsaved work: it is shown in an
// error box and the event loop goes on; a silent abort shows nothing.
class TKVApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *aReceiver, QEvent *aEvent) override;
};
