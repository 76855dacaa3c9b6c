#pragma once

#include <QString>
#include <QStringList>

// Format versions of project workbooks: every program version that changed
// the workbook layout, oldest first. A workbook records in its version cell
// the version that last brought it up to date; the version after the last
// listed one is the program's own.

const QStringList &gFormatVersions();
// The program's own version (its full file version).
QString gProgramFormatVersion();

enum TKVWorkbookVersionState {
    evsCurrent, // written by this program version
    evsOlder,   // a listed older version: every table is brought up to date
    evsUnknown  // neither: opened as it is, nothing is updated
};
TKVWorkbookVersionState gClassifyWorkbookVersion(const QString &aVersion);

// The version after aVersion in the list; after the last one the program's.
QString gNextFormatVersion(const QString &aVersion);
