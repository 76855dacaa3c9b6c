// Damaged packages end in EXlsError with a clear message, never in a crash or hang.
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A sound two-sheet workbook to damage.
std::map<std::string, std::string> SoundParts()
{
    // The text and the note give the exported sheet cells and a comment, parts that several cases
    // below damage or remove.
    TXlsFile workbook("Eins");
    workbook.AddSheet("Zwei");
    TKVGridStore grid(3, 3);
    grid.SetCellsEx(0, 0, QStringLiteral("x"));
    grid.SetComments(1, 1, QStringLiteral("note"));
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    return wbtest::Parts(workbook.SaveToBytes());
}

std::string Replace(std::string aText, const std::string &aFrom, const std::string &aTo)
{
    // Only the first occurrence is replaced. A miss is a non-fatal failure naming the searched
    // text and returns the text unchanged, so a damage that no longer matches the sound book shows
    // up instead of passing silently.
    const std::size_t at = aText.find(aFrom);
    EXPECT_NE(at, std::string::npos) << aFrom;
    if (at != std::string::npos)
        aText.replace(at, aFrom.size(), aTo);
    return aText;
}

// Opens and imports every sheet; returns the error text, or "" when all went through.
std::string OpenAndImport(const std::string &aBytes, const TXlsLimits &aLimits = {})
{
    // Only EXlsError is caught. Any other exception escapes and fails the test, which separates a
    // crash from a clear error here.
    try {
        TXlsFile workbook;
        workbook.OpenFromBytes(aBytes, aLimits);
        // Sheets are numbered from 1, and each is imported into its own fresh grid.
        for (int i = 1; i <= workbook.SheetCount(); ++i) {
            workbook.SetActiveSheet(i);
            TKVGridStore grid;
            TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
        }
        return {};
    } catch (const EXlsError &e) {
        return e.what();
    }
}

struct TBadCase {
    const char *Name;
    // Built only when a test runs, not when the table is set up.
    std::function<std::string()> Bytes;
    // The text the error must contain. Alternatives are separated by '|', and an empty text
    // accepts any error.
    const char *MessagePart;
    TXlsLimits Limits = {};
};

std::string WithPart(const char *aPart, const std::function<std::string(std::string)> &aChange)
{
    auto parts = SoundParts();
    // operator[] inserts an empty part when aPart is absent, so the change then starts from "".
    parts[aPart] = aChange(parts[aPart]);
    return wbtest::Package(parts);
}

std::string WithoutPart(const char *aPart)
{
    auto parts = SoundParts();
    parts.erase(aPart);
    return wbtest::Package(parts);
}

const char *cSheet1 = "xl/worksheets/sheet2.xml";   // "Zwei", written by the export

TXlsLimits SmallParts()
{
    TXlsLimits limits;
    // 1 << 20 is 1048576 bytes per entry. The inflate-bomb case appends 3 << 20 spaces to the
    // styles part, three times that limit.
    limits.MaxEntrySize = 1 << 20;
    return limits;
}

