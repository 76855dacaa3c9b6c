/*
 * Reads a UTF-8 XML part event by event, without building a tree. Each call to Next returns a
 * start tag, end tag, text or end of input and keeps a stack of open element names, which checks
 * that end tags match, that there is a single root and that the depth stays within the limit. A
 * self-closing tag yields its end on the following call. Attributes stay undecoded until Value,
 * the number readers or BoolValue ask for one. A document type declaration is refused, so only the
 * five predefined entities and character references are ever expanded.
 */
#include "platform/workbook/KVXlsXmlPull.h"

#include "platform/workbook/KVXlsError.h"

#include <charconv>
#include <cstring>

namespace {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// A name runs until white space, '/', '>', '=' or '<'; its characters are not otherwise checked.
inline bool EndsName(char c) { return IsSpace(c) || c == '/' || c == '>' || c == '=' || c == '<'; }

std::string_view LocalOf(std::string_view aName)
{
    const std::size_t colon = aName.find(':');
    return colon == std::string_view::npos ? aName : aName.substr(colon + 1);
}

// Writes one to four bytes by range: 0xE9 gives C3 A9. Decode rejects surrogates and values above
// 0x10FFFF before calling this.
void AppendUtf8(std::string &aOut, char32_t aCp)
{
    if (aCp < 0x80) {
        aOut += char(aCp);
    } else if (aCp < 0x800) {
        aOut += char(0xC0 | (aCp >> 6));
        aOut += char(0x80 | (aCp & 0x3F));
    } else if (aCp < 0x10000) {
        aOut += char(0xE0 | (aCp >> 12));
        aOut += char(0x80 | ((aCp >> 6) & 0x3F));
        aOut += char(0x80 | (aCp & 0x3F));
    } else {
        aOut += char(0xF0 | (aCp >> 18));
        aOut += char(0x80 | ((aCp >> 12) & 0x3F));
        aOut += char(0x80 | ((aCp >> 6) & 0x3F));
        aOut += char(0x80 | (aCp & 0x3F));
    }
}

} // namespace

// Only the two UTF-16 marks are detected; input without a mark is read as UTF-8 unchecked.
TXlsXmlPull::TXlsXmlPull(std::string_view aXml, std::string aPartName, int aMaxDepth)
    : FXml(aXml), FPartName(std::move(aPartName)), FMaxDepth(aMaxDepth)
{
    // A byte order mark is allowed; any other encoding than UTF-8 is not read here.
    if (FXml.size() >= 3 && FXml.substr(0, 3) == "\xEF\xBB\xBF")
        FPos = 3;
    else if (FXml.size() >= 2 && (FXml.substr(0, 2) == "\xFF\xFE" || FXml.substr(0, 2) == "\xFE\xFF"))
        Fail("is not encoded in UTF-8");
}

// The offset is FTokenBegin, where the most recent token began, not FPos, so an attribute decoded
// later reports the offset of its start tag.
void TXlsXmlPull::Fail(const std::string &aWhat) const
{
    throw EXlsError("The part \"" + FPartName + "\" " + aWhat + " (offset " + std::to_string(FTokenBegin) + ").");
}

std::string_view TXlsXmlPull::Local() const { return LocalOf(FName); }

std::string_view TXlsXmlPull::ReadName()
{
    const std::size_t start = FPos;
    while (FPos < FXml.size() && !EndsName(FXml[FPos]))
        ++FPos;
    if (FPos == start)
        Fail("is not well-formed XML: a name is missing");
    return FXml.substr(start, FPos - start);
}

TXlsXmlPull::TEvent TXlsXmlPull::Next()
{
    // This is the second half of a self-closing tag: the name is popped without reading input, and
    // FName still holds it, so Local() names the element for this end event too.
    if (FPendingEnd) {
        FPendingEnd = false;
        FStack.pop_back();
        if (FStack.empty())
            FRootClosed = true;
        return expEnd;
    }
    for (;;) {
        FTokenBegin = FPos;
        // expEof is returned only when no element is open and a root was seen.
        if (FPos >= FXml.size()) {
            if (!FStack.empty())
                Fail("ends inside the element <" + std::string(FStack.back()) + ">");
            if (!FRootSeen)
                Fail("has no root element");
            return expEof;
        }
        // Text outside the root must be white space and is dropped (ReadText returns false);
        // inside the root, even white space is reported.
        if (FXml[FPos] != '<') {
            if (ReadText())
                return expText;
            continue;
        }
        if (FPos + 1 >= FXml.size())
            Fail("ends inside a tag");
        const char c = FXml[FPos + 1];
        if (c == '/') {
            ReadEndTag();
            return expEnd;
        }
        if (c == '?' || c == '!') {
            // CDATA content is returned verbatim, with no entity decoding and no line-end change.
            if (c == '!' && FXml.compare(FPos, 9, "<![CDATA[") == 0) {
                if (FStack.empty())
                    Fail("has character data outside its root element");
                const std::size_t end = FXml.find("]]>", FPos + 9);
                if (end == std::string_view::npos)
                    Fail("ends inside a CDATA section");
                FText.assign(FXml.data() + FPos + 9, end - FPos - 9);
                FPos = end + 3;
                return expText;
            }
            SkipMarkup();
            continue;
        }
        ReadStartTag();
        return expStart;
    }
}

