#pragma once

#include "src/common/FKALVORAAbs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window ("Login/Logout"): a project member logs in under one of
// his roles (with his password when the project asks for one), changes his
// password, or logs out. Administrator accounts log in in the user
// administration, never here.
class TfrmLoginLogout : public TFormKALVORAAbs {
    Q_OBJECT
public:
    explicit TfrmLoginLogout(QWidget *aParent = nullptr);

    // What the user clicks; public so that tests press them as a user does.
    void btnLoginClick();
    void btnLogoutClick();
    void btnChangePasswordClick();
    void cbUserChange();

    QComboBox *cbUser = nullptr;
    QLineEdit *edCompany = nullptr;
    QComboBox *cbRole = nullptr;
    QLineEdit *edPassword = nullptr;
    QCheckBox *chkSavePassword = nullptr;
    QLineEdit *edNewPassword = nullptr;
    QLineEdit *edNewPasswordRepeat = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnLogout = nullptr;
    QPushButton *btnChangePassword = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *aEvent) override;

private:
    // The window as it opens (FormShow).
    void FormShow();
    void ShowNewPasswordFields(bool aVisible);
    QString SelectedCompany() const;
    // Role mask and role of the chosen user, then the login itself.
    void LoginSelected(const QString &aName, const QString &aCompany);
    QLabel *lblRole = nullptr;
    QLabel *lblPassword = nullptr;
    QLabel *lblNewPassword = nullptr;
    QLabel *lblNewPasswordRepeat = nullptr;
};
