// A sheet's auto filter and sort written into a workbook in memory and read
// back: by our reader, by openpyxl, and after LibreOffice saved the file.
#include "WorkbookTestSupport.h"

#include "platform/workbook/KVXlsAutoFilter.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Sheet rows 5 (title) to 40, columns A to H: "L1".."L35" in A, "a", "b" or
// nothing in F.
constexpr int cTitle = 5;
// The data rows are 6 to 40, 35 in all, labelled L1 to L35 in column A.
constexpr int cLast = 40;
// Rows and columns are one-based here: rows 5 to 40 and columns 1 (A) to 8 (H), which gives the
// ref A5:H40.
const TXlsAutoFilterRange cRange{cTitle, cLast, 1, 8};

// The value cycles with the row number: row 6 gives "a", row 7 "b", row 8 nothing, and row 9 "a"
// again.
std::string ValueOfF(int aRow) { return aRow % 3 == 0 ? "a" : aRow % 3 == 1 ? "b" : ""; }

// The filtered sheet is added after "Daten", so it is the second sheet and its part is
// xl/worksheets/sheet2.xml. The inspection script and the edits below read that part.
std::unique_ptr<TXlsFile> MakeBook(const std::string &aSheet = "Log")
{
    auto book = std::make_unique<TXlsFile>("Daten");
    book->AddSheet(aSheet);
    TXlsSheetContent content;
    for (int r = cTitle; r <= cLast; ++r) {
        // RowAt takes a zero-based row index and cell columns are zero-based, so c == 5 is column
        // F.
        TXlsRow &row = content.RowAt(r - 1);
        for (int c = 0; c < 8; ++c) {
            std::string text = r == cTitle ? "T" + std::to_string(c)
                               : c == 0    ? "L" + std::to_string(r - cTitle)
                               : c == 5    ? ValueOfF(r)
                                           : "x";
            // Blank texts are left out rather than written as empty strings, so the blank rows of
            // F have no cell.
            if (!text.empty())
                row.Cells.push_back({c, 0, eckString, text});
        }
    }
    book->WriteActiveSheet(std::move(content));
    // Sheet 1 is made active at the end; the filter functions are given their sheet by name.
    book->SetActiveSheet(1);
    return book;
}

// Rows below the title hidden by a filter on column F accepting aValues.
std::vector<bool> Hidden(const std::vector<std::string> &aValues)
{
    // There is one entry per data row, and index i stands for sheet row cTitle + 1 + i. With
    // aValues {"a"}, row 6 is shown and rows 7 and 8 are hidden.
    std::vector<bool> hidden;
    for (int r = cTitle + 1; r <= cLast; ++r)
        hidden.push_back(std::find(aValues.begin(), aValues.end(), ValueOfF(r)) == aValues.end());
    return hidden;
}

