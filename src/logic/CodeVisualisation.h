#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The code visualisation: an outside program of the installation that shows
// the logic of the saved project file. The matrix window's button runs
// gStartCodeVisualisation.

// The program file: "grafolux/Grafolux" (".exe" on Windows) in the program
// folder, whatever the current folder is.
QString gCodeVisualisationProgram();

// Its two arguments: the project file's full name and its name without the
// folder, each exactly as it is (no quotes added; no shell reads them).
QStringList gCodeVisualisationArguments(const QString &aProjectFile);

// The button's action on the open project. A user who may change the
// project (gMayChangeProject) is first asked (catalog string 29906, OK or
// Abort, Abort the default): Abort does nothing, OK saves all tables and
// starts the program only when the save succeeded (a failed save has told the
// user why). Whoever cannot change it (nobody logged in, read mode, the
// project opened read-only) is not asked and nothing is saved: the program
// gets the file as it is. A program that is missing or cannot be started
// shows error message 4025 with its path and the reason, before anything is
// asked or saved. Returns true when the program was started. Raises what
// saving raises (a silent abort).
bool gStartCodeVisualisation(QWidget *aOwner);
