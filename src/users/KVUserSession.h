#pragma once

#include <QString>

class QWidget;

// Who works on the open project: logging in and out (users and
// administrators), the remembered login, and the save question of the login
// windows. The state itself lives in the project (TKVProjectState); what the
// main window must show of it (the roles offered, the current role, the save
// commands) it learns through the host it installs. Without a host (tests,
// the command line) only the state changes.
class IKVUserSessionHost {
public:
    virtual ~IKVUserSessionHost() = default;
    // Offer the roles of the state's role mask, and read mode.
    virtual void ShowRolesOfUser() = 0;
    // Switch to role aRole (1..8).
    virtual void SwitchRole(int aRole) = 0;
    // The save command is enabled.
    virtual bool SaveEnabled() const = 0;
    // Saves the project under its name; false when that failed.
    virtual bool SaveProject() = 0;
    // The save-as dialog and save.
    virtual void SaveProjectAs() = 0;
    virtual void SetSaveCommandsEnabled(bool aSave, bool aSaveAs) = 0;
};
void gSetUserSessionHost(IKVUserSessionHost *aHost);
IKVUserSessionHost *gUserSessionHost();

// Logs aName of aCompany in with the roles of aRoleMask and switches to aRole.
void gLoginUser(const QString &aName, const QString &aCompany, int aRoleMask, int aRole);
// Nobody logged in: read mode only.
void gLogoutUser();
// An administrator account works in the user administration (read mode).
void gLoginAdmin(const QString &aName, const QString &aCompany);
void gLogoutAdmin();

// The save question (aText) when a table is changed or the administration
// has unsaved settings: Yes saves (under a new name when saving is not
// allowed in read mode, message 78 first). The save command is disabled
// afterwards in every case.
void gAskForSavingProject(const QString &aText, QWidget *aOwner);

// ----- The user's settings ----------------------------------------------------------------
QString gLoginUserName();
QString gLoginAdminName();
bool gQuickUserLogin();
void gSetQuickUserLogin(bool aOn);
// The remembered login: a token bound to the user and his stored hash.
// Forgetting it also deletes a password older versions remembered.
void gRememberLogin(const QString &aName, const QString &aCompany, const QString &aStoredHash);
bool gIsLoginRemembered(const QString &aName, const QString &aCompany, const QString &aStoredHash);
void gForgetRememberedLogin();
// Deletes the remembered password of older versions wherever it is found.
void gDeleteOldRememberedPassword();
