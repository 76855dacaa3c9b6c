// A foreign worksheet imported as a loadable table: its pictures arrive in the
// grid at their anchor cells, its locked cells arrive read-only, and a damaged
// drawing ends in a clear error. The workbook is written by openpyxl.
#include "platform/grid/TKVGridView.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVXlsFile.h"
#include "tests/platform/workbook/WorkbookTestSupport.h"

#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The sheet "Fremd": texts in A1, C3 and H5, B2 and D4 unlocked, a red 40 x 30
// picture anchored in C3 (one-cell anchor) and a blue one spanning E2 (+2/+3
// pixels) to G4 (+10/+5 pixels) (two-cell anchor); a second sheet "Projekt".
// Also the media bytes as stored in the package.
struct TForeign {
    // The complete .xlsx package as openpyxl saved it; the tests open, edit and repackage these
    // bytes.
    std::string Bytes;
    // PNG bytes read straight from the package's media parts image1 and image2, so an imported
    // picture's data can be compared byte for byte.
    QByteArray Red;
    QByteArray Blue;
};

// The workbook is built once, through a function-local static, so every test in the process shares
// the same package and the Python script runs a single time.
const TForeign &Foreign()
{
    static const TForeign foreign = [] {
        const QString path = wbtest::TempDir() + QStringLiteral("/fremd.xlsx");
        // The script gets the path as sys.argv[1], saves the workbook there, and prints a JSON
        // object holding both media parts in base64, which is read back here as an object.
        const QJsonObject media = wbtest::RunPython(QStringLiteral(R"(
import base64, io, json, sys, zipfile, openpyxl
from openpyxl.drawing.image import Image
from openpyxl.drawing.spreadsheet_drawing import AnchorMarker, TwoCellAnchor
from openpyxl.styles import Protection
from PIL import Image as PILImage
def png(colour, size):
    data = io.BytesIO()
    PILImage.new("RGB", size, colour).save(data, "PNG")
    data.seek(0)
    return Image(data)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Fremd"
ws["A1"] = "Titel"
ws["B2"] = "frei"
ws["B2"].protection = Protection(locked=False)
ws["C3"] = "gesperrt"
ws["D4"].protection = Protection(locked=False)
ws["H5"] = "rechts unten"
red = png((255, 0, 0), (40, 30))
ws.add_image(red, "C3")
blue = png((0, 0, 255), (8, 8))
emu = 9525
blue.anchor = TwoCellAnchor(_from=AnchorMarker(col=4, row=1, colOff=2 * emu, rowOff=3 * emu),
                            to=AnchorMarker(col=6, row=3, colOff=10 * emu, rowOff=5 * emu))
ws.add_image(blue)
wb.create_sheet("Projekt")["A1"] = "eigen"
wb.save(sys.argv[1])
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({"red": base64.b64encode(z.read("xl/media/image1.png")).decode(),
                  "blue": base64.b64encode(z.read("xl/media/image2.png")).decode()}))
)"),
                                                    {path})
                                      .object();
        // EXPECT_TRUE is used here, not ASSERT_TRUE, because gtest's ASSERT macros only work in
        // functions returning void, and this lambda returns a value; if the open fails, the bytes
        // stay empty and the later tests fail.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Base64 text is plain ASCII, so toLatin1 gives the exact bytes to decode.
        return TForeign{bytes.toStdString(), QByteArray::fromBase64(media["red"].toString().toLatin1()),
                        QByteArray::fromBase64(media["blue"].toString().toLatin1())};
    }();
    return foreign;
}

// Opens the bytes under the given limits, selects the sheet "Fremd" and imports it; an EXlsError
// from opening or importing goes to the caller, which the damaged-drawing test relies on.
void Import(const std::string &aBytes, TKVGridStore &aGrid, const TImportOptions &aOptions,
            const TXlsLimits &aLimits = {})
{
    TXlsFile workbook;
    workbook.OpenFromBytes(aBytes, aLimits);
    workbook.SetActiveSheetByName("Fremd");
    TAdvGridExcelImport importer(aGrid, workbook);
    importer.Options = aOptions;
    importer.ImportActiveSheet();
}

} // namespace

