/*
 * Builds the user administration dialog in code, with four tabs. The login tab serves an
 * administrator account; the manage, new-user and options tabs are shown only after a login with a
 * password of the account's own. Every user operation goes through the persons window, and the
 * combo boxes are reloaded after each change to stay in step with it. Button handlers run inside
 * gRunAndReport, so errors appear as message boxes. Closing asks to save where something changed,
 * logs the administrator out and resets the controls. A second small dialog asks an administrator
 * with no security question to set one.
 */
#include "src/users/FAdmin.h"

#include "src/common/KVEnums.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVMessages.h"
#include "src/users/FPersons.h"
#include "src/users/KVPersonsCrypto.h"
#include "src/users/KVUserSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each combo item stores the user's company as item data under this role. A user is identified by
// item text together with this data, since one name can exist under several companies.
constexpr int cCompanyRole = Qt::UserRole;

// Runs a click handler as every command runs: errors in a box.
template <class TForm>
void Connect(QPushButton *aButton, TForm *aForm, void (TForm::*aHandler)())
{
    // aForm is also the connection context, so the connection ends when the form is destroyed. The
    // inner lambda runs at once, which makes its by-reference capture sufficient.
    QObject::connect(aButton, &QPushButton::clicked, aForm, [aForm, aHandler] { gRunAndReport([&] { (aForm->*aHandler)(); }); });
}

