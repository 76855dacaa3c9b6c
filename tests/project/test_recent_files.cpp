// The recent-files store and the twenty commands that mirror it.
#include "ProjectFileFixture.h"

#include "src/Configurator/KVRegistry.h"
#include "src/project/KVProject.h"
#include "src/project/KVRecentFiles.h"
#include "src/settings/KVMessages.h"
#include "src/settings/KVFileDialogs.h"

#include <QAction>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// Builds aCount paths "/p/Projekt1.xlsx" to "/p/ProjektN.xlsx", numbered from 1, so Numbered(3)
// gives three entries and Numbered(0) an empty list.
QStringList Numbered(int aCount)
{
    QStringList files;
    for (int i = 1; i <= aCount; ++i)
        files << QStringLiteral("/p/Projekt%1.xlsx").arg(i);
    return files;
}

// Writes each path as a numbered value under the RecentFiles key, index 0 going to value "1";
// higher values already in the store are left as they are, so callers delete the key first when
// they need exactly these entries.
void Store(const QStringList &aFiles)
{
    for (int i = 0; i < aFiles.size(); ++i)
        gWriteRegStringAt(gOptionsKeyPath(), QStringLiteral("RecentFiles"), QString::number(i + 1), aFiles.at(i));
}

TEST(RecentFiles, ReorderingRules)
{
    // Filled is how many numbered entries are stored before Opened is saved. In the
    // case-sensitivity case "/p/PROJEKT2.xlsx" counts as a new path, so all three old entries stay
    // behind it.
    struct {
        const char *Case;
        int Filled;
        QString Opened;
        QStringList Expected;
    } cases[] = {
        {"entry 1 stays", 8, QStringLiteral("/p/Projekt1.xlsx"), Numbered(8)},
        {"entry 7 moves to 1, 1-6 shift down", 8, QStringLiteral("/p/Projekt7.xlsx"),
         QStringList{"/p/Projekt7.xlsx", "/p/Projekt1.xlsx", "/p/Projekt2.xlsx", "/p/Projekt3.xlsx",
                     "/p/Projekt4.xlsx", "/p/Projekt5.xlsx", "/p/Projekt6.xlsx", "/p/Projekt8.xlsx"}},
        {"a new file drops entry 20", 20, QStringLiteral("/p/Neu.xlsx"),
         QStringList{"/p/Neu.xlsx"} + Numbered(19)},
        {"comparison is case sensitive", 3, QStringLiteral("/p/PROJEKT2.xlsx"),
         QStringList{"/p/PROJEKT2.xlsx"} + Numbered(3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // Deleting the key per case keeps entries of an earlier, fuller case (up to 20) out of a
        // shorter one.
        gDeleteRegKeyAt(gOptionsKeyPath(), QStringLiteral("RecentFiles"));
        Store(Numbered(c.Filled));
        QStringList expected = c.Expected;
        // Results are compared at full length cRecentFileCount, with unused slots as empty
        // strings.
        while (expected.size() < cRecentFileCount)
            expected << QString();
        // The returned list and a fresh load must both match, so the reordering has to reach the
        // store as well as the caller.
        EXPECT_EQ(gSaveRecentFiles(c.Opened), expected);
        EXPECT_EQ(gLoadRecentFiles(), expected);
    }
}

class RecentFileCommands : public ProjectFileTest {};

TEST_F(RecentFileCommands, CommandsMirrorTheStoreAndOpeningEntry7MovesItToTheTop)
{
    // The copy's name contains "&" to test the command text; it takes the place of entry 7 (index
    // 6).
    const QString file = CopyExample(QStringLiteral("Projekt & Co.xlsx"));
    QStringList files = Numbered(8);
    files[6] = file;
    Store(files);
    FMain->LoadRecentFiles();
    const QList<QAction *> commands = FMain->RecentFileActions();
    // With 8 entries stored, index 7 is the last visible command and index 8 the first hidden one.
    ASSERT_EQ(commands.size(), 20);
    EXPECT_TRUE(commands.at(7)->isVisible());
    EXPECT_FALSE(commands.at(8)->isVisible()) << "an empty entry hides its command";
    // The path is shown as it is (no accelerator eats the "&").
    EXPECT_EQ(commands.at(6)->text().replace(QStringLiteral("&&"), QStringLiteral("&")), file);

    // TScriptedDialogs records every dialog shown; opening a valid entry must show none.
    TScriptedDialogs dialogs;
    commands.at(6)->trigger();
    EXPECT_TRUE(dialogs.Shown().isEmpty()) << dialogs.Shown().value(0).Text.toStdString();
    EXPECT_EQ(gProject().FileName(), file);
    const QStringList after = gLoadRecentFiles();
    EXPECT_EQ(after.mid(0, 8), (QStringList{file, "/p/Projekt1.xlsx", "/p/Projekt2.xlsx", "/p/Projekt3.xlsx",
                                            "/p/Projekt4.xlsx", "/p/Projekt5.xlsx", "/p/Projekt6.xlsx",
                                            "/p/Projekt8.xlsx"}));
    // After the move the first command carries the opened path, so the commands follow the
    // reordered store.
    EXPECT_EQ(commands.at(0)->data().toString(), file);
    // While a project is open the recent files and Open are off.
    EXPECT_FALSE(FMain->Command(QStringLiteral("actFileOpen"))->isEnabled());
    EXPECT_FALSE(FMain->Command(QStringLiteral("actRecentFiles"))->isEnabled());
}

TEST_F(RecentFileCommands, AMissingRecentFileWarns15AndOpensNothing)
{
    // The only entry names a file that was never created.
    Store({Path(QStringLiteral("weg.xlsx"))});
    FMain->LoadRecentFiles();
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    FMain->RecentFileActions().at(0)->trigger();
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(15, 30000, {QDir::toNativeSeparators(Path(QStringLiteral("weg.xlsx")))}));
    EXPECT_FALSE(gProject().IsOpen());
    // Because nothing opened, Open stays enabled.
    EXPECT_TRUE(FMain->Command(QStringLiteral("actFileOpen"))->isEnabled());
}

TEST_F(RecentFileCommands, ToolBarButtonOpensTheFirstEntryWithoutReordering)
{
    const QString file = CopyExample();
    Store({file, QStringLiteral("/p/anderes.xlsx")});
    FMain->LoadRecentFiles();
    // The toolbar command's tooltip is entry 1 of the store.
    EXPECT_EQ(FMain->Command(QStringLiteral("actRecentFiles"))->toolTip(), file);
    TScriptedDialogs dialogs;
    FMain->Command(QStringLiteral("actRecentFiles"))->trigger();
    EXPECT_EQ(gProject().FileName(), file);
    // Opening through the toolbar keeps entries 1 and 2 in their order.
    EXPECT_EQ(gLoadRecentFiles().mid(0, 2), (QStringList{file, "/p/anderes.xlsx"}));

    gProject().Discard();
    // With the project discarded and the key gone, the store is empty for the trigger below.
    gDeleteRegKeyAt(gOptionsKeyPath(), QStringLiteral("RecentFiles"));
    FMain->LoadRecentFiles();
    FMain->Command(QStringLiteral("actRecentFiles"))->trigger(); // empty store: nothing
    EXPECT_FALSE(gProject().IsOpen());
}

} // namespace
