/*
 * Formats catalog texts with printf-like specifiers, checking each argument's QVariant type
 * against its specifier before converting it. gTryFormat walks the format once and copies plain
 * characters. For each '%' it parses an optional index, alignment, width and precision, takes one
 * argument, and appends the padded piece. A malformed specifier, a missing argument or an argument
 * of the wrong kind makes it return false at once.
 */
#include "src/settings/KVFormat.h"

#include <QLocale>

namespace {

// Only integer QVariant types count here. Bool and char types are not listed, so %d with a bool
// fails.
bool IsIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsFloating(const QVariant &v)
{
    // Integers are accepted by the floating specifiers, so %f with the argument 3 gives "3.00".
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || IsIntegral(v);
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray ||
           v.typeId() == QMetaType::QChar || v.typeId() == QMetaType::Char;
}

// Pads with blanks up to width, but a piece that is already that long or longer is never cut. For
// example, "ab" with width 4 and left alignment gives "ab  ".
QString Pad(const QString &s, int width, bool left)
{
    if (width <= s.size())
        return s;
    const QString fill(width - s.size(), QLatin1Char(' '));
    return left ? s + fill : fill + s;
}

} // namespace

bool gTryFormat(const QString &aFormat, const TKVArgs &aArgs, QString &aResult)
{
    aResult.clear();
    int nextArg = 0;
    const qsizetype n = aFormat.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aFormat.at(i);
        if (c != QLatin1Char('%')) {
            aResult += c;
            continue;
        }
        // A lone '%' at the end of the format is a failure.
        if (++i >= n)
            return false;
        if (aFormat.at(i) == QLatin1Char('%')) {
            aResult += QLatin1Char('%');
            continue;
        }
        // [index:] [-] [width] [.precision] type
        auto readNumber = [&](int &value) {
            // Reads a width or precision. A '*' takes the value from the next argument, which must
            // be an integer and is consumed before the argument being formatted. Otherwise digits
            // are read and refused above 100000. It returns false when nothing was read.
            bool any = false;
            value = 0;
            if (i < n && aFormat.at(i) == QLatin1Char('*')) {
                if (nextArg >= aArgs.size() || !IsIntegral(aArgs.at(nextArg)))
                    return false;
                value = aArgs.at(nextArg++).toInt();
                ++i;
                return true;
            }
            while (i < n && aFormat.at(i).isDigit()) {
                value = value * 10 + aFormat.at(i).digitValue();
                if (value > 100000)
                    return false;
                any = true;
                ++i;
            }
            return any;
        };
        int index = -1, width = 0, precision = -1;
        bool left = false;
        {
            // Looks ahead for "digits:" as a zero-based argument index. Without the colon, i stays
            // where it was, so the same digits are read again as the width. In "%2:5d" the index
            // is 2 and the width 5; in "%5d" the width is 5.
            qsizetype j = i;
            int number = 0;
            while (j < n && aFormat.at(j).isDigit() && number <= 100000)
                number = number * 10 + aFormat.at(j++).digitValue();
            if (j > i && j < n && aFormat.at(j) == QLatin1Char(':')) {
                index = number;
                i = j + 1;
            }
        }
        if (i < n && aFormat.at(i) == QLatin1Char('-'))
            left = true, ++i;
        // The return value is ignored: a missing width leaves 0, which Pad treats as no padding.
        readNumber(width);
        if (i < n && aFormat.at(i) == QLatin1Char('.')) {
            ++i;
            // A '.' must be followed by a precision, or the format fails.
            if (!readNumber(precision))
                return false;
        }
        if (i >= n)
            return false;
        // An explicit index resets the sequence, so later specifiers without an index continue
        // after it: "%1:s %s" formats arguments 1 and 2.
        if (index >= 0)
            nextArg = index;
        if (nextArg >= aArgs.size())
            return false;
        const QVariant arg = aArgs.at(nextArg++);
        QString piece;
        // The type letter is matched without regard to case, so "%D" works like "%d".
        switch (aFormat.at(i).toLower().unicode()) {
        case 's':
            if (!IsText(arg))
                return false;
            piece = arg.toString();
            if (precision >= 0)
                piece.truncate(precision);
            break;
        case 'd':
            if (!IsIntegral(arg))
                return false;
            piece = QString::number(arg.toLongLong());
            // Precision pads the digits, not the sign, with zeros: -5 with precision 3 gives
            // "-005".
            if (precision > 0) {
                const bool neg = piece.startsWith(QLatin1Char('-'));
                QString digits = neg ? piece.mid(1) : piece;
                digits = digits.rightJustified(precision, QLatin1Char('0'));
                piece = neg ? QLatin1Char('-') + digits : digits;
            }
            break;
        case 'u':
            if (!IsIntegral(arg))
                return false;
            piece = QString::number(arg.toULongLong());
            break;
        case 'x':
            if (!IsIntegral(arg))
                return false;
            // Hex digits are upper case and zero-padded to the precision: 255 with precision 4
            // gives "00FF".
            piece = QString::number(arg.toULongLong(), 16).toUpper();
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
            break;
        case 'e':
            if (!IsFloating(arg))
                return false;
            // Without a precision, e and g use 15 digits, while f, n and m use 2.
            piece = QString::number(arg.toDouble(), 'E', precision < 0 ? 15 : precision);
            break;
        case 'f':
            if (!IsFloating(arg))
                return false;
            piece = QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case 'g':
            if (!IsFloating(arg))
                return false;
            piece = QString::number(arg.toDouble(), 'g', precision < 0 ? 15 : precision);
            break;
        case 'n':
        case 'm': {
            if (!IsFloating(arg))
                return false;
            // Both n and m use the C locale with group separators switched on, so 1234.5 gives
            // "1,234.50" whatever the user's locale.
            QLocale loc = QLocale::c();
            loc.setNumberOptions(QLocale::DefaultNumberOptions);
            piece = loc.toString(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        }
        default:
            return false;
        }
        // Width is applied last, after precision has shaped the piece.
        aResult += Pad(piece, width, left);
    }
    return true;
}
