// Cell store: real indices, suppression, hiding, groups, structure changes,
// looks travelling with their cells, filter, search and bad indices.
#include "platform/grid/TKVGridStore.h"

#include <QPoint>
#include <QSize>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A 5 x 6 grid in which every cell, row and column carries marks of its own
// origin, so that after any structure change each can be traced back.
class GridFixture : public ::testing::Test {
protected:
    // The grid is 5 columns by 6 rows. Each mark set in SetUp is computed from the cell's own
    // column and row, so ExpectCellFrom can recompute what any cell should carry after rows or
    // columns have moved.
    static constexpr int kCols = 5;
    static constexpr int kRows = 6;
    // The constructor takes the column count first, then the row count. gtest builds a fresh
    // fixture for every test, so each test starts from the same marked grid.
    TKVGridStore FGrid{kCols, kRows};

    void SetUp() override
    {
        for (int r = 0; r < kRows; ++r) {
            // Row heights are 20 + r, so row 2 is 22 high. SuppressionKeepsRealIndicesDataAndSizes
            // expects that value back from SavedRowHeight(2).
            FGrid.SetRowHeights(r, 20 + r);
            for (int c = 0; c < kCols; ++c) {
                FGrid.SetCellsEx(c, r, Text(c, r));
                // Red and green hold the origin and blue is always 7. For example, cell (3,4) gets
                // gRGB(30,40,7).
                FGrid.SetColors(c, r, gRGB(c * 10, r * 10, 7));
                FGrid.SetComments(c, r, QStringLiteral("note %1/%2").arg(c).arg(r));
                // The style cycles through 16 values, e.g. (4,5) gives 9. A cell is read-only when
                // c + r is a multiple of 3, e.g. (0,0), (1,2), (2,1) and (3,0).
                FGrid.SetFontStyles(c, r, TGridFontStyles((c + r) % 16));
                FGrid.SetReadOnly(c, r, (c + r) % 3 == 0);
                // Every cell gets one picture anchored on itself, with offset (c,r) and size
                // (10+c,10+r). That makes 30 pictures, the number the structure cases start from
                // when they count survivors.
                FGrid.AddPicture(TGridPicture{c, r, c, r, 10 + c, 10 + r, PictureData(c, r), QStringLiteral("png")});
            }
        }
        // Column widths are 50 + c, which is the saved width GridStructure expects for every
        // original column.
        for (int c = 0; c < kCols; ++c)
            FGrid.SetColWidths(c, 50 + c);
    }

    // The text contains a line break, so multi-line values are carried through every operation
    // too.
    static QString Text(int aCol, int aRow) { return QStringLiteral("c%1 r%2\nzeile").arg(aCol).arg(aRow); }
    static QByteArray PictureData(int aCol, int aRow) { return QStringLiteral("pic %1/%2").arg(aCol).arg(aRow).toLatin1(); }

    // The cell at (aCol, aRow) must carry every mark of original cell (aOrigCol, aOrigRow).
    void ExpectCellFrom(int aCol, int aRow, int aOrigCol, int aOrigRow)
    {
        // Every failure reported inside this helper is tagged with the cell being checked.
        SCOPED_TRACE(testing::Message() << "cell " << aCol << "," << aRow);
        // All five marks are compared, so a property left behind by a structure change shows up as
        // a mismatch even when the text moved correctly.
        EXPECT_EQ(FGrid.GetCellsEx(aCol, aRow), Text(aOrigCol, aOrigRow));
        EXPECT_EQ(FGrid.Colors(aCol, aRow), gRGB(aOrigCol * 10, aOrigRow * 10, 7));
        EXPECT_EQ(FGrid.Comments(aCol, aRow), QStringLiteral("note %1/%2").arg(aOrigCol).arg(aOrigRow));
        EXPECT_EQ(FGrid.FontStyles(aCol, aRow), TGridFontStyles((aOrigCol + aOrigRow) % 16));
        EXPECT_EQ(FGrid.IsReadOnly(aCol, aRow), (aOrigCol + aOrigRow) % 3 == 0);
    }
    void ExpectEmptyCell(int aCol, int aRow)
    {
        // An empty cell must have no text, and its whole look must report IsDefault.
        EXPECT_EQ(FGrid.GetCellsEx(aCol, aRow), QString());
        EXPECT_TRUE(FGrid.CellLook(aCol, aRow).IsDefault());
    }
};

