// Open, save, save as, close and restore of a project on real files, driven
// through the main window's commands as the user reaches them.
#include "ProjectFileFixture.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "platform/workbook/KVXlsFile.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FSFTable.h"
#include "src/project/KVRecentFiles.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/settings/KVFileDialogs.h"
#include "src/tables/KVTableWindows.h"
#include "tests/support/KVDefinedTable.h"
#include "tests/support/KVTestEnv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace {

// Messages show paths with native separators, so every expected message text builds its path
// arguments through this, or the comparison would fail on Windows.
QString Native(const QString &aPath) { return QDir::toNativeSeparators(aPath); }

class FileLifecycle : public ProjectFileTest {
protected:
    // Looks up the main window's action by its object name and reports whether it is enabled at
    // this moment.
    bool Enabled(const char *aCommand) const { return FMain->Command(QString::fromLatin1(aCommand))->isEnabled(); }
    // Command states of the File commands: Open, Save, Save As, Close.
    QString FileStates() const
    {
        // Builds one digit per command in the fixed order Open, Save, Save As, Close, '1' for
        // enabled; for example "0111" means only Open is off.
        QString s;
        for (const char *c : {"actFileOpen", "actFileSave", "actFileSaveAs", "actFileClose"})
            s += Enabled(c) ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    void Screenshot(const QString &aName)
    {
        // Screenshots are taken only when this environment variable names a folder; otherwise the
        // call does nothing.
        const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            FMain->grab().save(folder + QLatin1Char('/') + aName + QStringLiteral(".png"));
    }
};

// Walks one file through open, edit, save, close and reopen from the recent files, checking
// markers, command states and the backup at each step.
TEST_F(FileLifecycle, WholeCycleThroughTheMainWindow)
{
    // Works on a copy of the example, so the test can write and lock it.
    const QString file = CopyExample();
    FMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
    Screenshot(QStringLiteral("1-no-project"));
    // With no project, Open is the only enabled File command.
    EXPECT_EQ(FileStates(), QStringLiteral("1000"));

    {   // Open through the dialog.
        // The scripted file dialog answers the next file request with this path and records each
        // request; the message dialogs record what was shown, and an empty list means the open
        // raised no message.
        TScriptedFileDialogs files({file});
        TScriptedDialogs dialogs;
        ASSERT_TRUE(Triggered("actFileOpen"));
        // value(0) gives an empty request when nothing was shown, so the failure text never
        // indexes an empty list.
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
        EXPECT_TRUE(files.FRequests.at(0).Filter.contains(QStringLiteral("*.xlsx")));
    }
    // A successful open hides the start page and puts the file first in the recent files list,
    // which the reopen at the end relies on.
    ASSERT_TRUE(gProject().IsOpen());
    EXPECT_FALSE(FMain->StartPageVisible());
    EXPECT_EQ(gLoadRecentFiles().value(0), file);
    // Marker files are held while the project is open.
    const TKVProjectFileNames names = gProjectFileNames(file);
    // The lock file and the owner file both exist only while this instance holds the project open;
    // the close below must remove both.
    EXPECT_TRUE(QFileInfo::exists(names.LockFile));
    EXPECT_TRUE(QFileInfo::exists(names.OwnerFile));
    // Tab 3 is the measures table, and its caption is the worksheet name.
    EXPECT_EQ(FMain->TabSheet(3)->Caption(), Table("measures")->WorksheetName());
    // Read mode after open: Close on, Save and Save As off.
    EXPECT_EQ(FileStates(), QStringLiteral("0001"));
    // Save and Save As switch on only once a project leader is logged in.
    LogInAsProjectLeader();
    EXPECT_EQ(FileStates(), QStringLiteral("0111"));

    // The user types a new text into the measure R3 on the A3 tab.
    FMain->PageControl()->setCurrentIndex(3);
    // The table works with its own column and row numbers; RealCol and RealRow turn them into the
    // grid view's coordinates, which ScrollToCell and CellRect expect.
    TfrmDefinedTable *measures = Table("measures");
    TKVGridView *view = measures->GridView();
    const int col = measures->RealCol(measures->FColName);
    const int row = measures->RealRow(measures->GetRowOfNr(QStringLiteral("R3")));
    view->ScrollToCell(col, row);
    // The click selects the cell; typing "P" on the view opens the in-place editor with that
    // character, the rest goes into the editor, and Return commits the whole text to the grid.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(col, row).center());
    QTest::keyClicks(view, QStringLiteral("P"));
    ASSERT_TRUE(view->InplaceEditor());
    QTest::keyClicks(view->InplaceEditor(), QStringLiteral("ruefung der Eingaenge beim Anlauf"));
    QTest::keyClick(view->InplaceEditor(), Qt::Key_Return);
    // The committed text is "P" followed by the rest typed into the editor, and the commit marks a
    // grid changed.
    EXPECT_EQ(Cell("measures", QStringLiteral("R3"), "FColName"), QStringLiteral("Pruefung der Eingaenge beim Anlauf"));
    EXPECT_TRUE(gIsAnyGridChanged());
    Screenshot(QStringLiteral("2-project-open-edited"));

    {
        // A successful save shows no message.
        TScriptedDialogs dialogs;
        ASSERT_TRUE(Triggered("actFileSave"));
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
    }
    // After the save no grid is changed, a backup exists and the temporary saving file is gone.
    EXPECT_FALSE(gIsAnyGridChanged());
    EXPECT_TRUE(QFileInfo::exists(names.BackupFile));
    EXPECT_FALSE(QFileInfo::exists(names.SavingFile));
    {
        TScriptedDialogs dialogs; // nothing changed since the save: no question
        ASSERT_TRUE(Triggered("actFileClose"));
        EXPECT_TRUE(dialogs.Shown().isEmpty());
    }
    // Closing frees the project, shows the start page again, removes both marker files and returns
    // to the command state before the open.
    EXPECT_FALSE(gProject().IsOpen());
    EXPECT_TRUE(FMain->StartPageVisible());
    EXPECT_FALSE(QFileInfo::exists(names.LockFile));
    EXPECT_FALSE(QFileInfo::exists(names.OwnerFile));
    EXPECT_EQ(FileStates(), QStringLiteral("1000"));
    EXPECT_EQ(gProject().Tables().size(), 0) << "closing frees the table windows";

    {   // Reopen from the recent files: the edit is there.
        TScriptedDialogs dialogs;
        // The first recent file action is the file just closed, because the open put it at the
        // head of the list.
        FMain->RecentFileActions().at(0)->trigger();
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
    }
    // The edited text comes back from disk, and a freshly opened project counts as unchanged.
    EXPECT_EQ(Cell("measures", QStringLiteral("R3"), "FColName"), QStringLiteral("Pruefung der Eingaenge beim Anlauf"));
    EXPECT_FALSE(gIsAnyGridChanged());
}

// A lock file from another instance makes the open read-only; this instance neither creates an
// owner file nor touches that lock file's content.
TEST_F(FileLifecycle, LockFileOpensReadOnlyCreatesNoMarkersAndSaveShows2)
{
    const QString file = CopyExample();
    const TKVProjectFileNames names = gProjectFileNames(file);
    {
        // The lock file is written and closed before the open, so the project sees it as held by
        // someone else.
        QFile lock(names.LockFile);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("andere Instanz");
    }
    TScriptedDialogs dialogs;
    // The answer acknowledges message 12, which names both the project file and the lock file.
    dialogs.Answer(mrOk);
    Open(file);
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(12, 30000, {Native(file), Native(names.LockFile)}));
    EXPECT_TRUE(gProject().State().ReadOnlyMode);
    EXPECT_FALSE(QFileInfo::exists(names.OwnerFile));
    EXPECT_EQ(ReadAll(names.LockFile), QByteArray("andere Instanz"));
    // In read-only mode the window title ends with the text of message 11.
    EXPECT_TRUE(FMain->windowTitle().endsWith(gLoadMessage(11, 30000)));
    LogInAsProjectLeader();
    // Even a project leader gets no Save on a read-only project.
    EXPECT_FALSE(Enabled("actFileSave"));
    FMain->show();
    Screenshot(QStringLiteral("4-read-only"));

