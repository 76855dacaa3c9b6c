// The code visualisation button on a project opened through the project
// object: a stand-in program in a program folder of the test's own records
// the arguments it gets, so what would run, with which arguments, after which
// question and save, is read back from files.
#include "tests/tables/ProjectTablesSupport.h"

#include "src/common/KVGlobalFunc.h"
#include "src/logic/CodeVisualisation.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "src/settings/KVMessages.h"
#include "src/tables/FMeasures.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A name a shell would take apart: quotes, a command separator, a command
// substitution and a background operator.
const QString cHostileName = QStringLiteral("a \"b\"; $(touch x) & c.xlsx");

class CodeVisualisation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FProjectDir.isValid());
        ASSERT_TRUE(FProgramDir.isValid());
        FFile = FProjectDir.filePath(cHostileName);
        gCopyTemplate("DE", FFile);
        // An empty settings file, so that saving asks nothing about it.
        QFile ini(FProjectDir.filePath(QStringLiteral("KALVORA.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.close();
        FOpened = std::make_unique<TOpenedProject>(FFile);
        ASSERT_TRUE(FOpened->OpenAll());
        // The program runs from a folder of its own with the shipped texts;
        // the current folder is another one.
        ASSERT_TRUE(QFile::link(kvtest::InstalledProgramDir() + QStringLiteral("language"),
                                FProgramDir.filePath(QStringLiteral("language"))));
        gSetProgramFolder(FProgramDir.path());
        ASSERT_NE(QDir::current().absolutePath(), QDir(FProgramDir.path()).absolutePath());
        // A change the user made, waiting to be saved.
        TfrmMeasures &measures = FOpened->Table<TfrmMeasures>();
        ASSERT_TRUE(measures.IsANr(measures.FRowFirstX));
        measures.SetCell(measures.FColName, measures.FRowFirstX, QStringLiteral("vor der Visualisierung"));
        ASSERT_TRUE(gIsAnyGridChanged());
        FOriginal = ReadAll(FFile);
    }
    void TearDown() override
    {
        FOpened.reset();
        gProject().State() = TKVProjectState();
    }

    static void LogIn(int aRole)
    {
        gProject().State().LoggedIn = true;
        gProject().State().CurrentRole = aRole;
    }
    // The stand-in: writes the number of its arguments and then each on a
    // line of its own, and makes the record appear in one rename.
    void InstallStandIn(const QByteArray &aContent = {}) const
    {
        ASSERT_TRUE(QDir(FProgramDir.path()).mkpath(QStringLiteral("grafolux")));
        QFile f(gCodeVisualisationProgram());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aContent.isEmpty() ? QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.part' && "
                                                    "mv '%1.part' '%1'\n")
                                         .arg(Record())
                                         .toUtf8()
                                   : aContent);
        f.close();
        if (aContent.isEmpty())
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString Record() const { return FProgramDir.filePath(QStringLiteral("args.txt")); }
    // What the stand-in recorded, once it has run (bounded wait).
    std::string Recorded() const
    {
        if (!QTest::qWaitFor([this] { return QFile::exists(Record()); }, 10000))
            return "<the program did not run>";
        return ReadAll(Record()).toStdString();
    }
    // The record of exactly two arguments: the project file's full name and
    // its name, each as it is.
    std::string TwoUnchangedArguments() const
    {
        return (QStringLiteral("2\n") + QDir::toNativeSeparators(FFile) + QLatin1Char('\n') + cHostileName +
                QLatin1Char('\n'))
            .toStdString();
    }
    static QByteArray ReadAll(const QString &aFile)
    {
        QFile f(aFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Saved: the project file changed, the previous one became the backup and
    // no table keeps its changed mark.
    void ExpectSaved() const
    {
        EXPECT_NE(ReadAll(FFile), FOriginal);
        EXPECT_EQ(ReadAll(gProjectFileNames(FFile).BackupFile), FOriginal);
        EXPECT_FALSE(gIsAnyGridChanged());
    }
    void ExpectNotSaved() const
    {
        EXPECT_EQ(ReadAll(FFile), FOriginal);
        EXPECT_FALSE(QFile::exists(gProjectFileNames(FFile).BackupFile));
        EXPECT_TRUE(gIsAnyGridChanged());
    }
    // The program was not started (its record would be there by now: the
    // decision to start is taken before the call returns, and nothing else
    // started it).
    void ExpectNotStarted() const { EXPECT_FALSE(QFile::exists(Record())); }
    static void ExpectTheQuestion(const TMessageDlgRequest &aBox)
    {
        EXPECT_EQ(aBox.Type, mtConfirmation);
        EXPECT_EQ(aBox.Text, gLoadMessage(29906, 0));
        EXPECT_EQ(aBox.Buttons, (QList<TMsgDlgBtn>{mbOK, mbAbort}));
        EXPECT_EQ(aBox.DefaultButton, mbAbort);
    }

    QTemporaryDir FProjectDir, FProgramDir;
    QString FFile;
    QByteArray FOriginal;
    std::unique_ptr<TOpenedProject> FOpened;
};

TEST_F(CodeVisualisation, OkSavesAndStartsTheProgramWithTwoUnchangedArgumentsThatNoShellReads)
{
    LogIn(1);
    InstallStandIn();
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    ASSERT_TRUE(gStartCodeVisualisation(nullptr));
    ASSERT_EQ(dialogs.Shown().size(), 1);
    ExpectTheQuestion(dialogs.Shown()[0]);
    ExpectSaved();

    EXPECT_EQ(Recorded(), TwoUnchangedArguments());
    // Nothing of the name was run: no "x" in any folder a shell could have
    // worked in.
    for (const QString &dir : {FProjectDir.path(), FProgramDir.path(), QDir::currentPath()}) {
        QDirIterator it(dir, {QStringLiteral("x")}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
    }
}

TEST_F(CodeVisualisation, AbortAndAFailedSaveStartNothing)
{
    LogIn(1);
    InstallStandIn();
    {
        SCOPED_TRACE("Abort");
        TScriptedDialogs dialogs;
        dialogs.Answer(mrAbort);
        EXPECT_FALSE(gStartCodeVisualisation(nullptr));
        ASSERT_EQ(dialogs.Shown().size(), 1);
        ExpectTheQuestion(dialogs.Shown()[0]);
        ExpectNotSaved();
        ExpectNotStarted();
    }
    {
        SCOPED_TRACE("the save fails");
        // The folder refuses the new file: its name is taken by a folder.
        const QString saving = gProjectFileNames(FFile).SavingFile;
        ASSERT_TRUE(QDir().mkdir(saving));
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk).Answer(mrOk);
        EXPECT_FALSE(gStartCodeVisualisation(nullptr));
        ASSERT_EQ(dialogs.Shown().size(), 2);
        ExpectTheQuestion(dialogs.Shown()[0]);
        EXPECT_EQ(dialogs.Shown()[1].Text, gLoadMessage(53, 30000, {QDir::toNativeSeparators(FFile)}));
        ExpectNotSaved();
        ExpectNotStarted();
        ASSERT_TRUE(QDir().rmdir(saving));
    }
}

TEST_F(CodeVisualisation, WhoCannotChangeTheProjectIsNotAskedAndNothingIsSaved)
{
    InstallStandIn();
    const struct {
        const char *Case;
        bool LoggedIn;
        int Role;
        bool ReadOnly;
    } cases[] = {
        {"nobody logged in", false, 8, false},
        {"read mode", true, 8, false},
        {"project opened read-only", true, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        QFile::remove(Record());
        gProject().State().LoggedIn = c.LoggedIn;
        gProject().State().CurrentRole = c.Role;
        gProject().State().ReadOnlyMode = c.ReadOnly;
        TScriptedDialogs dialogs; // no box
        ASSERT_TRUE(gStartCodeVisualisation(nullptr));
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        EXPECT_EQ(Recorded(), TwoUnchangedArguments());
        ExpectNotSaved();
    }
}

TEST_F(CodeVisualisation, AProgramThatCannotStartIsNamedInError4025BeforeAnythingIsAskedOrSaved)
{
    LogIn(1);
    const QString program = QDir::toNativeSeparators(gCodeVisualisationProgram());
    ASSERT_EQ(QDir::fromNativeSeparators(program), FProgramDir.path() + QStringLiteral("/grafolux/Grafolux"));
    const struct {
        const char *Case;
        QByteArray Content; // empty: no file at all
        const char *Reason;
    } cases[] = {
        {"missing", {}, "The file does not exist."},
        {"not executable", "#!/bin/sh\ntouch x\n", "The file is not an executable program."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        if (!c.Content.isEmpty())
            InstallStandIn(c.Content);
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        EXPECT_FALSE(gStartCodeVisualisation(nullptr));
        ASSERT_EQ(dialogs.Shown().size(), 1);
        EXPECT_EQ(dialogs.Shown()[0].Type, mtError);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(4025, 30000, {program, QString::fromLatin1(c.Reason)}));
        EXPECT_TRUE(dialogs.OnlyText().contains(program));
        ExpectNotSaved();
    }
}

} // namespace
