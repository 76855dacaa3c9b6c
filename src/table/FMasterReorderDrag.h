// Dragging a column title or a row identifier of a table with the mouse:
// watches the grid's mouse input, asks the table where a drop may land,
// shows it through the grid's reorder feedback, and carries the drop out.
#pragma once

#include "src/table/KVReorder.h"

#include <QObject>
#include <QPoint>

class QMouseEvent;
class TfrmMasterTable;

class TReorderDragController : public QObject {
    Q_OBJECT
public:
    explicit TReorderDragController(TfrmMasterTable &aTable);

    TKVGridReorderFeedback &Feedback() const { return *FFeedback; }
    bool Dragging() const { return FDragging; }
    TReorderAxis Axis() const { return FAxis; }
    // The last position evaluated: allowed, or the reason and its text.
    const TReorderDecision &LastDecision() const { return FDecision; }
    QString LastReasonText() const { return FReasonText; }

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    bool Press(QMouseEvent *aEvent);
    bool Move(const QPoint &aPos);
    bool Release();
    void Evaluate(const QPoint &aPos);
    void Reset();
    void ShowRefusal(TReorderReason aReason, const QPoint &aPos);

    TfrmMasterTable &FTable;
    TKVGridReorderFeedback *FFeedback = nullptr;
    TReorderAxis FAxis = TReorderAxis::None; // of the candidate or the running drag
    bool FDragging = false;
    QPoint FPressPos;
    QPoint FLastPos;
    int FSource = -1;       // virtual column or row
    int FInsertBefore = -1;
    int FAnchor = -1;
    TReorderDecision FDecision;
    TReorderReason FReason = TReorderReason::None; // of the cached text
    QString FReasonText;
};