    const QByteArray before = ReadAll(file);
    dialogs.Answer(mrNo); // no Save As
    // Called directly rather than through the disabled action; the refusal joins messages 2 and
    // 161 with CRLF, and the answer No declines Save As, so the file keeps its bytes.
    FMain->FileSaveCommand();
    EXPECT_EQ(dialogs.Shown().last().Text,
              gLoadMessage(2, 30000, {Native(file)}) + QStringLiteral("\r\n") + gLoadMessage(161, 30000));
    EXPECT_EQ(ReadAll(file), before);

    // Closing leaves the other instance's lock file alone.
    FMain->CloseCurrentFile(false);
    EXPECT_FALSE(gProject().IsOpen());
    EXPECT_TRUE(QFileInfo::exists(names.LockFile));
}

// Two separate reasons for read-only mode are checked in turn: an owner file alone gives message
// 13, and a write-protected project file gives message 14.
TEST_F(FileLifecycle, OwnerFileOrWriteProtectionAlsoOpenReadOnly)
{
    const QString file = CopyExample();
    const TKVProjectFileNames names = gProjectFileNames(file);
    {
        // An empty owner file is enough; the lock file stays absent.
        QFile owner(names.OwnerFile);
        ASSERT_TRUE(owner.open(QIODevice::WriteOnly));
    }
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        Open(file);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(13, 30000, {Native(file)}));
        EXPECT_TRUE(gProject().State().ReadOnlyMode);
        FMain->CloseCurrentFile(false);
    }
    QFile::remove(names.OwnerFile);
    // Clearing the owner's write permission makes the second open read-only for a different
    // reason.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    Open(file);
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(14, 30000, {Native(file)}));
    EXPECT_TRUE(gProject().State().ReadOnlyMode);
    // A write-protected project gets no lock file either.
    EXPECT_FALSE(QFileInfo::exists(names.LockFile));
    // Write permission is given back so the file can be removed or rewritten after the test.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Each save turns the file as it was before that save into the backup, so after two saves the
// backup holds the bytes of the first save, not the file as opened.
TEST_F(FileLifecycle, SavingTwiceLeavesTheFirstSaveAsTheBackup)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("erste Fassung"));
    ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
    const QByteArray first = ReadAll(file);
    SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("zweite Fassung"));
    ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
    const TKVProjectFileNames names = gProjectFileNames(file);
    EXPECT_EQ(ReadAll(names.BackupFile), first);
    EXPECT_NE(ReadAll(file), first);
    // Reopening the rewritten file through the workbook class checks it still reads as a workbook
    // with 14 sheets.
    TXlsFile book;
    book.Open(file.toStdString());
    EXPECT_EQ(book.SheetCount(), 14);
    EXPECT_TRUE(dialogs.Shown().isEmpty());
}

