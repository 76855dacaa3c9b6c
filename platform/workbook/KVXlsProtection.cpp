#include "platform/workbook/KVXlsProtection.h"

#include "platform/workbook/KVXlsXml.h"

#include <cstdint>
#include <vector>

namespace {

// UTF-8 to code points; malformed bytes count as themselves.
std::vector<std::uint32_t> CodePoints(const std::string &aText)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < aText.size();) {
        const unsigned char c = static_cast<unsigned char>(aText[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (i + std::size_t(extra) >= aText.size() + (extra ? 0 : 1))
            extra = 0;
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(aText[i + std::size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

} // namespace

std::string gXlsLegacyPasswordHash(const std::string &aUtf8Password)
{
    const std::vector<std::uint32_t> chars = CodePoints(aUtf8Password);
    if (chars.empty())
        return {};
    // The verifier works on one byte per character: the low byte of the UTF-16
    // unit, or its high byte when the low one is zero.
    std::uint32_t hash = 0;
    for (std::size_t i = chars.size(); i-- > 0;) {
        const std::uint32_t unit = chars[i] & 0xFFFF;
        const std::uint32_t byte = (unit & 0xFF) ? (unit & 0xFF) : (unit >> 8);
        hash = ((hash >> 14) & 0x01) | ((hash << 1) & 0x7FFF);
        hash ^= byte;
    }
    hash = ((hash >> 14) & 0x01) | ((hash << 1) & 0x7FFF);
    hash ^= std::uint32_t(chars.size());
    hash ^= 0xCE4B;
    return xlsxml::HexText(hash & 0xFFFF, 4);
}