// Each call goes through TempDir, so the file lands in a new folder and the folder of the previous
// Save is removed. Callers read a saved file before saving again.
QString Save(TXlsFile &aBook, const QString &aName = QStringLiteral("book.xlsx"))
{
    const QString file = wbtest::TempDir() + QLatin1Char('/') + aName;
    const std::string bytes = aBook.SaveToBytes();
    std::ofstream(file.toStdString(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

// The table starts after 0 columns and is 8 wide. Filter columns in the result count from the
// table's first column, zero-based, so 5 is F.
TXlsAutoFilterView ReadBack(const QString &aFile, const std::string &aSheet = "Log")
{
    TXlsFile book;
    book.Open(aFile.toStdString());
    return gXlsReadAutoFilter(book, aSheet, 0, 8);
}

// What openpyxl sees of the sheet's filter, sort and hidden rows, and the
// filter-range names of the workbook part.
const char *const cInspect = R"(
import json, re, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb[sys.argv[2]]
af = ws.auto_filter
cols = []
for fc in af.filterColumn:
    c = {"colId": fc.colId}
    if fc.filters is not None:
        c["blank"] = bool(fc.filters.blank)
        c["values"] = list(fc.filters.filter)
    if fc.customFilters is not None:
        c["and"] = bool(fc.customFilters._and)
        c["custom"] = [[f.operator, f.val] for f in fc.customFilters.customFilter]
    cols.append(c)
sort = None
if af.sortState is not None:
    sort = [af.sortState.ref] + [[s.ref, bool(s.descending)] for s in af.sortState.sortCondition]
hidden = [r for r in range(6, 41) if ws.row_dimensions[r].hidden]
xml = zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml").decode()
names = re.findall(r'<definedName[^>]*name="_xlnm._FilterDatabase"[^>]*>([^<]*)</definedName>', xml)
sheet = zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet2.xml").decode()
print(json.dumps({"ref": af.ref, "cols": cols, "sort": sort, "hidden": hidden, "names": names,
                  "filterMode": bool(ws.sheet_properties.filterMode),
                  "autoFilters": sheet.count("<autoFilter"), "sortStates": sheet.count("<sortState")}))
)";

struct TWriteCase {
    // Used as the test name and by PrintTo.
    const char *Name;
    // As the cases show, the view holds the filter columns, then whether a sort is written, the
    // sort's table column and whether it is descending.
    TXlsAutoFilterView View;
    std::vector<std::string> Shown;  // values of F whose rows stay visible
    const char *Expected;            // openpyxl's view of the filter columns and sort
};

// gtest prints a parameter through this overload, so failures show the case name instead of the
// struct's bytes.
void PrintTo(const TWriteCase &aCase, std::ostream *aOut) { *aOut << aCase.Name; }

class AutoFilterWrite : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(AutoFilterWrite, OpenpyxlSeesTheFilterAndOurReaderReadsItBack)
{
    const TWriteCase &c = GetParam();
    std::unique_ptr<TXlsFile> book = MakeBook();
    gXlsWriteAutoFilter(*book, "Log", cRange, c.View, Hidden(c.Shown));
    const QString file = Save(*book);
    const QJsonObject seen = wbtest::RunPython(QString::fromLatin1(cInspect), {file, QStringLiteral("Log")}).object();
    // The ref includes the title row, as given by cRange.
    EXPECT_EQ(seen["ref"].toString(), QStringLiteral("A5:H40"));
    // Json wraps its value in brackets, hence the added "[" and "]". Qt writes object keys in
    // sorted order, which is why the expected texts list their keys alphabetically.
    EXPECT_EQ(wbtest::Json(QJsonObject{{"cols", seen["cols"]}, {"sort", seen["sort"]}}), "[" + std::string(c.Expected) + "]");
    QJsonArray hidden;
    const std::vector<bool> expected = Hidden(c.Shown);
    // Turns the flags into the sheet row numbers the script lists; for example, i = 1 becomes row
    // 7.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i])
            hidden.append(int(i) + cTitle + 1);
    EXPECT_EQ(wbtest::Json(seen["hidden"]), wbtest::Json(hidden));
    // findall returns a list of matches, which Json wraps once more. Exactly one defined filter
    // name is expected, with the sheet quoted and the range absolute.
    EXPECT_EQ(wbtest::Json(seen["names"]), "[[\"'Log'!$A$5:$H$40\"]]");
    // Filter mode is expected only when the first filter column lies inside the eight table
    // columns, so it is false for NoFilter and ColumnOutOfRange.
    EXPECT_EQ(seen["filterMode"].toBool(), !c.View.Filters.empty() && c.View.Filters[0].Column < 8);
    // Filters on columns outside the table are not written.
    TXlsAutoFilterView written = c.View;
    // The expected read-back is the view without those columns; for ColumnOutOfRange this leaves
    // an empty filter list.
    std::erase_if(written.Filters, [](const TXlsFilterColumn &f) { return f.Column >= 8; });
    EXPECT_EQ(ReadBack(file), written);
}

// An empty string among the accepted values becomes the blank flag. An empty value list is written
// as an equal/notEqual custom pair on one value joined with "and", which no cell can satisfy. Sort
// refs start at row 6, below the title.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoFilterWrite,
    ::testing::Values(
        TWriteCase{"NoFilter", {}, {"a", "b", ""}, R"({"cols":[],"sort":null})"},
        TWriteCase{"BlanksOnly", {{{5, {""}}}, false, 0, false}, {""},
                   R"({"cols":[{"blank":true,"colId":5,"values":[]}],"sort":null})"},
        TWriteCase{"ValuesAndBlank", {{{5, {"", "a"}}}, true, 0, true}, {"", "a"},
                   R"({"cols":[{"blank":true,"colId":5,"values":["a"]}],"sort":["A6:H40",["A6:A40",true]]})"},
        TWriteCase{"AcceptNothing", {{{5, {}}}, true, 7, false}, {},
                   R"({"cols":[{"and":true,"colId":5,"custom":[["equal","KALVORA empty selection"],)"
                   R"(["notEqual","KALVORA empty selection"]]}],"sort":["A6:H40",["H6:H40",false]]})"},
        TWriteCase{"ColumnOutOfRange", {{{9, {"a"}}}, false, 0, false}, {"a", "b", ""},
                   R"({"cols":[],"sort":null})"}),
    [](const ::testing::TestParamInfo<TWriteCase> &aInfo) { return std::string(aInfo.param.Name); });

TEST(AutoFilter, ColumnLettersAndNumbers)
{
    // Letters are one-based: 26 is Z, 27 starts the two-letter names, 52 is AZ and 53 is BA.
    EXPECT_EQ(gXlsColumnLetters(1), "A");
    EXPECT_EQ(gXlsColumnLetters(26), "Z");
    EXPECT_EQ(gXlsColumnLetters(27), "AA");
    EXPECT_EQ(gXlsColumnLetters(52), "AZ");
    EXPECT_EQ(gXlsColumnLetters(53), "BA");
    // Only the first column of a reference counts: dollar signs are skipped and the part after a
    // colon is ignored.
    EXPECT_EQ(gXlsColumnNumber("$AB$7"), 28);
    EXPECT_EQ(gXlsColumnNumber("B3:I20"), 2);
    EXPECT_EQ(gXlsColumnNumber("$B$3"), 2);
    // The table starting in column AA: its columns are written from there.
    std::unique_ptr<TXlsFile> book = MakeBook();
    // Columns 27 to 34 are AA to AH, so filter and sort column 1 of this table is AB. The hidden
    // vector has one false entry for each of the 35 data rows.
    gXlsWriteAutoFilter(*book, "Log", {cTitle, cLast, 27, 34}, {{{1, {"x"}}}, true, 1, false},
                        std::vector<bool>(cLast - cTitle, false));
    const QString file = Save(*book);
    // The part comes from freshly saved bytes of the same book, not from the file on disk.
    const std::string sheet = wbtest::Parts(book->SaveToBytes()).at("xl/worksheets/sheet2.xml");
    EXPECT_NE(sheet.find("<autoFilter ref=\"AA5:AH40\">"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<sortCondition ref=\"AB6:AB40\""), std::string::npos);
    // Read as a table that starts after 26 hidden columns: AB is its column 1.
    TXlsFile again;
    again.Open(file.toStdString());
    // The third argument counts the columns before the table, so 26 makes column AB table column
    // 1.
    EXPECT_EQ(gXlsReadAutoFilter(again, "Log", 26, 8), (TXlsAutoFilterView{{{1, {"x"}}}, true, 1, false}));
    // As a table starting in A, AB lies outside its eight columns.
    EXPECT_EQ(gXlsReadAutoFilter(again, "Log", 0, 8), TXlsAutoFilterView());
}

TEST(AutoFilter, ApostropheInTheSheetNameAndTwoSavesInARow)
{
    std::unique_ptr<TXlsFile> book = MakeBook("O'Neil");
    // Writing twice must replace the filter rather than add to it; the script must then count
    // exactly one autoFilter and one sortState element.
    for (int i = 0; i < 2; ++i)
        gXlsWriteAutoFilter(*book, "O'Neil", cRange, {{{5, {"a"}}}, true, 2, false}, Hidden({"a"}));
    const QString file = Save(*book);
    const QJsonObject seen = wbtest::RunPython(QString::fromLatin1(cInspect), {file, QStringLiteral("O'Neil")}).object();
    // The apostrophe in the sheet name is doubled inside the quotes of the defined name.
    EXPECT_EQ(wbtest::Json(seen["names"]), "[[\"'O''Neil'!$A$5:$H$40\"]]");
    EXPECT_EQ(seen["autoFilters"].toInt(), 1);
    EXPECT_EQ(seen["sortStates"].toInt(), 1);
    // Once more after the file was read again.
    TXlsFile again;
    again.Open(file.toStdString());
    // This write has no sort, so the earlier sortState must disappear while the filter and the
    // name stay single.
    gXlsWriteAutoFilter(again, "O'Neil", cRange, {{{5, {"b"}}}, false, 0, false}, Hidden({"b"}));
    const QString second = Save(again, QStringLiteral("second.xlsx"));
    const QJsonObject seen2 = wbtest::RunPython(QString::fromLatin1(cInspect), {second, QStringLiteral("O'Neil")}).object();
    EXPECT_EQ(seen2["names"].toArray().size(), 1);
    EXPECT_EQ(seen2["autoFilters"].toInt(), 1);
    EXPECT_EQ(seen2["sortStates"].toInt(), 0);
    EXPECT_EQ(ReadBack(second, "O'Neil"), (TXlsAutoFilterView{{{5, {"b"}}}, false, 0, false}));
}

// A worksheet part edited as another program may have written it.
QString WithSheetXml(const std::function<void(std::string &aSheet, std::string &aRels)> &aEdit)
{
    // parts.at throws std::out_of_range if a part is absent, so both edited parts must exist in
    // the book saved here.
    std::unique_ptr<TXlsFile> book = MakeBook();
    std::map<std::string, std::string> parts = wbtest::Parts(book->SaveToBytes());
    aEdit(parts.at("xl/worksheets/sheet2.xml"), parts.at("xl/_rels/workbook.xml.rels"));
    const QString file = wbtest::TempDir() + QStringLiteral("/edited.xlsx");
    const std::string bytes = wbtest::Package(parts);
    std::ofstream(file.toStdString(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

// Inserts at the first match only. On a miss, ASSERT_NE records a fatal failure and returns from
// this helper alone, leaving aXml unchanged while the calling test goes on.
void InsertBefore(std::string &aXml, const std::string &aBefore, const std::string &aText)
{
    const std::size_t at = aXml.find(aBefore);
    ASSERT_NE(at, std::string::npos) << aXml;
    aXml.insert(at, aText);
}

TEST(AutoFilter, ForeignFiltersAndSortsAreReadAsTheyMean)
{
    // Custom filters other than the accept-nothing pair, and a column outside
    // the table, leave their columns unfiltered; a sort beside the auto
    // filter counts; "true" is true.
    const QString file = WithSheetXml([](std::string &aSheet, std::string &) {
        // Only column 3 holds the accept-nothing pair, equal and notEqual on the same value with
        // and="true", so only it reads as accepting nothing. Column 1's two values differ, column
        // 2 lacks "and", and column 12 lies outside the eight columns. Column 5's blank flag
        // becomes an empty string before "b". The descending sort on C is table column 2.
        InsertBefore(aSheet, "<pageMargins",
                     "<autoFilter ref=\"A5:H40\">"
                     "<filterColumn colId=\"1\"><customFilters and=\"1\"><customFilter operator=\"equal\" val=\"x\"/>"
                     "<customFilter operator=\"notEqual\" val=\"y\"/></customFilters></filterColumn>"
                     "<filterColumn colId=\"2\"><customFilters><customFilter operator=\"equal\" val=\"x\"/>"
                     "<customFilter operator=\"notEqual\" val=\"x\"/></customFilters></filterColumn>"
                     "<filterColumn colId=\"12\"><filters><filter val=\"a\"/></filters></filterColumn>"
                     "<filterColumn colId=\"3\"><customFilters and=\"true\"><customFilter operator=\"equal\" val=\"q\"/>"
                     "<customFilter operator=\"notEqual\" val=\"q\"/></customFilters></filterColumn>"
                     "<filterColumn colId=\"5\"><filters blank=\"true\"><filter val=\"b\"/></filters></filterColumn>"
                     "</autoFilter><sortState ref=\"A6:H40\"><sortCondition descending=\"true\" ref=\"$C$6:$C$40\"/></sortState>");
    });
    EXPECT_EQ(ReadBack(file), (TXlsAutoFilterView{{{3, {}}, {5, {"", "b"}}}, true, 2, true}));
}

TEST(AutoFilter, BothFormsOfTheWorksheetTargetAndMissingParts)
{
    // One target is absolute with a leading slash and one is relative with a detour through "..";
    // both must resolve to the same part.
    for (const char *target : {"/xl/worksheets/sheet2.xml", "worksheets/../worksheets/sheet2.xml"}) {
        SCOPED_TRACE(target);
        const QString file = WithSheetXml([&](std::string &, std::string &aRels) {
            const std::size_t at = aRels.find("worksheets/sheet2.xml");
            ASSERT_NE(at, std::string::npos);
            aRels.replace(at, std::strlen("worksheets/sheet2.xml"), target);
        });
        TXlsFile book;
        book.Open(file.toStdString());
        // The sheet is asked for as "log" while it is named "Log", so the name lookup must ignore
        // case.
        EXPECT_EQ(gXlsFindWorksheetPart(book, "log"), "xl/worksheets/sheet2.xml");
    }
    std::unique_ptr<TXlsFile> book = MakeBook();
    try {
        gXlsFindWorksheetPart(*book, "Protokoll");
        ADD_FAILURE() << "a sheet that is not there was found";
    } catch (const EXlsError &e) {
        EXPECT_STREQ(e.what(), "Protocol worksheet relationship is missing.");
    }
    // A range that does not fit changes nothing.
    const std::string before = book->SaveToBytes();
    // Three flags do not fit the 35 data rows, and a range holding only the title row has no data
    // rows. Both calls throw, and the saved bytes afterwards must equal those from before.
    EXPECT_THROW(gXlsWriteAutoFilter(*book, "Log", cRange, {}, std::vector<bool>(3)), EXlsError);
    EXPECT_THROW(gXlsWriteAutoFilter(*book, "Log", {5, 5, 1, 8}, {}, {}), EXlsError);
    EXPECT_EQ(book->SaveToBytes(), before);
}

// LibreOffice opens the file and saves it again: the view survives.
TEST(AutoFilter, ViewSurvivesALibreOfficeRoundTrip)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The test fails, rather than skips, when soffice is not on the PATH.
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice is not installed (Debian package libreoffice-calc-nogui)";
    std::unique_ptr<TXlsFile> book = MakeBook("O'Neil");
    const TXlsAutoFilterView view{{{5, {"", "a"}}}, true, 0, true};
    gXlsWriteAutoFilter(*book, "O'Neil", cRange, view, Hidden({"", "a"}));
    const QString file = Save(*book, QStringLiteral("roundtrip.xlsx"));
    // The profile folder gives LibreOffice its own user installation for this run. Both folders
    // are removed when the test ends.
    QTemporaryDir out, profile;
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                      QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), out.path(), file});
    // Waits up to 180000 ms, that is, three minutes.
    ASSERT_TRUE(p.waitForFinished(180000)) << "LibreOffice did not finish";
    // The conversion keeps the input's base name inside the output folder.
    const QString converted = out.filePath(QStringLiteral("roundtrip.xlsx"));
    ASSERT_TRUE(QFile::exists(converted)) << p.readAllStandardError().toStdString();
    TXlsFile again;
    again.Open(converted.toStdString());
    const TXlsAutoFilterView read = gXlsReadAutoFilter(again, "O'Neil", 0, 8);
    // After the round trip only the filter columns are compared.
    EXPECT_EQ(read.Filters, view.Filters);
    // The rows LibreOffice keeps hidden ("true" there) are those the filter hides.
    const QJsonObject seen = wbtest::RunPython(QString::fromLatin1(cInspect).replace(
                                                   QStringLiteral("xl/worksheets/sheet2.xml"),
                                                   QStringLiteral("xl/worksheets/sheet2.xml")),
                                               {converted, QStringLiteral("O'Neil")}).object();
    QJsonArray hidden;
    const std::vector<bool> expected = Hidden({"", "a"});
    // Uses the same numbering as the parameterized test: flag i stands for row i + 6.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i])
            hidden.append(int(i) + cTitle + 1);
    EXPECT_EQ(wbtest::Json(seen["hidden"]), wbtest::Json(hidden));
    // Written anew over what LibreOffice left: one filter, one name.
    gXlsWriteAutoFilter(again, "O'Neil", cRange, view, Hidden({"", "a"}));
    // The rewrite goes into a new temporary folder, and reading it back must give the same filter
    // columns.
    const QString rewritten = Save(again, QStringLiteral("rewritten.xlsx"));
    EXPECT_EQ(ReadBack(rewritten, "O'Neil").Filters, view.Filters);
}

} // namespace
