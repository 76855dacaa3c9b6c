#include "platform/workbook/KVXlsWorksheet.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsNumberFormat.h"
#include "platform/workbook/KVXlsStyles.h"
#include "platform/workbook/KVXlsXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace xlsxml;

const char *const cXlsEmptyWorksheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

namespace {

const char *const cOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
    "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
    "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
    "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts",
    "extLst"};

int Rank(std::string_view aLocal)
{
    for (int i = 0; i < int(std::size(cOrder)); ++i)
        if (aLocal == cOrder[i])
            return i;
    return -1;
}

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

void gXlsReadWorksheet(const pugi::xml_document &aDoc, const TXlsSheetReadContext &aContext,
                       TXlsSheetContent &aContent)
{
    const pugi::xml_node root = aDoc.document_element();
    if (!Is(root, "worksheet"))
        throw EXlsError("The part \"" + aContext.PartName + "\" is not a worksheet.");
    const TXlsStyles &styles = *aContext.Styles;

    if (const pugi::xml_node outline = Child(Child(root, "sheetPr"), "outlinePr"))
        aContent.SummaryBelow = BoolAttr(outline, "summaryBelow", true);
    if (const pugi::xml_node fmt = Child(root, "sheetFormatPr")) {
        aContent.DefaultRowHeight = fmt.attribute("defaultRowHeight").as_double(15);
        if (fmt.attribute("defaultColWidth"))
            aContent.DefaultColWidth = fmt.attribute("defaultColWidth").as_double(8.43);
        else if (fmt.attribute("baseColWidth"))
            aContent.DefaultColWidth = fmt.attribute("baseColWidth").as_double(8) + 0.71;
    }

    for (pugi::xml_node col : Child(root, "cols").children()) {
        if (!Is(col, "col"))
            continue;
        TXlsColumn c;
        c.First = std::clamp(col.attribute("min").as_int(1), 1, MaxCols) - 1;
        c.Last = std::clamp(col.attribute("max").as_int(c.First + 1), c.First + 1, MaxCols) - 1;
        c.Width = std::clamp(col.attribute("width").as_double(0), 0.0, 255.0);
        if (!BoolAttr(col, "customWidth", false) && !col.attribute("width"))
            c.Width = 0;
        c.Hidden = BoolAttr(col, "hidden", false);
        c.OutlineLevel = std::clamp(col.attribute("outlineLevel").as_int(0), 0, 7);
        c.Collapsed = BoolAttr(col, "collapsed", false);
        if (!aContent.Columns.empty() && c.First <= aContent.Columns.back().Last)
            continue;   // overlapping definitions: the first one wins
        aContent.Columns.push_back(c);
    }

    // Format index of the content for each style index, filled on first use.
    std::vector<int> formatOfXf(std::size_t(std::max(1, styles.XfCount())), -1);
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
    aContent.Formats[0] = styles.CellFormat(0);

    int nextRow = 0;
    for (pugi::xml_node row = Child(root, "sheetData").first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || !Is(row, "row"))
            continue;
        int r = nextRow;
        if (const pugi::xml_attribute ra = row.attribute("r")) {
            const long long v = ra.as_llong(0);
            if (v < 1 || v > MaxRows)
                throw EXlsError("The part \"" + aContext.PartName + "\" has a row number out of range ("
                                + std::string(ra.value()).substr(0, 20) + ").");
            r = int(v - 1);
        }
        if (r >= MaxRows)
            throw EXlsError("The part \"" + aContext.PartName + "\" has more rows than a sheet can hold.");
        nextRow = r + 1;
        TXlsRow &out = aContent.RowAt(r);
        if (BoolAttr(row, "customHeight", false) || row.attribute("ht"))
            out.Height = std::clamp(row.attribute("ht").as_double(0), 0.0, 409.5);
        out.Hidden = BoolAttr(row, "hidden", false);
        out.OutlineLevel = std::clamp(row.attribute("outlineLevel").as_int(0), 0, 7);
        out.Collapsed = BoolAttr(row, "collapsed", false);
        const int rowFormat = BoolAttr(row, "customFormat", false) ? row.attribute("s").as_int(0) : 0;

        int nextCol = 0;
        bool sorted = true;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || !Is(c, "c"))
                continue;
            TXlsCell cell;
            cell.Col = nextCol;
            if (const pugi::xml_attribute ref = c.attribute("r")) {
                int cr = 0, cc = 0;
                ParseCellRef(ref.value(), cr, cc);
                if (cr != r)
                    throw EXlsError("The part \"" + aContext.PartName + "\" has cell " + ref.value()
                                    + " in row " + std::to_string(r + 1) + ".");
                cell.Col = cc;
            }
            if (cell.Col >= MaxCols)
                throw EXlsError("The part \"" + aContext.PartName + "\" has more columns than a sheet can hold.");
            nextCol = cell.Col + 1;
            const pugi::xml_attribute s = c.attribute("s");
            cell.Format = formatOf(s ? s.as_int(0) : rowFormat);
            const char *t = c.attribute("t").value();
            const pugi::xml_node v = Child(c, "v");
            const char *value = v.child_value();
            if (std::strcmp(t, "s") == 0) {
                char *end = nullptr;
                const long index = std::strtol(value, &end, 10);
                if (!v || end == value || index < 0 || !aContext.SharedStrings
                    || std::size_t(index) >= aContext.SharedStrings->size())
                    throw EXlsError("The part \"" + aContext.PartName + "\" refers to a shared string that does not exist (cell "
                                    + CellRef(r, cell.Col) + ").");
                cell.Text = (*aContext.SharedStrings)[std::size_t(index)];
            } else if (std::strcmp(t, "inlineStr") == 0) {
                cell.Text = RunText(Child(c, "is"));
            } else if (std::strcmp(t, "str") == 0) {
                cell.Kind = eckFormula;
                cell.Text = UnescapeOoxml(value);
            } else if (std::strcmp(t, "b") == 0) {
                cell.Kind = eckBoolean;
                if (v)
                    cell.Text = std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0 ? "TRUE" : "FALSE";
            } else if (std::strcmp(t, "e") == 0) {
                cell.Kind = eckError;
                cell.Text = value;
            } else if (std::strcmp(t, "d") == 0) {
                cell.Text = value;   // an ISO 8601 date written as text
            } else {
                cell.Kind = eckNumber;
                double number = 0;
                if (v && ParseDouble(value, number))
                    cell.Text = gXlsFormatNumber(number, aContent.Formats[std::size_t(cell.Format)].NumberFormat,
                                                 aContext.Date1904);
                else if (v)
                    cell.Text = value;
            }
            if (!out.Cells.empty() && out.Cells.back().Col >= cell.Col)
                sorted = false;
            out.Cells.push_back(std::move(cell));
        }
        if (!sorted) {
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
    }

    for (pugi::xml_node m : Child(root, "mergeCells").children()) {
        if (!Is(m, "mergeCell"))
            continue;
        TXlsRange range;
        ParseRange(m.attribute("ref").value(), range);
        if (range.FirstRow != range.LastRow || range.FirstCol != range.LastCol)
            aContent.Merged.push_back(range);
    }

    // A hyperlink shows its text in the cell; a link without cell text shows its display text.
    for (pugi::xml_node h : Child(root, "hyperlinks").children()) {
        if (!Is(h, "hyperlink") || !h.attribute("display"))
            continue;
        int hr = 0, hc = 0;
        if (!TryParseCellRef(std::string_view(h.attribute("ref").value()).substr(
                                 0, std::string_view(h.attribute("ref").value()).find(':')),
                             hr, hc))
            continue;
        TXlsRow &row = aContent.RowAt(hr);
        auto it = std::lower_bound(row.Cells.begin(), row.Cells.end(), hc,
                                   [](const TXlsCell &a, int aCol) { return a.Col < aCol; });
        if (it == row.Cells.end() || it->Col != hc) {
            it = row.Cells.insert(it, TXlsCell{});
            it->Col = hc;
        }
        if (it->Text.empty())
            it->Text = h.attribute("display").value();
    }
}

