/*
 * Maps the two option enums to and from their enumerator names by position in two fixed name
 * tables. The table order must therefore match the enumerators' numeric values, 0 to 5 and 0 to 7.
 */
#include "TCfgPropData.h"

#include <array>

namespace {

constexpr std::array<const char*, 6> kValueTypeNames = {
    "cfgUnknown", "cfgString", "cfgBool", "cfgInt", "cfgFloat", "cfgColor"};
constexpr std::array<const char*, 8> kGUIKindNames = {
    "ckBool", "ckText", "ckNumValue", "ckNumSlider", "ckColor", "ckDir", "ckFile", "ckFiles"};

} // namespace

// A linear search over the table with an exact, case-sensitive comparison; aOut is left untouched
// when no name matches.
bool gCfgValueTypeFromName(const std::string& aName, TCfgPropValueType& aOut)
{
    for (std::size_t i = 0; i < kValueTypeNames.size(); ++i) {
        if (aName == kValueTypeNames[i]) {
            aOut = static_cast<TCfgPropValueType>(i);
            return true;
        }
    }
    return false;
}

bool gCfgGUIKindFromName(const std::string& aName, TCfgGUIKind& aOut)
{
    for (std::size_t i = 0; i < kGUIKindNames.size(); ++i) {
        if (aName == kGUIKindNames[i]) {
            aOut = static_cast<TCfgGUIKind>(i);
            return true;
        }
    }
    return false;
}

const char* gCfgValueTypeName(TCfgPropValueType aType)
{
    const auto i = static_cast<std::size_t>(aType);
    // Any value past the table's end gives "?" instead of indexing beyond the array.
    return i < kValueTypeNames.size() ? kValueTypeNames[i] : "?";
}

const char* gCfgGUIKindName(TCfgGUIKind aKind)
{
    const auto i = static_cast<std::size_t>(aKind);
    return i < kGUIKindNames.size() ? kGUIKindNames[i] : "?";
}
