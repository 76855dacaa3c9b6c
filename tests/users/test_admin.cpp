// The user administration as an administrator meets it: opened from the
// main window on a new project (only the "Admin" account) or the example.
#include "UserTestSupport.h"

#include "src/history/ProjectHistoryController.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/tables/FMeasures.h"
#include "src/users/FAdmin.h"
#include "src/users/FPersons.h"
#include "src/users/KVPersonsCrypto.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

namespace {

// Adds helpers that work on the administration window of the open project: opening a shipped file,
// reading which tabs are visible, logging in as administrator, preparing an account and collecting
// the texts of the shown dialogs in order.
class Administration : public UserProjectTest {
protected:
    void OpenShipped(int aNameMessage)
    {
        TScriptedDialogs none;
        Open(CopyShipped(aNameMessage));
        ASSERT_TRUE(gProject().IsOpen());
    }
    // A tab counts as shown when the tab widget reports it visible, not when it is the current
    // tab. Hidden tabs stay inside pcAdmin.
    bool TabShown(QWidget *aTab) const { return Admin().pcAdmin->isTabVisible(Admin().pcAdmin->indexOf(aTab)); }
    QStringList TabsShown() const
    {
        QStringList shown;
        // The tabs are checked in this fixed order. QStringList equality depends on order, so
        // expected lists must follow it, for example {"tsLogin", "tsManage", "tsNew",
        // "tsOptions"}.
        for (QWidget *t : {Admin().tsLogin, Admin().tsManage, Admin().tsNew, Admin().tsOptions})
            if (TabShown(t))
                shown << t->objectName();
        return shown;
    }
    void AdminLogIn(const QString &aAccount, const QString &aPassword)
    {
        TfrmAdmin &w = Admin();
        // Selects the account by its text. For a name that is not listed, findText gives -1, which
        // clears the selection.
        w.cbAdmin->setCurrentIndex(w.cbAdmin->findText(aAccount));
        w.edAdminPassword->setText(aPassword);
        w.btnAdminLogin->click();
    }
    // An account that has chosen its password and security question.
    void PrepareAccount(const QString &aName, const QString &aCompany, const QString &aPassword)
    {
        // An existing account is kept and only gets the password and question below. A missing one
        // is created with role mask 256, the same mask the tests expect for an account created
        // with the administrator flag.
        if (Persons().FindUser(aName, aCompany) < 0) {
            ASSERT_TRUE(Persons().CreateUserName(aName, aCompany, aPassword));
            ASSERT_TRUE(Persons().SetUserRoles(aName, aCompany, 256));
        }
        ASSERT_TRUE(Persons().SetPassword(aName, aCompany, aPassword));
        // The answer is stored with SecurityQuestions()[1]. In the question box that question sits
        // at index 2, one past its list index, as the reminder test shows: index 3 stores
        // SecurityQuestions()[2].
        ASSERT_TRUE(Persons().SetLostPWAuthentification(aName, aCompany, QStringLiteral("Bello"),
                                                        TfrmAdmin::SecurityQuestions()[1]));
    }
    static QStringList Texts(const TScriptedDialogs &aDialogs)
    {
        QStringList texts;
        for (const TMessageDlgRequest &r : aDialogs.Shown())
            texts << r.Text;
        return texts;
    }
    // The company of the built-in account, as given by the message library. It is compared with
    // the company field of the window.
    QString Company() const { return gLoadMessage(2, 40400); }
};

} // namespace

