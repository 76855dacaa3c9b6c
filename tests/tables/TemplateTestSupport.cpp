/*
 * Helpers for template tests. They load text libraries from the source tree and look up a project
 * text by adding a language offset to its number. They build the installed template path from
 * message 30065 of the language library, and pass Python runs on to the test environment.
 */
#include "TemplateTestSupport.h"

#include "tests/support/KVPython.h"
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
    // The offset and the number are added: offset 20000 with number 5 reads text 20005.
    return aLib.Text(quint32(aOffset + aNumber), 32768);
}

QString InstalledTemplate(const QString &aLangCode)
{
    const TKVTextLibrary messages = SourceLibrary("KV_Language_" + aLangCode + ".kvt");
    return kvtest::InstalledProgramDir() + messages.Text(30065, 32768);
}

QByteArray RunPython(const QString &aScript, const QStringList &aArgs)
{
    return kvtest::RunPythonWithOpenpyxl(aScript, aArgs);
}

} // namespace kvtpl