// Imports "Fremd" as a loadable table and checks the grid size, both pictures' anchors, sizes and
// bytes, the read-only flags, and that all of these survive the grid's binary round trip.
TEST(WorkbookPictures, ALoadableTableBringsItsPicturesAndLockedCells)
{
    TKVGridStore grid;
    TImportOptions options = TImportOptions::LoadableTable();
    int lockedReported = 0;
    // The callback gets (column, row) with zero-based indices; it must never fire for the unlocked
    // B2 (1/1) or D4 (3/3).
    options.OnLockedCell = [&](int aCol, int aRow) {
        ++lockedReported;
        EXPECT_FALSE((aCol == 1 && aRow == 1) || (aCol == 3 && aRow == 3)) << aCol << "/" << aRow;
    };
    Import(Foreign().Bytes, grid, options);

    // H5 is the farthest text cell (column 7, row 4), which gives 5 rows and 8 columns.
    ASSERT_EQ(grid.AllRowCount(), 5);
    ASSERT_EQ(grid.AllColCount(), 8);
    // C3 holds "gesperrt"; GetCellsEx takes column then row.
    EXPECT_EQ(grid.GetCellsEx(2, 2), QStringLiteral("gesperrt"));

    // In the drawing's order (openpyxl writes the two-cell anchor first).
    ASSERT_EQ(grid.Pictures().size(), 2u);
    // The red picture is at index 1 because the grid keeps the drawing's order.
    const TGridPicture &red = grid.Pictures()[1];
    EXPECT_EQ(QPoint(red.Col, red.Row), QPoint(2, 2));
    // A one-cell anchor has no offset, and its size is the image's own 40 x 30 pixels.
    EXPECT_EQ(QPoint(red.OffsetX, red.OffsetY), QPoint(0, 0));
    EXPECT_EQ(QSize(red.Width, red.Height), QSize(40, 30));
    EXPECT_EQ(red.Format, QStringLiteral("png"));
    EXPECT_EQ(red.Data, Foreign().Red);
    // Decoding the stored bytes and finding red at (5, 5) shows that Data is a usable PNG, not
    // just bytes that happen to match.
    EXPECT_EQ(QImage::fromData(red.Data).pixelColor(5, 5), QColor(Qt::red));
    const TGridPicture &blue = grid.Pictures()[0];
    // E2 is column 4, row 1; openpyxl wrote the offsets as 2 x 9525 and 3 x 9525 EMU, which arrive
    // as 2 and 3 pixels.
    EXPECT_EQ(QPoint(blue.Col, blue.Row), QPoint(4, 1));
    EXPECT_EQ(QPoint(blue.OffsetX, blue.OffsetY), QPoint(2, 3));
    // Two-cell anchor: from E2 + (2, 3) to G4 + (10, 5), measured in the grid's sizes.
    const int colsEF = grid.SavedColWidth(4) + grid.SavedColWidth(5);
    // The picture ends 10 pixels into column G, so its width covers E and F whole, minus the start
    // offset, plus the end offset. For two 64-pixel columns that is 64 + 64 + 10 - 2 = 136.
    const int rows23 = grid.SavedRowHeight(1) + grid.SavedRowHeight(2);
    EXPECT_EQ(QSize(blue.Width, blue.Height), QSize(colsEF + 10 - 2, rows23 + 5 - 3));
    EXPECT_EQ(blue.Data, Foreign().Blue);

    // Locked (the default) cells are read-only, the unlocked ones not; every
    // read-only cell was also reported.
    int readOnly = 0;
    // All 40 cells are checked, so the count must come to 38 read-only cells.
    for (int r = 0; r < grid.AllRowCount(); ++r)
        for (int c = 0; c < grid.AllColCount(); ++c) {
            const bool unlocked = (c == 1 && r == 1) || (c == 3 && r == 3);
            EXPECT_EQ(grid.IsReadOnly(c, r), !unlocked) << c << "/" << r;
            readOnly += grid.IsReadOnly(c, r) ? 1 : 0;
        }
    EXPECT_EQ(readOnly, 5 * 8 - 2);
    // The callback fired once per read-only cell.
    EXPECT_EQ(lockedReported, readOnly);

    // The grid's binary image keeps both.
    TKVGridStore copy;
    // Pictures and read-only flags must both survive SaveToBinary and LoadFromBinary.
    copy.LoadFromBinary(grid.SaveToBinary());
    EXPECT_EQ(copy.Pictures(), grid.Pictures());
    EXPECT_TRUE(copy.IsReadOnly(0, 0));
    EXPECT_FALSE(copy.IsReadOnly(1, 1));
}