TEST_F(Administration, TheFirstLoginWithTheDefaultPasswordOnlyChangesItWithASecurityQuestion)
{
    OpenShipped(65); // a new project: its only account is "Admin"
    // Read once, so every later attempt and check uses the same default.
    const QString initial = gDefaultAdminPassword();
    {
        TScriptedDialogs dialogs;
        // 120 at login; 122 default refused; 80 not repeated; 123 no question; 76 + 150 done; save question 129.
        dialogs.Answer(mrOk).Answer(mrOk).Answer(mrOk).Answer(mrOk).Answer(mrOk).Answer(mrNo);
        Run("actExtrasAcountManagement", [&] {
            TfrmAdmin &w = Admin();
            EXPECT_EQ(TabsShown(), QStringList{"tsLogin"});
            EXPECT_EQ(w.cbAdmin->currentText(), QStringLiteral("Admin"));
            EXPECT_EQ(w.edAdminCompany->text(), Company());
            // A login with the default password shows only the login tab and enables the question
            // box. A new password and a question must be chosen before anything else opens.
            AdminLogIn(QStringLiteral("Admin"), initial);
            EXPECT_EQ(TabsShown(), QStringList{"tsLogin"}); // nothing else before the new password
            EXPECT_TRUE(w.cbQuestion->isEnabled());
            EXPECT_TRUE(FMain->Command(QStringLiteral("actFileSave"))->isEnabled());
            // Each attempt retypes the default as the old password, so every call starts from the
            // same input state.
            auto change = [&](const QString &aNew, const QString &aRepeat, int aQuestion, const QString &aAnswer) {
                w.edAdminPassword->setText(initial);
                w.edAdminNewPassword->setText(aNew);
                w.edAdminNewPasswordRepeat->setText(aRepeat);
                w.cbQuestion->setCurrentIndex(aQuestion);
                w.edAnswer->setText(aAnswer);
                w.btnAdminChangePassword->click();
            };
            // The attempts, in order: the default reused as the new password, a mismatched repeat,
            // no question chosen (index 0), and finally a valid change. Only the last one closes
            // the window.
            change(initial, initial, 2, QStringLiteral("Bello"));
            change(QStringLiteral("Presse#2026"), QStringLiteral("Presse#2025"), 2, QStringLiteral("Bello"));
            change(QStringLiteral("Presse#2026"), QStringLiteral("Presse#2026"), 0, QString());
            // Still visible after the third refusal, so refused attempts never close the
            // administration.
            EXPECT_TRUE(w.isVisible());
            change(QStringLiteral("Presse#2026"), QStringLiteral("Presse#2026"), 2, QStringLiteral("Bello"));
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(Texts(dialogs),
                  (QStringList{gLoadMessage(120, 30000), gLoadMessage(122, 30000), gLoadMessage(80, 30000),
                               gLoadMessage(123, 30000),
                               gLoadMessage(76, 30000) + QLatin1Char(' ') + gLoadMessage(150, 30000),
                               gLoadMessage(129, 30000)}));
        // The refusal of the default password is a warning. It is the only dialog in this block
        // whose type is checked.
        EXPECT_EQ(dialogs.Shown()[1].Type, mtWarning);
    }
    // After the change, no one is logged in. CurrentRole 8 is the role that the access-matrix test
    // gives no rights in any window.
    EXPECT_FALSE(gProject().State().LoggedIn);
    EXPECT_FALSE(gProject().State().AdminLoggedIn);
    EXPECT_EQ(gProject().State().CurrentRole, 8);

    // The default no longer opens the account; the new password opens every tab.
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk).Answer(mrNo); // 81, then the save question at closing
    Run("actExtrasAcountManagement", [&] {
        // The old default now fails and the window stays open. The second attempt, with the new
        // password, succeeds in the same window and opens all four tabs.
        AdminLogIn(QStringLiteral("Admin"), initial);
        EXPECT_FALSE(gProject().State().AdminLoggedIn);
        AdminLogIn(QStringLiteral("Admin"), QStringLiteral("Presse#2026"));
        EXPECT_TRUE(gProject().State().AdminLoggedIn);
        EXPECT_EQ(TabsShown(), (QStringList{"tsLogin", "tsManage", "tsNew", "tsOptions"}));
    });
    EXPECT_EQ(Texts(dialogs), (QStringList{gLoadMessage(81, 30000), gLoadMessage(129, 30000)}));
}

TEST_F(Administration, TheRightSecurityAnswerGivesAOneTimePasswordNeverTheDefault)
{
    OpenShipped(65);
    // The account first gets a real password and security question, so the lost-password path is
    // available.
    PrepareAccount(QStringLiteral("Admin"), Company(), QStringLiteral("Presse#2026"));
    QString oneTime;
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk).Answer(mrOk).Answer(mrOk).Answer(mrNo); // 125, 127, 128, save question 129
        Run("actExtrasAcountManagement", [&] {
            TfrmAdmin &w = Admin();
            // Before the lost-password box is ticked, the question box and the reset button are
            // disabled. Ticking it enables reset and disables login.
            EXPECT_FALSE(w.cbQuestion->isEnabled());
            EXPECT_FALSE(w.btnResetPassword->isEnabled());
            w.chkLostPassword->setChecked(true);
            EXPECT_FALSE(w.btnAdminLogin->isEnabled());
            EXPECT_TRUE(w.btnResetPassword->isEnabled());
            EXPECT_EQ(w.cbQuestion->currentText(), TfrmAdmin::SecurityQuestions()[1]);
            // Three reset attempts: index 0 with no question, index 2 with the answer in lower
            // case, then index 2 with the stored spelling. Only the third gives out a password, so
            // the answer comparison is case sensitive.
            w.cbQuestion->setCurrentIndex(0);
            w.btnResetPassword->click();
            w.cbQuestion->setCurrentIndex(2);
            w.edAnswer->setText(QStringLiteral("bello"));
            w.btnResetPassword->click();
            w.edAnswer->setText(QStringLiteral("Bello"));
            w.btnResetPassword->click();
            EXPECT_FALSE(w.chkLostPassword->isChecked());
        });
        ASSERT_EQ(dialogs.Shown().size(), 4);
        EXPECT_EQ(dialogs.Shown()[0].Text, gLoadMessage(125, 30000));
        EXPECT_EQ(dialogs.Shown()[1].Text, gLoadMessage(127, 30000));
        // The third dialog carries the password: the generated prefix followed by exactly 12
        // letters or digits. captured() returns the whole match, prefix included.
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(gGeneratedPasswordPrefix()) + QStringLiteral("[A-Za-z0-9]{12}"))
                .match(dialogs.Shown()[2].Text);
        ASSERT_TRUE(m.hasMatch()) << dialogs.Shown()[2].Text.toStdString();
        oneTime = m.captured();
    }
    // The generated password is also placed on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), oneTime);
    TfrmPersons &persons = Persons();
    // Afterwards neither the default nor the previous password opens the account; only the
    // generated one does.
    EXPECT_EQ(persons.CheckPassword(QStringLiteral("Admin"), Company(), gDefaultAdminPassword()), TfrmPersons::epcWrong);
    EXPECT_EQ(persons.CheckPassword(QStringLiteral("Admin"), Company(), QStringLiteral("Presse#2026")),
              TfrmPersons::epcWrong);
    EXPECT_EQ(persons.CheckPassword(QStringLiteral("Admin"), Company(), oneTime), TfrmPersons::epcOk);
    // The one-time password opens only the login tab, to choose a new one.
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    Run("actExtrasAcountManagement", [&] {
        AdminLogIn(QStringLiteral("Admin"), oneTime);
        EXPECT_EQ(TabsShown(), QStringList{"tsLogin"});
    });
    EXPECT_EQ(Texts(dialogs), QStringList{gLoadMessage(120, 30000)});
}

