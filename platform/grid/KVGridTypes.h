// Small value types shared by the grid store, its view, its binary image and
// everybody who reads or writes grid cells (table engine, workbook layer).
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// ---------------------------------------------------------------------------
// Colours: 24-bit RGB packed as 0x00RRGGBB. clNone (a value no RGB colour can
// take) means "no colour of its own": the cell is drawn in the grid's colour.
using TColorRef = std::uint32_t;

constexpr TColorRef clNone = 0x1FFFFFFFu;

constexpr TColorRef gRGB(int aRed, int aGreen, int aBlue)
{
    return (TColorRef(aRed & 0xFF) << 16) | (TColorRef(aGreen & 0xFF) << 8) | TColorRef(aBlue & 0xFF);
}
constexpr int gRedOf(TColorRef aColor) { return int((aColor >> 16) & 0xFF); }
constexpr int gGreenOf(TColorRef aColor) { return int((aColor >> 8) & 0xFF); }
constexpr int gBlueOf(TColorRef aColor) { return int(aColor & 0xFF); }

constexpr TColorRef clBlack = gRGB(0, 0, 0);
constexpr TColorRef clWhite = gRGB(255, 255, 255);
constexpr TColorRef clRed = gRGB(255, 0, 0);
constexpr TColorRef clLime = gRGB(0, 255, 0);
constexpr TColorRef clYellow = gRGB(255, 255, 0);
constexpr TColorRef clAqua = gRGB(0, 255, 255);
constexpr TColorRef clSilver = gRGB(192, 192, 192);
constexpr TColorRef clLightRed = gRGB(240, 128, 128);

// ---------------------------------------------------------------------------
// Font style set: bit 0 bold, 1 italic, 2 underline, 3 strike-out (the same
// bits the change protocol prints).
enum TGridFontStyle : std::uint8_t {
    efsBold = 0x01,
    efsItalic = 0x02,
    efsUnderline = 0x04,
    efsStrikeOut = 0x08,
};
using TGridFontStyles = std::uint8_t;

// The font of a cell that names none and of a grid without a default font:
// the standard font of a workbook, so that texts sized for the workbook fit
// on screen too. Where the family is not installed the font system takes its
// metric-compatible stand-in (Carlito) or its default sans serif.
inline constexpr char cGridStandardFontName[] = "Calibri";

// Horizontal and vertical alignment of a cell's text.
enum TGridHAlign : std::uint8_t { ehaLeft = 0, ehaCenter = 1, ehaRight = 2 };
enum TGridVAlign : std::uint8_t { evaTop = 0, evaCenter = 1, evaBottom = 2 };

// ---------------------------------------------------------------------------
// One edge of a cell's border: its line style and colour (clNone = black, the
// colour spreadsheets draw a border in when it has none of its own). The
// styles are those a workbook can store.
enum TGridBorderStyle : std::uint8_t {
    ebsNone = 0,
    ebsThin,
    ebsMedium,
    ebsThick,
    ebsDashed,
    ebsDotted,
    ebsDouble,
    ebsHair,
    ebsMediumDashed,
    ebsDashDot,
    ebsMediumDashDot,
    ebsDashDotDot,
    ebsMediumDashDotDot,
    ebsSlantDashDot,
};
constexpr int cGridBorderStyleCount = ebsSlantDashDot + 1;

struct TGridBorder {
    TGridBorderStyle FStyle = ebsNone;
    TColorRef FColor = clNone;
    bool operator==(const TGridBorder&) const = default;
};

// Index of an edge in TGridCellLook::FBorders.
enum TGridBorderEdge : std::uint8_t { ebeLeft = 0, ebeTop = 1, ebeRight = 2, ebeBottom = 3 };
using TGridBorders = std::array<TGridBorder, 4>;

// ---------------------------------------------------------------------------
// Everything a cell looks like. A default-constructed look is "no look of its
// own": no colour, the grid's font colour, name and size, no style, left/top,
// no wrap of its own, not rotated, no comment, no border, not locked.
struct TGridCellLook {
    TColorRef FColor = clNone;       // background
    TColorRef FFontColor = clNone;   // clNone = the grid's font colour
    TGridFontStyles FFontStyle = 0;  // TGridFontStyle bits
    QString FFontName;               // empty = the grid's font
    int FFontSize = 0;               // points; 0 = the grid's font size
    TGridHAlign FHAlign = ehaLeft;
    TGridVAlign FVAlign = evaTop;
    bool FWordWrap = false;          // wraps even when the grid's WordWrap is off
    int FRotation = 0;               // degrees counter-clockwise; the tables use 0 or 90
    QString FComment;                // cell note; empty = none
    bool FReadOnly = false;          // no in-place editor opens on the cell
    TGridBorders FBorders{};         // left, top, right, bottom (TGridBorderEdge)
    QString FCommentAuthor;          // who wrote the note; empty = unknown
    // Locked against editing in a spreadsheet program once its sheet is
    // protected, independent of FReadOnly (which only concerns this grid).
    bool FLocked = false;

