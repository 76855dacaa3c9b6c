#pragma once

// Shared by the template tests: the shipped text libraries read from the
// source tree, and python3 with openpyxl as an independent reader.

#include "src/settings/KVTextLibrary.h"

#include <QString>
#include <QStringList>

namespace kvtpl {

// resources/language/<aName> of the source tree, loaded (a failed load fails the test).
TKVTextLibrary SourceLibrary(const QString &aName);

// Project text aNumber of a German (10000) or English (20000) project.
QString ProjectText(const TKVTextLibrary &aLib, int aOffset, int aNumber);

// The template workbook of a language ("DE" or "EN") in the built
// installation tree, named by message 65 of base 30000.
QString InstalledTemplate(const QString &aLangCode);

// Runs aScript with python3 (the one that has openpyxl) and aArgs; returns
// its standard output. A missing interpreter or a failed run fails the test.
QByteArray RunPython(const QString &aScript, const QStringList &aArgs);

} // namespace kvtpl