TEST_F(GridFixture, SuppressionKeepsRealIndicesDataAndSizes)
{
    // Suppression sets the displayed size to 0 but keeps the row in both counts and in the
    // displayed index space.
    FGrid.SuppressRow(2);
    FGrid.SuppressColumn(1);
    EXPECT_EQ(FGrid.AllRowCount(), kRows);
    EXPECT_EQ(FGrid.AllColCount(), kCols);
    EXPECT_EQ(FGrid.RowCount(), kRows);  // suppressed rows stay in the displayed index space
    EXPECT_TRUE(FGrid.IsSuppressedRow(2));
    EXPECT_TRUE(FGrid.IsSuppressedColumn(1));
    EXPECT_EQ(FGrid.RowHeights(2), 0);
    EXPECT_EQ(FGrid.ColWidths(1), 0);
    // The saved height is the one from before suppression: 20 + 2 = 22.
    EXPECT_EQ(FGrid.SavedRowHeight(2), 22);
    ExpectCellFrom(1, 2, 1, 2);
    // DisplRowIndex(3) is still 3 because suppression removes nothing from the displayed index
    // space. Suppressed rows are also not counted as hidden.
    EXPECT_EQ(FGrid.DisplRowIndex(3), 3);
    EXPECT_EQ(FGrid.NumHiddenRows(), 0);

    // Sizing a suppressed row sets the size it will get back.
    FGrid.SetRowHeights(2, 40);
    // While the row is suppressed, the new height is only remembered, so the shown height stays 0.
    EXPECT_EQ(FGrid.RowHeights(2), 0);
    FGrid.UnSuppressRow(2);
    FGrid.UnSuppressColumn(1);
    EXPECT_EQ(FGrid.RowHeights(2), 40);
    // Column 1 gets back its saved width, 50 + 1 = 51.
    EXPECT_EQ(FGrid.ColWidths(1), 51);
}

TEST_F(GridFixture, HiddenRowsAndColumnsLeaveTheDisplayedIndexSpace)
{
    // Hiding rows 1 and 3 leaves displayed rows 0, 2, 4 and 5. Displayed index 1 therefore maps to
    // real row 2, and displayed index 2 to real row 4.
    FGrid.HideRow(1);
    FGrid.HideRow(3);
    FGrid.HideColumn(0);
    EXPECT_EQ(FGrid.NumHiddenRows(), 2);
    EXPECT_EQ(FGrid.RowCount(), kRows - 2);
    EXPECT_EQ(FGrid.ColCount(), kCols - 1);
    EXPECT_EQ(FGrid.RealRowIndex(1), 2);
    EXPECT_EQ(FGrid.RealRowIndex(2), 4);
    EXPECT_EQ(FGrid.DisplRowIndex(4), 2);
    // A hidden real row has no displayed index and gives -1.
    EXPECT_EQ(FGrid.DisplRowIndex(3), -1);
    // Cells and SetCells take displayed indices. Displayed (0,1) is real column 1, because column
    // 0 is hidden, and real row 2.
    EXPECT_EQ(FGrid.Cells(0, 1), Text(1, 2));
    FGrid.SetCells(0, 1, QStringLiteral("x"));
    EXPECT_EQ(FGrid.GetCellsEx(1, 2), QStringLiteral("x"));
    // HiddenRows lists real indices in ascending order.
    EXPECT_EQ(FGrid.HiddenRows(), (std::vector<int>{1, 3}));

    // Removing a hidden row keeps the count right.
    FGrid.RemoveRows(1, 1);
    EXPECT_EQ(FGrid.NumHiddenRows(), 1);
    FGrid.UnHideRowsAll();
    FGrid.UnHideColumnsAll();
    // One of the 6 rows was removed, so 5 remain once everything is shown again.
    EXPECT_EQ(FGrid.RowCount(), kRows - 1);
    EXPECT_EQ(FGrid.ColCount(), kCols);
}

