/*
 * Runs the login dialog. It offers a user combo filled from the persons table, the company and
 * roles of the chosen entry, password fields, and buttons to log in, change the password, log out
 * or cancel. FormShow runs on every show and sets the widgets up from the project state: logged in
 * (logout and, with a password prompt, password change) or logged out (login, role choice,
 * remembered login). Each button handler runs inside gRunAndReport. Each combo entry stores its
 * user's company as item data, so two users with the same name in different companies stay apart.
 */
#include "src/users/FLoginLogout.h"

#include "src/common/KVEnums.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVErrorReport.h"
#include "src/settings/KVMessages.h"
#include "src/users/FPersons.h"
#include "src/users/KVPersonsCrypto.h"
#include "src/users/KVUserSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace {
// The company of a user entry of the user combo.
constexpr int cCompanyRole = Qt::UserRole;
} // namespace

TfrmLoginLogout::TfrmLoginLogout(QWidget *aParent) : TFormKALVORAAbs(aParent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmLoginLogout"));
    setWindowTitle(QStringLiteral("Login/Logout"));
    SetCloseWindowsOnExcape(true);
    auto *grid = new QGridLayout(this);
    // Each label goes in column 0 of the given row, and its widget goes in column 1 of the same
    // row.
    auto label = [&](const QString &aText, int aRow) {
        auto *l = new QLabel(aText, this);
        grid->addWidget(l, aRow, 0);
        return l;
    };
    // Secret fields echo as password dots. The field's object name is set from aName.
    auto edit = [&](const char *aName, int aRow, bool aSecret) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(aName));
        if (aSecret)
            e->setEchoMode(QLineEdit::Password);
        grid->addWidget(e, aRow, 1);
        return e;
    };
    label(QStringLiteral("Benutzer:"), 0);
    cbUser = new QComboBox(this);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    grid->addWidget(cbUser, 0, 1);
    label(QStringLiteral("Firma:"), 1);
    edCompany = edit("edCompany", 1, false);
    edCompany->setReadOnly(true);
    lblRole = label(QStringLiteral("Rolle:"), 2);
    cbRole = new QComboBox(this);
    cbRole->setObjectName(QStringLiteral("cbRole"));
    grid->addWidget(cbRole, 2, 1);
    lblPassword = label(QStringLiteral("Passwort:"), 3);
    edPassword = edit("edPassword", 3, true);
    chkSavePassword = new QCheckBox(QStringLiteral("Passwort speichern:"), this);
    chkSavePassword->setObjectName(QStringLiteral("chkSavePassword"));
    // Right-to-left puts the box after its text, so it lines up under the fields.
    chkSavePassword->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(chkSavePassword, 4, 1);
    lblNewPassword = label(QStringLiteral("Neues Passwort:"), 5);
    edNewPassword = edit("edNewPassword", 5, true);
    lblNewPasswordRepeat = label(QStringLiteral("Passwort wiederholen:"), 6);
    edNewPasswordRepeat = edit("edNewPasswordRepeat", 6, true);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *aName, const QString &aText) {
        auto *b = new QPushButton(aText, this);
        b->setObjectName(QLatin1String(aName));
        // No button becomes default just by having focus; only btnLogin answers Return through
        // setDefault, and the shortcuts below decide the rest.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnLogin = button("btnLogin", QStringLiteral("Login"));
    btnLogin->setDefault(true);
    btnChangePassword = button("btnChangePassword", QStringLiteral("Passwort ändern"));
    btnLogout = button("btnLogout", QStringLiteral("Logout"));
    // FormShow sets this text again on every show, because the generated-password path of
    // btnLoginClick replaces it.
    btnCancel = button("btnCancel", gLoadMessage(17002, 0));
    grid->addLayout(buttons, 7, 0, 1, 2);

    // gRunAndReport wraps every handler, so an exception from login, logout or password change is
    // reported instead of escaping the slot.
    connect(btnLogin, &QPushButton::clicked, this, [this] { gRunAndReport([this] { btnLoginClick(); }); });
    connect(btnLogout, &QPushButton::clicked, this, [this] { gRunAndReport([this] { btnLogoutClick(); }); });
    connect(btnChangePassword, &QPushButton::clicked, this,
            [this] { gRunAndReport([this] { btnChangePasswordClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    // Any change of the selected user refreshes the company field and the role list. FormShow
    // blocks this signal while it refills the combo.
    connect(cbUser, &QComboBox::currentIndexChanged, this, [this] { cbUserChange(); });
    // Return logs in (or changes the password when that is asked for), as
    // in every login dialog.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *enter = new QShortcut(key, this);
        connect(enter, &QShortcut::activated, this, [this] {
            // Login wins when its button is shown and enabled. Otherwise Return changes the
            // password, but only once a new password has been typed, so an empty field does not
            // start a change.
            if (!btnLogin->isHidden() && btnLogin->isEnabled())
                btnLogin->click();
            else if (!btnChangePassword->isHidden() && !edNewPassword->text().isEmpty())
                btnChangePassword->click();
        });
    }
}

void TfrmLoginLogout::showEvent(QShowEvent *aEvent)
{
    // The base handler runs first. FormShow then rereads the persons table and the project state
    // each time the window opens, not only the first time.
    TFormKALVORAAbs::showEvent(aEvent);
    gRunAndReport([this] { FormShow(); });
}

void TfrmLoginLogout::FormShow()
{
    const TKVProjectState &state = gProject().State();
    const bool prompt = state.PasswordPrompt;
    // A password remembered by older versions is never read again.
    gDeleteOldRememberedPassword();
    // With signals blocked, clear() and addItem() do not fire cbUserChange on a half-filled list.
    // cbUserChange is called explicitly once the selection is set.
    cbUser->blockSignals(true);
    cbUser->clear();
    QStringList nrs, names, roles, companies;
    TfrmPersons *persons = gPersonsWindow();
    // On failure an error is shown but the dialog still opens, with an empty user list.
    if (!persons || !persons->GetMA(nrs, names, roles, companies))
        gShowError(gLoadMessage(10, 50000), this);
    // Administrator accounts are left out. The company goes into the item's Qt::UserRole data,
    // which is where SelectedCompany reads it back.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!TfrmPersons::IsAdminAccount(names[i]))
            cbUser->addItem(names[i], companies[i]);
    cbUser->blockSignals(false);
    btnCancel->setText(gLoadMessage(17002, 0));
    edPassword->clear();
    edNewPassword->clear();
    edNewPasswordRepeat->clear();

    // While logged in, the user is fixed to the session's user. If that name is not in the list,
    // findText gives -1 and nothing is selected.
    if (state.LoggedIn) {
        setWindowTitle(gLoadMessage(17010, 0));
        cbUser->setCurrentIndex(cbUser->findText(state.UserName));
        cbUser->setEnabled(false);
        cbUserChange();
        lblPassword->setVisible(prompt);
        edPassword->setVisible(prompt);
        btnChangePassword->setVisible(prompt);
        ShowNewPasswordFields(prompt);
        chkSavePassword->setVisible(false);
        btnLogin->setVisible(false);
        btnLogout->setVisible(true);
        btnLogout->setFocus();
    } else {
        setWindowTitle(gLoadMessage(17011, 0));
        cbUser->setEnabled(true);
        // The last login name is preselected. Otherwise the first entry is used, or no entry (-1)
        // when the list is empty.
        const int last = cbUser->findText(gLoginUserName());
        cbUser->setCurrentIndex(last >= 0 ? last : (cbUser->count() > 0 ? 0 : -1));
        cbUserChange();
        chkSavePassword->setChecked(gQuickUserLogin());
        // The remembered login is a token, never the password: the field
        // stays empty and says so.
        edPassword->setPlaceholderText(chkSavePassword->isChecked() ? QStringLiteral("(gespeichert)") : QString());
        lblPassword->setVisible(prompt);
        edPassword->setVisible(prompt);
        chkSavePassword->setVisible(prompt);
        btnLogin->setVisible(true);
        btnLogout->setVisible(false);
        btnChangePassword->setVisible(false);
        ShowNewPasswordFields(false);
    }
    // A role is chosen only when logging in, so the role widgets are hidden while logged in.
    lblRole->setVisible(!state.LoggedIn);
    cbRole->setVisible(!state.LoggedIn);
}

void TfrmLoginLogout::ShowNewPasswordFields(bool aVisible)
{
    for (QWidget *w : std::initializer_list<QWidget *>{lblNewPassword, edNewPassword, lblNewPasswordRepeat,
                                                       edNewPasswordRepeat})
        w->setVisible(aVisible);
}

// Returns an empty string when nothing is selected, because currentData is then invalid.
QString TfrmLoginLogout::SelectedCompany() const { return cbUser->currentData(cCompanyRole).toString(); }

void TfrmLoginLogout::cbUserChange()
{
    // The role list is rebuilt from the persons table. Only the row whose name and company both
    // match the selection counts, and its role text is split by gRolesInText. The first role is
    // preselected.
    edCompany->setText(SelectedCompany());
    cbRole->clear();
    QStringList nrs, names, roles, companies;
    if (TfrmPersons *persons = gPersonsWindow(); persons && persons->GetMA(nrs, names, roles, companies))
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i] == cbUser->currentText() && companies[i] == SelectedCompany())
                cbRole->addItems(gRolesInText(roles[i]));
    if (cbRole->count() > 0)
        cbRole->setCurrentIndex(0);
}

void TfrmLoginLogout::LoginSelected(const QString &aName, const QString &aCompany)
{
    // GetRolesOfUser sets the mask to 0 when it fails, so the read-only mask is restored
    // afterwards. The login then never goes ahead with no roles at all. The role number comes from
    // the text of the role combo.
    int mask = cRoleMaskReadOnly;
    if (TfrmPersons *persons = gPersonsWindow(); !persons || !persons->GetRolesOfUser(aName, aCompany, mask))
        mask = cRoleMaskReadOnly;
    gLoginUser(aName, aCompany, mask, gGetRoleNrFromName(cbRole->currentText()));
}

void TfrmLoginLogout::btnLoginClick()
{
    const QString name = cbUser->currentText().trimmed(), company = SelectedCompany();
    TfrmPersons *persons = gPersonsWindow();
    // Without a password prompt, a name is enough. The checkbox is then only stored as the
    // quick-login setting.
    if (!gProject().State().PasswordPrompt) {
        if (name.isEmpty() || !persons) {
            gShowInfo(gLoadMessage(87, 30000), this);
            return;
        }
        gSetQuickUserLogin(chkSavePassword->isChecked());
        LoginSelected(name, company);
        close();
        return;
    }

    const QString password = edPassword->text();
    // A token login needs three things: an empty password field, the checkbox ticked, and a
    // remembered login that matches the stored hash as it is now. Once the password changes, the
    // hash changes and an old token stops matching.
    const bool byToken = password.isEmpty() && persons && chkSavePassword->isChecked() &&
                         gIsLoginRemembered(name, company, persons->StoredPasswordHash(name, company));
    if (name.isEmpty() || (password.isEmpty() && !byToken) || !persons) {
        gShowInfo(gLoadMessage(86, 30000), this);
        return;
    }
    // A wrong or unknown password shows its message through gPasswordAccepted and stops here. A
    // token login skips the check.
    if (!byToken && !gPasswordAccepted(persons->CheckPassword(name, company, password), mtError, this))
        return;
    gShowInfo(gLoadMessage(84, 30000), this);
    // Only a typed password can count as generated; a token login never does.
    const bool generated = !byToken && gIsGeneratedPassword(password);
    // A one-time password is never remembered: it is about to be replaced.
    if (chkSavePassword->isChecked() && !generated)
        gRememberLogin(name, company, persons->StoredPasswordHash(name, company));
    else if (!byToken) {
        gSetQuickUserLogin(false);
        gForgetRememberedLogin();
    }
    // The user is logged in before the forced change. Cancelling the change therefore still leaves
    // them logged in, and the Cancel button gets a different text for that case.
    LoginSelected(name, company);
    if (generated) {
        gShowInfo(gLoadMessage(85, 30000), this);
        ShowNewPasswordFields(true);
        btnChangePassword->setVisible(true);
        chkSavePassword->setVisible(false);
        btnLogin->setVisible(false);
        lblRole->setVisible(false);
        cbRole->setVisible(false);
        cbUser->setEnabled(false);
        btnCancel->setText(gLoadMessage(17001, 0));
        edNewPassword->setFocus();
        return;
    }
    close();
}

void TfrmLoginLogout::btnChangePasswordClick()
{
    const QString name = cbUser->currentText().trimmed(), company = SelectedCompany();
    const QString oldPassword = edPassword->text(), newPassword = edNewPassword->text(),
                  repeated = edNewPasswordRepeat->text();
    // All four fields are required, including the old password, which is checked again even right
    // after a login.
    if (name.isEmpty() || oldPassword.isEmpty() || newPassword.isEmpty() || repeated.isEmpty()) {
        gShowInfo(gLoadMessage(83, 30000), this);
        return;
    }
    TfrmPersons *persons = gPersonsWindow();
    // Without a persons window the check counts as an unknown user, so gPasswordAccepted shows
    // that error and returns false.
    if (!gPasswordAccepted(persons ? persons->CheckPassword(name, company, oldPassword) : TfrmPersons::epcNoUser,
                           mtError, this))
        return;
    if (newPassword != repeated) {
        gShowInfo(gLoadMessage(80, 30000), this);
        return;
    }
    // A password that looks generated would ask for a new one at every login.
    if (gIsGeneratedPassword(newPassword) || !persons->SetPassword(name, company, newPassword)) {
        gShowError(gLoadMessage(79, 30000), this);
        return;
    }
    gShowInfo(gLoadMessage(76, 30000), this);
    // Any remembered login was tied to the old password hash, so it is dropped and quick login is
    // switched off.
    gSetQuickUserLogin(false);
    gForgetRememberedLogin();
    gAskForSavingProject(gLoadMessage(77, 30000, {gProjectFileName()}), this);
    close();
}

void TfrmLoginLogout::btnLogoutClick()
{
    // The save question comes before gLogoutUser, so changes are saved under the user who made
    // them.
    gAskForSavingProject(gLoadMessage(89, 30000), this);
    gLogoutUser();
    gShowInfo(gLoadMessage(88, 30000), this);
    close();
}
