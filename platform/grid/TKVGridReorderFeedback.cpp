/*
 * Draws the feedback while rows or columns are dragged into a new order. An overlay on the grid's
 * viewport frames the dragged source and draws the drop line, and a tooltip-style hint with a
 * cross reports a refused drop. A repeating timer scrolls the grid while the pointer stays near a
 * viewport edge. The owner calls BeginReorder, then ShowTarget or ShowBlocked and PointerAt as the
 * pointer moves, and finally EndReorder. ShowTarget and ShowBlocked each hide the other's display,
 * and all sizes are scaled from 96 PPI.
 */
#include "platform/grid/TKVGridReorderFeedback.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// Splits 0xRRGGBB into its three channels.
QColor FromRgb(unsigned aRgb) { return QColor((aRgb >> 16) & 0xFF, (aRgb >> 8) & 0xFF, aRgb & 0xFF); }

// Rounds to nearest and never returns less than 1: 3 pixels at 120 PPI gives (360 + 48) / 96 = 4.
int Scaled(int aPixels, int aPPI) { return std::max(1, (aPixels * aPPI + 48) / 96); }

// Distance from a viewport edge at which the grid starts to scroll.
constexpr int cScrollZone = 12;

} // namespace

// The layer over the grid's cells that draws the frame and the line. It lets
// every mouse event through to the grid.
class TKVGridReorderFeedback::TOverlay : public QWidget {
public:
    TOverlay(TKVGridReorderFeedback &aOwner, QWidget *aViewport) : QWidget(aViewport), FOwner(aOwner)
    {
        // Mouse events pass through to the viewport below, so the drag keeps reaching the grid
        // while the overlay covers it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No background is filled, so cells stay visible except where the frame and the line are
        // painted.
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("ReorderOverlay"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!FOwner.FShowTarget)
            return;
        const TReorderVisual &v = FOwner.FTarget;
        QPainter p(this);
        const QColor accent = FromRgb(cFrameRgb);
        if (!v.SourceBounds.isEmpty()) {
            QPen pen(accent, cSourceFrameWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Inset by one pixel so that the pen, which is drawn centred on the edge, sits further
            // inside the source area.
            p.drawRect(v.SourceBounds.adjusted(1, 1, -1, -1));
        }
        if (!v.LineBounds.isEmpty()) {
            p.fillRect(v.LineBounds, accent);
            // Small bars across both ends make the line's extent clear.
            const int bar = LineThickness(v.PPI) * 2;
            // A column move draws an upright line, so its end bars run across the top and bottom
            // and reach bar pixels past each side. A row move gets upright bars at the left and
            // right ends instead.
            if (v.Axis == TReorderAxis::Column) {
                p.fillRect(QRect(v.LineBounds.left() - bar, v.LineBounds.top(), v.LineBounds.width() + 2 * bar,
                                 LineThickness(v.PPI)),
                           accent);
                // QRect::bottom is top + height - 1, hence the + 1 that makes the bar end flush
                // with the line.
                p.fillRect(QRect(v.LineBounds.left() - bar, v.LineBounds.bottom() - LineThickness(v.PPI) + 1,
                                 v.LineBounds.width() + 2 * bar, LineThickness(v.PPI)),
                           accent);
            } else {
                p.fillRect(QRect(v.LineBounds.left(), v.LineBounds.top() - bar, LineThickness(v.PPI),
                                 v.LineBounds.height() + 2 * bar),
                           accent);
                p.fillRect(QRect(v.LineBounds.right() - LineThickness(v.PPI) + 1, v.LineBounds.top() - bar,
                                 LineThickness(v.PPI), v.LineBounds.height() + 2 * bar),
                           accent);
            }
        }
    }

private:
    TKVGridReorderFeedback &FOwner;
};

// ----- Hint window ------------------------------------------------------------------

namespace {
constexpr int cHintMaxWidth = 330;
constexpr int cHintMargin = 8;
constexpr int cHintRadius = 6;
constexpr int cCrossSize = 12;
} // namespace

TReorderHintWindow::TReorderHintWindow(QWidget *aParent)
    : QWidget(aParent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Translucent so the corners outside the rounded frame stay see-through; shown without
    // activating so that focus stays with the grid.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("ReorderHintWindow"));
}

QRect TReorderHintWindow::TextRect() const
{
    const int margin = Scaled(cHintMargin, FVisual.PPI);
    // When blocked, room for the cross plus one margin is kept at the left.
    const int cross = FVisual.Blocked ? Scaled(cCrossSize, FVisual.PPI) + margin : 0;
    return rect().adjusted(margin + cross, margin, -margin, -margin);
}

void TReorderHintWindow::ShowVisual(const TReorderHintVisual &aVisual, const QPoint &aScreenPoint)
{
    FVisual = aVisual;
    const int margin = Scaled(cHintMargin, aVisual.PPI);
    const int cross = aVisual.Blocked ? Scaled(cCrossSize, aVisual.PPI) + margin : 0;
    // At 96 PPI with a cross, this leaves 330 - 2 * 8 - (12 + 8) = 294 pixels for text.
    const int maxText = Scaled(cHintMaxWidth, aVisual.PPI) - 2 * margin - cross;
    // The tall measuring box lets only the width limit the wrapping.
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap, aVisual.Text);
    // Tall enough for the cross even when the text is one short line.
    const int h = std::max(text.height(), aVisual.Blocked ? Scaled(cCrossSize, aVisual.PPI) : 0) + 2 * margin;
    resize(text.width() + 2 * margin + cross, h);
    move(aScreenPoint);
    show();
    update();
}

void TReorderHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int radius = Scaled(cHintRadius, FVisual.PPI);
    QPainterPath frame;
    // The half-pixel inset keeps the antialiased outline inside the widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(frame, palette().toolTipBase());
    p.setPen(palette().toolTipText().color());
    p.drawPath(frame);
    if (FVisual.Blocked) {
        const int margin = Scaled(cHintMargin, FVisual.PPI);
        const int size = Scaled(cCrossSize, FVisual.PPI);
        const QRect box(margin, (height() - size) / 2, size, size);
        // The pen is at least 2 pixels wide at any PPI.
        QPen pen(FromRgb(TKVGridReorderFeedback::cCrossRgb), std::max(2, Scaled(2, FVisual.PPI)));
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        // Restores the text pen after drawing the cross.
        p.setPen(palette().toolTipText().color());
    }
    p.drawText(TextRect(), Qt::TextWordWrap | Qt::AlignVCenter, FVisual.Text);
}

// ----- Feedback -----------------------------------------------------------------------

TKVGridReorderFeedback::TKVGridReorderFeedback(TKVGridView &aView) : QObject(&aView), FView(aView)
{
    FOverlay = new TOverlay(*this, aView.viewport());
    FTimer = new QTimer(this);
    // Repeating timer: the first shot waits cFirstScrollDelayMs, and ScrollStep then switches it
    // to cRepeatScrollDelayMs.
    FTimer->setSingleShot(false);
    connect(FTimer, &QTimer::timeout, this, [this] { ScrollStep(); });
}

// FHint is parented to the view's window, not to this object, so it is deleted here.
TKVGridReorderFeedback::~TKVGridReorderFeedback() { delete FHint; }

// At least 2 and 3 pixels respectively, even at low PPI.
int TKVGridReorderFeedback::LineThickness(int aPPI) { return std::max(2, Scaled(3, aPPI)); }
int TKVGridReorderFeedback::BorderGrip(int aPPI) { return std::max(3, Scaled(4, aPPI)); }

void TKVGridReorderFeedback::BeginReorder(TReorderAxis aAxis, bool aScrollAllowed)
{
    FAxis = aAxis;
    FScrollAllowed = aScrollAllowed;
    FScrollDirection = 0;
    Clear();
}

void TKVGridReorderFeedback::EndReorder()
{
    FAxis = TReorderAxis::None;
    FScrollAllowed = false;
    FScrollDirection = 0;
    // Stops any auto scroll started during the drag.
    FTimer->stop();
    Clear();
}

void TKVGridReorderFeedback::ShowTarget(const TReorderVisual &aVisual, const QPoint &)
{
    if (FHint)
        FHint->hide();
    FTarget = aVisual;
    FShowTarget = true;
    // Sized to the viewport on every call, so a resized grid is still covered, and raised above
    // the other viewport children.
    FOverlay->setGeometry(FView.viewport()->rect());
    FOverlay->show();
    FOverlay->raise();
    FOverlay->update();
}

