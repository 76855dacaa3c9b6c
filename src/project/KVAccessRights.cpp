/*
 * Keeps the current rights set in one file-level variable, tests rights against it, reads names of
 * roles, phases and rights from the message catalog, and reads role, login and read-only state
 * from the open project. The set starts empty, so every right test fails until gSetCurrentRights
 * installs one.
 */
#include "src/project/KVAccessRights.h"

#include "src/common/KVEnums.h"
#include "src/project/KVProject.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

namespace {
TAccessRights gRights = 0;
}

void gSetCurrentRights(TAccessRights aRights) { gRights = aRights; }
TAccessRights gCurrentRights() { return gRights; }

// Rights outside 0..31 are refused before gRight shifts, since shifting a 32-bit value by 32 or
// more is undefined.
bool gHasRight(int aRight) { return aRight >= 0 && aRight < 32 && (gRights & gRight(aRight)) != 0; }

bool gCheckRight(int aRight)
{
    if (gHasRight(aRight))
        return true;
    // Message 7400 in catalog base 30000 takes the active tab's caption, the right's name and the
    // role's name as its three arguments.
    gShowInfo(gLoadMessage(7400, 30000,
                           {gProject().CurrentPageCaption(), gAccessRightName(aRight), gRoleName(gCurrentRoleNumber())}));
    return false;
}

QString gRoleName(int aRoleNumber)
{
    // Until the message library is loaded the roles keep their German names.
    static const char *const cBuiltIn[cRoleCount] = {"Projektleiten", "Projektieren", "Inbetriebnehmen",
                                                     "Validieren",    "Prüfen1",      "Prüfen2",
                                                     "Superuser",     "Read mode",    "Administrieren"};
    if (aRoleNumber < 1 || aRoleNumber > cRoleCount)
        return QString();
    // Role r is message r in base 100000; an empty text falls back to the built-in name at index r
    // - 1.
    const QString name = gLoadMessage(aRoleNumber, 100000);
    return name.isEmpty() ? QString::fromUtf8(cBuiltIn[aRoleNumber - 1]) : name;
}

QString gPhaseName(int aPhase) { return aPhase >= 1 && aPhase <= cPhaseCount ? gLoadMessage(aPhase, 90000) : QString(); }

QString gAccessRightName(int aRight)
{
    // Right r is message r + 1 in base 110000, since rights count from 0.
    return aRight >= 0 && aRight < cAccessRightCount ? gLoadMessage(aRight + 1, 110000) : QString();
}

int gCurrentRoleNumber() { return gProject().State().CurrentRole; }

bool gIsUserLoggedIn() { return gProject().State().LoggedIn; }

// Role 8 is read mode, which never changes cells even when logged in.
bool gMayChangeCells() { return gIsUserLoggedIn() && !gIsProjectReadOnly() && gCurrentRoleNumber() != 8; }

bool gIsProjectReadOnly() { return gProject().State().ReadOnlyMode; }
