/*
 * Reads, edits and writes a package's relationships parts and its content types part.
 * TXlsRelationships keeps relationships in file order: Load fills the list, the Find methods, Add
 * and Remove work on it, and Serialize writes it back. Static helpers convert between targets and
 * package paths. TXlsContentTypes keeps Default and Override entries and sets FModified whenever
 * an edit changes them.
 */
#include "platform/workbook/KVXlsPackageParts.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsXml.h"

#include <algorithm>
#include <cstring>

using namespace xlsxml;

void TXlsRelationships::Load(const std::string &aXml, const std::string &aPartName, const TXlsLimits &aLimits)
{
    pugi::xml_document doc;
    Parse(doc, aXml, aPartName, aLimits);
    // A root other than Relationships throws EXlsError.
    if (!Is(doc.document_element(), "Relationships"))
        throw EXlsError("The part \"" + aPartName + "\" is not a relationships part.");
    for (pugi::xml_node r : doc.document_element().children()) {
        // Other children are skipped; pugixml returns "" for absent attributes.
        if (!Is(r, "Relationship"))
            continue;
        TRel rel;
        rel.Id = r.attribute("Id").value();
        rel.Type = r.attribute("Type").value();
        rel.Target = r.attribute("Target").value();
        // Only the exact value "External" marks an external target.
        rel.External = std::strcmp(r.attribute("TargetMode").value(), "External") == 0;
        FRels.push_back(std::move(rel));
    }
}

std::string TXlsRelationships::Serialize() const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const TRel &r : FRels) {
        xml += "<Relationship Id=\"";
        AppendEscaped(xml, r.Id);
        xml += "\" Type=\"";
        AppendEscaped(xml, r.Type);
        xml += "\" Target=\"";
        AppendEscaped(xml, r.Target);
        // TargetMode is written only for external targets, which is what Load reads back.
        xml += r.External ? "\" TargetMode=\"External\"/>" : "\"/>";
    }
    xml += "</Relationships>";
    return xml;
}

const TXlsRelationships::TRel *TXlsRelationships::FindByType(const char *aType) const
{
    // The tail keeps its slash, so any type ending in "/worksheet" matches. The first match in
    // file order wins.
    const char *slash = std::strrchr(aType, '/');
    const std::string tail = slash ? slash : aType;
    for (const TRel &r : FRels)
        if (r.Type.size() >= tail.size() && r.Type.compare(r.Type.size() - tail.size(), tail.size(), tail) == 0)
            return &r;
    return nullptr;
}

const TXlsRelationships::TRel *TXlsRelationships::FindById(const std::string &aId) const
{
    for (const TRel &r : FRels)
        if (r.Id == aId)
            return &r;
    return nullptr;
}

std::string TXlsRelationships::Add(const std::string &aType, const std::string &aTarget)
{
    // Ids start past the count and climb until one is free: with rId1 and rId3 present it tries
    // rId3, then takes rId4. New relationships are internal.
    int n = int(FRels.size()) + 1;
    std::string id;
    do
        id = "rId" + std::to_string(n++);
    while (FindById(id));
    FRels.push_back({id, aType, aTarget, false});
    return id;
}

void TXlsRelationships::Remove(const std::string &aId)
{
    // Removes every relationship with that id.
    FRels.erase(std::remove_if(FRels.begin(), FRels.end(), [&](const TRel &r) { return r.Id == aId; }),
                FRels.end());
}