TEST_F(Administration, UsersAreCreatedReRoledRenamedAndDeleted)
{
    // Opens the example project, whose persons list already holds several ordinary accounts.
    OpenShipped(64);
    const QString company = QStringLiteral("QEL Automation GmbH");
    PrepareAccount(QStringLiteral("Chef(Admin)"), company, QStringLiteral("Presse#2026"));
    // An unreadable role code (written with another key, or by hand).
    Persons().SetCell(Persons().FColRole, Persons().FindUser(QStringLiteral("Sofia Richter"),
                                                             QStringLiteral("Muster Umformtechnik GmbH")),
                      QStringLiteral("kaputt"));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk)                     // 95 created
        .Answer(mrOk)                        // 97 exists
        .Answer(mrOk)                        // 95 administrator created
        .Answer(mrOk)                        // 16003 roles changed
        .Answer(mrOk)                        // 28500 roles unreadable
        .Answer(mrOk)                        // 93 renamed
        .Answer(mrYes)                       // 90 delete oneself?
        .Answer(mrOk)                        // 91 + 92
        .Answer(mrNo);                       // save question 129
    Run("actExtrasAcountManagement", [&] {
        TfrmAdmin &w = Admin();
        AdminLogIn(QStringLiteral("Chef(Admin)"), QStringLiteral("Presse#2026"));
        ASSERT_TRUE(TabShown(w.tsNew));
        // "Admin" itself is never managed here.
        for (int i = 0; i < w.cbManageUser->count(); ++i)
            EXPECT_NE(w.cbManageUser->itemText(i), QStringLiteral("Admin"));
        // Fills the new-user tab. As the checks below show, the administrator flag adds the
        // "(Admin)" suffix to the name and stores mask 256.
        auto create = [&](const QString &aName, bool aAdmin) {
            w.edNewName->setText(aName);
            w.edNewCompany->setText(company);
            w.chkNewIsAdmin->setChecked(aAdmin);
            w.btnCreateUser->click();
        };
        create(QStringLiteral("Nina Neu"), false);
        // Without the password prompt the generated password is not shown.
        EXPECT_TRUE(w.edGeneratedPassword->text().isEmpty());
        // The shortcut button is labelled with the name created last.
        EXPECT_EQ(w.btnManageNewUser->text(), gLoadMessage(16002, 0, {QStringLiteral("Nina Neu")}));
        // The same name and company a second time is refused with the "exists" message, the second
        // dialog.
        create(QStringLiteral("Nina Neu"), false);
        create(QStringLiteral("Otto"), true);
        // GetRolesOfUser fills mask through its reference argument. The call must succeed before
        // mask is compared.
        int mask = 0;
        ASSERT_TRUE(Persons().GetRolesOfUser(QStringLiteral("Otto(Admin)"), company, mask));
        EXPECT_EQ(mask, 256);

        w.btnManageNewUser->click(); // the last one created
        EXPECT_EQ(w.pcAdmin->currentWidget(), w.tsManage);
        EXPECT_EQ(w.cbManageUser->currentText(), QStringLiteral("Otto(Admin)"));
        // The roles panel is disabled for an administrator account and enabled for an ordinary
        // one.
        EXPECT_FALSE(w.pnlRoles->isEnabled());
        w.cbManageUser->setCurrentIndex(w.cbManageUser->findText(QStringLiteral("Nina Neu")));
        EXPECT_TRUE(w.pnlRoles->isEnabled());
        // Boxes 0 and 3 set bits 0 and 3: 1 + 8 = 9, the expected 0b1001.
        w.chkRoles[0]->setChecked(true);
        w.chkRoles[3]->setChecked(true);
        w.btnChangeRoles->click();
        ASSERT_TRUE(Persons().GetRolesOfUser(QStringLiteral("Nina Neu"), company, mask));
        EXPECT_EQ(mask, 0b1001);

        // The account whose role cell was overwritten shows every box unticked. Selecting it
        // raises the unreadable-roles error, which is the fifth dialog.
        w.cbManageUser->setCurrentIndex(w.cbManageUser->findText(QStringLiteral("Sofia Richter")));
        for (QCheckBox *c : w.chkRoles)
            EXPECT_FALSE(c->isChecked());

        // Renaming an administrator keeps him one.
        w.cbManageUser->setCurrentIndex(w.cbManageUser->findText(QStringLiteral("Chef(Admin)")));
        w.edRenameTo->setText(QStringLiteral("Boss"));
        w.btnChangeName->click();
        // After the rename, the suffix is kept, the old name is gone, and the logged-in
        // administrator name follows the new one.
        EXPECT_EQ(Persons().FindUser(QStringLiteral("Chef(Admin)"), company), -1);
        EXPECT_GE(Persons().FindUser(QStringLiteral("Boss(Admin)"), company), 0);
        EXPECT_EQ(gProject().State().AdminName, QStringLiteral("Boss(Admin)"));

        // Deleting one's own account logs out and closes the window.
        w.cbManageUser->setCurrentIndex(w.cbManageUser->findText(QStringLiteral("Boss(Admin)")));
        // Deleting oneself first asks a question whose default button is No; the script answers
        // Yes.
        w.btnDeleteUser->click();
        EXPECT_FALSE(w.isVisible());
    });
    const QStringList texts = Texts(dialogs);
    // Nine dialogs: the eight raised inside the window plus the save question.
    ASSERT_EQ(texts.size(), 9);
    EXPECT_EQ(texts[0], gLoadMessage(95, 30000, {QStringLiteral("Nina Neu"), company}));
    EXPECT_EQ(texts[1], gLoadMessage(97, 30000, {QStringLiteral("Nina Neu"), company}));
    EXPECT_EQ(texts[2], gLoadMessage(95, 30000, {QStringLiteral("Otto(Admin)"), company}));
    // The roles message is not formatted with parameters; a space and the user's name are appended
    // to it.
    EXPECT_EQ(texts[3], gLoadMessage(16003, 0) + QStringLiteral(" Nina Neu"));
    EXPECT_EQ(texts[4], gLoadMessage(500, 28000, {QStringLiteral("Sofia Richter")}));
    EXPECT_EQ(dialogs.Shown()[4].Type, mtError);
    EXPECT_EQ(texts[5], gLoadMessage(93, 30000, {QStringLiteral("Chef(Admin)"), QStringLiteral("Boss(Admin)")}));
    EXPECT_EQ(texts[6], gLoadMessage(90, 30000, {QStringLiteral("Boss(Admin)"), company}));
    EXPECT_EQ(dialogs.Shown()[6].DefaultButton, mbNo);
    // The two deletion messages arrive as one dialog, joined by a blank line.
    EXPECT_EQ(texts[7], gLoadMessage(91, 30000) + QStringLiteral("\n\n") + gLoadMessage(92, 30000));
    EXPECT_EQ(Persons().FindUser(QStringLiteral("Boss(Admin)"), company), -1);
    EXPECT_FALSE(gProject().State().AdminLoggedIn);
    EXPECT_FALSE(gProject().State().LoggedIn);
    // The team list of the tables shows the unreadable roles as such.
    QStringList nrs, names, roles, companies;
    // GetMA returns parallel lists, so the position of a name in names indexes its role in roles.
    Persons().GetMA(nrs, names, roles, companies);
    EXPECT_EQ(roles[names.indexOf(QStringLiteral("Sofia Richter"))], TfrmPersons::RoleReadErrorText());
}

