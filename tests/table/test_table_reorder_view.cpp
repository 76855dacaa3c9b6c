// Dragging a column title with the mouse, through the grid's real events.
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/table/FMasterReorderDrag.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/table/KVProbeTable.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture for the reorder tests. SetUp loads three data rows, opens the table and clears its
// changed flag, so later GetGridChanged checks see only the test's own edits. It then gives every
// column a width of 110 and shows the window, so cell rectangles exist before any test converts a
// column into a mouse position.
class TableReorderView : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        gSetCurrentRights(0x3FFFF);
        gProject().State().LoggedIn = true;
        FTable = std::make_unique<TfrmProbeTable>();
        FTable->SetSheet(gProbeSheet({{"R1", "Plausibilität", "o", "", "", ""},
                                      {"R2", "Diagnose", "x", "OK", "geprüft", ""},
                                      {"R3", "Zeitverhalten", "o", "", "", ""}}));
        FTable->OpenTable(FTable.get());
        FTable->ResetGridChanged();
        for (int c = 0; c < FTable->MyGridAllColCount(); ++c)
            FTable->SetColWidth(c, 110);
        FTable->resize(900, 300);
        FTable->show();
        // Pending events are processed here so that show and resize take effect; without them
        // CellRect could return an empty rectangle and InTitle's check would fail.
        QApplication::processEvents();
    }
    void TearDown() override { gProject().State().LoggedIn = false; }

    QWidget *Viewport() const { return FTable->GridView()->viewport(); }
    // A point inside the title cell of a column: its left or right part.
    QPoint InTitle(int aCol, bool aRightHalf) const
    {
        // The logical column and the title row go through RealCol and RealRow to reach grid
        // coordinates. The point sits a quarter of the width in from one edge: with width 110 that
        // is left + 27 or right - 27, clear of the cell border, which decides the drop side.
        const QRect r = FTable->GridView()->CellRect(FTable->RealCol(aCol), FTable->RealRow(FTable->FRowTitle));
        EXPECT_FALSE(r.isEmpty());
        return QPoint(aRightHalf ? r.right() - r.width() / 4 : r.left() + r.width() / 4, r.center().y());
    }
    QStringList Titles() const
    {
        QStringList result;
        // Reads the title row across every column, in current order, so a move shows up as a
        // reordered list.
        for (int c = 0; c < FTable->MyGridAllColCount(); ++c)
            result << FTable->GetCell(c, FTable->FRowTitle);
        return result;
    }
    std::unique_ptr<TfrmProbeTable> FTable;
};

// Column 3 is pressed, refused over column 1 with the group-boundary reason, then accepted over
// the right half of column 5. On release it becomes the last column.
TEST_F(TableReorderView, DraggingAColumnTitleMovesTheColumn)
{
    TReorderDragController *drag = FTable->ReorderDrag();
    ASSERT_NE(drag, nullptr);
    const QPoint from = InTitle(3, false); // "Verifikation"
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // Over a data column: refused, the hint says why.
    QTest::mouseMove(Viewport(), InTitle(1, false));
    EXPECT_TRUE(drag->Dragging());
    EXPECT_TRUE(drag->Feedback().ShowsBlocked());
    EXPECT_EQ(drag->Feedback().BlockedText(), gReorderReasonText(TReorderReason::GroupBoundary));
    // Over the right half of "Kommentar Prüfer": the line after it.
    const QPoint to = InTitle(5, true);
    QTest::mouseMove(Viewport(), to);
    EXPECT_TRUE(drag->Feedback().ShowsTarget());
    EXPECT_FALSE(drag->Feedback().ShowsBlocked());
    const QRect line = drag->Feedback().Target().LineBounds;
    const QRect target = FTable->GridView()->CellRect(5, FTable->RealRow(FTable->FRowTitle));
    // The insertion line must be centred within 2 pixels of target.right() + 1, the border between
    // column 5 and the next one, i.e. after column 5.
    EXPECT_LE(std::abs(line.center().x() - (target.right() + 1)), 2);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);

    EXPECT_FALSE(drag->Dragging());
    EXPECT_FALSE(drag->Feedback().ShowsTarget());
    EXPECT_EQ(Titles(), QStringList({"Nr", "Bezeichnung", "Sperre", "Kommentar", "Kommentar Prüfer", "Verifikation"}));
    // Row 2 holds R2, whose "OK" was under column 3 before the move; finding it in column 5 shows
    // the cells moved along with the title.
    EXPECT_EQ(FTable->GetCell(5, 2), "OK");
    EXPECT_TRUE(FTable->GetGridChanged());
}

