#pragma once

#include <QStringList>

// The recently used project files, kept in the registry below the options
// key in the section "RecentFiles" as the values "1" (most recent) to "20".
constexpr int cRecentFileCount = 20;

// The twenty entries in order; a missing value reads as "".
QStringList gLoadRecentFiles();
// Moves aFile to the top: an entry k moves up and entries 1..k-1 shift down
// by one; a new file pushes every entry down and drops entry 20. The file
// that already is entry 1 changes nothing. The comparison is exact (case
// sensitive). Returns the entries as stored afterwards.
QStringList gSaveRecentFiles(const QString &aFile);