TEST_F(Administration, ResetPasswordHandsOutAOneTimePasswordWithThePromptOn)
{
    OpenShipped(64);
    PrepareAccount(QStringLiteral("Admin"), Company(), QStringLiteral("Presse#2026"));
    // The prompt is switched on directly in the project state, not through the window. With it on,
    // the reset password appears in the edit field.
    gProject().State().PasswordPrompt = true;
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk).Answer(mrNo); // 100, save question 129
    Run("actExtrasAcountManagement", [&] {
        TfrmAdmin &w = Admin();
        AdminLogIn(QStringLiteral("Admin"), QStringLiteral("Presse#2026"));
        w.cbManageUser->setCurrentIndex(w.cbManageUser->findText(QStringLiteral("Jonas Brandt")));
        // The reset button must be enabled for an ordinary account that has been selected.
        ASSERT_TRUE(w.btnResetUserPassword->isEnabled());
        w.btnResetUserPassword->click();
        const QString oneTime = w.edResetPassword->text();
        EXPECT_TRUE(gIsGeneratedPassword(oneTime)) << oneTime.toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), oneTime);
        EXPECT_EQ(Persons().CheckPassword(QStringLiteral("Jonas Brandt"), QStringLiteral("QEL Automation GmbH"), oneTime),
                  TfrmPersons::epcOk);
    });
    EXPECT_EQ(Texts(dialogs), (QStringList{gLoadMessage(100, 30000), gLoadMessage(129, 30000)}));
}

