// Main window: the roles and phases menus and what switching them changes.
#include "src/shell/FKALVORAMain.h"

#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/history/ProjectHistoryController.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVMessages.h"
#include "src/table/FKALVORATableAbs.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

namespace {

// Role commands by role number 1..8.
const char *const cRoleCommands[] = {"actRoleProjectLeader", "actRoleProjectEngineer", "actRoleCommissioningEngineer",
                                     "actRoleValidator",     "actRoleTester1",         "actRoleTester2",
                                     "actRoleSuperuser",     "actRoleReadOnly"};
// Phase commands by phase 1..6.
const char *const cPhaseCommands[] = {"actPhaseRequirements", "actPhaseSpecification", "actPhaseVeriVali",
                                      "actPhaseProof",        "actPhaseAll",           "actPhaseUserDefined"};

} // namespace

// Gives each of the eight role commands and each phase command its handler, runs that handler
// through gRunAndReport, records the command in FCommandsWithHandler and enables it. The arrays
// are zero-based, so role or phase n uses entry n - 1.
void TfrmKALVORAMain::ConnectRolesAndPhases()
{
    for (int r = 1; r <= 8; ++r) {
        QAction *a = Command(QString::fromLatin1(cRoleCommands[r - 1]));
        connect(a, &QAction::triggered, this, [this, r] { gRunAndReport([this, r] { SetUserRole(this, r); }); });
        FCommandsWithHandler.append(a);
        a->setEnabled(true);
    }
    for (int p = 1; p <= cPhaseCount; ++p) {
        QAction *a = Command(QString::fromLatin1(cPhaseCommands[p - 1]));
        // A phase command both switches the phase and moves the check mark to its own command.
        connect(a, &QAction::triggered, this, [this, p] {
            gRunAndReport([this, p] {
                SetPhase(this, p);
                CheckPhaseActions(this, p);
            });
        });
        FCommandsWithHandler.append(a);
        a->setEnabled(true);
    }
}

// Stores the new role, then updates the role menu, its check marks, the user text, the active
// table's rights, the caption and every tab's edit indication. If a project is open, it clears all
// undo history, and it always finishes by refreshing the active table.
void TfrmKALVORAMain::SetUserRole(QObject *aSender, int aNewRole)
{
    TKVProjectState &state = gProject().State();
    state.CurrentRole = aNewRole;
    const QString role = gRoleName(aNewRole);
    ShowRoleInMenu(aNewRole);
    CheckUserRole(aSender, aNewRole);
    // The user text goes into the caption and into every protocol entry.
    if (state.LoggedIn)
        state.UserText = gLoadMessage(7420, 30000) + QLatin1Char(' ') + state.UserName + QStringLiteral(" (") + role +
                         QLatin1Char(')');
    else
        state.UserText = gLoadMessage(7421, 30000) + QStringLiteral(" (") + role + QLatin1Char(')');
    // There is no active table before any table is shown, so only the rights of an existing one
    // are set here.
    if (TFormKALVORATableAbs *table = gActiveTable())
        table->SetUserAccessRights(aNewRole);
    SetCaptionandPanels();
    ShowEditIndicationOfAllTables();
    // What one role did must not be undone in another.
    if (gProject().IsOpen()) {
        // Both the project-wide history and each table's own undo list are cleared, so neither can
        // step back into the earlier role's edits.
        gProject().History().Reset();
        for (TFormKALVORATableAbs *t : gProject().Tables())
            t->UndoRedo().Reset();
    }
    RefreshActiveTable();
}

void TfrmKALVORAMain::ShowRoleInMenu(int aRole)
{
    // The role name is appended directly to the catalog text, with no space added as in the phase
    // title.
    Menu(QStringLiteral("mnuRoles"))->setTitle(gLoadMessage(7401, 30000) + gRoleName(aRole));
}

void TfrmKALVORAMain::CheckUserRole(QObject *, int aNewRole)
{
    // Only the command whose number equals aNewRole is checked. A number outside 1..8 leaves every
    // role unchecked.
    for (int r = 1; r <= 8; ++r)
        Command(QString::fromLatin1(cRoleCommands[r - 1]))->setChecked(r == aNewRole);
}

void TfrmKALVORAMain::ShowEditIndicationOfAllTables()
{
    TKVProject &project = gProject();
    if (!project.IsOpen())
        return;
    // Each tab shows what the current role may do in its own table, not
    // what an earlier role could do when the tab was last entered. The
    // rights of the table being worked in are installed again afterwards.
    const TAccessRights current = gCurrentRights();
    const int role = project.State().CurrentRole;
    // Pages without a table window are skipped.
    for (int i = 0; i < project.PageCount(); ++i)
        if (TFormKALVORATableAbs *table = project.Table(i)) {
            table->SetUserAccessRights(role);
            table->SetEditIndication();
        }
    gSetCurrentRights(current);
}

void TfrmKALVORAMain::SetRolesOfUserInGUI(QObject *)
{
    const int mask = gProject().State().RoleMask;
    // Bit r - 1 of the role mask shows role r. For example, a mask of 5 (binary 101) shows roles 1
    // and 3 and hides the others up to role 7.
    for (int r = 1; r <= 7; ++r)
        Command(QString::fromLatin1(cRoleCommands[r - 1]))->setVisible((mask & (1 << (r - 1))) != 0);
    // The read-only role stays visible whatever the mask holds.
    Command(QStringLiteral("actRoleReadOnly"))->setVisible(true);
}

void TfrmKALVORAMain::SetPhase(QObject *, int aNewPhase)
{
    TKVProject &project = gProject();
    project.State().CurrentPhase = aNewPhase;
    Menu(QStringLiteral("mnuPhases"))->setTitle(gLoadMessage(7415, 30000) + QLatin1Char(' ') + gPhaseName(aNewPhase));
    // Tabs are shown or hidden only while a project is open. Tab i is matched with the project's
    // table i, and a tab without a table keeps its visibility.
    if (project.IsOpen())
        for (int i = 0; i < FPageControl->count(); ++i)
            if (TFormKALVORATableAbs *table = project.Table(i))
                FPageControl->setTabVisible(i, table->IsTableInPhase(aNewPhase));
    RefreshActiveTable();
}

void TfrmKALVORAMain::CheckPhaseActions(QObject *, int aNewPhase)
{
    for (int p = 1; p <= cPhaseCount; ++p)
        Command(QString::fromLatin1(cPhaseCommands[p - 1]))->setChecked(p == aNewPhase);
}

void TfrmKALVORAMain::RefreshActiveTable()
{
    TFormKALVORATableAbs *table = gActiveTable();
    if (!table || !table->GridView())
        return;
    table->SetEditIndication();
    // Any cell editor still open is cancelled, so the next edit starts under the rights and
    // indication just set.
    table->GridView()->CancelEditor();
    table->GridView()->viewport()->update();
}
