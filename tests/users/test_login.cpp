// The login window as a project member meets it: opened from the main
// window's Extras menu on a real project, answered through the dialog seam.
#include "UserTestSupport.h"

#include "src/Configurator/KVRegistry.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/tables/FProject.h"
#include "src/users/FAdmin.h"
#include "src/users/FLoginLogout.h"
#include "src/users/FPersons.h"
#include "src/users/KVPersonsCrypto.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture for the login tests. Each test drives commands through Run and answers every message box
// through TScriptedDialogs. The helpers then read what the main window and the project table show:
// the roles offered, the login caption and the hint about saving only with a login.
class LoginWindow : public UserProjectTest {
protected:
    // The example project, opened; its team logs in by name.
    void OpenExample()
    {
        // No answers are scripted around Open, so opening the example runs under the dialog seam
        // expecting no questions.
        TScriptedDialogs none;
        Open(CopyShipped(64));
        ASSERT_TRUE(gProject().IsOpen());
    }
    // Collects the entry texts in index order, so tests compare whole lists, including order and
    // absent entries.
    QStringList Items(QComboBox *aCombo) const
    {
        QStringList items;
        for (int i = 0; i < aCombo->count(); ++i)
            items << aCombo->itemText(i);
        return items;
    }
    // Role numbers whose role command the roles menu offers.
    QList<int> OfferedRoles() const
    {
        // Index r - 1 holds the command for role number r, so the order of this table fixes which
        // number each command stands for. For example, if only actRoleReadOnly is visible, the
        // loop returns {8}.
        static const char *const commands[] = {"actRoleProjectLeader", "actRoleProjectEngineer",
                                               "actRoleCommissioningEngineer", "actRoleValidator",
                                               "actRoleTester1", "actRoleTester2", "actRoleSuperuser",
                                               "actRoleReadOnly"};
        QList<int> roles;
        for (int r = 1; r <= 8; ++r)
            if (FMain->Command(QString::fromLatin1(commands[r - 1]))->isVisible())
                roles << r;
        return roles;
    }
    // True only when the project table is a TfrmProject whose save-with-login hint label is not
    // hidden; any other table type counts as no hint.
    bool LoginHintShown() const
    {
        auto *project = qobject_cast<TfrmProject *>(gProject().ProjectTable());
        return project && !project->lblHintProjectSaveOnlyWithLogin->isHidden();
    }
    // The caption of the Extras login command, which switches between message 17011 when logged
    // out and 17012 when logged in.
    QString LoginCaption() const { return FMain->Command(QStringLiteral("actExtrasLogin"))->text(); }
    // Texts of every message box the seam showed, in the order they were shown.
    static QStringList Texts(const TScriptedDialogs &aDialogs)
    {
        QStringList texts;
        for (const TMessageDlgRequest &r : aDialogs.Shown())
            texts << r.Text;
        return texts;
    }
    // Name and company of the user most tests pick; the persons calls need both to find the row.
    const QString FAnna = QStringLiteral("Anna Keller"), FQel = QStringLiteral("QEL Automation GmbH");
};

} // namespace

