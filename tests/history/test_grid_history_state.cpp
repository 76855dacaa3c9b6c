// Table states: every kind of grid change is captured (also when the state
// shares the unchanged rows of an earlier one) and put back exactly, view
// state included.
#include "platform/grid/TKVGridStore.h"
#include "src/history/GridHistoryState.h"
#include "tests/support/KVHeapInUse.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Six columns of texts, every row different.
void FillTexts(TKVGridStore &g, int aRows)
{
    g.SetAllColCount(6);
    g.SetAllRowCount(aRows);
    for (int r = 0; r < aRows; ++r)
        for (int c = 0; c < 6; ++c)
            g.SetCellsEx(c, r, QStringLiteral("Zelle %1/%2 Prüfung").arg(c).arg(r));
}

// A grid with texts, looks, a folded group, a hidden row, a suppressed
// column, a merge and a fixed area.
void Fill(TKVGridStore &g, int aRows = 300)
{
    FillTexts(g, aRows);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetColors(2, 5, clYellow);
    g.SetFontStyles(3, 7, efsBold);
    g.SetRowHeights(9, 40);
    g.MergeCells(1, 20, 2, 1);
    g.AddNode(100, 5);
    g.ContractNode(100);
    g.HideRow(150);
    g.SuppressColumn(4);
    g.SelectCells(2, 3, 3, 4);
}

std::vector<int> Meta(int aMark) { return std::vector<int>(101, aMark); }

struct TMutation {
    const char *Name;
    std::function<void(TKVGridStore &)> Apply;
};

class GridHistoryState : public ::testing::TestWithParam<TMutation> {};

TEST_P(GridHistoryState, ChangeIsCapturedAndUndoneExactly)
{
    TKVGridStore g;
    Fill(g);
    const QByteArray before = g.SaveToBinary();
    const TGridHistoryState s0(g, nullptr, Meta(1));

    GetParam().Apply(g);
    const QByteArray after = g.SaveToBinary();
    ASSERT_NE(before, after) << "the case must change the grid";
    const TGridHistoryState s1(g, nullptr, Meta(1), &s0);  // shares unchanged rows
    const TGridHistoryState full(g, nullptr, Meta(1));      // codes every row
    EXPECT_TRUE(s1.EqualsState(&full));
    EXPECT_TRUE(full.EqualsState(&s1));
    EXPECT_FALSE(s1.EqualsState(&s0));

    s0.RestoreGrid(g, nullptr);
    EXPECT_EQ(g.SaveToBinary(), before);
    EXPECT_EQ(g.Selection(), (TGridRect{2, 3, 3, 4}));
    s1.RestoreGrid(g, nullptr);
    EXPECT_EQ(g.SaveToBinary(), after);
    // After a restore the grid's rows are known again: a capture shares them.
    const TGridHistoryState again(g, nullptr, Meta(1), &s1);
    EXPECT_TRUE(again.EqualsState(&s1));
    EXPECT_EQ(again.Image().SharedBlocks(s1.Image()), s1.Image().BlockCount());
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfChange, GridHistoryState,
    ::testing::Values(
        TMutation{"Text", [](TKVGridStore &g) { g.SetCellsEx(2, 77, "neu"); }},
        TMutation{"Look", [](TKVGridStore &g) { g.SetColors(1, 200, clLime); }},
        TMutation{"Comment", [](TKVGridStore &g) { g.SetComments(1, 3, "Notiz"); }},
        TMutation{"Height", [](TKVGridStore &g) { g.SetRowHeights(250, 60); }},
        TMutation{"InsertRows", [](TKVGridStore &g) { g.InsertRows(70, 3); }},
        TMutation{"RemoveRows", [](TKVGridStore &g) { g.RemoveRows(30, 80); }},
        TMutation{"MoveRow", [](TKVGridStore &g) { g.MoveRow(10, 290); }},
        TMutation{"InsertCol", [](TKVGridStore &g) { g.InsertCols(2, 1); }},
        TMutation{"RemoveCol", [](TKVGridStore &g) { g.RemoveCols(5, 1); }},
        TMutation{"MoveCol", [](TKVGridStore &g) { g.MoveColumn(1, 3); }},
        TMutation{"ClearRect", [](TKVGridStore &g) { g.ClearRect({1, 40, 2, 45}); }},
        TMutation{"ClearAll", [](TKVGridStore &g) { g.ClearAll(); }},
        TMutation{"AddNode", [](TKVGridStore &g) { g.AddNode(200, 3); }},
        TMutation{"Unfold", [](TKVGridStore &g) { g.ExpandNode(100); }},
        TMutation{"Hide", [](TKVGridStore &g) { g.HideRow(12); g.HideColumn(2); }},
        TMutation{"Unhide", [](TKVGridStore &g) { g.UnHideRow(150); }},
        TMutation{"Suppress", [](TKVGridStore &g) { g.SuppressRow(44); g.UnSuppressColumn(4); }},
        TMutation{"Fixed", [](TKVGridStore &g) { g.SetFixedRows(3); }},
        TMutation{"Split", [](TKVGridStore &g) { g.SplitCells(1, 20); }},
        TMutation{"Width", [](TKVGridStore &g) { g.SetColWidths(3, 111); }},
        TMutation{"Picture", [](TKVGridStore &g) { g.AddPicture({1, 2, 0, 0, 10, 10, QByteArray("png"), "png"}); }}),
    [](const auto &aInfo) { return std::string(aInfo.param.Name); });

