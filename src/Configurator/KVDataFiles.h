#pragma once

#include "src/Configurator/KVSetupReport.h"

#include <QString>
#include <QStringList>

// The data files a working folder is filled with on request: the example
// and template workbooks, the module library and the settings files, from
// the archive shipped in the program folder.

// Program folder + "datafiles/datafiles.zip".
QString gDataArchiveFile();

// Unpacks the shipped archive into aWorkingFolder and clears the first-start
// flag. Never touches a file of the working folder: a "datafiles.zip" lying
// there is left alone (text 405), files the folder already has with other
// content are kept and listed (406). A missing archive or folder (404) and
// a refused or failed unpacking (408) return false, the folder unchanged.
// aWritten receives the files added.
bool gProvideDataFiles(const QString &aWorkingFolder, int aOffset, IKVSetupReport &aReport,
                       QStringList *aWritten = nullptr);
