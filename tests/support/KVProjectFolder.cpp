/*
 * Helpers for tests that open projects in a main window. CopyShippedProject copies the shipped
 * workbook named by a message text from the installed tree into a folder, adds the owner write bit
 * and creates empty KALVORA.ini and KALVORA_FB.ini beside it if they are absent. EndMainWindowTest
 * discards an open project under a silent script, frees the window and resets the project state,
 * project texts and language offset.
 */
#include "tests/support/KVProjectFolder.h"

#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FKALVORAMain.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace kvtest {

QString CopyShippedProject(int aNameMessage, const QString &aFolder, const QString &aName)
{
    const QString source = InstalledProgramDir() + gLoadMessage(aNameMessage, 30000);
    const QString target = aFolder + QLatin1Char('/') + aName;
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
    for (const char *f : {"KALVORA.ini", "KALVORA_FB.ini"}) {
        QFile file(aFolder + QLatin1Char('/') + QString::fromLatin1(f));
        // An existing settings file is left as it is; only an absent one is created empty.
        if (!file.exists()) {
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    return target;
}

void EndMainWindowTest(std::unique_ptr<TfrmKALVORAMain> &aMain)
{
    if (gProject().IsOpen() && !gProject().FatalProjectClosePending()) {
        TScriptedDialogs quiet;
        gProject().Discard();
    }
    // Pending events run before the window is freed.
    QCoreApplication::processEvents();
    aMain.reset();
    gProject().State() = TKVProjectState();
    gUnloadProjectTextLibrary();
    gSetProjectLanguageOffset(-1);
}

} // namespace kvtest