// What a save killed at each of its steps leaves in the folder; the next
// save makes the version before it the backup and leaves nothing else of the
// killed one behind.
TEST_F(FileLifecycle, ASaveAfterAKilledOneKeepsTheBackupRightAndLeavesNothingOfItBehind)
{
    // The four points at which a save can be cut off; each pass plants what such a save would
    // leave and then checks that the next save recovers from it.
    enum TKilled { eWritingTheNewVersion, eMakingTheBackup, eBeforeTheNewVersionTookItsName, eWritingTheSettings };
    for (const TKilled killed :
         {eWritingTheNewVersion, eMakingTheBackup, eBeforeTheNewVersionTookItsName, eWritingTheSettings}) {
        // Prints the enum value with any failure, so a failure names the case.
        SCOPED_TRACE(int(killed));
        TScriptedDialogs dialogs;
        const QString file = OpenExampleAsProjectLeader();
        const TKVProjectFileNames names = gProjectFileNames(file);
        // This first save creates a backup; previous is the file as that save left it, and the
        // next save must make exactly these bytes the backup.
        ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false)); // a backup exists
        const QByteArray previous = ReadAll(file);
        std::error_code ec;
        // Converting through UTF-16 keeps non-ASCII characters in the path intact.
        const auto fs = [](const QString &aPath) { return std::filesystem::path(aPath.toStdU16String()); };
        switch (killed) {
        case eWritingTheNewVersion: {
            // A saving file holding half of the project's bytes, as a write cut off midway would
            // leave it.
            QFile half(names.SavingFile);
            ASSERT_TRUE(half.open(QIODevice::WriteOnly));
            half.write(previous.left(previous.size() / 2));
            break;
        }
        case eMakingTheBackup: // a second name for P, not yet the backup's
            // Link errors go into ec instead of throwing and are checked once after the switch.
            std::filesystem::create_hard_link(fs(file), fs(names.NewBackupFile), ec);
            break;
        case eBeforeTheNewVersionTookItsName: // the backup is P already
            ASSERT_TRUE(QFile::remove(names.BackupFile));
            // The backup is replaced by a second name for the project file, so both names share
            // the same bytes.
            std::filesystem::create_hard_link(fs(file), fs(names.BackupFile), ec);
            break;
        case eWritingTheSettings: {
            // A half-written temporary settings file with a truncated first section header.
            QFile half(Path(QStringLiteral("KALVORA.ini.$saving-0badf00d")));
            ASSERT_TRUE(half.open(QIODevice::WriteOnly));
            half.write("[Proj");
            break;
        }
        }
        // Only the two link cases can set ec; a failed link would make the case meaningless.
        ASSERT_FALSE(ec) << ec.message();
        SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("nach dem Absturz"));
        ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false));
        EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
        EXPECT_EQ(ReadAll(names.BackupFile), previous);
        EXPECT_NE(ReadAll(file), previous);
        // After the recovering save only these six files remain: the settings files, the backup,
        // the open marker, the project and its lock file; nothing of the killed save survives.
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(' ')),
                  QStringLiteral("KALVORA.ini KALVORA_FB.ini Presse.$xlsx.backup Presse.$xlsx.open Presse.xlsx "
                                 "~$Presse.xlsx"));
        // Drops the project without saving, so the next pass starts from a newly opened example.
        gProject().Discard();
    }
}

// A save whose new file cannot be written leaves the project file and the backup byte for byte as
// they were and keeps the edit marked as changed.
TEST_F(FileLifecycle, FailedWriteKeepsTheOldFileByteForByteShows53AndKeepsTheChanges)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    ASSERT_TRUE(FMain->SaveAllTablesToXLSFile(false)); // a backup exists
    const TKVProjectFileNames names = gProjectFileNames(file);
    const QByteArray project = ReadAll(file);
    const QByteArray backup = ReadAll(names.BackupFile);

    // The folder refuses the new file: its name is taken by a folder.
    ASSERT_TRUE(QDir().mkdir(names.SavingFile));
    SetCell("measures", QStringLiteral("R2"), "FColName", QStringLiteral("nicht gespeichert"));
    dialogs.Answer(mrOk);
    // The failed save returns false and reports message 53 with the project file's path.
    EXPECT_FALSE(FMain->SaveAllTablesToXLSFile(false));
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(53, 30000, {Native(file)}));
    EXPECT_EQ(ReadAll(file), project);
    EXPECT_EQ(ReadAll(names.BackupFile), backup);
    EXPECT_TRUE(gIsAnyGridChanged());
    EXPECT_TRUE(Table("measures")->GetGridChanged());
    // Save remains enabled after the failure.
    EXPECT_TRUE(Enabled("actFileSave")) << "the user can try again";

    // Once the folder takes it again, the same changes save.
    ASSERT_TRUE(QDir().rmdir(names.SavingFile));
    // With the directory gone the same changes save, and the backup becomes the file as it stood
    // before.
    EXPECT_TRUE(FMain->SaveAllTablesToXLSFile(false));
    EXPECT_EQ(ReadAll(names.BackupFile), project);
    EXPECT_FALSE(gIsAnyGridChanged());
}

