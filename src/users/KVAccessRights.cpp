/*
 * Holds the current access rights as one process-wide bit set and checks single rights against it.
 * When a right is missing, gCheckRight shows message 7400 with the current tab, the right's name
 * and the role. The role number, the login and the read-only state come from the main window's
 * state, and each has a fallback for when there is no main window.
 */
#include "src/users/KVAccessRights.h"

#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/shell/FKALVORAMain.h"

#include <QTabWidget>

namespace {
TAccessRights gRights = 0;
}

void gSetCurrentRights(TAccessRights aRights) { gRights = aRights; }
TAccessRights gCurrentRights() { return gRights; }

// An index below 0 or above 31 is refused before gRight is called, so only the 32 indexes 0 to 31
// can ever be granted.
bool gHasRight(int aRight) { return aRight >= 0 && aRight < 32 && (gRights & gRight(aRight)) != 0; }

bool gCheckRight(int aRight)
{
    if (gHasRight(aRight))
        return true;
    QString tab, right, role;
    // With a main window, the texts come from it. Without one, the tab stays empty and both names
    // come from message tables: right aRight + 1 at base 110000 and the role at base 100000.
    if (TfrmKALVORAMain *main = gMainWindow()) {
        const int index = main->PageControl()->currentIndex();
        tab = index >= 0 ? main->PageControl()->tabText(index) : QString();
        right = main->AccessRightName(aRight);
        role = main->RoleName(main->State().CurrentRole);
    } else {
        right = gLoadMessage(aRight + 1, 110000);
        role = gLoadMessage(gCurrentRoleNumber(), 100000);
    }
    gShowInfo(gLoadMessage(7400, 30000, {tab, right, role}));
    return false;
}

int gCurrentRoleNumber()
{
    const TfrmKALVORAMain *main = gMainWindow();
    // Without a main window the role number is 8.
    return main ? main->State().CurrentRole : 8;
}

bool gIsUserLoggedIn()
{
    const TfrmKALVORAMain *main = gMainWindow();
    return main && main->State().LoggedIn;
}

bool gIsProjectReadOnly()
{
    const TfrmKALVORAMain *main = gMainWindow();
    return main && main->State().ReadOnlyMode;
}
