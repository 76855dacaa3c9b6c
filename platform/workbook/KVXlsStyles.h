#pragma once

#include "platform/workbook/KVXlsSheetContent.h"

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

struct TXlsLimits;

// The workbook's style table (styles part): resolves a cell's style index into
// a TXlsCellFormat and hands out style indices for formats to be written.
// New fonts, fills, number formats and cell formats are appended; existing
// entries keep their positions, so sheets this layer never rewrites keep
// their looks.
class TXlsStyles {
public:
    // aStyles may be null (a package without a styles part); aTheme likewise.
    // The part names name them in errors.
    void Load(const std::string *aStyles, const std::string *aTheme, const TXlsLimits &aLimits,
              const std::string &aStylesPart = "xl/styles.xml", const std::string &aThemePart = "xl/theme/theme1.xml");

    int XfCount() const { return int(FXfs.size()); }
    // Resolved format of a style index; an index outside the table gives the default.
    const TXlsCellFormat &CellFormat(int aXf) const;
    // Style index of an equal format, appended when there is none.
    int XfIndexFor(const TXlsCellFormat &aFormat);

    bool Modified() const { return FModified; }
    std::string Serialize() const;

    // Colour helpers shared with the other readers (comments, sheet tabs).
    TXlsColor ResolveColor(const pugi::xml_node &aColor) const;

private:
    pugi::xml_document FDoc;
    std::vector<TXlsFont> FFonts;
    std::vector<TXlsColor> FFills;
    std::vector<TXlsBorders> FBorders;
    std::vector<bool> FBorderDiagonal;     // a diagonal line we do not model
    std::unordered_map<std::string, int> FBorderByKey;
    std::unordered_map<int, std::string> FNumFmts;
    std::vector<TXlsCellFormat> FXfs;
    std::unordered_map<std::string, int> FXfByKey;
    std::unordered_map<std::string, int> FFontByKey;
    std::unordered_map<std::uint64_t, int> FFillByColor;
    std::unordered_map<std::string, int> FNumFmtByCode;
    std::vector<std::uint32_t> FTheme;     // theme colour slots in spreadsheet order
    std::vector<std::uint32_t> FIndexed;   // the indexed palette
    int FNextNumFmtId = 164;
    bool FModified = false;

    pugi::xml_node Section(const char *aName);
    int AddFont(const TXlsFont &aFont);
    int AddFill(const TXlsColor &aFill);
    int AddBorder(const TXlsBorders &aBorders);
    int AddNumFmt(const std::string &aCode);
};
