// Workbooks we write, read by openpyxl; workbooks openpyxl writes, read by us.
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

// The grid is exported and saved to a file, then an openpyxl script loads that file and prints one
// JSON object whose fields are checked below.
TEST(WorkbookInterop, OpenpyxlReadsWhatWeWrite)
{
    // The first coordinate is the column: the four texts set at (0..3, 0) come back as row 1,
    // columns A to D.
    TKVGridStore grid(4, 8);
    grid.SetDefaultFont(QStringLiteral("Arial"), 10);
    grid.SetCellsEx(0, 0, QStringLiteral("SF1"));
    grid.SetCellsEx(1, 0, QStringLiteral("Schutztür überwacht"));
    grid.SetCellsEx(2, 0, QStringLiteral("42"));
    grid.SetCellsEx(3, 0, QStringLiteral("=A1"));
    grid.SetColors(0, 0, clLime);
    grid.SetFontStyles(1, 0, efsBold | efsItalic);
    grid.SetFontColors(1, 0, clRed);
    grid.SetFontNames(1, 0, QStringLiteral("Courier New"));
    grid.SetFontSizes(1, 0, 14);
    // Column 2, row 2, spanning two columns and one row, which openpyxl reports as C3:D3.
    grid.MergeCells(2, 2, 2, 1);
    grid.HideRow(3);
    grid.HideColumn(2);
    // 120 pixels come back as about 16.43 characters, which fits (120 − 5) / 7; the 40-pixel row
    // comes back as 30 points.
    grid.SetColWidths(1, 120);
    grid.SetRowHeights(0, 40);
    // A node at row index 4 spanning 3 rows heads rows 5 to 7, so the members are rows 6 and 7.
    // The outline levels for rows 5 to 8 are therefore expected as 0, 1, 1, 0. Contracting it
    // hides both members.
    grid.AddNode(4, 3);
    grid.ContractNode(4);
    grid.SetComments(1, 0, QStringLiteral("checked"));

    TXlsFile workbook("Projekt");
    // The script reads the sheet named Person, so the export below must land on it.
    workbook.AddSheet("Person");
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    // The assertions expect column B locked for all eight rows and column A unlocked throughout.
    workbook.SetRangeLocked(1, 2, 8, 2, true);
    workbook.ProtectSheet("c7d1f3a5");
    const QString path = wbtest::TempDir() + QStringLiteral("/ours.xlsx");
    workbook.Save(path.toStdString());

    const QJsonObject r = wbtest::RunPython(QStringLiteral(R"(
import json, sys, openpyxl
from openpyxl.utils.protection import hash_password
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Person"]
def rgb(c):
    return c.rgb if c is not None and c.type == "rgb" else None
out = {
  "sheets": wb.sheetnames,
  "values": [[ws.cell(row=1, column=c).value for c in range(1, 5)]],
  "types": [ws.cell(row=1, column=c).data_type for c in range(1, 5)],
  "fill": ws["A1"].fill.fgColor.rgb if ws["A1"].fill.fill_type == "solid" else None,
  "nofill": ws["A2"].fill.fill_type,
  "bold": ws["B1"].font.b, "italic": ws["B1"].font.i, "fontname": ws["B1"].font.name,
  "fontsize": ws["B1"].font.sz, "fontcolor": rgb(ws["B1"].font.color),
  "merged": [str(m) for m in ws.merged_cells.ranges],
  "hiddenrow4": bool(ws.row_dimensions[4].hidden),
  "hiddencolC": bool(ws.column_dimensions["C"].hidden),
  "outline": [ws.row_dimensions[r].outline_level for r in range(5, 9)],
  "memberhidden": [bool(ws.row_dimensions[r].hidden) for r in range(6, 8)],
  "height1": ws.row_dimensions[1].height,
  "widthB": ws.column_dimensions["B"].width,
  "protected": bool(ws.protection.sheet),
  "password": ws.protection.password,
  "expected": hash_password("c7d1f3a5"),
  "lockedB": [ws.cell(row=r, column=2).protection.locked for r in range(1, 9)],
  "lockedA": [ws.cell(row=r, column=1).protection.locked for r in range(1, 9)],
  "comment": ws["B1"].comment.text if ws["B1"].comment else None,
}
print(json.dumps(out))
)"),
                                                 {path})
                              .object();
    // Stops here when the script printed no object, before the many field lookups below.
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(wbtest::Json(r["sheets"]), wbtest::Json(QJsonArray({"Projekt", "Person"})));
    EXPECT_EQ(wbtest::Json(r["values"].toArray()[0]), wbtest::Json(QJsonArray({"SF1", QStringLiteral("Schutztür überwacht"), "42", "=A1"})));
    // Every text is a string: "42" is not a number and "=A1" is not a formula.
    EXPECT_EQ(wbtest::Json(r["types"]), wbtest::Json(QJsonArray({"s", "s", "s", "s"})));
    EXPECT_EQ(r["fill"].toString(), "FF00FF00");
    // A2 had no colour set; openpyxl reports no fill type, which arrives as an empty string.
    EXPECT_EQ(r["nofill"].toString(), "");
    EXPECT_TRUE(r["bold"].toBool());
    EXPECT_TRUE(r["italic"].toBool());
    EXPECT_EQ(r["fontname"].toString(), "Courier New");
    EXPECT_EQ(r["fontsize"].toDouble(), 14.0);
    EXPECT_EQ(r["fontcolor"].toString(), "FFFF0000");
    EXPECT_EQ(wbtest::Json(r["merged"]), wbtest::Json(QJsonArray({"C3:D3"})));
    EXPECT_TRUE(r["hiddenrow4"].toBool());
    EXPECT_TRUE(r["hiddencolC"].toBool());
    EXPECT_EQ(wbtest::Json(r["outline"]), wbtest::Json(QJsonArray({0, 1, 1, 0})));
    EXPECT_EQ(wbtest::Json(r["memberhidden"]), wbtest::Json(QJsonArray({true, true})));
    EXPECT_DOUBLE_EQ(r["height1"].toDouble(), 30.0);
    EXPECT_NEAR(r["widthB"].toDouble(), 16.43, 0.01);
    EXPECT_TRUE(r["protected"].toBool());
    // Compared with openpyxl's own hash of the same password rather than with a fixed text.
    EXPECT_EQ(r["password"].toString(), r["expected"].toString());
    EXPECT_EQ(wbtest::Json(r["lockedB"]), wbtest::Json(QJsonArray({true, true, true, true, true, true, true, true})));
    EXPECT_EQ(wbtest::Json(r["lockedA"]), wbtest::Json(QJsonArray({false, false, false, false, false, false, false, false})));
    EXPECT_EQ(r["comment"].toString(), "checked");
}

