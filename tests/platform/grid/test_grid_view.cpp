// The grid view under the offscreen platform, driven through the handlers
// that mouse and keyboard input reach; assertions read the store.
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Column c of the data area gets editor kind c - 1 (column 1: normal ...
// column 6: memo drop-down, column 7: none).
constexpr TGridEditorType kKinds[] = {eedNormal,     eedComboEdit,      eedComboList,    eedDatePicker,
                                      eedDateTimePicker, eedMemoDropDown, eedNone};

class GridView : public ::testing::Test {
protected:
    TKVGridView FView;
    // FGrid refers to the store owned by FView, so it must be declared after FView.
    TKVGridStore& FGrid = FView.Store();
    TKVGridUndoList FUndo{FGrid};
    std::vector<TGridRect> FChanged;

    void SetUp() override
    {
        // The grid is 8 columns by 6 rows, with row 0 and column 0 fixed.
        FGrid.SetAllColCount(8);
        FGrid.SetAllRowCount(6);
        FGrid.SetFixedRows(1);
        FGrid.SetFixedCols(1);
        for (int c = 0; c < 8; ++c)
            FGrid.SetColWidths(c, 80);
        FView.SetUndoList(&FUndo);
        // Column 1 gets eedNormal, and so on up to column 7, which gets eedNone. Fixed column 0
        // also gets none.
        FView.OnGetEditorType = [](int aCol, int, TGridEditorType& aType) {
            aType = aCol >= 1 ? kKinds[aCol - 1] : eedNone;
        };
        // Columns 2 and 3 get their combo items rebuilt each time an editor opens. The third item
        // names the row, so cell (2,2) gets "row 2".
        FView.OnGetEditorProp = [this](int aCol, int aRow) {
            if (aCol == 2 || aCol == 3) {
                FView.ClearComboString();
                FView.AddComboString(QStringLiteral("OK"));
                FView.AddComboString(QStringLiteral("not OK"));
                FView.AddComboString(QStringLiteral("row %1").arg(aRow));
            }
        };
        FView.OnCellsChanged = [this](const TGridRect& aRect) { FChanged.push_back(aRect); };
        FView.resize(700, 300);
        FView.show();
        // The wait ensures CellRect and mouse positions refer to a laid-out, shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
    }

    // Mouse events go to the viewport, so positions are in viewport coordinates.
    QPoint CellCentre(int aCol, int aRow) const { return FView.CellRect(aCol, aRow).center(); }
    void DoubleClick(int aCol, int aRow)
    {
        QTest::mouseDClick(FView.viewport(), Qt::LeftButton, {}, CellCentre(aCol, aRow));
    }
    void Click(int aCol, int aRow) { QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, CellCentre(aCol, aRow)); }
};

