#pragma once

#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVLibraryNames.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// An empty program folder of the test's own (with its "language" folder)
// that the program runs from while the object lives; tests put exactly the
// installation files they need into it. Afterwards the catalog is reset.
class TTempProgram {
public:
    TTempProgram()
    {
        EXPECT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkpath(QStringLiteral("language"));
        gSetProgramFolder(FDir.path());
        gUnloadLibraries();
    }
    ~TTempProgram()
    {
        gUnloadLibraries();
        gUnloadProjectTextLibrary();
        gSetProjectLanguageOffset(-1);
        gSetMessageLibraryName(gDefaultMessageLibraryName());
        gSetProgramFolder(QString());
    }
    TTempProgram(const TTempProgram &) = delete;
    TTempProgram &operator=(const TTempProgram &) = delete;

    // Writes a file below the program folder (path relative, '/' separated).
    void Write(const QString &aRelative, const QByteArray &aBytes = "KVTEXTTABLE 1\n")
    {
        QFile f(FDir.path() + QLatin1Char('/') + aRelative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << aRelative.toStdString();
        f.write(aBytes);
    }

private:
    QTemporaryDir FDir;
};
