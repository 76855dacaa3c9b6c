// Role and name lists of table cells, made from the catalog's role names and
// the project team.
#include "src/common/KVGlobalFunc.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVPersonsSource.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Replaces the team with a fixed list through gSetPersonsSource; TearDown clears the source with
// nullptr so no later test reads this team.
class RoleLists : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        // Role texts as the persons sheet holds them: names in free form.
        gSetPersonsSource([this] {
            // The lambda captures this and reads FUnreadable each time it is called, so a test can
            // set the flag after SetUp and the next read throws.
            if (FUnreadable)
                throw EKVError(QStringLiteral("Personen nicht lesbar"));
            // Weber holds roles 1 and 4 in one text, Kranz role 7, Lorenz role 6 at another
            // company, and Gast has neither role nor company.
            return QList<TKVPersonEntry>{
                {QStringLiteral("Weber"), QStringLiteral("QEL"), R(1) + QStringLiteral(", ") + R(4)},
                {QStringLiteral("Kranz"), QStringLiteral("QEL"), R(7)},
                {QStringLiteral("Lorenz"), QStringLiteral("Maschinenbau AG"), R(6)},
                {QStringLiteral("Gast"), QString(), QString()},
            };
        });
    }
    void TearDown() override { gSetPersonsSource(nullptr); }
    // The display text of role aRole, message aRole of group 100000.
    static QString R(int aRole) { return gLoadMessage(aRole, 100000); }
    bool FUnreadable = false;
};

} // namespace

TEST_F(RoleLists, RolesOfCellsAreAnEmptyEntryAndTheEightRoles)
{
    const QStringList roles = gUserRolesComboStrings();
    // One empty entry followed by roles 1 to 8 in number order.
    ASSERT_EQ(roles.size(), 9);
    EXPECT_TRUE(roles.first().isEmpty());
    EXPECT_EQ(roles.at(1), R(1));
    EXPECT_EQ(roles.at(8), R(8));
}

TEST_F(RoleLists, NamesByRole)
{
    const QString keep = gKeepUnchangedText();
    EXPECT_EQ(keep, QStringLiteral("<nicht ändern>")); // no project texts loaded
    // Everybody with the roles found in the role text.
    EXPECT_EQ(gNameRoleComboStrings(0),
              (QStringList{keep, QString(), QStringLiteral("Weber (") + R(1) + QStringLiteral(", ") + R(4) + ")",
                           QStringLiteral("Kranz (") + R(7) + ")", QStringLiteral("Lorenz (") + R(6) + ")",
                           QStringLiteral("Gast ()")}));
    // A role: its holders and the superusers.
    EXPECT_EQ(gNameRoleComboStrings(4), (QStringList{keep, QString(), "Weber", "Kranz"}));
    // Kranz, whose text names role 7, appears in the list for role 4, role 6 and role 2; for role
    // 2, which nobody holds, he is all that is left.
    EXPECT_EQ(gNameRoleComboStrings(6), (QStringList{keep, QString(), "Kranz", "Lorenz"}));
    EXPECT_EQ(gNameRoleComboStrings(2), (QStringList{keep, QString(), "Kranz"}));
}

// The source throws, the error is shown as message 10 of group 50000 and answered with mrOk, and
// the list keeps only the keep-unchanged entry and the empty entry.
TEST_F(RoleLists, UnreadableTeamShowsTheErrorAndKeepsTheFirstTwoEntries)
{
    FUnreadable = true;
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_EQ(gNameRoleComboStrings(1), (QStringList{gKeepUnchangedText(), QString()}));
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(10, 50000));
    EXPECT_FALSE(gLoadMessage(10, 50000).isEmpty());
}

TEST_F(RoleLists, UnknownRoleNumberIsUnrecoverable)
{
    // A project file name is set so there is a project for the fatal close to close.
    gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
    // Role 9 makes the call throw EAbort and only marks a fatal close as pending; the message
    // comes later, from the event loop.
    EXPECT_THROW(gNameRoleComboStrings(9), EAbort);
    EXPECT_TRUE(gProject().FatalProjectClosePending());
    // Scripted before processEvents, because that is when the pending close shows its message and
    // clears the file name.
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.OnlyText().startsWith(gLoadMessage(62, 50000, {9})));
    EXPECT_TRUE(gProject().FileName().isEmpty());
}

TEST_F(RoleLists, RolesOfAUserAndRoleNumbersOfNames)
{
    EXPECT_EQ(gGetUserRoles(QStringLiteral("Weber")), R(1) + QStringLiteral(", ") + R(4));
    EXPECT_EQ(gGetUserRoles(QStringLiteral("Niemand")), QString());
    EXPECT_EQ(gGetRoleNrFromName(R(5)), 5);
    EXPECT_EQ(gGetRoleNrFromName(QStringLiteral("Chef")), 8); // unknown: read mode
    EXPECT_EQ(gGetRoleNrFromName(R(5) + QStringLiteral(" ")), 8); // exact names only
    // Roles come back in role-number order, not text order: the text names 9 before 2, and the
    // result lists 2 first.
    EXPECT_EQ(gRolesInText(R(9) + QStringLiteral(" und ") + R(2)), (QStringList{R(2), R(9)}));
}