    bool HasBorders() const { return FBorders != TGridBorders{}; }
    bool IsDefault() const { return *this == TGridCellLook(); }
    bool operator==(const TGridCellLook&) const = default;
};

// ---------------------------------------------------------------------------
// A rectangle of cells (inclusive bounds), real coordinates.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int aCol, int aRow) const
    {
        return aCol >= Left && aCol <= Right && aRow >= Top && aRow <= Bottom;
    }
    bool operator==(const TGridRect&) const = default;
};

// A cell position (column, row).
struct TGridCoord {
    int X = 0;
    int Y = 0;
};

// A picture shown over the cells: its top-left corner lies aOffsetX/aOffsetY
// pixels right of and below the top-left corner of its anchor cell (real
// coordinates); it is drawn scaled to Width x Height pixels. Data holds the
// encoded image (PNG, JPEG, ...), Format its kind in lower case ("png") as a
// hint for decoding.
struct TGridPicture {
    int Col = 0;
    int Row = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int Width = 0;
    int Height = 0;
    QByteArray Data;
    QString Format;
    bool operator==(const TGridPicture&) const = default;
};

// A merged cell: the base (top-left) cell and how many columns and rows it covers.
struct TGridMerge {
    int FCol = 0;
    int FRow = 0;
    int FColSpan = 1;
    int FRowSpan = 1;
    bool operator==(const TGridMerge&) const = default;
};

// A group of adjacent columns, as a workbook outlines them: FSpan columns from
// FCol on. Groups nest (a group inside another) but never overlap partly.
struct TGridColGroup {
    int FCol = 0;
    int FSpan = 1;
    bool FFolded = false;          // the group is shown folded in a spreadsheet program
    bool operator==(const TGridColGroup&) const = default;
};

// ---------------------------------------------------------------------------
// The in-place editor kinds a cell can get.
enum TGridEditorType : std::uint8_t {
    eedNone = 0,          // not editable in place
    eedNormal,            // one- or multi-line text
    eedComboEdit,         // combo box that also takes free text
    eedComboList,         // combo box restricted to its list
    eedDatePicker,        // date
    eedDateTimePicker,    // date and time
    eedMemoDropDown,      // drop-down memo with a word-wrap footer
};

// Where the current cell goes when Enter has committed an edit: it stays
// (the default), or moves to the next shown cell to the right within the
// row, or down within the column. At the end of the row or column it stays.
enum TGridAdvance : std::uint8_t { egaNone = 0, egaLeftToRight = 1, egaTopToBottom = 2 };

// ---------------------------------------------------------------------------
// One condition of the grid filter. A row (below the fixed rows) is shown
// while the filter is active when it satisfies the enabled conditions.
enum TGridFilterOperation : std::uint8_t { efoNone = 0, efoAnd = 1, efoOr = 2, efoXor = 3 };
enum TGridFilterMethod : std::uint8_t { efmExpression = 0, efmLiteral = 1 };

struct TGridFilterCondition {
    int FColumn = 0;               // real column
    QString FCondition;            // expression: '*' and '?' wildcards, optional leading
                                   // '=', '<>', '<', '>', '<=', '>=' compare; literal: equal text
    bool FCaseSensitive = false;
    int FData = 0;                 // which text is compared: 0 = cell text (only kind used)
    bool FEnabled = true;
    QString FPrefix;               // removed from the start of the cell text before comparing
    QString FSuffix;               // removed from the end
    int FOperation = efoNone;      // how this condition combines with the ones before it
    int FMethod = efmExpression;
    bool FRemoveAccents = false;
    int FFilterType = 0;           // kept for the caller; not interpreted
    QString FFriendlyName;
    bool operator==(const TGridFilterCondition&) const = default;
};

// ---------------------------------------------------------------------------
// Errors. Every out-of-range index raises EKVGridIndex with a message that
// names the index and the valid range; a damaged binary image raises
// EKVGridImage; other misuse raises EKVGridError.
class EKVGridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EKVGridIndex : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class EKVGridImage : public EKVGridError {
public:
    using EKVGridError::EKVGridError;
};