std::string TXlsRelationships::ResolveTarget(const std::string &aSourcePart, const std::string &aTarget)
{
    std::string target = aTarget;
    std::replace(target.begin(), target.end(), '\\', '/');
    std::string base;
    // A leading '/' makes the target package-absolute; otherwise it is resolved against the source
    // part's folder.
    if (!target.empty() && target[0] == '/') {
        target.erase(0, 1);
    } else {
        const std::size_t slash = aSourcePart.rfind('/');
        base = slash == std::string::npos ? "" : aSourcePart.substr(0, slash + 1);
    }
    std::vector<std::string> segments;
    const std::string full = base + target;
    std::size_t start = 0;
    // '<=' runs once more for the text after the last '/'. ".." drops the previous segment and is
    // ignored at the root. For example, "../comments1.xml" from "xl/worksheets/sheet1.xml"
    // resolves to "xl/comments1.xml".
    while (start <= full.size()) {
        std::size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        const std::string seg = full.substr(start, end - start);
        if (seg == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string &s : segments) {
        if (!path.empty())
            path += '/';
        path += s;
    }
    return path;
}

std::string TXlsRelationships::RelativeTarget(const std::string &aSourcePart, const std::string &aPartPath)
{
    const std::size_t slash = aSourcePart.rfind('/');
    const std::string base = slash == std::string::npos ? "" : aSourcePart.substr(0, slash + 1);
    // From "xl/workbook.xml", the path "xl/worksheets/sheet1.xml" becomes "worksheets/sheet1.xml"
    // but "docProps/app.xml" becomes "/docProps/app.xml".
    if (!base.empty() && aPartPath.compare(0, base.size(), base) == 0)
        return aPartPath.substr(base.size());
    return "/" + aPartPath;
}

std::string TXlsRelationships::RelsPartOf(const std::string &aPart)
{
    const std::size_t slash = aPart.rfind('/');
    // RelsPartOf("") gives "_rels/.rels".
    if (slash == std::string::npos)
        return "_rels/" + aPart + ".rels";
    return aPart.substr(0, slash + 1) + "_rels/" + aPart.substr(slash + 1) + ".rels";
}

void TXlsContentTypes::Load(const std::string &aXml, const TXlsLimits &aLimits)
{
    pugi::xml_document doc;
    Parse(doc, aXml, "[Content_Types].xml", aLimits);
    // Default entries are keyed by Extension and Override entries by PartName; other elements are
    // skipped.
    if (!Is(doc.document_element(), "Types"))
        throw EXlsError("The content types of the workbook package are malformed.");
    for (pugi::xml_node n : doc.document_element().children()) {
        if (Is(n, "Default"))
            FEntries.push_back({false, n.attribute("Extension").value(), n.attribute("ContentType").value()});
        else if (Is(n, "Override"))
            FEntries.push_back({true, n.attribute("PartName").value(), n.attribute("ContentType").value()});
    }
}

std::string TXlsContentTypes::Serialize() const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const TEntry &e : FEntries) {
        xml += e.Override ? "<Override PartName=\"" : "<Default Extension=\"";
        AppendEscaped(xml, e.Key);
        xml += "\" ContentType=\"";
        AppendEscaped(xml, e.Type);
        xml += "\"/>";
    }
    xml += "</Types>";
    return xml;
}

void TXlsContentTypes::SetOverride(const std::string &aPart, const std::string &aType)
{
    const std::string key = "/" + aPart;
    // FModified is set only when the type actually changes; an unknown part is appended.
    for (TEntry &e : FEntries)
        if (e.Override && e.Key == key) {
            if (e.Type != aType) {
                e.Type = aType;
                FModified = true;
            }
            return;
        }
    FEntries.push_back({true, key, aType});
    FModified = true;
}

void TXlsContentTypes::RemoveOverride(const std::string &aPart)
{
    const std::string key = "/" + aPart;
    const auto before = FEntries.size();
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(),
                                  [&](const TEntry &e) { return e.Override && e.Key == key; }),
                   FEntries.end());
    // FModified only ever turns on.
    FModified = FModified || before != FEntries.size();
}

void TXlsContentTypes::EnsureDefault(const std::string &aExtension, const std::string &aType)
{
    // An existing default is kept even if its type differs; the extension match is case-sensitive.
    // New defaults go to the front.
    for (const TEntry &e : FEntries)
        if (!e.Override && e.Key == aExtension)
            return;
    FEntries.insert(FEntries.begin(), {false, aExtension, aType});
    FModified = true;
}