void gXlsStripWorksheet(pugi::xml_document &aShell)
{
    pugi::xml_node root = aShell.document_element();
    for (pugi::xml_node c = root.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_element) {
            const std::string_view local = LocalName(c);
            if (local == "dimension" || local == "cols" || local == "sheetData" || local == "mergeCells"
                || local == "hyperlinks" || local == "legacyDrawing")
                root.remove_child(c);
        }
        c = next;
    }
}

namespace {

void AppendInt(std::string &aOut, long long aValue)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, aValue);
    aOut.append(buf, std::size_t(r.ptr - buf));
}

void AppendNumber(std::string &aOut, double aValue)
{
    // Sizes are written with at most six decimals; enough to read back the same pixels.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(aValue * 1e6) / 1e6);
    aOut.append(buf, std::size_t(r.ptr - buf));
}

bool NeedsPreserve(const std::string &aText)
{
    if (aText.empty())
        return false;
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return ws(aText.front()) || ws(aText.back()) || aText.find('\n') != std::string::npos
           || aText.find("  ") != std::string::npos;
}

void ReplaceMarker(std::string &aXml, const std::string &aMarker, const std::string &aWith)
{
    const std::size_t at = aXml.find("<" + aMarker);
    if (at == std::string::npos)
        return;
    const std::size_t end = aXml.find("/>", at);
    aXml.replace(at, end + 2 - at, aWith);
}

} // namespace