TEST_F(LoginWindow, WithoutThePromptAUserLogsInByNameWithHisRolesAndLogsOut)
{
    OpenExample();
    // With the prompt off, the window logs in by name alone, so the password field and the
    // remember box stay hidden below.
    EXPECT_FALSE(gProject().State().PasswordPrompt);
    // Before anyone logs in, only read mode (8) is offered and the project table shows the hint.
    EXPECT_EQ(OfferedRoles(), QList<int>{8});
    EXPECT_TRUE(LoginHintShown());
    {
        TScriptedDialogs none; // a login by name asks nothing
        Run("actExtrasLogin", [&] {
            TfrmLoginLogout &w = Login();
            EXPECT_EQ(w.windowTitle(), gLoadMessage(17011, 0));
            // The team without its administrator account.
            EXPECT_EQ(Items(w.cbUser), (QStringList{"Anna Keller", "Jonas Brandt", "Lukas Wagner", "Dr. Petra Lang",
                                                    "Mehmet Aydin", "Sofia Richter"}));
            EXPECT_TRUE(w.edPassword->isHidden());
            EXPECT_TRUE(w.chkSavePassword->isHidden());
            // Choosing a user fills the company field and narrows the role box to that user's
            // roles, here just role 4.
            w.cbUser->setCurrentIndex(w.cbUser->findText(QStringLiteral("Dr. Petra Lang")));
            EXPECT_EQ(w.edCompany->text(), QStringLiteral("Muster Umformtechnik GmbH"));
            EXPECT_EQ(Items(w.cbRole), QStringList{gRoleName(4)});
            w.btnLogin->click();
            // A successful login closes the window.
            EXPECT_FALSE(w.isVisible());
        });
    }
    const TKVProjectState &state = gProject().State();
    EXPECT_TRUE(state.LoggedIn);
    EXPECT_EQ(state.UserName, QStringLiteral("Dr. Petra Lang"));
    EXPECT_EQ(state.CurrentRole, 4);
    // The login also enables saving and writes the user name to LoginUserName under opt.
    EXPECT_EQ(OfferedRoles(), (QList<int>{4, 8})); // his role and read mode
    EXPECT_EQ(LoginCaption(), gLoadMessage(17012, 0));
    EXPECT_FALSE(LoginHintShown());
    EXPECT_TRUE(FMain->Command(QStringLiteral("actFileSave"))->isEnabled());
    EXPECT_EQ(gReadRegString(QStringLiteral("opt"), QStringLiteral("LoginUserName"), QString(), false),
              QStringLiteral("Dr. Petra Lang"));

    // Logged in, the window offers the logout; nothing was changed, so no save question.
    TScriptedDialogs dialogs;
    // One Ok answers message 88 on logout; nothing was changed, so the save question never comes
    // and needs no answer.
    dialogs.Answer(mrOk);
    Run("actExtrasLogin", [&] {
        TfrmLoginLogout &w = Login();
        EXPECT_EQ(w.windowTitle(), gLoadMessage(17010, 0));
        EXPECT_FALSE(w.cbUser->isEnabled());
        EXPECT_TRUE(w.cbRole->isHidden());
        EXPECT_TRUE(w.btnLogin->isHidden());
        w.btnLogout->click();
    });
    EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(88, 30000)});
    // Logout falls back to role 8, restores the login caption and hint, and disables saving again.
    EXPECT_FALSE(state.LoggedIn);
    EXPECT_EQ(state.CurrentRole, 8);
    EXPECT_EQ(OfferedRoles(), QList<int>{8});
    EXPECT_EQ(LoginCaption(), gLoadMessage(17011, 0));
    EXPECT_TRUE(LoginHintShown());
    EXPECT_FALSE(FMain->Command(QStringLiteral("actFileSave"))->isEnabled());
}

TEST_F(LoginWindow, AdministratorAccountsAreNeverOfferedToUsersNorUsersToTheAdministration)
{
    OpenExample();
    // A second account with role mask 256 checks that the login list leaves it out as well as the
    // built-in Admin.
    ASSERT_TRUE(Persons().CreateUserName(QStringLiteral("Chef(Admin)"), FQel, QString()));
    ASSERT_TRUE(Persons().SetUserRoles(QStringLiteral("Chef(Admin)"), FQel, 256));
    TScriptedDialogs none;
    Run("actExtrasLogin", [&] {
        const QStringList users = Items(Login().cbUser);
        EXPECT_FALSE(users.contains(QStringLiteral("Admin")));
        EXPECT_FALSE(users.contains(QStringLiteral("Chef(Admin)")));
        EXPECT_TRUE(users.contains(FAnna));
    });
    // The account management's administrator list holds exactly these two accounts, in this order.
    Run("actExtrasAcountManagement",
        [&] { EXPECT_EQ(Items(Admin().cbAdmin), (QStringList{"Admin", "Chef(Admin)"})); });
}

