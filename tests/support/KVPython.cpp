/*
 * Runs Python scripts for tests with an interpreter that can import openpyxl. PythonWithOpenpyxl
 * probes /usr/bin/python3 and then python3 once per process, keeping the first that imports the
 * package or an empty string. HaveOpenpyxl and RunPythonWithOpenpyxl share that result.
 * RunPythonWithOpenpyxl writes the script into a temporary folder, runs it with the arguments and
 * returns its standard output; any failure adds a test failure and returns an empty array.
 */
#include "tests/support/KVPython.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvtest {
namespace {

QString PythonWithOpenpyxl()
{
    // Debian's interpreter first: a python3 earlier on the PATH may lack the
    // package.
    static const QString found = [] {
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

} // namespace

bool HaveOpenpyxl() { return !PythonWithOpenpyxl().isEmpty(); }

QByteArray RunPythonWithOpenpyxl(const QString &aScript, const QStringList &aArgs)
{
    const QString python = PythonWithOpenpyxl();
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
        return {};
    }
    // The folder and the script in it go away when dir leaves scope, after the process has
    // finished.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.py"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    f.write(aScript.toUtf8());
    f.close();
    QProcess p;
    p.start(python, QStringList{path} + aArgs);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

void ClearStoredChecksum(const QString &aFile)
{
    // The script clears the cell two columns to the right of every cell holding 'P5' in the first
    // worksheet, then saves over the same file.
    RunPythonWithOpenpyxl(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value == 'P5':
            ws.cell(row=c.row, column=c.column + 2).value = None
wb.save(sys.argv[1])
)"),
                          {aFile});
}

} // namespace kvtest
