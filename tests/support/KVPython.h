#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Debian's python3 with openpyxl, the independent reader and writer of
// .xlsx files the tests compare against.
namespace kvtest {

// Whether a python3 that can import openpyxl is installed.
bool HaveOpenpyxl();

// Runs aScript with that python3 and aArgs; returns its standard output. A
// missing interpreter or a failed run fails the running test.
QByteArray RunPythonWithOpenpyxl(const QString &aScript, const QStringList &aArgs = {});

// Empties the project sheet's checksum cell (P5) of a workbook, as a hand in
// a spreadsheet program would.
void ClearStoredChecksum(const QString &aFile);

} // namespace kvtest
