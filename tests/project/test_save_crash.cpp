// A save interrupted by the end of the process: a child process saves a
// large project again and again and is killed with SIGKILL at varying
// moments; every time the project file left behind opens and its checksum
// verifies.
#include "ProjectFileFixture.h"

#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "tests/support/KVDefinedTable.h"

#include <QCoreApplication>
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
    QRandomGenerator random(20261214);
    int lastRun = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        CopyExample(); // each run makes the example large once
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
        // Wait for the first complete save of this run, then let it go on
        // saving for a varying time: the kill falls anywhere in a save.
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains("saved 1\n") && child.state() == QProcess::Running && timer.elapsed() < 120000) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("saved 1\n")) << out.toStdString() << child.readAllStandardError().toStdString();
        if (round % 2 == 0) {
            // Every other run dies while the new version is being written:
            // as soon as its file appears beside the project file.
            timer.restart();
            while (!QFileInfo::exists(names.SavingFile) && child.state() == QProcess::Running &&
                   timer.elapsed() < 60000)
                child.waitForReadyRead(1);
            EXPECT_TRUE(QFileInfo::exists(names.SavingFile));
        } else {
            // The others at any moment of a save (one takes about 200 ms).
            child.waitForFinished(int(random.bounded(50, 1500)));
        }
        ASSERT_EQ(child.state(), QProcess::Running) << "the child must still be saving";
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        lastRun = int(out.count("saved"));

        // What a crash leaves: the markers (the user removes them) and
        // perhaps the half-written new version beside the project file.
        QFile::remove(names.LockFile);
        QFile::remove(names.OwnerFile);
        ASSERT_TRUE(QFileInfo::exists(file)) << "the project file is never missing";

        TScriptedDialogs dialogs;
        Open(file);
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
        ASSERT_TRUE(gProject().IsOpen());
        EXPECT_FALSE(gProject().FatalProjectClosePending());
        EXPECT_TRUE(Cell("measures", QStringLiteral("R1"), "FColName").startsWith(QStringLiteral("Lauf ")));
        EXPECT_FALSE(Cell("measures", QStringLiteral("R4005"), "FColName").isEmpty());
        gProject().Discard();
    }
    EXPECT_GE(lastRun, 1);
}

} // namespace
