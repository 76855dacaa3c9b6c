/*
 * Shared helpers for the workbook's XML parts. Parse loads a part into a pugixml tree only after a
 * byte scan has bounded its markup, then walks the tree without recursion to bound its depth.
 * Serialize writes a tree back with a fixed UTF-8 declaration and no indentation. Element and
 * attribute lookups compare local names, so prefixes do not matter. Cell references convert
 * between A1 text and 0-based row and column within MaxRows and MaxCols. AppendEscaped writes the
 * _xHHHH_ forms that UnescapeOoxml turns back, and numbers are read and written with charconv,
 * whatever the locale.
 */
#include "platform/workbook/KVXlsXml.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVZipPackage.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace xlsxml {

// Rejects in three stages: the byte scan against MaxXmlNodes, pugixml's own parse, then the depth
// walk against MaxXmlDepth. When the depth check throws, aDoc already holds the loaded tree.
void Parse(pugi::xml_document &aDoc, const std::string &aBytes, const std::string &aPartName,
           const TXlsLimits &aLimits)
{
    // A document tree costs far more per node than the node's text: the
    // markup is counted before anything is built.
    std::size_t tags = 0;
    // Every '<' counts, end tags and comments too, so "<a><b/></a>" counts 3 for two elements: the
    // figure bounds the markup, not the exact element count.
    for (const char *p = aBytes.data(), *end = p + aBytes.size();
         (p = static_cast<const char *>(std::memchr(p, '<', std::size_t(end - p)))) != nullptr; ++p)
        if (++tags > aLimits.MaxXmlNodes)
            throw EXlsLimitError(aPartName, "The part \"" + aPartName + "\" has more than "
                                                + std::to_string(aLimits.MaxXmlNodes) + " elements.");
    // parse_ws_pcdata_single keeps a blank text that is an element's only child, so "<t> </t>"
    // keeps its space.
    const pugi::xml_parse_result result =
        aDoc.load_buffer(aBytes.data(), aBytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                         pugi::encoding_auto);
    if (!result)
        throw EXlsError("The part \"" + aPartName + "\" is not well-formed XML: " + result.description()
                        + " at offset " + std::to_string(result.offset) + ".");
    // A part made only of a declaration or comments parses without error but has no document
    // element.
    if (!aDoc.document_element())
        throw EXlsError("The part \"" + aPartName + "\" has no root element.");
    // Walk without recursion, so that hostile nesting cannot exhaust the stack here or later.
    pugi::xml_node node = aDoc.document_element();
    // The root counts as depth 1, and each element's depth is checked when the walk reaches it,
    // before any of its children.
    int depth = 1;
    while (node) {
        if (depth > aLimits.MaxXmlDepth)
            throw EXlsError("The part \"" + aPartName + "\" nests its elements too deeply.");
        // Descend to the first element child; text, comments and other non-element children are
        // passed over and never raise the depth.
        if (pugi::xml_node child = node.first_child(); child && child.type() == pugi::node_element) {
            node = child;
            ++depth;
            continue;
        } else if (child) {
            // Skip to the first element child, if any.
            while (child && child.type() != pugi::node_element)
                child = child.next_sibling();
            if (child) {
                node = child;
                ++depth;
                continue;
            }
        }
        // With no element child left, move to the next element sibling, or climb one level (depth
        // minus one) and try the parent's siblings. Reaching the document node, which is not an
        // element, ends the walk.
        while (node) {
            pugi::xml_node next = node.next_sibling();
            while (next && next.type() != pugi::node_element)
                next = next.next_sibling();
            if (next) {
                node = next;
                break;
            }
            node = node.parent();
            --depth;
            if (node.type() != pugi::node_element) {
                node = pugi::xml_node();
                break;
            }
        }
    }
}

namespace {
struct TStringWriter : pugi::xml_writer {
    std::string Out;
    void write(const void *aData, size_t aSize) override { Out.append(static_cast<const char *>(aData), aSize); }
};
} // namespace

std::string Serialize(const pugi::xml_document &aDoc)
{
    TStringWriter writer;
    // The declaration is always this fixed UTF-8 one, and any declaration node in the tree is
    // skipped below so it is not written twice; format_raw adds no indentation or line breaks.
    writer.Out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    for (pugi::xml_node child : aDoc.children())
        if (child.type() != pugi::node_declaration)
            child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(writer.Out);
}

// Only the first colon splits. The view points into the node's own name, and a node without a name
// gives an empty view.
std::string_view LocalName(const pugi::xml_node &aNode)
{
    const char *name = aNode.name();
    const char *colon = std::strchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// The first element child whose local name matches, whatever its prefix; an empty (false) node
// when none does.
pugi::xml_node Child(const pugi::xml_node &aNode, std::string_view aLocal)
{
    for (pugi::xml_node child = aNode.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child) == aLocal)
            return child;
    return {};
}