TEST_F(Administration, ThePasswordPromptIsSwitchedOnAndSavedWithTheProject)
{
    OpenShipped(64);
    PrepareAccount(QStringLiteral("Admin"), Company(), QStringLiteral("Presse#2026"));
    // Remembered before closing, so the same file can be reopened.
    const QString file = gProjectFileName();
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo).Answer(mrYes).Answer(mrYes); // 110 No, 110 Yes, save question 129 Yes
        Run("actExtrasAcountManagement", [&] {
            TfrmAdmin &w = Admin();
            AdminLogIn(QStringLiteral("Admin"), QStringLiteral("Presse#2026"));
            EXPECT_FALSE(w.chkPasswordPrompt->isChecked());
            // The first tick is answered No, which unticks the box again and leaves PasswordPrompt
            // false. The second tick, answered Yes, sets the flag.
            w.chkPasswordPrompt->setChecked(true);
            EXPECT_FALSE(w.chkPasswordPrompt->isChecked()); // "No" puts it back
            EXPECT_FALSE(gProject().State().PasswordPrompt);
            w.chkPasswordPrompt->setChecked(true);
            EXPECT_TRUE(gProject().State().PasswordPrompt);
        });
        EXPECT_EQ(Texts(dialogs), (QStringList{gLoadMessage(110, 30000), gLoadMessage(110, 30000),
                                               gLoadMessage(129, 30000)}));
    }
    {
        TScriptedDialogs dialogs;
        FMain->FileCloseCommand();
    }
    // The flag is checked after a full close and reopen, so it must come from the file on disk.
    ASSERT_FALSE(gProject().IsOpen());
    TScriptedDialogs none; // the sealed persons part opens without warning 70
    Open(file);
    EXPECT_TRUE(gProject().State().PasswordPrompt);
}

