/*
 * Collects the embedded pictures of a sheet's drawing part. gXlsReadDrawingPictures walks the
 * anchors in order and reads their cell markers or size through ReadMarker and Number, which raise
 * BadAnchor on any malformed value. It then follows the blip's relationship id through the
 * drawing's relationships part to the image bytes. The relationships part is loaded only when the
 * first embedded picture needs it. Pictures that point at the same image part share its bytes.
 */
#include "platform/workbook/KVXlsDrawing.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsPackageParts.h"
#include "platform/workbook/KVXlsXml.h"
#include "platform/workbook/KVZipPackage.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>

using namespace xlsxml;

namespace {

// Coordinates beyond this (about 29 km) are not a drawing anybody made.
constexpr long long cMaxEmu = 1LL << 40;

// Never returns, so callers use it as the failing branch of a value check.
[[noreturn]] void BadAnchor(const std::string &aPart, const char *aWhat)
{
    throw EXlsError("The drawing part \"" + aPart + "\" has a picture with an invalid anchor (" + aWhat + ").");
}

// The whole trimmed text must be one decimal integer within [aMin, aMax]. " 12\n" gives 12, while
// "", "12px", "1.5" or an out-of-range value raise BadAnchor naming aWhat.
long long Number(const char *aText, long long aMin, long long aMax, const std::string &aPart, const char *aWhat)
{
    std::string_view text(aText);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < aMin || value > aMax)
        BadAnchor(aPart, aWhat);
    return value;
}

// A <from>/<to> marker: cell and offset in it. Negative offsets, which some
// writers produce for pictures pulled a little above or left of a cell, count
// as none.
void ReadMarker(const pugi::xml_node &aMarker, const std::string &aPart, int &aRow, int &aCol, long long &aOffX,
                long long &aOffY)
{
    if (!aMarker)
        BadAnchor(aPart, "no cell position");
    // Marker positions are 0-based, so a column must lie in 0..MaxCols-1 and a row in
    // 0..MaxRows-1.
    aCol = int(Number(Child(aMarker, "col").child_value(), 0, MaxCols - 1, aPart, "column"));
    aRow = int(Number(Child(aMarker, "row").child_value(), 0, MaxRows - 1, aPart, "row"));
    const pugi::xml_node colOff = Child(aMarker, "colOff"), rowOff = Child(aMarker, "rowOff");
    // Offsets are range-checked before clamping, so -500 reads as 0 but a value beyond cMaxEmu
    // still fails. A missing offset element also counts as 0.
    aOffX = colOff ? std::max(0LL, Number(colOff.child_value(), -cMaxEmu, cMaxEmu, aPart, "column offset")) : 0;
    aOffY = rowOff ? std::max(0LL, Number(rowOff.child_value(), -cMaxEmu, cMaxEmu, aPart, "row offset")) : 0;
}

std::string FormatOf(const std::string &aPart)
{
    // The extension counts only when its dot follows the last slash: "xl/media/image1.JPG" gives
    // "jpeg", and "xl/media.d/image" gives an empty format.
    const std::size_t dot = aPart.rfind('.');
    const std::size_t slash = aPart.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = aPart.substr(dot + 1);
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (ext == "jpg" || ext == "jpe")
        return "jpeg";
    if (ext == "tif")
        return "tiff";
    return ext;
}

} // namespace

void gXlsReadDrawingPictures(const TZipPackage &aPackage, const std::string &aDrawingPart, const TXlsLimits &aLimits,
                             std::vector<TXlsPicture> &aPictures)
{
    pugi::xml_document doc;
    Parse(doc, aPackage.Get(aDrawingPart), aDrawingPart, aLimits);
    const pugi::xml_node root = doc.document_element();
    if (!Is(root, "wsDr"))
        throw EXlsError("The part \"" + aDrawingPart + "\" is not a worksheet drawing.");

    TXlsRelationships rels;
    bool relsLoaded = false;
    // Keyed by resolved part path, so pictures that reuse one image share a single copy of its
    // bytes.
    std::map<std::string, std::shared_ptr<const std::string>> media;
    for (pugi::xml_node anchor : root.children()) {
        const bool twoCell = Is(anchor, "twoCellAnchor");
        if (!twoCell && !Is(anchor, "oneCellAnchor"))
            continue;  // absolute anchors have no cell to belong to
        const pugi::xml_node pic = Child(anchor, "pic");
        if (!pic)
            continue;  // a shape, chart or group, not a picture
        const pugi::xml_node blip = Child(Child(pic, "blipFill"), "blip");
        const std::string embed = Attr(blip, "embed").value();
        if (embed.empty())
            continue;  // linked to an outside file only: never fetched
        // aPictures may already hold pictures from other drawings of the same sheet, so the limit
        // bounds the sheet's total. It is checked before each new picture is added.
        if (aPictures.size() >= aLimits.MaxPictures)
            throw EXlsError("The drawing part \"" + aDrawingPart + "\" has more than "
                            + std::to_string(aLimits.MaxPictures) + " pictures.");

        TXlsPicture picture;
        picture.TwoCell = twoCell;
        picture.Name = Attr(Child(Child(pic, "nvPicPr"), "cNvPr"), "name").value();
        ReadMarker(Child(anchor, "from"), aDrawingPart, picture.Row, picture.Col, picture.OffsetX, picture.OffsetY);
        if (twoCell) {
            ReadMarker(Child(anchor, "to"), aDrawingPart, picture.ToRow, picture.ToCol, picture.ToOffsetX,
                       picture.ToOffsetY);
        } else {
            const pugi::xml_node ext = Child(anchor, "ext");
            if (!ext)
                BadAnchor(aDrawingPart, "no size");
            // A one-cell anchor has no end marker; its extent comes from ext, each side
            // 0..cMaxEmu.
            picture.Width = Number(Attr(ext, "cx").value(), 0, cMaxEmu, aDrawingPart, "width");
            picture.Height = Number(Attr(ext, "cy").value(), 0, cMaxEmu, aDrawingPart, "height");
        }

        // Loaded on first use, so a drawing of only shapes or charts needs no relationships part.
        if (!relsLoaded) {
            const std::string relsPart = TXlsRelationships::RelsPartOf(aDrawingPart);
            const std::string *relsXml = aPackage.Find(relsPart);
            if (!relsXml)
                throw EXlsError("The drawing part \"" + aDrawingPart + "\" has pictures but no relationships part (\""
                                + relsPart + "\").");
            rels.Load(*relsXml, relsPart, aLimits);
            relsLoaded = true;
        }
        const TXlsRelationships::TRel *rel = rels.FindById(embed);
        if (!rel)
            throw EXlsError("The picture \"" + picture.Name + "\" of the drawing part \"" + aDrawingPart
                            + "\" refers to \"" + embed + "\", which the drawing's relationships do not define.");
        // An embed id that resolves to an external target is skipped like a picture with no embed.
        if (rel->External)
            continue;
        const std::string part = TXlsRelationships::ResolveTarget(aDrawingPart, rel->Target);
        auto it = media.find(part);
        if (it == media.end()) {
            const std::string *bytes = aPackage.Find(part);
            if (!bytes)
                throw EXlsError("The image part \"" + part + "\" of the drawing part \"" + aDrawingPart
                                + "\" is missing.");
            // The bytes are copied once into a shared immutable string, and later pictures of the
            // same part take another reference.
            it = media.emplace(part, std::make_shared<const std::string>(*bytes)).first;
        }
        picture.Data = it->second;
        // The format comes from the image part's extension, not from the bytes.
        picture.Format = FormatOf(part);
        aPictures.push_back(std::move(picture));
    }
}