pugi::xml_attribute Attr(const pugi::xml_node &aNode, std::string_view aLocal)
{
    // Attributes are scanned in document order and the first whose local part matches wins,
    // prefixed or not. Prefixed names starting with "xmlns" are passed over, so "xmlns:id" is
    // never returned for "id".
    for (pugi::xml_attribute a = aNode.first_attribute(); a; a = a.next_attribute()) {
        const char *name = a.name();
        const char *colon = std::strchr(name, ':');
        const std::string_view local = colon ? std::string_view(colon + 1) : std::string_view(name);
        if (local == aLocal && (!colon || std::strncmp(name, "xmlns", 5) != 0))
            return a;
    }
    return {};
}

// The colon is kept, so Prefix of "x:row" followed by "c" gives "x:c" in the same namespace.
std::string Prefix(const pugi::xml_node &aNode)
{
    const char *name = aNode.name();
    const char *colon = std::strchr(name, ':');
    return colon ? std::string(name, std::size_t(colon - name) + 1) : std::string();
}

// Only descendants count, so called on a <t> element itself the result is empty. A <t> adds its
// child_value and is not entered; rPh and phoneticPr subtrees are skipped whole. Example:
// <si><r><t>ab</t></r><rPh><t>x</t></rPh><t>c</t></si> gives "abc". The _xHHHH_ escapes are undone
// once, on the joined text.
std::string RunText(const pugi::xml_node &aNode)
{
    std::string text;
    // Iterative pre-order walk below aNode.
    pugi::xml_node node = aNode.first_child();
    while (node) {
        bool descend = true;
        if (node.type() == pugi::node_element) {
            const std::string_view local = LocalName(node);
            if (local == "rPh" || local == "phoneticPr")
                descend = false;
            else if (local == "t") {
                text += node.child_value();
                descend = false;
            }
        } else {
            descend = false;
        }
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climb while the node is the last of its siblings, stopping at aNode so the walk never
        // leaves its subtree.
        while (node && !node.next_sibling() && node != aNode)
            node = node.parent();
        if (!node || node == aNode)
            break;
        node = node.next_sibling();
    }
    return UnescapeOoxml(text);
}

bool BoolAttr(const pugi::xml_node &aNode, const char *aName, bool aDefault)
{
    const pugi::xml_attribute a = aNode.attribute(aName);
    if (!a)
        return aDefault;
    const char *v = a.value();
    // Present with any other value ("0", "yes" or empty alike) gives false; the value is not
    // trimmed.
    return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "on") == 0;
}

// Accepts an optional '$' before the letters and before the digits, and letters of either case:
// "$b$3" gives row 2, column 1. The caps of 3 letters and 7 digits keep the sums small before the
// range test; "XFD1048576" passes, while "XFE1" (column 16385) fails. aRow and aCol are written
// only on success.
bool TryParseCellRef(std::string_view aRef, int &aRow, int &aCol)
{
    std::size_t i = 0;
    if (i < aRef.size() && aRef[i] == '$')
        ++i;
    long col = 0;
    std::size_t letters = 0;
    while (i < aRef.size()) {
        char c = aRef[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + (c - 'A' + 1);
        if (++letters > 3)
            return false;
        ++i;
    }
    if (i < aRef.size() && aRef[i] == '$')
        ++i;
    long row = 0;
    std::size_t digits = 0;
    while (i < aRef.size() && aRef[i] >= '0' && aRef[i] <= '9') {
        row = row * 10 + (aRef[i] - '0');
        if (++digits > 7)
            return false;
        ++i;
    }
    if (i != aRef.size() || letters == 0 || digits == 0 || row < 1 || row > MaxRows || col > MaxCols)
        return false;
    aRow = int(row - 1);
    aCol = int(col - 1);
    return true;
}

void ParseCellRef(std::string_view aRef, int &aRow, int &aCol)
{
    if (!TryParseCellRef(aRef, aRow, aCol))
        throw EXlsError("Invalid or out-of-range cell reference \"" + std::string(aRef.substr(0, 40)) + "\".");
}

// Bijective base 26: aCol 25 gives "Z"; aCol 26 gives n 27, letter (26 % 26) 'A', then n 1, letter
// 'A', so "AA". A negative aCol gives an empty string.
std::string ColumnLetters(int aCol)
{
    std::string letters;
    int n = aCol + 1;
    while (n > 0) {
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return letters;
}

// Builds the same letters as ColumnLetters without a temporary string. They come out last letter
// first into rev and are copied back reversed, and the 1-based row follows: row 2, column 27 gives
// "AB3".
void AppendCellRef(std::string &aOut, int aRow, int aCol)
{
    char buf[16];
    int n = aCol + 1, len = 0;
    char rev[4];
    while (n > 0) {
        rev[len++] = char('A' + (n - 1) % 26);
        n = (n - 1) / 26;
    }
    int p = 0;
    while (len > 0)
        buf[p++] = rev[--len];
    const auto r = std::to_chars(buf + p, buf + sizeof buf, aRow + 1);
    aOut.append(buf, std::size_t(r.ptr - buf));
}

std::string CellRef(int aRow, int aCol)
{
    std::string s;
    AppendCellRef(s, aRow, aCol);
    return s;
}

// Plain runs between replaced characters are copied with one append each. Apostrophes are left as
// they are, so an attribute written with this needs double quotes. Bytes from 0x80 up pass
// unchanged.
void AppendEscaped(std::string &aOut, std::string_view aText)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < aText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(aText[i]);
        const char *rep = nullptr;
        char hex[8];
        switch (c) {
        case '&': rep = "&amp;"; break;
        case '<': rep = "&lt;"; break;
        case '>': rep = "&gt;"; break;
        case '"': rep = "&quot;"; break;
        // A raw carriage return would read back as a line feed or a blank after XML line-end and
        // attribute normalisation; the character reference keeps it.
        case '\r': rep = "&#13;"; break;
        case '\t':
        case '\n':
            break;
        case '_':
            // A literal "_x0041_" must not read back as "A": escape its underscore.
            if (i + 6 < aText.size() && aText[i + 1] == 'x' && aText[i + 6] == '_')
                rep = "_x005F_";
            break;
        default:
            // Other control characters take the escape form: a vertical tab (0x0B) becomes
            // "_x000B_". hex holds those 7 characters and the terminator.
            if (c < 0x20) {
                const std::string code = "_x" + HexText(c, 4) + "_";
                std::copy(code.begin(), code.end(), hex);
                hex[code.size()] = '\0';
                rep = hex;
            }
        }
        if (rep) {
            aOut.append(aText.data() + start, i - start);
            aOut.append(rep);
            start = i + 1;
        }
    }
    aOut.append(aText.data() + start, aText.size() - start);
}