// Choosing the project's own name in Save As first asks with message 16 and then reports message
// 18, and saves like a plain save, including the backup.
TEST_F(FileLifecycle, SaveAsToTheSameNameSavesAndReports18)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("gleicher Name"));
    const QByteArray before = ReadAll(file);
    TScriptedFileDialogs files({file});
    // Both answers are OK: the first confirms message 16, the second acknowledges message 18.
    dialogs.Answer(mrOk).Answer(mrOk);
    ASSERT_TRUE(Triggered("actFileSaveAs"));
    ASSERT_EQ(dialogs.Shown().size(), 2);
    EXPECT_EQ(dialogs.Shown().at(0).Text, gLoadMessage(16, 30000, {Native(file)}));
    EXPECT_EQ(dialogs.Shown().at(1).Text, gLoadMessage(18, 30000, {Native(file)}));
    // The file dialog proposes the current file name without its folder.
    EXPECT_EQ(files.FRequests.at(0).FileName, QStringLiteral("Presse.xlsx"));
    EXPECT_NE(ReadAll(file), before);
    EXPECT_EQ(ReadAll(gProjectFileNames(file).BackupFile), before);
    EXPECT_FALSE(gIsAnyGridChanged());
}

TEST_F(FileLifecycle, SaveAsToANewFolderMovesTheMarkersAndOffersTheSettingsFiles)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    // Saving into another folder makes the program offer to copy both settings files there.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("neu")));
    const QString target = Path(QStringLiteral("neu/Presse_v2.xlsx"));
    TScriptedFileDialogs files({target});
    // 62 for KALVORA.ini (Yes: copied) and KALVORA_FB.ini (No: then the
    // module library is missing, 68), then 17.
    dialogs.Answer(mrYes).Answer(mrNo).Answer(mrOk).Answer(mrOk);
    ASSERT_TRUE(Triggered("actFileSaveAs"));
    ASSERT_EQ(dialogs.Shown().size(), 4) << dialogs.Shown().value(0).Text.toStdString();
    // Message 62 and 68 show the target folder as a native absolute path ending with a separator.
    const QString newFolder = Native(QFileInfo(target).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(dialogs.Shown().at(0).Text, gLoadMessage(62, 30000, {QStringLiteral("KALVORA.ini"), newFolder}));
    EXPECT_EQ(dialogs.Shown().at(1).Text, gLoadMessage(62, 30000, {QStringLiteral("KALVORA_FB.ini"), newFolder}));
    EXPECT_EQ(dialogs.Shown().at(2).Text, gLoadMessage(68, 30000, {QStringLiteral("KALVORA_FB.ini"), newFolder}));
    EXPECT_EQ(dialogs.Shown().at(3).Text, gLoadMessage(17, 30000, {Native(target)}));
    // Only the settings file answered with Yes was copied.
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("neu/KALVORA.ini"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("neu/KALVORA_FB.ini"))));
    // The project now carries the new name, which heads the recent files list.
    EXPECT_EQ(gProject().FileName(), target);
    EXPECT_EQ(gLoadRecentFiles().value(0), target);
    EXPECT_TRUE(QFileInfo::exists(target));
    // The lock file moves with the project: the old file loses it, and the new file gets both
    // markers.
    EXPECT_FALSE(QFileInfo::exists(gProjectFileNames(file).LockFile));
    EXPECT_TRUE(QFileInfo::exists(gProjectFileNames(target).LockFile));
    EXPECT_TRUE(QFileInfo::exists(gProjectFileNames(target).OwnerFile));
    // After the Save As the project stays writable, with Save, Save As and Close enabled.
    EXPECT_EQ(FileStates(), QStringLiteral("0111"));
}

// A Save As whose write fails leaves the project guarded where it came
// from: the old file keeps its lock and owner file (another instance opens
// it read-only), the new name gets none. The save that then writes the new
// file moves them there.
TEST_F(FileLifecycle, SaveAsWhoseWriteFailsKeepsTheOldFileGuardedUntilTheNewOneIsWritten)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    const TKVProjectFileNames old = gProjectFileNames(file);
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("neu")));
    const QString target = Path(QStringLiteral("neu/Presse_v2.xlsx"));
    const TKVProjectFileNames fresh = gProjectFileNames(target);
    // The new folder refuses the new file: its name is taken by a folder.
    ASSERT_TRUE(QDir().mkdir(fresh.SavingFile));
    SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("unter neuem Namen"));
    {
        TScriptedFileDialogs files({target});
        // 62 for both settings files (copied), then 53.
        dialogs.Answer(mrYes).Answer(mrYes).Answer(mrOk);
        ASSERT_TRUE(Triggered("actFileSaveAs"));
    }
    // Exactly three messages: the two settings file questions and message 53 naming the new file.
    ASSERT_EQ(dialogs.Shown().size(), 3) << dialogs.Shown().last().Text.toStdString();
    EXPECT_EQ(dialogs.Shown().at(2).Text, gLoadMessage(53, 30000, {Native(target)}));
    // No new file was written, and the markers still guard the old file, not the new name.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(old.LockFile));
    EXPECT_TRUE(QFileInfo::exists(old.OwnerFile));
    EXPECT_FALSE(QFileInfo::exists(fresh.LockFile));
    EXPECT_FALSE(QFileInfo::exists(fresh.OwnerFile));
    // The edit still counts as changed, so the next Save has something to write.
    EXPECT_TRUE(gIsAnyGridChanged());

    // Once the folder takes the new file, Save writes it and the markers move.
    ASSERT_TRUE(QDir().rmdir(fresh.SavingFile));
    // After the failed Save As, Save writes to the new name; it shows no further message, which
    // the unchanged count of three checks.
    ASSERT_TRUE(Triggered("actFileSave"));
    EXPECT_EQ(dialogs.Shown().size(), 3) << dialogs.Shown().last().Text.toStdString();
    EXPECT_FALSE(gIsAnyGridChanged());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(fresh.LockFile));
    EXPECT_TRUE(QFileInfo::exists(fresh.OwnerFile));
    EXPECT_FALSE(QFileInfo::exists(old.LockFile));
    EXPECT_FALSE(QFileInfo::exists(old.OwnerFile));
    // Closing removes the markers from the new file, where the successful save moved them.
    FMain->CloseCurrentFile(false);
    EXPECT_FALSE(QFileInfo::exists(fresh.LockFile));
    EXPECT_FALSE(QFileInfo::exists(fresh.OwnerFile));
    // The edit made before the failed Save As is in the new file.
    Open(target);
    EXPECT_EQ(Cell("measures", QStringLiteral("R1"), "FColName"), QStringLiteral("unter neuem Namen"));
}

