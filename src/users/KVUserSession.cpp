/*
 * Keeps the login state in the project's TKVProjectState and writes login names, the
 * remembered-login key and its token to the "opt" settings section. Every login and logout ends in
 * ApplyRole, which stores the role mask and then either lets the installed host show the roles and
 * switch, or sets the current role itself. A remembered login is a random per-user key plus a MAC
 * token, and it matches only while the trimmed name, the company and the stored hash stay
 * unchanged.
 */
#include "src/users/KVUserSession.h"

#include "src/Configurator/KVRegistry.h"
#include "src/common/KVEnums.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/users/KVPersonsCrypto.h"

namespace {

// Not owned: nothing here deletes the host. Whoever installs it must reset it with
// gSetUserSessionHost(nullptr) before destroying it.
IKVUserSessionHost *gHost = nullptr;

const QString cOpt = QStringLiteral("opt");

void ApplyRole(int aRoleMask, int aRole)
{
    TKVProjectState &state = gProject().State();
    // The mask is stored before the host is called, because ShowRolesOfUser offers the roles of
    // the state's role mask.
    state.RoleMask = aRoleMask;
    if (gHost) {
        gHost->ShowRolesOfUser();
        gHost->SwitchRole(aRole);
    } else {
        state.CurrentRole = aRole;
    }
}

} // namespace

void gSetUserSessionHost(IKVUserSessionHost *aHost) { gHost = aHost; }
IKVUserSessionHost *gUserSessionHost() { return gHost; }

void gLoginUser(const QString &aName, const QString &aCompany, int aRoleMask, int aRole)
{
    TKVProjectState &state = gProject().State();
    state.UserName = aName.trimmed();
    state.UserCompany = aCompany.trimmed();
    state.LoggedIn = true;
    gWriteRegString(cOpt, QStringLiteral("LoginUserName"), state.UserName);
    // Read mode is always there; the administrator's stored role is no role to work in.
    ApplyRole((aRoleMask & 0x7F) | cRoleMaskReadOnly, aRole >= 1 && aRole <= 8 ? aRole : cRoleNumberReadOnly);
}

void gLogoutUser()
{
    TKVProjectState &state = gProject().State();
    state.LoggedIn = false;
    // The logged-out display name is message 17013.
    state.UserName = gLoadMessage(17013, 0);
    state.UserCompany.clear();
    ApplyRole(cRoleMaskReadOnly, cRoleNumberReadOnly);
}

void gLoginAdmin(const QString &aName, const QString &aCompany)
{
    TKVProjectState &state = gProject().State();
    state.AdminName = state.UserName = aName.trimmed();
    state.UserCompany = aCompany.trimmed();
    state.LoggedIn = true;
    state.AdminLoggedIn = true;
    gWriteRegString(cOpt, QStringLiteral("LoginAdminName"), state.AdminName);
    // The administrator gets only read mode; no stored roles are applied.
    ApplyRole(cRoleMaskReadOnly, cRoleNumberReadOnly);
}

void gLogoutAdmin()
{
    TKVProjectState &state = gProject().State();
    state.AdminLoggedIn = false;
    state.LoggedIn = false;
    state.AdminName = state.UserName = QStringLiteral("Ausgeloggt");
    state.UserCompany.clear();
    ApplyRole(cRoleMaskReadOnly, cRoleNumberReadOnly);
}

