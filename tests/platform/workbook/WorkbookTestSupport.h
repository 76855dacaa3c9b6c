#pragma once

#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVZipPackage.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <map>
#include <string>

namespace wbtest {

// Runs a Python script with openpyxl (Debian's python3) and returns what it
// printed as JSON. The test fails when the script fails.
QJsonDocument RunPython(const QString &aScript, const QStringList &aArgs = {});
// Whether a python3 with openpyxl is available.
bool HaveOpenpyxl();

// The parts of a package (name -> bytes) and back.
std::map<std::string, std::string> Parts(const std::string &aPackage);
std::string Package(const std::map<std::string, std::string> &aParts);

// Compact JSON text of a value, for readable comparisons.
std::string Json(const QJsonValue &aValue);

// A folder for files of the running test.
QString TempDir();

// Field-by-field comparison of two grids (texts, looks, sizes, hidden rows and
// columns, groups and merges); returns the first difference or "".
std::string DiffGrids(const TKVGridStore &aExpected, const TKVGridStore &aActual);

} // namespace wbtest
