// kv-xlsx dump FILE          every sheet's cells and properties as JSON
// kv-xlsx roundtrip IN OUT   imports each sheet into a grid and exports it back into OUT
#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// Converts the workbook's std::string text with fromStdString, which reads it as UTF-8.
QString Q(const std::string &aText) { return QString::fromStdString(aText); }

// An empty string when no colour is set; otherwise six zero-padded hex digits, upper-cased, for
// example RGB 0xC00000 gives "#C00000".
QString Hex(const TXlsColor &aColor)
{
    return aColor.None ? QString() : QStringLiteral("#%1").arg(aColor.RGB(), 6, 16, QLatin1Char('0')).toUpper();
}

// The font always carries its name and size; every other attribute is written only when set, so
// most formats stay short.
QJsonObject FormatJson(const TXlsCellFormat &aFormat)
{
    // Looked up by HAlign and VAlign, so HAlign must be 0 to 7 and VAlign 0 to 4, in the order of
    // these names.
    static const char *const h[] = {"general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
    static const char *const v[] = {"bottom", "top", "center", "justify", "distributed"};
    QJsonObject font{{"name", Q(aFormat.Font.Name)}, {"size", aFormat.Font.Size}};
    if (!aFormat.Font.Color.None) font["color"] = Hex(aFormat.Font.Color);
    if (aFormat.Font.Bold) font["bold"] = true;
    if (aFormat.Font.Italic) font["italic"] = true;
    if (aFormat.Font.Underline) font["underline"] = true;
    if (aFormat.Font.StrikeOut) font["strikeOut"] = true;
    QJsonObject o{{"font", font}, {"hAlign", h[aFormat.HAlign]}, {"vAlign", v[aFormat.VAlign]}, {"locked", aFormat.Locked}};
    if (!aFormat.Fill.None) o["fill"] = Hex(aFormat.Fill);
    if (aFormat.WrapText) o["wrap"] = true;
    if (aFormat.Rotation) o["rotation"] = aFormat.Rotation;
    // "General" is left out, like every other default.
    if (aFormat.NumberFormat != "General") o["numberFormat"] = Q(aFormat.NumberFormat);
    static const char *const sides[] = {"left", "top", "right", "bottom"};
    QJsonObject borders;
    // Borders 0 to 3 are left, top, right and bottom; edges with style exbNone are skipped, and
    // "borders" appears only if one edge is left.
    for (int e = 0; e < 4; ++e) {
        const TXlsBorderEdge &b = aFormat.Borders[std::size_t(e)];
        if (b.Style == exbNone) continue;
        QJsonObject edge{{"style", gXlsBorderStyleName(b.Style)}};
        if (!b.Color.None) edge["color"] = Hex(b.Color);
        borders[sides[e]] = edge;
    }
    if (!borders.isEmpty()) o["borders"] = borders;
    return o;
}

// Reads the active sheet's content once; UsedRange fills rows and cols.
QJsonObject SheetJson(const TXlsFile &aWorkbook)
{
    const TXlsSheetContent content = aWorkbook.ReadActiveSheet();
    int rows = 0, cols = 0;
    content.UsedRange(rows, cols);
    // Indexed by a cell's Kind; string cells write no kind at all.
    static const char *const kinds[] = {"string", "number", "boolean", "error", "formula"};
    QJsonObject sheet{{"name", Q(aWorkbook.ActiveSheetByName())}, {"protected", aWorkbook.IsSheetProtected()},
                      {"usedRows", rows}, {"usedColumns", cols}, {"defaultRowHeight", content.DefaultRowHeight},
                      {"defaultColumnWidth", content.DefaultColWidth}, {"summaryBelow", content.SummaryBelow},
                      {"summaryRight", content.SummaryRight}};
    QJsonArray formats;
    for (const TXlsCellFormat &f : content.Formats)
        formats.append(FormatJson(f));
    sheet["formats"] = formats;
    QJsonArray columns;
    for (const TXlsColumn &c : content.Columns) {
        QJsonObject o{{"first", c.First}, {"last", c.Last}};
        // Only positive widths and heights are written.
        if (c.Width > 0) o["width"] = c.Width;
        if (c.Hidden) o["hidden"] = true;
        if (c.OutlineLevel) o["outlineLevel"] = c.OutlineLevel;
        if (c.Collapsed) o["collapsed"] = true;
        columns.append(o);
    }
    sheet["columns"] = columns;
    QJsonArray rowArray;
    for (const TXlsRow &r : content.Rows) {
        QJsonObject o{{"row", r.Row}};
        if (r.Height > 0) o["height"] = r.Height;
        if (r.Hidden) o["hidden"] = true;
        if (r.OutlineLevel) o["outlineLevel"] = r.OutlineLevel;
        if (r.Collapsed) o["collapsed"] = true;
        QJsonArray cells;
        for (const TXlsCell &c : r.Cells) {
            QJsonObject cell{{"col", c.Col}, {"text", Q(c.Text)}, {"format", c.Format}};
            if (c.Kind != eckString) cell["kind"] = kinds[c.Kind];
            cells.append(cell);
        }
        o["cells"] = cells;
        rowArray.append(o);
    }
    sheet["rows"] = rowArray;
    QJsonArray merged;
    for (const TXlsRange &m : content.Merged)
        merged.append(QJsonArray{m.FirstRow, m.FirstCol, m.LastRow, m.LastCol});
    sheet["merged"] = merged;
    QJsonArray comments;
    for (const TXlsComment &c : content.Comments)
        comments.append(QJsonObject{{"row", c.Row}, {"col", c.Col}, {"author", Q(c.Author)}, {"text", Q(c.Text)}});
    sheet["comments"] = comments;
    return sheet;
}

// Exits with 2 on wrong use, apart from 1 for a failing workbook.
int Usage()
{
    std::cerr << "usage: kv-xlsx dump FILE\n"
                 "       kv-xlsx roundtrip IN OUT\n"
                 "dump prints every sheet's cells and properties as JSON; roundtrip imports each\n"
                 "sheet into a grid and exports it back, writing the workbook to OUT.\n";
    return 2;
}

} // namespace