TEST_F(LoginWindow, WithThePromptEmptyUnknownAndWrongEntriesAreRefused)
{
    OpenExample();
    ASSERT_TRUE(Persons().SetPassword(FAnna, FQel, QStringLiteral("Geheim1")));
    // Turning the prompt on makes the password field visible in the window.
    gProject().State().PasswordPrompt = true;
    // Each case expects exactly one box of the given type and message. The wrong password differs
    // from the stored one only in its first letter's case, so the check must be case sensitive.
    const struct {
        const char *Why;
        QString Password;
        bool RenameFirst; // the administration renamed him while the window was open
        TMsgDlgType Type;
        int Message;
    } cases[] = {
        {"empty password", QString(), false, mtInformation, 86},
        {"wrong password", QStringLiteral("geheim1"), false, mtError, 81},
        {"unknown user", QStringLiteral("Geheim1"), true, mtError, 82},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        Run("actExtrasLogin", [&] {
            TfrmLoginLogout &w = Login();
            EXPECT_FALSE(w.edPassword->isHidden());
            w.cbUser->setCurrentIndex(w.cbUser->findText(FAnna));
            w.chkSavePassword->setChecked(false);
            w.edPassword->setText(c.Password);
            // Renaming after the user was picked but before the click makes the selected name
            // unknown at login time.
            if (c.RenameFirst)
                Persons().ChangeUserName(FAnna, QStringLiteral("Anna Keller-Berg"), FQel);
            w.btnLogin->click();
            // A refused login leaves the window open.
            EXPECT_TRUE(w.isVisible()); // still there to try again
        });
        ASSERT_EQ(dialogs.Shown().size(), 1);
        EXPECT_EQ(dialogs.Shown()[0].Type, c.Type);
        EXPECT_EQ(dialogs.Shown()[0].Text, gLoadMessage(c.Message, 30000));
        EXPECT_FALSE(gProject().State().LoggedIn);
    }
    // Nobody gets in with an empty stored password: the administrator must set one.
    Persons().ChangeUserName(QStringLiteral("Anna Keller-Berg"), FAnna, FQel);
    // With an empty stored password, message 74 is expected whatever is typed.
    ASSERT_TRUE(Persons().SetPassword(QStringLiteral("Jonas Brandt"), FQel, QString()));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    LogIn(QStringLiteral("Jonas Brandt"), QStringLiteral("irgendwas"));
    EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(74, 30000)});
    EXPECT_FALSE(gProject().State().LoggedIn);
}