TEST(GridHistoryStateFilter, FilterAndItsConditionsComeBack)
{
    TKVGridStore g;
    Fill(g);
    g.SetCellsEx(2, 10, "Treffer");
    TGridFilterCondition c;
    c.FColumn = 2;
    c.FCondition = "Treffer";
    g.Filter().push_back(c);
    g.SetFilterActive(true);
    const QByteArray before = g.SaveToBinary();
    const int shown = g.RowCount();
    const TGridHistoryState s0(g, nullptr, Meta(0));

    g.SetFilterActive(false);
    g.Filter().clear();
    g.SetCellsEx(2, 11, "Treffer");
    s0.RestoreGrid(g, nullptr);
    EXPECT_TRUE(g.FilterActive());
    ASSERT_EQ(g.Filter().size(), 1u);
    EXPECT_EQ(g.Filter()[0].FCondition, QStringLiteral("Treffer"));
    EXPECT_EQ(g.RowCount(), shown);
    EXPECT_EQ(g.SaveToBinary(), before);
}

// What a spreadsheet user added to the workbook (borders, locked cells,
// comment authors, column groups, the side of summary rows) comes back with
// an undo, not only the grid's own properties.
TEST(GridHistoryStateLooks, WorkbookDetailsComeBack)
{
    TKVGridStore g;
    Fill(g);
    TGridCellLook look = g.CellLook(1, 5);
    look.FBorders[0] = {ebsThin, gRGB(255, 0, 0)};
    look.FBorders[3] = {ebsDouble, gRGB(0, 0, 255)};
    look.FLocked = true;
    look.FComment = QStringLiteral("Prüfen");
    look.FCommentAuthor = QStringLiteral("M. Weber");
    g.SetCellLook(1, 5, look);
    g.AddColGroup(1, 2, true);
    g.SetSummaryRowsBelow(true);
    g.SetSummaryColsRight(false);
    const QByteArray before = g.SaveToBinary();
    const TGridHistoryState s0(g, nullptr, Meta(0));

    g.SetCellsEx(2, 7, QStringLiteral("geändert"));
    s0.RestoreGrid(g, nullptr);
    EXPECT_EQ(g.CellLook(1, 5).FCommentAuthor, QStringLiteral("M. Weber"));
    EXPECT_TRUE(g.CellLook(1, 5).FLocked);
    EXPECT_EQ(g.CellLook(1, 5).FBorders[3].FStyle, ebsDouble);
    ASSERT_EQ(g.ColGroups().size(), 1u);
    EXPECT_TRUE(g.ColGroups()[0].FFolded);
    EXPECT_TRUE(g.SummaryRowsBelow());
    EXPECT_FALSE(g.SummaryColsRight());
    EXPECT_EQ(g.SaveToBinary(), before);
}

TEST(GridHistoryStateMemory, OneCellEditSharesEveryOtherBlock)
{
    TKVGridStore g;
    Fill(g, 2000);
    const TGridHistoryState s0(g, nullptr, Meta(0));
    g.SetCellsEx(3, 1000, "geändert");
    const TGridHistoryState s1(g, nullptr, Meta(0), &s0);
    EXPECT_EQ(s1.Image().SharedBlocks(s0.Image()), s0.Image().BlockCount() - 1);
    // What the new state counts is what it added: one block of 64 rows and
    // the small parts, a small fraction of the table.
    EXPECT_EQ(s0.Image().ByteCount(), s0.Image().TotalByteCount());
    EXPECT_LT(s1.GetByteCount() * 10, s0.GetByteCount());
    EXPECT_EQ(s1.Image().TotalByteCount() / 1000, s0.Image().TotalByteCount() / 1000);
}