// Structure operations and where each resulting row/column came from (-1: new).
struct TStructureCase {
    // FName is also the name of the test instance, through the generator passed to
    // INSTANTIATE_TEST_SUITE_P.
    const char* FName;
    std::function<void(TKVGridStore&)> FOp;
    // For each real row after the operation, this holds the original row it came from, or -1 for a
    // new row. Its length must equal AllRowCount.
    std::vector<int> FRowOrigin;
    std::vector<int> FColOrigin;
};

class GridStructure : public GridFixture, public ::testing::WithParamInterface<TStructureCase> {};

TEST_P(GridStructure, PropertiesTravelWithTheirCells)
{
    const TStructureCase& tc = GetParam();
    // Row 3 and column 2 are suppressed before the operation, so the test also checks that
    // suppression flags and saved sizes move with their row or column.
    FGrid.SuppressRow(3);
    FGrid.SuppressColumn(2);
    tc.FOp(FGrid);
    // ASSERT stops the test here, because the loops below index the origin vectors by real row and
    // column.
    ASSERT_EQ(FGrid.AllRowCount(), int(tc.FRowOrigin.size()));
    ASSERT_EQ(FGrid.AllColCount(), int(tc.FColOrigin.size()));
    for (int r = 0; r < FGrid.AllRowCount(); ++r) {
        const int orow = tc.FRowOrigin[std::size_t(r)];
        EXPECT_EQ(FGrid.IsSuppressedRow(r), orow == 3) << "row " << r;
        // An original row must keep its saved height 20 + orow. A new row is expected to report
        // 22.
        EXPECT_EQ(FGrid.SavedRowHeight(r), orow < 0 ? 22 : 20 + orow) << "row " << r;
        for (int c = 0; c < FGrid.AllColCount(); ++c) {
            const int ocol = tc.FColOrigin[std::size_t(c)];
            // Column properties are checked only once, during the pass over row 0.
            if (r == 0) {
                EXPECT_EQ(FGrid.IsSuppressedColumn(c), ocol == 2) << "col " << c;
                EXPECT_EQ(FGrid.SavedColWidth(c), ocol < 0 ? 64 : 50 + ocol) << "col " << c;
            }
            // Every cell in a new row or a new column must be empty.
            if (orow < 0 || ocol < 0)
                ExpectEmptyCell(c, r);
            else
                ExpectCellFrom(c, r, ocol, orow);
        }
    }
    // Every surviving cell keeps exactly its own picture, with offset and size;
    // pictures of removed cells are gone.
    std::size_t survivors = 0;
    // The number of surviving pictures equals the number of surviving original cells. For
    // RemoveRows(1,2) that is 4 rows × 5 columns = 20.
    for (int orow : tc.FRowOrigin)
        for (int ocol : tc.FColOrigin)
            survivors += orow >= 0 && ocol >= 0 ? 1 : 0;
    ASSERT_EQ(FGrid.Pictures().size(), survivors);
    for (const TGridPicture& p : FGrid.Pictures()) {
        // A picture's Col and Row are current real indices. Mapping them through the origin
        // vectors gives the source cell whose data, offset and size the picture must still carry.
        const int orow = tc.FRowOrigin[std::size_t(p.Row)];
        const int ocol = tc.FColOrigin[std::size_t(p.Col)];
        EXPECT_EQ(p.Data, PictureData(ocol, orow)) << "picture at " << p.Col << "," << p.Row;
        EXPECT_EQ(QPoint(p.OffsetX, p.OffsetY), QPoint(ocol, orow));
        EXPECT_EQ(QSize(p.Width, p.Height), QSize(10 + ocol, 10 + orow));
    }
}

