// A project folder from someone else: links planted under the names a save
// writes, the settings and module library files, and the permissions the
// project file had. Each case builds its folder in a temporary directory and
// checks that nothing outside the project was touched.
#include "ProjectFileFixture.h"

#include "src/common/KVFileReplace.h"
#include "src/engineering/ModuleLibraryFile.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QByteArray cPrivate = "the user's own private file\n";

// A file outside the project folder that a planted link points at.
struct TOutside {
    QTemporaryDir Dir;
    QString File = Dir.filePath(QStringLiteral("private.txt"));
    void Create() const
    {
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cPrivate);
    }
    QByteArray Content() const
    {
        QFile f(File);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

mode_t ModeOf(const QString &aFile)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(aFile).constData(), &st), 0);
    return st.st_mode;
}

class HostileFolder : public ProjectFileTest {};

} // namespace

// The save's own names, each with a link planted under it, to a file of the
// user (existing) and to where one could be created (dangling): the save
// writes a new file of its own, the link's target stays as it was, and P is
// a regular file afterwards.
TEST_F(HostileFolder, ASaveNeverWritesThroughAPlantedLink)
{
    struct TCase {
        const char *Planted;
        bool TargetExists;
    };
    for (const TCase c : {TCase{"saving", true}, TCase{"saving", false}, TCase{"backupnew", true},
                          TCase{"backupnew", false}, TCase{"backup", true}, TCase{"unfinished-ini", true}}) {
        SCOPED_TRACE(std::string(c.Planted) + (c.TargetExists ? " existing" : " dangling"));
        TScriptedDialogs dialogs;
        const QString file = OpenExampleAsProjectLeader();
        const TKVProjectFileNames names = gProjectFileNames(file);
        TOutside outside;
        if (c.TargetExists)
            outside.Create();
        const QString planted = QLatin1String(c.Planted) == QLatin1String("saving")      ? names.SavingFile
                                : QLatin1String(c.Planted) == QLatin1String("backupnew") ? names.NewBackupFile
                                : QLatin1String(c.Planted) == QLatin1String("backup")    ? names.BackupFile
                                                                                          : Path(QStringLiteral("KALVORA.ini.$saving-0badf00d"));
        QFile::remove(planted);
        ASSERT_TRUE(QFile::link(outside.File, planted));

        SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("neue Fassung"));
        ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));

        EXPECT_EQ(outside.Content(), c.TargetExists ? cPrivate : QByteArray("<missing>"));
        EXPECT_TRUE(S_ISREG(ModeOf(file))) << "P must not become the planted link";
        EXPECT_TRUE(ReadAll(file).startsWith("PK"));
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        ASSERT_TRUE(Triggered("actFileClose"));
    }
}

// The new project file is readable by exactly those who could read the old
// one, whatever the saver's umask.
TEST_F(HostileFolder, ASaveKeepsThePermissionsOfTheProjectFile)
{
    for (const mode_t umaskUsed : {mode_t(022), mode_t(077)}) {
        const mode_t before = ::umask(umaskUsed);
        const auto restore = qScopeGuard([before] { ::umask(before); });
        for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
            SCOPED_TRACE(QStringLiteral("umask %1, mode %2").arg(umaskUsed, 3, 8, QLatin1Char('0')).arg(mode, 4, 8, QLatin1Char('0')).toStdString());
            TScriptedDialogs dialogs;
            const QString file = OpenExampleAsProjectLeader();
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
            SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("neue Fassung"));
            ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
            EXPECT_EQ(ModeOf(file) & 07777, mode);
            EXPECT_EQ(ModeOf(gProjectFileNames(file).BackupFile) & 07777, mode) << "the backup is the old file";
            ASSERT_TRUE(Triggered("actFileClose"));
        }
    }
}

// The group of a group-shared file stays, where the user may give it.
TEST_F(HostileFolder, ASaveKeepsTheGroupOfTheProjectFileWhereItMay)
{
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    gid_t other = ::getegid();
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid())
            other = groups[i];
    if (other == ::getegid() && ::geteuid() != 0)
        GTEST_SKIP() << "the user belongs to one group only";
    if (::geteuid() == 0)
        other = ::getegid() == 0 ? 4242 : 0; // root may give any group
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), other), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("neue Fassung"));
    ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0664));
}

