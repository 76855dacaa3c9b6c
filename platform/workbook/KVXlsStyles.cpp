/*
 * Loads a workbook's styles part into a pugixml document and mirrors its number formats, fonts,
 * fills, borders and cell formats (xfs) as model values. Maps from each value's key to its index
 * let equal values be reused. Load must run first: it seeds the theme and indexed palettes, bounds
 * every list, then resolves colours through those palettes while building each table. The Add
 * methods and XfIndexFor return a known index on a key hit. Otherwise they append a node to the
 * matching section of FDoc (created in schema order by Section), recount it, and set FModified.
 * Serialize writes FDoc out.
 */
#include "platform/workbook/KVXlsStyles.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsNumberFormat.h"
#include "platform/workbook/KVXlsXml.h"
#include "platform/workbook/KVZipPackage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace xlsxml;

namespace {

const std::uint32_t cIndexedPalette[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Office default theme: lt1, dk1, lt2, dk2 (spreadsheet order), accents, links.
const std::uint32_t cDefaultTheme[12] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                         0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};

// Used when the package has no styles part: one font, the two leading fills, one empty border and
// one cell format, so index 0 of each table exists.
const char *const cDefaultStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
    "<scheme val=\"minor\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
    "</fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" "
    "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";

// Reads the hex digits that follow any leading spaces; if none parse, v stays 0. Texts longer than
// six characters are taken as AARRGGBB and lose the alpha byte, so "FF1F497D" gives 0x1F497D.
std::uint32_t ParseHexColor(const char *aText)
{
    const std::size_t len = std::strlen(aText);
    std::uint32_t v = 0;
    const char *begin = aText;
    while (*begin == ' ')
        ++begin;
    std::from_chars(begin, aText + len, v, 16);   // as far as it is hexadecimal
    return len <= 6 ? v : (v & 0xFFFFFFu);
}

// Applies a tint in HSL space: a negative tint scales lightness down, and a positive one moves it
// towards 1. Hue and saturation stay. For example, black with tint 0.4 gets l = 0.4 and, having no
// saturation, becomes 0x666666.
std::uint32_t ApplyTint(std::uint32_t aRgb, double aTint)
{
    if (aTint == 0)
        return aRgb;
    double r = ((aRgb >> 16) & 0xFF) / 255.0, g = ((aRgb >> 8) & 0xFF) / 255.0, b = (aRgb & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    if (mx != mn) {
        const double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g) h = (b - r) / d + 2;
        else h = (r - g) / d + 4;
        h /= 6;
    }
    l = aTint < 0 ? l * (1 + aTint) : l * (1 - aTint) + aTint;
    // Maps a hue offset t, wrapped into 0..1, to one channel of the HSL-to-RGB conversion.
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    if (s == 0) {
        r = g = b = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
        r = hue(p, q, h + 1.0 / 3);
        g = hue(p, q, h);
        b = hue(p, q, h - 1.0 / 3);
    }
    // Each channel is clamped to 0..1 before rounding, so floating drift cannot leave the byte
    // range.
    auto byte = [](double v) { return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

std::string HexArgb(std::uint32_t aArgb)
{
    return HexText(aArgb, 8);
}

// Fonts and borders are keyed by placing them in an otherwise default TXlsCellFormat, so they
// reuse gXlsFormatKey and equal fonts or borders give equal keys.
std::string FontKey(const TXlsFont &aFont)
{
    TXlsCellFormat f;
    f.Font = aFont;
    return gXlsFormatKey(f);
}

std::string BorderKey(const TXlsBorders &aBorders)
{
    TXlsCellFormat f;
    f.Borders = aBorders;
    return gXlsFormatKey(f);
}

// A missing attribute gives aDefault.
int IntAttr(const pugi::xml_node &aNode, const char *aName, int aDefault)
{
    const pugi::xml_attribute a = aNode.attribute(aName);
    return a ? a.as_int(aDefault) : aDefault;
}

} // namespace

// Checks the colour in priority order: auto, rgb, theme, then indexed. Tint applies only to theme
// and indexed colours. A null node, auto, an out-of-range index or no colour attribute each give
// None.
TXlsColor TXlsStyles::ResolveColor(const pugi::xml_node &aColor) const
{
    if (!aColor)
        return {};
    if (BoolAttr(aColor, "auto", false))
        return {};
    if (const pugi::xml_attribute rgb = aColor.attribute("rgb"))
        return TXlsColor::Rgb(ParseHexColor(rgb.value()));
    const double tint = DoubleAttr(aColor.attribute("tint"), 0);
    if (const pugi::xml_attribute theme = aColor.attribute("theme")) {
        // For example, theme="1" picks FTheme[1], the dk1 slot in the order Load reads the scheme.
        const int index = theme.as_int(-1);
        if (index >= 0 && std::size_t(index) < FTheme.size())
            return TXlsColor::Rgb(ApplyTint(FTheme[std::size_t(index)], tint));
        return {};
    }
    if (const pugi::xml_attribute indexed = aColor.attribute("indexed")) {
        const int index = indexed.as_int(-1);
        if (index >= 0 && std::size_t(index) < FIndexed.size())
            return TXlsColor::Rgb(ApplyTint(FIndexed[std::size_t(index)], tint));
        return {};   // 64/65: the system's window text and background
    }
    return {};
}

void TXlsStyles::Load(const std::string *aStyles, const std::string *aTheme, const TXlsLimits &aLimits,
                      const std::string &aStylesPart, const std::string &aThemePart)
{
    // Defaults go in first, so a theme or palette that lacks some slots keeps the default values
    // for those slots.
    FTheme.assign(std::begin(cDefaultTheme), std::end(cDefaultTheme));
    FIndexed.assign(std::begin(cIndexedPalette), std::end(cIndexedPalette));
    if (aTheme) {
        pugi::xml_document theme;
        Parse(theme, *aTheme, aThemePart, aLimits);
        pugi::xml_node scheme = Child(Child(theme.document_element(), "themeElements"), "clrScheme");
        const char *const order[12] = {"lt1", "dk1", "lt2", "dk2", "accent1", "accent2",
                                       "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};
        // Each slot takes its srgbClr val, or else its sysClr lastClr. A slot with neither keeps
        // the default.
        for (int i = 0; i < 12; ++i) {
            const pugi::xml_node slot = Child(scheme, order[i]);
            if (const pugi::xml_node srgb = Child(slot, "srgbClr"))
                FTheme[std::size_t(i)] = ParseHexColor(srgb.attribute("val").value());
            else if (const pugi::xml_node sys = Child(slot, "sysClr"); sys && sys.attribute("lastClr"))
                FTheme[std::size_t(i)] = ParseHexColor(sys.attribute("lastClr").value());
        }
    }

    if (aStyles) {
        Parse(FDoc, *aStyles, aStylesPart, aLimits);
        if (!Is(FDoc.document_element(), "styleSheet"))
            throw EXlsError("The styles part of the workbook has no style sheet.");
    } else {
        // FModified is set because this document did not come from the package.
        FDoc.load_string(cDefaultStyles);
        FModified = true;
    }
    const pugi::xml_node root = FDoc.document_element();
    // Each list is bounded before its entries are resolved: a spreadsheet
    // program holds at most 64 Ki cell formats, and so many of anything is
    // all a sheet can use.
    for (const char *list : {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs"}) {
        // The count throws at the first element past MaxStyleEntries, so the loops below never
        // walk an oversized list.
        std::size_t count = 0;
        for (pugi::xml_node n = Child(root, list).first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element && ++count > aLimits.MaxStyleEntries)
                throw EXlsLimitError(aStylesPart, "The styles part \"" + aStylesPart + "\" has more than "
                                                   + std::to_string(aLimits.MaxStyleEntries) + " entries in its list \""
                                                   + list + "\".");
    }

    // A custom indexedColors list overwrites the palette from index 0 on. Entries beyond the
    // palette's size are ignored.
    if (pugi::xml_node palette = Child(Child(root, "colors"), "indexedColors")) {
        std::size_t i = 0;
        for (pugi::xml_node c : palette.children())
            if (Is(c, "rgbColor") && i < FIndexed.size())
                FIndexed[i++] = ParseHexColor(c.attribute("rgb").value());
    }

    for (pugi::xml_node n : Child(root, "numFmts").children()) {
        if (!Is(n, "numFmt"))
            continue;
        // Entries without a usable id are skipped. FNextNumFmtId ends one past the highest id
        // seen, so ids 164 and 170 give 171, and AddNumFmt's ids come after every loaded one.
        const int id = IntAttr(n, "numFmtId", -1);
        if (id < 0)
            continue;
        FNumFmts[id] = n.attribute("formatCode").value();
        // emplace keeps the first id when two entries share a code.
        FNumFmtByCode.emplace(n.attribute("formatCode").value(), id);
        FNextNumFmtId = std::max(FNextNumFmtId, id + 1);
    }

    for (pugi::xml_node n : Child(root, "fonts").children()) {
        if (!Is(n, "font"))
            continue;
        TXlsFont font;
        // The default name is cleared so that a font without <name> can be detected; it falls back
        // to Calibri after the loop.
        font.Name.clear();
        // A <u> without val, or with any val but "none", counts as underlined. <b>, <i> and
        // <strike> without val count as on.
        for (pugi::xml_node p : n.children()) {
            const std::string_view local = LocalName(p);
            const pugi::xml_attribute val = p.attribute("val");
            if (local == "name") font.Name = val.value();
            else if (local == "sz") font.Size = DoubleAttr(val, 11);
            else if (local == "b") font.Bold = BoolAttr(p, "val", true);
            else if (local == "i") font.Italic = BoolAttr(p, "val", true);
            else if (local == "strike") font.StrikeOut = BoolAttr(p, "val", true);
            else if (local == "u") font.Underline = !val || std::strcmp(val.value(), "none") != 0;
            else if (local == "color") font.Color = ResolveColor(p);
        }
        if (font.Name.empty())
            font.Name = "Calibri";
        // The index recorded is the font's position in FFonts. emplace keeps the first index among
        // duplicate fonts.
        FFontByKey.emplace(FontKey(font), int(FFonts.size()));
        FFonts.push_back(font);
    }
    // An empty fonts list still gets a default font, because the xf fallback below reads
    // FFonts[0].
    if (FFonts.empty())
        FFonts.emplace_back();

    for (pugi::xml_node n : Child(root, "fills").children()) {
        if (!Is(n, "fill"))
            continue;
        TXlsColor color;
        const pugi::xml_node pattern = Child(n, "patternFill");
        // Only solid patterns become a colour. Other patterns are stored as None so that FFills
        // still lines up with fillId.
        if (pattern && std::strcmp(pattern.attribute("patternType").value(), "solid") == 0) {
            color = ResolveColor(Child(pattern, "fgColor"));
            if (color.None)   // solid with an automatic colour: the system's window text
                color = TXlsColor::Rgb(0);
        }
        // Only coloured fills are indexed; AddFill maps None to 0 itself.
        if (!color.None)
            FFillByColor.emplace(color.ARGB, int(FFills.size()));
        FFills.push_back(color);
    }

    for (pugi::xml_node n : Child(root, "borders").children()) {
        if (!Is(n, "border"))
            continue;
        TXlsBorders borders{};
        bool diagonal = false;
        for (pugi::xml_node e : n.children()) {
            if (e.type() != pugi::node_element)
                continue;
            const std::string_view local = LocalName(e);
            // "start"/"end" are the writing-direction names of left/right.
            const int side = local == "left" || local == "start" ? exsLeft
                             : local == "top"                    ? exsTop
                             : local == "right" || local == "end" ? exsRight
                             : local == "bottom"                 ? exsBottom
                                                                 : -1;
            // Edges are read per element. A later element for the same side overwrites an earlier
            // one.
            const TXlsBorderStyle style = gXlsBorderStyleOf(e.attribute("style").value());
            // Diagonals and other children are not modelled. A styled diagonal marks the border so
            // that it is kept out of FBorderByKey.
            if (side < 0) {
                diagonal = diagonal || (local == "diagonal" && style != exbNone);
                continue;
            }
            if (style == exbNone)
                continue;
            borders[std::size_t(side)].Style = style;
            borders[std::size_t(side)].Color = ResolveColor(Child(e, "color"));
        }
        // Borders with a diagonal line stay reachable by index but are never returned by AddBorder
        // for reuse.
        if (!diagonal)
            FBorderByKey.emplace(BorderKey(borders), int(FBorders.size()));
        FBorders.push_back(borders);
        FBorderDiagonal.push_back(diagonal);
    }

    for (pugi::xml_node n : Child(root, "cellXfs").children()) {
        if (!Is(n, "xf"))
            continue;
        TXlsCellFormat f;
        // Out-of-range ids leave the defaults in place rather than failing.
        const int fontId = IntAttr(n, "fontId", 0);
        if (fontId >= 0 && std::size_t(fontId) < FFonts.size())
            f.Font = FFonts[std::size_t(fontId)];
        const int fillId = IntAttr(n, "fillId", 0);
        if (fillId >= 0 && std::size_t(fillId) < FFills.size())
            f.Fill = FFills[std::size_t(fillId)];
        // The lookup order is: custom numFmts first, then built-ins, then ids 27..36 as a date.
        // Any other unknown id keeps "General".
        const int numFmtId = IntAttr(n, "numFmtId", 0);
        if (const auto it = FNumFmts.find(numFmtId); it != FNumFmts.end())
            f.NumberFormat = it->second;
        else if (std::string code = gXlsBuiltinNumberFormat(numFmtId); !code.empty())
            f.NumberFormat = code;
        else if (numFmtId >= 27 && numFmtId <= 36)   // East-Asian date formats
            f.NumberFormat = "yyyy-mm-dd";
        if (const pugi::xml_node a = Child(n, "alignment")) {
            static const char *const hNames[] = {"general", "left", "center", "right", "fill",
                                                 "justify", "centerContinuous", "distributed"};
            static const char *const vNames[] = {"bottom", "top", "center", "justify", "distributed"};
            const char *h = a.attribute("horizontal").value();
            // Unknown alignment names leave the defaults unchanged.
            for (int i = 0; i < 8; ++i)
                if (std::strcmp(h, hNames[i]) == 0)
                    f.HAlign = TXlsHAlign(i);
            const char *v = a.attribute("vertical").value();
            for (int i = 0; i < 5; ++i)
                if (std::strcmp(v, vNames[i]) == 0)
                    f.VAlign = TXlsVAlign(i);
            f.WrapText = BoolAttr(a, "wrapText", false);
            // Values outside 0..255 are clamped: 300 becomes 255, stacked, and -45 becomes 0.
            f.Rotation = std::clamp(a.attribute("textRotation").as_int(0), 0, 255);
        }
        // Without <protection> the cell stays locked.
        if (const pugi::xml_node p = Child(n, "protection"))
            f.Locked = BoolAttr(p, "locked", true);
        const int borderId = IntAttr(n, "borderId", 0);
        bool diagonal = false;
        if (borderId >= 0 && std::size_t(borderId) < FBorders.size()) {
            f.Borders = FBorders[std::size_t(borderId)];
            diagonal = FBorderDiagonal[std::size_t(borderId)];
        }
        // Only formats we model completely are candidates for reuse: a diagonal
        // line must not end up on a cell that asked for none.
        if (!diagonal && !Child(n, "extLst"))
            FXfByKey.emplace(gXlsFormatKey(f), int(FXfs.size()));
        // FXfs is pushed for every <xf>, so its indices match the cellXfs positions that cells' s
        // attributes refer to.
        FXfs.push_back(std::move(f));
    }
    if (FXfs.empty()) {
        // A style table without cell formats: give it the default one.
        pugi::xml_node xfs = Section("cellXfs");
        // The node is written and counted so that FDoc and FXfs agree on index 0.
        pugi::xml_node xf = xfs.append_child((Prefix(root) + "xf").c_str());
        xf.append_attribute("numFmtId") = 0;
        xf.append_attribute("fontId") = 0;
        xf.append_attribute("fillId") = 0;
        xf.append_attribute("borderId") = 0;
        if (pugi::xml_attribute count = xfs.attribute("count"))
            count.set_value(1);
        else
            xfs.append_attribute("count").set_value(1);
        TXlsCellFormat f;
        f.Font = FFonts[0];
        FXfByKey.emplace(gXlsFormatKey(f), 0);
        FXfs.push_back(f);
        FModified = true;
    }
}

// Any out-of-range index falls back to format 0, which exists after Load.
const TXlsCellFormat &TXlsStyles::CellFormat(int aXf) const
{
    if (aXf < 0 || std::size_t(aXf) >= FXfs.size())
        return FXfs[0];
    return FXfs[std::size_t(aXf)];
}

// Returns the existing section, or creates one before the first child that ranks later in order.
// For example, numFmts created in the default sheet goes before fonts. aName must be one of the
// names in order.
pugi::xml_node TXlsStyles::Section(const char *aName)
{
    // Schema order of the style sheet's children.
    static const char *const order[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                        "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
    pugi::xml_node root = FDoc.document_element();
    if (pugi::xml_node existing = Child(root, aName))
        return existing;
    int rank = 0;
    while (std::strcmp(order[rank], aName) != 0)
        ++rank;
    const std::string name = Prefix(root) + aName;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        for (int k = rank + 1; k < int(std::size(order)); ++k)
            if (LocalName(c) == order[k])
                return root.insert_child_before(name.c_str(), c);
    }
    return root.append_child(name.c_str());
}

namespace {
// Recounts the element children instead of incrementing, so the count attribute matches the
// section whatever it held before.
void BumpCount(pugi::xml_node aSection)
{
    int count = 0;
    for (pugi::xml_node c = aSection.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            ++count;
    if (pugi::xml_attribute a = aSection.attribute("count"))
        a.set_value(count);
    else
        aSection.prepend_attribute("count").set_value(count);
}
} // namespace

// Children are written in the order b, i, strike, u, sz, color, name. A None colour is written as
// auto="1", which ResolveColor reads back as None.
int TXlsStyles::AddFont(const TXlsFont &aFont)
{
    const std::string key = FontKey(aFont);
    if (const auto it = FFontByKey.find(key); it != FFontByKey.end())
        return it->second;
    pugi::xml_node fonts = Section("fonts");
    const std::string p = Prefix(FDoc.document_element());
    pugi::xml_node font = fonts.append_child((p + "font").c_str());
    if (aFont.Bold) font.append_child((p + "b").c_str());
    if (aFont.Italic) font.append_child((p + "i").c_str());
    if (aFont.StrikeOut) font.append_child((p + "strike").c_str());
    if (aFont.Underline) font.append_child((p + "u").c_str());
    font.append_child((p + "sz").c_str()).append_attribute("val") = NumberText(aFont.Size).c_str();
    if (!aFont.Color.None)
        font.append_child((p + "color").c_str()).append_attribute("rgb") = HexArgb(aFont.Color.ARGB).c_str();
    else
        font.append_child((p + "color").c_str()).append_attribute("auto") = "1";
    font.append_child((p + "name").c_str()).append_attribute("val") = aFont.Name.c_str();
    BumpCount(fonts);
    const int index = int(FFonts.size());
    FFonts.push_back(aFont);
    FFontByKey.emplace(key, index);
    FModified = true;
    return index;
}

// A None fill maps to index 0, the "none" pattern, without touching FDoc.
int TXlsStyles::AddFill(const TXlsColor &aFill)
{
    if (aFill.None)
        return 0;
    if (const auto it = FFillByColor.find(aFill.ARGB); it != FFillByColor.end())
        return it->second;
    pugi::xml_node fills = Section("fills");
    const std::string p = Prefix(FDoc.document_element());
    // A valid style table starts with the "none" and "gray125" fills.
    while (FFills.size() < 2) {
        pugi::xml_node fill = fills.append_child((p + "fill").c_str());
        fill.append_child((p + "patternFill").c_str()).append_attribute("patternType") =
            FFills.empty() ? "none" : "gray125";
        FFills.emplace_back();
    }
    pugi::xml_node pattern = fills.append_child((p + "fill").c_str()).append_child((p + "patternFill").c_str());
    pattern.append_attribute("patternType") = "solid";
    pattern.append_child((p + "fgColor").c_str()).append_attribute("rgb") = HexArgb(aFill.ARGB).c_str();
    pattern.append_child((p + "bgColor").c_str()).append_attribute("indexed") = 64;
    BumpCount(fills);
    const int index = int(FFills.size());
    FFills.push_back(aFill);
    FFillByColor.emplace(aFill.ARGB, index);
    FModified = true;
    return index;
}

int TXlsStyles::AddBorder(const TXlsBorders &aBorders)
{
    const std::string key = BorderKey(aBorders);
    if (const auto it = FBorderByKey.find(key); it != FBorderByKey.end())
        return it->second;
    pugi::xml_node section = Section("borders");
    const std::string p = Prefix(FDoc.document_element());
    // A valid style table starts with the empty border.
    while (FBorders.empty()) {
        pugi::xml_node border = section.append_child((p + "border").c_str());
        for (const char *e : {"left", "right", "top", "bottom", "diagonal"})
            border.append_child((p + e).c_str());
        FBorders.emplace_back();
        FBorderDiagonal.push_back(false);
        FBorderByKey.emplace(BorderKey(TXlsBorders{}), 0);
        if (aBorders == TXlsBorders{})
            return 0;
    }
    pugi::xml_node border = section.append_child((p + "border").c_str());
    // Schema order: left, right, top, bottom, diagonal.
    for (const TXlsBorderSide side : {exsLeft, exsRight, exsTop, exsBottom}) {
        static const char *const names[] = {"left", "top", "right", "bottom"};
        pugi::xml_node e = border.append_child((p + names[side]).c_str());
        const TXlsBorderEdge &edge = aBorders[std::size_t(side)];
        if (edge.Style == exbNone)
            continue;
        e.append_attribute("style") = gXlsBorderStyleName(edge.Style);
        pugi::xml_node color = e.append_child((p + "color").c_str());
        if (edge.Color.None)
            color.append_attribute("auto") = "1";
        else
            color.append_attribute("rgb") = HexArgb(edge.Color.ARGB).c_str();
    }
    border.append_child((p + "diagonal").c_str());
    BumpCount(section);
    const int index = int(FBorders.size());
    FBorders.push_back(aBorders);
    FBorderDiagonal.push_back(false);
    FBorderByKey.emplace(key, index);
    FModified = true;
    return index;
}

// Built-in codes return their id and add nothing to FDoc. A new code takes FNextNumFmtId and
// advances it.
int TXlsStyles::AddNumFmt(const std::string &aCode)
{
    if (const int builtin = gXlsBuiltinNumberFormatId(aCode); builtin >= 0)
        return builtin;
    if (const auto it = FNumFmtByCode.find(aCode); it != FNumFmtByCode.end())
        return it->second;
    pugi::xml_node numFmts = Section("numFmts");
    pugi::xml_node n = numFmts.append_child((Prefix(FDoc.document_element()) + "numFmt").c_str());
    const int id = FNextNumFmtId++;
    n.append_attribute("numFmtId") = id;
    n.append_attribute("formatCode") = aCode.c_str();
    BumpCount(numFmts);
    FNumFmts[id] = aCode;
    FNumFmtByCode.emplace(aCode, id);
    FModified = true;
    return id;
}

// Only on a key miss are the font, fill, number format and border interned, each possibly
// appending to its own section; the new xf then points at their indices. Alignment and protection
// are written every time, so the stored xf carries every field the key covers.
int TXlsStyles::XfIndexFor(const TXlsCellFormat &aFormat)
{
    std::string key = gXlsFormatKey(aFormat);
    if (const auto it = FXfByKey.find(key); it != FXfByKey.end())
        return it->second;
    const int fontId = AddFont(aFormat.Font);
    const int fillId = AddFill(aFormat.Fill);
    const int numFmtId = AddNumFmt(aFormat.NumberFormat);
    const int borderId = AddBorder(aFormat.Borders);
    pugi::xml_node xfs = Section("cellXfs");
    const std::string p = Prefix(FDoc.document_element());
    pugi::xml_node xf = xfs.append_child((p + "xf").c_str());
    xf.append_attribute("numFmtId") = numFmtId;
    xf.append_attribute("fontId") = fontId;
    xf.append_attribute("fillId") = fillId;
    xf.append_attribute("borderId") = borderId;
    xf.append_attribute("xfId") = 0;
    // The apply flags for number format, fill and border are written only when they differ from
    // index 0.
    if (numFmtId != 0) xf.append_attribute("applyNumberFormat") = 1;
    xf.append_attribute("applyFont") = 1;
    if (fillId != 0) xf.append_attribute("applyFill") = 1;
    if (borderId != 0) xf.append_attribute("applyBorder") = 1;
    xf.append_attribute("applyAlignment") = 1;
    xf.append_attribute("applyProtection") = 1;
    pugi::xml_node align = xf.append_child((p + "alignment").c_str());
    static const char *const hNames[] = {"general", "left", "center", "right", "fill",
                                         "justify", "centerContinuous", "distributed"};
    static const char *const vNames[] = {"bottom", "top", "center", "justify", "distributed"};
    if (aFormat.HAlign != exhGeneral) align.append_attribute("horizontal") = hNames[aFormat.HAlign];
    if (aFormat.VAlign != exvBottom) align.append_attribute("vertical") = vNames[aFormat.VAlign];
    if (aFormat.Rotation != 0) align.append_attribute("textRotation") = aFormat.Rotation;
    if (aFormat.WrapText) align.append_attribute("wrapText") = 1;
    xf.append_child((p + "protection").c_str()).append_attribute("locked") = aFormat.Locked ? 1 : 0;
    BumpCount(xfs);
    const int index = int(FXfs.size());
    FXfs.push_back(aFormat);
    FXfByKey.emplace(std::move(key), index);
    FModified = true;
    return index;
}

std::string TXlsStyles::Serialize() const { return xlsxml::Serialize(FDoc); }
