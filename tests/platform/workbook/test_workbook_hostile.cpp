// Workbooks built to exhaust memory or time: small on disk, each is refused
// with a message naming its part, or read soundly, within a fixed bound of
// memory and time. Each runs in a child process whose address space may
// grow by the bound only, so an allocation past it fails there.
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int cRefused = 10;      // EXlsLimitError naming the expected part
constexpr int cDamaged = 11;      // EXlsError
constexpr int cRead = 12;         // read, imported and saved
constexpr int cOutOfMemory = 13;  // past the bound
constexpr int cWrongPart = 14;    // refused, but naming another part

constexpr std::size_t cMiB = std::size_t(1) << 20;

struct TBoundedRun {
    int Code = -1;
    double Seconds = 0;
};

// Runs aBody in a child process whose address space may grow by aMiB.
TBoundedRun RunBounded(const std::function<int()> &aBody, std::size_t aMiB)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(aMiB * cMiB);
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        int code;
        try {
            code = aBody();
        } catch (const std::bad_alloc &) {
            code = cOutOfMemory;
        } catch (...) {
            code = cDamaged;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    TBoundedRun run;
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return run;
}

const char *const cNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The parts of a workbook with the given sheets (worksheet elements' content),
// shared strings and styles when not empty.
std::map<std::string, std::string> Workbook(const std::vector<std::string> &aSheets, const std::string &aShared = {},
                                            const std::string &aStyles = {})
{
    std::map<std::string, std::string> parts;
    parts["[Content_Types].xml"] =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    parts["_rels/.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    std::string sheets, rels;
    for (std::size_t i = 1; i <= aSheets.size(); ++i) {
        const std::string n = std::to_string(i);
        sheets += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts["xl/worksheets/sheet" + n + ".xml"] =
            std::string("<?xml version=\"1.0\"?><worksheet ") + cNs + ">" + aSheets[i - 1] + "</worksheet>";
    }
    if (!aShared.empty()) {
        rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts["xl/sharedStrings.xml"] = std::string("<?xml version=\"1.0\"?><sst ") + cNs + ">" + aShared + "</sst>";
    }
    if (!aStyles.empty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/styles\" Target=\"styles.xml\"/>";
        parts["xl/styles.xml"] = std::string("<?xml version=\"1.0\"?><styleSheet ") + cNs + ">" + aStyles + "</styleSheet>";
    }
    parts["xl/workbook.xml"] = std::string("<?xml version=\"1.0\"?><workbook ") + cNs + "><sheets>" + sheets
                               + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        + rels + "</Relationships>";
    return parts;
}

std::string Repeat(const std::string &aText, std::size_t aTimes)
{
    std::string out;
    out.reserve(aText.size() * aTimes);
    for (std::size_t i = 0; i < aTimes; ++i)
        out += aText;
    return out;
}

// Sets the inflated size the local and central headers of aName declare.
std::string DeclareSize(std::string aPackage, const std::string &aName, std::uint32_t aSize)
{
    for (std::size_t at = aPackage.find(aName); at != std::string::npos; at = aPackage.find(aName, at + 1)) {
        std::size_t field = 0;
        if (at >= 30 && aPackage.compare(at - 30, 4, "PK\x03\x04") == 0)
            field = at - 30 + 22;
        else if (at >= 46 && aPackage.compare(at - 46, 4, "PK\x01\x02") == 0)
            field = at - 46 + 24;
        else
            continue;
        for (int b = 0; b < 4; ++b)
            aPackage[field + std::size_t(b)] = char((aSize >> (8 * b)) & 0xFF);
    }
    return aPackage;
}

// Opens aBytes, imports every sheet into a grid kept open (as the project
// keeps its tables) and saves: cRead, or how it was refused.
int OpenImportSave(const std::string &aBytes, const std::string &aPart, const TImportOptions &aOptions = {})
{
    try {
        TXlsFile workbook;
        workbook.OpenFromBytes(aBytes);
        std::vector<std::unique_ptr<TKVGridStore>> grids;
        for (int i = 1; i <= workbook.SheetCount(); ++i) {
            workbook.SetActiveSheet(i);
            grids.push_back(std::make_unique<TKVGridStore>());
            TAdvGridExcelImport import(*grids.back(), workbook);
            import.Options = aOptions;
            import.ImportActiveSheet();
        }
        (void)workbook.SaveToBytes();
        return cRead;
    } catch (const EXlsLimitError &e) {
        return e.Part() == aPart && std::string(e.what()).find(aPart) != std::string::npos ? cRefused : cWrongPart;
    } catch (const EXlsError &) {
        return cDamaged;
    }
}

struct THostileCase {
    const char *Name;
    std::function<std::string()> Bytes;
    const char *Part;        // the part a refusal names
    int Expected;
    std::size_t MiB = 96;    // memory bound
    TImportOptions Options = {};
    // Time bound, generous for a loaded machine: before, these took from
    // half a minute to forever.
    double Seconds = 15;
};

const std::string cCell = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row></sheetData>";

const THostileCase cHostileCases[] = {
    {"shared strings that inflate far beyond their compressed size",
     [] {
         return wbtest::Package(Workbook({"<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>"},
                                         Repeat("<si><t>" + std::string(1000, 'x') + "</t></si>", 40000)));
     },
     "xl/sharedStrings.xml", cRefused},
    {"a part that declares 512 MiB in a few bytes",
     [] { return DeclareSize(wbtest::Package(Workbook({cCell})), "xl/worksheets/sheet1.xml", 512u << 20); },
     "xl/worksheets/sheet1.xml", cRefused, 32},
    {"a part that declares less than it inflates to",
     [] {
         const auto parts = Workbook({cCell + std::string(8 << 20, ' ')});
         return DeclareSize(wbtest::Package(parts), "xl/worksheets/sheet1.xml", 1000);
     },
     "", cDamaged, 32},
    {"three large parts nothing refers to are never inflated",
     [] {
         auto parts = Workbook({cCell});
         for (const char *name : {"custom/a.xml", "custom/b.xml", "custom/c.xml"})
             parts[name] = "<x>" + std::string(30 << 20, 'y') + "</x>";
         return wbtest::Package(parts);
     },
     "", cRead, 48},
    {"more cell formats than spreadsheet programs have",
     [] {
         std::string xfs;
         for (int i = 0; i < 70000; ++i)
             xfs += "<xf numFmtId=\"" + std::to_string(i % 50) + "\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
         return wbtest::Package(Workbook({cCell}, {}, "<cellXfs>" + xfs + "</cellXfs>"));
     },
     "xl/styles.xml", cRefused},
    // A million cells each: four sheets fill the workbook's budget.
    {"a huge merged range in each of 14 sheets (project tables)",
     [] { return wbtest::Package(Workbook(std::vector<std::string>(14, "<sheetData/><mergeCells><mergeCell ref=\"A1:J100000\"/></mergeCells>"))); },
     "xl/worksheets/sheet5.xml", cRefused, 96},
    {"a huge merged range in each of 14 sheets (loadable tables)",
     [] { return wbtest::Package(Workbook(std::vector<std::string>(14, "<sheetData/><mergeCells><mergeCell ref=\"A1:J100000\"/></mergeCells>"))); },
     "xl/worksheets/sheet5.xml", cRefused, 320, TImportOptions::LoadableTable()},
};

void PrintTo(const THostileCase &aCase, std::ostream *aOut) { *aOut << aCase.Name; }

class WorkbookHostile : public ::testing::TestWithParam<THostileCase> {};

} // namespace

TEST_P(WorkbookHostile, IsRefusedOrReadWithinItsBound)
{
    const THostileCase &c = GetParam();
    const std::string bytes = c.Bytes();
    EXPECT_LT(bytes.size(), 3 * cMiB);
    const TBoundedRun run = RunBounded([&] { return OpenImportSave(bytes, c.Part, c.Options); }, c.MiB);
    EXPECT_EQ(run.Code, c.Expected) << "10 refused, 11 damaged, 12 read, 13 out of memory, 14 another part";
    EXPECT_LT(run.Seconds, c.Seconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkbookHostile, ::testing::ValuesIn(cHostileCases),
                         [](const ::testing::TestParamInfo<THostileCase> &aInfo) {
                             std::string name;
                             for (const char *p = aInfo.param.Name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// The workbook's cell budget is shared by its sheets: one sheet may use it
// all, but then no other sheet may add to it; a sheet read again is not
// counted twice.
TEST(WorkbookHostileBudget, TheCellBudgetIsTheWorkbooksNotEachSheets)
{
    TXlsLimits limits;
    limits.MaxCells = 1000;
    const std::string bytes = wbtest::Package(Workbook(
        {"<sheetData/><mergeCells><mergeCell ref=\"A1:J60\"/></mergeCells>",
         "<sheetData/><mergeCells><mergeCell ref=\"A1:J30\"/></mergeCells>",
         "<sheetData/><mergeCells><mergeCell ref=\"A1:J50\"/></mergeCells>"}));
    TXlsFile workbook;
    workbook.OpenFromBytes(bytes, limits);
    auto import = [&](int aSheet) {
        workbook.SetActiveSheet(aSheet);
        TKVGridStore grid;
        TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
        return grid.AllRowCount() * grid.AllColCount();
    };
    EXPECT_EQ(import(1), 600);
    EXPECT_EQ(import(1), 600);
    EXPECT_EQ(import(2), 300);
    try {
        import(3);
        ADD_FAILURE() << "the third sheet went over the budget unnoticed";
    } catch (const EXlsLimitError &e) {
        EXPECT_EQ(e.Part(), "xl/worksheets/sheet3.xml");
    }
}

namespace {

// Median seconds of three runs of aBody.
double Median(const std::function<void()> &aBody)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        aBody();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// Seconds to open and import the only sheet of aBytes into aGrid.
double ImportTime(const std::string &aBytes, TKVGridStore &aGrid)
{
    return Median([&] {
        TXlsFile workbook;
        workbook.OpenFromBytes(aBytes);
        TAdvGridExcelImport(aGrid, workbook).ImportActiveSheet();
    });
}

} // namespace

// Hyperlinks in descending row order cost what ascending ones cost; before,
// each one inserted its row at the front of the rows read so far.
TEST(WorkbookHostileTime, HyperlinksInAnyOrderAreReadInLinearTime)
{
    const int n = 50000;
    std::string ascending, descending;
    for (int r = 1; r <= n; ++r) {
        ascending += "<hyperlink ref=\"A" + std::to_string(r) + "\" display=\"L" + std::to_string(r) + "\"/>";
        descending += "<hyperlink ref=\"A" + std::to_string(n + 1 - r) + "\" display=\"L" + std::to_string(n + 1 - r) + "\"/>";
    }
    TKVGridStore up, down;
    const double linear = ImportTime(wbtest::Package(Workbook({"<sheetData/><hyperlinks>" + ascending + "</hyperlinks>"})), up);
    const double reversed = ImportTime(wbtest::Package(Workbook({"<sheetData/><hyperlinks>" + descending + "</hyperlinks>"})), down);
    EXPECT_LT(reversed, 3 * linear + 0.05) << reversed << " s against " << linear << " s";
    ASSERT_EQ(down.AllRowCount(), n);
    EXPECT_EQ(down.GetCellsEx(0, 0), QStringLiteral("L1"));
    EXPECT_EQ(down.GetCellsEx(0, n - 1), QStringLiteral("L") + QString::number(n));
}

// Many merged ranges are checked against each other in one sweep; before,
// each one was checked against all earlier ones.
TEST(WorkbookHostileTime, MergedRangesAreAddedInNearLinearTime)
{
    auto merges = [](int aCount) {
        std::string m;
        for (int r = 1; r <= aCount; ++r)
            m += "<mergeCell ref=\"A" + std::to_string(r) + ":B" + std::to_string(r) + "\"/>";
        return wbtest::Package(Workbook({"<sheetData/><mergeCells>" + m + "</mergeCells>"}));
    };
    TKVGridStore small, large;
    const double linear = ImportTime(merges(10000), small);
    const double four = ImportTime(merges(40000), large);
    EXPECT_LT(four, 8 * linear + 0.05) << four << " s against " << linear << " s";
    ASSERT_EQ(large.Merges().size(), 40000u);
    EXPECT_EQ(large.CellSpan(1, 39999), (TGridMerge{0, 39999, 2, 1}));

    // An overlap among them is still found, and nothing is merged then.
    TKVGridStore grid(4, 4);
    EXPECT_THROW(grid.MergeCells(std::vector<TGridMerge>{{0, 0, 2, 2}, {3, 0, 1, 2}, {1, 1, 3, 1}}), EKVGridError);
    EXPECT_TRUE(grid.Merges().empty());
}

// A number format of 100,000 placeholders shows what a spreadsheet program
// shows (a code holds 255 characters at most), as fast as a plain format.
TEST(WorkbookHostileTime, ANumberFormatWithManyPlaceholdersIsCapped)
{
    auto sheet = [](const std::string &aCode) {
        std::string rows;
        for (int r = 1; r <= 200; ++r)
            rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" s=\"1\"><v>1.5</v></c></row>";
        return wbtest::Package(Workbook({"<sheetData>" + rows + "</sheetData>"}, {},
                                        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" + aCode + "\"/></numFmts>"
                                        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>"));
    };
    TKVGridStore plain, many;
    const double linear = ImportTime(sheet("0"), plain);
    const double capped = ImportTime(sheet(std::string(100000, '0')), many);
    EXPECT_LT(capped, 5 * linear + 0.05) << capped << " s against " << linear << " s";
    EXPECT_EQ(plain.GetCellsEx(0, 199), QStringLiteral("2"));
    EXPECT_EQ(many.GetCellsEx(0, 199), QString(254, QLatin1Char('0')) + QLatin1Char('2'));
}

// Entries whose names lead out of the package's folder are left out on
// reading with their names noted, and a save writes none of them.
TEST(WorkbookHostileNames, EntriesLeavingTheFolderAreDroppedAndNeverWritten)
{
    auto parts = Workbook({cCell});
    // Written under harmless names of the same length, renamed in the bytes.
    const std::pair<std::string, std::string> renames[] = {
        {"xx/evil.txt", "../evil.txt"}, {"_abs.txt", "/abs.txt"}, {"a/xx/xx/b.txt", "a/../../b.txt"},
        {"C_/win.txt", "C:/win.txt"}, {"x\\xx\\c.txt", "x\\..\\c.txt"}};
    for (const auto &r : renames)
        parts[r.first] = "planted";
    parts["docs/./kept.txt"] = "kept";
    std::string bytes = wbtest::Package(parts);
    for (const auto &r : renames)
        for (std::size_t at = bytes.find(r.first); at != std::string::npos; at = bytes.find(r.first, at + 1))
            bytes.replace(at, r.first.size(), r.second);

    TXlsFile workbook;
    workbook.OpenFromBytes(bytes);
    std::vector<std::string> dropped = workbook.DroppedParts();
    std::sort(dropped.begin(), dropped.end());
    EXPECT_EQ(dropped, (std::vector<std::string>{"../evil.txt", "/abs.txt", "C:/win.txt", "a/../../b.txt", "x\\..\\c.txt"}));
    TKVGridStore grid;
    TAdvGridExcelImport(grid, workbook).ImportActiveSheet();
    EXPECT_EQ(grid.GetCellsEx(0, 0), QStringLiteral("a"));

    const std::string saved = workbook.SaveToBytes();
    for (const auto &r : renames)
        EXPECT_EQ(saved.find(r.second), std::string::npos) << r.second;
    const auto kept = wbtest::Parts(saved);
    EXPECT_EQ(kept.at("docs/./kept.txt"), "kept");
    for (const auto &[name, data] : parts)
        if (data != "planted")
            EXPECT_EQ(kept.count(name), 1u) << name;
}