// A known command with the wrong number of arguments falls through to Usage at the end.
int main(int argc, char **argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    try {
        if (command == "dump" && argc == 3) {
            TXlsFile workbook;
            workbook.Open(argv[2]);
            QJsonArray sheets;
            // Sheets are numbered 1 to SheetCount; SetActiveSheet must come first, because
            // SheetJson reads only the active sheet.
            for (int i = 1; i <= workbook.SheetCount(); ++i) {
                workbook.SetActiveSheet(i);
                sheets.append(SheetJson(workbook));
            }
            // The file name as given on the command line, with every sheet, indented and written
            // unchanged to stdout.
            const QByteArray json = QJsonDocument(QJsonObject{{"file", QString::fromLocal8Bit(argv[2])}, {"sheets", sheets}})
                                        .toJson(QJsonDocument::Indented);
            std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
            return 0;
        }
        if (command == "roundtrip" && argc == 4) {
            TXlsFile workbook;
            workbook.Open(argv[2]);
            // Each sheet goes into a new, empty grid and is exported back into the same workbook
            // object, so the one Save at the end writes every sheet; the grid size is reported on
            // stderr to keep stdout free.
            for (int i = 1; i <= workbook.SheetCount(); ++i) {
                workbook.SetActiveSheet(i);
                TKVGridStore grid;
                TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
                TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
                std::cerr << workbook.ActiveSheetByName() << ": " << grid.AllRowCount() << " rows x "
                          << grid.AllColCount() << " columns\n";
            }
            workbook.Save(argv[3]);
            return 0;
        }
    } catch (const EXlsError &e) {
        std::cerr << "kv-xlsx: " << e.what() << "\n";
        return 1;
    } catch (const std::exception &e) {
        std::cerr << "kv-xlsx: unexpected error: " << e.what() << "\n";
        return 1;
    }
    // Reached for an unknown command or a wrong number of arguments.
    return Usage();
}
