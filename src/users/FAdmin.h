#pragma once

#include "src/common/FKALVORAAbs.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The user administration ("Benutzerverwaltung"): an administrator account
// logs in and creates, renames, re-roles and deletes users, resets their
// passwords and switches the project's password prompt. The first login of
// an account with the default password only lets it choose a new password
// and a security question. Closing the window logs the administrator out.
class TfrmAdmin : public TFormKALVORAAbs {
    Q_OBJECT
public:
    explicit TfrmAdmin(QWidget *aParent = nullptr);

    // Administrator login tab.
    void btnAdminLoginClick();
    void btnAdminChangePasswordClick();
    void chkLostPasswordClick();
    void btnResetPasswordClick();
    // "Neue Benutzer".
    void btnCreateUserClick();
    void btnManageNewUserClick();
    // "Benutzer verwalten".
    void cbManageUserChange();
    void btnChangeRolesClick();
    void btnChangeNameClick();
    void btnChangeCompanyClick();
    void btnDeleteUserClick();
    void btnResetUserPasswordClick();
    // "Optionen".
    void chkPasswordPromptClick();

    QTabWidget *pcAdmin = nullptr;
    QWidget *tsLogin = nullptr, *tsManage = nullptr, *tsNew = nullptr, *tsOptions = nullptr;
    // Login
    QComboBox *cbAdmin = nullptr;
    QLineEdit *edAdminCompany = nullptr, *edAdminPassword = nullptr;
    QLineEdit *edAdminNewPassword = nullptr, *edAdminNewPasswordRepeat = nullptr;
    QPushButton *btnAdminLogin = nullptr, *btnAdminCancel = nullptr, *btnAdminChangePassword = nullptr,
                *btnAdminLogout = nullptr;
    QCheckBox *chkLostPassword = nullptr;
    QComboBox *cbQuestion = nullptr;
    QLineEdit *edAnswer = nullptr;
    QPushButton *btnResetPassword = nullptr;
    // New users
    QLineEdit *edNewName = nullptr, *edNewCompany = nullptr, *edGeneratedPassword = nullptr;
    QCheckBox *chkNewIsAdmin = nullptr;
    QPushButton *btnCreateUser = nullptr, *btnManageNewUser = nullptr;
    // Manage users
    QComboBox *cbManageUser = nullptr;
    QLineEdit *edManageCompany = nullptr, *edRenameTo = nullptr, *edNewCompanyName = nullptr,
              *edResetPassword = nullptr;
    QList<QCheckBox *> chkRoles; // roles 1..7
    QWidget *pnlRoles = nullptr;
    QPushButton *btnChangeRoles = nullptr, *btnChangeName = nullptr, *btnChangeCompany = nullptr,
                *btnDeleteUser = nullptr, *btnResetUserPassword = nullptr;
    // Options
    QCheckBox *chkPasswordPrompt = nullptr;

    // The five security questions in the GUI language.
    static QStringList SecurityQuestions();

protected:
    void showEvent(QShowEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;

private:
    void FormShow();
    void LoadUsers();
    void ShowAdminTabs(bool aVisible);
    void ShowLoginControls(bool aLoggedIn);
    QString AdminCompany() const;
    QString ManagedCompany() const;
    // The user chosen on the management tab; message 87 when there is none.
    bool ManagedUserChosen(QString &aName, QString &aCompany);
    // Puts a generated password in aField and on the clipboard.
    void HandOver(QLineEdit *aField, const QString &aPassword);
    class QFormLayout *FLoginForm = nullptr;
    bool FMustChangePassword = false; // logged in with the default or a generated password
    bool FQuestionRequired = false;   // logged in with the default password
    QString FCreatedName, FCreatedCompany;
    bool FClosingAfterDelete = false;
};

// Asks an administrator without a security question to define one
// ("Definition der Sicherheitfrage & Antwort").
class TfrmAdminNoAuthenticationReminder : public TFormKALVORAAbs {
    Q_OBJECT
public:
    TfrmAdminNoAuthenticationReminder(const QString &aName, const QString &aCompany, QWidget *aParent = nullptr);

    void btnSaveClick();
    void btnCancelClick();

    QComboBox *cbQuestion = nullptr;
    QLineEdit *edAnswer = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

private:
    QString FName, FCompany;
};