TEST_F(GridView, EachEditorKindOpensOnItsCellAndCommitsThroughTheWidget)
{
    // normal text: type, Return commits
    DoubleClick(1, 1);
    ASSERT_EQ(FView.EditorType(), eedNormal);
    QTest::keyClicks(FView.InplaceEditor(), QStringLiteral("Pumpe"));
    QTest::keyClick(FView.InplaceEditor(), Qt::Key_Return);
    EXPECT_FALSE(FView.IsEditing());
    EXPECT_EQ(FGrid.GetCellsEx(1, 1), QStringLiteral("Pumpe"));

    // combo with free text: list from the owner, free text accepted
    DoubleClick(2, 2);
    ASSERT_EQ(FView.EditorType(), eedComboEdit);
    auto* comboEdit = qobject_cast<QComboBox*>(FView.InplaceEditor());
    ASSERT_NE(comboEdit, nullptr);
    ASSERT_EQ(comboEdit->count(), 3);
    EXPECT_EQ(comboEdit->itemText(2), QStringLiteral("row 2"));
    EXPECT_TRUE(comboEdit->isEditable());
    // The editable combo's line is cleared first, so the typed text replaces the current value.
    comboEdit->lineEdit()->clear();
    QTest::keyClicks(comboEdit->lineEdit(), QStringLiteral("frei"));
    QTest::keyClick(comboEdit, Qt::Key_Return);
    EXPECT_EQ(FGrid.GetCellsEx(2, 2), QStringLiteral("frei"));

    // combo list: only its items
    FGrid.GotoCell(3, 3);
    // F2 opens the editor on the current cell.
    QTest::keyClick(FView.viewport(), Qt::Key_F2);
    ASSERT_EQ(FView.EditorType(), eedComboList);
    auto* comboList = qobject_cast<QComboBox*>(FView.InplaceEditor());
    ASSERT_NE(comboList, nullptr);
    EXPECT_FALSE(comboList->isEditable());
    comboList->setCurrentIndex(1);
    QTest::keyClick(comboList, Qt::Key_Return);
    EXPECT_EQ(FGrid.GetCellsEx(3, 3), QStringLiteral("not OK"));

    // date picker
    DoubleClick(4, 1);
    ASSERT_EQ(FView.EditorType(), eedDatePicker);
    auto* date = qobject_cast<QDateEdit*>(FView.InplaceEditor());
    ASSERT_NE(date, nullptr);
    date->setDate(QDate(2024, 3, 5));
    QTest::keyClick(date, Qt::Key_Return);
    // The date is stored as day.month.year with two-digit day and month: 5 March 2024 becomes
    // "05.03.2024".
    EXPECT_EQ(FGrid.GetCellsEx(4, 1), QStringLiteral("05.03.2024"));

    // date-time picker, opened on a cell that already holds a value
    FGrid.SetCellsEx(5, 1, QStringLiteral("01.02.2023 08:15"));
    DoubleClick(5, 1);
    ASSERT_EQ(FView.EditorType(), eedDateTimePicker);
    auto* dateTime = qobject_cast<QDateTimeEdit*>(FView.InplaceEditor());
    ASSERT_NE(dateTime, nullptr);
    // The cell's existing text is parsed into the editor as 1 February 2023, 08:15.
    EXPECT_EQ(dateTime->dateTime(), QDateTime(QDate(2023, 2, 1), QTime(8, 15)));
    dateTime->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    QTest::keyClick(dateTime, Qt::Key_Return);
    EXPECT_EQ(FGrid.GetCellsEx(5, 1), QStringLiteral("05.03.2024 14:30"));

    // memo drop-down: Return breaks the line, Ctrl+Return commits
    FGrid.SetCellsEx(6, 2, QStringLiteral("erste"));
    DoubleClick(6, 2);
    ASSERT_EQ(FView.EditorType(), eedMemoDropDown);
    // The memo editor is a container; the text field is one of its children.
    auto* memo = FView.InplaceEditor()->findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("zweite"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(FGrid.GetCellsEx(6, 2), QStringLiteral("erste\nzweite"));

    // none: no editor
    DoubleClick(7, 1);
    EXPECT_FALSE(FView.IsEditing());

    // Every commit was reported and registered for undo.
    EXPECT_EQ(FChanged.size(), 6u);
    EXPECT_EQ(FUndo.Count(), 6);
    ASSERT_TRUE(FUndo.Undo());
    EXPECT_EQ(FGrid.GetCellsEx(6, 2), QStringLiteral("erste"));
}

TEST_F(GridView, EscapeCancelsAndFixedCellsAreNotEdited)
{
    FGrid.SetCellsEx(1, 2, QStringLiteral("bleibt"));
    DoubleClick(1, 2);
    ASSERT_TRUE(FView.IsEditing());
    QTest::keyClicks(FView.InplaceEditor(), QStringLiteral("xyz"));
    // Escape discards the typed text and keeps the stored value.
    QTest::keyClick(FView.InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(FView.IsEditing());
    EXPECT_EQ(FGrid.GetCellsEx(1, 2), QStringLiteral("bleibt"));

    EXPECT_FALSE(FView.EditCell(1, 0));  // fixed row
    EXPECT_FALSE(FView.EditCell(0, 2));  // fixed column
    bool asked = false;
    // A veto from OnCanEditCell keeps a data cell from opening. The asked flag shows the handler
    // was consulted.
    FView.OnCanEditCell = [&](int, int, bool& aCanEdit) {
        asked = true;
        aCanEdit = false;
    };
    EXPECT_FALSE(FView.EditCell(1, 3));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(FChanged.empty());
}

TEST_F(GridView, ReadOnlyCellsOpenNoEditorWhateverTheOwnerSays)
{
    FGrid.SetCellsEx(1, 2, QStringLiteral("fest"));
    FGrid.SetReadOnly(1, 2, true);
    FGrid.SetReadOnly(6, 3, true);
    bool asked = false;
    // Both owner hooks would allow editing. asked staying false shows the read-only check comes
    // before either is called.
    FView.OnCanEditCell = [&](int, int, bool& aCanEdit) {
        asked = true;
        aCanEdit = true;
    };
    FView.OnGetEditorType = [&](int, int, TGridEditorType& aType) {
        asked = true;
        aType = eedNormal;
    };
    // Every way into the editor: call, double click, F2, typing.
    EXPECT_FALSE(FView.EditCell(1, 2));
    DoubleClick(1, 2);
    EXPECT_FALSE(FView.IsEditing());
    FGrid.GotoCell(1, 2);
    QTest::keyClick(&FView, Qt::Key_F2);
    EXPECT_FALSE(FView.IsEditing());
    // Typing a key is a way into the editor as well, and it is refused too.
    QTest::keyClicks(&FView, QStringLiteral("x"));
    EXPECT_FALSE(FView.IsEditing());
    EXPECT_FALSE(FView.EditCell(6, 3));
    EXPECT_FALSE(asked);
    EXPECT_EQ(FGrid.GetCellsEx(1, 2), QStringLiteral("fest"));

    // The neighbour stays editable, and so does the cell once writable again.
    DoubleClick(1, 3);
    EXPECT_TRUE(FView.IsEditing());
    FView.CancelEditor();
    FGrid.SetReadOnly(1, 2, false);
    EXPECT_TRUE(FView.EditCell(1, 2));
    FView.CancelEditor();
    EXPECT_TRUE(FChanged.empty());
}

TEST_F(GridView, PicturesAreDrawnScaledAtTheirAnchorAndFollowTheirRow)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    // The 4×4 red image is anchored at cell (2,2), offset (5,4), and is drawn scaled to 40×30.
    FGrid.AddPicture(TGridPicture{2, 2, 5, 4, 40, 30, png, QStringLiteral("png")});
    // An undecodable picture shows its frame, and costs no crash.
    FGrid.AddPicture(TGridPicture{5, 1, 0, 0, 20, 10, QByteArray("garbage"), QStringLiteral("png")});

    // The lambda grabs the viewport on every call, so each check sees the repaint caused by the
    // latest store change.
    auto pixel = [&](const QPoint& aPoint) { return FView.viewport()->grab().toImage().pixelColor(aPoint); };
    const QRect cell = FView.CellRect(2, 2);
    const QRect target(cell.topLeft() + QPoint(5, 4), QSize(40, 30));
    EXPECT_EQ(pixel(target.topLeft() + QPoint(1, 1)), QColor(Qt::red));
    EXPECT_EQ(pixel(target.bottomRight() - QPoint(1, 1)), QColor(Qt::red));  // scaled to the full size
    EXPECT_NE(pixel(target.bottomRight() + QPoint(3, 3)), QColor(Qt::red));
    EXPECT_EQ(FView.LastPaintedPictureCount(), 2);

    // A row inserted above moves the picture down with its cell.
    FGrid.InsertRows(1, 1);
    ASSERT_EQ(FGrid.Pictures()[0].Row, 3);
    const QRect moved(FView.CellRect(2, 3).topLeft() + QPoint(5, 4), QSize(40, 30));
    EXPECT_EQ(pixel(moved.center()), QColor(Qt::red));
    EXPECT_NE(pixel(target.topLeft() + QPoint(1, 1)), QColor(Qt::red));

    // A picture whose anchor row is suppressed is not drawn.
    FGrid.SuppressRow(3);
    EXPECT_NE(pixel(moved.center()), QColor(Qt::red));
    EXPECT_EQ(FView.LastPaintedPictureCount(), 1);
}

TEST_F(GridView, CellBordersAreDrawnOnTheirEdgesInTheirColour)
{
    TGridCellLook look;
    // Borders are indexed by edge, and each edge has a style and a colour.
    look.FBorders[ebeBottom] = {ebsThick, clRed};
    look.FBorders[ebeLeft] = {ebsThin, gRGB(0, 0, 255)};
    FGrid.SetCellLook(2, 2, look);
    const QImage shot = FView.viewport()->grab().toImage();
    const QRect cell = FView.CellRect(2, 2);
    const int midX = cell.center().x(), midY = cell.center().y();
    // A thick bottom edge covers the last three pixel rows of the cell.
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(shot.pixelColor(midX, cell.bottom() - d), QColor(Qt::red)) << d;
    EXPECT_NE(shot.pixelColor(midX, cell.bottom() - 4), QColor(Qt::red));
    // The thin left border covers only the cell's left pixel column.
    EXPECT_EQ(shot.pixelColor(cell.left(), midY), QColor(0, 0, 255));
    EXPECT_NE(shot.pixelColor(cell.left() + 2, midY), QColor(0, 0, 255));
    // The neighbour without borders has none.
    const QRect next = FView.CellRect(3, 2);
    EXPECT_NE(shot.pixelColor(next.center().x(), next.bottom()), QColor(Qt::red));
}

TEST_F(GridView, TypingOpensTheMemoWithTheKeyAtTheEndAndTheFooterSwitchesWrap)
{
    FGrid.SetCellsEx(6, 3, QStringLiteral("Text"));
    FGrid.GotoCell(6, 3);
    bool wrapReported = true;
    FView.OnMemoWordWrapChanged = [&](bool aOn) { wrapReported = aOn; };
    // Typing on the memo cell opens the editor with the old text and the key appended: "Text" +
    // "a" = "Texta".
    QTest::keyClick(FView.viewport(), Qt::Key_A);
    ASSERT_EQ(FView.EditorType(), eedMemoDropDown);
    auto* memo = FView.InplaceEditor()->findChild<QPlainTextEdit*>();
    // The word-wrap box is found by its object name. It starts checked, with wrapping at the
    // widget width.
    auto* wrap = FView.InplaceEditor()->findChild<QCheckBox*>(QStringLiteral("cbInlineMemoWordWrap"));
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Texta"));
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    memo->moveCursor(QTextCursor::Start);
    // Unchecking the box turns wrapping off and reports it through OnMemoWordWrapChanged. The
    // caret stays at 0, and the text stays marked modified from the typed key.
    wrap->click();
    EXPECT_FALSE(wrapReported);
    EXPECT_FALSE(FView.MemoWordWrap());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->textCursor().position(), 0);  // caret kept
    EXPECT_TRUE(memo->document()->isModified());

    FView.CommitEditor();
    EXPECT_EQ(FGrid.GetCellsEx(6, 3), QStringLiteral("Texta"));
}

