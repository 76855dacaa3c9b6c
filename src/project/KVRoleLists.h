#pragma once

#include <QString>
#include <QStringList>

// Role and name lists of table cells and the persons window, made from the
// role names of the catalog and the project team.

// The choice that leaves a value unchanged: project text 4002, or
// "<nicht ändern>" while no project text is loaded.
QString gKeepUnchangedText();

// An empty entry, then the names of roles 1-8.
QStringList gUserRolesComboStrings();

// The keep-unchanged entry and an empty entry, then from the team: for
// aNrRolle 0 every user as "name (role, role)"; for 1-8 the users whose role
// text names that role or the superuser. Another aNrRolle is unrecoverable
// (catalog string 50062); a team that cannot be read shows catalog string
// 50010 and leaves the two first entries.
QStringList gNameRoleComboStrings(int aNrRolle);

// Names of the roles 1-9 that occur in aRolesText, in role order.
QStringList gRolesInText(const QString &aRolesText);
// The roles of a user of the team, joined by ", "; empty for an unknown user.
QString gGetUserRoles(const QString &aUserName);
// The role number 1-8 whose name equals aName exactly; 8 (read mode) when
// none does.
int gGetRoleNrFromName(const QString &aName);
// Names of the team, in team order.
QStringList gTeamNames();