TEST_F(LoginWindow, AGeneratedPasswordLogsInOnceAndTheRememberedLoginEndsWithIt)
{
    OpenExample();
    const QString password = QStringLiteral("Geheim1");
    ASSERT_TRUE(Persons().SetPassword(FAnna, FQel, password));
    gProject().State().PasswordPrompt = true;
    // A password remembered by an older version is deleted, never read.
    gWriteRegString(QStringLiteral("opt"), QStringLiteral("QuickUserLoginPassword"), QStringLiteral("J2i3V6NC1Q=="));

    // Logs Anna in with the remember box set from aSave and aTyped in the field; callers script
    // the dialogs around it.
    auto logInRemembered = [&](bool aSave, const QString &aTyped) {
        Run("actExtrasLogin", [&] {
            TfrmLoginLogout &w = Login();
            w.cbUser->setCurrentIndex(w.cbUser->findText(FAnna));
            w.chkSavePassword->setChecked(aSave);
            w.edPassword->setText(aTyped);
            w.btnLogin->click();
        });
    };
    // Answers No to save question 89, then Ok to message 88.
    auto logOut = [&] {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo).Answer(mrOk); // save question 89, then 88
        Run("actExtrasLogin", [&] { Login().btnLogout->click(); });
        EXPECT_FALSE(gProject().State().LoggedIn);
    };
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        logInRemembered(true, password);
        // A successful password login shows message 84 once.
        EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(84, 30000)});
        ASSERT_TRUE(gProject().State().LoggedIn);
    }
    EXPECT_FALSE(gRegValueExists(QStringLiteral("opt"), QStringLiteral("QuickUserLoginPassword")));
    logOut();
    {
        // Remembered: the empty field logs in.
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        // While the login is remembered, an empty field is accepted.
        logInRemembered(true, QString());
        EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(84, 30000)});
        EXPECT_TRUE(gProject().State().LoggedIn);
    }
    logOut();

    // The administrator hands out a one-time password: the remembered login ends.
    const QString oneTime = gGeneratePassword();
    ASSERT_TRUE(Persons().SetPassword(FAnna, FQel, oneTime));
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        logInRemembered(true, QString());
        EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(86, 30000)});
        EXPECT_FALSE(gProject().State().LoggedIn);
    }
    {
        TScriptedDialogs dialogs;
        // Four answers in order: Ok to 84, 85 and 76, then No to save question 77, whose text
        // names the project file.
        dialogs.Answer(mrOk).Answer(mrOk).Answer(mrOk).Answer(mrNo); // 84, 85, 76, save question 77
        Run("actExtrasLogin", [&] {
            TfrmLoginLogout &w = Login();
            w.cbUser->setCurrentIndex(w.cbUser->findText(FAnna));
            w.chkSavePassword->setChecked(true);
            w.edPassword->setText(oneTime);
            w.btnLogin->click();
            // Logged in, and asked for his own password.
            EXPECT_TRUE(w.isVisible());
            EXPECT_FALSE(w.edNewPassword->isHidden());
            EXPECT_FALSE(w.btnChangePassword->isHidden());
            EXPECT_TRUE(w.btnLogin->isHidden());
            EXPECT_TRUE(w.chkSavePassword->isHidden());
            // The cancel button takes caption 17001 while the new password is asked.
            EXPECT_EQ(w.btnCancel->text(), gLoadMessage(17001, 0));
            w.edNewPassword->setText(QStringLiteral("Rundtisch-400"));
            w.edNewPasswordRepeat->setText(QStringLiteral("Rundtisch-400"));
            // The change closes the window only when both fields match; CheckPassword then accepts
            // the new password.
            w.btnChangePassword->click();
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(Texts(dialogs),
                  (QStringList{gLoadMessage(84, 30000), gLoadMessage(85, 30000), gLoadMessage(76, 30000),
                               gLoadMessage(77, 30000, {gProjectFileName()})}));
        EXPECT_TRUE(gProject().State().LoggedIn);
    }
    EXPECT_EQ(Persons().CheckPassword(FAnna, FQel, QStringLiteral("Rundtisch-400")), TfrmPersons::epcOk);
    logOut();
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        // The change does not restore the remembered login: an empty field gets 86 again.
        logInRemembered(true, QString());
        EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(86, 30000)});
    }
    // No password, in clear or in the old reversible form, is in the user's settings.
    const QByteArray settings = SettingsBytes();
    // Scans the raw settings bytes for each password and the old-form value as UTF-8.
    for (const QString &secret : {password, oneTime, QStringLiteral("Rundtisch-400"), QStringLiteral("J2i3V6NC1Q==")})
        EXPECT_FALSE(settings.contains(secret.toUtf8())) << secret.toStdString();
}

TEST_F(LoginWindow, AReadOnlyProjectHasNoLoginAndNoAdministration)
{
    const QString file = CopyShipped(64);
    // With write permission removed, Open falls back to read-only after one Ok.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::ReadGroup);
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk); // write-protected: opened read-only
        Open(file);
    }
    ASSERT_TRUE(gProject().State().ReadOnlyMode);
    // On a read-only project, each command only shows its message, 71 for login and 72 for account
    // management, with no window, so Run gets no callback.
    for (const auto &[command, message] : {std::pair{"actExtrasLogin", 71}, {"actExtrasAcountManagement", 72}}) {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        Run(command, nullptr);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(message, 30000)) << command;
    }
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(LoginWindow, TheAdministrationWaitsUntilTheUserHasLoggedOut)
{
    OpenExample();
    {
        TScriptedDialogs none;
        LogIn(FAnna);
    }
    ASSERT_TRUE(gProject().State().LoggedIn);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // While a user is logged in, account management only shows message 73.
    Run("actExtrasAcountManagement", nullptr);
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(73, 30000));
}
