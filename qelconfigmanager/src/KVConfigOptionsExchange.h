#pragma once

#include "qelconfigmanager/src/QELConfigMgrAbs.h"

#include <QString>
#include <QStringList>

// Options to and from a readable INI file, so that one engineer sets up the
// options of a department and the others import them: a section [Options]
// with one "Name=Value" line per shown option (hidden ones never travel).
// Booleans read "True"/"False", numbers are decimal.

// Writes every shown option; false when the file cannot be written.
bool gExportOptions(const TQELConfigMgrAbs &aStore, const QString &aFile);

struct TCfgImportResult {
    bool Opened = false;   // the file could be read at all
    QStringList Applied;   // names of the options taken
    QStringList Skipped;   // one line per value not taken: name, value and why
};

// Takes every value that fits its option's kind and limits (and so writes it
// to the registry); lists the others. A file larger than a settings file can
// be, or with more lines, is not read.
TCfgImportResult gImportOptions(TQELConfigMgrAbs &aStore, const QString &aFile);
