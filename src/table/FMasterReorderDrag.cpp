/*
 * Turns mouse input on the grid's viewport into column and row reorder drags. A press on a title
 * cell, or on a movable row's identifier cell, only marks a candidate. Moving past the system drag
 * distance starts the drag, and every later move asks the table's decision methods where a drop
 * would land. Each answer shows either the drop line or the refusal text through the feedback
 * object. Release copies the last decision, resets the state and, when it is allowed and actually
 * moves something, asks the table to carry the move out. A double click or a new press cancels
 * anything pending.
 */
#include "src/table/FMasterReorderDrag.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/settings/KVErrorReport.h"
#include "src/table/FMaster.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>

// Parented to the table, so Qt deletes the controller with it. The filter on the viewport sees
// mouse events before the grid does.
TReorderDragController::TReorderDragController(TfrmMasterTable &aTable) : QObject(&aTable), FTable(aTable)
{
    TKVGridView *view = aTable.GridView();
    FFeedback = new TKVGridReorderFeedback(*view);
    // When the feedback scrolls the view by itself, other cells lie under the unmoved pointer, so
    // the last position is evaluated again.
    FFeedback->OnAutoScrolled = [this] {
        if (FDragging)
            Evaluate(FLastPos);
    };
    view->viewport()->installEventFilter(this);
}

bool TReorderDragController::eventFilter(QObject *, QEvent *aEvent)
{
    switch (aEvent->type()) {
    case QEvent::MouseButtonPress:
        // Press never consumes the event. Move consumes events once a candidate exists, so the
        // grid does not start its own selection drag.
        return Press(static_cast<QMouseEvent *>(aEvent));
    case QEvent::MouseMove:
        return Move(static_cast<QMouseEvent *>(aEvent)->position().toPoint());
    case QEvent::MouseButtonRelease:
        // Only a left-button release ends a drag. Releasing another button passes through and
        // leaves the drag running.
        if (static_cast<QMouseEvent *>(aEvent)->button() != Qt::LeftButton)
            return false;
        return Release();
    case QEvent::MouseButtonDblClick:
        Reset();
        return false;
    // Leaving the viewport hides the feedback but keeps the drag, so coming back resumes it.
    case QEvent::Leave:
        if (FDragging)
            FFeedback->Clear();
        return false;
    default:
        return false;
    }
}

void TReorderDragController::Reset()
{
    if (FDragging)
        FFeedback->EndReorder();
    FDragging = false;
    FAxis = TReorderAxis::None;
    FSource = FInsertBefore = FAnchor = -1;
    FDecision = TReorderDecision();
}

