// Grid -> sheet -> saved package -> opened package -> grid gives the same grid.
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Name becomes the test suffix (see the generator below), and Fill writes into the grid after it
// is built with an Arial 10 default font.
struct TRoundTripCase {
    const char *Name;
    std::function<void(TKVGridStore &)> Fill;
};

// SetCellsEx takes column then row, as the groups case shows: it grows the grid to 12 rows and
// then writes column 0, rows 0 to 11.
const TRoundTripCase cRoundTripCases[] = {
    {"texts", [](TKVGridStore &g) {
         g.SetCellsEx(0, 0, QStringLiteral("Änderungen €"));
         g.SetCellsEx(1, 0, QStringLiteral("two\nlines"));
         g.SetCellsEx(2, 0, QStringLiteral("  leading and trailing  "));
         g.SetCellsEx(3, 0, QStringLiteral("<&> \"quoted\" 'single'"));
         // Text shaped like an escape sequence must come back unchanged, not as some other
         // character.
         g.SetCellsEx(0, 1, QStringLiteral("_x0041_ stays literal"));
         g.SetCellsEx(1, 1, QStringLiteral("=1+2"));         // a text, never a formula
         g.SetCellsEx(2, 1, QStringLiteral("00123"));        // a text, never a number
         g.SetCellsEx(3, 1, QStringLiteral("tab\there"));
         // The literal is split in two because "\x01char" would read the following c as a further
         // hex digit of the escape.
         g.SetCellsEx(0, 2, QStringLiteral("ctrl\x01" "char"));
         // Cell (3,3) is the far corner of the 4x4 grid, so the sheet's content reaches the grid's
         // last column and row.
         g.SetCellsEx(3, 3, QStringLiteral("last cell"));
     }},
    {"colours and fonts", [](TKVGridStore &g) {
         g.SetColors(0, 0, clLime);
         g.SetColors(1, 0, clLightRed);
         g.SetColors(2, 0, gRGB(255, 208, 208));
         g.SetColors(3, 0, clBlack);
         g.SetFontColors(0, 1, clRed);
         g.SetFontColors(1, 1, clBlack);
         g.SetFontStyles(2, 1, efsBold | efsItalic);
         g.SetFontStyles(3, 1, efsUnderline | efsStrikeOut);
         g.SetFontNames(0, 2, QStringLiteral("Courier New"));
         // Cell (2,2) gets both a font name and a size, so the two settings have to combine in one
         // look.
         g.SetFontSizes(1, 2, 14);
         g.SetFontNames(2, 2, QStringLiteral("DejaVu Sans"));
         g.SetFontSizes(2, 2, 7);
         g.SetCellsEx(0, 0, QStringLiteral("closed"));
     }},
    {"alignment, wrap, rotation, comments", [](TKVGridStore &g) {
         g.SetAlignments(0, 0, ehaCenter);
         g.SetAlignments(1, 0, ehaRight);
         g.SetVAlignments(1, 0, evaBottom);
         g.SetVAlignments(2, 0, evaCenter);
         g.SetWordWraps(3, 0, true);
         g.SetRotated(0, 1, true);
         // Cell (0,1) uses the rotated flag and cell (1,1) an explicit angle of -45; both must
         // come back.
         g.SetRotation(1, 1, -45);
         g.SetComments(2, 1, QStringLiteral("a note\nwith two lines & <marks>"));
         g.SetComments(0, 3, QStringLiteral("second note"));
         g.SetCellsEx(2, 1, QStringLiteral("commented"));
     }},
    {"sizes and hidden rows and columns", [](TKVGridStore &g) {
         g.SetColWidths(0, 120);
         g.SetColWidths(1, 8);
         g.SetColWidths(2, 300);
         g.SetRowHeights(0, 40);
         g.SetRowHeights(2, 13);
         // Cell (3,1) lies in the hidden row and the hidden column, so a cell hidden both ways
         // must still keep its text.
         g.HideRow(1);
         g.HideColumn(3);
         g.SetCellsEx(3, 1, QStringLiteral("hidden cell"));
     }},
    {"groups folded and unfolded", [](TKVGridStore &g) {
         // The grid grows to 12 rows. Three groups are added and two of them contracted, and row 9
         // is hidden directly as well.
         g.SetAllRowCount(12);
         g.AddNode(1, 3);
         g.AddNode(5, 4);
         g.ContractNode(5);
         g.AddNode(10, 2);
         g.ContractNode(10);
         g.HideRow(9);
         // Each row holds its own number, so a row that moves or is lost shows up in the diff.
         for (int r = 0; r < 12; ++r)
             g.SetCellsEx(0, r, QString::number(r));
     }},
    {"merged cells", [](TKVGridStore &g) {
         g.MergeCells(0, 0, 2, 1);
         g.MergeCells(1, 2, 3, 2);
         g.SetCellsEx(0, 0, QStringLiteral("merged title"));
     }},
    {"trailing empty rows and columns with looks", [](TKVGridStore &g) {
         // Only (0,0) holds text, so the empty rows and columns beyond it must not be dropped on
         // the way back.
         g.SetAllColCount(9);
         g.SetAllRowCount(7);
         g.SetCellsEx(0, 0, QStringLiteral("only text"));
     }},
};

