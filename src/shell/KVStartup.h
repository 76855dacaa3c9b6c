#pragma once

#include <QString>
#include <QStringList>

// The program's start, step by step, as main() runs it.

// "Error Starting KALVORA! ..." up to the list of missing files.
QString gStartErrorText();
// Installation files that are missing (message library, option data file),
// each as the user would look for it below the program folder.
QStringList gMissingInstallationFiles();
// The installation's settings file must give every key the program needs;
// otherwise the start error box lists what is missing and false comes back.
bool gCheckInstallSettings();
// Shows the start error with the list when files are missing; false then.
bool gCheckInstallation();

// Copies the font settings of the options into the program's fonts; the
// built-in fonts when the options cannot be read.
void gApplyOptionFonts();

// Reads the first-start flag (written back when missing).
bool gReadFirstStartFlag();

// On a first start the configurator, before any other text is loaded: the
// language chosen there is the one gSetupLanguage sets up next.
void gRunFirstStartConfigurator();

// Unloads the text libraries and sets the message library of the chosen
// language (registry lang/LngDLL).
void gSetupLanguage();

// Loads the project text library; shows "Language File could not be
// loaded!" when it is missing or unreadable.
bool gLoadProjectTexts();

// Runs the whole program; returns the exit code.
int gRunKALVORA(int argc, char **argv);

// Program end: options written, singletons freed; later accesses raise.
void gFinalizeProgram();
