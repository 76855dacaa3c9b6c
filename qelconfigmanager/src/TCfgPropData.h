#pragma once

#include <cstdint>
#include <string>

// Metadata of one application option, as the option data file carries it.
// Texts are UTF-8 in memory; the file stores them as 8-bit (Latin-1) short
// strings of at most 255 bytes.

enum class TCfgPropValueType : std::uint8_t {
    cfgUnknown = 0,
    cfgString = 1,
    cfgBool = 2,
    cfgInt = 3,
    cfgFloat = 4,
    cfgColor = 5,
};

enum class TCfgGUIKind : std::uint8_t {
    ckBool = 0,
    ckText = 1,
    ckNumValue = 2,
    ckNumSlider = 3,
    ckColor = 4,
    ckDir = 5,
    ckFile = 6,
    ckFiles = 7,
};

struct TCfgPropData {
    std::string PropertyName;       // published property name, unique key
    std::string Value;              // current value as text (filled when listing)
    TCfgPropValueType ValueType = TCfgPropValueType::cfgUnknown;
    TCfgGUIKind GUIKind = TCfgGUIKind::ckBool;
    std::string DefaultValue;       // empty = the value the store sets itself
    std::string GUIMainGroup;       // page of the options dialog
    std::string GUIMainGroupMsgID;  // catalog number of the page name, "-1"/"" = none
    std::string GUISubGroup;        // group box inside the page
    std::string GUISubGroupMsgID;
    bool IsSecret = false;          // hidden option
    std::int32_t GroupID = 0;
    std::int32_t OrderID = 0;       // sort key inside a page
    std::string MinValue;
    std::string MaxValue;
    std::string Description;        // text beside the editor
    std::string DescriptionMsgID;

    bool operator==(const TCfgPropData&) const = default;
};

// Name <-> enumerator, for readable sources of the option data. Unknown
// names give false.
bool gCfgValueTypeFromName(const std::string& aName, TCfgPropValueType& aOut);
bool gCfgGUIKindFromName(const std::string& aName, TCfgGUIKind& aOut);
const char* gCfgValueTypeName(TCfgPropValueType aType);
const char* gCfgGUIKindName(TCfgGUIKind aKind);