const TBadCase cBadCases[] = {
    {"empty file", [] { return std::string(); }, "not a workbook package"},
    {"not a zip", [] { return std::string("This is a text file, not a workbook at all.\n", 44); }, "not a valid workbook package"},
    {"truncated zip", [] { const std::string b = wbtest::Package(SoundParts()); return b.substr(0, b.size() / 2); }, "not a valid workbook package"},
    {"damaged entry", [] {
         std::string b = wbtest::Package(SoundParts());
         // XORs bytes 200 to 259, stopping early in a shorter package. The expected message is
         // empty, so any EXlsError counts.
         for (std::size_t i = 200; i < 260 && i < b.size(); ++i) b[i] = char(b[i] ^ 0x5A);
         return b; }, ""},
    {"no content types", [] { return WithoutPart("[Content_Types].xml"); }, "content types"},
    {"no root relationships", [] { return WithoutPart("_rels/.rels"); }, "relationships"},
    {"no workbook part", [] { return WithoutPart("xl/workbook.xml"); }, "workbook part"},
    {"malformed workbook", [] { return WithPart("xl/workbook.xml", [](std::string s) { return s.substr(0, s.size() - 20); }); }, "not well-formed"},
    {"workbook without sheet list", [] { return WithPart("xl/workbook.xml", [](std::string s) { return Replace(Replace(s, "<sheets>", "<sheetz>"), "</sheets>", "</sheetz>"); }); }, "no worksheet list"},
    {"missing sheet part", [] { return WithoutPart(cSheet1); }, "is missing"},
    {"malformed sheet", [] { return WithPart(cSheet1, [](std::string s) { return Replace(s, "</sheetData>", "</sheetDatum>"); }); }, "not well-formed"},
    {"missing styles part", [] { return WithoutPart("xl/styles.xml"); }, "styles part"},
    {"malformed styles", [] { return WithPart("xl/styles.xml", [](std::string s) { return s.substr(0, 120); }); }, "not well-formed"},
    {"missing comments part", [] { return WithoutPart("xl/comments2.xml"); }, "comments part"},
    {"sheet relationship to nowhere", [] { return WithPart("xl/workbook.xml", [](std::string s) { return Replace(s, "r:id=\"rId2\"", "r:id=\"rId99\""); }); }, "has no part"},
    {"duplicate sheet names", [] { return WithPart("xl/workbook.xml", [](std::string s) { return Replace(s, "name=\"Zwei\"", "name=\"EINS\""); }); }, "two sheets named"},
    {"shared string out of range", [] { return WithPart(cSheet1, [](std::string s) {
         // The book stores this cell's text inline; the edit turns it into a shared-string
         // reference to index 7.
         return Replace(s, "t=\"inlineStr\"><is><t>x</t></is>", "t=\"s\"><v>7</v>"); }); }, "shared string"},
    {"cell beyond the sheet", [] { return WithPart(cSheet1, [](std::string s) { return Replace(s, "r=\"A1\"", "r=\"XFE1\""); }); }, "cell reference"},
    {"sheet truncated inside a row", [] { return WithPart(cSheet1, [](std::string s) {
         // Cuts the part 40 characters after the start of row 2, leaving an open row element.
         return s.substr(0, s.find("<row r=\"2\"") + 40); }); }, "ends inside"},
    {"row index going backwards", [] { return WithPart(cSheet1, [](std::string s) {
         // Row 3 is renamed to row 1, so it comes after row 2 with a lower number.
         return Replace(s, "<row r=\"3\"", "<row r=\"1\""); }); }, "after row"},
    {"cell row beyond the sheet", [] { return WithPart(cSheet1, [](std::string s) { return Replace(s, "r=\"A1\"", "r=\"A1048577\""); }); }, "cell reference"},
    {"row beyond the sheet", [] { return WithPart(cSheet1, [](std::string s) { return Replace(s, "<row r=\"1\"", "<row r=\"1048577\""); }); }, "out of range"},
    {"huge used range", [] { return WithPart(cSheet1, [](std::string s) {
         // Adds a cell in the last row and column, XFD1048576, so the used range spans the whole
         // sheet.
         return Replace(s, "</sheetData>", "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>far</t></is></c></row></sheetData>"); }); }, "workbook's budget"},
    {"deep nesting", [] { return WithPart(cSheet1, [](std::string s) {
         std::string deep;
         // The 100000 opening tags are never closed. Either the parser or the depth limit may stop
         // first, so the case accepts either message.
         for (int i = 0; i < 100000; ++i) deep += "<x>";
         return Replace(s, "<sheetData>", deep + "<sheetData>"); }); }, "not well-formed|too deeply"},
    {"deep but well-formed nesting", [] { return WithPart(cSheet1, [](std::string s) {
         std::string open, close;
         // 5000 balanced pairs keep the XML well-formed, so the expected error is the depth limit.
         for (int i = 0; i < 5000; ++i) { open += "<x>"; close += "</x>"; }
         return Replace(s, "<sheetData>", open + close + "<sheetData>"); }); }, "too deeply"},
    {"inflate bomb", [] { return WithPart("xl/styles.xml", [](std::string s) { return s + std::string(3 << 20, ' '); }); },
     "inflates to more than", SmallParts()},
};