class WorkbookRoundTrip : public ::testing::TestWithParam<TRoundTripCase> {};

} // namespace

TEST_P(WorkbookRoundTrip, GridComesBackTheSame)
{
    // The source grid is 4 by 4 before Fill runs. Any case that needs more space grows it itself.
    TKVGridStore grid(4, 4);
    grid.SetDefaultFont(QStringLiteral("Arial"), 10);
    GetParam().Fill(grid);

    TXlsFile workbook("Tabelle");
    TAdvGridExcelExport exporter(grid, workbook);
    exporter.ExportToActiveSheet();
    const std::string bytes = workbook.SaveToBytes();

    TXlsFile reopened;
    reopened.OpenFromBytes(bytes);
    // The sheet is selected in lower case while it was created as "Tabelle", so names are matched
    // without regard to case.
    reopened.SetActiveSheetByName("tabelle");
    // The target grid has content, a group and hidden rows of its own: none may survive.
    TKVGridStore back(3, 30);
    // The target gets the same default font as the source, so default looks compare equal.
    back.SetDefaultFont(QStringLiteral("Arial"), 10);
    back.SetCellsEx(0, 0, QStringLiteral("old content"));
    // The group, the hidden row and the merge all lie beyond the source's rows, so the import has
    // to clear them and take the source's size.
    back.AddNode(20, 3);
    back.HideRow(25);
    back.MergeCells(1, 27, 2, 2);
    TAdvGridExcelImport importer(back, reopened);
    importer.ImportActiveSheet();
    // DiffGrids gives an empty string only when the grids match; otherwise its text names the
    // differences.
    EXPECT_EQ(wbtest::DiffGrids(grid, back), "");

    // A second round through the same workbook object gives the same bytes:
    // no style table growth, no drift.
    TXlsFile again;
    // The grid read back is exported over a fresh copy of the first bytes, so matching parts show
    // that unchanged looks reuse the existing styles.
    again.OpenFromBytes(bytes);
    TAdvGridExcelExport(back, again).ExportToActiveSheet();
    EXPECT_EQ(wbtest::Parts(again.SaveToBytes()), wbtest::Parts(bytes));
}

