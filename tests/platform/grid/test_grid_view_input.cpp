// The grid view as a spreadsheet user handles it: real mouse, wheel and key
// events under the offscreen platform; the assertions read what the user sees
// (current cell, selection, stored text, where the editor and the search bar
// are, how wide the painted text is).
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using TCell = std::pair<int, int>;

class GridInput : public ::testing::Test {
protected:
    TKVGridView FView;
    TKVGridStore& FGrid = FView.Store();
    TKVGridUndoList FUndo{FGrid};
    TGridEditorType FEditorKind = eedNormal;
    int FChanges = 0;

    void SetUp() override
    {
        FGrid.SetAllColCount(12);
        FGrid.SetAllRowCount(40);
        FGrid.SetFixedRows(1);
        FGrid.SetFixedCols(1);
        for (int c = 0; c < FGrid.AllColCount(); ++c) {
            FGrid.SetColWidths(c, 80);
            FGrid.SetCellsEx(c, 0, QStringLiteral("Caption %1").arg(c));
        }
        FView.SetUndoList(&FUndo);
        FView.OnGetEditorType = [this](int, int, TGridEditorType& aType) { aType = FEditorKind; };
        FView.OnCellsChanged = [this](const TGridRect&) { ++FChanges; };
        FView.resize(700, 300);
        FView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
    }