// The XML declaration, comments and processing instructions land here and are skipped. Any other
// "<!" markup, a DOCTYPE above all, fails, which keeps entity declarations out altogether.
void TXlsXmlPull::SkipMarkup()
{
    if (FXml.compare(FPos, 4, "<!--") == 0) {
        const std::size_t end = FXml.find("-->", FPos + 4);
        if (end == std::string_view::npos)
            Fail("ends inside a comment");
        FPos = end + 3;
    } else if (FXml[FPos + 1] == '?') {
        const std::size_t end = FXml.find("?>", FPos + 2);
        if (end == std::string_view::npos)
            Fail("ends inside a processing instruction");
        FPos = end + 2;
    } else {
        Fail("has a document type declaration or unknown markup, which a workbook part must not have");
    }
}

void TXlsXmlPull::ReadStartTag()
{
    if (FRootClosed)
        Fail("has a second root element");
    ++FPos;
    FName = ReadName();
    FAttrs.clear();
    for (;;) {
        while (FPos < FXml.size() && IsSpace(FXml[FPos]))
            ++FPos;
        if (FPos >= FXml.size())
            Fail("ends inside the tag <" + std::string(FName) + ">");
        const char c = FXml[FPos];
        if (c == '>') {
            ++FPos;
            break;
        }
        if (c == '/') {
            if (FPos + 1 >= FXml.size() || FXml[FPos + 1] != '>')
                Fail("is not well-formed XML in the tag <" + std::string(FName) + ">");
            FPos += 2;
            FPendingEnd = true;
            break;
        }
        // Two attributes need white space between them: <c r="A1"s="2"> fails.
        if (FPos > FTokenBegin && !IsSpace(FXml[FPos - 1]) && !FAttrs.empty())
            Fail("is not well-formed XML: attributes of <" + std::string(FName) + "> are not separated");
        TAttr attr;
        attr.Name = ReadName();
        while (FPos < FXml.size() && IsSpace(FXml[FPos]))
            ++FPos;
        if (FPos >= FXml.size() || FXml[FPos] != '=')
            Fail("is not well-formed XML: attribute " + std::string(attr.Name) + " has no value");
        ++FPos;
        while (FPos < FXml.size() && IsSpace(FXml[FPos]))
            ++FPos;
        if (FPos >= FXml.size() || (FXml[FPos] != '"' && FXml[FPos] != '\''))
            Fail("is not well-formed XML: the value of attribute " + std::string(attr.Name) + " is not quoted");
        const char quote = FXml[FPos++];
        // The value runs to the next quote of the same kind, so the other kind may appear inside.
        // It is stored undecoded, and its entities are checked only when it is decoded. A repeated
        // attribute name is kept too, and FindAttr returns the first.
        const std::size_t end = FXml.find(quote, FPos);
        if (end == std::string_view::npos)
            Fail("ends inside the tag <" + std::string(FName) + ">");
        attr.Raw = FXml.substr(FPos, end - FPos);
        if (attr.Raw.find('<') != std::string_view::npos)
            Fail("is not well-formed XML: an attribute value holds '<'");
        FPos = end + 1;
        FAttrs.push_back(attr);
    }
    // The check comes before the push: with FMaxDepth 256, the 257th open element fails. A
    // self-closing element is pushed as well and popped by the next call to Next.
    if (int(FStack.size()) >= FMaxDepth)
        Fail("nests its elements too deeply");
    FStack.push_back(FName);
    FRootSeen = true;
}

