/*
 * Turns the tab-separated option source text into TCfgPropData records and checks each field on
 * the way. gReadConfigOptionsSource loads the whole file and passes its text to
 * gParseConfigOptionsSource. The parser takes the first non-comment, non-blank line as the header,
 * records where each required column sits, and converts every later line into one record. Each
 * fault goes through Fail, which throws TCfgSourceError with the line number in front, so the
 * first bad line ends the parse and no partial list is returned.
 */
#include "KVConfigOptionsSource.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace kvcfg {
namespace {

// Column identities, used as indexes into kColumnNames and colIndex; eColCount must stay last
// because it sizes both arrays.
enum TColumn {
    eColPropertyName,
    eColValueType,
    eColGUIKind,
    eColDefaultValue,
    eColGUIMainGroup,
    eColGUIMainGroupMsgID,
    eColGUISubGroup,
    eColGUISubGroupMsgID,
    eColIsSecret,
    eColGroupID,
    eColOrderID,
    eColMinValue,
    eColMaxValue,
    eColDescription,
    eColDescriptionMsgID,
    eColCount
};

// Header texts in TColumn order; a header cell must match one of these exactly, case included,
// because std::find compares whole strings.
constexpr std::array<const char*, eColCount> kColumnNames = {
    "PropertyName", "ValueType",  "GUIKind",  "DefaultValue", "GUIMainGroup",
    "GUIMainGroupMsgID", "GUISubGroup", "GUISubGroupMsgID", "IsSecret", "GroupID",
    "OrderID", "MinValue", "MaxValue", "Description", "DescriptionMsgID"};

// Splits on every tab, with no quoting and no trimming, so n tabs always give n+1 fields; for
// example "a\t\tb" gives "a", "", "b".
std::vector<std::string> SplitTabs(const std::string& aLine)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = aLine.find('\t', start);
        // For the last field tab is npos, and substr then takes the rest of the line.
        fields.push_back(aLine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

// Being [[noreturn]] lets the callers use Fail where they would otherwise need a return value.
[[noreturn]] void Fail(int aLine, const std::string& aWhat)
{
    throw TCfgSourceError("line " + std::to_string(aLine) + ": " + aWhat);
}

// The whole text must be one decimal int32: from_chars takes a leading '-' but no '+' or spaces,
// ptr != last rejects trailing text such as "12a", and "3000000000" fails as out of range.
std::int32_t ParseInt(const std::string& aText, int aLine, const char* aField)
{
    std::int32_t v = 0;
    const char* first = aText.data();
    const char* last = aText.data() + aText.size();
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (aText.empty() || ec != std::errc() || ptr != last)
        Fail(aLine, std::string(aField) + " is not a 32-bit integer: \"" + aText + "\"");
    return v;
}

// A message number field: empty, -1, or a non-negative decimal number.
void CheckMsgId(const std::string& aText, int aLine, const char* aField)
{
    // "-1" is let through before parsing; any other negative, such as "-5", parses but is refused
    // by the sign check.
    if (aText.empty() || aText == "-1")
        return;
    if (ParseInt(aText, aLine, aField) < 0)
        Fail(aLine, std::string(aField) + " must be -1 or a catalog number: \"" + aText + "\"");
}

// Goes through unsigned char so bytes above 127 never reach tolower as negative values; it is used
// only to compare with ASCII words, so "TRUE" and "True" both match.
std::string Lower(std::string aText)
{
    std::transform(aText.begin(), aText.end(), aText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return aText;
}

} // namespace

std::vector<TCfgPropData> gParseConfigOptionsSource(const std::string& aText)
{
    std::istringstream in(aText);
    std::string line;
    int lineNo = 0;
    // Maps each TColumn to its field position in the header line.
    std::array<std::size_t, eColCount> colIndex{};
    std::size_t fieldCount = 0;
    bool haveHeader = false;
    std::set<std::string> names;
    std::vector<TCfgPropData> records;

    while (std::getline(in, line)) {
        ++lineNo;
        // Dropping a trailing '\r' lets CRLF files parse the same as LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line of only spaces is not blank here and is treated as a header or data line.
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string> fields = SplitTabs(line);
        // Extra, unknown columns are allowed and ignored, but they count in fieldCount, so every
        // data line must carry them too; a repeated column name resolves to its first occurrence.
        if (!haveHeader) {
            for (int c = 0; c < eColCount; ++c) {
                const auto it = std::find(fields.begin(), fields.end(), kColumnNames[c]);
                if (it == fields.end())
                    Fail(lineNo, std::string("column ") + kColumnNames[c] + " is missing in the header");
                colIndex[c] = static_cast<std::size_t>(it - fields.begin());
            }
            fieldCount = fields.size();
            haveHeader = true;
            continue;
        }
        // Every data line needs exactly the header's field count; a stray trailing tab adds an
        // empty field and fails.
        if (fields.size() != fieldCount)
            Fail(lineNo, "expected " + std::to_string(fieldCount) + " tab-separated fields, found " +
                             std::to_string(fields.size()));
        // f reads a field by column identity, whatever order the header gave the columns.
        auto f = [&](TColumn c) -> const std::string& { return fields[colIndex[c]]; };

        TCfgPropData r;
        r.PropertyName = f(eColPropertyName);
        if (r.PropertyName.empty())
            Fail(lineNo, "PropertyName is empty");
        // set::insert returns false for a name already seen; the comparison is case-sensitive.
        if (!names.insert(r.PropertyName).second)
            Fail(lineNo, "duplicate PropertyName \"" + r.PropertyName + "\"");
        if (!gCfgValueTypeFromName(f(eColValueType), r.ValueType))
            Fail(lineNo, "unknown ValueType \"" + f(eColValueType) + "\"");
        if (!gCfgGUIKindFromName(f(eColGUIKind), r.GUIKind))
            Fail(lineNo, "unknown GUIKind \"" + f(eColGUIKind) + "\"");
        r.DefaultValue = f(eColDefaultValue);
        // An empty default is accepted for every type; a non-empty boolean default is checked
        // without regard to case.
        if (r.ValueType == TCfgPropValueType::cfgBool && !r.DefaultValue.empty()) {
            const std::string d = Lower(r.DefaultValue);
            if (d != "true" && d != "false" && d != "1" && d != "0")
                Fail(lineNo, "boolean default must be true, false, 1 or 0: \"" + r.DefaultValue + "\"");
        }
        // Int and Color defaults must be decimal int32; the parsed value is thrown away, only the
        // check counts. Float defaults and MinValue/MaxValue are not checked here.
        if ((r.ValueType == TCfgPropValueType::cfgInt || r.ValueType == TCfgPropValueType::cfgColor) &&
            !r.DefaultValue.empty())
            ParseInt(r.DefaultValue, lineNo, "DefaultValue");
        r.GUIMainGroup = f(eColGUIMainGroup);
        r.GUIMainGroupMsgID = f(eColGUIMainGroupMsgID);
        CheckMsgId(r.GUIMainGroupMsgID, lineNo, "GUIMainGroupMsgID");
        r.GUISubGroup = f(eColGUISubGroup);
        r.GUISubGroupMsgID = f(eColGUISubGroupMsgID);
        CheckMsgId(r.GUISubGroupMsgID, lineNo, "GUISubGroupMsgID");
        // IsSecret is strict: only the exact texts "0" and "1".
        const std::string& secret = f(eColIsSecret);
        if (secret != "0" && secret != "1")
            Fail(lineNo, "IsSecret must be 0 or 1: \"" + secret + "\"");
        r.IsSecret = secret == "1";
        r.GroupID = ParseInt(f(eColGroupID), lineNo, "GroupID");
        r.OrderID = ParseInt(f(eColOrderID), lineNo, "OrderID");
        r.MinValue = f(eColMinValue);
        r.MaxValue = f(eColMaxValue);
        r.Description = f(eColDescription);
        r.DescriptionMsgID = f(eColDescriptionMsgID);
        CheckMsgId(r.DescriptionMsgID, lineNo, "DescriptionMsgID");
        records.push_back(std::move(r));
    }
    // A file with only comments fails here; a file with a header but no option lines fails at the
    // next check.
    if (!haveHeader)
        throw TCfgSourceError("no header line found");
    if (records.empty())
        throw TCfgSourceError("no option lines found");
    return records;
}

std::vector<TCfgPropData> gReadConfigOptionsSource(const std::filesystem::path& aFile)
{
    // Binary mode keeps the bytes unchanged, including any '\r', which the parser strips itself.
    std::ifstream in(aFile, std::ios::binary);
    if (!in)
        throw TCfgSourceError("cannot open " + aFile.string());
    std::ostringstream text;
    text << in.rdbuf();
    return gParseConfigOptionsSource(text.str());
}

} // namespace kvcfg