// The memory budget over all tables trims by what the states count, so a
// state must count what it really keeps on the heap, whether it codes the
// whole table or only the rows an edit touched. A chain of states is
// measured, so that what the allocator keeps aside for reuse does not weigh.
struct TMemoryCase {
    const char *Name;
    bool SharePrevious;
    std::function<void(TKVGridStore &, int)> Edit;
};

void PrintTo(const TMemoryCase &aCase, std::ostream *aOut) { *aOut << aCase.Name; }

class GridHistoryStateHeap : public ::testing::TestWithParam<TMemoryCase> {};

TEST_P(GridHistoryStateHeap, CountedBytesAreTheBytesHeld)
{
    if (gHeapInUse() < 0)
        GTEST_SKIP() << "the C library does not tell the heap in use";
    // 40 columns of texts as a safety table has them: they compress well.
    TKVGridStore g(40, 1000);
    for (int r = 0; r < g.AllRowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c)
            g.SetCellsEx(c, r, QStringLiteral("Schutztür %1 Kategorie 3 Abschaltung %2").arg(r).arg(c));
    auto first = std::make_unique<TGridHistoryState>(g, nullptr, Meta(0));

    std::vector<std::unique_ptr<TGridHistoryState>> chain;
    qint64 counted = 0;
    const qint64 before = gHeapInUse();
    for (int i = 1; i <= 10; ++i) {
        GetParam().Edit(g, i);
        const TGridHistoryState *previous = chain.empty() ? first.get() : chain.back().get();
        chain.push_back(std::make_unique<TGridHistoryState>(g, nullptr, Meta(0),
                                                            GetParam().SharePrevious ? previous : nullptr));
        counted += chain.back()->GetByteCount();
    }
    const qint64 held = gHeapInUse() - before;
    EXPECT_LE(held, counted * 5 / 4) << "held " << held << ", counted " << counted;
    EXPECT_LE(counted, held * 5 / 4) << "held " << held << ", counted " << counted;
}

INSTANTIATE_TEST_SUITE_P(
    WholeTableAndSteps, GridHistoryStateHeap,
    ::testing::Values(
        TMemoryCase{"WholeTable", false, [](TKVGridStore &, int) {}},
        TMemoryCase{"OneCellEdit", true,
                    [](TKVGridStore &g, int i) { g.SetCellsEx(5, 70 * i, QStringLiteral("geändert")); }},
        TMemoryCase{"EveryBlockEdited", true,
                    [](TKVGridStore &g, int i) {
                        for (int r = 0; r < g.AllRowCount(); r += TKVGridBlockImage::kBlockRows)
                            g.SetCellsEx(7, r, QStringLiteral("Stand %1").arg(i));
                    }}),
    [](const auto &aInfo) { return std::string(aInfo.param.Name); });

// Whether a checkpoint records a step is decided by comparing two states of
// a large table. A row keeps its content stamp while it moves and gets a new
// one whenever it may change, so rows whose stamps agree are equal without a
// look at their bytes; rows whose stamps differ may still hold the same
// content (an edit typed back, two equal rows swapped) and are compared by
// content, also where the two states are cut into blocks differently, as
// after moving, inserting or removing rows. The table holds texts only, so
// that nothing but the rows tells the states apart.
std::shared_ptr<TGridHistoryState> Cap(const TKVGridStore &g,
                                       const std::shared_ptr<TGridHistoryState> &aPrevious = {})
{
    return std::make_shared<TGridHistoryState>(g, nullptr, Meta(0), aPrevious.get());
}

struct TEqualityCase {
    const char *Name;
    // The first state is taken after moving row 10 to the end, sharing the
    // blocks of the state before the move, so its blocks are cut otherwise
    // from there on than those of a fresh capture; or it is taken plainly.
    bool FirstAfterMove;
    std::function<void(TKVGridStore &)> Change;
    bool SecondSharesFirst;  // or is a fresh capture
    bool Equal;
    int MaxUnpacked;  // blocks decompressed over both states
};

void PrintTo(const TEqualityCase &aCase, std::ostream *aOut) { *aOut << aCase.Name; }

class GridHistoryStateEquality : public ::testing::TestWithParam<TEqualityCase> {};

