#include "TemplateTestSupport.h"

#include "tests/support/KVTestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kvtpl {

TKVTextLibrary SourceLibrary(const QString &aName)
{
    TKVTextLibrary lib;
    EXPECT_TRUE(lib.Load(kvtest::SourceDir() + "resources/language/" + aName)) << aName.toStdString();
    return lib;
}

QString ProjectText(const TKVTextLibrary &aLib, int aOffset, int aNumber)
{
    return aLib.Text(quint32(aOffset + aNumber), 32768);
}

QString InstalledTemplate(const QString &aLangCode)
{
    const TKVTextLibrary messages = SourceLibrary("KV_Language_" + aLangCode + ".kvt");
    return kvtest::InstalledProgramDir() + messages.Text(30065, 32768);
}

namespace {

QString PythonWithOpenpyxl()
{
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

} // namespace

QByteArray RunPython(const QString &aScript, const QStringList &aArgs)
{
    static const QString python = PythonWithOpenpyxl();
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 with openpyxl is not installed (Debian package python3-openpyxl)";
        return {};
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.py"));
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

} // namespace kvtpl