TEST_F(GridView, NodeButtonFoldsThroughTheStoreAndCanBeRefused)
{
    FGrid.AddNode(1, 3);
    const QRect head = FView.CellRect(0, 1);
    // The fold button is reached 6 pixels in from the top-left corner of the head's fixed cell.
    const QPoint button(head.left() + 6, head.top() + 6);
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(FGrid.GetNodeState(1));
    EXPECT_EQ(FGrid.SuppressedRows(), (std::vector<int>{2, 3}));
    // Folded rows 2 and 3 get zero height, so row 4 starts right under the head.
    EXPECT_TRUE(FView.CellRect(1, 2).isEmpty());  // drawn with size 0
    EXPECT_EQ(FView.CellRect(1, 4).top(), head.bottom() + 1);

    FGrid.OnNodeExpanding = [](int, bool& aAllow) { aAllow = false; };
    // The second click would unfold the group, but the handler vetoes it.
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(FGrid.GetNodeState(1));
}

TEST_F(GridView, SearchFooterFindsInFixedCellsAndUnfoldsAFoundRow)
{
    TGridSearchCaptions captions = TGridSearchCaptions::FromTexts(
        {"Weitersuchen", "Rückwärts suchen", "Groß-/Kleinschreibung beachten"});
    FView.SearchFooter().SetCaptions(captions);
    EXPECT_EQ(FView.SearchFooter().FindNextButton()->text(), QStringLiteral("Weitersuchen"));
    EXPECT_EQ(FView.SearchFooter().MatchCaseBox()->text(), QStringLiteral("Groß-/Kleinschreibung beachten"));
    // The close button's tool tip is not among the three texts and stays as it was.
    EXPECT_EQ(FView.SearchFooter().CloseButton()->toolTip(), QStringLiteral("Close search bar"));

    FGrid.SetCellsEx(3, 0, QStringLiteral("Titel Ventil"));
    FGrid.SetCellsEx(2, 4, QStringLiteral("ventil 7"));
    // The group covers rows 3..5 and is folded, so row 4 is suppressed.
    FGrid.AddNode(3, 3);
    FGrid.ContractNode(3);
    FGrid.GotoCell(1, 1);
    QTest::keyClick(FView.viewport(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(FView.SearchFooter().isVisible());
    QTest::keyClicks(FView.SearchFooter().SearchEdit(), QStringLiteral("Ventil"));
    // The search starts at (1,1), ignores case and finds (2,4) first. That row is a folded member,
    // so its group unfolds to show it.
    QTest::keyClick(FView.SearchFooter().SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(std::pair(FGrid.RealCol(), FGrid.RealRow()), std::pair(2, 4));
    EXPECT_FALSE(FGrid.GetNodeState(3));  // unfolded to show the row
    EXPECT_FALSE(FGrid.IsSuppressedRow(4));
    FView.SearchFooter().FindNextButton()->click();
    // The next search wraps round to fixed cell (3,0).
    EXPECT_EQ(std::pair(FGrid.RealCol(), FGrid.RealRow()), std::pair(3, 0));  // a fixed cell
    FView.SearchFooter().MatchCaseBox()->setChecked(true);
    FView.SearchFooter().FindNextButton()->click();
    // With case matched, "Titel Ventil" is the only match, so the search stays on it.
    EXPECT_EQ(std::pair(FGrid.RealCol(), FGrid.RealRow()), std::pair(3, 0));  // "ventil 7" no longer matches
}

TEST(GridViewLarge, PaintingWalksOnlyTheVisibleCellsAndFixedAreaStays)
{
    TKVGridView view;
    TKVGridStore& grid = view.Store();
    grid.SetAllColCount(30);
    grid.SetAllRowCount(100000);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    grid.BeginUpdate();
    for (int r = 2; r < grid.AllRowCount(); r += 2)
        grid.SuppressRow(r);
    grid.EndUpdate();
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // 60001 is odd, so it is not suppressed.
    view.SetTopRow(60001);
    view.viewport()->repaint();
    EXPECT_GT(view.LastPaintedCellCount(), 0);
    // Painting must visit only the cells near the view, fewer than 200 of the 3 million.
    EXPECT_LT(view.LastPaintedCellCount(), 200);
    EXPECT_EQ(view.CellRect(0, 0).topLeft(), QPoint(0, 0));  // fixed corner stays
    EXPECT_EQ(view.TopRow(), 60001);
    int col = -1, row = -1;
    // Just below fixed row 0, assumed to be the default height, lies the top data row, which must
    // be 60001.
    ASSERT_TRUE(view.MouseToCell(QPoint(view.CellRect(2, 0).center().x(), grid.DefaultRowHeight() + 3), col, row));
    EXPECT_EQ(row, 60001);
    EXPECT_FALSE(grid.IsSuppressedRow(row));
}

// One picture on every row: painting looks only at the ones near the visible
// rows, yet a tall picture anchored far above the view still shows.
TEST(GridViewLarge, PaintingDrawsOnlyThePicturesThatReachTheView)
{
    TKVGridView view;
    TKVGridStore& grid = view.Store();
    grid.SetAllColCount(5);
    grid.SetAllRowCount(100000);
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(blue.save(&buffer, "PNG"));
    grid.BeginUpdate();
    for (int r = 0; r < grid.AllRowCount(); ++r)
        grid.AddPicture(TGridPicture{1, r, 2, 2, 10, 10, png, QStringLiteral("png")});
    // This 60000-pixel-tall picture is anchored at row 59000 in column 3 and reaches well past row
    // 60005.
    grid.AddPicture(TGridPicture{3, 59000, 0, 0, 30, 60000, png, QStringLiteral("png")});
    grid.EndUpdate();
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetTopRow(60001);
    view.viewport()->repaint();
    // visibleRows counts the rows that fit, plus two partly shown ones. The extra 1 allowed below
    // is for the tall picture.
    const int visibleRows = view.viewport()->height() / grid.DefaultRowHeight() + 2;
    EXPECT_GT(view.LastPaintedPictureCount(), 1);
    EXPECT_LE(view.LastPaintedPictureCount(), visibleRows + 1);
    const QImage shot = view.viewport()->grab().toImage();
    // The tall picture shows at offset (10,10) in row 60005. The row's own picture shows at (6,6),
    // inside its 10×10 area placed at offset (2,2).
    EXPECT_EQ(shot.pixelColor(view.CellRect(3, 60005).topLeft() + QPoint(10, 10)), QColor(Qt::blue));  // the tall one
    EXPECT_EQ(shot.pixelColor(view.CellRect(1, 60005).topLeft() + QPoint(6, 6)), QColor(Qt::blue));
}

}  // namespace
