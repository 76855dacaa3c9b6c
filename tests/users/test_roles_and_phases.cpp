// The role and phase menus of the main window and what switching them does
// to the tables of an open project.
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/project/KVAccessMatrix.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FKALVORAMain.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/table/KVProbeTable.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A probe table that takes its rights and phases from the table window it
// stands for.
class TfrmBoundProbe : public TfrmProbeTable {
public:
    // FWindow chooses which real table window this probe borrows its access rights and phases
    // from.
    TfrmBoundProbe(TKVTableWindow aWindow, TQELAdvTabSheet *aSheet) : TfrmProbeTable(aSheet, aSheet), FWindow(aWindow) {}
    // Makes the rights of FWindow for aRole the current global rights, the same rights gHasRight
    // and gCheckRight read later.
    void SetUserAccessRights(int aRole) override { gSetCurrentRights(gAccessRightsOf(FWindow, aRole)); }
    // Whether the window FWindow belongs to aPhase, which decides whether its tab is shown in that
    // phase.
    bool IsTableInPhase(int aPhase) override { return gIsWindowInPhase(FWindow, aPhase); }

private:
    TKVTableWindow FWindow;
};

// The windows of the main window's tabs, in tab order.
const TKVTableWindow cTabWindows[] = {etwProject,  etwSFTable,    etwIOList,     etwMeasures,   etwRequirements,
                                      etwModule,   etwCEMatrix,   etwCEcompact,  etwCodeReview, etwValidation,
                                      etwChanges,  etwProtocol,   etwDynamicTab};

// Builds a main window and, for each tab, a bound probe with a two-row sheet: row 1 filled and row
// 2 free. A project file name is set so role and phase switches act as they do on an open project.
class RolesAndPhases : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        FMain = std::make_unique<TfrmKALVORAMain>();
        gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
        // cTabWindows is indexed by tab number, so this loop relies on the main window having no
        // more than its 13 tabs.
        for (int i = 0; i < FMain->TabCount(); ++i) {
            auto t = std::make_unique<TfrmBoundProbe>(cTabWindows[i], FMain->TabSheet(i));
            t->SetSheet(gProbeSheet({{"R1", "Not-Halt", "o", "", "", ""}, {"", "", "", "", "", ""}}));
            t->OpenTable(t.get());
            FTables.push_back(std::move(t));
        }
        // Called once every probe table is open on its tab sheet.
        FMain->ShowAllFormsInPageControl();
    }
    // The tables are destroyed before the main window whose tab sheets they were built on.
    void TearDown() override
    {
        FTables.clear();
        FMain.reset();
    }
    // Object names of the visible commands of the roles menu, in menu order.
    QStringList VisibleRoleCommands() const
    {
        QStringList visible;
        for (QAction *a : FMain->Menu(QStringLiteral("mnuRoles"))->actions())
            if (a->isVisible())
                visible << a->objectName();
        return visible;
    }
    // Indexes of the tabs the page control currently hides.
    QList<int> HiddenTabs() const
    {
        QList<int> hidden;
        for (int i = 0; i < FMain->TabCount(); ++i)
            if (!FMain->PageControl()->isTabVisible(i))
                hidden << i;
        return hidden;
    }
    // The editor of the free row's name cell: there only right 7 counts.
    TGridEditorType NameEditor(int aTab)
    {
        // Visible column 1 and row 2 are the name cell of the probe sheet's free second row.
        TfrmProbeTable &t = *FTables[std::size_t(aTab)];
        TGridEditorType type = eedNone;
        t.GridGetEditorType(t.RealCol(1), t.RealRow(2), type);
        return type;
    }
    std::unique_ptr<TfrmKALVORAMain> FMain;
    std::vector<std::unique_ptr<TfrmBoundProbe>> FTables;
};

// Tab indexes matching cTabWindows: 1 is etwSFTable, 2 etwIOList and 3 etwMeasures.
constexpr int cTabSF = 1, cTabIO = 2, cTabMeasures = 3;

} // namespace