QPushButton *Button(QWidget *aParent, const char *aName, const QString &aText)
{
    auto *b = new QPushButton(aText, aParent);
    b->setObjectName(QLatin1String(aName));
    // autoDefault is off, so Return in a field does not press a button implicitly. The password
    // field's Return is wired explicitly in the constructor.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *Edit(QWidget *aParent, const char *aName, bool aSecret = false)
{
    auto *e = new QLineEdit(aParent);
    e->setObjectName(QLatin1String(aName));
    if (aSecret)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QCheckBox *Check(QWidget *aParent, const char *aName, const QString &aText)
{
    auto *c = new QCheckBox(aText, aParent);
    c->setObjectName(QLatin1String(aName));
    return c;
}

QComboBox *QuestionCombo(QWidget *aParent)
{
    auto *c = new QComboBox(aParent);
    c->setObjectName(QStringLiteral("cbQuestion"));
    // The empty first item is index 0, meaning "no question chosen"; every check on the combo
    // rejects currentIndex() <= 0.
    c->addItem(QString());
    c->addItems(TfrmAdmin::SecurityQuestions());
    return c;
}

TfrmPersons *Persons()
{
    TfrmPersons *persons = gPersonsWindow();
    // Throws EKVError with a loaded message when no persons window exists, so callers need no null
    // check. Inside gRunAndReport this ends the handler with the message shown.
    if (!persons)
        throw EKVError(gLoadMessage(10, 50000));
    return persons;
}

// Sets a check box without running its handler.
void SetQuietly(QCheckBox *aBox, bool aChecked)
{
    // Restores the earlier blocking state instead of simply unblocking, so a box a caller had
    // already blocked stays blocked.
    const bool blocked = aBox->blockSignals(true);
    aBox->setChecked(aChecked);
    aBox->blockSignals(blocked);
}

} // namespace

QStringList TfrmAdmin::SecurityQuestions()
{
    QStringList questions;
    // Five consecutive message numbers give the questions. Both question combos are filled from
    // this list, so a stored question is found again by its text.
    for (int n = 13801; n <= 13805; ++n)
        questions << gLoadMessage(n, 0);
    return questions;
}

TfrmAdmin::TfrmAdmin(QWidget *aParent) : TFormKALVORAAbs(aParent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmAdmin"));
    setWindowTitle(QStringLiteral("Benutzerverwaltung"));
    // Escape closes the dialog, which runs closeEvent like every other way of closing.
    SetCloseWindowsOnExcape(true);
    auto *main = new QVBoxLayout(this);
    pcAdmin = new QTabWidget(this);
    pcAdmin->setObjectName(QStringLiteral("pcAdmin"));
    main->addWidget(pcAdmin);

    // ----- Login -----
    tsLogin = new QWidget(pcAdmin);
    tsLogin->setObjectName(QStringLiteral("tsLogin"));
    // FLoginForm is kept so ShowLoginControls can hide whole form rows, label and field together.
    auto *login = FLoginForm = new QFormLayout(tsLogin);
    cbAdmin = new QComboBox(tsLogin);
    cbAdmin->setObjectName(QStringLiteral("cbAdmin"));
    login->addRow(QStringLiteral("Administrator:"), cbAdmin);
    edAdminCompany = Edit(tsLogin, "edAdminCompany");
    edAdminCompany->setReadOnly(true);
    login->addRow(QStringLiteral("Firma:"), edAdminCompany);
    edAdminPassword = Edit(tsLogin, "edAdminPassword", true);
    login->addRow(QStringLiteral("Passwort:"), edAdminPassword);
    edAdminNewPassword = Edit(tsLogin, "edAdminNewPassword", true);
    login->addRow(QStringLiteral("Neues Passwort:"), edAdminNewPassword);
    edAdminNewPasswordRepeat = Edit(tsLogin, "edAdminNewPasswordRepeat", true);
    login->addRow(QStringLiteral("Passwort wiederholen:"), edAdminNewPasswordRepeat);
    chkLostPassword = Check(tsLogin, "chkLostPassword", QStringLiteral("Passwort vergessen?"));
    login->addRow(QString(), chkLostPassword);
    cbQuestion = QuestionCombo(tsLogin);
    login->addRow(QStringLiteral("Sicherheitsfrage:"), cbQuestion);
    edAnswer = Edit(tsLogin, "edAnswer", true);
    login->addRow(QStringLiteral("Antwort:"), edAnswer);
    auto *loginButtons = new QHBoxLayout;
    btnAdminLogin = Button(tsLogin, "btnAdminLogin", QStringLiteral("Login"));
    btnAdminChangePassword = Button(tsLogin, "btnAdminChangePassword", QStringLiteral("Passwort ändern"));
    btnResetPassword = Button(tsLogin, "btnResetPassword", QStringLiteral("Passwort zurücksetzen"));
    btnAdminLogout = Button(tsLogin, "btnAdminLogout", QStringLiteral("Logout"));
    btnAdminCancel = Button(tsLogin, "btnAdminCancel", gLoadMessage(17002, 0));
    for (QPushButton *b : {btnAdminLogin, btnAdminChangePassword, btnResetPassword, btnAdminLogout, btnAdminCancel})
        loginButtons->addWidget(b);
    login->addRow(loginButtons);
    pcAdmin->addTab(tsLogin, QStringLiteral("Anmeldung"));

    // ----- Manage users -----
    tsManage = new QWidget(pcAdmin);
    tsManage->setObjectName(QStringLiteral("tsManage"));
    auto *manage = new QGridLayout(tsManage);
    cbManageUser = new QComboBox(tsManage);
    cbManageUser->setObjectName(QStringLiteral("cbManageUser"));
    manage->addWidget(new QLabel(QStringLiteral("Benutzer:"), tsManage), 0, 0);
    manage->addWidget(cbManageUser, 0, 1);
    edManageCompany = Edit(tsManage, "edManageCompany");
    edManageCompany->setReadOnly(true);
    manage->addWidget(new QLabel(QStringLiteral("Firma:"), tsManage), 1, 0);
    manage->addWidget(edManageCompany, 1, 1);
    pnlRoles = new QWidget(tsManage);
    pnlRoles->setObjectName(QStringLiteral("pnlRoles"));
    auto *roles = new QVBoxLayout(pnlRoles);
    const char *const roleCaptions[] = {"Projektleiten:", "Projektieren:", "Inbetriebnehmen:", "Validieren:",
                                        "Prüfen1:",       "Prüfen2:",      "Superuser:"};
    // Role box r (0 to 6) is named chkRole{r+1} and stands for bit 1<<r of the role mask;
    // cbManageUserChange and btnChangeRolesClick depend on this order. The second caption, r = 1,
    // is bit value 2.
    for (int r = 0; r < 7; ++r) {
        QCheckBox *c = Check(pnlRoles, "", QString::fromUtf8(roleCaptions[r]));
        c->setObjectName(QStringLiteral("chkRole%1").arg(r + 1));
        // Right-to-left layout puts each box after its caption.
        c->setLayoutDirection(Qt::RightToLeft);
        roles->addWidget(c);
        chkRoles << c;
    }
    btnChangeRoles = Button(pnlRoles, "btnChangeRoles", QStringLiteral("Rollen ändern"));
    roles->addWidget(btnChangeRoles);
    manage->addWidget(pnlRoles, 2, 0, 1, 3);
    edRenameTo = Edit(tsManage, "edRenameTo");
    btnChangeName = Button(tsManage, "btnChangeName", QStringLiteral("Name ändern"));
    manage->addWidget(new QLabel(QStringLiteral("Neuer Name:"), tsManage), 3, 0);
    manage->addWidget(edRenameTo, 3, 1);
    manage->addWidget(btnChangeName, 3, 2);
    edNewCompanyName = Edit(tsManage, "edNewCompanyName");
    btnChangeCompany = Button(tsManage, "btnChangeCompany", QStringLiteral("Firma ändern"));
    manage->addWidget(new QLabel(QStringLiteral("Neue Firma:"), tsManage), 4, 0);
    manage->addWidget(edNewCompanyName, 4, 1);
    manage->addWidget(btnChangeCompany, 4, 2);
    edResetPassword = Edit(tsManage, "edResetPassword");
    edResetPassword->setReadOnly(true);
    btnResetUserPassword = Button(tsManage, "btnResetUserPassword", QStringLiteral("Passwort Reset"));
    manage->addWidget(new QLabel(QStringLiteral("Neues Passwort:"), tsManage), 5, 0);
    manage->addWidget(edResetPassword, 5, 1);
    manage->addWidget(btnResetUserPassword, 5, 2);
    btnDeleteUser = Button(tsManage, "btnDeleteUser", QStringLiteral("Benutzer löschen"));
    manage->addWidget(btnDeleteUser, 6, 2);
    pcAdmin->addTab(tsManage, QStringLiteral("Benutzer verwalten"));

    // ----- New users -----
    tsNew = new QWidget(pcAdmin);
    tsNew->setObjectName(QStringLiteral("tsNew"));
    auto *create = new QFormLayout(tsNew);
    edNewName = Edit(tsNew, "edNewName");
    create->addRow(QStringLiteral("Name:"), edNewName);
    edNewCompany = Edit(tsNew, "edNewCompany");
    create->addRow(QStringLiteral("Firma:"), edNewCompany);
    chkNewIsAdmin = Check(tsNew, "chkNewIsAdmin", QStringLiteral("Benutzer ist Admin:"));
    chkNewIsAdmin->setLayoutDirection(Qt::RightToLeft);
    create->addRow(QString(), chkNewIsAdmin);
    edGeneratedPassword = Edit(tsNew, "edGeneratedPassword");
    edGeneratedPassword->setReadOnly(true);
    create->addRow(QStringLiteral("Generiertes Passwort:"), edGeneratedPassword);
    btnCreateUser = Button(tsNew, "btnCreateUser", QStringLiteral("Benutzer anlegen"));
    btnManageNewUser = Button(tsNew, "btnManageNewUser", gLoadMessage(16001, 0));
    create->addRow(btnCreateUser, btnManageNewUser);
    pcAdmin->addTab(tsNew, QStringLiteral("Neue Benutzer"));

    // ----- Options -----
    tsOptions = new QWidget(pcAdmin);
    tsOptions->setObjectName(QStringLiteral("tsOptions"));
    auto *options = new QVBoxLayout(tsOptions);
    chkPasswordPrompt =
        Check(tsOptions, "chkPasswordPrompt", QStringLiteral("Passwortabfrage bei Benutzeranmeldung aktivieren"));
    options->addWidget(chkPasswordPrompt);
    options->addStretch();
    pcAdmin->addTab(tsOptions, QStringLiteral("Optionen"));

    Connect(btnAdminLogin, this, &TfrmAdmin::btnAdminLoginClick);
    // Return in the password field logs in.
    connect(edAdminPassword, &QLineEdit::returnPressed, this, [this] {
        // Return logs in only while the login button is shown and enabled, not after login and not
        // in lost-password mode.
        if (!btnAdminLogin->isHidden() && btnAdminLogin->isEnabled())
            btnAdminLogin->click();
    });
    Connect(btnAdminChangePassword, this, &TfrmAdmin::btnAdminChangePasswordClick);
    Connect(btnResetPassword, this, &TfrmAdmin::btnResetPasswordClick);
    // Logout and cancel both just close; the actual logout happens in closeEvent.
    connect(btnAdminLogout, &QPushButton::clicked, this, [this] { close(); });
    connect(btnAdminCancel, &QPushButton::clicked, this, [this] { close(); });
    // toggled also fires on programmatic changes, which is why SetQuietly is used wherever a box
    // is set without running its handler.
    connect(chkLostPassword, &QCheckBox::toggled, this, [this] { gRunAndReport([this] { chkLostPasswordClick(); }); });
    // The company field follows the administrator combo directly, with no error wrapper.
    connect(cbAdmin, &QComboBox::currentIndexChanged, this,
            [this] { edAdminCompany->setText(cbAdmin->currentData(cCompanyRole).toString()); });
    Connect(btnCreateUser, this, &TfrmAdmin::btnCreateUserClick);
    Connect(btnManageNewUser, this, &TfrmAdmin::btnManageNewUserClick);
    connect(cbManageUser, &QComboBox::currentIndexChanged, this,
            [this] { gRunAndReport([this] { cbManageUserChange(); }); });
    Connect(btnChangeRoles, this, &TfrmAdmin::btnChangeRolesClick);
    Connect(btnChangeName, this, &TfrmAdmin::btnChangeNameClick);
    Connect(btnChangeCompany, this, &TfrmAdmin::btnChangeCompanyClick);
    Connect(btnDeleteUser, this, &TfrmAdmin::btnDeleteUserClick);
    Connect(btnResetUserPassword, this, &TfrmAdmin::btnResetUserPasswordClick);
    connect(chkPasswordPrompt, &QCheckBox::toggled, this,
            [this] { gRunAndReport([this] { chkPasswordPromptClick(); }); });
}

QString TfrmAdmin::AdminCompany() const { return cbAdmin->currentData(cCompanyRole).toString(); }

QString TfrmAdmin::ManagedCompany() const { return cbManageUser->currentData(cCompanyRole).toString(); }

bool TfrmAdmin::ManagedUserChosen(QString &aName, QString &aCompany)
{
    // Shows an info and returns false when no user is selected, so handlers can return at once.
    aName = cbManageUser->currentText();
    aCompany = ManagedCompany();
    if (aName.isEmpty())
        gShowInfo(gLoadMessage(87, 30000), this);
    return !aName.isEmpty();
}

void TfrmAdmin::showEvent(QShowEvent *aEvent)
{
    TFormKALVORAAbs::showEvent(aEvent);
    // Each showing reloads the users and starts logged out on the login tab.
    gRunAndReport([this] { FormShow(); });
}

void TfrmAdmin::FormShow()
{
    // Cleared at each showing, so only a delete during this session makes closeEvent ask to save.
    FClosingAfterDelete = false;
    LoadUsers();
    const int last = cbAdmin->findText(gLoginAdminName());
    // Preselects the last logged-in administrator when listed, else the first entry, or -1 for an
    // empty list.
    cbAdmin->setCurrentIndex(last >= 0 ? last : (cbAdmin->count() > 0 ? 0 : -1));
    edAdminCompany->setText(AdminCompany());
    edAdminPassword->clear();
    ShowLoginControls(false);
    ShowAdminTabs(false);
    pcAdmin->setCurrentWidget(tsLogin);
}

void TfrmAdmin::LoadUsers()
{
    QStringList nrs, names, roles, companies;
    Persons()->GetMA(nrs, names, roles, companies);
    // The current selections are saved before the refill, so they can be restored afterwards.
    const QString admin = cbAdmin->currentText();
    const QString managed = cbManageUser->currentText(), managedCompany = ManagedCompany();
    for (QComboBox *c : {cbAdmin, cbManageUser}) {
        // Signals stay blocked during the refill, so no change handler runs on a half-filled
        // combo.
        c->blockSignals(true);
        c->clear();
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The administrator combo lists only admin accounts; the manage combo lists everyone
        // except the account named exactly "Admin".
        if (TfrmPersons::IsAdminAccount(names[i]))
            cbAdmin->addItem(names[i], companies[i]);
        if (names[i] != QLatin1String("Admin"))
            cbManageUser->addItem(names[i], companies[i]);
    }
    // A previous administrator not found gives -1, and std::max turns that into the first entry.
    cbAdmin->setCurrentIndex(std::max(0, cbAdmin->findText(admin)));
    int index = -1;
    // The managed user is found again by name and company together; with duplicates the last match
    // wins.
    for (int i = 0; i < cbManageUser->count(); ++i)
        if (cbManageUser->itemText(i) == managed && cbManageUser->itemData(i, cCompanyRole).toString() == managedCompany)
            index = i;
    cbManageUser->setCurrentIndex(index >= 0 ? index : (cbManageUser->count() > 0 ? 0 : -1));
    for (QComboBox *c : {cbAdmin, cbManageUser})
        c->blockSignals(false);
    edAdminCompany->setText(AdminCompany());
    // Called explicitly because the blocked signal did not run it for the new selection.
    cbManageUserChange();
}

void TfrmAdmin::ShowAdminTabs(bool aVisible)
{
    for (QWidget *tab : {tsManage, tsNew, tsOptions})
        pcAdmin->setTabVisible(pcAdmin->indexOf(tab), aVisible);
}

void TfrmAdmin::ShowLoginControls(bool aLoggedIn)
{
    // The administrator cannot be switched while logged in.
    cbAdmin->setEnabled(!aLoggedIn);
    // The new-password rows exist only in the logged-in layout.
    for (QWidget *w : std::initializer_list<QWidget *>{edAdminNewPassword, edAdminNewPasswordRepeat})
        FLoginForm->setRowVisible(w, aLoggedIn);
    for (QWidget *w : std::initializer_list<QWidget *>{btnAdminChangePassword, btnAdminLogout})
        w->setVisible(aLoggedIn);
    for (QWidget *w : std::initializer_list<QWidget *>{btnAdminLogin, btnAdminCancel, chkLostPassword,
                                                       btnResetPassword})
        w->setVisible(!aLoggedIn);
    // Lost-password mode is left quietly, and the controls it changes are reset by hand below.
    SetQuietly(chkLostPassword, false);
    btnAdminLogin->setEnabled(true);
    btnResetPassword->setEnabled(false);
    // The question is asked for a forgotten password, and set with the
    // first new password: enabled only then.
    cbQuestion->setCurrentIndex(0);
    cbQuestion->setEnabled(false);
    edAnswer->clear();
    edAnswer->setEnabled(false);
    edAdminNewPassword->clear();
    edAdminNewPasswordRepeat->clear();
}

void TfrmAdmin::HandOver(QLineEdit *aField, const QString &aPassword)
{
    // The password goes both into the read-only field and onto the clipboard.
    aField->setText(aPassword);
    QApplication::clipboard()->setText(aPassword);
}

// ----- Administrator login ----------------------------------------------------------------------

void TfrmAdmin::btnAdminLoginClick()
{
    const QString name = cbAdmin->currentText().trimmed(), company = AdminCompany();
    const QString password = edAdminPassword->text();
    // An empty name or password stops with an info before the persons window is asked.
    if (name.isEmpty() || password.isEmpty()) {
        gShowInfo(gLoadMessage(102, 30000), this);
        return;
    }
    // gPasswordAccepted shows the result of the check and returns whether login may go on.
    if (!gPasswordAccepted(Persons()->CheckPassword(name, company, password), mtInformation, this))
        return;
    gLoginAdmin(name, company);
    edAdminPassword->clear();
    ShowLoginControls(true);
    if (IKVUserSessionHost *host = gUserSessionHost())
        host->SetSaveCommandsEnabled(true, true);
    // Set quietly, so showing the current setting does not ask for confirmation.
    SetQuietly(chkPasswordPrompt, gProject().State().PasswordPrompt);
    // The default password requires a new password and a security question; a generated password
    // requires only a new password. After logging in with a generated password, FQuestionRequired
    // is false and FMustChangePassword is true: the tabs stay hidden and only the password change
    // is offered.
    FQuestionRequired = password == gDefaultAdminPassword();
    FMustChangePassword = FQuestionRequired || gIsGeneratedPassword(password);
    if (!FMustChangePassword) {
        ShowAdminTabs(true);
        // An administrator with no stored security question is asked for one in a modal reminder.
        if (!Persons()->HasLostPWAuthentification(name, company)) {
            TfrmAdminNoAuthenticationReminder reminder(name, company, this);
            reminder.ShowModal();
        }
        return;
    }
    // Everybody knows the default password and a generated one was handed
    // on: the account must choose its own before it administers anything.
    cbQuestion->setEnabled(FQuestionRequired);
    edAnswer->setEnabled(FQuestionRequired);
    gShowInfo(gLoadMessage(120, 30000), this);
    edAdminPassword->setFocus();
}

void TfrmAdmin::btnAdminChangePasswordClick()
{
    const QString name = cbAdmin->currentText().trimmed(), company = AdminCompany();
    const QString oldPassword = edAdminPassword->text(), newPassword = edAdminNewPassword->text(),
                  repeated = edAdminNewPasswordRepeat->text();
    // Checks in this order: all fields filled, account exists, new password is neither the default
    // nor a generated one, old password correct, repeat matches. The first failure shows its
    // message and returns.
    if (name.isEmpty() || oldPassword.isEmpty() || newPassword.isEmpty() || repeated.isEmpty()) {
        gShowInfo(gLoadMessage(83, 30000), this);
        return;
    }
    TfrmPersons *persons = Persons();
    if (persons->FindUser(name, company) < 0) {
        gShowError(gLoadMessage(82, 30000), this);
        return;
    }
    if (newPassword == gDefaultAdminPassword() || gIsGeneratedPassword(newPassword)) {
        gShowWarning(gLoadMessage(122, 30000), this);
        return;
    }
    if (persons->CheckPassword(name, company, oldPassword) != TfrmPersons::epcOk) {
        gShowError(gLoadMessage(81, 30000), this);
        return;
    }
    if (newPassword != repeated) {
        gShowInfo(gLoadMessage(80, 30000), this);
        return;
    }
    // The question combo is enabled only after a login with the default password. The question and
    // answer are then required and stored after the new password.
    if (cbQuestion->isEnabled()) {
        if (cbQuestion->currentIndex() <= 0 || edAnswer->text().isEmpty()) {
            gShowWarning(gLoadMessage(123, 30000), this);
            return;
        }
        // The password is set before the question. If storing the question fails, a warning is
        // shown and the method returns with the new password already set.
        if (!persons->SetPassword(name, company, newPassword)) {
            gShowError(gLoadMessage(79, 30000), this);
            return;
        }
        if (!persons->SetLostPWAuthentification(name, company, edAnswer->text(), cbQuestion->currentText())) {
            gShowWarning(gLoadMessage(124, 30000), this);
            return;
        }
    } else if (!persons->SetPassword(name, company, newPassword)) {
        gShowError(gLoadMessage(79, 30000), this);
        return;
    }
    // Cleared before close(), so closeEvent treats the account as having its own password and asks
    // to save.
    FMustChangePassword = FQuestionRequired = false;
    gShowInfo(gLoadMessage(76, 30000) + QLatin1Char(' ') + gLoadMessage(150, 30000), this);
    close();
}

void TfrmAdmin::chkLostPasswordClick()
{
    // Checking the box switches from login to reset: login is disabled, and reset, question and
    // answer are enabled. Unchecking switches back. The question and answer are cleared both ways.
    const bool lost = chkLostPassword->isChecked();
    btnAdminLogin->setEnabled(!lost);
    btnResetPassword->setEnabled(lost);
    cbQuestion->setEnabled(lost);
    edAnswer->setEnabled(lost);
    cbQuestion->setCurrentIndex(0);
    edAnswer->clear();
    if (!lost)
        return;
    QString question;
    Persons()->GetLostPWAuthentificationQuestion(cbAdmin->currentText(), AdminCompany(), question, true);
    // Preselects the stored question for this account; a question not in the list leaves index 0.
    cbQuestion->setCurrentIndex(std::max(0, cbQuestion->findText(question)));
}

void TfrmAdmin::btnResetPasswordClick()
{
    const QString name = cbAdmin->currentText().trimmed(), company = AdminCompany();
    // A question must be chosen and an answer given.
    if (cbQuestion->currentIndex() <= 0) {
        gShowError(gLoadMessage(125, 30000), this);
        return;
    }
    if (edAnswer->text().isEmpty()) {
        gShowError(gLoadMessage(126, 30000), this);
        return;
    }
    TfrmPersons *persons = Persons();
    QString stored;
    persons->GetLostPWAuthentificationQuestion(name, company, stored, false);
    // The chosen question must equal the stored text, and the answer must pass the persons
    // window's check; otherwise one common error is shown for both cases.
    if (stored != cbQuestion->currentText() ||
        !persons->CheckLostPWAuthentificationAnswer(name, company, edAnswer->text())) {
        gShowError(gLoadMessage(127, 30000), this);
        return;
    }
    // A one-time password, not the default every installation knows: the
    // account logs in with it and must choose its own at once.
    const QString password = gGeneratePassword();
    if (!persons->SetPassword(name, company, password)) {
        gShowError(gLoadMessage(79, 30000), this);
        return;
    }
    // The new password is copied to the clipboard and shown in the message.
    QApplication::clipboard()->setText(password);
    gShowInfo(gLoadMessage(128, 30000, {password}), this);
    SetQuietly(chkLostPassword, false);
    // Runs the handler by hand, since SetQuietly blocked it, to bring back the login controls.
    chkLostPasswordClick();
    gAskForSavingProject(gLoadMessage(129, 30000), this);
    // Save commands are turned off once the reset has been offered for saving.
    if (IKVUserSessionHost *host = gUserSessionHost())
        host->SetSaveCommandsEnabled(false, false);
}

// ----- New users --------------------------------------------------------------------------------

void TfrmAdmin::btnCreateUserClick()
{
    QString name = edNewName->text().trimmed();
    const QString company = edNewCompany->text().trimmed();
    // Name and company are both required, after trimming.
    if (name.isEmpty() || company.isEmpty()) {
        gShowInfo(gLoadMessage(98, 30000), this);
        return;
    }
    if (chkNewIsAdmin->isChecked())
        name = TfrmPersons::AdminAccountName(name);
    const QString password = gGeneratePassword();
    TfrmPersons *persons = Persons();
    // On failure the whole form is cleared, so the same input is not retried by accident.
    if (!persons->CreateUserName(name, company, password)) {
        gShowError(gLoadMessage(97, 30000, {name, company}), this);
        edNewName->clear();
        edNewCompany->clear();
        SetQuietly(chkNewIsAdmin, false);
        edGeneratedPassword->clear();
        return;
    }
    if (chkNewIsAdmin->isChecked())
        persons->SetUserRoles(name, company, 1 << erRoleAdmin);
    gShowInfo(gLoadMessage(95, 30000, {name, company}), this);
    // The generated password is shown and copied only while the password prompt is on; otherwise
    // the field stays empty and disabled.
    edGeneratedPassword->setEnabled(gProject().State().PasswordPrompt);
    if (gProject().State().PasswordPrompt) {
        HandOver(edGeneratedPassword, password);
        gShowInfo(gLoadMessage(96, 30000), this);
    } else {
        edGeneratedPassword->clear();
    }
    edNewName->clear();
    edNewCompany->clear();
    SetQuietly(chkNewIsAdmin, false);
    // Remembered for btnManageNewUserClick, which selects this user on the manage tab.
    FCreatedName = name;
    FCreatedCompany = company;
    btnManageNewUser->setEnabled(true);
    btnManageNewUser->setText(gLoadMessage(16002, 0, {name}));
    LoadUsers();
}

void TfrmAdmin::btnManageNewUserClick()
{
    if (FCreatedName.isEmpty()) {
        gShowInfo(gLoadMessage(99, 30000), this);
        return;
    }
    LoadUsers();
    // Selects the created user by name and company; changing the selection runs cbManageUserChange
    // through its signal.
    for (int i = 0; i < cbManageUser->count(); ++i)
        if (cbManageUser->itemText(i) == FCreatedName &&
            cbManageUser->itemData(i, cCompanyRole).toString() == FCreatedCompany)
            cbManageUser->setCurrentIndex(i);
    pcAdmin->setCurrentWidget(tsManage);
    btnManageNewUser->setText(gLoadMessage(16001, 0));
}

// ----- Manage users -------------------------------------------------------------------------------

void TfrmAdmin::cbManageUserChange()
{
    const QString name = cbManageUser->currentText();
    edManageCompany->setText(ManagedCompany());
    const bool prompt = gProject().State().PasswordPrompt;
    edResetPassword->clear();
    // Password reset for users is offered only while the password prompt is on.
    edResetPassword->setEnabled(prompt);
    btnResetUserPassword->setEnabled(prompt);
    // Roles of admin accounts cannot be edited here.
    pnlRoles->setEnabled(!TfrmPersons::IsAdminAccount(name));
    int mask = 0;
    TfrmPersons *persons = gPersonsWindow();
    // gPersonsWindow is used instead of Persons(), so a missing window leaves all boxes unchecked
    // and throws nothing. A nonempty name whose roles cannot be read shows an error.
    const bool read = !name.isEmpty() && persons && persons->GetRolesOfUser(name, ManagedCompany(), mask);
    if (!read && !name.isEmpty())
        gShowError(gLoadMessage(500, 28000, {name}), this);
    // Box r is checked when bit r is set; a mask of 5 checks the boxes with r = 0 and r = 2.
    // Nothing is checked when the roles were not read.
    for (int r = 0; r < chkRoles.size(); ++r)
        chkRoles[r]->setChecked(read && (mask & (1 << r)));
}

void TfrmAdmin::btnChangeRolesClick()
{
    QString name, company;
    if (!ManagedUserChosen(name, company))
        return;
    int mask = 0;
    // Builds the mask from the boxes: boxes r = 0 and r = 3 checked give 1 | 8 = 9.
    for (int r = 0; r < chkRoles.size(); ++r)
        if (chkRoles[r]->isChecked())
            mask |= 1 << r;
    // On failure the method returns without a message of its own.
    if (!Persons()->SetUserRoles(name, company, mask))
        return;
    gShowInfo(gLoadMessage(16003, 0) + QLatin1Char(' ') + name, this);
    LoadUsers();
}

void TfrmAdmin::btnChangeNameClick()
{
    const QString name = cbManageUser->currentText(), company = ManagedCompany();
    QString newName = edRenameTo->text().trimmed();
    if (name.isEmpty() || newName.isEmpty()) {
        gShowInfo(gLoadMessage(94, 30000), this);
        return;
    }
    // An admin account keeps its admin form under the new name.
    if (TfrmPersons::IsAdminAccount(name))
        newName = TfrmPersons::AdminAccountName(newName);
    if (!Persons()->ChangeUserName(name, newName, company))
        return;
    TKVProjectState &state = gProject().State();
    // When the renamed account is the logged-in one (same name and company), the session names
    // follow.
    const bool self = state.AdminName == name && state.UserCompany == company;
    if (self)
        state.AdminName = state.UserName = newName;
    gShowInfo(gLoadMessage(93, 30000, {name, newName}), this);
    edRenameTo->clear();
    LoadUsers();
    if (self)
        cbAdmin->setCurrentIndex(cbAdmin->findText(newName));
    // The reselection matches the name only, not the company.
    cbManageUser->setCurrentIndex(cbManageUser->findText(newName));
}

void TfrmAdmin::btnChangeCompanyClick()
{
    const QString name = cbManageUser->currentText(), company = ManagedCompany();
    const QString newCompany = edNewCompanyName->text().trimmed();
    // Empty input returns without a message.
    if (name.isEmpty() || newCompany.isEmpty())
        return;
    if (!Persons()->ChangeCompanyName(name, company, newCompany))
        return;
    TKVProjectState &state = gProject().State();
    // The session company follows only when the changed account is the logged-in one.
    if (state.AdminName == name && state.UserCompany == company)
        state.UserCompany = newCompany;
    gShowInfo(gLoadMessage(103, 30000, {name, newCompany}), this);
    edNewCompanyName->clear();
    LoadUsers();
}

void TfrmAdmin::btnDeleteUserClick()
{
    QString name, company;
    if (!ManagedUserChosen(name, company))
        return;
    // The question's default answer is No.
    if (!gAskYesNo(gLoadMessage(90, 30000, {name, company}), this, mbNo))
        return;
    if (!Persons()->DeleteUserName(name, company))
        return;
    const TKVProjectState &state = gProject().State();
    // Deleting one's own account shows a message and closes the dialog. FClosingAfterDelete makes
    // closeEvent ask to save.
    if (state.AdminLoggedIn && state.AdminName == name && state.UserCompany == company) {
        gShowInfo(gLoadMessage(91, 30000) + QStringLiteral("\n\n") + gLoadMessage(92, 30000), this);
        FClosingAfterDelete = true;
        close();
        return;
    }
    LoadUsers();
}

void TfrmAdmin::btnResetUserPasswordClick()
{
    QString name, company;
    if (!ManagedUserChosen(name, company))
        return;
    // The new password is generated and handed over without a check of the prompt setting; the
    // button itself is enabled only while the prompt is on.
    const QString password = gGeneratePassword();
    if (!Persons()->SetPassword(name, company, password)) {
        gShowError(gLoadMessage(101, 30000), this);
        return;
    }
    HandOver(edResetPassword, password);
    gShowInfo(gLoadMessage(100, 30000), this);
}

// ----- Options ----------------------------------------------------------------------------------------

void TfrmAdmin::chkPasswordPromptClick()
{
    const bool on = chkPasswordPrompt->isChecked();
    TKVProjectState &state = gProject().State();
    // Without a logged-in administrator, or without a Yes, the box is set back quietly and nothing
    // changes.
    if (!state.AdminLoggedIn || !gAskYesNo(gLoadMessage(on ? 110 : 111, 30000), this, mbNo)) {
        SetQuietly(chkPasswordPrompt, !on);
        return;
    }
    state.PasswordPrompt = on;
    // Marks the settings unsaved, so closeEvent asks to save.
    state.AdminSettingsUnsaved = true;
    // Refreshes the manage tab, whose reset controls depend on the prompt setting.
    cbManageUserChange();
}

// ----- Closing ------------------------------------------------------------------------------------------

void TfrmAdmin::closeEvent(QCloseEvent *aEvent)
{
    // The save question runs inside gRunAndReport, so an error there is reported and closing still
    // goes on.
    gRunAndReport([this] {
        const TKVProjectState &state = gProject().State();
        // An account that set its own password, or deleted itself, or changed
        // settings, is asked to save; one still on a password everybody
        // knows has nothing to keep.
        if ((state.AdminLoggedIn && !FMustChangePassword) || FClosingAfterDelete || state.AdminSettingsUnsaved)
            gAskForSavingProject(gLoadMessage(129, 30000), this);
    });
    // Logs out, then resets the flags and controls, so the next showing starts clean.
    if (gProject().State().AdminLoggedIn)
        gLogoutAdmin();
    SetQuietly(chkLostPassword, false);
    FMustChangePassword = FQuestionRequired = false;
    ShowLoginControls(false);
    ShowAdminTabs(false);
    // Save commands are turned off again on every close.
    if (IKVUserSessionHost *host = gUserSessionHost())
        host->SetSaveCommandsEnabled(false, false);
    TFormKALVORAAbs::closeEvent(aEvent);
}

// ----- Security question reminder ------------------------------------------------------------------------

TfrmAdminNoAuthenticationReminder::TfrmAdminNoAuthenticationReminder(const QString &aName, const QString &aCompany,
                                                                     QWidget *aParent)
    : TFormKALVORAAbs(aParent, Qt::Dialog), FName(aName), FCompany(aCompany)
{
    setObjectName(QStringLiteral("frmAdminNoAuthenticationReminder"));
    setWindowTitle(QStringLiteral("Definition der Sicherheitfrage & Antwort"));
    auto *form = new QFormLayout(this);
    cbQuestion = QuestionCombo(this);
    form->addRow(QStringLiteral("Sicherheitsfrage:"), cbQuestion);
    edAnswer = Edit(this, "edAnswer", true);
    form->addRow(QStringLiteral("Antwort:"), edAnswer);
    auto *buttons = new QHBoxLayout;
    btnSave = Button(this, "btnSave", QStringLiteral("Speichern"));
    btnCancel = Button(this, "btnCancel", gLoadMessage(17002, 0));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    Connect(btnSave, this, &TfrmAdminNoAuthenticationReminder::btnSaveClick);
    Connect(btnCancel, this, &TfrmAdminNoAuthenticationReminder::btnCancelClick);
}

void TfrmAdminNoAuthenticationReminder::btnSaveClick()
{
    // A question must be chosen and an answer given before anything is stored.
    if (cbQuestion->currentIndex() <= 0 || edAnswer->text().isEmpty()) {
        gShowWarning(gLoadMessage(123, 30000), this);
        return;
    }
    // Stores the answer and question for the account given to the constructor, not for the current
    // combo selection.
    if (!Persons()->SetLostPWAuthentification(FName, FCompany, edAnswer->text(), cbQuestion->currentText())) {
        gShowWarning(gLoadMessage(124, 30000), this);
        return;
    }
    gShowInfo(gLoadMessage(131, 30000), this);
    // mrOk tells ShowModal the question was stored.
    SetModalResult(mrOk);
    close();
}

void TfrmAdminNoAuthenticationReminder::btnCancelClick()
{
    // Yes: the administrator sets the question after all.
    if (gAskYesNo(gLoadMessage(130, 30000), this, mbYes))
        return;
    SetModalResult(mrCancel);
    close();
}