bool TReorderDragController::Press(QMouseEvent *aEvent)
{
    // Each press starts from a clean state, which ends any drag whose release was never seen.
    Reset();
    if (aEvent->button() != Qt::LeftButton ||
        (aEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    TKVGridView *view = FTable.GridView();
    const QPoint pos = aEvent->position().toPoint();
    int col = -1, row = -1;
    if (!view->MouseToCell(pos, col, row))
        return false;
    const TGridCoord v = FTable.ConvertRealToVirt(col, row);
    const QRect cell = view->CellRect(col, row);
    // grip is a DPI-scaled pixel width near a cell border, where the grid's own resizing wins.
    const int grip = TKVGridReorderFeedback::BorderGrip(view->logicalDpiX());
    if (v.Y == FTable.FRowTitle) {
        // Near a vertical border the mouse sizes the column instead.
        if (pos.x() - cell.left() > grip && cell.right() - pos.x() > grip) {
            FAxis = TReorderAxis::Column;
            FSource = v.X;
        }
    } else if (FTable.FCanDragDrop && v.X == FTable.FColNr && FTable.IsRowX(v.Y) &&
               v.Y >= FTable.FRowFirstX + FTable.FNrFixedRowsCstm && !FTable.MyGridIsNode(v.Y) &&
               cell.bottom() - pos.y() > grip) {
        FAxis = TReorderAxis::Row;
        FSource = v.Y;
    }
    FPressPos = FLastPos = pos;
    // The press itself stays the grid's (a plain click selects as always).
    return false;
}

bool TReorderDragController::Move(const QPoint &aPos)
{
    if (FAxis == TReorderAxis::None)
        return false;
    FLastPos = aPos;
    if (!FDragging) {
        // Below the start distance the move is still consumed, but nothing is shown.
        if ((aPos - FPressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        FDragging = true;
        // Scrolling by itself only helps a source that may move at all.
        const bool sourceMovable = FAxis == TReorderAxis::Column
                                       ? FTable.ColumnReorderDecision(FSource, FSource).Allowed
                                       : FTable.RowReorderDecision(FSource, FSource, FSource).Allowed;
        FFeedback->BeginReorder(FAxis, sourceMovable);
    }
    FFeedback->PointerAt(aPos);
    Evaluate(aPos);
    return true;
}

void TReorderDragController::ShowRefusal(TReorderReason aReason, const QPoint &aPos)
{
    // The text stays cached while the reason does not change.
    if (aReason != FReason || FReasonText.isEmpty()) {
        FReason = aReason;
        FReasonText = gReorderReasonText(aReason);
    }
    FFeedback->ShowBlocked(FReasonText, FTable.GridView()->viewport()->mapToGlobal(aPos));
}

void TReorderDragController::Evaluate(const QPoint &aPos)
{
    TKVGridView *view = FTable.GridView();
    // Outside the viewport nothing is shown and no drop is kept, so a release there does nothing.
    if (!view->viewport()->rect().contains(aPos)) {
        FFeedback->Clear();
        FDecision = TReorderDecision();
        return;
    }
    int col = -1, row = -1;
    if (!view->MouseToCell(aPos, col, row)) {
        FDecision = TReorderDecision();
        ShowRefusal(TReorderReason::InvalidPosition, aPos);
        return;
    }
    const TGridCoord v = FTable.ConvertRealToVirt(col, row);
    const QRect cell = view->CellRect(col, row);
    const QRect area = view->viewport()->rect();
    TReorderVisual visual;
    visual.Axis = FAxis;
    visual.PPI = view->logicalDpiX();
    const int thick = TKVGridReorderFeedback::LineThickness(visual.PPI);
    if (FAxis == TReorderAxis::Column) {
        // The half of the cell under the pointer picks the side. In a cell from 100 to 199 (centre
        // 149), x 160 inserts after it with the line at 200, and x 120 inserts before it with the
        // line at 100.
        const bool after = aPos.x() > cell.center().x();
        FInsertBefore = v.X + (after ? 1 : 0);
        FAnchor = v.X;
        FDecision = FTable.ColumnReorderDecision(FSource, FInsertBefore);
        const int x = after ? cell.right() + 1 : cell.left();
        // Down to the last row of the table, or the end of the view.
        const QRect last = view->CellRect(col, view->Store().AllRowCount() - 1);
        // When the last row's cell rect is empty, the line runs to the viewport's bottom.
        // Otherwise its bottom is clamped into the viewport.
        const int bottom = last.isEmpty() ? area.bottom() : std::clamp(last.bottom(), area.top(), area.bottom());
        // The line is centred on the border: thickness 3 at x 200 spans 199 to 201.
        visual.LineBounds = QRect(x - thick / 2, area.top(), thick, bottom - area.top() + 1);
        visual.SourceBounds = view->CellRect(FTable.RealCol(FSource), FTable.RealRow(FTable.FRowTitle));
        visual.SourceCaption = FTable.GetCellOrEmpty(FSource, FTable.FRowTitle);
    } else {
        const bool after = aPos.y() > cell.center().y();
        FAnchor = v.Y;
        FInsertBefore = v.Y + (after ? 1 : 0);
        FDecision = FTable.RowReorderDecision(FSource, FInsertBefore, FAnchor);
        const int y = after ? cell.bottom() + 1 : cell.top();
        const QRect last = view->CellRect(view->Store().AllColCount() - 1, row);
        const int right = last.isEmpty() ? area.right() : std::clamp(last.right(), area.left(), area.right());
        visual.LineBounds = QRect(area.left(), y - thick / 2, right - area.left() + 1, thick);
        visual.SourceBounds = view->CellRect(FTable.RealCol(FTable.FColNr), FTable.RealRow(FSource));
        visual.SourceCaption = FTable.GetCellOrEmpty(FTable.FColNr, FSource);
    }
    if (FDecision.Allowed)
        FFeedback->ShowTarget(visual, view->viewport()->mapToGlobal(aPos));
    else
        ShowRefusal(FDecision.Reason, aPos);
}

bool TReorderDragController::Release()
{
    if (!FDragging) {
        FAxis = TReorderAxis::None;
        return false;
    }
    const TReorderAxis axis = FAxis;
    // The state is copied first because Reset clears it before the move runs.
    const TReorderDecision decision = FDecision;
    const int source = FSource, insertBefore = FInsertBefore, anchor = FAnchor;
    Reset();
    // A drop that would leave the element in place ends the drag with no change. Either way the
    // release is consumed.
    if (decision.Allowed && decision.FinalIndex != decision.SourceIndex)
        gRunAndReport([&] {
            if (axis == TReorderAxis::Column)
                FTable.TryReorderColumn(source, insertBefore);
            else
                FTable.TryReorderRow(source, insertBefore, anchor);
        });
    return true;
}