// Role 1 gives the measures name cell an editor; read mode (role 8) clears every right, so the
// same cell has none, and only the read-only command is checked.
TEST_F(RolesAndPhases, ReadModeAcceptsNoEdit)
{
    FMain->PageControl()->setCurrentIndex(cTabMeasures);
    FMain->SetUserRole(FMain.get(), 1);
    EXPECT_NE(NameEditor(cTabMeasures), eedNone);
    FMain->SetUserRole(FMain.get(), 8);
    EXPECT_EQ(gCurrentRights(), 0u);
    EXPECT_EQ(NameEditor(cTabMeasures), eedNone);
    EXPECT_TRUE(FMain->Command(QStringLiteral("actRoleReadOnly"))->isChecked());
    EXPECT_FALSE(FMain->Command(QStringLiteral("actRoleProjectLeader"))->isChecked());
}

// The roles menu title is message 7401 followed by the role name. The engineer holds right 7 on
// the IO list, whose tab is drawn green. On the SF tab gCheckRight(7) fails, shows message 7400
// with the tab text, message 8 of group 110000 and the role name, and turns that tab red.
TEST_F(RolesAndPhases, ProjectEngineerEditsTheIOListButEnteringA1TakesTheRightAway)
{
    FMain->PageControl()->setCurrentIndex(cTabIO);
    FMain->SetUserRole(FMain.get(), 2);
    EXPECT_EQ(FMain->Menu(QStringLiteral("mnuRoles"))->title(), gLoadMessage(7401, 30000) + gLoadMessage(2, 100000));
    EXPECT_TRUE(gHasRight(7));
    EXPECT_NE(NameEditor(cTabIO), eedNone);
    EXPECT_EQ(FMain->PageControl()->tabBar()->tabTextColor(cTabIO), QColor(0, 128, 0));

    FMain->PageControl()->setCurrentIndex(cTabSF);
    EXPECT_EQ(NameEditor(cTabSF), eedNone);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_FALSE(gCheckRight(7));
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(7400, 30000, {FMain->PageControl()->tabText(cTabSF),
                                                             gLoadMessage(8, 110000), gLoadMessage(2, 100000)}));
    EXPECT_EQ(FMain->PageControl()->tabBar()->tabTextColor(cTabSF), QColor(192, 0, 0));
}

// Without a login the user text is message 7421 with the role in brackets; once logged in it is
// message 7420, the user name and the role, and the window title repeats it.
TEST_F(RolesAndPhases, UserTextNamesTheRoleAndTheUserWhenLoggedIn)
{
    FMain->SetUserRole(FMain.get(), 4);
    EXPECT_EQ(gProject().State().UserText, gLoadMessage(7421, 30000) + QStringLiteral(" (") +
                                                gLoadMessage(4, 100000) + QStringLiteral(")"));
    gProject().State().LoggedIn = true;
    gProject().State().UserName = QStringLiteral("M. Weber");
    FMain->SetUserRole(FMain.get(), 5);
    EXPECT_EQ(gProject().State().UserText, gLoadMessage(7420, 30000) + QStringLiteral(" M. Weber (") +
                                                gLoadMessage(5, 100000) + QStringLiteral(")"));
    EXPECT_TRUE(FMain->windowTitle().contains(gProject().State().UserText));
}

