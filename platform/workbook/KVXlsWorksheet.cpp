/*
 * Reads a worksheet part into a TXlsSheetContent and writes it back through a kept shell of the
 * part's other elements. gXlsReadWorksheet pull-parses the root's children, and ReadSheetData and
 * ReadCell turn rows and cells into content, mapping each style index through TXlsStyles to a
 * content format and counting cells and hyperlinks against one shared budget.
 * gXlsLoadWorksheetShell cuts the regenerated elements out of the text and parses the rest into a
 * tree. gXlsWriteWorksheet then needs that shell: it puts marker elements in the regenerated
 * elements' schema positions, serializes, and swaps the markers for generated text. Afterwards it
 * removes the markers, so the same shell can be written again.
 */
#include "platform/workbook/KVXlsWorksheet.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsNumberFormat.h"
#include "platform/workbook/KVXlsSharedStrings.h"
#include "platform/workbook/KVXlsStyles.h"
#include "platform/workbook/KVXlsXml.h"
#include "platform/workbook/KVXlsXmlPull.h"
#include "platform/workbook/KVZipPackage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace xlsxml;

// Minimal worksheet part text: one sheet view, a default row height of 15, an empty sheetData and
// page margins, with the main namespace as the default namespace and the relationships namespace
// bound to "r".
const char *const cXlsEmptyWorksheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

namespace {

// Worksheet child elements in the order the schema requires. Rank uses each name's position here
// to decide where a new child must go.
const char *const cOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
    "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
    "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
    "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts",
    "extLst"};

// Linear search over cOrder. A name not in the list ranks -1.
int Rank(std::string_view aLocal)
{
    for (int i = 0; i < int(std::size(cOrder)); ++i)
        if (aLocal == cOrder[i])
            return i;
    return -1;
}

// Parses the whole text as a double after trimming spaces on both sides. " 1.5 " gives 1.5 and
// true. "1.5x", "" and all-space text give false. from_chars accepts no leading '+', so "+1" also
// gives false and the caller keeps the raw text.
bool ParseDouble(const char *aText, double &aValue)
{
    while (*aText == ' ')
        ++aText;
    const char *end = aText + std::strlen(aText);
    while (end > aText && end[-1] == ' ')
        --end;
    if (aText == end)
        return false;
    const auto r = std::from_chars(aText, end, aValue);
    return r.ec == std::errc() && r.ptr == end;
}

// A single reference such as "B2" gives a one-cell range. The corners are swapped so First is
// never after Last: "C5:A1" gives rows 0..4 and columns 0..2. ParseCellRef errors propagate; the
// merged-cell reader catches them as EXlsError.
void ParseRange(std::string_view aRef, TXlsRange &aRange)
{
    const std::size_t colon = aRef.find(':');
    ParseCellRef(aRef.substr(0, colon), aRange.FirstRow, aRange.FirstCol);
    if (colon == std::string_view::npos) {
        aRange.LastRow = aRange.FirstRow;
        aRange.LastCol = aRange.FirstCol;
    } else {
        ParseCellRef(aRef.substr(colon + 1), aRange.LastRow, aRange.LastCol);
    }
    if (aRange.LastRow < aRange.FirstRow)
        std::swap(aRange.LastRow, aRange.FirstRow);
    if (aRange.LastCol < aRange.FirstCol)
        std::swap(aRange.LastCol, aRange.FirstCol);
}

} // namespace

// Returns the existing child of that local name, or creates one with the root's prefix before the
// first element child that ranks higher. Adding "cols" (rank 4) to a root holding sheetViews and
// sheetData puts it before sheetData. Existing unknown children rank -1 and are passed over. An
// unknown new name ranks -1 and goes before the first known element. With no higher-ranked child,
// it is appended.
pugi::xml_node gXlsWorksheetChild(pugi::xml_node aRoot, const char *aLocal)
{
    if (pugi::xml_node existing = Child(aRoot, aLocal))
        return existing;
    const int rank = Rank(aLocal);
    const std::string name = Prefix(aRoot) + aLocal;
    for (pugi::xml_node c = aRoot.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const int r = Rank(LocalName(c));
        if (r > rank)
            return aRoot.insert_child_before(name.c_str(), c);
    }
    return aRoot.append_child(name.c_str());
}

