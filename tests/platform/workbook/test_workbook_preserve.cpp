// Saving keeps every part the layer does not rewrite.
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

// Builds a three-sheet workbook in openpyxl, with a defined name and a custom part added
// afterwards. Only "Projekt" is rewritten, and every other part must then come back byte for byte;
// openpyxl then reads the saved file to confirm the page settings and header on "Projekt" and the
// other sheets' contents.
TEST(WorkbookPreserve, ForeignSheetsAndCustomPartsSurviveASave)
{
    const QString dir = wbtest::TempDir();
    const QString path = dir + QStringLiteral("/foreign.xlsx");
    wbtest::RunPython(QStringLiteral(R"(
import sys, openpyxl
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook()
a = wb.active
a.title = "Projekt"
a["A1"] = "ours"
b = wb.create_sheet("Fremd")
b["A1"] = "foreign"
b["B2"] = 3.25
b["C3"] = "=B2*2"
b.freeze_panes = "B2"
b.print_area = "A1:C3"
b.page_setup.orientation = "landscape"
c = wb.create_sheet("Auch fremd")
c["A1"] = "kept"
wb.defined_names.append(DefinedName("KV_Range", attr_text="Fremd!$A$1:$C$3"))
a.page_setup.orientation = "landscape"
a.print_options.gridLines = True
a.oddHeader.center.text = "Projektkopf"
wb.save(sys.argv[1])
print("{}")
)"),
                      {path});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto parts = wbtest::Parts(f.readAll().toStdString());
    // A custom part no layer knows of.
    parts["customXml/item1.xml"] = "<?xml version=\"1.0\"?><kv:anything xmlns:kv=\"urn:x\">\xC3\xA4</kv:anything>";
    const std::string original = wbtest::Package(parts);

    TXlsFile workbook;
    workbook.OpenFromBytes(original);
    workbook.SetActiveSheetByName("Projekt");
    TKVGridStore grid(2, 2);
    grid.SetCellsEx(0, 0, QStringLiteral("rewritten"));
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    const std::string saved = workbook.SaveToBytes();
    const auto after = wbtest::Parts(saved);

    // "Projekt" was created first, so it is sheet1.xml; apart from that sheet and styles.xml, each
    // part must still exist and be byte-identical.
    for (const auto &[name, data] : parts) {
        if (name == "xl/worksheets/sheet1.xml" || name == "xl/styles.xml")
            continue;   // the rewritten sheet and the style table it appended to
        ASSERT_TRUE(after.count(name)) << name << " was dropped";
        EXPECT_EQ(after.at(name), data) << name << " was changed";
    }

    const QString out = dir + QStringLiteral("/saved.xlsx");
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(saved.data(), qint64(saved.size()));
    o.close();
    // openpyxl reads the saved file without computing formulas, so C3 comes back as the formula
    // text.
    const QJsonObject r = wbtest::RunPython(QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
a, b, c = wb["Projekt"], wb["Fremd"], wb["Auch fremd"]
print(json.dumps({
  "a1": a["A1"].value, "orientation": a.page_setup.orientation, "gridlines": bool(a.print_options.gridLines),
  "header": a.oddHeader.center.text,
  "b": [b["A1"].value, b["B2"].value, b["C3"].value], "freeze": b.freeze_panes, "c": c["A1"].value,
  "names": sorted(d.name for d in wb.defined_names.definedName),
}))
)"),
                                             {out})
                              .object();
    // Page orientation, grid lines and the header were set by openpyxl, not by the export, so they
    // must survive the rewrite of "Projekt".
    EXPECT_EQ(r["a1"].toString(), "rewritten");
    EXPECT_EQ(r["orientation"].toString(), "landscape");
    EXPECT_TRUE(r["gridlines"].toBool());
    EXPECT_EQ(r["header"].toString(), "Projektkopf");
    EXPECT_EQ(wbtest::Json(r["b"]), wbtest::Json(QJsonArray({"foreign", 3.25, "=B2*2"})));
    EXPECT_EQ(r["freeze"].toString(), "B2");
    EXPECT_EQ(r["c"].toString(), "kept");
    EXPECT_EQ(wbtest::Json(r["names"]), wbtest::Json(QJsonArray({"KV_Range"})));
}

// A workbook written by this layer, then reopened and saved with no edit, must produce the same
// part map. Selecting a sheet, reading it and checking protection must not change it either.
TEST(WorkbookPreserve, SavingAnUntouchedWorkbookKeepsEveryPart)
{
    TXlsFile first("Eins");
    first.AddSheet("Zwei");
    TKVGridStore grid(3, 3);
    grid.SetComments(1, 1, QStringLiteral("note"));
    TAdvGridExcelExport(grid, first).ExportToActiveSheet();
    const std::string bytes = first.SaveToBytes();

    TXlsFile reopened;
    reopened.OpenFromBytes(bytes);
    // The compared maps hold both part names and part bytes.
    EXPECT_EQ(wbtest::Parts(reopened.SaveToBytes()), wbtest::Parts(bytes));
    // Selecting, reading and checking protection change nothing either.
    reopened.SetActiveSheetByName("Zwei");
    (void)reopened.ReadActiveSheet();
    (void)reopened.IsSheetProtected();
    EXPECT_EQ(wbtest::Parts(reopened.SaveToBytes()), wbtest::Parts(bytes));
}

#ifdef KV_XLSX_TOOL
#include <QJsonDocument>
#include <QProcess>

// Builds only when KV_XLSX_TOOL names the tool's executable. It checks that a round trip through
// the tool keeps a cell's text, fill and row outline, and that a missing input gives exit code 1
// with a reason.
TEST(WorkbookTool, DumpsAndRoundTripsAWorkbook)
{
    TKVGridStore grid(3, 3);
    grid.SetCellsEx(1, 1, QStringLiteral("Prüfung"));
    grid.SetColors(1, 1, clYellow);
    grid.AddNode(0, 3);
    TXlsFile workbook("Eins");
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    const QString dir = wbtest::TempDir();
    workbook.Save((dir + QStringLiteral("/in.xlsx")).toStdString());

    QProcess tool;
    tool.start(QStringLiteral(KV_XLSX_TOOL), {"roundtrip", dir + "/in.xlsx", dir + "/out.xlsx"});
    // Each run may take up to 60000 ms.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    tool.start(QStringLiteral(KV_XLSX_TOOL), {"dump", dir + "/out.xlsx"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
    // The dump prints JSON; the first entry in "sheets" is "Eins".
    const QJsonObject sheet = QJsonDocument::fromJson(tool.readAllStandardOutput()).object()["sheets"].toArray()[0].toObject();
    EXPECT_EQ(sheet["name"].toString(), "Eins");
    const QJsonObject row1 = sheet["rows"].toArray()[1].toObject();
    EXPECT_EQ(row1["outlineLevel"].toInt(), 1);
    const QJsonObject cell = row1["cells"].toArray()[1].toObject();
    EXPECT_EQ(cell["text"].toString(), QStringLiteral("Prüfung"));
    // A cell's "format" is an index into the sheet's "formats" array.
    EXPECT_EQ(sheet["formats"].toArray()[cell["format"].toInt()].toObject()["fill"].toString(), "#FFFF00");

    // A file that is no workbook: exit code 1 and the reason on stderr.
    tool.start(QStringLiteral(KV_XLSX_TOOL), {"dump", dir + "/in.xlsx.missing"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("cannot be opened"));
}
#endif
