#pragma once

#include "TCfgPropData.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Readable source of the option data file: a UTF-8 tab-separated table.
// Lines starting with '#' and blank lines are ignored; the first other line
// names the columns (PropertyName, ValueType, GUIKind, DefaultValue,
// GUIMainGroup, GUIMainGroupMsgID, GUISubGroup, GUISubGroupMsgID, IsSecret,
// GroupID, OrderID, MinValue, MaxValue, Description, DescriptionMsgID, in any
// order); each further line is one option. ValueType and GUIKind are written
// by enumerator name (cfgBool, ckNumValue, ...), IsSecret as 0 or 1.
namespace kvcfg {

class TCfgSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the source text; throws TCfgSourceError naming the line for a
// missing column, a wrong field count, an unknown enumerator, a bad number,
// a boolean default other than true/false/1/0, or a duplicate property.
std::vector<TCfgPropData> gParseConfigOptionsSource(const std::string& aText);
std::vector<TCfgPropData> gReadConfigOptionsSource(const std::filesystem::path& aFile);

} // namespace kvcfg
