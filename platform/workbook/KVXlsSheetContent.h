#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What the workbook layer knows of one worksheet: cell texts and looks,
// column and row sizes and states, outlines, merged ranges, comments and the
// pictures of its drawing.
// Rows and columns are 0-based here (sheet cell A1 is row 0, column 0).

// A colour as 0xAARRGGBB; None means "no colour of its own".
struct TXlsColor {
    bool None = true;
    std::uint32_t ARGB = 0;

    static TXlsColor Rgb(std::uint32_t aRgb) { return {false, 0xFF000000u | (aRgb & 0xFFFFFFu)}; }
    std::uint32_t RGB() const { return ARGB & 0xFFFFFFu; }
    bool operator==(const TXlsColor &aOther) const
    {
        return None == aOther.None && (None || ARGB == aOther.ARGB);
    }
};

enum TXlsHAlign { exhGeneral, exhLeft, exhCenter, exhRight, exhFill, exhJustify, exhCenterContinuous, exhDistributed };
enum TXlsVAlign { exvBottom, exvTop, exvCenter, exvJustify, exvDistributed };

struct TXlsFont {
    std::string Name = "Calibri";
    double Size = 11;        // points
    TXlsColor Color;         // None: the automatic (window text) colour
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TXlsFont &) const = default;
};

// Line styles of a cell border edge, with the names the styles part uses
// (gXlsBorderStyleName).
enum TXlsBorderStyle : std::uint8_t {
    exbNone, exbThin, exbMedium, exbThick, exbDashed, exbDotted, exbDouble, exbHair, exbMediumDashed,
    exbDashDot, exbMediumDashDot, exbDashDotDot, exbMediumDashDotDot, exbSlantDashDot
};
constexpr int cXlsBorderStyleCount = exbSlantDashDot + 1;
const char *gXlsBorderStyleName(TXlsBorderStyle aStyle);
// exbNone for a name that is not a border style.
TXlsBorderStyle gXlsBorderStyleOf(std::string_view aName);

struct TXlsBorderEdge {
    TXlsBorderStyle Style = exbNone;
    TXlsColor Color;         // None: automatic (black)
    bool operator==(const TXlsBorderEdge &) const = default;
};

// Edges in the order left, top, right, bottom.
enum TXlsBorderSide { exsLeft, exsTop, exsRight, exsBottom };
using TXlsBorders = std::array<TXlsBorderEdge, 4>;

struct TXlsCellFormat {
    TXlsFont Font;
    TXlsColor Fill;          // solid background; None: no fill
    TXlsHAlign HAlign = exhGeneral;
    TXlsVAlign VAlign = exvBottom;
    bool WrapText = false;
    int Rotation = 0;        // 0..180 as stored (90 = text upwards), 255 = stacked
    bool Locked = true;      // the spreadsheet default: every cell is locked
    std::string NumberFormat = "General";
    TXlsBorders Borders{};

    bool operator==(const TXlsCellFormat &) const = default;
};

// How a cell was stored; the text is always what a spreadsheet would display.
enum TXlsCellKind { eckString, eckNumber, eckBoolean, eckError, eckFormula };

struct TXlsCell {
    int Col = 0;
    int Format = 0;          // index into TXlsSheetContent::Formats
    TXlsCellKind Kind = eckString;
    std::string Text;
};

struct TXlsRow {
    int Row = 0;
    double Height = 0;       // points; 0 = the sheet's default height
    bool Hidden = false;
    int OutlineLevel = 0;    // 0..7
    bool Collapsed = false;
    std::vector<TXlsCell> Cells;   // ascending by column
};

struct TXlsColumn {
    int First = 0;
    int Last = 0;
    double Width = 0;        // characters of the default font; 0 = default width
    bool Hidden = false;
    int OutlineLevel = 0;
    bool Collapsed = false;
};

struct TXlsRange {
    int FirstRow = 0;
    int FirstCol = 0;
    int LastRow = 0;
    int LastCol = 0;
    bool operator==(const TXlsRange &) const = default;
};

struct TXlsComment {
    int Row = 0;
    int Col = 0;
    std::string Author;
    std::string Text;
};

// A picture of the sheet's drawing. Positions are in EMU (914,400 per inch,
// 9,525 per pixel at 96 dpi). A one-cell anchor gives the size; a two-cell
// anchor gives the cell (and offset in it) where the picture ends instead.
struct TXlsPicture {
    int Row = 0;                   // top-left anchor cell
    int Col = 0;
    long long OffsetX = 0;         // from the anchor cell's top-left corner
    long long OffsetY = 0;
    bool TwoCell = false;
    long long Width = 0;           // one-cell anchor
    long long Height = 0;
    int ToRow = 0;                 // two-cell anchor
    int ToCol = 0;
    long long ToOffsetX = 0;
    long long ToOffsetY = 0;
    std::string Name;
    std::string Format;            // lower-case kind of the image data: "png", "jpeg", ...
    // The image bytes, shared by every picture that shows the same media part.
    std::shared_ptr<const std::string> Data;
};

class TXlsSheetContent {
public:
    TXlsSheetContent();

    // Formats[0] is the sheet's default look; cells refer to formats by index.
    std::vector<TXlsCellFormat> Formats;
    std::vector<TXlsRow> Rows;            // ascending by row, at most one per row
    std::vector<TXlsColumn> Columns;      // ascending, not overlapping
    std::vector<TXlsRange> Merged;
    std::vector<TXlsComment> Comments;
    std::vector<TXlsPicture> Pictures;    // read only; a save keeps the drawing as it is
    double DefaultRowHeight = 15;         // points
    double DefaultColWidth = 8.43;        // characters
    bool SummaryBelow = true;             // outline summary rows below their details
    bool SummaryRight = true;             // outline summary columns right of their details

    // Index of an equal format in Formats, added when new.
    int FormatIndex(const TXlsCellFormat &aFormat);
    // Row entry for aRow, created in order when missing (rows must be added ascending
    // for this to stay cheap).
    TXlsRow &RowAt(int aRow);
    const TXlsRow *FindRow(int aRow) const;
    const TXlsCell *FindCell(int aRow, int aCol) const;
    // Number of rows and columns from A1 to the last cell, row or column that
    // carries anything (text, look, size, state, merge or comment).
    void UsedRange(int &aRowCount, int &aColCount) const;
    // Column width/state for aCol, or nullptr.
    const TXlsColumn *FindColumn(int aCol) const;

private:
    std::unordered_map<std::string, int> FFormatIndex;
};

// A compact key equal for equal formats (for hash maps).
std::string gXlsFormatKey(const TXlsCellFormat &aFormat);
