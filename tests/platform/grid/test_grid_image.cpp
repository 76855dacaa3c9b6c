// Binary image of the grid: exact round trip, damaged images refused.
#include "platform/grid/TKVGridStore.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

namespace {

// Everything a store shows, compared field by field so that a failure names
// what differs.
void ExpectSameGrid(const TKVGridStore& aA, const TKVGridStore& aB)
{
    // The sizes are asserted first, because the loops below index both stores by aA's counts.
    ASSERT_EQ(aA.AllColCount(), aB.AllColCount());
    ASSERT_EQ(aA.AllRowCount(), aB.AllRowCount());
    EXPECT_EQ(aA.FixedRows(), aB.FixedRows());
    EXPECT_EQ(aA.FixedCols(), aB.FixedCols());
    EXPECT_EQ(aA.WordWrap(), aB.WordWrap());
    EXPECT_EQ(aA.SuppressedRows(), aB.SuppressedRows());
    EXPECT_EQ(aA.SuppressedColumns(), aB.SuppressedColumns());
    EXPECT_EQ(aA.HiddenRows(), aB.HiddenRows());
    EXPECT_EQ(aA.HiddenColumns(), aB.HiddenColumns());
    EXPECT_EQ(aA.NumHiddenRows(), aB.NumHiddenRows());
    EXPECT_EQ(aA.NodeRows(), aB.NodeRows());
    EXPECT_EQ(aA.Merges(), aB.Merges());
    EXPECT_EQ(aA.Pictures(), aB.Pictures());
    EXPECT_EQ(aA.ColGroups(), aB.ColGroups());
    EXPECT_EQ(aA.SummaryRowsBelow(), aB.SummaryRowsBelow());
    EXPECT_EQ(aA.SummaryColsRight(), aB.SummaryColsRight());
    for (int c = 0; c < aA.AllColCount(); ++c)
        EXPECT_EQ(aA.SavedColWidth(c), aB.SavedColWidth(c)) << "col " << c;
    for (int r = 0; r < aA.AllRowCount(); ++r) {
        EXPECT_EQ(aA.SavedRowHeight(r), aB.SavedRowHeight(r)) << "row " << r;
        // Span and state are compared only for rows that are nodes in aA.
        if (aA.IsNode(r)) {
            EXPECT_EQ(aA.GetNodeSpan(r), aB.GetNodeSpan(r));
            EXPECT_EQ(aA.GetNodeState(r), aB.GetNodeState(r));
        }
        for (int c = 0; c < aA.AllColCount(); ++c) {
            EXPECT_EQ(aA.GetCellsEx(c, r), aB.GetCellsEx(c, r)) << c << "," << r;
            EXPECT_TRUE(aA.CellLook(c, r) == aB.CellLook(c, r)) << c << "," << r;
            EXPECT_EQ(aA.IsReadOnly(c, r), aB.IsReadOnly(c, r)) << c << "," << r;
        }
    }
}

// FName becomes the test name suffix. FCols and FRows size the source grid, and FFill puts its
// content into it.
struct TImageCase {
    const char* FName;
    int FCols;
    int FRows;
    std::function<void(TKVGridStore&)> FFill;
};

class GridImage : public ::testing::TestWithParam<TImageCase> {};

TEST_P(GridImage, RoundTripReproducesTheGrid)
{
    const TImageCase& tc = GetParam();
    TKVGridStore source(tc.FCols, tc.FRows);
    tc.FFill(source);
    const QByteArray image = source.SaveToBinary();

    // The target starts with other content (text, a colour, a node), so a load that merged instead
    // of replacing would fail the comparison.
    TKVGridStore target(3, 3);
    target.SetCellsEx(1, 1, QStringLiteral("old content"));
    target.SetColors(2, 2, clRed);
    target.AddNode(0, 2);
    target.LoadFromBinary(image);
    ExpectSameGrid(source, target);
    // Saving the loaded grid must give the same bytes again.
    EXPECT_EQ(target.SaveToBinary(), image);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridImage,
    ::testing::Values(
        TImageCase{"EmptyGrid", 0, 0, [](TKVGridStore&) {}},
        TImageCase{"EmptyCells", 4, 3, [](TKVGridStore&) {}},
        TImageCase{"TextsWithLineBreaksAndNonLatin", 3, 3,
                   [](TKVGridStore& g) {
                       // Both CR LF and a lone LF line break must survive.
                       g.SetCellsEx(0, 0, QStringLiteral("Zeile 1\r\nZeile 2\nZeile 3"));
                       g.SetCellsEx(1, 0, QStringLiteral("Maßnahme Ä ö ü €€€€"));
                       g.SetCellsEx(2, 1, QStringLiteral("Привет 安全功能 ελληνικά"));
                       // The emoji is one character made of a surrogate pair in QString.
                       g.SetCellsEx(0, 2, QString::fromUtf8("emoji \xF0\x9F\x98\x80 end"));
                       QString lone = QStringLiteral("lone ");
                       // A lone high surrogate, which is not valid UTF-16, must still come back
                       // unchanged.
                       lone.append(QChar(0xD800));
                       g.SetCellsEx(1, 2, lone);
                       // The text starts with a NUL character.
                       g.SetCellsEx(2, 2, QString(QChar(0)) + QStringLiteral("nul"));
                   }},
        TImageCase{"LooksSizesFixedArea", 4, 5,
                   [](TKVGridStore& g) {
                       g.SetFixedRows(2);
                       g.SetFixedCols(1);
                       g.SetWordWrap(true);
                       g.SetColors(0, 0, clLime);
                       g.SetFontColors(1, 0, clRed);
                       g.SetFontStyles(1, 0, efsBold | efsUnderline);
                       g.SetFontNames(2, 0, QStringLiteral("DejaVu Sans"));
                       g.SetFontSizes(2, 0, 14);
                       g.SetAlignments(3, 1, ehaRight);
                       g.SetVAlignments(3, 1, evaBottom);
                       g.SetWordWraps(0, 3, true);
                       g.SetRotated(1, 1, true);
                       g.SetComments(2, 4, QStringLiteral("Kommentar\nzweite Zeile"));
                       // clNone is stored as a background in its own right.
                       g.SetColors(3, 4, clNone);
                       // A width of 0 must be saved and restored as 0.
                       g.SetColWidths(0, 0);
                       g.SetColWidths(3, 300);
                       g.SetRowHeights(4, 77);
                       g.MergeCells(1, 0, 3, 1);
                   }},
        TImageCase{"SuppressionHidingNodes", 3, 9,
                   [](TKVGridStore& g) {
                       for (int r = 0; r < 9; ++r)
                           g.SetCellsEx(0, r, QString::number(r));
                       g.SuppressRow(0);
                       g.SuppressColumn(2);
                       g.HideRow(8);
                       g.HideColumn(1);
                       g.AddNode(1, 3);
                       g.AddNode(5, 2);
                       // Contracting only node 5 gives the two nodes different states to compare.
                       g.ContractNode(5);
                   }},
        TImageCase{"BordersLocksAuthorsColumnGroups", 8, 4,
                   [](TKVGridStore& g) {
                       TGridCellLook look;
                       // This border edge uses clNone as its colour.
                       look.FBorders[ebeLeft] = {ebsThin, clNone};
                       look.FBorders[ebeBottom] = {ebsDouble, gRGB(1, 2, 3)};
                       g.SetCellLook(1, 1, look);
                       look.FBorders[ebeTop] = {ebsSlantDashDot, clRed};   // differs only in one edge
                       g.SetCellLook(2, 1, look);
                       // Comment, author and lock are given together in one look.
                       TGridCellLook note;
                       note.FComment = QStringLiteral("Hinweis");
                       note.FCommentAuthor = QStringLiteral("Jürgen");
                       note.FLocked = true;
                       g.SetCellLook(0, 3, note);
                       TGridCellLook locked;
                       locked.FLocked = true;                     // locked, otherwise default
                       g.SetCellLook(3, 3, locked);
                       // Column groups overlap here, and the second one passes true as a third
                       // argument.
                       g.AddColGroup(1, 6);
                       g.AddColGroup(2, 2, true);
                       g.AddColGroup(5, 1);
                       g.SetSummaryRowsBelow(true);
                       g.SetSummaryColsRight(false);
                   }},
        TImageCase{"ReadOnlyCellsAndPictures", 4, 6,
                   [](TKVGridStore& g) {
                       g.SetCellsEx(0, 0, QStringLiteral("gesperrt"));
                       g.SetReadOnly(0, 0, true);
                       g.SetReadOnly(3, 5, true);                 // read-only, otherwise default
                       g.SetColors(1, 1, clYellow);
                       g.SetReadOnly(1, 1, true);                 // same look but read-only ...
                       g.SetColors(2, 1, clYellow);               // ... and editable
                       QByteArray binary;
                       for (int i = 0; i < 300; ++i)
                           binary.append(char(i * 7));            // every byte value, NULs included
                       g.AddPicture(TGridPicture{1, 2, 3, 4, 120, 80, binary, QStringLiteral("png")});
                       // This picture is empty in every field after its first two values.
                       g.AddPicture(TGridPicture{3, 5, 0, 0, 0, 0, QByteArray(), QString()});
                       // Its first two values are the same as the first picture's, so two pictures
                       // share them.
                       g.AddPicture(TGridPicture{1, 2, 0, 0, 1, 1, QByteArray("\xff\xd8\xff"), QStringLiteral("jpeg")});
                   }}),
    [](const auto& aInfo) { return std::string(aInfo.param.FName); });

// FImage is a valid image of a small filled grid. FGrid is a 2x2 grid with its own content, and
// FBefore is its image before any load is tried.
class DamagedImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKVGridStore source(3, 4);
        source.SetCellsEx(0, 0, QStringLiteral("Titel"));
        source.SetCellsEx(2, 3, QStringLiteral("Zelle mit Ü"));
        source.SetColors(1, 1, clYellow);
        source.AddNode(1, 2);
        source.SetReadOnly(2, 0, true);
        source.AddPicture(TGridPicture{2, 3, 1, 1, 6, 6, QByteArray("bild"), QStringLiteral("png")});
        FImage = source.SaveToBinary();