namespace {

// One cell's <c> element: its value from <v>, <is> or (for formulas without
// a cached value) nothing.
template <typename F>
void ReadCell(TXlsXmlPull &aXml, const TXlsSheetReadContext &aContext, TXlsSheetContent &aContent, int aRow,
              int aNextCol, int aRowFormat, F &aFormatOf, TXlsCell &aCell)
{
    // Without an r attribute a cell takes the column after the previous cell in the row.
    aCell.Col = aNextCol;
    if (aXml.HasAttr("r")) {
        std::string_view ref;
        std::string decoded;
        // RawValue gives a view without copying. When it returns false, the decoded value is held
        // in a local string so that ref stays valid for the rest of the method.
        if (!aXml.RawValue("r", ref)) {
            decoded = aXml.Value("r");
            ref = decoded;
        }
        int cr = 0, cc = 0;
        if (!TryParseCellRef(ref, cr, cc))
            aXml.Fail("has the cell reference \"" + std::string(ref.substr(0, 20))
                      + "\", which is malformed or outside a sheet's " + std::to_string(MaxRows) + " rows and "
                      + std::to_string(MaxCols) + " columns");
        // A reference must lie in the row being read: B3 inside row 2 fails the part.
        if (cr != aRow)
            aXml.Fail("has cell " + CellRef(cr, cc) + " in row " + std::to_string(aRow + 1));
        aCell.Col = cc;
    }
    if (aCell.Col >= MaxCols)
        aXml.Fail("has more columns than a sheet can hold");
    // The cell's own s attribute wins. Otherwise the row's style applies, which is 0 unless the
    // row has customFormat. formatOf maps the style index to an index into aContent.Formats.
    aCell.Format = aFormatOf(aXml.HasAttr("s") ? aXml.IntValue("s", 0) : aRowFormat);
    std::string type;
    if (aXml.HasAttr("t"))
        type = aXml.Value("t");

    std::string value;
    bool hasValue = false;
    std::string inlineText;
    // Reads child elements until the end event that drops below the <c> element's depth.
    const int depth = aXml.Depth();
    for (;;) {
        const TXlsXmlPull::TEvent e = aXml.Next();
        if (e == TXlsXmlPull::expEnd && aXml.Depth() < depth)
            break;
        if (e != TXlsXmlPull::expStart)
            continue;
        const std::string_view local = aXml.Local();
        // When several <v> elements appear, the value is cleared each time, so the last one wins.
        if (local == "v") {
            hasValue = true;
            value.clear();
            aXml.AppendElementText(value);
        } else if (local == "is") {
            gXlsReadRunText(aXml, inlineText);
        } else {
            aXml.SkipElement();
        }
    }

    // Shared-string index: leading spaces are skipped. The part fails when there is no <v>, no
    // digits, a negative index, no shared-string table, or an index past its end.
    if (type == "s") {
        long index = -1;
        const char *b = value.data(), *e = value.data() + value.size();
        while (b < e && *b == ' ')
            ++b;
        const auto r = std::from_chars(b, e, index);
        if (!hasValue || r.ptr == b || index < 0 || !aContext.SharedStrings
            || std::size_t(index) >= aContext.SharedStrings->size())
            aXml.Fail("refers to a shared string that does not exist (cell " + CellRef(aRow, aCell.Col) + ")");
        aCell.Text = (*aContext.SharedStrings)[std::size_t(index)];
    } else if (type == "inlineStr") {
        aCell.Text = UnescapeOoxml(inlineText);
    } else if (type == "str") {
        aCell.Kind = eckFormula;
        aCell.Text = UnescapeOoxml(value);
    } else if (type == "b") {
        aCell.Kind = eckBoolean;
        if (hasValue)
            aCell.Text = value == "1" || value == "true" ? "TRUE" : "FALSE";
    } else if (type == "e") {
        aCell.Kind = eckError;
        aCell.Text = std::move(value);
    } else if (type == "d") {
        aCell.Text = std::move(value);   // an ISO 8601 date written as text
    } else {
        // Untyped cells are numbers. A value that parses is formatted with the number format of
        // the cell's content format and the workbook's 1904 date setting. A value that does not
        // parse keeps its raw text.
        aCell.Kind = eckNumber;
        double number = 0;
        if (hasValue && ParseDouble(value.c_str(), number))
            aCell.Text = gXlsFormatNumber(number, aContent.Formats[std::size_t(aCell.Format)].NumberFormat,
                                          aContext.Date1904);
        else if (hasValue)
            aCell.Text = std::move(value);
    }
}

// Thrown as a limit error naming the part. MaxCells is what is left of the workbook-wide budget
// for this sheet.
[[noreturn]] void FailCellBudget(const TXlsSheetReadContext &aContext)
{
    throw EXlsLimitError(aContext.PartName, "The sheet part \"" + aContext.PartName + "\" holds more cells than the "
                                                + std::to_string(aContext.MaxCells) + " left of the workbook's budget.");
}

// Reads <sheetData>. aCells counts every cell read so far and is shared with the hyperlink reader,
// so both draw on one budget.
void ReadSheetData(TXlsXmlPull &aXml, const TXlsSheetReadContext &aContext, TXlsSheetContent &aContent,
                   long long &aCells)
{
    const TXlsStyles &styles = *aContext.Styles;
    // Format index of the content for each style index, filled on first use.
    std::vector<int> formatOfXf(std::size_t(std::max(1, styles.XfCount())), -1);
    // An index outside the style table is read as 0. For style 0, when its format equals content
    // format 0 (set by gXlsReadWorksheet before reading), index 0 is used directly. Every other
    // style goes through FormatIndex once, and the slot caches the answer for later cells.
    auto formatOf = [&](int aXf) {
        if (aXf < 0 || aXf >= styles.XfCount())
            aXf = 0;
        int &slot = formatOfXf[std::size_t(aXf)];
        if (slot < 0)
            slot = aXf == 0 && styles.CellFormat(0) == aContent.Formats[0]
                       ? 0
                       : aContent.FormatIndex(styles.CellFormat(aXf));
        return slot;
    };

    // A row without an r attribute takes the row after the previous one.
    int nextRow = 0;
    aXml.ForEachChild([&] {
        if (aXml.Local() != "row") {
            aXml.SkipElement();
            return;
        }
        int r = nextRow;
        if (aXml.HasAttr("r")) {
            // r is 1-based: r="5" gives row index 4. Values below 1 or above MaxRows fail the
            // part.
            const long long v = aXml.LongValue("r", 0);
            if (v < 1 || v > MaxRows)
                aXml.Fail("has a row number out of range (" + aXml.Value("r").substr(0, 20) + ")");
            r = int(v - 1);
        }
        // Reachable only for a row without r that follows row MaxRows.
        if (r >= MaxRows)
            aXml.Fail("has more rows than a sheet can hold");
        // Rows come in ascending order; anything else is a damaged sheet.
        if (r < nextRow)
            aXml.Fail("has row " + std::to_string(r + 1) + " after row " + std::to_string(nextRow));
        nextRow = r + 1;
        TXlsRow &out = aContent.RowAt(r);
        // A height is kept only when customHeight or ht is present, clamped to 0..409.5. Otherwise
        // Height stays as RowAt gave it.
        if (aXml.BoolValue("customHeight", false) || aXml.HasAttr("ht"))
            out.Height = std::clamp(aXml.DoubleValue("ht", 0), 0.0, 409.5);
        out.Hidden = aXml.BoolValue("hidden", false);
        out.OutlineLevel = std::clamp(aXml.IntValue("outlineLevel", 0), 0, 7);
        out.Collapsed = aXml.BoolValue("collapsed", false);
        // A row's s attribute styles its cells only when customFormat is set.
        const int rowFormat = aXml.BoolValue("customFormat", false) ? aXml.IntValue("s", 0) : 0;

        int nextCol = 0;
        bool sorted = true;
        aXml.ForEachChild([&] {
            if (aXml.Local() != "c") {
                aXml.SkipElement();
                return;
            }
            // The cell is counted before it is read, so the budget fails on the first cell past
            // MaxCells.
            if (++aCells > aContext.MaxCells)
                FailCellBudget(aContext);
            TXlsCell cell;
            ReadCell(aXml, aContext, aContent, r, nextCol, rowFormat, formatOf, cell);
            nextCol = cell.Col + 1;
            // An equal column also clears sorted, so duplicate cells reach the sort and the dedup
            // pass below.
            if (!out.Cells.empty() && out.Cells.back().Col >= cell.Col)
                sorted = false;
            out.Cells.push_back(std::move(cell));
        });
        if (!sorted) {
            // stable_sort keeps the document order among cells of one column, which puts the later
            // cell last. Cells A1, C1, A1' become A1, A1', C1 and then A1', C1.
            std::stable_sort(out.Cells.begin(), out.Cells.end(),
                             [](const TXlsCell &a, const TXlsCell &b) { return a.Col < b.Col; });
            // A cell given twice: the later one wins.
            std::vector<TXlsCell> unique;
            for (TXlsCell &cell : out.Cells) {
                if (!unique.empty() && unique.back().Col == cell.Col)
                    unique.back() = std::move(cell);
                else
                    unique.push_back(std::move(cell));
            }
            out.Cells = std::move(unique);
        }
        // Rows are read once; give back what the growth of the cell vector reserved.
        if (out.Cells.capacity() > out.Cells.size() + out.Cells.size() / 8)
            out.Cells.shrink_to_fit();
    });
}

} // namespace