// Press and release at one point must start no drag, keep the order and leave the changed flag as
// SetUp reset it.
TEST_F(TableReorderView, AClickWithoutMovingIsNoDrag)
{
    const QPoint at = InTitle(3, false);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(FTable->ReorderDrag()->Dragging());
    EXPECT_EQ(Titles().at(3), "Verifikation");
    EXPECT_FALSE(FTable->GetGridChanged());
}

} // namespace

namespace {

// Row drags need FCanDragDrop. rowPoint picks the FColNr cell of a row at a quarter of its height
// from the top or bottom. R1 dropped on the lower half of row 3 lands after R3.
TEST_F(TableReorderView, DraggingARowIdentifierMovesTheRowInTablesThatAllowIt)
{
    FTable->FCanDragDrop = true;
    auto rowPoint = [this](int aRow, bool aLowerHalf) {
        const QRect r = FTable->GridView()->CellRect(FTable->RealCol(FTable->FColNr), FTable->RealRow(aRow));
        return QPoint(r.center().x(), aLowerHalf ? r.bottom() - r.height() / 4 : r.top() + r.height() / 4);
    };
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(1, false));
    const QPoint to = rowPoint(3, true);
    QTest::mouseMove(Viewport(), to);
    EXPECT_TRUE(FTable->ReorderDrag()->Feedback().ShowsTarget());
    EXPECT_EQ(FTable->ReorderDrag()->Feedback().Target().Axis, TReorderAxis::Row);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QStringList ids;
    for (int r = 1; r <= 3; ++r)
        ids << FTable->GetCell(FTable->FColNr, r);
    EXPECT_EQ(ids, QStringList({"R2", "R3", "R1"}));
}

// First drives the feedback object directly. With a movable column source, a pointer near the
// bottom edge does not scroll, the right edge does, and the centre stops scrolling. A source given
// false never scrolls. Then a real drag from column 0 stays a drag but does not scroll.
TEST_F(TableReorderView, TheGridScrollsOnlyAlongTheAxisAndOnlyForAMovableSource)
{
    TKVGridReorderFeedback &feedback = FTable->ReorderDrag()->Feedback();
    const QRect area = Viewport()->rect();
    // Points 2 pixels inside the viewport's right and bottom edges.
    const QPoint rightEdge(area.right() - 2, area.center().y());
    const QPoint bottomEdge(area.center().x(), area.bottom() - 2);
    feedback.BeginReorder(TReorderAxis::Column, true);
    feedback.PointerAt(bottomEdge);
    EXPECT_FALSE(feedback.AutoScrolling());
    feedback.PointerAt(rightEdge);
    EXPECT_TRUE(feedback.AutoScrolling());
    feedback.PointerAt(area.center());
    EXPECT_FALSE(feedback.AutoScrolling());
    feedback.EndReorder();
    // A source that may not move at all: no scrolling.
    feedback.BeginReorder(TReorderAxis::Column, false);
    feedback.PointerAt(rightEdge);
    EXPECT_FALSE(feedback.AutoScrolling());
    feedback.EndReorder();
    // A drag that starts on a fixed column never scrolls either.
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, InTitle(0, false));
    QTest::mouseMove(Viewport(), rightEdge);
    EXPECT_TRUE(FTable->ReorderDrag()->Dragging());
    EXPECT_FALSE(feedback.AutoScrolling());
    // Right of the last column there is no place to drop.
    EXPECT_EQ(feedback.BlockedText(), gReorderReasonText(TReorderReason::InvalidPosition));
    // Releasing ends the drag started by the press on column 0, which the checks above left open.
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, rightEdge);
}

} // namespace
