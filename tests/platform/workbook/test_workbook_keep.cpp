// What a spreadsheet user adds to a sheet (borders, locked cells, column
// groups, comment authors, row groups with their summary below) survives an
// import into the grid and the export back, as openpyxl reads it.
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"
#include "tests/support/KVTestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Everything the test compares, as openpyxl sees it in the file argv[1]:
// borders, locks, column outlines, comments, row outlines and the summary side.
const char *const cReport = R"(
import sys, json, openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb[sys.argv[2]]
def edge(s):
    return [s.style, s.color.rgb if s is not None and s.color is not None else None] if s is not None and s.style else None
cells = {}
for row in ws.iter_rows(min_row=1, max_row=9, max_col=6):
    for c in row:
        b = c.border
        cells[c.coordinate] = {"text": c.value, "locked": c.protection.locked,
                               "border": [edge(b.left), edge(b.top), edge(b.right), edge(b.bottom)]}
cols = {}
for d in ws.column_dimensions.values():
    if d.min is None:
        continue
    for i in range(d.min, d.max + 1):
        if d.outline_level or d.hidden or d.collapsed:
            cols[get_column_letter(i)] = [d.outline_level, bool(d.hidden), bool(d.collapsed)]
rows = {str(i): [d.outline_level, bool(d.hidden), bool(d.collapsed)]
        for i, d in ws.row_dimensions.items() if d.outline_level or d.hidden or d.collapsed}
comments = {c.coordinate: [c.comment.text, c.comment.author] for row in ws.iter_rows() for c in row if c.comment}
outline = ws.sheet_properties.outlinePr
print(json.dumps({"cells": cells, "cols": cols, "rows": rows, "comments": comments,
                  "protected": bool(ws.protection.sheet),
                  "summaryBelow": True if outline is None or outline.summaryBelow is None else bool(outline.summaryBelow)},
                 sort_keys=True))
)";

// Runs cReport on the file aPath for the sheet aSheet. The script prints with sorted keys, so
// reports of two files compare as text.
QJsonObject Report(const QString &aPath, const QString &aSheet)
{
    return wbtest::RunPython(QString::fromUtf8(cReport), {aPath, aSheet}).object();
}

// Import into a grid with the project-table options and export back, as the
// table engine does when it opens and saves a project.
void RoundTrip(const QString &aIn, const QString &aOut, const QString &aSheet)
{
    // Opens the workbook, selects the sheet by name, imports it and exports the grid back onto the
    // same active sheet. The result is saved to aOut, leaving aIn untouched.
    TXlsFile workbook;
    workbook.Open(aIn.toStdString());
    workbook.SetActiveSheetByName(aSheet.toStdString());
    TKVGridStore grid;
    TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    workbook.Save(aOut.toStdString());
}

// The JSON text written in the test, in the form wbtest::Json gives.
std::string Expected(const char *aJson)
{
    // Parses the literal and rewrites it through wbtest::Json, so it compares with a report in the
    // same form whatever key order the literal uses.
    return wbtest::Json(QJsonDocument::fromJson(QByteArray(aJson)).object());
}

} // namespace