// Reads the elements that carry content and skips the rest. Every callback consumes its element,
// either by skipping it or by iterating its children.
void gXlsReadWorksheet(std::string_view aXml, const TXlsSheetReadContext &aContext, TXlsSheetContent &aContent)
{
    TXlsXmlPull xml(aXml, aContext.PartName, aContext.MaxXmlDepth);
    xml.EnterRoot("worksheet", "a worksheet");
    // Content format 0 is set to the styles' default before any cell is read, so formatOf can map
    // style 0 to it without a lookup.
    aContent.Formats[0] = aContext.Styles->CellFormat(0);

    struct THyperlink {
        int Row = 0;
        int Col = 0;
        std::string Display;
    };
    std::vector<THyperlink> hyperlinks;
    long long cells = 0;
    xml.ForEachChild([&] {
        const std::string_view local = xml.Local();
        if (local == "sheetPr") {
            xml.ForEachChild([&] {
                if (xml.Local() == "outlinePr") {
                    // Missing summaryBelow and summaryRight attributes read as true.
                    aContent.SummaryBelow = xml.BoolValue("summaryBelow", true);
                    aContent.SummaryRight = xml.BoolValue("summaryRight", true);
                }
                xml.SkipElement();
            });
        } else if (local == "sheetFormatPr") {
            // The default width is defaultColWidth when given. Otherwise it is baseColWidth plus
            // 0.71, so base 8 gives 8.71.
            aContent.DefaultRowHeight = xml.DoubleValue("defaultRowHeight", 15);
            if (xml.HasAttr("defaultColWidth"))
                aContent.DefaultColWidth = xml.DoubleValue("defaultColWidth", 8.43);
            else if (xml.HasAttr("baseColWidth"))
                aContent.DefaultColWidth = xml.DoubleValue("baseColWidth", 8) + 0.71;
            xml.SkipElement();
        } else if (local == "cols") {
            xml.ForEachChild([&] {
                if (xml.Local() == "col") {
                    TXlsColumn c;
                    // min and max are clamped into 1..MaxCols and made 0-based, with max at least
                    // min: min=3 max=1 gives First 2, Last 2.
                    c.First = std::clamp(xml.IntValue("min", 1), 1, MaxCols) - 1;
                    c.Last = std::clamp(xml.IntValue("max", c.First + 1), c.First + 1, MaxCols) - 1;
                    // Width is clamped to 0..255. Zero, set when there is neither customWidth nor
                    // width, means the writer uses the default width.
                    c.Width = std::clamp(xml.DoubleValue("width", 0), 0.0, 255.0);
                    if (!xml.BoolValue("customWidth", false) && !xml.HasAttr("width"))
                        c.Width = 0;
                    c.Hidden = xml.BoolValue("hidden", false);
                    c.OutlineLevel = std::clamp(xml.IntValue("outlineLevel", 0), 0, 7);
                    c.Collapsed = xml.BoolValue("collapsed", false);
                    // Overlapping definitions: the first one wins.
                    if (aContent.Columns.empty() || c.First > aContent.Columns.back().Last)
                        aContent.Columns.push_back(c);
                }
                xml.SkipElement();
            });
        } else if (local == "sheetData") {
            ReadSheetData(xml, aContext, aContent, cells);
        } else if (local == "mergeCells") {
            xml.ForEachChild([&] {
                if (xml.Local() == "mergeCell") {
                    TXlsRange range;
                    const std::string ref = xml.Value("ref");
                    try {
                        // A malformed reference becomes a failure of this part that quotes at most
                        // 40 characters of it.
                        ParseRange(ref, range);
                    } catch (const EXlsError &) {
                        xml.Fail("has the merged range \"" + ref.substr(0, 40) + "\", which is malformed");
                    }
                    // Single-cell merges are dropped.
                    if (range.FirstRow != range.LastRow || range.FirstCol != range.LastCol)
                        aContent.Merged.push_back(range);
                }
                xml.SkipElement();
            });
        } else if (local == "hyperlinks") {
            xml.ForEachChild([&] {
                // Only links with display text matter; their text can fill a cell. Each link with
                // a valid first cell counts against the cell budget, because it may add a cell. A
                // link whose reference does not parse is ignored.
                if (xml.Local() == "hyperlink" && xml.HasAttr("display")) {
                    const std::string ref = xml.Value("ref");
                    THyperlink h;
                    if (TryParseCellRef(std::string_view(ref).substr(0, ref.find(':')), h.Row, h.Col)) {
                        if (++cells > aContext.MaxCells)
                            FailCellBudget(aContext);
                        h.Display = xml.Value("display");
                        hyperlinks.push_back(std::move(h));
                    }
                }
                xml.SkipElement();
            });
        } else {
            xml.SkipElement();
        }
    });
    // Consumes the rest of the part after the root's children.
    xml.ReadToEnd();

    // A hyperlink shows its text in the cell; a link without cell text shows
    // its display text. The links come in any order: sorted once and merged
    // into the rows in one pass, never inserted one by one.
    if (hyperlinks.empty())
        return;
    // Sorted by row, then column. The merge below also expects aContent.Rows in ascending Row
    // order.
    std::stable_sort(hyperlinks.begin(), hyperlinks.end(), [](const THyperlink &a, const THyperlink &b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    // Rows are rebuilt by walking the sorted links and the existing rows together, moving each row
    // across once.
    std::vector<TXlsRow> rows;
    rows.reserve(aContent.Rows.size() + hyperlinks.size());
    std::size_t next = 0;
    // k advances inside the per-row loop below, one row's links at a time.
    for (std::size_t k = 0; k < hyperlinks.size();) {
        const int r = hyperlinks[k].Row;
        while (next < aContent.Rows.size() && aContent.Rows[next].Row < r)
            rows.push_back(std::move(aContent.Rows[next++]));
        // A link's row is taken from the existing rows when present, or created empty.
        if (next < aContent.Rows.size() && aContent.Rows[next].Row == r) {
            rows.push_back(std::move(aContent.Rows[next++]));
        } else {
            rows.emplace_back();
            rows.back().Row = r;
        }
        std::vector<TXlsCell> &old = rows.back().Cells;
        std::vector<TXlsCell> merged;
        merged.reserve(old.size());
        std::size_t c = 0;
        for (; k < hyperlinks.size() && hyperlinks[k].Row == r; ++k) {
            const THyperlink &h = hyperlinks[k];
            while (c < old.size() && old[c].Col < h.Col)
                merged.push_back(std::move(old[c++]));
            // A second link on the same cell finds it already last in merged. Because text is only
            // filled while empty, the first link's display text is kept.
            if (merged.empty() || merged.back().Col != h.Col) {
                if (c < old.size() && old[c].Col == h.Col) {
                    merged.push_back(std::move(old[c++]));
                } else {
                    merged.emplace_back();
                    merged.back().Col = h.Col;
                }
            }
            // The cell's own text takes precedence over the link's display text.
            if (merged.back().Text.empty())
                merged.back().Text = h.Display;
        }
        while (c < old.size())
            merged.push_back(std::move(old[c++]));
        old = std::move(merged);
    }
    // Moves over the rows after the last link's row.
    while (next < aContent.Rows.size())
        rows.push_back(std::move(aContent.Rows[next++]));
    aContent.Rows = std::move(rows);
}

// Copies the text up to each stripped element's start and resumes after its end.
// "<a/><sheetData>…</sheetData><b/>" becomes "<a/><b/>", which Parse then loads into aShell under
// the workbook's limits.
void gXlsLoadWorksheetShell(pugi::xml_document &aShell, const std::string &aXml, const std::string &aPartName,
                            const TXlsLimits &aLimits)
{
    // Cut what a write regenerates out of the text, so the (large) cell data
    // never becomes a document tree.
    TXlsXmlPull xml(aXml, aPartName, aLimits.MaxXmlDepth);
    xml.EnterRoot("worksheet", "a worksheet");
    std::string shell;
    std::size_t copied = 0;
    xml.ForEachChild([&] {
        const std::string_view local = xml.Local();
        const bool strip = local == "dimension" || local == "cols" || local == "sheetData" || local == "mergeCells"
                           || local == "hyperlinks" || local == "legacyDrawing";
        const std::size_t begin = xml.TokenBegin();
        xml.SkipElement();
        if (strip) {
            shell.append(aXml, copied, begin - copied);
            copied = xml.TokenEnd();
        }
    });
    xml.ReadToEnd();
    shell.append(aXml, copied, std::string::npos);
    Parse(aShell, shell, aPartName, aLimits);
}

// Returns the sheet attribute of the last sheetProtection element, and false when there is none.
bool gXlsWorksheetProtected(const std::string &aXml, const std::string &aPartName, const TXlsLimits &aLimits)
{
    TXlsXmlPull xml(aXml, aPartName, aLimits.MaxXmlDepth);
    xml.EnterRoot("worksheet", "a worksheet");
    bool result = false;
    xml.ForEachChild([&] {
        if (xml.Local() == "sheetProtection")
            result = xml.BoolValue("sheet", false);
        xml.SkipElement();
    });
    return result;
}

namespace {

// 24 characters hold any long long, sign included.
void AppendInt(std::string &aOut, long long aValue)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, aValue);
    aOut.append(buf, std::size_t(r.ptr - buf));
}

// Rounds to six decimals before printing the shortest form: 8.4300000001 is written as 8.43.
void AppendNumber(std::string &aOut, double aValue)
{
    // Sizes are written with at most six decimals; enough to read back the same pixels.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(aValue * 1e6) / 1e6);
    aOut.append(buf, std::size_t(r.ptr - buf));
}

// Text needs xml:space="preserve" when it starts or ends with whitespace, holds a newline, or
// holds two spaces in a row. "a  b" needs it; "a b" does not.
bool NeedsPreserve(const std::string &aText)
{
    if (aText.empty())
        return false;
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return ws(aText.front()) || ws(aText.back()) || aText.find('\n') != std::string::npos
           || aText.find("  ") != std::string::npos;
}

// Replaces the self-closing marker element from "<marker" through the next "/>". Empty aWith
// removes it, and a marker that is absent leaves the text unchanged.
void ReplaceMarker(std::string &aXml, const std::string &aMarker, const std::string &aWith)
{
    const std::size_t at = aXml.find("<" + aMarker);
    if (at == std::string::npos)
        return;
    const std::size_t end = aXml.find("/>", at);
    aXml.replace(at, end + 2 - at, aWith);
}

} // namespace