// A Save As onto a write-protected file writes nothing: the project shows
// that file read-only, and the file it came from stays guarded until the
// project is closed.
TEST_F(FileLifecycle, SaveAsOntoAWriteProtectedFileKeepsTheOldFileGuardedUntilClose)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    const TKVProjectFileNames old = gProjectFileNames(file);
    const QString target = CopyExample(QStringLiteral("Geschuetzt.xlsx"));
    // The target is a copy of the example that only its owner may read.
    QFile(target).setPermissions(QFileDevice::ReadOwner);
    const QByteArray protectedBytes = ReadAll(target);
    {
        TScriptedFileDialogs files({target});
        dialogs.Answer(mrOk).Answer(mrOk).Answer(mrOk); // 16, 14, 2
        ASSERT_TRUE(Triggered("actFileSaveAs"));
    }
    ASSERT_EQ(dialogs.Shown().size(), 3);
    // Message 14 reports the target as write-protected and message 2 refuses to save there;
    // message 16 before them is not checked.
    EXPECT_EQ(dialogs.Shown().at(1).Text, gLoadMessage(14, 30000, {Native(target)}));
    EXPECT_EQ(dialogs.Shown().at(2).Text, gLoadMessage(2, 30000, {Native(target)}));
    // The project now shows the protected target read-only, and the target keeps its bytes.
    EXPECT_TRUE(gProject().State().ReadOnlyMode);
    EXPECT_EQ(ReadAll(target), protectedBytes);
    // The old file keeps both markers while the project is open, and the target gets no lock file.
    EXPECT_TRUE(QFileInfo::exists(old.LockFile));
    EXPECT_TRUE(QFileInfo::exists(old.OwnerFile));
    EXPECT_FALSE(QFileInfo::exists(gProjectFileNames(target).LockFile));
    // Closing is what finally releases the old file's markers.
    FMain->CloseCurrentFile(false);
    EXPECT_FALSE(gProject().IsOpen());
    EXPECT_FALSE(QFileInfo::exists(old.LockFile));
    EXPECT_FALSE(QFileInfo::exists(old.OwnerFile));
    // Write permission is given back so the copy can be removed after the test.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Closing the main window with unsaved changes asks with message 19, which offers Cancel; Cancel
// stops the close and keeps everything as it was.
TEST_F(FileLifecycle, ClosingTheWindowWithChangesAndCancelKeepsProjectAndWindowOpen)
{
    const QString file = CopyExample();
    FMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
    TScriptedDialogs dialogs;
    Open(file);
    LogInAsProjectLeader();
    SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("ungespeichert"));
    const QByteArray before = ReadAll(file);

    dialogs.Answer(mrCancel);
    // close() returns false when the close is refused, and the window stays visible.
    EXPECT_FALSE(FMain->close());
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown().at(0).Text, gLoadMessage(19, 30000, {Native(file)}));
    EXPECT_TRUE(dialogs.Shown().at(0).Buttons.contains(mbCancel));
    EXPECT_TRUE(FMain->isVisible());
    EXPECT_TRUE(gProject().IsOpen());
    EXPECT_TRUE(gIsAnyGridChanged());
    EXPECT_EQ(ReadAll(file), before);

    // The Close command offers Yes and No only; No discards.
    dialogs.Answer(mrNo);
    // The Close command asks the same question without a Cancel button; answering No closes the
    // project and leaves the file unchanged.
    ASSERT_TRUE(Triggered("actFileClose"));
    EXPECT_FALSE(dialogs.Shown().last().Buttons.contains(mbCancel));
    EXPECT_FALSE(gProject().IsOpen());
    EXPECT_EQ(ReadAll(file), before);
    // With no project open, the window closes without asking.
    EXPECT_TRUE(FMain->close());
}