    QWidget* Port() { return FView.viewport(); }
    QPoint Centre(int aCol, int aRow) const { return FView.CellRect(aCol, aRow).center(); }
    void Click(int aCol, int aRow, Qt::KeyboardModifiers aMods = {})
    {
        QTest::mouseClick(Port(), Qt::LeftButton, aMods, Centre(aCol, aRow));
    }
    void DoubleClick(int aCol, int aRow) { QTest::mouseDClick(Port(), Qt::LeftButton, {}, Centre(aCol, aRow)); }
    void Drag(const std::vector<TCell>& aPath)
    {
        QTest::mousePress(Port(), Qt::LeftButton, {}, Centre(aPath.front().first, aPath.front().second));
        for (const TCell& c : aPath) {
            const QPoint pos = Centre(c.first, c.second);
            QMouseEvent move(QEvent::MouseMove, pos, Port()->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(Port(), &move);
        }
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, Centre(aPath.back().first, aPath.back().second));
    }
    // One notch of the mouse wheel over the cells (down/right for negative).
    void Wheel(int aDx, int aDy)
    {
        const QPointF pos(300, 150);
        QWheelEvent wheel(pos, Port()->mapToGlobal(pos), QPoint(), QPoint(aDx, aDy), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Port(), &wheel);
    }
    // Keys as the user types them: each goes where the keyboard is (the first
    // one to the grid opens the editor, the others reach the editor).
    static void Type(const QString& aText)
    {
        for (const QChar ch : aText)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    TCell Current() const { return {FGrid.RealCol(), FGrid.RealRow()}; }
    int FixedHeight() const { return FView.CellRect(1, 0).height() * FGrid.FixedRows(); }
    int FixedWidth() const { return FView.CellRect(0, 1).width() * FGrid.FixedCols(); }
    // The part of the editor the user sees, in viewport coordinates.
    QRegion EditorShown() const
    {
        QWidget* w = FView.InplaceEditor();
        if (!w || !w->isVisible())
            return QRegion();
        return w->mask().isEmpty() ? QRegion(w->geometry()) : w->mask().translated(w->pos());
    }
};

// ---- the current cell when a table opens ---------------------------------------------

TEST_F(GridInput, ATableOpensOnItsFirstDataCellSoKeysWorkAtOnce)
{
    EXPECT_EQ(Current(), TCell(1, 1));
    QTest::keyClick(&FView, Qt::Key_Down);
    QTest::keyClick(&FView, Qt::Key_Right);
    EXPECT_EQ(Current(), TCell(2, 2));
    Type(QStringLiteral("Ok"));
    QTest::keyClick(FView.InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(FGrid.GetCellsEx(2, 2), QStringLiteral("Ok"));
}

TEST(GridInputOpen, AViewOfAPreparedStoreSkipsRowsAndColumnsNotShown)
{
    TKVGridStore grid(6, 10);
    grid.SetFixedRows(2);
    grid.SetFixedCols(1);
    grid.SuppressRow(2);
    grid.HideColumn(1);
    TKVGridView view(grid);
    EXPECT_EQ(TCell(grid.RealCol(), grid.RealRow()), TCell(2, 3));
    // A grid with nothing but fixed rows keeps its cell: there is no other.
    TKVGridStore captions(3, 1);
    captions.SetFixedRows(1);
    TKVGridView captionView(captions);
    EXPECT_EQ(TCell(captions.RealCol(), captions.RealRow()), TCell(0, 0));
}

// ---- extending a selection -----------------------------------------------------------

TEST_F(GridInput, ExtendingASelectionKeepsItsAnchorByShiftClickAndByDrag)
{
    const TGridRect want{5, 9, 6, 9};
    // Shift+click twice from (5,9).
    Click(5, 9);
    Click(3, 7, Qt::ShiftModifier);
    EXPECT_EQ(FGrid.Selection(), (TGridRect{3, 7, 5, 9}));
    Click(6, 9, Qt::ShiftModifier);
    EXPECT_EQ(FGrid.Selection(), want);
    EXPECT_EQ(Current(), TCell(5, 9));

    // The same path dragged.
    Click(1, 1);
    Drag({{5, 9}, {3, 7}, {6, 9}});
    EXPECT_EQ(FGrid.Selection(), want);
    EXPECT_EQ(Current(), TCell(5, 9));
}

// ---- the editor while the cells scroll ------------------------------------------------

TEST_F(GridInput, AnOpenEditorNeverCoversTheFixedRowsOrColumnsAfterAWheelScroll)
{
    struct TCase {
        const char* FName;
        int FDx, FDy;
    };
    // A vertical notch scrolls three rows: row 3 goes wholly under the caption
    // row. A horizontal notch scrolls 60 px: column 1 half under column 0.
    for (const TCase& c : {TCase{"vertical", 0, -120}, TCase{"horizontal", -120, 0}}) {
        SCOPED_TRACE(c.FName);
        FView.SetTopRow(1);
        FView.SetLeftCol(1);
        Click(1, 3);
        QTest::keyClicks(&FView, QStringLiteral("W"));
        ASSERT_TRUE(FView.IsEditing());
        Wheel(c.FDx, c.FDy);
        ASSERT_GT(FView.horizontalScrollBar()->value() + FView.verticalScrollBar()->value(), 0)
            << "the wheel did not scroll";
        const QRect fixedRows(0, 0, Port()->width(), FixedHeight());
        const QRect fixedCols(0, 0, FixedWidth(), Port()->height());
        EXPECT_FALSE(EditorShown().intersects(fixedRows));
        EXPECT_FALSE(EditorShown().intersects(fixedCols));
        EXPECT_TRUE(FView.IsEditing());

        // Scrolled back, the editor is where its cell is and goes on typing.
        Wheel(-c.FDx, -c.FDy);
        EXPECT_EQ(EditorShown(), QRegion(FView.CellRect(1, 3).adjusted(0, 0, -1, -1)));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(FView.IsEditing());
        EXPECT_EQ(FGrid.GetCellsEx(1, 3), QStringLiteral("Wx"));
        FGrid.SetCellsEx(1, 3, QString());
    }
}

TEST_F(GridInput, TypingWhileTheEditedCellIsScrolledAwayGoesOnEditingIt)
{
    Click(1, 3);
    QTest::keyClicks(&FView, QStringLiteral("A"));
    Wheel(0, -120);
    ASSERT_TRUE(FView.CellRect(1, 3).isEmpty());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
    ASSERT_TRUE(FView.IsEditing());
    EXPECT_FALSE(FView.CellRect(1, 3).isEmpty());  // scrolled back into sight
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(FGrid.GetCellsEx(1, 3), QStringLiteral("Ab"));
}

// ---- the search bar ---------------------------------------------------------------------

TEST_F(GridInput, TheSearchBarLiesWhollyInsideTheViewBetweenCellsAndScrollBar)
{
    for (int columns : {6, 12}) {  // narrower and wider than the window
        SCOPED_TRACE(columns);
        FGrid.SetAllColCount(columns);
        QTest::keyClick(&FView, Qt::Key_F, Qt::ControlModifier);
        QWidget& bar = FView.SearchFooter();
        ASSERT_TRUE(bar.isVisible());
        QApplication::processEvents();  // let the scroll bars settle
        const QRect cells = Port()->geometry();
        EXPECT_EQ(bar.geometry().top(), cells.bottom() + 1);
        EXPECT_EQ(bar.height(), bar.sizeHint().height());
        EXPECT_TRUE(FView.contentsRect().contains(bar.geometry()));
        QScrollBar* h = FView.horizontalScrollBar();
        EXPECT_EQ(h->isVisible(), columns == 12);
        if (h->isVisible()) {
            EXPECT_LT(bar.geometry().bottom(), h->mapTo(&FView, QPoint(0, 0)).y());
        }
        QTest::keyClick(FView.SearchFooter().SearchEdit(), Qt::Key_Escape);
        EXPECT_FALSE(bar.isVisible());
    }
}

TEST_F(GridInput, ReturnInTheSearchBoxFindsTheNextMatchAndOpensNoEditor)
{
    FGrid.SetCellsEx(2, 3, QStringLiteral("Ventil 1"));
    FGrid.SetCellsEx(4, 6, QStringLiteral("Ventil 2"));
    QTest::keyClick(&FView, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* box = FView.SearchFooter().SearchEdit();
    QTest::keyClicks(box, QStringLiteral("Ventil"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Current(), TCell(2, 3));
    EXPECT_FALSE(FView.IsEditing());
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Current(), TCell(4, 6));
    EXPECT_FALSE(FView.IsEditing());
    EXPECT_EQ(FChanges, 0);
}

// ---- date editors ------------------------------------------------------------------------

TEST_F(GridInput, ADateEditorWritesOnlyTheDateTheUserEntered)
{
    FEditorKind = eedDatePicker;
    // A key typed on an empty date cell goes into the day.
    Click(2, 2);
    QTest::keyClicks(&FView, QStringLiteral("1"));
    ASSERT_EQ(FView.EditorType(), eedDatePicker);
    QTest::keyClick(FView.InplaceEditor(), Qt::Key_Return);
    const QDate typed = QDate::fromString(FGrid.GetCellsEx(2, 2), FView.DateFormat());
    ASSERT_TRUE(typed.isValid()) << FGrid.GetCellsEx(2, 2).toStdString();
    EXPECT_EQ(typed.day(), 1);
    EXPECT_EQ(FChanges, 1);

    // Opened and left alone, by a click elsewhere or by Return: nothing written.
    FGrid.SetCellsEx(3, 4, QStringLiteral("offen"));  // not a date the editor reads
    struct TCase {
        int FCol, FRow;
        bool FClickAway;
    };
    for (const TCase& c : {TCase{2, 3, true}, TCase{2, 4, false}, TCase{3, 4, true}, TCase{3, 4, false}}) {
        SCOPED_TRACE(c.FCol * 100 + c.FRow);
        const QString before = FGrid.GetCellsEx(c.FCol, c.FRow);
        DoubleClick(c.FCol, c.FRow);
        ASSERT_TRUE(FView.IsEditing());
        if (c.FClickAway)
            Click(5, 8);
        else
            QTest::keyClick(FView.InplaceEditor(), Qt::Key_Return);
        EXPECT_FALSE(FView.IsEditing());
        EXPECT_EQ(FGrid.GetCellsEx(c.FCol, c.FRow), before);
    }
    EXPECT_EQ(FChanges, 1);
    EXPECT_EQ(FUndo.Count(), 1);
}

TEST_F(GridInput, ADateTimeEditorShowsItsWholeValueInANarrowColumnAndStaysInTheView)
{
    FEditorKind = eedDateTimePicker;
    for (int c = 1; c < FGrid.AllColCount(); ++c)
        FGrid.SetColWidths(c, 100);
    FGrid.SetCellsEx(2, 2, QStringLiteral("01.02.2023 08:15"));
    FGrid.SetCellsEx(6, 2, QStringLiteral("01.02.2023 08:15"));
    // Column 2 in the middle, column 6 the right-most one in sight.
    for (int col : {2, 6}) {
        SCOPED_TRACE(col);
        ASSERT_FALSE(FView.CellRect(col, 2).isEmpty());
        DoubleClick(col, 2);
        auto* editor = qobject_cast<QDateTimeEdit*>(FView.InplaceEditor());
        ASSERT_NE(editor, nullptr);
        const QRect g = editor->geometry();
        EXPECT_GE(g.width(), editor->sizeHint().width());
        EXPECT_GE(g.left(), 0);
        EXPECT_LE(g.right(), Port()->width() - 1);
        EXPECT_EQ(g.top(), FView.CellRect(col, 2).top());
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}

// ---- line breaks --------------------------------------------------------------------------

TEST_F(GridInput, AltReturnAndShiftReturnBreakTheLineInTheCell)
{
    struct TCase {
        TGridEditorType FKind;
        Qt::KeyboardModifiers FMods;
    };
    int row = 2;
    for (const TCase& c : {TCase{eedNormal, Qt::AltModifier}, TCase{eedNormal, Qt::ShiftModifier},
                           TCase{eedMemoDropDown, Qt::AltModifier}, TCase{eedMemoDropDown, {}}}) {
        SCOPED_TRACE(row);
        FEditorKind = c.FKind;
        Click(1, row);
        Type(QStringLiteral("line1"));
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QPlainTextEdit*>(edit), nullptr);
        QTest::keyClick(edit, Qt::Key_Return, c.FMods);
        Type(QStringLiteral("line2"));
        QTest::keyClick(edit, Qt::Key_Return, c.FKind == eedMemoDropDown ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_FALSE(FView.IsEditing());
        EXPECT_EQ(FGrid.GetCellsEx(1, row), QStringLiteral("line1\nline2"));
        ++row;
    }
}

// ---- the memo drop-down at the right edge --------------------------------------------------

TEST_F(GridInput, TheMemoDropDownStaysInsideTheViewAtTheRightEdge)
{
    FEditorKind = eedMemoDropDown;
    // Column 8 is the right-most one in sight (640..720 in a view about 685 wide).
    ASSERT_FALSE(FView.CellRect(8, 2).isEmpty());
    ASSERT_GT(FView.CellRect(8, 2).left() + FView.MemoWidth(), Port()->width());
    const int scrolled = FView.horizontalScrollBar()->value();
    DoubleClick(8, 2);
    ASSERT_EQ(FView.EditorType(), eedMemoDropDown);
    const QRect g = FView.InplaceEditor()->geometry();
    const QRect cell = FView.CellRect(8, 2);
    EXPECT_EQ(g.width(), FView.MemoWidth());
    EXPECT_GE(g.left(), 0);
    EXPECT_EQ(g.right(), Port()->width() - 1);
    EXPECT_EQ(g.top(), cell.bottom() + 1);
    EXPECT_GE(FView.horizontalScrollBar()->value(), scrolled);
}

// ---- the workbook's font -------------------------------------------------------------------

// Right-most dark pixel of a row band of the viewport, from aLeft on.
int InkRight(const QImage& aShot, const QRect& aCell)
{
    int right = -1;
    for (int y = aCell.top() + 1; y < aCell.bottom(); ++y)
        for (int x = aCell.left() + 1; x < aCell.right(); ++x)
            if (qGray(aShot.pixel(x, y)) < 128)
                right = std::max(right, x);
    return right;
}

TEST_F(GridInput, CellsAreDrawnInTheWorkbookFontUnlessTheyNameAnother)
{
    const QString text = QStringLiteral("Anna Becker (Project engineer)");
    const QString calibri = QStringLiteral("Calibri");  // the font of every workbook sheet
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    auto advance = [&](const QString& aFamily) {
        QFont font(aFamily);
        font.setPointSize(11);
        return QFontMetrics(font).horizontalAdvance(text);
    };
    ASSERT_GT(advance(dejaVu) - advance(calibri), 20)
        << "no narrow stand-in for Calibri installed (fonts-crosextra-carlito, see scripts/setup)";

    FGrid.SetColWidths(1, 400);
    struct TCase {
        QString FGridDefault;
        QString FCellFont;
        QString FDrawnIn;
    };
    // A cell that names no font is drawn in the grid's default, and without
    // one in the workbook's standard font, whatever the widget's font is.
    FView.setFont(QFont(dejaVu));
    int row = 2;
    for (const TCase& c : {TCase{QString(), QString(), calibri}, TCase{dejaVu, QString(), dejaVu},
                           TCase{dejaVu, calibri, calibri}, TCase{QString(), dejaVu, dejaVu}}) {
        SCOPED_TRACE(row);
        FGrid.SetDefaultFont(c.FGridDefault, 11);
        FGrid.SetCellsEx(1, row, text);
        FGrid.SetFontNames(1, row, c.FCellFont);
        const QRect cell = FView.CellRect(1, row);
        const int ink = InkRight(Port()->grab().toImage(), cell) - cell.left();
        EXPECT_NEAR(ink, advance(c.FDrawnIn), 6);
        ++row;
    }
}

// ---- long text running on over empty cells ----------------------------------------------

// Whether anything dark is painted inside a rectangle (its grid lines left out).
bool HasInk(const QImage& aShot, const QRect& aRect)
{
    for (int y = aRect.top() + 1; y < aRect.bottom(); ++y)
        for (int x = aRect.left() + 1; x < aRect.right(); ++x)
            if (qGray(aShot.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST_F(GridInput, LongTextRunsOnOverEmptyCellsAndStopsAtAFilledOne)
{
    const QString title = QStringLiteral("Sicherheitsfunktionen der Anlage Nord");  // about three columns
    struct TCase {
        const char* FName;
        int FCol, FRow;
        TGridHAlign FAlign;
        bool FWrap;
        QString FBlocker;       // text of the neighbour the title would run into
        int FNeighbour;         // that neighbour's column
        bool FRunsOn;
    };
    const TCase cases[] = {
        {"left, empty neighbour", 2, 2, ehaLeft, false, QString(), 3, true},
        {"left, neighbour holds a blank", 2, 3, ehaLeft, false, QStringLiteral(" "), 3, false},
        {"right-aligned runs to the left", 6, 4, ehaRight, false, QString(), 5, true},
        {"wrapped text stays in its cell", 2, 5, ehaLeft, true, QString(), 3, false},
    };
    for (const TCase& c : cases) {
        FGrid.SetCellsEx(c.FCol, c.FRow, title);
        FGrid.SetAlignments(c.FCol, c.FRow, c.FAlign);
        FGrid.SetWordWraps(c.FCol, c.FRow, c.FWrap);
        FGrid.SetCellsEx(c.FNeighbour, c.FRow, c.FBlocker);
    }
    FGrid.GotoCell(1, 10);
    const QImage shot = Port()->grab().toImage();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FName);
        EXPECT_TRUE(HasInk(shot, FView.CellRect(c.FCol, c.FRow)));
        EXPECT_EQ(HasInk(shot, FView.CellRect(c.FNeighbour, c.FRow)), c.FRunsOn);
    }

    // Scrolled so that the title's own cell is out of sight: what runs on
    // into the view is still drawn.
    FView.SetLeftCol(3);
    ASSERT_TRUE(FView.CellRect(2, 2).isEmpty());
    EXPECT_TRUE(HasInk(Port()->grab().toImage(), FView.CellRect(3, 2)));
}

// ---- keys that move the cell and the selection ------------------------------------------

TEST_F(GridInput, KeysMoveTheCellAndShiftKeysExtendTheSelectionFromItsAnchor)
{
    using TKeys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
    constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
    struct TCase {
        const char* FName;
        TCell FStart;
        TKeys FKeys;
        TCell FCurrent;
        TGridRect FSelection;
    };
    const TCase cases[] = {
        {"Shift+arrows", {3, 5}, {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Up, kShift}},
         {3, 5}, {3, 4, 5, 5}},
        {"Shift+arrows back over the anchor", {3, 5}, {{Qt::Key_Right, kShift}, {Qt::Key_Left, kShift},
         {Qt::Key_Left, kShift}}, {3, 5}, {2, 5, 3, 5}},
        {"Home", {5, 5}, {{Qt::Key_Home, kNone}}, {1, 5}, {1, 5, 1, 5}},
        {"End", {5, 5}, {{Qt::Key_End, kNone}}, {11, 5}, {11, 5, 11, 5}},
        {"Shift+End", {5, 5}, {{Qt::Key_End, kShift}}, {5, 5}, {5, 5, 11, 5}},
        {"Ctrl+Home", {5, 5}, {{Qt::Key_Home, kCtrl}}, {1, 1}, {1, 1, 1, 1}},
        {"Ctrl+End", {5, 5}, {{Qt::Key_End, kCtrl}}, {11, 39}, {11, 39, 11, 39}},
        {"Tab", {5, 5}, {{Qt::Key_Tab, kNone}}, {6, 5}, {6, 5, 6, 5}},
        {"Shift+Tab", {5, 5}, {{Qt::Key_Backtab, kShift}}, {4, 5}, {4, 5, 4, 5}},
        {"Ctrl+A", {5, 5}, {{Qt::Key_A, kCtrl}}, {1, 1}, {1, 1, 11, 39}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FName);
        FView.SetTopRow(1);
        FView.SetLeftCol(1);
        Click(c.FStart.first, c.FStart.second);
        for (const auto& [key, mods] : c.FKeys)
            QTest::keyClick(QApplication::focusWidget(), key, mods);
        EXPECT_EQ(Current(), c.FCurrent);
        EXPECT_EQ(FGrid.Selection(), c.FSelection);
        EXPECT_FALSE(FView.CellRect(c.FCurrent.first, c.FCurrent.second).isEmpty());  // in sight
        EXPECT_EQ(QApplication::focusWidget(), &FView);
    }
}

// Enter after typing writes the cell and moves the way the owner asked
// (nowhere by default); Tab writes it and moves right, Shift+Tab left. Either way the
// keyboard stays with the grid, at the end of the row as well.
TEST_F(GridInput, EnterAndTabAfterTypingWriteTheCellMoveOnAndKeepTheKeyboard)
{
    const struct {
        const char* FName;
        TGridAdvance FAdvance;
        Qt::Key FKey;
        TCell FStart, FAfter;
    } cases[] = {
        {"Enter, no advance", egaNone, Qt::Key_Return, {3, 5}, {3, 5}},
        {"Enter, left to right", egaLeftToRight, Qt::Key_Return, {3, 5}, {4, 5}},
        {"Enter, top to bottom", egaTopToBottom, Qt::Key_Enter, {3, 5}, {3, 6}},
        {"Enter at the end of the row", egaLeftToRight, Qt::Key_Return, {11, 5}, {11, 5}},
        {"Tab", egaNone, Qt::Key_Tab, {3, 5}, {4, 5}},
        {"Shift+Tab", egaLeftToRight, Qt::Key_Backtab, {3, 5}, {2, 5}},
    };
    // A sibling that could take the keyboard, as the tab bar does in the window.
    QWidget window;
    QLineEdit other(&window);
    FView.setParent(&window);
    const auto giveBack = qScopeGuard([this] { FView.setParent(nullptr); });
    FView.move(0, 30);
    FView.resize(1000, 300);
    window.resize(1000, 340);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FName);
        FView.SetAdvanceOnEnter(c.FAdvance);
        Click(c.FStart.first, c.FStart.second);
        Type(QStringLiteral("ab"));
        ASSERT_TRUE(FView.IsEditing());
        QTest::keyClick(QApplication::focusWidget(), c.FKey,
                        c.FKey == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_FALSE(FView.IsEditing());
        EXPECT_EQ(FGrid.GetCellsEx(c.FStart.first, c.FStart.second), QStringLiteral("ab"));
        EXPECT_EQ(Current(), c.FAfter);
        EXPECT_EQ(QApplication::focusWidget(), &FView);
    }
}

TEST_F(GridInput, PageDownAndPageUpTurnTheViewAndTakeTheCellAlong)
{
    Click(2, 3);
    const int rowsShown = (Port()->height() - FixedHeight()) / FGrid.DefaultRowHeight();
    QTest::keyClick(&FView, Qt::Key_PageDown);
    EXPECT_EQ(Current(), TCell(2, 3 + rowsShown));
    EXPECT_EQ(FView.TopRow(), 1 + rowsShown);
    QTest::keyClick(&FView, Qt::Key_PageUp);
    EXPECT_EQ(Current(), TCell(2, 3));
    EXPECT_EQ(FView.TopRow(), 1);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&FView, Qt::Key_PageDown);
    EXPECT_EQ(Current(), TCell(2, 39));  // stops at the last row
    EXPECT_FALSE(FView.CellRect(2, 39).isEmpty());
}

// ---- what marks the current cell, and the one-line editor ---------------------------------

TEST_F(GridInput, TheCurrentCellIsFramedTwoPixelsWideAndTheCellEditorHasNoScrollBars)
{
    Click(3, 4);
    const QImage shot = Port()->grab().toImage();
    const QRect cell = FView.CellRect(3, 4);
    const int midY = cell.center().y();
    const QColor frame = shot.pixelColor(cell.left(), midY);
    EXPECT_EQ(shot.pixelColor(cell.left() + 1, midY), frame);
    EXPECT_EQ(shot.pixelColor(cell.right() - 1, midY), frame);
    EXPECT_NE(shot.pixelColor(cell.left() + 2, midY), frame);
    EXPECT_GT(frame.blue() - frame.red(), 100);  // a clear blue, not a grid line

    Type(QStringLiteral("eins"));
    auto* edit = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Return, Qt::AltModifier);
    Type(QStringLiteral("vier und ein sehr langer Text, der nicht in die Zelle passt"));
    EXPECT_FALSE(edit->verticalScrollBar()->isVisible());
    EXPECT_FALSE(edit->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(edit->cursorRect().intersects(edit->viewport()->rect()));  // the caret stays in sight
}

}  // namespace
