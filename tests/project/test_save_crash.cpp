// A save interrupted by the end of the process: a child process saves a
// large project again and again and is killed with SIGKILL at varying
// moments. While it saves, the project file and its backup are there at
// every moment the test looks; after the kill both open as projects whose
// checksum verifies, and the next save leaves nothing of the killed one
// behind. KV_SAVE_CRASH_ROUNDS sets the number of kills (8 by default).
#include "ProjectFileFixture.h"

#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "tests/support/KVDefinedTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char *const cLoopFileVariable = "KV_SAVE_LOOP_FILE";
constexpr int cLargeRows = 4000;

class SaveCrash : public ProjectFileTest {};

// The child: run only by the test below (it never ends by itself).
TEST_F(SaveCrash, DISABLED_SavesUntilKilled)
{
    const QString file = qEnvironmentVariable(cLoopFileVariable);
    ASSERT_FALSE(file.isEmpty());
    Open(file);
    ASSERT_TRUE(gProject().IsOpen());
    LogInAsProjectLeader();
    // A large project: thousands of measures with text that does not compress.
    TfrmDefinedTable *measures = Table("measures");
    const int last = measures->GetRowOfNr(QStringLiteral("R5"));
    measures->MyGridInsertRow(last + 1, cLargeRows);
    QRandomGenerator random(42);
    for (int i = 0; i < cLargeRows; ++i) {
        QString text;
        for (int k = 0; k < 12; ++k)
            text += QString::number(random.generate64(), 36) + QLatin1Char(' ');
        measures->SetCellNoChange(measures->FColNr, last + 1 + i, QStringLiteral("R%1").arg(6 + i));
        measures->SetCellNoChange(measures->FColName, last + 1 + i, text);
    }
    for (int n = 1;; ++n) {
        SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("Lauf %1").arg(n));
        ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
}

TEST_F(SaveCrash, KilledDuringSavesLeavesAProjectThatOpensAndVerifiesEveryTime)
{
    const QString file = Path(QStringLiteral("Presse.xlsx"));
    const TKVProjectFileNames names = gProjectFileNames(file);
    const int rounds = qEnvironmentVariableIsSet("KV_SAVE_CRASH_ROUNDS")
                           ? qEnvironmentVariableIntValue("KV_SAVE_CRASH_ROUNDS")
                           : 8;
    QRandomGenerator random(20261214);
    int lastRun = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        CopyExample(); // each run makes the example large once
        QFile::remove(names.BackupFile);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(cLoopFileVariable), file);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=SaveCrash.DISABLED_SavesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(30000));
        // Wait for the first complete save of this run: from then on a
        // backup exists.
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains("saved 1\n") && child.state() == QProcess::Running && timer.elapsed() < 120000) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("saved 1\n")) << out.toStdString() << child.readAllStandardError().toStdString();

        // Let it go on saving and look at the folder all the time, as fast
        // as the file system answers: the project file and its backup are
        // there at every look. Every other run dies while the new version is
        // being written (as soon as its file appears beside the project
        // file), the others at any moment of a save (one takes about 200 ms).
        const bool whileWriting = round % 2 == 0;
        const qint64 killAfter = whileWriting ? 60000 : random.bounded(50, 1500);
        int looks = 0, projectMissing = 0, backupMissing = 0;
        timer.restart();
        while (timer.elapsed() < killAfter && !(whileWriting && QFileInfo::exists(names.SavingFile))) {
            ++looks;
            projectMissing += QFileInfo::exists(file) ? 0 : 1;
            backupMissing += QFileInfo::exists(names.BackupFile) ? 0 : 1;
        }
        EXPECT_TRUE(!whileWriting || QFileInfo::exists(names.SavingFile));
        ASSERT_EQ(child.state(), QProcess::Running) << "the child must still be saving";
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        lastRun = int(out.count("saved"));
        EXPECT_EQ(projectMissing, 0) << "of " << looks << " looks";
        EXPECT_EQ(backupMissing, 0) << "of " << looks << " looks";

        // What a crash leaves: the markers (the user removes them) and
        // perhaps the half-written new version beside the project file.
        QFile::remove(names.LockFile);
        QFile::remove(names.OwnerFile);
        ASSERT_TRUE(QFileInfo::exists(file)) << "the project file is never missing";
        ASSERT_TRUE(QFileInfo::exists(names.BackupFile)) << "the backup is never missing";

        // The backup is a whole project: the user renames it and opens it.
        const QString backup = Path(QStringLiteral("Sicherung.xlsx"));
        ASSERT_TRUE(QFile::copy(names.BackupFile, backup));
        {
            TScriptedDialogs dialogs;
            Open(backup);
            EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
            EXPECT_TRUE(gProject().IsOpen());
            EXPECT_FALSE(gProject().FatalProjectClosePending());
            EXPECT_FALSE(Cell("measures", QStringLiteral("R1"), "FColName").isEmpty());
            gProject().Discard();
        }
        ASSERT_TRUE(QFile::remove(backup));

        TScriptedDialogs dialogs;
        Open(file);
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
        ASSERT_TRUE(gProject().IsOpen());
        EXPECT_FALSE(gProject().FatalProjectClosePending());
        EXPECT_TRUE(Cell("measures", QStringLiteral("R1"), "FColName").startsWith(QStringLiteral("Lauf ")));
        EXPECT_FALSE(Cell("measures", QStringLiteral("R4005"), "FColName").isEmpty());
        // The next save leaves nothing of the killed one behind: no new
        // version, backup or settings file that never took its name.
        LogInAsProjectLeader();
        EXPECT_TRUE(FMain->SaveAllTablesToXLSFile(false));
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(' ')),
                  QStringLiteral("KALVORA.ini KALVORA_FB.ini Presse.$xlsx.backup Presse.$xlsx.open Presse.xlsx "
                                 "~$Presse.xlsx"));
        gProject().Discard();
    }
    EXPECT_GE(lastRun, 1);
}

} // namespace