TEST_F(RolesAndPhases, PhasesShowOnlyTheirTabs)
{
    // SetPhase hides the tabs, and CheckPhaseActions checks the matching phase command.
    FMain->SetPhase(FMain.get(), 2);
    FMain->CheckPhaseActions(FMain.get(), 2);
    // Phase 2 hides A1, A4, the compact matrix, code review, validation
    // and the protocol.
    EXPECT_EQ(HiddenTabs(), (QList<int>{1, 4, 7, 8, 9, 11}));
    EXPECT_EQ(FMain->Menu(QStringLiteral("mnuPhases"))->title(),
              gLoadMessage(7415, 30000) + QStringLiteral(" ") + gLoadMessage(2, 90000));
    EXPECT_TRUE(FMain->Command(QStringLiteral("actPhaseSpecification"))->isChecked());
    EXPECT_FALSE(FMain->Command(QStringLiteral("actPhaseAll"))->isChecked());

    // Verification/validation shows every engineering table but hides the protocol.
    FMain->SetPhase(FMain.get(), 3);
    // Phase 3 hides only tab 11, the protocol, and phases 5 and 6 hide no tab.
    EXPECT_EQ(HiddenTabs(), (QList<int>{11}));
    for (int phase : {5, 6}) {
        FMain->SetPhase(FMain.get(), phase);
        EXPECT_TRUE(HiddenTabs().isEmpty()) << phase;
    }
}

// Without a project file, the phase and role commands still stay enabled and still set the phase
// and the role.
TEST_F(RolesAndPhases, PhaseCommandsWorkWithoutAProject)
{
    gProject().State().ProjectFileName.clear();
    QAction *proof = FMain->Command(QStringLiteral("actPhaseProof"));
    ASSERT_TRUE(proof->isEnabled());
    proof->trigger();
    EXPECT_EQ(gProject().State().CurrentPhase, 4);
    EXPECT_TRUE(proof->isChecked());
    EXPECT_TRUE(HiddenTabs().isEmpty()); // tabs follow the phase once a project is open
    // The mask has one bit per role, bit value 1 << (role - 1): 8 is role 4 and 128 is role 8, so
    // triggering the validator command sets role 4.
    gProject().State().RoleMask = 8 | 128; // a validator is logged in
    FMain->SetRolesOfUserInGUI(FMain.get());
    QAction *validator = FMain->Command(QStringLiteral("actRoleValidator"));
    ASSERT_TRUE(validator->isEnabled());
    validator->trigger();
    EXPECT_EQ(gProject().State().CurrentRole, 4);
}

// Read mode is always offered: the mask 1 | 8 has no bit 128, yet actRoleReadOnly is still listed
// before the project leader and the validator.
TEST_F(RolesAndPhases, OfferedRolesFollowTheUsersRoles)
{
    // After logout (and at start) only read mode, and the caption says so.
    gProject().State().RoleMask = 128;
    FMain->SetRolesOfUserInGUI(FMain.get());
    FMain->SetUserRole(FMain.get(), 8);
    EXPECT_EQ(VisibleRoleCommands(), QStringList{QStringLiteral("actRoleReadOnly")});
    EXPECT_EQ(FMain->Menu(QStringLiteral("mnuRoles"))->title(), gLoadMessage(7401, 30000) + gLoadMessage(8, 100000));

    // A user who only tests (tester 2).
    gProject().State().RoleMask = 32 | 128;
    FMain->SetRolesOfUserInGUI(FMain.get());
    EXPECT_EQ(VisibleRoleCommands(), (QStringList{QStringLiteral("actRoleReadOnly"), QStringLiteral("actRoleTester2")}));

    // Project leader and validator.
    gProject().State().RoleMask = 1 | 8;
    FMain->SetRolesOfUserInGUI(FMain.get());
    EXPECT_EQ(VisibleRoleCommands(), (QStringList{QStringLiteral("actRoleReadOnly"), QStringLiteral("actRoleProjectLeader"),
                                                  QStringLiteral("actRoleValidator")}));
}

// A change registered on the measures table can be undone until the role switch clears that
// table's undo list.
TEST_F(RolesAndPhases, SwitchingTheRoleForgetsEveryTablesUndo)
{
    TfrmProbeTable &t = *FTables[cTabMeasures];
    t.MyGridUndoRedoRegisterChange(1, 1, QStringLiteral("neu"), QStringLiteral("Not-Halt"));
    ASSERT_TRUE(t.UndoRedo().CanUndo());
    FMain->SetUserRole(FMain.get(), 1);
    EXPECT_FALSE(t.UndoRedo().CanUndo());
}
