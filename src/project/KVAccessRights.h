#pragma once

#include <QString>
#include <QtGlobal>

// The access rights of the current user in the current table: a set of
// rights 0..17, installed by the active table whenever it becomes active or
// the role changes.

using TAccessRights = quint32;
constexpr TAccessRights gRight(int aRight) { return TAccessRights(1u) << aRight; }

void gSetCurrentRights(TAccessRights aRights);
TAccessRights gCurrentRights();

// Whether the current rights include aRight (silent).
bool gHasRight(int aRight);
// As gHasRight, but a missing right is reported: message 7400 with the
// caption of the active tab, the right's name and the current role's name.
bool gCheckRight(int aRight);

// Names from the catalog: role 1..9, phase 1..6, right 0..17; empty outside.
QString gRoleName(int aRoleNumber);
QString gPhaseName(int aPhase);
QString gAccessRightName(int aRight);

// The current role number (1..9), login state and read-only mode of the
// open project.
int gCurrentRoleNumber();
bool gIsUserLoggedIn();
bool gIsProjectReadOnly();
// Whether the project's data may be changed now: someone is logged in with
// a role other than read mode (8), in a project not opened read-only. The
// rights of the role decide the rest.
bool gMayChangeProject();