// Shows the imported sheet in a real view: locked cells refuse both EditCell and keyboard editing,
// unlocked ones accept them, and both pictures are painted at their anchors.
TEST(WorkbookPictures, TheViewShowsThePictureAndEditsOnlyTheUnlockedCells)
{
    TKVGridView view;
    Import(Foreign().Bytes, view.Store(), TImportOptions::LoadableTable());
    bool asked = false;
    // This only records whether the view ever asked for an editor type; for locked cells it must
    // refuse before asking.
    view.OnGetEditorType = [&](int, int, TGridEditorType &aType) {
        asked = true;
        aType = eedNormal;
    };
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // A1 and C3 are locked, so EditCell refuses both.
    EXPECT_FALSE(view.EditCell(0, 0));
    EXPECT_FALSE(view.EditCell(2, 2));
    view.Store().GotoCell(0, 0);
    // F2 and then a typed "a" on the locked A1 must neither open an editor nor change the text.
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    view.HandleKeyPress(&f2);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    view.HandleKeyPress(&typed);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_FALSE(asked);
    EXPECT_EQ(view.Store().GetCellsEx(0, 0), QStringLiteral("Titel"));

    // B2 is unlocked; the editor is cancelled so the next step starts with none open.
    EXPECT_TRUE(view.EditCell(1, 1));
    view.CancelEditor();
    // The empty unlocked D4 starts editing on a typed character.
    view.Store().GotoCell(3, 3);
    view.HandleKeyPress(&typed);
    EXPECT_TRUE(view.IsEditing());
    view.CancelEditor();

    const QImage shot = view.viewport()->grab().toImage();
    const QRect anchor = view.CellRect(2, 2);
    // (20, 15) lies inside the 40 x 30 picture and (39, 29) is its last pixel; (42, 32) lies just
    // outside it.
    EXPECT_EQ(shot.pixelColor(anchor.topLeft() + QPoint(20, 15)), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(anchor.topLeft() + QPoint(39, 29)), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(anchor.topLeft() + QPoint(42, 32)), QColor(Qt::red));
    const QRect blueAnchor = view.CellRect(4, 1);
    // This point lies inside the stretched blue picture, which starts at E2 plus (2, 3).
    EXPECT_EQ(shot.pixelColor(blueAnchor.topLeft() + QPoint(20, 20)), QColor(Qt::blue));
    EXPECT_EQ(view.LastPaintedPictureCount(), 2);
}

// With default options, the import drops a picture and a read-only flag the grid already held, and
// adds none of its own.
TEST(WorkbookPictures, ProjectTableOptionsImportNeitherPicturesNorReadOnlyCells)
{
    TKVGridStore grid;
    // Fields in order: Col, Row, OffsetX, OffsetY, Width, Height, Data, Format.
    grid.AddPicture(TGridPicture{0, 0, 0, 0, 5, 5, QByteArray("alt"), QString()});
    grid.SetReadOnly(1, 1, true);
    Import(Foreign().Bytes, grid, TImportOptions());
    EXPECT_TRUE(grid.Pictures().empty());  // an import clears the old ones too
    EXPECT_EQ(grid.AllColCount(), 8);
    for (int r = 0; r < grid.AllRowCount(); ++r)
        for (int c = 0; c < grid.AllColCount(); ++c)
            EXPECT_FALSE(grid.IsReadOnly(c, r)) << c << "/" << r;
}

// A picture beyond the last cell still gets its anchor cell; one that ends
// past the grid is measured with the sheet's default sizes.
TEST(WorkbookPictures, TheGridGrowsToReachEveryAnchor)
{
    // Calls ContentToGrid directly: only A1 has text, and a two-cell picture runs from D7 (column
    // 3, row 6) to F9 (column 5, row 8).
    TXlsSheetContent content;
    content.RowAt(0).Cells.push_back(TXlsCell{0, 0, eckString, "A1"});
    content.DefaultColWidth = 10;    // 75 pixels
    content.DefaultRowHeight = 18;   // 24 pixels
    TXlsPicture picture;
    picture.Row = 6;
    picture.Col = 3;
    picture.TwoCell = true;
    picture.ToRow = 8;
    picture.ToCol = 5;
    picture.Data = std::make_shared<const std::string>("bytes");
    picture.Format = "png";
    content.Pictures.push_back(picture);

    TKVGridStore grid;
    TAdvGridExcelImport::ContentToGrid(content, grid, TImportOptions::LoadableTable(), 1000000);
    // The grid grows to 7 rows and 4 columns so that the anchor cell D7 exists.
    EXPECT_EQ(grid.AllRowCount(), 7);
    EXPECT_EQ(grid.AllColCount(), 4);
    ASSERT_EQ(grid.Pictures().size(), 1u);
    // F9 lies beyond the grid, so the default sizes apply: (5 - 3) x 75 = 150 pixels wide and (8 -
    // 6) x 24 = 48 high, with both offsets zero.
    EXPECT_EQ(grid.Pictures()[0], (TGridPicture{3, 6, 0, 0, 2 * 75, 2 * 24, QByteArray("bytes"), QStringLiteral("png")}));

    // Project options neither grow the grid to the anchor nor keep the picture.
    TKVGridStore project;
    TAdvGridExcelImport::ContentToGrid(content, project, TImportOptions(), 1000000);
    EXPECT_EQ(project.AllRowCount(), 1);
    EXPECT_TRUE(project.Pictures().empty());
}

