// What the user sees while dragging a row or a column of a grid to a new
// place: a frame around the dragged cell and an insertion line across the
// grid where the drop would land, or, where no drop is possible, a small hint
// window near the pointer with the reason and a red cross. It also scrolls
// the grid while the pointer rests at (or beyond) an edge along the drag
// axis. It decides nothing: its owner tells it what to show.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;
class TKVGridView;

enum class TReorderAxis { None, Row, Column };

// An allowed position. Rectangles are in viewport coordinates of the grid.
struct TReorderVisual {
    TReorderAxis Axis = TReorderAxis::None;
    QRect SourceBounds;   // the dragged cell
    QString SourceCaption;
    QRect LineBounds;     // the insertion line
    int PPI = 96;
};

struct TReorderHintVisual {
    QString Text;
    bool Blocked = true;
    int PPI = 96;
};

// The small window with a refusal reason.
class TReorderHintWindow : public QWidget {
public:
    explicit TReorderHintWindow(QWidget *aParent = nullptr);
    // Lays the text out (at most 330 pixels wide at 96 dpi) and shows the
    // window with its top-left corner at aScreenPoint.
    void ShowVisual(const TReorderHintVisual &aVisual, const QPoint &aScreenPoint);
    const TReorderHintVisual &Visual() const { return FVisual; }

protected:
    void paintEvent(QPaintEvent *aEvent) override;

private:
    QRect TextRect() const;
    TReorderHintVisual FVisual;
};

class TKVGridReorderFeedback : public QObject {
    Q_OBJECT
public:
    explicit TKVGridReorderFeedback(TKVGridView &aView);
    ~TKVGridReorderFeedback() override;

    // Opens a drag along aAxis; aScrollAllowed: whether the grid may scroll
    // by itself (only when the source may be moved at all).
    void BeginReorder(TReorderAxis aAxis, bool aScrollAllowed);
    void EndReorder();
    bool Active() const { return FAxis != TReorderAxis::None; }
    TReorderAxis Axis() const { return FAxis; }

    void ShowTarget(const TReorderVisual &aVisual, const QPoint &aScreenPoint);
    void ShowBlocked(const QString &aReason, const QPoint &aScreenPoint);
    void Clear();

    // Where the pointer is now (viewport coordinates): near or beyond an edge
    // along the axis, the grid starts scrolling after a first delay and then
    // repeats; elsewhere it stops.
    void PointerAt(const QPoint &aViewportPos);
    // Told after each automatic scroll step, so that the owner re-evaluates
    // the target under the pointer.
    std::function<void()> OnAutoScrolled;

    // What is shown now (for the owner's tests and for painting).
    bool ShowsTarget() const { return FShowTarget; }
    const TReorderVisual &Target() const { return FTarget; }
    bool ShowsBlocked() const;
    QString BlockedText() const;
    bool AutoScrolling() const;

    static constexpr int cFirstScrollDelayMs = 400;
    static constexpr int cRepeatScrollDelayMs = 120;
    static constexpr int cSourceFrameWidth = 2;
    static constexpr unsigned cFrameRgb = 0xCD6900u;  // 205, 105, 0
    static constexpr unsigned cCrossRgb = 0xBE2323u;  // 190, 35, 35

    // Thickness of the insertion line (3 pixels at 96 dpi, at least 2).
    static int LineThickness(int aPPI);
    // Distance from a cell border within which no drag starts (4 pixels at
    // 96 dpi, at least 3).
    static int BorderGrip(int aPPI);

private:
    class TOverlay;
    void ScrollStep();
    int EdgeDirection(const QPoint &aViewportPos) const;

    TKVGridView &FView;
    TOverlay *FOverlay = nullptr;
    QPointer<TReorderHintWindow> FHint;
    QTimer *FTimer = nullptr;
    TReorderAxis FAxis = TReorderAxis::None;
    bool FScrollAllowed = false;
    int FScrollDirection = 0;
    bool FShowTarget = false;
    TReorderVisual FTarget;
};