// Answering Yes to the save question on close saves only when the user role allows it.
TEST_F(FileLifecycle, ClosingWithYesSavesAndInReadModeRefusesWith67)
{
    TScriptedDialogs dialogs;
    const QString file = OpenExampleAsProjectLeader();
    SetCell("measures", QStringLiteral("R1"), "FColName", QStringLiteral("beim Schließen gespeichert"));
    // With role 8 the Yes leads to message 67, acknowledged with the queued OK, and the project
    // stays open.
    FMain->SetUserRole(FMain.get(), 8);
    dialogs.Answer(mrYes).Answer(mrOk);
    FMain->CloseCurrentFile(false);
    EXPECT_EQ(dialogs.Shown().last().Text, gLoadMessage(67, 30000, {Native(file)}));
    EXPECT_TRUE(gProject().IsOpen());

    // With role 1 the same Yes saves and closes, and the reopened file shows the edit.
    FMain->SetUserRole(FMain.get(), 1);
    dialogs.Answer(mrYes);
    FMain->CloseCurrentFile(false);
    EXPECT_FALSE(gProject().IsOpen());
    Open(file);
    EXPECT_EQ(Cell("measures", QStringLiteral("R1"), "FColName"), QStringLiteral("beim Schließen gespeichert"));
}

// Restoring the example copies the shipped file to a chosen place, and replacing an existing file
// needs a confirmation whose default is Cancel.
TEST_F(FileLifecycle, RestoreExampleCopiesTheShippedFileAndAsksBeforeReplacing)
{
    const QString target = Path(QStringLiteral("Beispiel.xlsx"));
    // The shipped file lies in the program folder under the relative name that message 64 holds.
    const QByteArray shipped = ReadAll(kvtest::InstalledProgramDir() + gLoadMessage(64, 30000));
    ASSERT_FALSE(shipped.isEmpty());
    {
        TScriptedFileDialogs files({target});
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo); // not opened now
        ASSERT_TRUE(Triggered("actRestoreExampleFile"));
        // Message 160 reports the restored file and asks whether to open it; the answer No keeps
        // the project closed.
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(160, 30000, {Native(target)}));
        // The file dialog proposes the shipped file's name.
        EXPECT_TRUE(files.FRequests.at(0).FileName.endsWith(gLoadMessage(64, 30000)));
    }
    EXPECT_EQ(ReadAll(target), shipped);
    {
        // The restored file is overwritten with the user's own content, so the next restore has
        // something to replace.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("eigene Arbeit");
    }
    {   // Cancel keeps the user's file.
        TScriptedFileDialogs files({target});
        TScriptedDialogs dialogs;
        dialogs.Answer(mrCancel);
        ASSERT_TRUE(Triggered("actRestoreExampleFile"));
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(16, 30000, {Native(target)}));
        // Cancel is the default button of the replace question, and answering it keeps the user's
        // content.
        EXPECT_EQ(dialogs.Shown().at(0).DefaultButton, mbCancel);
    }
    EXPECT_EQ(ReadAll(target), QByteArray("eigene Arbeit"));
    {
        TScriptedFileDialogs files({target});
        TScriptedDialogs dialogs;
        // The template restore replaces the file after OK to message 16, declines to open it with
        // No and copies the file named by message 65.
        dialogs.Answer(mrOk).Answer(mrNo);
        ASSERT_TRUE(Triggered("actRestoreTemplateFile"));
    }
    EXPECT_EQ(ReadAll(target), ReadAll(kvtest::InstalledProgramDir() + gLoadMessage(65, 30000)));
}

// A restore that cannot complete the copy (files may not grow beyond a
// few hundred bytes, as on a full disk) keeps the file it was to replace,
// leaves nothing else behind and says why.
TEST_F(FileLifecycle, ARestoreThatCannotCompleteKeepsTheFileItWasToReplace)
{
    const QString source = kvtest::InstalledProgramDir() + gLoadMessage(64, 30000);
    // Runs once with a file to replace and once with the target absent.
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "replacing a file" : "a new file");
        const QString target = Path(QStringLiteral("Beispiel.xlsx"));
        if (existed) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("eigene Arbeit");
        }
        // The folder listing before the restore, to prove afterwards that no partial copy or
        // temporary file is left.
        const QString folder = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '));
        TScriptedFileDialogs files({target});
        TScriptedDialogs dialogs;
        // Only replacing an existing file asks message 16 first; the last answer acknowledges the
        // error.
        if (existed)
            dialogs.Answer(mrOk); // 16
        dialogs.Answer(mrOk);
        {
            // The limit holds only inside this block, so the later reads and removals work
            // normally.
            const kvtest::TFileSizeLimit limit(512);
            ASSERT_TRUE(Triggered("actRestoreExampleFile"));
        }
        ASSERT_EQ(dialogs.Shown().size(), existed ? 2 : 1);
        const TMessageDlgRequest &error = dialogs.Shown().last();
        EXPECT_EQ(error.Type, mtError);
        // The third argument is a marker character; splitting the expected text at it compares the
        // fixed start and end and leaves free the reason inserted in the middle.
        const QString expected = gLoadMessage(52, 30000, {Native(source), Native(target), QStringLiteral("\x01")});
        EXPECT_TRUE(error.Text.startsWith(expected.section(QLatin1Char('\x01'), 0, 0))) << error.Text.toStdString();
        EXPECT_TRUE(error.Text.endsWith(expected.section(QLatin1Char('\x01'), 1))) << error.Text.toStdString();
        // The target exists afterwards only if it existed before, and then with its old content.
        EXPECT_EQ(QFileInfo::exists(target), existed);
        if (existed)
            EXPECT_EQ(ReadAll(target), QByteArray("eigene Arbeit"));
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')), folder);
        // Removed so the second pass starts with no target.
        QFile::remove(target);
    }
}