TEST(WorkbookPictures, SavesKeepTheDrawingAndItsPictures)
{
    const auto before = wbtest::Parts(Foreign().Bytes);
    // The drawing, its relationships and both images must exist in openpyxl's package before the
    // comparison means anything.
    const char *drawingParts[] = {"xl/drawings/drawing1.xml", "xl/drawings/_rels/drawing1.xml.rels",
                                  "xl/media/image1.png", "xl/media/image2.png"};
    for (const char *part : drawingParts)
        ASSERT_TRUE(before.count(part)) << part;

    // Another sheet rewritten: the foreign sheet and its drawing stay byte for byte.
    TXlsFile workbook;
    workbook.OpenFromBytes(Foreign().Bytes);
    // Only "Projekt" is rewritten here.
    TKVGridStore grid(2, 2);
    grid.SetCellsEx(0, 0, QStringLiteral("neu"));
    workbook.SetActiveSheetByName("Projekt");
    TAdvGridExcelExport(grid, workbook).ExportToActiveSheet();
    const auto after = wbtest::Parts(workbook.SaveToBytes());
    for (const char *part : drawingParts)
        EXPECT_EQ(after.at(part), before.at(part)) << part;
    // "Fremd" was openpyxl's first sheet, so it is sheet1.xml; it and its relationships, which
    // link the drawing, must stay byte for byte.
    EXPECT_EQ(after.at("xl/worksheets/sheet1.xml"), before.at("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(after.at("xl/worksheets/_rels/sheet1.xml.rels"), before.at("xl/worksheets/_rels/sheet1.xml.rels"));

    // The picture sheet itself rewritten: its drawing stays referenced, and
    // the pictures come back, also before the save.
    TKVGridStore loaded;
    // The importer is scoped to this block, so it is gone before the export writes the same
    // workbook.
    workbook.SetActiveSheetByName("Fremd");
    {
        TAdvGridExcelImport importer(loaded, workbook);
        importer.Options = TImportOptions::LoadableTable();
        importer.ImportActiveSheet();
    }
    loaded.SetCellsEx(0, 0, QStringLiteral("geändert"));
    TAdvGridExcelExport(loaded, workbook).ExportToActiveSheet();
    // Pass 0 reads the workbook as it stands in memory after the export. It then saves, checks the
    // drawing parts, reopens the saved bytes and selects "Fremd" again, so pass 1 reads a saved
    // and reopened file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "unsaved" : "saved and reopened");
        TKVGridStore again;
        TAdvGridExcelImport importer(again, workbook);
        importer.Options = TImportOptions::LoadableTable();
        importer.ImportActiveSheet();
        EXPECT_EQ(again.GetCellsEx(0, 0), QStringLiteral("geändert"));
        EXPECT_EQ(again.Pictures(), loaded.Pictures());
        // Read-only cells are written locked, so they come back read-only.
        EXPECT_TRUE(again.IsReadOnly(0, 0));
        EXPECT_FALSE(again.IsReadOnly(1, 1));
        const std::string bytes = workbook.SaveToBytes();
        if (pass == 0) {
            const auto saved = wbtest::Parts(bytes);
            for (const char *part : drawingParts)
                EXPECT_EQ(saved.at(part), before.at(part)) << part;
            workbook.OpenFromBytes(bytes);
            workbook.SetActiveSheetByName("Fremd");
        }
    }
}

namespace {

struct TDrawingCase {
    const char *Name;
    const char *Part;        // the part changed (removed when From is null, replaced when From is "*")
    const char *From;
    const char *To;
    const char *Message;     // part of the error text
    // Copied into TXlsLimits::MaxPictures; only TooManyPictures lowers it, to 1, which the sheet's
    // two pictures exceed.
    std::size_t MaxPictures = 10000;
};

// Each case damages one part of the openpyxl package. 381000 is the red picture's width, 40 x 9525
// EMU. Row index 1048576 is one past the last row of a sheet. TooManyPictures replaces an empty
// string with an empty string, which leaves the drawing as it is and tests only the limit.
const TDrawingCase cDrawingCases[] = {
    {"ImageTargetMissing", "xl/drawings/_rels/drawing1.xml.rels", "/xl/media/image1.png", "/xl/media/gone.png",
     "\"xl/media/gone.png\" of the drawing part \"xl/drawings/drawing1.xml\" is missing"},
    {"UndefinedEmbedId", "xl/drawings/drawing1.xml", "r:embed=\"rId1\"", "r:embed=\"rId7\"",
     "refers to \"rId7\""},
    {"DrawingRelationshipsMissing", "xl/drawings/_rels/drawing1.xml.rels", nullptr, nullptr,
     "no relationships part"},
    {"DrawingPartMissing", "xl/drawings/drawing1.xml", nullptr, nullptr,
     "drawing part \"xl/drawings/drawing1.xml\" of sheet \"Fremd\" is missing"},
    {"DrawingNotXml", "xl/drawings/drawing1.xml", "</wsDr>", "</wsDrx>", "not well-formed"},
    {"NotADrawing", "xl/drawings/drawing1.xml", "*", "<worksheet/>", "not a worksheet drawing"},
    {"AnchorRowNotANumber", "xl/drawings/drawing1.xml", "<row>2</row>", "<row>zwei</row>", "invalid anchor (row)"},
    {"AnchorRowBeyondTheSheet", "xl/drawings/drawing1.xml", "<row>2</row>", "<row>1048576</row>",
     "invalid anchor (row)"},
    {"AnchorColumnNegative", "xl/drawings/drawing1.xml", "<col>2</col>", "<col>-1</col>", "invalid anchor (column)"},
    {"HugeSize", "xl/drawings/drawing1.xml", "cx=\"381000\"", "cx=\"99999999999999999999\"", "invalid anchor (width)"},
    {"TooManyPictures", "xl/drawings/drawing1.xml", "", "", "more than 1 pictures", 1},
};

class WorkbookDamagedDrawing : public ::testing::TestWithParam<TDrawingCase> {};

} // namespace

TEST_P(WorkbookDamagedDrawing, EndsInAClearErrorAndLeavesTheGridAlone)
{
    const TDrawingCase &tc = GetParam();
    auto parts = wbtest::Parts(Foreign().Bytes);
    ASSERT_TRUE(parts.count(tc.Part));
    // Three ways to damage a part: erase it, replace it whole, or change the first place where
    // From occurs.
    if (!tc.From) {
        parts.erase(tc.Part);
    } else if (std::string(tc.From) == "*") {
        parts[tc.Part] = tc.To;
    } else {
        std::string &xml = parts[tc.Part];
        const std::size_t at = xml.find(tc.From);
        ASSERT_NE(at, std::string::npos) << tc.From;
        xml.replace(at, std::strlen(tc.From), tc.To);
    }
    const std::string bytes = wbtest::Package(parts);
    TXlsLimits limits;
    limits.MaxPictures = tc.MaxPictures;

    // B2 is filled beforehand: if it is still there and no pictures arrived after the error, the
    // failed import left the grid untouched.
    TKVGridStore grid(2, 2);
    grid.SetCellsEx(1, 1, QStringLiteral("bleibt"));
    try {
        Import(bytes, grid, TImportOptions::LoadableTable(), limits);
        ADD_FAILURE() << "accepted";
    } catch (const EXlsError &e) {
        EXPECT_NE(std::string(e.what()).find(tc.Message), std::string::npos) << e.what();
    }
    EXPECT_EQ(grid.GetCellsEx(1, 1), QStringLiteral("bleibt"));
    EXPECT_TRUE(grid.Pictures().empty());

    // A project table does not read the drawing at all.
    TKVGridStore project;
    // Project options never read the drawing, so the same damaged bytes import without error and
    // C3 arrives.
    EXPECT_NO_THROW(Import(bytes, project, TImportOptions(), limits));
    EXPECT_EQ(project.GetCellsEx(2, 2), QStringLiteral("gesperrt"));
}

// Each instance is named after its case's Name field.
INSTANTIATE_TEST_SUITE_P(Cases, WorkbookDamagedDrawing, ::testing::ValuesIn(cDrawingCases),
                         [](const auto &aInfo) { return std::string(aInfo.param.Name); });
