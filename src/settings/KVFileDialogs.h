#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

// The file and folder dialogs of the program's commands. Tests install a
// responder that answers in place of the user; without one the platform
// dialog runs.
struct TKVFileDialogRequest {
    bool Save = false;       // a save dialog (no overwrite prompt of its own)
    bool SelectFolder = false; // choose a folder instead of a file
    QPoint Position{-1, -1}; // screen position of the dialog; (-1, -1) lets the platform place it
    QString Title;
    QString Folder;          // initial folder
    QString FileName;        // initial file name (may carry a folder)
    QString Filter;          // "Name (*.xlsx);;Alle Dateien (*)"
    QString DefaultSuffix;   // "xlsx"
};

// Returns the chosen file or folder, or "" when the user cancelled.
using TKVFileDialogResponder = std::function<QString(const TKVFileDialogRequest &)>;

QString gRunFileDialog(const TKVFileDialogRequest &aRequest, QWidget *aOwner = nullptr);
// Installs aResponder (an empty one restores the platform dialog); returns
// the previous one.
TKVFileDialogResponder gSetFileDialogResponder(TKVFileDialogResponder aResponder);