TEST_F(Administration, EveryChangeOfUserDataEndsTheUndoOfEarlierEdits)
{
    OpenShipped(64);
    const QString company = QStringLiteral("QEL Automation GmbH"), jonas = QStringLiteral("Jonas Brandt");
    {
        TScriptedDialogs none;
        // Logs in as an ordinary user without typing a password. The role is checked next.
        LogIn(QStringLiteral("Anna Keller"));
    }
    ASSERT_EQ(gProject().State().CurrentRole, 1);
    TfrmPersons &persons = Persons();
    // Each entry changes one piece of the same account's data. Later entries use the company and
    // name set by earlier ones, so the order of the entries matters.
    const struct {
        const char *Change;
        std::function<void()> Run;
    } changes[] = {
        {"roles", [&] { persons.SetUserRoles(jonas, company, 3); }},
        {"password", [&] { persons.SetPassword(jonas, company, QStringLiteral("Neu-1")); }},
        {"security answer", [&] { persons.SetLostPWAuthentification(jonas, company, QStringLiteral("x"), QStringLiteral("y")); }},
        {"company", [&] { persons.ChangeCompanyName(jonas, company, QStringLiteral("QEL")); }},
        {"name", [&] { persons.ChangeUserName(jonas, QStringLiteral("Jonas B."), QStringLiteral("QEL")); }},
        {"deletion", [&] { persons.DeleteUserName(QStringLiteral("Jonas B."), QStringLiteral("QEL")); }},
    };
    // Finds the measures table among the project's tables. If several match, the last one wins.
    TfrmMeasures *measures = nullptr;
    for (TFormKALVORATableAbs *t : gProject().Tables())
        if (auto *m = qobject_cast<TfrmMeasures *>(t))
            measures = m;
    ASSERT_TRUE(measures);
    TProjectHistoryController &history = gProject().History();
    int n = 0;
    for (const auto &c : changes) {
        SCOPED_TRACE(c.Change);
        // Each pass makes a fresh edit with a distinct text, so there is always something to undo.
        measures->SetCellRegisterChange(measures->FColName, measures->FRowFirstX, QStringLiteral("Maßnahme %1").arg(++n));
        // The checkpoint records the edit so that CanUndo sees it. After the user-data change, a
        // second checkpoint must leave the measures table with nothing to undo.
        history.Checkpoint();
        ASSERT_TRUE(history.HistoryOf(measures)->CanUndo());
        c.Run();
        history.Checkpoint();
        EXPECT_FALSE(history.HistoryOf(measures)->CanUndo());
    }
}