// openpyxl writes values, number formats, fonts, fills, alignment, a merge, a link, a comment,
// hidden rows and columns, sizes and a folded row group. Its first sheet is then imported and
// checked cell by cell.
TEST(WorkbookInterop, WeReadWhatOpenpyxlWrites)
{
    const QString path = wbtest::TempDir() + QStringLiteral("/theirs.xlsx");
    wbtest::RunPython(QStringLiteral(R"(
import sys, datetime, openpyxl
from openpyxl.styles import Font, PatternFill, Alignment
from openpyxl.comments import Comment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Messwerte"
ws["A1"] = "Text"
ws["B1"] = 1234.5
ws["B1"].number_format = "#,##0.00"
ws["C1"] = datetime.datetime(2024, 3, 5, 14, 30)
ws["D1"] = True
ws["E1"] = 0.256
ws["E1"].number_format = "0.0%"
ws["F1"] = 7
ws["G1"] = datetime.date(2024, 12, 24)
ws["A2"] = "Rot fett"
ws["A2"].font = Font(name="Courier New", size=14, bold=True, color="FFFF0000", underline="single")
ws["B2"].fill = PatternFill("solid", fgColor="FFFFFF00")
ws["C2"] = "wrapped"
ws["C2"].alignment = Alignment(wrap_text=True, horizontal="center", vertical="top", text_rotation=90)
ws["D2"] = "=1+2"
ws["A3"] = "merged"
ws.merge_cells("A3:C4")
ws["A5"] = "link"
ws["A5"].hyperlink = "https://example.com"
ws["B5"].comment = Comment("their note", "openpyxl")
ws.row_dimensions[6].hidden = True
ws.column_dimensions["F"].hidden = True
ws.column_dimensions["B"].width = 20
ws.row_dimensions[2].height = 30
ws["A7"] = "head"
for r in range(8, 11):
    ws.cell(row=r, column=1, value="member %d" % r)
ws.row_dimensions.group(8, 10, outline_level=1, hidden=True)
ws["A12"] = "last"
wb.create_sheet("Zweite")["A1"] = "other"
wb.save(sys.argv[1])
print("{}")
)"),
                      {path});

    TXlsFile workbook;
    workbook.Open(path.toStdString());
    ASSERT_EQ(workbook.SheetCount(), 2);
    EXPECT_EQ(workbook.SheetName(2), "Zweite");
    workbook.SetActiveSheetByName("Messwerte");
    TKVGridStore grid;
    TAdvGridExcelImport(grid, workbook).ImportActiveSheet();

    // Row 12 holds the last text and column G the last value, giving 12 rows by 7 columns.
    EXPECT_EQ(grid.AllRowCount(), 12);
    EXPECT_EQ(grid.AllColCount(), 7);
    const struct {
        int Col, Row;
        const char *Text;
    } texts[] = {{0, 0, "Text"}, {1, 0, "1,234.50"}, {2, 0, "2024-03-05 14:30:00"}, {3, 0, "TRUE"},
                 {4, 0, "25.6%"}, {5, 0, "7"}, {6, 0, "2024-12-24"}, {0, 1, "Rot fett"},
                 {3, 1, ""} /* a formula without a stored result shows nothing */, {0, 2, "merged"}, {0, 4, "link"}, {0, 11, "last"}};
    for (const auto &t : texts)
        EXPECT_EQ(grid.GetCellsEx(t.Col, t.Row).toStdString(), t.Text) << t.Col << "/" << t.Row;

    // A2 is column 0, row 1 in the grid. The font was bold and underlined but not italic, hence
    // efsBold | efsUnderline.
    EXPECT_EQ(grid.FontNames(0, 1), QStringLiteral("Courier New"));
    EXPECT_EQ(grid.FontSizes(0, 1), 14);
    EXPECT_EQ(grid.FontStyles(0, 1), efsBold | efsUnderline);
    EXPECT_EQ(grid.FontColors(0, 1), clRed);
    EXPECT_EQ(grid.Colors(1, 1), clYellow);
    // The fill was set on B2 only, so A2 must stay clNone.
    EXPECT_EQ(grid.Colors(0, 1), clNone);
    EXPECT_TRUE(grid.WordWraps(2, 1));
    EXPECT_EQ(grid.Alignments(2, 1), ehaCenter);
    EXPECT_EQ(grid.VAlignments(2, 1), evaTop);
    EXPECT_EQ(grid.Rotation(2, 1), 90);
    EXPECT_EQ(grid.Comments(1, 4), QStringLiteral("their note"));
    // A3 is the top-left cell of A3:C4. Asking from the inner cell B4 still returns the whole
    // merge: column 0, row 2, three columns wide and two rows high.
    EXPECT_TRUE(grid.IsBaseCell(0, 2));
    EXPECT_EQ(grid.CellSpan(1, 3), (TGridMerge{0, 2, 3, 2}));
    // Row 6 and column F are both index 5; column E, next to it, stays visible.
    EXPECT_TRUE(grid.IsHiddenRow(5));
    EXPECT_TRUE(grid.IsHiddenColumn(5));
    EXPECT_FALSE(grid.IsHiddenColumn(4));
    // 20 characters become 145 pixels (20 × 7 + 5), and 30 points become 40 pixels.
    EXPECT_EQ(grid.SavedColWidth(1), 145);
    EXPECT_EQ(grid.SavedRowHeight(1), 40);
    // The outlined rows 8..10 form a folded group headed by row 7.
    EXPECT_TRUE(grid.IsNode(6));
    // The span counts the head row 7 plus the three member rows 8 to 10.
    EXPECT_EQ(grid.GetNodeSpan(6), 4);
    EXPECT_TRUE(grid.GetNodeState(6));
    // Folded members are suppressed by the node rather than hidden, so a later expansion can show
    // them.
    EXPECT_TRUE(grid.IsSuppressedRow(8));
    EXPECT_FALSE(grid.IsHiddenRow(8));

    // A loadable table reports its locked cells (the spreadsheet default).
    TKVGridStore loadable;
    TImportOptions options = TImportOptions::LoadableTable();
    int locked = 0;
    // Called once per locked cell. openpyxl marks every cell locked, so all 12 × 7 cells of the
    // used range are reported.
    options.OnLockedCell = [&](int, int) { ++locked; };
    TAdvGridExcelImport importer(loadable, workbook);
    importer.Options = options;
    importer.ImportActiveSheet();
    EXPECT_EQ(locked, 12 * 7);
}