// The fixture fills 9 rows by 6 columns with unlocked text, then locks A1 and E2 and protects the
// sheet. It adds borders on B2, C3 and D4, a folded column group with its summary column, a
// comment with an author, and folded rows 3 to 5 with summary row 6 below.
TEST(WorkbookKeeps, WhatASpreadsheetUserAddedSurvivesImportAndExport)
{
    const QString dir = wbtest::TempDir();
    const QString in = dir + QStringLiteral("/formatted.xlsx"), out = dir + QStringLiteral("/saved.xlsx");
    wbtest::RunPython(QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import Border, Side, Protection
from openpyxl.comments import Comment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Formatiert"
for r in range(1, 10):
    for c in range(1, 7):
        ws.cell(row=r, column=c, value="r%dc%d" % (r, c)).protection = Protection(locked=False)
thin = Side(style="thin", color="FF000000")
ws["B2"].border = Border(left=thin, top=thin, right=thin, bottom=thin)
ws["C3"].border = Border(bottom=Side(style="medium", color="FFFF0000"))
ws["D4"].border = Border(left=Side(style="double", color="FF0000FF"), top=Side(style="dashed", color="FF00FF00"),
                         right=Side(style="thick", color="FF123456"), bottom=Side(style="dotted", color="FF654321"))
ws["A1"].protection = Protection(locked=True)
ws["E2"].protection = Protection(locked=True)
ws.protection.sheet = True
# Columns C:D grouped and folded; the summary column E carries the collapsed mark.
ws.column_dimensions.group("C", "D", outline_level=1, hidden=True)
ws.column_dimensions["E"].collapsed = True
ws["B5"].comment = Comment("geprueft", "Erika Muster")
# Rows 3..5 grouped and folded with their summary row 6 below them.
for r in (3, 4, 5):
    ws.row_dimensions[r].outline_level = 1
    ws.row_dimensions[r].hidden = True
ws.row_dimensions[6].collapsed = True
wb.save(sys.argv[1])
print("{}")
)"),
                      {in});
    const QJsonObject before = Report(in, QStringLiteral("Formatiert"));
    // The fixture holds what it is meant to hold.
    ASSERT_EQ(wbtest::Json(before["cols"]), Expected(R"({"C":[1,true,false],"D":[1,true,false],"E":[0,false,true]})"));
    ASSERT_EQ(wbtest::Json(before["rows"]),
              Expected(R"({"3":[1,true,false],"4":[1,true,false],"5":[1,true,false],"6":[0,false,true]})"));

    // The round trip is the one under test; everything after compares its output with the
    // fixture's report.
    RoundTrip(in, out, QStringLiteral("Formatiert"));
    const QJsonObject after = Report(out, QStringLiteral("Formatiert"));
    // Compared key by key so a failure names the part that changed; the cells are compared one by
    // one below.
    for (const char *key : {"cols", "rows", "comments", "protected", "summaryBelow"})
        EXPECT_EQ(wbtest::Json(after[key]), wbtest::Json(before[key])) << key;
    const QJsonObject cellsBefore = before["cells"].toObject(), cellsAfter = after["cells"].toObject();
    // The report always covers rows 1 to 9 and columns A to F, 54 cells, so a size mismatch means
    // the report itself went wrong.
    ASSERT_EQ(cellsAfter.size(), cellsBefore.size());
    for (auto it = cellsBefore.begin(); it != cellsBefore.end(); ++it)
        EXPECT_EQ(wbtest::Json(cellsAfter[it.key()]), wbtest::Json(it.value())) << it.key().toStdString();
    // Spot checks that the comparison is about something.
    EXPECT_EQ(wbtest::Json(cellsAfter["D4"].toObject()["border"]),
              wbtest::Json(QJsonDocument::fromJson(
                               R"([["double","FF0000FF"],["dashed","FF00FF00"],["thick","FF123456"],["dotted","FF654321"]])")
                               .array()));
    // E2 was locked by the fixture and E3 was not, so lock flags must travel per cell rather than
    // as one sheet setting.
    EXPECT_TRUE(cellsAfter["E2"].toObject()["locked"].toBool());
    EXPECT_FALSE(cellsAfter["E3"].toObject()["locked"].toBool());
    EXPECT_EQ(wbtest::Json(after["comments"]), Expected(R"({"B5":["geprueft","Erika Muster"]})"));
}