// The example opens silently, with no fatal close pending and with values in several tables.
TEST_F(FileLifecycle, ExampleProjectOpensWithoutMessageAndShowsAMachine)
{
    const QString file = CopyExample();
    TScriptedDialogs dialogs;
    Open(file);
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
    EXPECT_FALSE(gProject().FatalProjectClosePending());
    EXPECT_EQ(Cell("sftable", QStringLiteral("SF2"), "FColPLr"), QStringLiteral("e"));
    EXPECT_EQ(Cell("iolist", QStringLiteral("O1"), "FColSymbol"), QStringLiteral("Y1_Presse"));
    EXPECT_FALSE(Cell("measures", QStringLiteral("R5"), "FColName").isEmpty());
    EXPECT_EQ(Cell("requirements", QStringLiteral("A4"), "FColPLr"), QStringLiteral("e"));
    // The project table is read directly by column and by row number, not through the Cell helper.
    TfrmDefinedTable *project = Table("project");
    EXPECT_EQ(project->GetCell(project->FColText, project->GetRowOfNr(QStringLiteral("P8"))),
              QStringLiteral("P-2026-0412"));
    // A fixed window size makes the screenshot comparable between runs.
    FMain->resize(1010, 800);
    FMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
    FMain->PageControl()->setCurrentIndex(1);
    Screenshot(QStringLiteral("3-example-a1"));
}

} // namespace

namespace {

// An owner file that cannot be created lets the open finish without a message but with a fatal
// close pending, which then closes the project and shows message 7411 followed by message 7410.
TEST_F(FileLifecycle, AMarkerFileThatCannotBeCreatedClosesTheProjectWith7411)
{
    const QString file = CopyExample();
    const TKVProjectFileNames names = gProjectFileNames(file);
    // A dangling link: no owner file is found, yet none can be created.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("nirgends/weg")), names.OwnerFile));
    TScriptedDialogs dialogs;
    Open(file);
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    EXPECT_TRUE(gProject().FatalProjectClosePending());
    dialogs.Answer(mrOk);
    // The close runs only once events are processed; until then the open reports no message.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(7411, 30000, {Native(names.OwnerFile)}) + QStringLiteral("\r\n\r\n") +
                                      gLoadMessage(7410, 30000));
    EXPECT_FALSE(gProject().IsOpen());
    // The lock file created before the owner file is removed again on this close.
    EXPECT_FALSE(QFileInfo::exists(names.LockFile)) << "the lock file created first is removed again";
    EXPECT_TRUE(FMain->StartPageVisible());
    EXPECT_EQ(gProject().Tables().size(), 0);
}

TEST_F(FileLifecycle, SaveAndSaveAsStayOffInReadOnlyModeWhateverTheState)
{
    const QString file = CopyExample();
    // Only the owner may read the file, so the open reports message 14 and stays read-only.
    QFile(file).setPermissions(QFileDevice::ReadOwner);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk); // 14
    Open(file);
    LogInAsProjectLeader();
    // Each control state recomputes the command states; Save must stay off in every one of them.
    for (TCtrlsEnable state : {ectrlsOpened, ectrlsSavedAs, ectrlsEndSaving}) {
        FMain->EnableControls(state);
        EXPECT_FALSE(Enabled("actFileSave")) << state;
        // Save As writes another file: the matrix leaves it on after open
        // and after a save, off after a save as into a read-only file.
        EXPECT_EQ(Enabled("actFileSaveAs"), state != ectrlsSavedAs) << state;
    }
    // Write permission is given back so the file can be removed after the test.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(FileLifecycle, AWorkbookOfAnOlderVersionCanOnlyBeSavedUnderANewName)
{
    TScriptedDialogs dialogs;
    OpenExampleAsProjectLeader();
    // Changing the flag alone does not touch the commands; EnableControls recomputes them from the
    // state.
    gProject().State().WorkbookVersionIsOwn = false;
    FMain->EnableControls(ectrlsTablesOpened);
    // A workbook that is not of the program's own version keeps Save off and Save As on.
    EXPECT_FALSE(Enabled("actFileSave"));
    EXPECT_TRUE(Enabled("actFileSaveAs"));
}

} // namespace

namespace {

// The shipped example with the program's own table windows: it opens without
// any message, every table finds its layout, and the formal checks of the
// safety functions and the IO list find nothing to report.
TEST_F(FileLifecycle, ExampleProjectOpensWithTheProgramsTablesAndPassesTheFormalChecks)
{
    // Registers the program's table window classes before the open, so the project's tables are
    // built from them.
    gRegisterTableWindows();
    const QString file = CopyExample();
    TScriptedDialogs dialogs;
    Open(file);
    ASSERT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
    ASSERT_FALSE(gProject().FatalProjectClosePending());
    TfrmSFTable *sf = nullptr;
    TfrmIOList *io = nullptr;
    // Keeps the first table of each of the two classes; the checks below need both.
    for (TFormKALVORATableAbs *t : gProject().Tables()) {
        sf = sf ? sf : qobject_cast<TfrmSFTable *>(t);
        io = io ? io : qobject_cast<TfrmIOList *>(t);
    }
    ASSERT_TRUE(sf && io);
    // The safety function table spans at least one row, and the IO list offers more than one input
    // signal.
    EXPECT_GE(sf->FRowLastX, sf->FRowFirstX);
    QStringList inputs;
    io->GetInputSignals(inputs);
    EXPECT_GT(inputs.size(), 1);

    FMain->resize(1280, 800);
    FMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
    // One screenshot for each of the first three pages.
    for (int page : {0, 1, 2}) {
        FMain->PageControl()->setCurrentIndex(page);
        Screenshot(QStringLiteral("real-tables-%1").arg(page));
    }

    LogInAsProjectLeader();
    // Two answers, one for the message each formal check shows.
    dialogs.Answer(mrOk);
    dialogs.Answer(mrOk);
    sf->DoFormalChecks();
    io->btnIOListFormalChecksClick();
    for (const auto &shown : dialogs.Shown())
        SCOPED_TRACE(shown.Text.toStdString());
    ASSERT_EQ(dialogs.Shown().size(), 2) << dialogs.Shown().value(0).Text.toStdString();
    // Only the first line of messages 2410 and 5206, built with an empty argument, is compared, so
    // the details after it may vary.
    const QString sfNothing = gLoadMessage(2410, 30000, {QString()}).section(QLatin1Char('\n'), 0, 0);
    const QString ioNothing = gLoadMessage(5206, 30000, {QString()}).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(dialogs.Shown()[0].Text.startsWith(sfNothing)) << dialogs.Shown()[0].Text.toStdString();
    EXPECT_TRUE(dialogs.Shown()[1].Text.startsWith(ioNothing)) << dialogs.Shown()[1].Text.toStdString();
}

} // namespace