        FGrid.SetCellsEx(0, 0, QStringLiteral("kept"));
        FGrid.SetColors(1, 1, clAqua);
        FGrid.SuppressRow(1);
        FBefore = FGrid.SaveToBinary();
    }
    // A refused load must throw EKVGridImage and leave the grid unchanged, byte for byte, when
    // saved again.
    void ExpectRefused(const QByteArray& aImage)
    {
        EXPECT_THROW(FGrid.LoadFromBinary(aImage), EKVGridImage);
        EXPECT_EQ(FGrid.SaveToBinary(), FBefore);
        EXPECT_EQ(FGrid.GetCellsEx(0, 0), QStringLiteral("kept"));
    }
    QByteArray FImage;
    QByteArray FBefore;
    TKVGridStore FGrid{2, 2};
};

TEST_F(DamagedImage, EveryTruncationIsRefused)
{
    // Every prefix is tried, from the empty one up to one byte short of the full image.
    for (qsizetype n = 0; n < FImage.size(); ++n) {
        SCOPED_TRACE(n);
        ExpectRefused(FImage.left(n));
    }
}

TEST_F(DamagedImage, FlippedBytesAndGarbageAreRefused)
{
    for (qsizetype i = 0; i < FImage.size(); ++i) {
        SCOPED_TRACE(i);
        QByteArray bad = FImage;
        // XOR with 0x5A changes every byte it is applied to, so each position is really damaged.
        bad[i] = char(bad[i] ^ 0x5A);
        ExpectRefused(bad);
    }
    ExpectRefused(QByteArray("not an image at all"));
    // One extra byte after a valid image must be refused too.
    ExpectRefused(FImage + QByteArray(1, '\0'));
}