TEST_P(GridHistoryStateEquality, StatesCompareByContentUnpackingOnlyRowsOfOtherStamps)
{
    const TEqualityCase &c = GetParam();
    TKVGridStore g;
    FillTexts(g, 2000);
    g.InsertRows(1000, 2);  // two empty rows, equal to each other
    std::shared_ptr<TGridHistoryState> first = Cap(g);
    if (c.FirstAfterMove) {
        g.MoveRow(10, 1990);
        first = Cap(g, first);
    }
    c.Change(g);
    const auto second = Cap(g, c.SecondSharesFirst ? first : nullptr);
    for (const auto &[x, y] : {std::pair(first, second), std::pair(second, first)}) {
        int unpacked = -1;
        EXPECT_EQ(x->Image().Equals(y->Image(), &unpacked), c.Equal);
        EXPECT_LE(unpacked, c.MaxUnpacked);
        EXPECT_EQ(x->EqualsState(y.get()), c.Equal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MovedEditedAndTypedBack, GridHistoryStateEquality,
    ::testing::Values(
        // The checkpoint after a move: the first row of another stamp decides.
        TEqualityCase{"RowMoved", false, [](TKVGridStore &g) { g.MoveRow(10, 1990); }, true, false, 2},
        TEqualityCase{"RowMovedBack", true, [](TKVGridStore &g) { g.MoveRow(1990, 10); }, true, false, 2},
        // The same rows, cut differently: the stamps alone decide.
        TEqualityCase{"SameRowsOtherCut", true, [](TKVGridStore &) {}, false, true, 0},
        TEqualityCase{"EditTypedBackOtherCut", true,
                      [](TKVGridStore &g) {
                          const QString text = g.GetCellsEx(2, 500);
                          g.SetCellsEx(2, 500, QStringLiteral("x"));
                          g.SetCellsEx(2, 500, text);
                      },
                      false, true, 2},
        TEqualityCase{"EditOtherCut", true,
                      [](TKVGridStore &g) {
                          QString text = g.GetCellsEx(2, 500);
                          text[0] = u'z';  // as long as before
                          g.SetCellsEx(2, 500, text);
                      },
                      false, false, 2},
        TEqualityCase{"LastRowEditedOtherCut", true, [](TKVGridStore &g) { g.SetRowHeights(2001, 33); }, false,
                      false, 2},
        TEqualityCase{"EqualRowsSwapped", false, [](TKVGridStore &g) { g.MoveRow(1000, 1001); }, true, true, 0},
        // Every row written anew with its own texts: no stamp agrees, the
        // content does.
        TEqualityCase{"EveryRowRewrittenAlike", false,
                      [](TKVGridStore &g) {
                          for (int r = 0; r < g.AllRowCount(); ++r)
                              for (int c = 0; c < g.AllColCount(); ++c)
                                  g.SetCellsEx(c, r, g.GetCellsEx(c, r));
                      },
                      true, true, 0}),
    [](const auto &aInfo) { return std::string(aInfo.param.Name); });

TEST(GridHistoryStateMetadata, MetadataTakesPartInEquality)
{
    TKVGridStore g;
    Fill(g);
    const TGridHistoryState a(g, nullptr, Meta(0));
    const TGridHistoryState b(g, nullptr, Meta(0), &a);
    const TGridHistoryState c(g, nullptr, Meta(1), &a);
    EXPECT_TRUE(a.EqualsState(&b));
    EXPECT_FALSE(a.EqualsState(&c));
    EXPECT_EQ(c.GetMetadata().size(), 101u);
}

TEST(GridHistoryStateHeader, CorruptCountsRaiseReadErrors)
{
    TGridHistoryState::THeader h;
    h.View.HiddenRows = {1, 2};
    TGridFilterCondition c;
    c.FCondition = "x";
    h.Filter.push_back(c);
    const QByteArray good = TGridHistoryState::WriteHeader(h);
    EXPECT_EQ(TGridHistoryState::ReadHeader(good).View.HiddenRows, (std::vector<int>{1, 2}));

    QByteArray badIndex = good;
    badIndex[8] = char(0xFF);  // hidden-row count becomes negative
    badIndex[9] = char(0xFF);
    badIndex[10] = char(0xFF);
    badIndex[11] = char(0xFF);
    try {
        TGridHistoryState::ReadHeader(badIndex);
        FAIL();
    } catch (const EKVGridImage &e) {
        EXPECT_STREQ(e.what(), "Invalid grid history index count.");
    }
    // Filter count: after fixed rows/cols (8), five arrays (4 + 8, then 4 x 4),
    // the active flag (1) and the filter type (4).
    QByteArray badFilter = good;
    const int at = 8 + 12 + 16 + 1 + 4;
    badFilter[at] = char(0x00);
    badFilter[at + 1] = char(0x00);
    badFilter[at + 2] = char(0x10);
    badFilter[at + 3] = char(0x00);
    try {
        TGridHistoryState::ReadHeader(badFilter);
        FAIL();
    } catch (const EKVGridImage &e) {
        EXPECT_STREQ(e.what(), "Invalid grid history filter count.");
    }
}

}  // namespace