std::string UnescapeOoxml(std::string_view aText)
{
    if (aText.find("_x") == std::string_view::npos)
        return std::string(aText);
    std::string out;
    out.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size(); ++i) {
        // Decoding needs exactly four hex digits of either case between "_x" and '_'; otherwise
        // the underscore is copied and scanning goes on at the next character. "_x005F_x0041_"
        // gives "_x0041_", because the decoded escape's closing underscore is consumed with it.
        if (aText[i] == '_' && i + 6 < aText.size() && aText[i + 1] == 'x' && aText[i + 6] == '_') {
            unsigned v = 0;
            bool ok = true;
            for (std::size_t k = i + 2; k < i + 6; ++k) {
                const char c = aText[k];
                v <<= 4;
                if (c >= '0' && c <= '9') v |= unsigned(c - '0');
                else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
                else ok = false;
            }
            // Four digits cap v at 0xFFFF, so at most three bytes are written, and "_x0000_"
            // yields a NUL byte.
            if (ok) {
                // Encode the code unit as UTF-8 (surrogates are left as they are).
                if (v < 0x80) out += char(v);
                else if (v < 0x800) { out += char(0xC0 | (v >> 6)); out += char(0x80 | (v & 0x3F)); }
                else { out += char(0xE0 | (v >> 12)); out += char(0x80 | ((v >> 6) & 0x3F)); out += char(0x80 | (v & 0x3F)); }
                i += 6;
                continue;
            }
        }
        out += aText[i];
    }
    return out;
}

// Fills from the last digit leftward, and digits above aDigits are dropped: (0x1F, 4) gives
// "001F", (0x12345, 4) gives "2345".
std::string HexText(std::uint32_t aValue, int aDigits)
{
    static const char cHex[] = "0123456789ABCDEF";
    std::string text(std::size_t(aDigits), '0');
    for (int i = aDigits - 1; i >= 0; --i, aValue >>= 4)
        text[std::size_t(i)] = cHex[aValue & 0xF];
    return text;
}

double DoubleAttr(const pugi::xml_attribute &aAttr, double aDefault)
{
    // from_chars reads the file's "11.5" whatever the user's locale says a
    // decimal separator is (strtod, as pugixml uses it, would not).
    std::string_view v = aAttr.value();
    // Any number of leading blanks and plus signs are dropped ("++5" reads 5), and so are trailing
    // blanks, but tabs are not. An absent attribute has the value "" and yields aDefault, and so
    // does trailing text such as "5px".
    while (!v.empty() && (v.front() == ' ' || v.front() == '+'))
        v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    double value = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
    return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size() ? value : aDefault;
}

std::string NumberText(double aValue)
{
    char buf[32];
    // to_chars without a format gives the shortest text that reads back exactly, with an exponent
    // when that is shorter (1e20 gives "1e+20").
    const auto r = std::to_chars(buf, buf + sizeof buf, aValue);
    return std::string(buf, r.ptr);
}

} // namespace xlsxml
