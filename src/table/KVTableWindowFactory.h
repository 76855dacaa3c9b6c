#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;
class TQELAdvTabSheet;
class TfrmMasterTable;

// How the project finds the window class of each table without knowing the
// table units: each table registers a creator under its window class name
// (the `WindowClass` of its table definition) and opening a project asks for
// the classes of its tables here. A class without a creator gets no window.
using TKVTableWindowCreator = std::function<TfrmMasterTable *(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)>;

void gRegisterTableWindow(const QString &aWindowClass, TKVTableWindowCreator aCreator);
bool gHasTableWindow(const QString &aWindowClass);
// A new window of that class on the page, or nullptr when none is registered.
TfrmMasterTable *gCreateTableWindow(const QString &aWindowClass, QObject *aSender, TQELAdvTabSheet *aSheet,
                                    QWidget *aPanel);
