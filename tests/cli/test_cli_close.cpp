// The checker run in-process, where a test can stand between its steps: a
// renewal whose lock file stays behind says so instead of reporting success.
#include "src/cli/KVProjectCheck.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "src/settings/KVMessages.h"
#include "src/tables/KVTableWindows.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVProjectFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CliClose, ALockFileLeftBehindByARenewalIsReported)
{
    TInstalledProgram program;
    gRegisterTableWindows();
    // The project texts (sheet names, column titles), as the checker loads them.
    ASSERT_TRUE(gLoadProjectTextLibrary());
    QTemporaryDir dir;
    const QString file = kvtest::CopyShippedProject(64, dir.path(), QStringLiteral("Press.xlsx"));
    const QString lock = gProjectFileNames(file).LockFile;
    // Something holds on to the lock file: it is there again once the
    // project has deleted it.
    const QMetaObject::Connection keep = QObject::connect(&gProject(), &TKVProject::Discarded, [&lock] {
        QFile again(lock);
        again.open(QIODevice::WriteOnly);
    });
    const TKVChecksumResult result = gUpdateProjectChecksum(file);
    QObject::disconnect(keep);
    EXPECT_TRUE(result.Opened) << result.FailureReason.toStdString();
    EXPECT_TRUE(result.CloseFailure.contains(QDir::toNativeSeparators(lock))) << result.CloseFailure.toStdString();
    EXPECT_TRUE(QFileInfo::exists(lock));
    EXPECT_FALSE(result.Computed.isEmpty()) << "the renewal itself was made";
    // Without such a hold nothing stays and nothing is reported: the runs
    // of the program (one project per process) in CliTest show it.
}
