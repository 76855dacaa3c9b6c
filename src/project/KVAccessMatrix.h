#pragma once

#include "src/project/KVAccessRights.h"

#include <QString>

// The access model of every window that works on the project: the rights
// set each role has in it and the phases in which it is shown. One table
// each, here; a table window's SetUserAccessRights and IsTableInPhase look
// themselves up by their kind.
enum TKVTableWindow {
    etwProject,
    etwProtocol,
    etwRequirements,
    etwSFTable,
    etwIOList,
    etwMeasures,
    etwModule,
    etwCEMatrix,
    etwCEcompact,
    etwCodeReview,
    etwValidation,
    etwPersons,
    etwDocuments,
    etwChanges,
    etwLogic,
    etwMain,
    etwDynamicTab
};
inline constexpr int cTableWindowCount = etwDynamicTab + 1;

// Class name of the window ("TfrmIOList").
QString gTableWindowClassName(TKVTableWindow aWindow);

// Rights set of aWindow for role number aRole (1..9); none for read mode,
// the administrator's stored role and any other number.
TAccessRights gAccessRightsOf(TKVTableWindow aWindow, int aRole);

// Phase mask of aWindow: bit p set when the window belongs to phase p.
int gPhaseMaskOf(TKVTableWindow aWindow);
// Whether aWindow belongs to phase aPhase; a phase above 7 never does.
bool gIsWindowInPhase(TKVTableWindow aWindow, int aPhase);