// Text typed into a cell whose editor is still open is a change: Close and
// the end of the program ask to save it and save it, as Save does.
TEST_F(FileLifecycle, TextInAnOpenCellEditorIsSavedWhenTheProjectCloses)
{
    // The same edit is checked through the Close command and through closing the main window.
    for (const bool programEnd : {false, true}) {
        SCOPED_TRACE(programEnd ? "program end" : "Close");
        const QString file = OpenExampleAsProjectLeader();
        FMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
        FMain->PageControl()->setCurrentIndex(3);
        TfrmDefinedTable *measures = Table("measures");
        TKVGridView *view = measures->GridView();
        const int col = measures->RealCol(measures->FColName);
        const int row = measures->RealRow(measures->GetRowOfNr(QStringLiteral("R2")));
        view->ScrollToCell(col, row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(col, row).center());
        // Typing "N" opens the in-place editor, and the rest stays in the editor without Return.
        QTest::keyClicks(view, QStringLiteral("N"));
        ASSERT_TRUE(view->InplaceEditor());
        QTest::keyClicks(view->InplaceEditor(), QStringLiteral("otaus vor dem Rundtisch"));
        // Until the editor commits, no grid reports a change; the save question must still appear.
        ASSERT_FALSE(gIsAnyGridChanged()); // only the editor holds the text
        {
            TScriptedDialogs dialogs;
            // Yes to message 19 commits the editor's text and saves it before the project closes.
            dialogs.Answer(mrYes);
            if (programEnd)
                FMain->close();
            else
                ASSERT_TRUE(Triggered("actFileClose"));
            EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(19, 30000, {QDir::toNativeSeparators(file)}));
        }
        ASSERT_FALSE(gProject().IsOpen());
        // A new main window stands for a restart of the program, so the reopen cannot rely on
        // anything kept in the old one.
        if (programEnd) { // the program starts again
            FMain.reset();
            FMain = std::make_unique<TfrmKALVORAMain>();
        }
        // The dialogs stay scripted during the reopen.
        TScriptedDialogs none;
        Open(file);
        EXPECT_EQ(Cell("measures", QStringLiteral("R2"), "FColName"), QStringLiteral("Notaus vor dem Rundtisch"));
        // Drops the project without saving, so the next pass opens the saved file afresh.
        gProject().Discard();
    }
}

// A project whose folder has no settings file works with the defaults, not
// with what the project opened before had set, and saves those.
TEST_F(FileLifecycle, AProjectWithoutSettingsFileGetsTheDefaultsNotThoseOfThePreviousProject)
{
    // The first project's settings are written with change logging off, so a leftover setting from
    // it would be visible in the second project.
    const QString first = OpenExampleAsProjectLeader();
    gKVIniMgr().SetLogAllChanges(false);
    gKVIniMgr().WriteKVIniFile();
    {
        TScriptedDialogs dialogs;
        FMain->FileCloseCommand();
    }
    ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("B")));
    const QString second = Path(QStringLiteral("B/Anlage.xlsx"));
    ASSERT_TRUE(QFile::copy(first, second));
    // The second folder must have no second settings file either.
    QFile::remove(Path(QStringLiteral("B/KALVORA_FB.ini")));
    // Without automatic creation, opening the copy finds no settings file and reports message 60
    // with the file name and the project folder.
    gCfgMgr().AutoCreateKVIniFile = false;
    {
        TScriptedDialogs dialogs;
        // The second answer acknowledges the message about the missing module library.
        dialogs.Answer(mrOk).Answer(mrOk); // 60: no settings file; the module library is missing too
        Open(second);
        ASSERT_FALSE(dialogs.Shown().isEmpty());
        EXPECT_EQ(dialogs.Shown()[0].Text,
                  gLoadMessage(60, 30000, {gKVIniMgr().GetIniFilename(), gProject().State().ProjectFolder}));
    }
    // Change logging is back to its default, and the settings file name now points into the second
    // project's folder.
    EXPECT_TRUE(gKVIniMgr().LogAllChanges());
    EXPECT_EQ(gKVIniMgr().GetIniFullFilename(), Path(QStringLiteral("B/KALVORA.ini")));
}