std::string gXlsWriteWorksheet(pugi::xml_document &aShell, const TXlsSheetContent &aContent,
                               TXlsStyles &aStyles, const std::string &aLegacyDrawingRid)
{
    pugi::xml_node root = aShell.document_element();
    const std::string p = Prefix(root);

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
        if (!fmt.attribute("defaultRowHeight"))
            fmt.append_attribute("defaultRowHeight") = NumberText(aContent.DefaultRowHeight).c_str();
        for (auto [name, level] : {std::pair{"outlineLevelRow", maxRowLevel}, std::pair{"outlineLevelCol", maxColLevel}}) {
            pugi::xml_attribute a = fmt.attribute(name);
            if (level > 0)
                (a ? a : fmt.append_attribute(name)).set_value(level);
            else if (a)
                fmt.remove_attribute(a);
        }
    }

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
    std::string data;
    std::size_t cellCount = 0;
    for (const TXlsRow &r : aContent.Rows)
        cellCount += r.Cells.size();
    data.reserve(cellCount * 48 + aContent.Rows.size() * 32 + 64);
    int lastRow = 0, lastCol = 0;
    data += "<" + p + "sheetData>";
    for (const TXlsRow &r : aContent.Rows) {
        const bool attrs = r.Height > 0 || r.Hidden || r.OutlineLevel > 0 || r.Collapsed;
        if (r.Cells.empty() && !attrs)
            continue;
        lastRow = std::max(lastRow, r.Row);
        data += "<" + p + "row r=\"";
        AppendInt(data, r.Row + 1);
        data += '"';
        if (r.Height > 0) {
            data += " ht=\"";
            AppendNumber(data, r.Height);
            data += "\" customHeight=\"1\"";
        }
        if (r.Hidden)
            data += " hidden=\"1\"";
        if (r.OutlineLevel > 0) {
            data += " outlineLevel=\"";
            AppendInt(data, r.OutlineLevel);
            data += '"';
        }
        if (r.Collapsed)
            data += " collapsed=\"1\"";
        data += '>';
        for (const TXlsCell &cell : r.Cells) {
            lastCol = std::max(lastCol, cell.Col);
            data += c;
            AppendCellRef(data, r.Row, cell.Col);
            data += '"';
            const int xf = cell.Format >= 0 && std::size_t(cell.Format) < xfOf.size() ? xfOf[std::size_t(cell.Format)] : 0;
            if (xf != 0) {
                data += " s=\"";
                AppendInt(data, xf);
                data += '"';
            }
            if (cell.Text.empty()) {
                data += "/>";
                continue;
            }
            data += " t=\"inlineStr\"><" + p + "is><" + p + "t";
            if (NeedsPreserve(cell.Text))
                data += " xml:space=\"preserve\"";
            data += '>';
            AppendEscaped(data, cell.Text);
            data += "</" + p + "t></" + p + "is></" + p + "c>";
        }
        data += "</" + p + "row>";
    }
    data += "</" + p + "sheetData>";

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
    // The cell data last: it is by far the largest piece.
    const std::size_t at = xml.find("<kvMarkerSheetData");
    const std::size_t end = xml.find("/>", at);
    std::string out;
    out.reserve(xml.size() + data.size());
    out.append(xml, 0, at);
    out += data;
    out.append(xml, end + 2, std::string::npos);

    // Put the shell back as it was, for a later write of the same sheet.
    for (const char *name : {"kvMarkerDimension", "kvMarkerCols", "kvMarkerSheetData", "kvMarkerMergeCells"})
        if (pugi::xml_node n = root.child(name))
            root.remove_child(n);
    if (pugi::xml_node legacy = Child(root, "legacyDrawing"))
        root.remove_child(legacy);
    return out;
}
