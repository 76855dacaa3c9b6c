/*
 * Opens a project the way the program does, without a main window. It loads the text library,
 * registers the table windows, reads the workbook, then creates one page per table definition
 * under a host widget and a window for each definition whose class the factory knows. OpenAll
 * opens the windows in page order; the destructor clears the active table and pages before the
 * host goes, then discards the project. gCopyTemplate places a writable copy of a language's
 * template.
 */
#include "ProjectTablesSupport.h"

#include "TemplateTestSupport.h"

#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableWindowFactory.h"
#include "src/tables/FProject.h"
#include "src/tables/KVTableWindows.h"

#include <gtest/gtest.h>

#include "src/common/KVGlobalFunc.h"

#include <QFile>

TOpenedProject::TOpenedProject(const QString &aFile) : FHost(std::make_unique<QWidget>())
{
    EXPECT_TRUE(gLoadProjectTextLibrary());
    gRegisterTableWindows();
    TKVProject &project = gProject();
    project.OpenWorkbook(aFile);
    QList<TQELAdvTabSheet *> pages;
    for (const TKVTableDef &d : gTableDefinitions())
        pages << new TQELAdvTabSheet(QString::fromLatin1(d.Key), QString::fromLatin1(d.Key), FHost.get());
    project.SetPages(pages);
    for (int i = 0; i < int(gTableDefinitions().size()); ++i) {
        const QString windowClass = QString::fromLatin1(gTableDefinitions()[std::size_t(i)].WindowClass);
        // A definition whose window class is not registered still gets a page, but no window.
        if (gHasTableWindow(windowClass))
            FTables.push_back(gCreateTableWindow(windowClass, nullptr, pages[i], pages[i]));
    }
}

TOpenedProject::~TOpenedProject()
{
    // The active table and the project's page list are cleared first, so nothing refers to the
    // pages when the host deletes them.
    gSetActiveTable(nullptr);
    gProject().SetPages({});
    FHost.reset();
    // The next test starts without a project; the one project object stays.
    gProject().Discard();
}

bool TOpenedProject::OpenAll()
{
    for (TfrmMasterTable *t : FTables) {
        try {
            t->OpenTable(t);
        } catch (const EAbort &) {
            // An aborted open and a pending project close both stop at this table and leave the
            // remaining tables unopened.
            return false;
        }
        if (gProject().FatalProjectClosePending())
            return false;
    }
    return true;
}

TfrmProject &TOpenedProject::Project() const { return Table<TfrmProject>(); }

void TOpenedProject::UseRole(TFormKALVORATableAbs &aTable, int aRole)
{
    gProject().State().CurrentRole = aRole;
    gProject().State().LoggedIn = true;
    aTable.SetUserAccessRights(aRole);
}

void gCopyTemplate(const QString &aLangCode, const QString &aFile)
{
    // QFile::copy fails when the target exists, hence the removal; the owner then gets read and
    // write access whatever the installed file's permissions.
    QFile::remove(aFile);
    ASSERT_TRUE(QFile::copy(kvtpl::InstalledTemplate(aLangCode), aFile));
    QFile(aFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}
