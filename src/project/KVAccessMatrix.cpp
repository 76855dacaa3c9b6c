/*
 * Holds one constant row per table window, indexed by the TKVTableWindow value, with its class
 * name, the rights set of roles 1 to 8 and its phase mask, and answers lookups into it. The rows
 * must stay in the order of TKVTableWindow, since the enum value is the array index. Every lookup
 * checks the window first and gives an empty name, no rights or mask 0 when it is out of range.
 */
#include "src/project/KVAccessMatrix.h"

#include <array>

namespace {

struct TWindowAccess {
    const char *ClassName;
    std::array<TAccessRights, 8> Rights; // roles 1..8
    // Bit p set means the window belongs to phase p.
    int PhaseMask;
};

// Role 8 (read mode) has no rights anywhere; the loadable table none at all.
// The superuser lacks right 7 where cells are the reviewers' own record.
constexpr TWindowAccess cAccess[cTableWindowCount] = {
    {"TfrmProject", {0x1C7FF, 0, 0, 0x4800, 0x5000, 0x6000, 0x3FFFF, 0}, 126},
    {"TfrmProtocol", {0, 0, 0, 0, 0x5000, 0x6000, 0x3FF7F, 0}, 96},
    {"TfrmRequirements", {0x1C7FF, 0, 0, 0x4800, 0x5000, 0x6000, 0x3FFFF, 0}, 122},
    {"TfrmSFTable", {0x1C7FF, 0, 0, 0x4840, 0x5000, 0x6000, 0x3FFFF, 0}, 122},
    {"TfrmIOList", {0x1C7FF, 0x1C7FF, 0x1CAFF, 0x4840, 0x5000, 0x6000, 0x3FFFF, 0}, 108},
    {"TfrmMeasures", {0x1C3FF, 0x4400, 0x4400, 0x4800, 0x5000, 0x6000, 0x3FFFF, 0}, 126},
    {"TfrmModule", {0x1C7FF, 0x1C7FF, 0x4ED0, 0x4840, 0x5000, 0x6000, 0x3FFFF, 0}, 108},
    {"TfrmCEMatrix", {0x1C7FF, 0x1C7FF, 0x4840, 0x4840, 0x5000, 0x6000, 0x3FFFF, 0}, 124},
    {"TfrmCEcompact", {0x1C7FF, 0x1C7FF, 0x4B5F, 0x4840, 0x5000, 0x6000, 0x3FFFF, 0}, 104},
    {"TfrmCodeReview", {0x1C77F, 0x4440, 0x4440, 0x4840, 0x5000, 0x6000, 0x3FF7F, 0}, 120},
    {"TfrmValidation", {0x1C77F, 0x4440, 0x4440, 0x4840, 0x5000, 0x6000, 0x3FF7F, 0}, 120},
    {"TfrmPersons", {0x1C7FF, 0x80, 0x80, 0x48C0, 0x5080, 0x6080, 0x3FFFF, 0}, 114},
    {"TfrmDocuments", {0x1C7FF, 0x144CA, 0x144CA, 0x4840, 0x5000, 0x6000, 0x3FFFF, 0}, 126},
    {"TfrmChanges", {0x1C7FF, 0x146DA, 0x146DA, 0x14ADA, 0x5000, 0x6000, 0x3FFFF, 0}, 126},
    {"TfrmLogic", {0x1C7BF, 0x1CFBF, 0x1CFBF, 0x1CFBF, 0x1DFBF, 0x6000, 0x3FFFF, 0}, 100},
    {"TfrmKALVORAMain", {0x1C7BF, 0x1CFBF, 0x1CFBF, 0x1CFBF, 0x5000, 0x6000, 0x3FFFF, 0}, 96},
    {"TfrmDynamicTab", {0, 0, 0, 0, 0, 0, 0, 0}, 126},
};

// Guards every array access; an enum value cast from an out-of-range int would otherwise index
// past the table.
bool Valid(TKVTableWindow aWindow) { return aWindow >= 0 && aWindow < cTableWindowCount; }

} // namespace

QString gTableWindowClassName(TKVTableWindow aWindow)
{
    return Valid(aWindow) ? QString::fromLatin1(cAccess[aWindow].ClassName) : QString();
}

TAccessRights gAccessRightsOf(TKVTableWindow aWindow, int aRole)
{
    // Role 9 and any number outside 1..8 get no rights; role r reads Rights[r - 1], so role 1 is
    // element 0.
    if (!Valid(aWindow) || aRole < 1 || aRole > 8)
        return 0;
    return cAccess[aWindow].Rights[std::size_t(aRole - 1)];
}

int gPhaseMaskOf(TKVTableWindow aWindow) { return Valid(aWindow) ? cAccess[aWindow].PhaseMask : 0; }

bool gIsWindowInPhase(TKVTableWindow aWindow, int aPhase)
{
    // Phases outside 0..7 are refused before shifting. Example: etwProtocol has mask 96; phase 5
    // gives 96 & 32 = 32, so it belongs, while phase 4 gives 96 & 16 = 0.
    return aPhase >= 0 && aPhase <= 7 && (gPhaseMaskOf(aWindow) & (1 << aPhase)) != 0;
}