class WorkbookBadInput : public ::testing::TestWithParam<TBadCase> {};

} // namespace

TEST_P(WorkbookBadInput, EndsInAClearError)
{
    // The damaged bytes are produced here, once per test.
    const std::string message = OpenAndImport(GetParam().Bytes(), GetParam().Limits);
    // Here, "accepted" means no EXlsError came.
    ASSERT_FALSE(message.empty()) << "accepted";
    const std::string expected = GetParam().MessagePart;
    if (expected.empty())
        return;
    bool found = false;
    std::size_t start = 0;
    // Splits at each '|' and accepts a match on any part; "not well-formed|too deeply" gives two
    // alternatives. An empty part, such as one after a trailing bar, matches every message.
    while (start <= expected.size()) {
        const std::size_t bar = expected.find('|', start);
        const std::string alt = expected.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        found = found || message.find(alt) != std::string::npos;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    EXPECT_TRUE(found) << message;
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbookBadInput, ::testing::ValuesIn(cBadCases),
                         [](const ::testing::TestParamInfo<TBadCase> &aInfo) {
                             // gtest allows only letters, digits and underscores in test names, so
                             // other characters are dropped: "empty file" becomes "emptyfile".
                             std::string name;
                             for (const char *p = aInfo.param.Name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST(WorkbookBadInputState, AFailedOpenKeepsThePreviousWorkbook)
{
    TXlsFile workbook("Bleibt");
    // The failed open must leave the one-sheet book named "Bleibt" in place and still able to
    // save.
    EXPECT_THROW(workbook.OpenFromBytes("garbage garbage garbage garbage"), EXlsError);
    EXPECT_EQ(workbook.SheetCount(), 1);
    EXPECT_EQ(workbook.SheetName(1), "Bleibt");
    EXPECT_NO_THROW((void)workbook.SaveToBytes());
}

TEST(WorkbookBadInputState, ADamagedSheetLeavesTheGridAsItWas)
{
    // The open at the start of each loop must succeed, because these damages are met only during
    // import.
    const std::string damaged[] = {
        WithPart(cSheet1, [](std::string s) { return s.substr(0, s.find("<row r=\"2\"") + 40); }),
        WithPart(cSheet1, [](std::string s) { return Replace(s, "<row r=\"3\"", "<row r=\"2\""); }),
        WithPart(cSheet1, [](std::string s) { return Replace(s, "r=\"A1\"", "r=\"XFE1\""); }),
    };
    for (const std::string &bytes : damaged) {
        TKVGridStore grid(2, 2);
        grid.SetCellsEx(1, 1, QStringLiteral("kept"));
        grid.AddNode(0, 2);
        // A snapshot of the whole grid, including the node added above, to compare after the
        // failed import.
        const QByteArray image = grid.SaveToBinary();
        TXlsFile workbook;
        workbook.OpenFromBytes(bytes);
        workbook.SetActiveSheetByName("Zwei");
        EXPECT_THROW(TAdvGridExcelImport(grid, workbook).ImportActiveSheet(), EXlsError);
        // The failed import must leave the grid byte for byte as it was.
        EXPECT_EQ(grid.SaveToBinary(), image);
        EXPECT_EQ(grid.GetCellsEx(1, 1), QStringLiteral("kept"));
    }
}

TEST(WorkbookBadInputState, TheSoundWorkbookItselfOpens)
{
    // The undamaged book imports without error, so each case above fails because of its own
    // damage.
    EXPECT_EQ(OpenAndImport(wbtest::Package(SoundParts())), "");
}