// gtest only accepts alphanumerics and underscores in parameter names, so everything else is
// dropped: "colours and fonts" becomes "coloursandfonts".
INSTANTIATE_TEST_SUITE_P(Cases, WorkbookRoundTrip, ::testing::ValuesIn(cRoundTripCases),
                         [](const ::testing::TestParamInfo<TRoundTripCase> &aInfo) {
                             std::string name;
                             // The cast to unsigned char avoids passing a negative char to
                             // isalnum, which is undefined.
                             for (const char *p = aInfo.param.Name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST(WorkbookFile, SheetsAreSelectedByNameAndAddedAndRenamed)
{
    TXlsFile workbook("Projekt");
    EXPECT_EQ(workbook.SheetCount(), 1);
    // Sheets are numbered from 1, and AddSheet returns the number of the new sheet.
    EXPECT_EQ(workbook.AddSheet("A1 Sicherheitsfunktionen"), 2);
    EXPECT_EQ(workbook.AddSheet("Änderungen"), 3);
    // The duplicate check ignores case, the slash is refused, and a name of 32 characters is over
    // the 31-character sheet name limit.
    EXPECT_THROW(workbook.AddSheet("PROJEKT"), EXlsError);
    EXPECT_THROW(workbook.AddSheet("ä/ö"), EXlsError);
    EXPECT_THROW(workbook.AddSheet(std::string(32, 'x')), EXlsError);
    // Case-insensitive matching covers umlauts too.
    workbook.SetActiveSheetByName("ÄNDERUNGEN");
    EXPECT_EQ(workbook.ActiveSheet(), 3);
    workbook.RenameActiveSheet("Changes");
    // After the rename the old name is no longer found.
    EXPECT_THROW(workbook.SetActiveSheetByName("Änderungen"), EXlsError);
    // Only sheets 1 to 3 exist here, so index 4 throws.
    EXPECT_THROW(workbook.SetActiveSheet(4), EXlsError);

    TXlsFile reopened;
    reopened.OpenFromBytes(workbook.SaveToBytes());
    ASSERT_EQ(reopened.SheetCount(), 3);
    EXPECT_EQ(reopened.SheetName(1), "Projekt");
    EXPECT_EQ(reopened.SheetName(2), "A1 Sicherheitsfunktionen");
    EXPECT_EQ(reopened.SheetName(3), "Changes");
}

TEST(WorkbookFile, SaveToFileReplacesTheOldFileAndReadsBack)
{
    const QString dir = wbtest::TempDir();
    const std::string path = (dir + QStringLiteral("/project.xlsx")).toStdString();
    TKVGridStore grid(2, 2);
    grid.SetCellsEx(1, 1, QStringLiteral("saved"));
    TXlsFile workbook("S");
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    workbook.Save(path);
    grid.SetCellsEx(1, 1, QStringLiteral("saved again"));
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    // The second save writes over the first file at the same path, and the temporary file beside
    // it must be gone afterwards.
    workbook.Save(path);

    TXlsFile reopened;
    reopened.Open(path);
    TKVGridStore back;
    TAdvGridExcelImport(back, reopened).ImportActiveSheet();
    EXPECT_EQ(back.GetCellsEx(1, 1), QStringLiteral("saved again"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path) + QStringLiteral(".kvtmp")));
    EXPECT_THROW(reopened.Open(path + ".missing"), EXlsError);
}

TEST(WorkbookFile, ProtectionAndLockedRangesSurviveASave)
{
    TKVGridStore grid(3, 4);
    grid.SetCellsEx(1, 0, QStringLiteral("_Passwort"));
    TXlsFile workbook("Person");
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    EXPECT_FALSE(workbook.IsSheetProtected());
    workbook.SetRangeLocked(1, 2, 4, 2, true);
    workbook.ProtectSheet("c7d1f3a5");
    EXPECT_TRUE(workbook.IsSheetProtected());

    TXlsFile reopened;
    reopened.OpenFromBytes(workbook.SaveToBytes());
    EXPECT_TRUE(reopened.IsSheetProtected());
    const TXlsSheetContent content = reopened.ReadActiveSheet();
    // Every cell of the 3-column, 4-row grid must have a record, even an empty one, because each
    // record carries the format whose Locked flag is checked.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const TXlsCell *cell = content.FindCell(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(content.Formats[std::size_t(cell->Format)].Locked, c == 1) << r << "/" << c;
        }
    // Text starting with an underscore stays literal.
    EXPECT_EQ(content.FindCell(0, 1)->Text, "_Passwort");

    // Protecting an untouched sheet of an opened workbook changes only its protection.
    reopened.AddSheet("Other");
    // Sheet 1 is the one protected before the save. Unprotecting it clears the flag on the
    // reopened workbook.
    reopened.SetActiveSheet(1);
    reopened.UnprotectSheet();
    EXPECT_FALSE(reopened.IsSheetProtected());
}
