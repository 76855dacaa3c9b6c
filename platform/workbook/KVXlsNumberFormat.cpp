/*
 * Turns a cell's stored double and its number format code into display text. gXlsFormatNumber cuts
 * the code at 255 characters, splits it into ';' sections, and picks a section by the value's
 * sign. A section with date or time letters goes to FormatDate; General, empty and fraction
 * sections go to gXlsFormatGeneral; every other section goes to FormatNumberSection. The helpers
 * share no state and work only from their arguments and the constant tables. All digits come from
 * std::to_chars, so the text does not depend on the C locale.
 */
#include "platform/workbook/KVXlsNumberFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

struct TBuiltin {
    int Id;
    const char *Code;
};

// Lookups scan this table in order and stop at the first match. An id that is not listed yields
// "", and gXlsFormatNumber formats an empty code as General.
const TBuiltin cBuiltins[] = {
    {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"},
    {9, "0%"}, {10, "0.00%"}, {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/?\?"},
    {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"}, {17, "mmm-yy"},
    {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"},
    {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"}, {49, "@"},
};

// Indexed by month - 1: "mmm" takes the first three letters and "mmmmm" the first letter.
const char *const cMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Indexed by the weekday FormatDate computes, where 0 is Sunday.
const char *const cDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Splits a format code into its ';' sections, honouring quotes and escapes.
std::vector<std::string> Sections(const std::string &aCode)
{
    // Starts with one empty section, so a code with no ';' yields one section and "0;" yields two,
    // the second empty.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < aCode.size(); ++i) {
        const char c = aCode[i];
        // The quote flips the state and is still copied, so quoted text reaches the formatters
        // with its quotes, and a ';' inside quotes does not split.
        if (c == '"')
            quoted = !quoted;
        // An escaped pair is copied whole, so "\;" stays inside its section as two characters
        // instead of acting as a separator.
        if (!quoted && c == '\\' && i + 1 < aCode.size()) {
            out.back() += c;
            out.back() += aCode[++i];
            continue;
        }
        if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// ASCII-only lowercase; unlike std::tolower it ignores the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// True when an unquoted, unescaped d, m, y, h or s appears, or when a bracket holds only h/m/s
// letters. For example, "0 \"days\"" is false because the quoted d is skipped, "[Red]0.00" is
// false, and "[h]:mm" is true.
bool IsDateSection(const std::string &aSection)
{
    bool quoted = false;
    for (std::size_t i = 0; i < aSection.size(); ++i) {
        const char c = aSection[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // '_' and '*' take the next character as their argument, so "*d" must not count as a day
        // code.
        if (c == '\\' || c == '_' || c == '*') {
            ++i;
            continue;
        }
        if (c == '[') {
            // [h], [mm], [ss] are elapsed-time codes; [Red], [$-409], [>100] are not dates.
            const std::size_t end = aSection.find(']', i);
            // An unclosed '[' ends the scan and the section is treated as not a date.
            if (end == std::string::npos)
                return false;
            const std::string inner = aSection.substr(i + 1, end - i - 1);
            if (!inner.empty() && (Lower(inner[0]) == 'h' || Lower(inner[0]) == 'm' || Lower(inner[0]) == 's')
                && inner.find_first_not_of("hHmMsS") == std::string::npos)
                return true;
            i = end;
            continue;
        }
        const char l = Lower(c);
        // 'E' of scientific codes is not in this set, so "0.00E+00" stays numeric.
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's')
            return true;
    }
    return false;
}

// Turns a count of days since 1970-01-01 (negative for earlier days) into a year, a month 1–12 and
// a day. FormatDate passes serials shifted by 25569 or 24107.
void CivilFromDays(long long aDays, int &aYear, int &aMonth, int &aDay)
{
    // Days since 1970-01-01 to a Gregorian date (H. Hinnant's algorithm).
    aDays += 719468;
    const long long era = (aDays >= 0 ? aDays : aDays - 146096) / 146097;
    const unsigned doe = unsigned(aDays - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    aYear = int(y + (m <= 2));
    aMonth = int(m);
    aDay = int(d);
}

// Number texts never depend on the C library's locale (which Qt sets from
// the environment): a German user's 1.5 must not become "1,5" here, where
// the text is parsed again or shown as the workbook's own.

std::string Pad(long long aValue, int aWidth)
{
    // Twenty-four bytes hold the digits of any long long. The magnitude is written first and the
    // sign is added in front afterwards, so the zeros go between them: Pad(-7, 3) gives "-007".
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, aValue < 0 ? -aValue : aValue);
    std::string digits(buf, r.ptr);
    if (int(digits.size()) < aWidth)
        digits.insert(0, std::size_t(aWidth) - digits.size(), '0');
    return aValue < 0 ? "-" + digits : digits;
}

// printf's "%.*f" and "%.*E" (two exponent digits at least), without a locale.
std::string FixedText(double aValue, int aDecimals)
{
    // The 400 bytes cover a fixed-notation double up to about 1e308 plus the capped decimals.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::fixed, aDecimals);
    return std::string(buf, r.ptr);
}

std::string ScientificText(double aValue, int aDigits)
{
    char buf[64];
    // to_chars writes a lowercase 'e' and at least two exponent digits, for example "1.5e+03"; the
    // 'e' is then uppercased.
    const auto r = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::scientific, aDigits);
    std::string text(buf, r.ptr);
    for (char &c : text)
        if (c == 'e')
            c = 'E';
    return text;
}

double ParseFixed(const std::string &aText)
{
    double value = 0;
    // Reads back a FixedText result; if parsing fails, value stays 0.
    std::from_chars(aText.data(), aText.data() + aText.size(), value);
    return value;
}

// Spreadsheet programs show at most 30 decimals, and a format code has at
// most 255 characters (so many placeholders at most).
constexpr int cMaxDecimals = 30;
constexpr int cMaxPlaceholders = 255;

// Rounds the serial once, to whole units of the shown fraction of a second, and splits it into
// days and seconds of the day. It then turns the day into a calendar date and a weekday, and walks
// the section left to right, replacing each letter run with its field.
std::string FormatDate(double aValue, const std::string &aSection, bool a1904)
{
    // Negative serials also give eleven '#'.
    if (aValue < 0 || aValue > 2958465.99999)   // beyond 9999-12-31 a spreadsheet shows #####
        return std::string(11, '#');
    // Fractional seconds decide the rounding: count the '0' digits after "ss.".
    int fracDigits = 0;
    // For example, "mm:ss.00" gives fracDigits 2, so the time is rounded to hundredths of a
    // second. Only the first "s." is examined.
    if (const std::size_t p = aSection.find("s."); p != std::string::npos) {
        std::size_t q = p + 2;
        while (q < aSection.size() && aSection[q] == '0') {
            ++fracDigits;
            ++q;
        }
    }
    const double scale = std::pow(10.0, fracDigits);
    // Rounding before the split lets 23:59:59.6 under "hh:mm:ss" roll over into the next day
    // rather than show 60 seconds. For example, 0.75 with no fraction gives 64800 units: day 0,
    // secsInDay 64800, hour 18.
    long long totalUnits = std::llround(aValue * 86400.0 * scale);
    long long days = totalUnits / (86400LL * (long long)scale);
    const long long dayUnits = totalUnits - days * 86400LL * (long long)scale;
    const long long secsInDay = dayUnits / (long long)scale;
    const long long frac = dayUnits % (long long)scale;

    int year = 1900, month = 1, day = 0, weekday = 0;
    if (a1904) {
        // 1904-01-01 is serial 0: days since 1970 = serial - 24107.
        CivilFromDays(days - 24107, year, month, day);
        // Serial 0 gives ((-24107 % 7) + 11) % 7 = 5, which is Friday.
        weekday = int(((days - 24107) % 7 + 7 + 4) % 7);
    } else if (days == 0) {
        // Serial 0 is shown as day 0 of January 1900, with weekday 6, Saturday.
        year = 1900; month = 1; day = 0; weekday = 6;
    } else if (days == 60) {
        // The 1900 system keeps the leap day that never was.
        year = 1900; month = 2; day = 29; weekday = 3;
    } else {
        // Serials below 60 move up by one to step over the leap day, so serial 1 lands on
        // 1900-01-01 and serial 61 on 1900-03-01. Serial 25569 maps to 0, which is 1970-01-01.
        const long long unix = (days < 60 ? days + 1 : days) - 25569;
        CivilFromDays(unix, year, month, day);
        // 1970-01-01 was a Thursday, index 4. The added 7 keeps C++'s negative remainder in range
        // for days before 1970.
        weekday = int(((unix % 7) + 7 + 4) % 7);
    }
    const long long hour = secsInDay / 3600, minute = (secsInDay / 60) % 60, second = secsInDay % 60;

    bool ampm = false;
    {
        std::string lower;
        for (char c : aSection)
            lower += Lower(c);
        // AM/PM is decided for the whole section before the walk, so an "h" ahead of the marker
        // already prints on a 12-hour clock.
        ampm = lower.find("am/pm") != std::string::npos || lower.find("a/p") != std::string::npos;
    }

    std::string out;
    bool lastWasHour = false;
    for (std::size_t i = 0; i < aSection.size();) {
        const char c = aSection[i];
        const char l = Lower(c);
        // Length of the case-insensitive run of aLetter starting at i; "yyyy" gives 4.
        auto run = [&](char aLetter) {
            std::size_t n = 0;
            while (i + n < aSection.size() && Lower(aSection[i + n]) == aLetter)
                ++n;
            return n;
        };
        // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
        // section.
        if (c == '"') {
            const std::size_t end = aSection.find('"', i + 1);
            out += aSection.substr(i + 1, (end == std::string::npos ? aSection.size() : end) - i - 1);
            i = end == std::string::npos ? aSection.size() : end + 1;
            continue;
        }
        if (c == '\\' && i + 1 < aSection.size()) {
            out += aSection[i + 1];
            i += 2;
            continue;
        }
        // '_' becomes one space and '*' becomes nothing; in both cases the next character is
        // consumed.
        if (c == '_' || c == '*') {
            if (c == '_')
                out += ' ';
            i += 2;
            continue;
        }
        if (c == '[') {
            const std::size_t end = aSection.find(']', i);
            const std::string inner = aSection.substr(i + 1, end == std::string::npos ? 0 : end - i - 1);
            const char k = inner.empty() ? 0 : Lower(inner[0]);
            // Elapsed fields count from serial 0 and never wrap, so 1.5 days under "[h]:mm" gives
            // "36:00". The length of the bracket sets the zero padding ("[hh]" gives two digits),
            // and other brackets such as [Red] print nothing.
            const long long totalSeconds = days * 86400 + secsInDay;
            if (k == 'h')
                out += Pad(totalSeconds / 3600, int(inner.size()));
            else if (k == 'm')
                out += Pad(totalSeconds / 60, int(inner.size()));
            else if (k == 's')
                out += Pad(totalSeconds, int(inner.size()));
            i = end == std::string::npos ? aSection.size() : end + 1;
            lastWasHour = k == 'h';
            continue;
        }
        if (l == 'y') {
            const std::size_t n = run('y');
            // One or two y's give the two-digit year, three or more the four-digit year: 2024
            // under "yy" is "24".
            out += n <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
            i += n;
            continue;
        }
        if (l == 'd') {
            const std::size_t n = run('d');
            // One d gives the bare day, two pad it, three give the weekday's first three letters,
            // and four or more the full name.
            if (n == 1) out += std::to_string(day);
            else if (n == 2) out += Pad(day, 2);
            else if (n == 3) out += std::string(cDays[weekday]).substr(0, 3);
            else out += cDays[weekday];
            i += n;
            continue;
        }
        if (l == 'h') {
            const std::size_t n = run('h');
            long long h = hour;
            // With AM/PM, hour 0 and hour 12 both show as 12, and hour 13 shows as 1.
            if (ampm) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? std::to_string(h) : Pad(h, 2);
            i += n;
            lastWasHour = true;
            continue;
        }
        if (l == 'm') {
            const std::size_t n = run('m');
            // "m" right after an hour or right before seconds means minutes.
            bool minutes = lastWasHour && n <= 2;
            // The look-ahead skips only non-letters, so "mm:ss" and "m ss" read as minutes, while
            // "m d s" reads as a month because 'd' comes first. Three or more m's are always the
            // month.
            if (!minutes && n <= 2) {
                std::size_t j = i + n;
                while (j < aSection.size() && !std::isalpha(static_cast<unsigned char>(aSection[j])))
                    ++j;
                if (j < aSection.size() && Lower(aSection[j]) == 's')
                    minutes = true;
            }
            // Five or more m's give the month's initial.
            if (minutes)
                out += n == 1 ? std::to_string(minute) : Pad(minute, 2);
            else if (n == 1) out += std::to_string(month);
            else if (n == 2) out += Pad(month, 2);
            else if (n == 3) out += std::string(cMonths[month - 1]).substr(0, 3);
            else if (n == 4) out += cMonths[month - 1];
            else out += cMonths[month - 1][0];
            lastWasHour = false;
            i += n;
            continue;
        }
        if (l == 's') {
            const std::size_t n = run('s');
            out += n == 1 ? std::to_string(second) : Pad(second, 2);
            i += n;
            // Fraction digits follow only when a '.' comes right after the seconds and fracDigits
            // is nonzero; i then skips past the '.' and those zeros. For example, 12.25 s under
            // "ss.00" prints "12.25".
            if (i < aSection.size() && aSection[i] == '.' && fracDigits > 0) {
                out += '.' + Pad(frac, fracDigits);
                i += 1 + std::size_t(fracDigits);
            }
            lastWasHour = false;
            continue;
        }
        if (l == 'a' && (aSection.compare(i, 5, "AM/PM") == 0 || aSection.compare(i, 5, "am/pm") == 0)) {
            // The marker is chosen from the 24-hour value, so hour 12 is PM.
            out += hour < 12 ? "AM" : "PM";
            i += 5;
            continue;
        }
        if (l == 'a' && (aSection.compare(i, 3, "A/P") == 0 || aSection.compare(i, 3, "a/p") == 0)) {
            out += hour < 12 ? "A" : "P";
            i += 3;
            continue;
        }
        // Any other character, such as ':', '/' or '-', is copied unchanged.
        out += c;
        ++i;
    }
    return out;
}

// Inserts a comma before each group of three digits counted from the right: "1234567" becomes
// "1,234,567". Expects digits only, which holds because the caller passes the integer part of an
// absolute value.
std::string GroupThousands(const std::string &aDigits)
{
    std::string out;
    const std::size_t n = aDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += aDigits[i];
        const std::size_t rest = n - i - 1;
        if (rest > 0 && rest % 3 == 0)
            out += ',';
    }
    return out;
}

// A number section: digit placeholders 0 # ?, ',' grouping or scaling, '.', '%',
// E+/E-, literal text.
std::string FormatNumberSection(double aValue, const std::string &aSection, bool aSigned)
{
    std::string prefix, suffix;
    // The Zeros counters count the required placeholders '0' and '?'; the Digits counters count
    // all placeholders; each pair is kept separately before and after the '.'.
    int intZeros = 0, intDigits = 0, decZeros = 0, decDigits = 0, expDigits = 0;
    bool grouping = false, percent = false, seenDot = false, seenDigit = false, exponent = false, expPlus = false;
    int scaleCommas = 0;
    // literal points at prefix until the first placeholder or '.', then at suffix, so "$#,##0.00"
    // puts "$" before the number and "0.0 \"kg\"" puts " kg" after it.
    std::string *literal = &prefix;
    for (std::size_t i = 0; i < aSection.size(); ++i) {
        const char c = aSection[i];
        if (c == '"') {
            const std::size_t end = aSection.find('"', i + 1);
            *literal += aSection.substr(i + 1, (end == std::string::npos ? aSection.size() : end) - i - 1);
            // i stops on the closing quote, and the loop's ++i steps past it.
            i = end == std::string::npos ? aSection.size() : end;
            continue;
        }
        if (c == '\\' && i + 1 < aSection.size()) {
            *literal += aSection[++i];
            continue;
        }
        if (c == '_') {
            *literal += ' ';
            // The character after '_' is skipped; only the space stays.
            ++i;
            continue;
        }
        if (c == '*') {
            ++i;
            continue;
        }
        if (c == '[') {
            const std::size_t end = aSection.find(']', i);
            const std::string inner = aSection.substr(i + 1, end == std::string::npos ? 0 : end - i - 1);
            // [$€-407]: a currency symbol before the locale tag.
            if (!inner.empty() && inner[0] == '$') {
                // The symbol is the text between '$' and the first '-', or the rest of the bracket
                // if there is no '-'. Colours and conditions add nothing.
                const std::size_t dash = inner.find('-');
                *literal += inner.substr(1, dash == std::string::npos ? std::string::npos : dash - 1);
            }
            i = end == std::string::npos ? aSection.size() : end;
            continue;
        }
        // The sign right after 'E' is consumed here; only '+' makes positive exponents print a
        // sign.
        if (exponent && !expDigits && (c == '+' || c == '-')) {
            expPlus = c == '+';
            continue;
        }
        if (c == '0' || c == '#' || c == '?') {
            seenDigit = true;
            literal = &suffix;
            if (exponent) ++expDigits;
            else if (seenDot) { ++decDigits; if (c != '#') ++decZeros; }
            else { ++intDigits; if (c != '#') ++intZeros; }
            continue;
        }
        if (c == '.' && !exponent) {
            seenDot = true;
            literal = &suffix;
            continue;
        }
        if (c == ',' && seenDigit && !exponent) {
            // A comma between digits groups thousands; trailing commas scale by 1000.
            std::size_t j = i + 1;
            // Grouping needs a placeholder right after the comma and no '.' yet; any other comma
            // after a digit divides by 1000. For example, "#,##0," has one of each, so 1234567
            // shows as "1,235".
            if (j < aSection.size() && (aSection[j] == '0' || aSection[j] == '#' || aSection[j] == '?') && !seenDot)
                grouping = true;
            else
                ++scaleCommas;
            continue;
        }
        // An 'E' counts only after a placeholder and before a sign; otherwise it stays literal
        // text.
        if ((c == 'E' || c == 'e') && seenDigit && i + 1 < aSection.size() && (aSection[i + 1] == '+' || aSection[i + 1] == '-')) {
            exponent = true;
            continue;
        }
        // The '%' stays in the literal text and also multiplies the value by 100, so 0.125 under
        // "0.0%" gives "12.5%".
        if (c == '%') {
            percent = true;
        }
        *literal += c;
    }
    if (!seenDigit)
        return prefix + suffix;   // a section of literal text only
    // The caps bound FixedText's output and the zero padding.
    decDigits = std::min(decDigits, cMaxDecimals);
    decZeros = std::min(decZeros, decDigits);
    intDigits = std::min(intDigits, cMaxPlaceholders);
    intZeros = std::min(intZeros, cMaxPlaceholders);
    expDigits = std::min(expDigits, 5);

    // Work is on the magnitude. The sign is added at the end, or comes from the section's own text
    // when the negative section was chosen.
    double v = std::fabs(aValue);
    if (percent) v *= 100;
    for (int k = 0; k < scaleCommas; ++k) v /= 1000;

    std::string body;
    if (exponent) {
        int exp = 0;
        if (v != 0) {
            // For example, 12345 under "0.00E+00" gives exp 4 and "1.23E+04". Under "##0.0E+0" the
            // width of 3 rounds exp down to 3 and gives "12.3E+3".
            exp = int(std::floor(std::log10(v)));
            // Engineering forms such as ##0.0E+0 keep the exponent a multiple of the integer width.
            if (intDigits > 1 && intDigits > intZeros)
                exp = int(std::floor(double(exp) / intDigits)) * intDigits;
            else if (intDigits > 1)
                exp -= intDigits - 1;
        }
        double mant = v / std::pow(10.0, exp);
        body = FixedText(mant, decDigits);
        // Rounding can carry the mantissa up to the next power of ten; exp then rises by one and
        // the mantissa is redone. For example, 9.996 under "0.00E+00" first gives "10.00" and then
        // "1.00E+01".
        if (std::fabs(ParseFixed(body)) >= std::pow(10.0, std::max(1, intDigits)) && v != 0) {
            ++exp;
            mant = v / std::pow(10.0, exp);
            body = FixedText(mant, decDigits);
        }
        body += 'E';
        if (exp < 0)
            body += '-';
        else if (expPlus)
            body += '+';
        // The exponent is zero-padded to the count of its placeholders, and has at least one
        // digit.
        body += Pad(std::abs(exp), std::max(1, expDigits));
    } else {
        // For example, 0.5 under "#.##" gives "0.50". The trailing zero is dropped, leaving "5",
        // and the lone "0" of the integer part is cleared, giving ".5".
        const std::string text = FixedText(v, decDigits);
        std::string intPart = text.substr(0, text.find('.'));
        std::string decPart = text.find('.') == std::string::npos ? "" : text.substr(text.find('.') + 1);
        // Optional decimals ('#') drop trailing zeros beyond the required ones.
        while (int(decPart.size()) > decZeros && !decPart.empty() && decPart.back() == '0')
            decPart.pop_back();
        if (intPart == "0" && intZeros == 0)
            intPart.clear();
        // Required integer zeros pad on the left: 7 under "000" gives "007".
        if (int(intPart.size()) < intZeros)
            intPart.insert(0, std::size_t(intZeros) - intPart.size(), '0');
        if (grouping)
            intPart = GroupThousands(intPart);
        body = intPart;
        if (seenDot)
            body += '.' + decPart;
    }
    std::string out = prefix + body + suffix;
    // The '-' is added only when the shown digits are not all zero, so -0.001 under "0.00" reads
    // "0.00".
    if (aSigned && aValue < 0 && body.find_first_not_of("0.,E+-") != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

} // namespace

std::string gXlsBuiltinNumberFormat(int aId)
{
    // An id that is not in cBuiltins returns an empty string.
    for (const TBuiltin &b : cBuiltins)
        if (b.Id == aId)
            return b.Code;
    return {};
}

int gXlsBuiltinNumberFormatId(const std::string &aCode)
{
    // Exact, case-sensitive match, so "general" returns -1.
    for (const TBuiltin &b : cBuiltins)
        if (aCode == b.Code)
            return b.Id;
    return -1;
}

std::string gXlsFormatGeneral(double aValue)
{
    if (std::isnan(aValue))
        return "#NUM!";
    if (std::isinf(aValue))
        return "#DIV/0!";
    if (aValue == 0)
        return "0";
    const double a = std::fabs(aValue);
    const std::string sign = aValue < 0 ? "-" : "";
    // Scientific form is used from 1e11 upward and below 1e-4; zero was handled above.
    if (a >= 1e11 || a < 1e-4) {
        // Scientific with as many mantissa digits as eleven characters allow.
        for (int digits = 5; digits >= 0; --digits) {
            std::string s = ScientificText(a, digits);
            const std::size_t e = s.find('E');
            std::string mant = s.substr(0, e), exp = s.substr(e + 1);
            // Trailing zeros of the mantissa are removed: "1.50000" becomes "1.5" and "2.00000"
            // becomes "2".
            if (mant.find('.') != std::string::npos) {
                while (mant.back() == '0') mant.pop_back();
                if (mant.back() == '.') mant.pop_back();
            }
            const char expSign = exp[0];
            // Leading exponent zeros are removed only while more than two digits remain, so "E+05"
            // keeps its zero.
            std::string expDigits = exp.substr(1);
            while (expDigits.size() > 2 && expDigits[0] == '0') expDigits.erase(0, 1);
            s = mant + "E" + expSign + expDigits;
            if (s.size() <= 11 || digits == 0)
                return sign + s;
        }
    }
    // Fixed notation: at most eleven characters, rounded, trailing zeros removed.
    const int intLen = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    // The integer digits plus the decimals make ten digits, eleven characters with the '.'. For
    // example, 123.456789012 gets 7 decimals, "123.4567890", which trims to "123.456789"; values
    // below 1 get nine decimals.
    int decimals = std::max(0, 10 - intLen);
    std::string s = FixedText(a, decimals);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s.size() > 11 && s.find('.') == std::string::npos)
        return gXlsFormatGeneral(aValue >= 0 ? 1e11 : -1e11);   // not reached for a < 1e11
    // The sign is added after trimming, because FixedText worked on the magnitude.
    return s == "0" ? "0" : sign + s;
}

std::string gXlsFormatNumber(double aValue, const std::string &aFormat, bool aDate1904)
{
    // "@", "General", "general" and an empty code all print the General form.
    if (aFormat.empty() || aFormat == "General" || aFormat == "general" || aFormat == "@")
        return gXlsFormatGeneral(aValue);
    // NaN and infinities take General's error texts, whatever the code.
    if (std::isnan(aValue) || std::isinf(aValue))
        return gXlsFormatGeneral(aValue);
    // A spreadsheet program's format code has at most 255 characters; what a
    // longer code holds beyond them is not shown (and costs nothing per cell).
    std::vector<std::string> sections = aFormat.size() > std::size_t(cMaxPlaceholders)
                                            ? Sections(aFormat.substr(0, cMaxPlaceholders))
                                            : Sections(aFormat);
    // Sections with conditions ([>100]) are rare; use the first section for them.
    std::string section;
    bool signedOut = true;
    // A non-empty second section formats negatives without an added '-', since its own text shows
    // the sign: -5 under "0;(0)" gives "(5)". Zero uses the third section only when there are at
    // least three sections.
    if (aValue < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        signedOut = false;
    } else if (aValue == 0 && sections.size() >= 3) {
        section = sections[2];
    } else {
        section = sections[0];
    }
    // An empty chosen section, such as the third one of "0;-0;", falls back to General.
    if (section == "General" || section.empty())
        return gXlsFormatGeneral(aValue);
    // Date detection comes before the fraction test, so "m/d/yy" is formatted as a date.
    if (IsDateSection(section))
        return FormatDate(aValue, section, aDate1904);
    // Fractions ("# ?/?") are shown in general notation.
    if (section.find('/') != std::string::npos && section.find('?') != std::string::npos)
        return gXlsFormatGeneral(aValue);
    // Colour tags and conditions carry no text.
    return FormatNumberSection(aValue, section, signedOut);
}