void TXlsXmlPull::ReadEndTag()
{
    FPos += 2;
    FName = ReadName();
    while (FPos < FXml.size() && IsSpace(FXml[FPos]))
        ++FPos;
    if (FPos >= FXml.size() || FXml[FPos] != '>')
        Fail("ends inside the end tag </" + std::string(FName) + ">");
    ++FPos;
    // Names must match exactly, prefix included, so </x:row> does not close <row>.
    if (FStack.empty() || FStack.back() != FName)
        Fail("is not well-formed XML: </" + std::string(FName) + "> closes "
             + (FStack.empty() ? std::string("nothing") : "<" + std::string(FStack.back()) + ">"));
    FStack.pop_back();
    if (FStack.empty())
        FRootClosed = true;
}

// Reads up to the next '<' or the end of input. At the end of input inside an element, the text is
// still reported and the next call fails.
bool TXlsXmlPull::ReadText()
{
    std::size_t end = FXml.find('<', FPos);
    if (end == std::string_view::npos)
        end = FXml.size();
    const std::string_view raw = FXml.substr(FPos, end - FPos);
    FPos = end;
    if (FStack.empty()) {
        for (const char c : raw)
            if (!IsSpace(c))
                Fail("has character data outside its root element");
        return false;
    }
    FText.clear();
    Decode(raw, FText, false);
    return true;
}

// In text, CR or CRLF reads as a line feed. In an attribute it reads as one blank, and each tab,
// line feed or space reads as a blank without runs collapsing: "a\r\n\tb" gives "a  b".
void TXlsXmlPull::Decode(std::string_view aRaw, std::string &aOut, bool aAttribute) const
{
    std::size_t i = 0;
    while (i < aRaw.size()) {
        // Copy the plain run at once.
        std::size_t j = i;
        while (j < aRaw.size() && aRaw[j] != '&' && aRaw[j] != '\r' && !(aAttribute && IsSpace(aRaw[j])))
            ++j;
        aOut.append(aRaw.data() + i, j - i);
        if (j >= aRaw.size())
            break;
        i = j;
        const char c = aRaw[i];
        if (c == '\r') {
            // Line ends read as a single line feed.
            aOut += aAttribute ? ' ' : '\n';
            ++i;
            if (i < aRaw.size() && aRaw[i] == '\n')
                ++i;
            continue;
        }
        if (c != '&') {
            aOut += ' ';   // white space in an attribute value reads as a blank
            ++i;
            continue;
        }
        const std::size_t semi = aRaw.find(';', i + 1);
        // The ';' must lie within 12 bytes of the '&', which leaves room for "&#x10FFFF;". A lone
        // '&', or one far from any ';', fails.
        if (semi == std::string_view::npos || semi - i > 12)
            Fail("is not well-formed XML: a bare '&'");
        const std::string_view ref = aRaw.substr(i + 1, semi - i - 1);
        if (ref == "lt") aOut += '<';
        else if (ref == "gt") aOut += '>';
        else if (ref == "amp") aOut += '&';
        else if (ref == "quot") aOut += '"';
        else if (ref == "apos") aOut += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            // Only a lowercase 'x' marks hexadecimal: "&#x41;" and "&#65;" give "A", while
            // "&#X41;" fails. Zero, surrogates and values above 0x10FFFF fail too.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            unsigned long cp = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || cp == 0
                || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                Fail("is not well-formed XML: a bad character reference");
            AppendUtf8(aOut, char32_t(cp));
        } else {
            Fail("is not well-formed XML: the unknown entity &" + std::string(ref) + ";");
        }
        i = semi + 1;
    }
}

const TXlsXmlPull::TAttr *TXlsXmlPull::FindAttr(std::string_view aLocal) const
{
    // The plain name first, then any prefixed one ("r:id" found as "id").
    for (const TAttr &a : FAttrs)
        if (a.Name == aLocal)
            return &a;
    // The second pass skips namespace declarations, so "xmlns:id" is not taken for "id".
    for (const TAttr &a : FAttrs)
        if (LocalOf(a.Name) == aLocal && a.Name.substr(0, 6) != "xmlns:")
            return &a;
    return nullptr;
}

// An absent attribute and an empty one both give "".
std::string TXlsXmlPull::Value(std::string_view aLocal) const
{
    const TAttr *a = FindAttr(aLocal);
    std::string out;
    if (a)
        Decode(a->Raw, out, true);
    return out;
}

