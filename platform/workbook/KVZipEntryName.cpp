#include "platform/workbook/KVZipEntryName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

std::string Upper(std::string_view aText)
{
    std::string s(aText);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Windows opens the device instead of a file for these names, whatever the
// extension ("nul.txt" is NUL too).
bool IsDeviceName(std::string_view aSegment)
{
    std::string stem = Upper(aSegment.substr(0, aSegment.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static const std::array<const char *, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    for (const char *d : plain)
        if (stem == d)
            return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1'
           && stem[3] <= '9';
}

bool HasBadCharacter(std::string_view aSegment)
{
    for (const unsigned char c : aSegment)
        if (c < 0x20 || c == 0x7f || std::string_view("<>:\"|?*").find(char(c)) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

TZipNameFault gZipNameFault(std::string_view aName, bool aStrict)
{
    if (aName.empty())
        return eznEmpty;
    if (aName.front() == '/' || aName.front() == '\\')
        return eznAbsolute;
    const std::string_view separators = aStrict ? std::string_view("/") : std::string_view("/\\");
    // A folder entry ends in "/"; that last, empty step is no fault.
    const std::string_view path = aStrict && aName.back() == '/' ? aName.substr(0, aName.size() - 1) : aName;
    std::size_t start = 0;
    TZipNameFault strictFault = eznOk;
    for (;;) {
        const std::size_t end = path.find_first_of(separators, start);
        const std::string_view segment = path.substr(start, (end == std::string_view::npos ? path.size() : end) - start);
        // "C:" in the first step names a drive on Windows.
        if (start == 0 && segment.find(':') != std::string_view::npos)
            return eznDrive;
        if (segment == "..")
            return eznParentStep;
        if (aStrict && strictFault == eznOk) {
            if (segment.find('\\') != std::string_view::npos)
                strictFault = eznBackslash;
            else if (segment.empty() || segment == ".")
                strictFault = eznEmptySegment;
            else if (IsDeviceName(segment))
                strictFault = eznDeviceName;
            else if (HasBadCharacter(segment))
                strictFault = eznBadCharacter;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // Leaving the folder weighs more than the strict rules: "a\..\..\x"
    // is reported for its ".." steps (found above only with "\" as a
    // separator), so look again with both separators.
    if (aStrict && strictFault == eznBackslash) {
        const TZipNameFault loose = gZipNameFault(aName, false);
        if (loose != eznOk)
            return loose;
    }
    return strictFault;
}