void gAskForSavingProject(const QString &aText, QWidget *aOwner)
{
    TKVProjectState &state = gProject().State();
    // The question is asked only when something is unsaved. Answering No leaves everything
    // unsaved, but the save commands below are still disabled.
    if ((gIsAnyGridChanged() || state.AdminSettingsUnsaved) && gAskYesNo(aText, aOwner, mbYes)) {
        const bool saveEnabled = gHost && gHost->SaveEnabled();
        // Saving under the current name is allowed when the save command is enabled or the current
        // role number is below the read-mode one. A failed SaveProject keeps AdminSettingsUnsaved
        // set.
        if (saveEnabled || state.CurrentRole < cRoleNumberReadOnly) {
            if (gHost && gHost->SaveProject())
                state.AdminSettingsUnsaved = false;
        } else {
            gShowInfo(gLoadMessage(78, 30000), aOwner);
            if (gHost)
                gHost->SaveProjectAs();
            // The save-as dialog may have been cancelled. The flag is cleared only if no grid is
            // changed any more.
            if (!gIsAnyGridChanged())
                state.AdminSettingsUnsaved = false;
        }
    }
    if (gHost)
        gHost->SetSaveCommandsEnabled(false, gHost->SaveEnabled() || state.CurrentRole < cRoleNumberReadOnly);
}

// ----- The user's settings ---------------------------------------------------------------------

QString gLoginUserName() { return gReadRegString(cOpt, QStringLiteral("LoginUserName"), QString(), false); }

QString gLoginAdminName() { return gReadRegString(cOpt, QStringLiteral("LoginAdminName"), QString(), false); }

bool gQuickUserLogin() { return gReadRegBool(cOpt, QStringLiteral("QuickUserLogin"), true, false); }

void gSetQuickUserLogin(bool aOn) { gWriteRegBool(cOpt, QStringLiteral("QuickUserLogin"), aOn); }

void gRememberLogin(const QString &aName, const QString &aCompany, const QString &aStoredHash)
{
    QByteArray key = QByteArray::fromBase64(
        gReadRegString(cOpt, QStringLiteral("QuickUserLoginKey"), QString(), false).toLatin1());
    // A missing or unreadable key, or one of the wrong length (an empty token), is replaced by a
    // fresh key. Replacing the key voids any token made with the old one.
    if (key.isEmpty() || gMakeLoginToken(key, aName, aCompany, aStoredHash).isEmpty()) {
        key = gNewLoginTokenKey();
        gWriteRegString(cOpt, QStringLiteral("QuickUserLoginKey"), QString::fromLatin1(key.toBase64()));
    }
    // Name and company are trimmed both here and in gIsLoginRemembered, so surrounding spaces
    // cannot break the match.
    const QByteArray token = gMakeLoginToken(key, aName.trimmed(), aCompany.trimmed(), aStoredHash);
    gWriteRegString(cOpt, QStringLiteral("QuickUserLoginToken"), QString::fromLatin1(token.toBase64()));
    gSetQuickUserLogin(true);
}

bool gIsLoginRemembered(const QString &aName, const QString &aCompany, const QString &aStoredHash)
{
    // With quick login off or no token stored, no MAC is checked at all.
    if (!gQuickUserLogin() || !gRegValueExists(cOpt, QStringLiteral("QuickUserLoginToken")))
        return false;
    const QByteArray key = QByteArray::fromBase64(
        gReadRegString(cOpt, QStringLiteral("QuickUserLoginKey"), QString(), false).toLatin1());
    const QByteArray token = QByteArray::fromBase64(
        gReadRegString(cOpt, QStringLiteral("QuickUserLoginToken"), QString(), false).toLatin1());
    // Once the user's password changes, the stored hash differs, the MAC no longer matches, and
    // the login has to be typed again.
    return gCheckLoginToken(key, token, aName.trimmed(), aCompany.trimmed(), aStoredHash);
}

void gForgetRememberedLogin()
{
    // Only the token is deleted. The key stays, and the next gRememberLogin reuses it.
    gDeleteRegValue(cOpt, QStringLiteral("QuickUserLoginToken"));
    gDeleteOldRememberedPassword();
}

void gDeleteOldRememberedPassword()
{
    if (gRegValueExists(cOpt, QStringLiteral("QuickUserLoginPassword")))
        gDeleteRegValue(cOpt, QStringLiteral("QuickUserLoginPassword"));
}
