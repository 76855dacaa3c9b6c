/*
 * Turns stored protocol values into display text. It picks a column label for each change kind,
 * names colour values of eight hex digits through the message table, and renders the color= part
 * of a font description the same way. The IsRaw functions tell whether a value is still in its
 * stored form; rendered text fails them.
 */
#include "src/history/ProtocolRendering.h"

#include "src/settings/KVMessages.h"

#include <array>

namespace {

constexpr int cBase = 80000;

// The sixteen colours with a name of their own, as stored (red in the lowest byte).
constexpr std::array<quint32, 16> cNamedColours = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                   0xFFFF00, 0xFF00FF, 0x000080, 0x008000, 0x800000, 0x008080,
                                                   0x808000, 0x800080, 0x808080, 0xC0C0C0};

// Only the first eight characters are checked, so longer text passes; the callers check the length
// or the character that follows.
bool IsHex8(const QString &aText)
{
    if (aText.size() < 8)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!isxdigit(aText[i].toLatin1()) || aText[i].unicode() > 127)
            return false;
    return true;
}

} // namespace

QString gProtocolColumnText(const TProtocolChange &aChange)
{
    switch (aChange.Kind) {
    case CellMark: return gLoadMessage(107, cBase, {aChange.ColumnName});
    case RowStructure: return gLoadMessage(108, cBase);
    case ColumnRequirement: return gLoadMessage(109, cBase, {aChange.ColumnName});
    case CellFormat: return gLoadMessage(112, cBase, {aChange.ColumnName});
    case CellValue:
    case ColumnStructure: break;
    }
    return aChange.ColumnName;
}

QString gProtocolColourText(const QString &aValue)
{
    const QString trimmed = aValue.trimmed();
    if (!IsHex8(trimmed))
        return aValue;
    // Only the first eight digits are used and anything after them is dropped. The value has 32
    // bits, but the table entries have a zero top byte, so a nonzero top byte never matches a
    // named colour.
    const QString digits = trimmed.left(8).toUpper();
    const quint32 value = digits.toUInt(nullptr, 16);
    QString name;
    // The message number is 130 plus the table index; for example, "0000FF00" gives 0xFF00, which
    // sits at index 3 and yields message 133.
    for (std::size_t i = 0; i < cNamedColours.size(); ++i)
        if (value == cNamedColours[i])
            name = gLoadMessage(130 + int(i), cBase);
    // An unnamed colour passes its three low bytes, lowest first: "00804020" gives 32, 64 and 128.
    if (name.isEmpty())
        name = gLoadMessage(146, cBase, {int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)});
    return digits + QStringLiteral(" (") + name + QLatin1Char(')');
}

QString gProtocolFontText(const QString &aValue)
{
    const QString key = QStringLiteral("color=");
    const int at = aValue.indexOf(key);
    if (at < 0)
        return aValue;
    const int start = at + key.size();
    int end = aValue.indexOf(QLatin1Char(';'), start);
    if (end < 0)
        end = aValue.size();
    // Example: "size=10;color=00000000;bold" keeps "size=10;color=" and ";bold" and renders the
    // part between them.
    return aValue.left(start) + gProtocolColourText(aValue.mid(start, end - start)) + aValue.mid(end);
}

QString gProtocolRenderValue(TProtocolChangeKind aKind, const QString &aValue)
{
    if (aKind == CellMark)
        return gProtocolColourText(aValue);
    if (aKind == CellFormat)
        return gProtocolFontText(aValue);
    return aValue;
}

bool gProtocolIsRawColour(const QString &aValue)
{
    const QString trimmed = aValue.trimmed();
    return trimmed.size() == 8 && IsHex8(trimmed);
}

bool gProtocolIsRawFontText(const QString &aValue)
{
    const QString key = QStringLiteral("color=");
    const int at = aValue.indexOf(key);
    if (at < 0)
        return false;
    const QString rest = aValue.mid(at + key.size());
    // A rendered value such as "color=0000FF00 (...)" fails here, because a space follows the
    // digits.
    return IsHex8(rest) && (rest.size() == 8 || rest[8] == QLatin1Char(';'));
}