// Hands out the raw text only when decoding could not change it, meaning no '&' and no white
// space. A false result for a present attribute means that only Value gives its text.
bool TXlsXmlPull::RawValue(std::string_view aLocal, std::string_view &aValue) const
{
    const TAttr *a = FindAttr(aLocal);
    if (!a)
        return false;
    for (const char c : a->Raw)
        if (c == '&' || IsSpace(c))
            return false;
    aValue = a->Raw;
    return true;
}

namespace {
// The value as a plain token: blanks around it removed.
std::string_view Trimmed(std::string_view aText)
{
    while (!aText.empty() && IsSpace(aText.front()))
        aText.remove_prefix(1);
    while (!aText.empty() && IsSpace(aText.back()))
        aText.remove_suffix(1);
    return aText;
}
} // namespace

namespace {
// A number attribute: blanks and a leading '+' allowed, nothing else around it.
template <typename T> T NumberOf(std::string_view aRaw, T aDefault)
{
    // One leading '+' is allowed after trimming, and the whole rest must be the number: " +12 "
    // gives 12, while "12px", "1.5" for an integer or an out-of-range value give aDefault.
    std::string_view v = Trimmed(aRaw);
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    T n{};
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    return r.ec == std::errc() && r.ptr == v.data() + v.size() ? n : aDefault;
}
} // namespace

// The raw value is parsed undecoded, so a number written with a character reference gives
// aDefault.
long long TXlsXmlPull::LongValue(std::string_view aLocal, long long aDefault) const
{
    const TAttr *a = FindAttr(aLocal);
    return a ? NumberOf(a->Raw, aDefault) : aDefault;
}

int TXlsXmlPull::IntValue(std::string_view aLocal, int aDefault) const
{
    // Values outside -2147483647 to 2147483647 give aDefault rather than a truncated int.
    const long long v = LongValue(aLocal, aDefault);
    return v < -2147483647LL || v > 2147483647LL ? aDefault : int(v);
}

double TXlsXmlPull::DoubleValue(std::string_view aLocal, double aDefault) const
{
    const TAttr *a = FindAttr(aLocal);
    return a ? NumberOf(a->Raw, aDefault) : aDefault;
}

bool TXlsXmlPull::BoolValue(std::string_view aLocal, bool aDefault) const
{
    const TAttr *a = FindAttr(aLocal);
    if (!a)
        return aDefault;
    // Only "1", "true", "on", "0" and "false" are known. Anything else gives aDefault, unlike
    // xlsxml::BoolAttr, which reads unknown text as false.
    const std::string_view v = Trimmed(a->Raw);
    if (v == "1" || v == "true" || v == "on")
        return true;
    if (v == "0" || v == "false")
        return false;
    return aDefault;
}

// Call this right after the element's expStart; it returns once the element's end event has been
// consumed.
void TXlsXmlPull::SkipElement() { ReadToElementEnd(nullptr, {}); }

void TXlsXmlPull::AppendElementText(std::string &aOut, std::string_view aSkipLocal)
{
    ReadToElementEnd(&aOut, aSkipLocal);
}

// depth is the stack size with the current element open, so the loop ends on the end event that
// pops it. Nested aSkipLocal elements are skipped with their text through recursion: for
// <si><t>a</t><rPh><t>b</t></rPh></si> with "rPh" the result is "a".
void TXlsXmlPull::ReadToElementEnd(std::string *aOut, std::string_view aSkipLocal)
{
    const std::size_t depth = FStack.size();
    if (FPendingEnd) {
        Next();
        return;
    }
    while (FStack.size() >= depth) {
        switch (Next()) {
        case expText:
            if (aOut)
                *aOut += FText;
            break;
        case expStart:
            if (aOut && !aSkipLocal.empty() && Local() == aSkipLocal)
                ReadToElementEnd(nullptr, {});
            break;
        case expEnd:
            break;
        case expEof:
            Fail("ends inside an element");
        }
    }
}

// The root's local name must be aLocal, whatever its prefix, and this error carries no offset.
void TXlsXmlPull::EnterRoot(std::string_view aLocal, std::string_view aWhat)
{
    TEvent e;
    while ((e = Next()) != expStart)
        if (e == expEof)
            Fail("has no root element");
    if (Local() != aLocal)
        throw EXlsError("The part \"" + FPartName + "\" is not " + std::string(aWhat) + ".");
}

// Consuming the rest checks it as well: unmatched tags, a second root or text after the root still
// fail.
void TXlsXmlPull::ReadToEnd()
{
    while (Next() != expEof) {
    }
}