// Images of the earlier formats still load: format 2 (no borders, locks,
// comment authors, column groups or summary sides) and format 1 (no pictures
// either). They are made from a current image of a grid that uses none of
// these, by taking out what the later formats added.
QByteArray OlderImage(const TKVGridStore& aSource, char aFormat)
{
    QByteArray body = aSource.SaveToBinary();
    // The last four bytes are the checksum.
    body.chop(4);                                  // checksum
    EXPECT_EQ(body.right(2), QByteArray("\x02\x00", 2));   // summaries above/right, no column group
    body.chop(2);
    // The one look (red background, no colour of its font) ends with an empty
    // author and no border edges.
    const QByteArray look("\x00\x00\xFF\x00\xFF\xFF\xFF\x1F", 8);
    // The look's bytes must occur in the image. The search result is used as an offset below.
    const qsizetype at = body.indexOf(look);
    EXPECT_GE(at, 0);
    // The two zero bytes 14 bytes after the pattern's start are the ones that format 2 lacks, so
    // they are removed.
    EXPECT_EQ(body.mid(at + 8 + 6, 2), QByteArray("\x00\x00", 2));
    body.remove(at + 8 + 6, 2);
    if (aFormat == 1) {
        // Format 1 also lacks the picture list, which in this image is a single zero byte at the
        // end.
        EXPECT_EQ(body.back(), '\0');             // empty picture list
        body.chop(1);
    }
    // Index 4 holds the format number, 3 for a current image.
    EXPECT_EQ(body[4], '\x03');
    body[4] = aFormat;
    // The CRC-32 is taken over the edited body and appended low byte first, since k = 0 takes bits
    // 0 to 7.
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    for (int k = 0; k < 4; ++k)
        body.append(char((crc >> (8 * k)) & 0xFF));
    return body;
}

