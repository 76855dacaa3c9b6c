#pragma once

#include "src/common/KVEnums.h"

#include <QString>

// What is known about the open project and the user working on it: file
// names, read-only mode, the workbook's format version, role, phase, login.
struct TKVProjectState {
    QString ProjectFileName;   // full path of the open workbook, empty when none
    QString ProjectFolder;     // its folder, with trailing separator
    QString BackupFileName;
    QString LockFileName;
    QString OwnerFileName;
    bool ReadOnlyMode = false;
    bool TablesUpdatedWhileLoading = false;
    bool WorkbookVersionIsOwn = true; // false: the workbook may only be saved under a new name
    QString WorkbookVersion;          // the version cell of the open workbook
    bool UpdateWhileLoading = false;  // an older workbook: every table is brought up to date
    int PageBeforeJump = -1;
    int CurrentRole = cRoleNumberReadOnly;
    int RoleMask = cRoleMaskReadOnly;
    int CurrentPhase = epExpert;
    bool LoggedIn = false;
    QString UserName;          // the logged-in user
    QString UserCompany;       // and his company (a user is name and company)
    bool AdminLoggedIn = false; // an administrator account works in the user administration
    QString AdminName;
    bool AdminSettingsUnsaved = false; // the administration changed the password prompt
    bool UserManagementActive = false; // the persons table holds login data
    bool PasswordPrompt = false;
    QString UserText;
    bool CloseCancelled = false;

    bool ProjectOpen() const { return !ProjectFileName.isEmpty(); }
};