// Fills the shell from aContent and returns the part text. aStyles may gain new style entries for
// the content's formats. The shell's sheetPr and sheetFormatPr edits stay in the tree; the markers
// and legacyDrawing are removed again before returning.
std::string gXlsWriteWorksheet(pugi::xml_document &aShell, const TXlsSheetContent &aContent,
                               TXlsStyles &aStyles, const std::string &aLegacyDrawingRid)
{
    pugi::xml_node root = aShell.document_element();
    const std::string p = Prefix(root);

    // The highest outline levels go into sheetFormatPr below.
    int maxRowLevel = 0, maxColLevel = 0;
    for (const TXlsRow &r : aContent.Rows)
        maxRowLevel = std::max(maxRowLevel, r.OutlineLevel);
    for (const TXlsColumn &c : aContent.Columns)
        maxColLevel = std::max(maxColLevel, c.OutlineLevel);

    // Outline direction: written always, so a reader never has to guess.
    {
        pugi::xml_node sheetPr = gXlsWorksheetChild(root, "sheetPr");
        pugi::xml_node outline = Child(sheetPr, "outlinePr");
        if (!outline) {
            // outlinePr follows tabColor and precedes pageSetUpPr.
            pugi::xml_node before;
            for (pugi::xml_node c = sheetPr.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element && Is(c, "pageSetUpPr"))
                    before = c;
            // outlinePr is placed before the last pageSetUpPr found, or appended. Only
            // summaryBelow is written; an existing summaryRight is left as it is.
            outline = before ? sheetPr.insert_child_before((p + "outlinePr").c_str(), before)
                             : sheetPr.append_child((p + "outlinePr").c_str());
        }
        pugi::xml_attribute below = outline.attribute("summaryBelow");
        if (!below)
            below = outline.append_attribute("summaryBelow");
        below.set_value(aContent.SummaryBelow ? "1" : "0");
    }
    {
        pugi::xml_node fmt = gXlsWorksheetChild(root, "sheetFormatPr");
        // An existing defaultRowHeight is kept; the content's value is added only when it is
        // missing.
        if (!fmt.attribute("defaultRowHeight"))
            fmt.append_attribute("defaultRowHeight") = NumberText(aContent.DefaultRowHeight).c_str();
        // Each outline level attribute is set when the level is above 0 and removed when it is 0.
        for (auto [name, level] : {std::pair{"outlineLevelRow", maxRowLevel}, std::pair{"outlineLevelCol", maxColLevel}}) {
            pugi::xml_attribute a = fmt.attribute(name);
            if (level > 0)
                (a ? a : fmt.append_attribute(name)).set_value(level);
            else if (a)
                fmt.remove_attribute(a);
        }
    }

    // Markers are renamed placeholders, so they sit in schema order. cols and mergeCells get one
    // only when there is content, because the shell lost those elements on load.
    gXlsWorksheetChild(root, "dimension").set_name("kvMarkerDimension");
    if (!aContent.Columns.empty())
        gXlsWorksheetChild(root, "cols").set_name("kvMarkerCols");
    gXlsWorksheetChild(root, "sheetData").set_name("kvMarkerSheetData");
    if (!aContent.Merged.empty())
        gXlsWorksheetChild(root, "mergeCells").set_name("kvMarkerMergeCells");
    if (!aLegacyDrawingRid.empty()) {
        pugi::xml_node legacy = gXlsWorksheetChild(root, "legacyDrawing");
        // The relationship namespace may be bound to another prefix in foreign parts.
        std::string rPrefix = "r";
        // The last namespace declaration bound to the relationships URI decides the prefix.
        // xmlns:r is added only when no binding was found and r is undeclared.
        for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
            if (std::strncmp(a.name(), "xmlns:", 6) == 0
                && std::strcmp(a.value(), "http://schemas.openxmlformats.org/officeDocument/2006/relationships") == 0)
                rPrefix = a.name() + 6;
        if (rPrefix == "r" && !root.attribute("xmlns:r"))
            root.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        legacy.append_attribute((rPrefix + ":id").c_str()) = aLegacyDrawingRid.c_str();
    }

    std::string xml = xlsxml::Serialize(aShell);

    // Cell style indices for the content's formats.
    std::vector<int> xfOf(aContent.Formats.size());
    for (std::size_t i = 0; i < aContent.Formats.size(); ++i)
        xfOf[i] = aStyles.XfIndexFor(aContent.Formats[i]);

    const std::string c = "<" + p + "c r=\"";
    std::size_t cellCount = 0, textBytes = 0;
    int lastRow = 0, lastCol = 0;
    // This pass skips the same rows the writer skips, so the dimension and the buffer estimate
    // match what is written. The last cell of each row gives its highest column, since cells are
    // stored in column order.
    for (const TXlsRow &r : aContent.Rows) {
        const bool attrs = r.Height > 0 || r.Hidden || r.OutlineLevel > 0 || r.Collapsed;
        if (r.Cells.empty() && !attrs)
            continue;
        lastRow = std::max(lastRow, r.Row);
        if (!r.Cells.empty())
            lastCol = std::max(lastCol, r.Cells.back().Col);
        cellCount += r.Cells.size();
        for (const TXlsCell &cell : r.Cells)
            textBytes += cell.Text.size();
    }

    // Only "A1" when nothing is past A1. Otherwise the last row and column give the far corner:
    // row 9 and column 2 give "A1:C10".
    std::string dimension = "<" + p + "dimension ref=\"A1";
    if (lastRow > 0 || lastCol > 0) {
        dimension += ':';
        AppendCellRef(dimension, lastRow, lastCol);
    }
    dimension += "\"/>";

    std::string cols;
    if (!aContent.Columns.empty()) {
        cols = "<" + p + "cols>";
        for (const TXlsColumn &col : aContent.Columns) {
            cols += "<" + p + "col min=\"";
            AppendInt(cols, col.First + 1);
            cols += "\" max=\"";
            AppendInt(cols, col.Last + 1);
            cols += "\" width=\"";
            // A zero width is written as the default width without customWidth.
            AppendNumber(cols, col.Width > 0 ? col.Width : aContent.DefaultColWidth);
            cols += '"';
            if (col.Width > 0)
                cols += " customWidth=\"1\"";
            if (col.Hidden)
                cols += " hidden=\"1\"";
            if (col.OutlineLevel > 0) {
                cols += " outlineLevel=\"";
                AppendInt(cols, col.OutlineLevel);
                cols += '"';
            }
            if (col.Collapsed)
                cols += " collapsed=\"1\"";
            cols += "/>";
        }
        cols += "</" + p + "cols>";
    }

    std::string merged;
    if (!aContent.Merged.empty()) {
        merged = "<" + p + "mergeCells count=\"";
        AppendInt(merged, (long long)aContent.Merged.size());
        merged += "\">";
        for (const TXlsRange &m : aContent.Merged) {
            merged += "<" + p + "mergeCell ref=\"";
            AppendCellRef(merged, m.FirstRow, m.FirstCol);
            merged += ':';
            AppendCellRef(merged, m.LastRow, m.LastCol);
            merged += "\"/>";
        }
        merged += "</" + p + "mergeCells>";
    }

    ReplaceMarker(xml, "kvMarkerDimension", dimension);
    ReplaceMarker(xml, "kvMarkerCols", cols);
    ReplaceMarker(xml, "kvMarkerMergeCells", merged);

    // The cell data is written straight into the part: it is by far the
    // largest piece, and is held only once.
    const std::size_t at = xml.find("<kvMarkerSheetData");
    const std::size_t end = xml.find("/>", at);
    std::string out;
    // Estimated as 48 bytes plus four prefixes per cell, the text plus an eighth for escaping, 40
    // bytes per row and some slack.
    out.reserve(xml.size() + cellCount * (48 + 4 * p.size()) + textBytes + textBytes / 8
                + aContent.Rows.size() * 40 + 64);
    out.append(xml, 0, at);
    out += "<" + p + "sheetData>";
    for (const TXlsRow &r : aContent.Rows) {
        const bool attrs = r.Height > 0 || r.Hidden || r.OutlineLevel > 0 || r.Collapsed;
        if (r.Cells.empty() && !attrs)
            continue;
        out += "<" + p + "row r=\"";
        AppendInt(out, r.Row + 1);
        out += '"';
        if (r.Height > 0) {
            out += " ht=\"";
            AppendNumber(out, r.Height);
            out += "\" customHeight=\"1\"";
        }
        if (r.Hidden)
            out += " hidden=\"1\"";
        if (r.OutlineLevel > 0) {
            out += " outlineLevel=\"";
            AppendInt(out, r.OutlineLevel);
            out += '"';
        }
        if (r.Collapsed)
            out += " collapsed=\"1\"";
        out += '>';
        for (const TXlsCell &cell : r.Cells) {
            out += c;
            AppendCellRef(out, r.Row, cell.Col);
            out += '"';
            // A format outside the table maps to style 0, and style 0 is written without an s
            // attribute.
            const int xf = cell.Format >= 0 && std::size_t(cell.Format) < xfOf.size() ? xfOf[std::size_t(cell.Format)] : 0;
            if (xf != 0) {
                out += " s=\"";
                AppendInt(out, xf);
                out += '"';
            }
            // Empty text gives a bare, possibly styled cell. Every other cell is written as an
            // inline string of its Text, whatever its Kind.
            if (cell.Text.empty()) {
                out += "/>";
                continue;
            }
            out += " t=\"inlineStr\"><" + p + "is><" + p + "t";
            if (NeedsPreserve(cell.Text))
                out += " xml:space=\"preserve\"";
            out += '>';
            AppendEscaped(out, cell.Text);
            out += "</" + p + "t></" + p + "is></" + p + "c>";
        }
        out += "</" + p + "row>";
    }
    out += "</" + p + "sheetData>";
    out.append(xml, end + 2, std::string::npos);

    // Put the shell back as it was, for a later write of the same sheet.
    for (const char *name : {"kvMarkerDimension", "kvMarkerCols", "kvMarkerSheetData", "kvMarkerMergeCells"})
        if (pugi::xml_node n = root.child(name))
            root.remove_child(n);
    if (pugi::xml_node legacy = Child(root, "legacyDrawing"))
        root.remove_child(legacy);
    return out;
}