// A grid is built directly, exported, saved to bytes and read into a second grid. This checks the
// grid's own view of what it imports, without openpyxl.
TEST(WorkbookKeeps, TheGridHoldsWhatItImported)
{
    // Borders, lock, author and groups as the grid itself shows them.
    TKVGridStore grid(6, 8);
    TGridCellLook look;
    look.FBorders[ebeBottom] = {ebsMedium, clRed};
    // This border has no colour; it must come back as clNone rather than be given one.
    look.FBorders[ebeLeft] = {ebsThin, clNone};
    look.FComment = QStringLiteral("note");
    look.FCommentAuthor = QStringLiteral("Max");
    look.FLocked = true;
    grid.SetCellLook(1, 1, look);
    grid.SetCellsEx(0, 7, QStringLiteral("end"));
    grid.AddColGroup(1, 4);
    // The second group lies inside the first and is collapsed. Both come back in the order added,
    // the first with the collapsed flag false.
    grid.AddColGroup(2, 2, true);
    // A node at row 2 spanning 3 rows, folded; the span, head and state are checked after the
    // reread.
    grid.AddNode(2, 3);
    grid.SetNodeState(2, true);
    grid.SetSummaryRowsBelow(true);
    TXlsFile workbook("S");
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    TXlsFile reread;
    reread.OpenFromBytes(workbook.SaveToBytes());
    TKVGridStore back;
    TAdvGridExcelImport(back, reread).ImportActiveSheet();

    const TGridCellLook &got = back.CellLook(1, 1);
    EXPECT_EQ(got.FBorders[ebeBottom], (TGridBorder{ebsMedium, clRed}));
    EXPECT_EQ(got.FBorders[ebeLeft], (TGridBorder{ebsThin, clNone}));
    // An edge never set reads back as ebsNone.
    EXPECT_EQ(got.FBorders[ebeTop].FStyle, ebsNone);
    EXPECT_EQ(got.FCommentAuthor, QStringLiteral("Max"));
    EXPECT_TRUE(got.FLocked);
    // Cell (0,0) got no look and must come back unlocked, so export writes the unlocked state for
    // it instead of the spreadsheet default.
    EXPECT_FALSE(back.CellLook(0, 0).FLocked);
    EXPECT_EQ(back.ColGroups(), (std::vector<TGridColGroup>{{1, 4, false}, {2, 2, true}}));
    EXPECT_TRUE(back.SummaryRowsBelow());
    EXPECT_TRUE(back.IsNode(2));
    EXPECT_EQ(back.GetNodeSpan(2), 3);
    EXPECT_TRUE(back.GetNodeState(2));
}

// The installed template's team sheet must keep its protection and exactly the same set of locked
// cells after one import and export.
TEST(WorkbookKeeps, ThePersonsSheetOfTheTemplateKeepsItsLockedTitleCells)
{
    // The template is looked up in the installed program folder; the test stops with its path when
    // the file is missing.
    const QString tmpl = QDir(kvtest::InstalledProgramDir()).filePath(QStringLiteral("KALVORA_Template.xlsx"));
    ASSERT_TRUE(QFile::exists(tmpl)) << tmpl.toStdString();
    const QString sheet = QStringLiteral("Project team");
    const char *const locks = R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
print(json.dumps({"protected": bool(ws.protection.sheet),
                  "locked": sorted(c.coordinate for row in ws.iter_rows() for c in row if c.protection.locked)}))
)";
    const QJsonObject before = wbtest::RunPython(QString::fromUtf8(locks), {tmpl, sheet}).object();
    // Both preconditions keep the final comparison meaningful: an unprotected sheet or an empty
    // lock list would pass trivially.
    ASSERT_TRUE(before["protected"].toBool());
    ASSERT_FALSE(before["locked"].toArray().isEmpty());

    const QString out = wbtest::TempDir() + QStringLiteral("/saved_template.xlsx");
    RoundTrip(tmpl, out, sheet);
    const QJsonObject after = wbtest::RunPython(QString::fromUtf8(locks), {out, sheet}).object();
    EXPECT_TRUE(after["protected"].toBool());
    // The script sorts the coordinates, so cell iteration order cannot cause a mismatch.
    EXPECT_EQ(wbtest::Json(after["locked"]), wbtest::Json(before["locked"]));
}