TEST(GridImageFormat, ImagesOfTheEarlierFormatsStillLoad)
{
    TKVGridStore source(3, 2);
    source.SetCellsEx(2, 1, QStringLiteral("alt"));
    source.SetColors(0, 0, clRed);
    source.AddNode(0, 2);
    // Both older formats are made from the same source grid.
    for (const char format : {'\x01', '\x02'}) {
        TKVGridStore target(1, 1);
        // The target holds a picture, a column group and summaries below beforehand. The older
        // image must reset them to none and to the default.
        target.AddPicture(TGridPicture{0, 0, 0, 0, 5, 5, QByteArray("x"), QString()});
        target.AddColGroup(0, 1);
        target.SetSummaryRowsBelow(true);
        target.LoadFromBinary(OlderImage(source, format));
        ExpectSameGrid(source, target);
        EXPECT_TRUE(target.Pictures().empty());
        EXPECT_TRUE(target.ColGroups().empty());
        EXPECT_FALSE(target.CellLook(0, 0).FLocked);
    }
}

}  // namespace

namespace {

// Damage behind an intact checksum: the reader itself must catch it, never
// crash, and on refusal leave the grid as it was.
TEST_F(DamagedImage, StructuralDamageBehindAValidChecksumIsCaught)
{
    // Counts the images the reader refused, so the check at the end can see that damage is caught
    // at all.
    int refused = 0;
    // The loop starts past index 4, which holds the format, and stops before the four checksum
    // bytes.
    for (qsizetype i = 5; i + 4 < FImage.size(); ++i) {
        // Each position is set to zero, to the values on either side of the sign bit and to all
        // ones. The checksum is then recomputed so that it still matches.
        for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
            QByteArray bad = FImage.left(FImage.size() - 4);
            bad[i] = char(value);
            const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(bad.constData()), uInt(bad.size())));
            for (int k = 0; k < 4; ++k)
                bad.append(char((crc >> (8 * k)) & 0xFF));
            TKVGridStore grid(2, 2);
            grid.SetCellsEx(1, 1, QStringLiteral("kept"));
            const QByteArray before = grid.SaveToBinary();
            try {
                // Loading may accept some values, for example one that is only changed text.
                grid.LoadFromBinary(bad);
                // Accepted: what was read must itself be a consistent grid.
                TKVGridStore copy(1, 1);
                // An accepted grid must survive its own round trip byte for byte.
                copy.LoadFromBinary(grid.SaveToBinary());
                EXPECT_EQ(copy.SaveToBinary(), grid.SaveToBinary());
            } catch (const EKVGridImage&) {
                ++refused;
                // A refused grid must stay exactly as it was.
                EXPECT_EQ(grid.SaveToBinary(), before);
            }
        }
    }
    // At least one altered image must be refused.
    EXPECT_GT(refused, 0);
}

}  // namespace