void TKVGridReorderFeedback::ShowBlocked(const QString &aReason, const QPoint &aScreenPoint)
{
    FShowTarget = false;
    FOverlay->hide();
    // Created on first use.
    if (!FHint)
        FHint = new TReorderHintWindow(FView.window());
    TReorderHintVisual visual;
    visual.Text = aReason;
    visual.Blocked = true;
    // Scaled to the view's horizontal logical DPI.
    visual.PPI = FView.logicalDpiX();
    // Beside the pointer, so that the pointer does not hide the text.
    FHint->ShowVisual(visual, aScreenPoint + QPoint(16, 16));
}

void TKVGridReorderFeedback::Clear()
{
    FShowTarget = false;
    FTarget = TReorderVisual();
    if (FOverlay)
        FOverlay->hide();
    if (FHint)
        FHint->hide();
}

// Blocked means the hint window is showing; BlockedText is empty otherwise.
bool TKVGridReorderFeedback::ShowsBlocked() const { return FHint && FHint->isVisible(); }
QString TKVGridReorderFeedback::BlockedText() const { return ShowsBlocked() ? FHint->Visual().Text : QString(); }
bool TKVGridReorderFeedback::AutoScrolling() const { return FTimer->isActive(); }

// Returns -1 toward the start, 1 toward the end, and 0 outside both scroll zones.
int TKVGridReorderFeedback::EdgeDirection(const QPoint &aPos) const
{
    const QRect area = FView.viewport()->rect();
    // The scrolling part of the grid begins after the fixed rows/columns.
    if (FAxis == TReorderAxis::Row) {
        const QRect fixedCell = FView.CellRect(0, std::max(0, FView.Store().FixedRows() - 1));
        // The zone starts below the last fixed row when there is one and it is on screen. For
        // example, a fixed row ending at y 20 makes any y below 32 scroll up; columns work the
        // same way along x.
        const int top = FView.Store().FixedRows() > 0 && !fixedCell.isEmpty() ? fixedCell.bottom() : area.top();
        if (aPos.y() < top + cScrollZone)
            return -1;
        if (aPos.y() > area.bottom() - cScrollZone)
            return 1;
    } else if (FAxis == TReorderAxis::Column) {
        const QRect fixedCell = FView.CellRect(std::max(0, FView.Store().FixedCols() - 1), 0);
        const int left = FView.Store().FixedCols() > 0 && !fixedCell.isEmpty() ? fixedCell.right() : area.left();
        if (aPos.x() < left + cScrollZone)
            return -1;
        if (aPos.x() > area.right() - cScrollZone)
            return 1;
    }
    return 0;
}

void TKVGridReorderFeedback::PointerAt(const QPoint &aViewportPos)
{
    // No scrolling outside a drag, or when BeginReorder did not allow scrolling.
    const int direction = FAxis == TReorderAxis::None || !FScrollAllowed ? 0 : EdgeDirection(aViewportPos);
    // Staying in the same zone keeps the running timer, so moving the pointer does not restart the
    // first delay.
    if (direction == FScrollDirection)
        return;
    FScrollDirection = direction;
    if (direction == 0) {
        FTimer->stop();
    } else {
        FTimer->start(cFirstScrollDelayMs);
    }
}

void TKVGridReorderFeedback::ScrollStep()
{
    // A leftover tick after the pointer has left the zone.
    if (FScrollDirection == 0) {
        FTimer->stop();
        return;
    }
    FTimer->setInterval(cRepeatScrollDelayMs);
    QScrollBar *bar = FAxis == TReorderAxis::Row ? FView.verticalScrollBar() : FView.horizontalScrollBar();
    const int before = bar->value();
    // One single step in the drag's direction on the bar for the drag's axis.
    bar->triggerAction(FScrollDirection < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    // The bar did not move, so it has reached its end.
    if (bar->value() == before) {
        // At the end: nothing more to scroll.
        FTimer->stop();
        FScrollDirection = 0;
        return;
    }
    // Called only when the bar actually moved.
    if (OnAutoScrolled)
        OnAutoScrolled();
}