TEST_F(Administration, AnAccountWithoutSecurityQuestionIsAskedForOne)
{
    OpenShipped(65);
    // Only the password is set, with no security question, so the administrator login raises the
    // reminder.
    ASSERT_TRUE(Persons().SetPassword(QStringLiteral("Admin"), Company(), QStringLiteral("Presse#2026")));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes)  // 130: cancel without a question? Yes, set it after all
        .Answer(mrOk)      // 123: no answer
        .Answer(mrOk)      // 131: saved
        .Answer(mrNo);     // save question 129 at closing
    bool reminded = false;
    Run("actExtrasAcountManagement", [&] {
        // The reminder is modal over the administration: answered while it is open.
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, [&] {
            auto *reminder = Admin().findChild<TfrmAdminNoAuthenticationReminder *>();
            ASSERT_TRUE(reminder && reminder->isVisible());
            reminded = true;
            EXPECT_EQ(reminder->windowTitle(), QStringLiteral("Definition der Sicherheitfrage & Antwort"));
            // Cancel asks whether to leave without a question; Yes keeps the reminder open. A save
            // with no answer is refused. A save with both question and answer closes the reminder.
            reminder->btnCancel->click();
            EXPECT_TRUE(reminder->isVisible());
            reminder->cbQuestion->setCurrentIndex(3);
            reminder->btnSave->click();
            EXPECT_TRUE(reminder->isVisible());
            reminder->edAnswer->setText(QStringLiteral("Rosenschule"));
            reminder->btnSave->click();
            EXPECT_FALSE(reminder->isVisible());
        });
        inside.start(0);
        AdminLogIn(QStringLiteral("Admin"), QStringLiteral("Presse#2026"));
        // Once the reminder is done, the login completes and the manage tab shows.
        EXPECT_TRUE(TabShown(Admin().tsManage));
    });
    EXPECT_TRUE(reminded);
    EXPECT_EQ(Texts(dialogs), (QStringList{gLoadMessage(130, 30000), gLoadMessage(123, 30000),
                                           gLoadMessage(131, 30000), gLoadMessage(129, 30000)}));
    QString question;
    // Reads back the stored question. Index 3 in the reminder's box must have stored
    // SecurityQuestions()[2], and the typed answer must check out.
    Persons().GetLostPWAuthentificationQuestion(QStringLiteral("Admin"), Company(), question, false);
    EXPECT_EQ(question, TfrmAdmin::SecurityQuestions()[2]);
    EXPECT_TRUE(Persons().CheckLostPWAuthentificationAnswer(QStringLiteral("Admin"), Company(),
                                                            QStringLiteral("Rosenschule")));
}
