/*
 * Gives each project-file test a temporary folder, a main window and the project text library,
 * plus helpers that copy the shipped example there, open it, log in and read or write table cells
 * by definition key, identifier and column role. The usual order is CopyExample, Open, then
 * LogInAsProjectLeader, which is what OpenExampleAsProjectLeader does. Table, Cell, SetCell and
 * StoredChecksum all reach the tables through the global gProject(), so they only answer while a
 * project is open. TearDown hands the main window to kvtest::EndMainWindowTest.
 */
#include "ProjectFileFixture.h"

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectChecksum.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableDefinitions.h"
#include "tests/support/KVDefinedTable.h"
#include "tests/support/KVProjectFolder.h"
#include "tests/support/KVTestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>

void ProjectFileTest::SetUp()
{
    // Without a valid temporary folder every copy into it fails, so SetUp stops here at once.
    ASSERT_TRUE(FDir.isValid());
    gCfgMgr().EnableWebCheckOnStartup = false;
    gCfgMgr().SetHideStartupSplash(true);
    gRegisterDefinedTableWindows();
    // The project texts (sheet names, column titles), as at program start.
    ASSERT_TRUE(gLoadProjectTextLibrary());
    // The main window is built last, once the table windows are registered and the texts are
    // loaded.
    FMain = std::make_unique<TfrmKALVORAMain>();
}

void ProjectFileTest::TearDown() { kvtest::EndMainWindowTest(FMain); }

QString ProjectFileTest::CopyExample(const QString &aName) { return kvtest::CopyShippedProject(64, FDir.path(), aName); }

void ProjectFileTest::Open(const QString &aFile) { FMain->FileOpen(aFile); }

void ProjectFileTest::LogInAsProjectLeader()
{
    gProject().State().RoleMask = 127;
    gProject().State().LoggedIn = true;
    // The login state is written into the project first; only then is the role applied and the
    // controls enabled as for an opened project.
    FMain->SetUserRole(FMain.get(), 1);
    FMain->EnableControls(ectrlsOpened);
}

QString ProjectFileTest::OpenExampleAsProjectLeader()
{
    const QString file = CopyExample();
    Open(file);
    LogInAsProjectLeader();
    return file;
}

TfrmDefinedTable *ProjectFileTest::Table(const char *aKey) const
{
    // The page counts only definitions shown on a tab. For example, with definitions [a on tab, b
    // off tab, c on tab], key c gives page 1.
    int page = 0;
    for (const TKVTableDef &d : gTableDefinitions()) {
        if (QLatin1String(d.Key) == QLatin1String(aKey)) {
            // Any key that is not on a tab and is not "persons" gives the documents table.
            if (!d.OnTab)
                return dynamic_cast<TfrmDefinedTable *>(QLatin1String(aKey) == QLatin1String("persons")
                                                            ? gProject().PersonsTable()
                                                            : gProject().DocumentsTable());
            return dynamic_cast<TfrmDefinedTable *>(gProject().Table(page));
        }
        if (d.OnTab)
            ++page;
    }
    // An unknown key gives nullptr.
    return nullptr;
}

QString ProjectFileTest::Cell(const char *aKey, const QString &aNr, const char *aRole) const
{
    TfrmDefinedTable *t = Table(aKey);
    // The column is found by role through Index and the row by identifier through GetRowOfNr. A
    // key without a table gives an empty string.
    return t ? t->GetCell(t->Index(aRole), t->GetRowOfNr(aNr)) : QString();
}

void ProjectFileTest::SetCell(const char *aKey, const QString &aNr, const char *aRole, const QString &aText)
{
    TfrmDefinedTable *t = Table(aKey);
    ASSERT_TRUE(t);
    t->SetCellRegisterChange(t->Index(aRole), t->GetRowOfNr(aNr), aText);
}

QString ProjectFileTest::StoredChecksum() const { return TKVProjectSheetFields(gProject().ProjectTable()).Checksum(); }

QByteArray ProjectFileTest::ReadAll(const QString &aFile)
{
    QFile f(aFile);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ProjectFileTest::Triggered(const char *aCommand)
{
    QAction *a = FMain->Command(QString::fromLatin1(aCommand));
    // A missing or disabled command is not triggered and gives false, so tests can assert whether
    // a command is offered.
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}
