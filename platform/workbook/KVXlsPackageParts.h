#pragma once

#include <string>
#include <vector>

struct TXlsLimits;

// The two bookkeeping parts of an Office Open XML package: the relationships
// of a part (…/_rels/*.rels) and the content types ([Content_Types].xml).

namespace xlsrel {
constexpr const char *cOfficeDocument = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char *cWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char *cStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char *cSharedStrings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char *cTheme = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
constexpr const char *cComments = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
constexpr const char *cVmlDrawing = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
constexpr const char *cCalcChain = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
} // namespace xlsrel

class TXlsRelationships {
public:
    struct TRel {
        std::string Id;
        std::string Type;
        std::string Target;
        bool External = false;
    };

    void Load(const std::string &aXml, const std::string &aPartName, const TXlsLimits &aLimits);
    std::string Serialize() const;

    // First relationship whose type ends with the last segment of aType
    // ("/worksheet"), so that strict-conformance packages are understood too.
    const TRel *FindByType(const char *aType) const;
    const TRel *FindById(const std::string &aId) const;
    std::string Add(const std::string &aType, const std::string &aTarget);
    void Remove(const std::string &aId);
    const std::vector<TRel> &Rels() const { return FRels; }

    // Package path of aTarget as seen from the part aSourcePart.
    static std::string ResolveTarget(const std::string &aSourcePart, const std::string &aTarget);
    // Target of aPartPath relative to the part aSourcePart's folder.
    static std::string RelativeTarget(const std::string &aSourcePart, const std::string &aPartPath);
    // Path of the relationships part of aPart ("xl/_rels/workbook.xml.rels").
    static std::string RelsPartOf(const std::string &aPart);

private:
    std::vector<TRel> FRels;
};

class TXlsContentTypes {
public:
    void Load(const std::string &aXml, const TXlsLimits &aLimits);
    std::string Serialize() const;
    void SetOverride(const std::string &aPart, const std::string &aType);
    void RemoveOverride(const std::string &aPart);
    void EnsureDefault(const std::string &aExtension, const std::string &aType);
    bool Modified() const { return FModified; }

private:
    struct TEntry {
        bool Override = false;
        std::string Key;    // extension or "/part"
        std::string Type;
    };
    std::vector<TEntry> FEntries;
    bool FModified = false;
};