// Each case lists where every row and column ends up. InsertRows(2,2) puts new rows at 2 and 3 and
// shifts old rows 2..5 to 4..7. MoveRow(1,4) takes row 1 out, slides rows 2..4 up and puts row 1
// at index 4. MoveColumn(4,1) gives {0,4,1,2,3}.
INSTANTIATE_TEST_SUITE_P(
    Ops, GridStructure,
    ::testing::Values(
        TStructureCase{"InsertRowsMiddle", [](TKVGridStore& g) { g.InsertRows(2, 2); },
                       {0, 1, -1, -1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
        TStructureCase{"AppendRow", [](TKVGridStore& g) { g.InsertRows(6, 1); }, {0, 1, 2, 3, 4, 5, -1},
                       {0, 1, 2, 3, 4}},
        TStructureCase{"RemoveRows", [](TKVGridStore& g) { g.RemoveRows(1, 2); }, {0, 3, 4, 5}, {0, 1, 2, 3, 4}},
        TStructureCase{"InsertCol", [](TKVGridStore& g) { g.InsertCols(1, 1); }, {0, 1, 2, 3, 4, 5},
                       {0, -1, 1, 2, 3, 4}},
        TStructureCase{"RemoveCols", [](TKVGridStore& g) { g.RemoveCols(0, 2); }, {0, 1, 2, 3, 4, 5}, {2, 3, 4}},
        TStructureCase{"MoveRowDown", [](TKVGridStore& g) { g.MoveRow(1, 4); }, {0, 2, 3, 4, 1, 5},
                       {0, 1, 2, 3, 4}},
        TStructureCase{"MoveRowUp", [](TKVGridStore& g) { g.MoveRow(5, 0); }, {5, 0, 1, 2, 3, 4},
                       {0, 1, 2, 3, 4}},
        TStructureCase{"MoveColumnRight", [](TKVGridStore& g) { g.MoveColumn(0, 3); }, {0, 1, 2, 3, 4, 5},
                       {1, 2, 3, 0, 4}},
        TStructureCase{"MoveColumnLeft", [](TKVGridStore& g) { g.MoveColumn(4, 1); }, {0, 1, 2, 3, 4, 5},
                       {0, 4, 1, 2, 3}},
        TStructureCase{"GrowAndShrink",
                       [](TKVGridStore& g) {
                           // Growing to 8 rows appends two empty rows. Shrinking to 3 columns
                           // drops columns 3 and 4 with their pictures, so 8 × 3 grid positions
                           // remain, of which 6 × 3 = 18 are original cells that keep their
                           // picture.
                           g.SetAllRowCount(8);
                           g.SetAllColCount(3);
                       },
                       {0, 1, 2, 3, 4, 5, -1, -1}, {0, 1, 2}}),
    [](const auto& aInfo) { return std::string(aInfo.param.FName); });

TEST_F(GridFixture, OutOfRangeIndicesRaiseAndLeaveTheGridUnchanged)
{
    // The binary image taken before the calls is compared at the end, so any failed call that
    // changed state is caught.
    const QByteArray before = FGrid.SaveToBinary();
    // Each entry pairs a label with a call that must throw. For example, RemoveRows(4,3) would
    // need rows 4..6 of 0..5, and AddNode(4,3) would span rows 4..6. MergeCells(3,0,3,1) would
    // cover columns 3..5, reading its arguments as column, row, column count and row count, as the
    // merge test below bears out.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"GetCellsEx col", [&] { (void)FGrid.GetCellsEx(kCols, 0); }},
        {"GetCellsEx row", [&] { (void)FGrid.GetCellsEx(0, -1); }},
        {"SetCellsEx", [&] { FGrid.SetCellsEx(0, kRows, "x"); }},
        {"SetColors", [&] { FGrid.SetColors(-1, 0, clRed); }},
        {"Cells displayed", [&] { FGrid.SetCells(0, kRows, "x"); }},
        {"InsertRows", [&] { FGrid.InsertRows(kRows + 1, 1); }},
        {"RemoveRows", [&] { FGrid.RemoveRows(4, 3); }},
        {"RemoveCols", [&] { FGrid.RemoveCols(-1, 1); }},
        {"MoveRow", [&] { FGrid.MoveRow(0, kRows); }},
        {"MoveColumn", [&] { FGrid.MoveColumn(kCols, 0); }},
        {"SuppressRow", [&] { FGrid.SuppressRow(kRows); }},
        {"AddNode beyond end", [&] { FGrid.AddNode(4, 3); }},
        {"SetFixedRows", [&] { FGrid.SetFixedRows(kRows + 1); }},
        {"RealRowIndex", [&] { (void)FGrid.RealRowIndex(kRows); }},
        {"MergeCells", [&] { FGrid.MergeCells(3, 0, 3, 1); }},
    };
    // A call that returns normally records a failure and the loop goes on. Two exception kinds are
    // accepted, each with its own required wording.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
        } catch (const EKVGridError& e) {
            EXPECT_NE(std::string(e.what()).find("row"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(FGrid.SaveToBinary(), before);
}

// ---- groups -------------------------------------------------------------------

TEST_F(GridFixture, PicturesAreCheckedClearedWithTheCellsAndKeptByClearRect)
{
    const std::size_t count = FGrid.Pictures().size();
    const QByteArray before = FGrid.SaveToBinary();
    // Column kCols and row kRows lie one past the end and raise EKVGridIndex. A negative size or
    // offset raises EKVGridError. None of these may change the grid.
    EXPECT_THROW(FGrid.AddPicture(TGridPicture{kCols, 0, 0, 0, 5, 5, {}, {}}), EKVGridIndex);
    EXPECT_THROW(FGrid.AddPicture(TGridPicture{0, kRows, 0, 0, 5, 5, {}, {}}), EKVGridIndex);
    EXPECT_THROW(FGrid.AddPicture(TGridPicture{0, 0, 0, 0, -1, 5, {}, {}}), EKVGridError);
    EXPECT_THROW(FGrid.AddPicture(TGridPicture{0, 0, -3, 0, 5, 5, {}, {}}), EKVGridError);
    EXPECT_EQ(FGrid.SaveToBinary(), before);

    // ClearRect empties the cells' contents and looks but leaves the pictures. Cell (0,0) was
    // read-only, since 0 % 3 == 0, so its flag must be gone.
    FGrid.ClearRect(TGridRect{0, 0, 1, 1});
    EXPECT_EQ(FGrid.Pictures().size(), count);
    EXPECT_FALSE(FGrid.IsReadOnly(0, 0));  // the look went with the cell

    // ClearAll must remove every picture and change PictureGeneration. Cell (3,0), read-only
    // because 3 % 3 == 0, is cleared as well.
    const unsigned generation = FGrid.PictureGeneration();
    FGrid.ClearAll();
    EXPECT_TRUE(FGrid.Pictures().empty());
    EXPECT_NE(FGrid.PictureGeneration(), generation);
    EXPECT_FALSE(FGrid.IsReadOnly(3, 0));
}

TEST_F(GridFixture, FoldingSuppressesAndRestoresExactlyTheMemberRows)
{
    // Row 0's own suppression must survive both folding and unfolding of the group.
    FGrid.SuppressRow(0);  // suppressed independently of the group
    // The span counts the head, so AddNode(1,3) covers rows 1 to 3.
    FGrid.AddNode(1, 3);   // head 1, members 2 and 3
    std::vector<int> events;
    FGrid.OnNodeContracted = [&](int aRow) { events.push_back(aRow); };
    FGrid.OnNodeExpanded = [&](int aRow) { events.push_back(-aRow); };

    // ContractNode returns true when the fold happens, and GetNodeState then reports true for
    // folded.
    EXPECT_TRUE(FGrid.ContractNode(1));
    EXPECT_TRUE(FGrid.GetNodeState(1));
    EXPECT_EQ(FGrid.SuppressedRows(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(FGrid.ExpandNode(1));
    EXPECT_FALSE(FGrid.GetNodeState(1));
    // Expanding unsuppresses only the members 2 and 3.
    EXPECT_EQ(FGrid.SuppressedRows(), (std::vector<int>{0}));
    // Contract events push the head row and expand events push it negated, so {1,-1} means exactly
    // one of each, in this order.
    EXPECT_EQ(events, (std::vector<int>{1, -1}));
    ExpectCellFrom(0, 3, 0, 3);
}

TEST_F(GridFixture, RefusedFoldChangesNothing)
{
    FGrid.AddNode(2, 2);
    // The handler vetoes by setting aAllow to false. ContractNode then returns false, and no state
    // or suppression changes.
    FGrid.OnNodeContracting = [](int, bool& aAllow) { aAllow = false; };
    EXPECT_FALSE(FGrid.ContractNode(2));
    EXPECT_FALSE(FGrid.GetNodeState(2));
    EXPECT_TRUE(FGrid.SuppressedRows().empty());

    // Once the handler is cleared, the fold goes through. A veto on expanding then keeps member
    // row 3 suppressed.
    FGrid.OnNodeContracting = nullptr;
    FGrid.ContractNode(2);
    FGrid.OnNodeExpanding = [](int, bool& aAllow) { aAllow = false; };
    EXPECT_FALSE(FGrid.ExpandNode(2));
    EXPECT_TRUE(FGrid.IsSuppressedRow(3));
}

TEST_F(GridFixture, GroupsFollowRowInsertionAndRemoval)
{
    // GetParentRow gives the head for a member and -1 outside any group. IsSpanRow is true for
    // members but not for the head.
    FGrid.AddNode(1, 3);  // rows 1..3
    EXPECT_EQ(FGrid.GetParentRow(3), 1);
    EXPECT_EQ(FGrid.GetParentRow(4), -1);
    EXPECT_TRUE(FGrid.IsSpanRow(2));
    EXPECT_FALSE(FGrid.IsSpanRow(1));

    // After a row is inserted at 0, the head is at row 2 and the members are at rows 3 and 4.
    FGrid.InsertRows(0, 1);  // above: group moves down with its rows
    EXPECT_TRUE(FGrid.IsNode(2));
    EXPECT_FALSE(FGrid.IsNode(1));
    EXPECT_EQ(FGrid.GetNodeSpan(2), 3);

    // A row inserted strictly inside joins the group, so it spans rows 2..5. A normal row inserted
    // at 6, right after the last member, stays outside. InsertChildRow(5) returns the new row 6,
    // which joins, so the group spans rows 2..6.
    FGrid.InsertNormalRow(3);  // strictly inside: joins
    EXPECT_EQ(FGrid.GetNodeSpan(2), 4);
    FGrid.InsertNormalRow(6);  // right after the last member: stays outside
    EXPECT_EQ(FGrid.GetNodeSpan(2), 4);
    EXPECT_EQ(FGrid.InsertChildRow(5), 6);  // below the last member: joins
    EXPECT_EQ(FGrid.GetNodeSpan(2), 5);

    FGrid.ContractNode(2);
    // A row added to a folded group is suppressed at once, and the span grows to 6.
    const int child = FGrid.InsertChildRow(2);  // a new member of a folded group is folded too
    EXPECT_TRUE(FGrid.IsSuppressedRow(child));
    EXPECT_EQ(FGrid.GetNodeSpan(2), 6);

    FGrid.RemoveChildRow(3);
    EXPECT_EQ(FGrid.GetNodeSpan(2), 5);
    EXPECT_THROW(FGrid.RemoveChildRow(2), EKVGridError);  // the head is no member

    // Removing the head dissolves the group and shows its former members.
    FGrid.RemoveRows(2, 1);
    EXPECT_TRUE(FGrid.NodeRows().empty());
    EXPECT_TRUE(FGrid.SuppressedRows().empty());
}

TEST_F(GridFixture, OverlappingGroupsAreRefused)
{
    // The group covers rows 1..3. AddNode(3,2) would start on a member, and AddNode(0,2) would
    // take in head 1, so both throw. Rows 4..5 only touch the group and are accepted.
    FGrid.AddNode(1, 3);
    EXPECT_THROW(FGrid.AddNode(3, 2), EKVGridError);
    EXPECT_THROW(FGrid.AddNode(0, 2), EKVGridError);
    EXPECT_NO_THROW(FGrid.AddNode(4, 2));
    // ContractAll folds both groups, suppressing members 2 and 3 of the first and 5 of the second.
    // RemoveNode(1) then dissolves the first group and shows its members again.
    FGrid.ContractAll();
    EXPECT_EQ(FGrid.SuppressedRows(), (std::vector<int>{2, 3, 5}));
    FGrid.RemoveNode(1);
    EXPECT_EQ(FGrid.SuppressedRows(), (std::vector<int>{5}));
}

// ---- merges, filter, search, update bracket -------------------------------------

TEST_F(GridFixture, MergedCellsMoveWithTheirBase)
{
    // The merge covers columns 1..3 of row 0, with (1,0) as its base.
    FGrid.MergeCells(1, 0, 3, 1);
    EXPECT_TRUE(FGrid.IsBaseCell(1, 0));
    EXPECT_TRUE(FGrid.IsMergedCell(3, 0));
    EXPECT_FALSE(FGrid.IsMergedCell(4, 0));
    // This merge would take column 2, rows 0..1, overlapping the existing merge, so it throws.
    EXPECT_THROW(FGrid.MergeCells(2, 0, 1, 2), EKVGridError);
    FGrid.InsertRows(0, 1);
    // After the row insertion the base is at (1,1). A column inserted at 2 lies inside columns
    // 1..3, so the merge widens to 4 columns and (4,1) belongs to it.
    FGrid.InsertCols(2, 1);  // inside the span: it grows
    EXPECT_EQ(FGrid.CellSpan(4, 1), (TGridMerge{1, 1, 4, 1}));
    // Removing column 0 shifts the base to column 0 while the span stays 4 wide.
    FGrid.RemoveCols(0, 1);
    EXPECT_EQ(FGrid.CellSpan(0, 1), (TGridMerge{0, 1, 4, 1}));
    // SplitCells works from any cell inside the merge, here (2,1), and removes the merge.
    FGrid.SplitCells(2, 1);
    EXPECT_TRUE(FGrid.Merges().empty());
}

TEST_F(GridFixture, FilterHidesFailingRowsBelowTheFixedRows)
{
    // Fixed row 0 stays visible whatever the filter says. Every other row holds "c0 rN..." text in
    // column 0, except rows 2 and 4 set here.
    FGrid.SetFixedRows(1);
    FGrid.SetCellsEx(0, 2, QStringLiteral("Pumpe"));
    FGrid.SetCellsEx(0, 4, QStringLiteral("pumpe 2"));
    FGrid.HideRow(5);
    TGridFilterCondition cond;
    cond.FColumn = 0;
    cond.FCondition = QStringLiteral("pumpe*");
    FGrid.Filter().push_back(cond);
    FGrid.SetFilterActive(true);
    // Ignoring case, "pumpe*" matches rows 2 and 4. Row 5 is hidden by hand, so three displayed
    // rows remain.
    EXPECT_EQ(FGrid.RowCount(), 3);  // fixed row 0, rows 2 and 4
    EXPECT_EQ(FGrid.RealRowIndex(1), 2);
    EXPECT_EQ(FGrid.RealRowIndex(2), 4);
    EXPECT_TRUE(FGrid.IsFilteredRow(3));

    // Filter() hands out the condition list for editing. ApplyFilter re-evaluates it, and with
    // case taken into account only one data row still matches.
    FGrid.Filter()[0].FCaseSensitive = true;
    FGrid.ApplyFilter();
    EXPECT_EQ(FGrid.RowCount(), 2);

    // Switching the filter off brings back the filtered rows but not row 5, which was hidden
    // separately: 6 - 1 = 5.
    FGrid.SetFilterActive(false);
    EXPECT_EQ(FGrid.RowCount(), kRows - 1);  // row 5 stays hidden by hand
    EXPECT_TRUE(FGrid.IsHiddenRow(5));
}

TEST_F(GridFixture, FindTextSearchesAllCellsAndWraps)
{
    FGrid.SetFixedRows(1);
    FGrid.SetFixedCols(1);
    FGrid.SetCellsEx(0, 0, QStringLiteral("Needle in fixed"));
    FGrid.SetCellsEx(3, 4, QStringLiteral("a NEEDLE"));
    FGrid.SuppressRow(4);
    // c and r are both the start position and the place where a match is returned. Starting at
    // -1,-1, the search finds the first cell.
    int c = -1, r = -1;
    // The arguments after the text are match-case and forward. The fixed cell (0,0) and suppressed
    // row 4 are both searched.
    ASSERT_TRUE(FGrid.FindText(QStringLiteral("needle"), false, true, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(0, 0));
    ASSERT_TRUE(FGrid.FindText(QStringLiteral("needle"), false, true, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(3, 4));
    ASSERT_TRUE(FGrid.FindText(QStringLiteral("needle"), false, true, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(0, 0));  // wrapped
    ASSERT_TRUE(FGrid.FindText(QStringLiteral("needle"), false, false, c, r));
    // Searching backwards from (0,0) wraps round to the last match, (3,4).
    EXPECT_EQ(std::pair(c, r), std::pair(3, 4));  // backwards from the start wraps to the end
    // With case matched, "NEEDLE IN" fits neither "Needle in fixed" nor "a NEEDLE".
    EXPECT_FALSE(FGrid.FindText(QStringLiteral("NEEDLE IN"), true, true, c, r));
}

TEST_F(GridFixture, UpdateBracketSendsOneNotification)
{
    std::vector<unsigned> seen;
    // Subscribe returns the id needed to unsubscribe. The callback receives a bit set of what
    // changed.
    const int id = FGrid.Subscribe([&](unsigned aWhat) { seen.push_back(aWhat); });
    // Changes between BeginUpdate and EndUpdate are gathered. The single notification carries the
    // cells bit from SetCellsEx and the layout bit from InsertRows.
    FGrid.BeginUpdate();
    FGrid.SetCellsEx(0, 0, QStringLiteral("a"));
    FGrid.InsertRows(1, 1);
    FGrid.EndUpdate();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0] & (egcCells | egcLayout), unsigned(egcCells | egcLayout));
    FGrid.Unsubscribe(id);
    FGrid.SetCellsEx(0, 0, QStringLiteral("b"));
    EXPECT_EQ(seen.size(), 1u);
    // An EndUpdate without a matching BeginUpdate throws.
    EXPECT_THROW(FGrid.EndUpdate(), EKVGridError);
}

}  // namespace

namespace {

TEST(GridStoreLayout, RemovingRowsAndColumnsShrinksTheFixedArea)
{
    TKVGridStore grid(4, 5);
    grid.SetFixedRows(4);
    grid.SetFixedCols(3);
    // After removing rows and columns, the expected fixed counts equal what is left: 5 - 3 = 2
    // rows and 4 - 2 = 2 columns. The fixed area is cut back to no more than the remaining size.
    grid.RemoveRows(1, 3);
    grid.RemoveCols(0, 2);
    EXPECT_EQ(grid.FixedRows(), 2);
    EXPECT_EQ(grid.FixedCols(), 2);
    grid.SetAllRowCount(0);
    EXPECT_EQ(grid.FixedRows(), 0);
    // A grid with no rows survives a save and load round trip.
    const QByteArray image = grid.SaveToBinary();
    TKVGridStore copy;
    copy.LoadFromBinary(image);
    EXPECT_EQ(copy.AllRowCount(), 0);
}

TEST(GridStoreLayout, AutoSizeFitsRowsToTheirLines)
{
    TKVGridStore grid(2, 3);
    grid.SetCellsEx(0, 0, QStringLiteral("eine Zeile"));
    grid.SetCellsEx(1, 1, QStringLiteral("eins\nzwei\ndrei"));
    grid.SetCellsEx(0, 2, QStringLiteral("eins"));
    grid.SetFontSizes(0, 2, 30);
    // Row 1 holds three lines, so it must be more than twice as tall as row 0. Row 2 holds one
    // line but at font size 30, so it must be taller than row 0.
    grid.AutoSizeRows();
    EXPECT_GT(grid.SavedRowHeight(1), 2 * grid.SavedRowHeight(0));
    EXPECT_GT(grid.SavedRowHeight(2), grid.SavedRowHeight(0));
    grid.SuppressRow(1);
    // Auto-sizing a suppressed row updates only its remembered height.
    grid.AutoSizeRow(1);
    EXPECT_EQ(grid.RowHeights(1), 0);  // stays suppressed, its size is remembered
    EXPECT_GT(grid.SavedRowHeight(1), 2 * grid.SavedRowHeight(0));
}

}  // namespace
