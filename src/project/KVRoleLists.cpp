/*
 * Builds role and person lists for combo boxes from the catalog's role names (gRoleName) and the
 * team returned by gReadPersons. A role matches when its name is found inside a person's role
 * text.
 */
#include "src/project/KVRoleLists.h"

#include "src/common/KVEnums.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVPersonsSource.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

QString gKeepUnchangedText()
{
    const QString text = gLoadProjectText(4002);
    return text.isEmpty() ? QStringLiteral("<nicht ändern>") : text;
}

QStringList gUserRolesComboStrings()
{
    QStringList list{QString()};
    for (int r = 1; r <= 8; ++r)
        list << gRoleName(r);
    return list;
}

QStringList gRolesInText(const QString &aRolesText)
{
    QStringList names;
    for (int r = 1; r <= cRoleCount; ++r) {
        const QString name = gRoleName(r);
        // Empty role names are skipped because an empty string is contained in any text.
        if (!name.isEmpty() && aRolesText.contains(name))
            names << name;
    }
    return names;
}

QStringList gNameRoleComboStrings(int aNrRolle)
{
    if (aNrRolle < 0 || aNrRolle > 8)
        gFatalProjectError(gLoadMessage(62, 50000, {aNrRolle}));
    QStringList list{gKeepUnchangedText(), QString()};
    QList<TKVPersonEntry> team;
    // Only here is a failed team read caught; gGetUserRoles and gTeamNames pass the exception on
    // to their callers.
    try {
        team = gReadPersons();
    } catch (const std::exception &) {
        gShowError(gLoadMessage(10, 50000));
        return list;
    }
    for (const TKVPersonEntry &p : std::as_const(team)) {
        if (aNrRolle == 0) {
            list << p.Name + QStringLiteral(" (") + gRolesInText(p.Roles).join(QStringLiteral(", ")) +
                        QStringLiteral(")");
        } else if (p.Roles.contains(gRoleName(aNrRolle)) || p.Roles.contains(gRoleName(7))) {
            list << p.Name;
        }
    }
    return list;
}

QString gGetUserRoles(const QString &aUserName)
{
    // The first person with exactly this name decides; later duplicates are not looked at.
    for (const TKVPersonEntry &p : gReadPersons())
        if (p.Name == aUserName)
            return gRolesInText(p.Roles).join(QStringLiteral(", "));
    return QString();
}

int gGetRoleNrFromName(const QString &aName)
{
    for (int r = 1; r <= 8; ++r)
        if (gRoleName(r) == aName)
            return r;
    return cRoleNumberReadOnly;
}

QStringList gTeamNames()
{
    QStringList names;
    for (const TKVPersonEntry &p : gReadPersons())
        names << p.Name;
    return names;
}
