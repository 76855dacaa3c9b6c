// The persons window (Extras > Projektteam) as a member of the team uses it:
// he keeps his own contact data, nothing else, and nobody edits the team here.
#include "UserTestSupport.h"

#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/users/FPersons.h"

#include <QAction>
#include <QMenu>

namespace {

// Fixture for the persons window; each helper turns a visible column and row into real grid
// coordinates with RealCol and RealRow before asking the window, so tests can name cells as they
// appear.
class PersonsWindow : public UserProjectTest {
protected:
    // Starts from eedNone, so a cell for which GridGetEditorType sets nothing counts as having no
    // editor.
    TGridEditorType EditorOf(int aCol, int aRow)
    {
        TfrmPersons &p = Persons();
        TGridEditorType type = eedNone;
        p.GridGetEditorType(p.RealCol(aCol), p.RealRow(aRow), type);
        return type;
    }
    // Looks up the popup heading by its object name and reports whether its menu action is
    // visible, which is how the popup shows or hides whole groups of commands.
    bool HeadingShown(const char *aHeading) const
    {
        return Persons().Heading(QString::fromLatin1(aHeading))->menuAction()->isVisible();
    }
    // Sets FGridCoord to the cell first, because PopupMenuHandler builds the popup for the current
    // grid coordinate, just as a right click on that cell would.
    void RightClick(int aCol, int aRow)
    {
        TfrmPersons &p = Persons();
        p.FGridCoord = {p.RealCol(aCol), p.RealRow(aRow)};
        p.PopupMenuHandler();
    }
};

} // namespace

TEST_F(PersonsWindow, AMemberEditsOnlyHisOwnContactData)
{
    {
        TScriptedDialogs none;
        Open(CopyShipped(64));
        LogIn(QStringLiteral("Anna Keller")); // project leader: rights 6 and 7 in the persons table
    }
    // After login the current role is 1.
    ASSERT_EQ(gProject().State().CurrentRole, 1);
    TfrmPersons &p = Persons();
    // FindUser gives the team row of a name and company, or a negative number when there is none.
    const int own = p.FindUser(QStringLiteral("Anna Keller"), QStringLiteral("QEL Automation GmbH"));
    const int other = p.FindUser(QStringLiteral("Jonas Brandt"), QStringLiteral("QEL Automation GmbH"));
    ASSERT_GE(own, 0);
    bool shown = false;
    TScriptedDialogs none;
    // The checks run in the callback while the command keeps the window open; once Run returns,
    // the window is hidden again.
    Run("actExtrasPersons", [&] {
        shown = p.isVisible();
        EXPECT_EQ(p.windowTitle(), p.WorksheetName());
        for (int col : {p.FColPhone, p.FColEmail, p.FColRoom, p.FColCompany})
            EXPECT_EQ(EditorOf(col, own), eedNormal) << col;
        EXPECT_EQ(EditorOf(p.FColComment, own), eedMemoDropDown);
        // Identity, role, password and lost-password cells stay closed even on his own row.
        for (int col : {p.FColNr, p.FColName, p.FColRole, p.FColPassword, p.FColAuthenticationLostPWQuestion,
                        p.FColAthenticationLostPWAnswer, p.FColCommentTester})
            EXPECT_EQ(EditorOf(col, own), eedNone) << col;
        // Another member's row has no editor even in the columns he may edit on his own row.
        for (int col : {p.FColPhone, p.FColEmail, p.FColComment})
            EXPECT_EQ(EditorOf(col, other), eedNone) << col;
        // No row, column or cell commands; marks only on his own row.
        RightClick(p.FColPhone, own);
        for (const char *heading : {"mnuInsertRow", "mnuDeleteRow", "mnuInsertColumn", "mnuDeleteColumn",
                                    "mnuSetColumn", "mnuSetSelection", "mnuCells"})
            EXPECT_FALSE(HeadingShown(heading)) << heading;
        EXPECT_TRUE(HeadingShown("mnuSetMark"));
        RightClick(p.FColPhone, other);
        EXPECT_FALSE(HeadingShown("mnuSetMark"));
        // The hint of a row names its roles.
        EXPECT_EQ(p.RowHint(own), QStringLiteral("Rollen von Anna Keller:\n -") + gRoleName(1));
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(p.isVisible());
}

// Without a login, no cell of any team row from FRowFirstX to FRowLastX, across columns 0 to
// FColAthenticationLostPWAnswer, opens an editor.
TEST_F(PersonsWindow, NobodyEditsTheTeamWithoutALogin)
{
    {
        TScriptedDialogs none;
        Open(CopyShipped(64));
    }
    TfrmPersons &p = Persons();
    TScriptedDialogs none;
    Run("actExtrasPersons", [&] {
        for (int r = p.FRowFirstX; r <= p.FRowLastX; ++r)
            for (int c = 0; c <= p.FColAthenticationLostPWAnswer; ++c)
                EXPECT_EQ(EditorOf(c, r), eedNone) << c << "," << r;
    });
}