// KALVORA.ini and KALVORA_FB.ini planted as links out of the project folder
// (to a file of the user, and dangling): opening says so, naming the file,
// and neither the open nor the save reads or writes the link's target.
TEST_F(HostileFolder, SettingsAndLibraryLinksOutOfTheFolderAreRefused)
{
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "existing" : "dangling");
        const QString file = CopyExample();
        TOutside ini, library;
        if (targetExists) {
            ini.Create();
            library.Create();
        }
        QFile::remove(Path(QStringLiteral("KALVORA.ini")));
        QFile::remove(Path(QStringLiteral("KALVORA_FB.ini")));
        ASSERT_TRUE(QFile::link(ini.File, Path(QStringLiteral("KALVORA.ini"))));
        ASSERT_TRUE(QFile::link(library.File, Path(QStringLiteral("KALVORA_FB.ini"))));

        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk).Answer(mrOk);
        Open(file);
        LogInAsProjectLeader();
        const QString iniRefused = gLoadMessage(7470, 30000, {QDir::toNativeSeparators(Path(QStringLiteral("KALVORA.ini"))),
                                                             QDir::toNativeSeparators(ini.File),
                                                             QDir::toNativeSeparators(FDir.path())});
        ASSERT_GE(dialogs.Shown().size(), 2);
        EXPECT_EQ(dialogs.Shown().at(0).Text.toStdString(), iniRefused.toStdString());
        EXPECT_TRUE(dialogs.Shown().at(1).Text.contains(QDir::toNativeSeparators(Path(QStringLiteral("KALVORA_FB.ini")))))
            << dialogs.Shown().at(1).Text.toStdString();
        EXPECT_TRUE(gKVIniMgr().IsReadingError());

        TScriptedDialogs saving;
        saving.Answer(mrOk);
        SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("neue Fassung"));
        ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
        EXPECT_EQ(saving.OnlyText(), iniRefused);
        EXPECT_TRUE(gKVIniMgr().IsWriteError());
        EXPECT_EQ(ini.Content(), targetExists ? cPrivate : QByteArray("<missing>"));
        EXPECT_EQ(library.Content(), targetExists ? cPrivate : QByteArray("<missing>"));
        EXPECT_TRUE(QFileInfo(Path(QStringLiteral("KALVORA.ini"))).isSymLink()) << "the link stays for the user to see";

        // The module manager's write is refused the same way.
        EXPECT_THROW(gWriteModuleLibraryFile(Path(QStringLiteral("KALVORA_FB.ini")), {QStringLiteral("FB1; 1")}, QString()),
                     EKVError);
        EXPECT_EQ(library.Content(), targetExists ? cPrivate : QByteArray("<missing>"));
        ASSERT_TRUE(Triggered("actFileClose"));
    }
}

// A link the user made inside the project folder is followed: the file it
// names is read and written, the link stays.
TEST_F(HostileFolder, ALinkInsideTheFolderIsFollowed)
{
    const QString file = CopyExample();
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("config")));
    QFile::remove(Path(QStringLiteral("KALVORA.ini")));
    {
        QFile real(Path(QStringLiteral("config/KALVORA.ini")));
        ASSERT_TRUE(real.open(QIODevice::WriteOnly));
        real.write("[IOList]\nMaxLengthOfIOSymbol=12\n");
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("config/KALVORA.ini"), Path(QStringLiteral("KALVORA.ini"))));
    TScriptedDialogs dialogs;
    Open(file);
    LogInAsProjectLeader();
    EXPECT_FALSE(gKVIniMgr().IsReadingError());
    EXPECT_EQ(gKVIniMgr().MaxLengthOfIOSymbol(), 12);
    gKVIniMgr().SetMaxLengthOfIOSymbol(13);
    gKVIniMgr().WriteKVIniFile();
    EXPECT_FALSE(gKVIniMgr().IsWriteError());
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("KALVORA.ini"))).isSymLink());
    EXPECT_TRUE(ReadAll(Path(QStringLiteral("config/KALVORA.ini"))).contains("MaxLengthOfIOSymbol=13"));
    EXPECT_TRUE(dialogs.Shown().isEmpty());
}

// A named pipe under the settings or library name: the open goes on at
// once (a read would wait for a writer for ever) and names the file.
TEST_F(HostileFolder, APipeAsSettingsOrLibraryDoesNotHangTheOpen)
{
    const QString file = CopyExample();
    for (const char *name : {"KALVORA.ini", "KALVORA_FB.ini"}) {
        QFile::remove(Path(QLatin1String(name)));
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QLatin1String(name))).constData(), 0600), 0);
    }
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk).Answer(mrOk);
    Open(file);
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(dialogs.Shown().at(0).Text,
              gLoadMessage(7472, 30000, {QDir::toNativeSeparators(Path(QStringLiteral("KALVORA.ini")))}));
    EXPECT_TRUE(dialogs.Shown().at(1).Text.contains(
        gLoadMessage(7472, 30000, {QDir::toNativeSeparators(Path(QStringLiteral("KALVORA_FB.ini")))})))
        << dialogs.Shown().at(1).Text.toStdString();
    EXPECT_TRUE(gKVIniMgr().IsReadingError());
}

// The replacing write used for settings, library and restored files: a link
// under the name is replaced by the new file, its target stays as it was.
TEST(FileReplace, ALinkUnderTheNameIsReplacedNotFollowed)
{
    for (const bool targetExists : {true, false}) {
        QTemporaryDir folder;
        TOutside outside;
        if (targetExists)
            outside.Create();
        const QString name = folder.filePath(QStringLiteral("restored.xlsx"));
        ASSERT_TRUE(QFile::link(outside.File, name));
        QString reason;
        ASSERT_TRUE(gWriteFileReplacing(name, "new content", &reason)) << reason.toStdString();
        EXPECT_EQ(outside.Content(), targetExists ? cPrivate : QByteArray("<missing>"));
        EXPECT_TRUE(S_ISREG(ModeOf(name)));
        QFile written(name);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("new content"));
    }
}
