/*
 * Draws a grid store's cells in a scroll area whose fixed rows and columns stay in place, and
 * turns mouse and keys into store calls. Every pixel-to-cell and cell-to-pixel lookup goes through
 * cumulative row and column edge arrays, rebuilt lazily after the store reports a layout change,
 * plus the scroll bar values. A paint walks only the visible cells in four clipped passes and
 * queues run-on text to the end of each pass; pictures are drawn last. An in-place editor is made
 * per edit, follows its cell on scroll and resize, and on commit is validated, registered with the
 * optional undo list and written to the store.
 */
#include "platform/grid/TKVGridView.h"

#include "platform/grid/TKVGridClipboard.h"
#include "platform/grid/TKVGridEditors.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <set>

namespace {

// Side in pixels of the square expand/collapse button drawn in column 0 of node rows.
constexpr int kNodeButtonSize = 9;
// Extra left indent of the text in a node cell, so the text clears the button.
constexpr int kNodeIndent = 14;
// A press whose x or y is at right() - 3 or beyond on a fixed cell starts sizing instead of the
// normal click handling.
constexpr int kSizingGrip = 3;
constexpr int kTextMargin = 2;
// How many columns a long text may run on over (bounds the work per cell).
constexpr int kMaxSpillCols = 64;

// Splits a packed colour into its red, green and blue parts; the QColor made this way is fully
// opaque.
QColor ToQColor(TColorRef aColor)
{
    return QColor(gRedOf(aColor), gGreenOf(aColor), gBlueOf(aColor));
}

const QColor kFixedColor(0xF0, 0xF0, 0xF0);
const QColor kLineColor(0xD0, 0xD0, 0xD0);
const QColor kSelectionColor(0xCC, 0xE4, 0xF7);
const QColor kCurrentColor(0x20, 0x60, 0xC0);

}  // namespace

// Creates and owns an empty store; FStore points at it.
TKVGridView::TKVGridView(QWidget* aParent)
    : QAbstractScrollArea(aParent), FOwnStore(std::make_unique<TKVGridStore>()), FStore(FOwnStore.get())
{
    Init();
}

// Uses a store owned elsewhere, which has to outlive the view because the destructor unsubscribes
// from it.
TKVGridView::TKVGridView(TKVGridStore& aStore, QWidget* aParent) : QAbstractScrollArea(aParent), FStore(&aStore)
{
    Init();
}

TKVGridView::~TKVGridView()
{
    // Unsubscribing first stops store notifications from reaching a view that is being torn down;
    // an open editor is then dropped without writing its text.
    FStore->Unsubscribe(FSubscription);
    if (FEditor)
        CloseEditor(false);
}

void TKVGridView::Init()
{
    // Shared by both constructors once FStore is set. The clipboard reports its changes as the
    // current store selection, since it gives no rectangle of its own to the callback.
    FClipboard = std::make_unique<TKVGridClipboard>(*FStore);
    FClipboard->OnCellsChanged = [this] {
        if (OnCellsChanged)
            OnCellsChanged(FStore->Selection());
    };
    // Every store change, whatever its bits, comes back through StoreChanged.
    FSubscription = FStore->Subscribe([this](unsigned aChanges) { StoreChanged(aChanges); });
    FSearchFooter = new TKVGridSearchFooter(*this, this);
    FSearchFooter->hide();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    horizontalScrollBar()->setSingleStep(20);
    UpdateScrollBars();
    // A new store starts with its current cell at (0,0), which may be a fixed cell.
    LeaveFixedArea();
}

void TKVGridView::SetUndoList(TKVGridUndoList* aUndoList)
{
    // The view does not create this list; a null pointer simply turns off undo registration for
    // committed edits here and in the clipboard.
    FUndoList = aUndoList;
    FClipboard->SetUndoList(aUndoList);
}

void TKVGridView::StoreChanged(unsigned aChanges)
{
    // A layout change makes the edge arrays stale, so they are marked for rebuild before anything
    // below reads positions through them.
    if (aChanges & egcLayout) {
        FLayoutValid = false;
        // The edited cell no longer exists, so its text cannot be written back and the edit is
        // dropped.
        if (FEditor && (FEditCol >= FStore->AllColCount() || FEditRow >= FStore->AllRowCount()))
            CloseEditor(false);
        UpdateScrollBars();
        PositionEditor();
        LeaveFixedArea();
    }
    viewport()->update();
}

// Fixed cells are never edited and draw no cursor: a current cell among them
// (where a new grid starts, at (0,0)) would leave arrow keys and typing dead
// until the first click. The first shown cell of the data area takes over.
void TKVGridView::LeaveFixedArea()
{
    const int fixedCols = FStore->FixedCols();
    const int fixedRows = FStore->FixedRows();
    const int col = FStore->RealCol();
    const int row = FStore->RealRow();
    if (col >= fixedCols && row >= fixedRows)
        return;
    // NextShownCol(fixedCols - 1, 1) finds the first data column with a non-zero width; with one
    // fixed column and column 1 hidden it gives 2. If every data column is hidden it returns
    // fixedCols - 1, and the test below skips the move.
    const int newCol = col >= fixedCols ? col : NextShownCol(fixedCols - 1, 1);
    const int newRow = row >= fixedRows ? row : NextShownRow(fixedRows - 1, 1);
    // Only when both a shown data column and a shown data row exist is the current cell moved;
    // otherwise it stays where it was.
    if (newCol >= fixedCols && newRow >= fixedRows)
        FStore->GotoCell(newCol, newRow);
}

// ---- geometry ------------------------------------------------------------------

void TKVGridView::EnsureLayout() const
{
    // FRowEdges[r] is the top of row r measured from the grid's top and the last element is the
    // total height: heights 20, 0, 25 give edges 0, 20, 20, 45. A hidden row has height 0 and
    // shares its edge with the next row. The arrays are changed from const methods, so they are
    // mutable caches.
    if (FLayoutValid)
        return;
    const int rows = FStore->AllRowCount();
    const int cols = FStore->AllColCount();
    FRowEdges.assign(std::size_t(rows) + 1, 0);
    for (int r = 0; r < rows; ++r)
        FRowEdges[std::size_t(r) + 1] = FRowEdges[std::size_t(r)] + FStore->RowHeights(r);
    FColEdges.assign(std::size_t(cols) + 1, 0);
    for (int c = 0; c < cols; ++c)
        FColEdges[std::size_t(c) + 1] = FColEdges[std::size_t(c)] + FStore->ColWidths(c);
    FLayoutValid = true;
}

void TKVGridView::UpdateScrollBars()
{
    EnsureLayout();
    const int fixedH = FRowEdges[std::size_t(FStore->FixedRows())];
    const int fixedW = FColEdges[std::size_t(FStore->FixedCols())];
    // Only the part beyond the fixed rows and columns scrolls. Example: 1000 px of rows with a 20
    // px header and a 300 px viewport give contentH 980, viewH 280 and a range of 0 to 700.
    const int contentH = FRowEdges.back() - fixedH;
    const int contentW = FColEdges.back() - fixedW;
    const int viewH = std::max(0, viewport()->height() - fixedH);
    const int viewW = std::max(0, viewport()->width() - fixedW);
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewH));
    verticalScrollBar()->setPageStep(std::max(1, viewH));
    // One arrow click on the vertical bar moves one default row height, at least one pixel.
    verticalScrollBar()->setSingleStep(std::max(1, FStore->DefaultRowHeight()));
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewW));
    horizontalScrollBar()->setPageStep(std::max(1, viewW));
}

int TKVGridView::RowTop(int aRow) const
{
    EnsureLayout();
    const int y = FRowEdges[std::size_t(aRow)];
    // Fixed rows keep their absolute position; scrolled rows move up by the scroll value, so a row
    // scrolled past can have a top inside the fixed band or above the viewport.
    return aRow < FStore->FixedRows() ? y : y - verticalScrollBar()->value();
}

int TKVGridView::ColLeft(int aCol) const
{
    EnsureLayout();
    const int x = FColEdges[std::size_t(aCol)];
    // Same rule as RowTop for columns and the horizontal scroll value.
    return aCol < FStore->FixedCols() ? x : x - horizontalScrollBar()->value();
}

// The row under viewport y (fixed rows first), or -1.
int TKVGridView::RowAt(int aY) const
{
    EnsureLayout();
    const int rows = FStore->AllRowCount();
    const int fixed = FStore->FixedRows();
    const int fixedH = FRowEdges[std::size_t(fixed)];
    int y = aY;
    auto first = FRowEdges.begin();
    auto last = FRowEdges.begin() + fixed + 1;
    // Below the fixed band the point is in scrolled coordinates, so the scroll value is added and
    // only the scrolled edges are searched; above it only the fixed edges are searched.
    if (aY >= fixedH) {
        y = aY + verticalScrollBar()->value();
        first = FRowEdges.begin() + fixed;
        last = FRowEdges.end();
    }
    if (aY < 0)
        return -1;
    // upper_bound finds the first edge greater than y and the row before it holds y; zero-height
    // rows share an edge, so they are skipped over. With edges 0, 20, 20, 45 and y 20, the first
    // edge above 20 is 45 at index 3, giving row 2.
    const int r = int(std::upper_bound(first, last, y) - FRowEdges.begin()) - 1;
    // A y at or past the last edge gives r equal to the row count, which returns -1.
    return (r >= 0 && r < rows && y < FRowEdges[std::size_t(r) + 1]) ? r : -1;
}

// Same search as RowAt, on the column edges and the horizontal scroll value.
int TKVGridView::ColAt(int aX) const
{
    EnsureLayout();
    const int cols = FStore->AllColCount();
    const int fixed = FStore->FixedCols();
    const int fixedW = FColEdges[std::size_t(fixed)];
    int x = aX;
    auto first = FColEdges.begin();
    auto last = FColEdges.begin() + fixed + 1;
    if (aX >= fixedW) {
        x = aX + horizontalScrollBar()->value();
        first = FColEdges.begin() + fixed;
        last = FColEdges.end();
    }
    if (aX < 0)
        return -1;
    const int c = int(std::upper_bound(first, last, x) - FColEdges.begin()) - 1;
    return (c >= 0 && c < cols && x < FColEdges[std::size_t(c) + 1]) ? c : -1;
}

bool TKVGridView::MouseToCell(const QPoint& aPos, int& aCol, int& aRow) const
{
    // Both outputs are always written, -1 where the point misses; the result is true only when
    // both hit.
    aCol = ColAt(aPos.x());
    aRow = RowAt(aPos.y());
    return aCol >= 0 && aRow >= 0;
}

QRect TKVGridView::CellRect(int aCol, int aRow) const
{
    if (aCol < 0 || aRow < 0 || aCol >= FStore->AllColCount() || aRow >= FStore->AllRowCount())
        return QRect();
    EnsureLayout();
    const int w = FColEdges[std::size_t(aCol) + 1] - FColEdges[std::size_t(aCol)];
    const int h = FRowEdges[std::size_t(aRow) + 1] - FRowEdges[std::size_t(aRow)];
    // A hidden row or column has no rectangle, so callers treat it like a cell out of sight.
    if (w == 0 || h == 0)
        return QRect();
    const QRect rect(ColLeft(aCol), RowTop(aRow), w, h);
    // A scrolled cell is drawn only beside and below the fixed area.
    const QRect band(aCol < FStore->FixedCols() ? 0 : FColEdges[std::size_t(FStore->FixedCols())],
                     aRow < FStore->FixedRows() ? 0 : FRowEdges[std::size_t(FStore->FixedRows())],
                     viewport()->width(), viewport()->height());
    // A scrolled cell that has slid entirely under the fixed band, or off the viewport, gives an
    // empty rect; a partly covered one keeps its full rectangle, and PositionEditor masks the
    // covered part.
    return rect.intersects(band.intersected(viewport()->rect())) ? rect : QRect();
}

int TKVGridView::TopRow() const
{
    EnsureLayout();
    // The row found at the fixed band's bottom edge is the one scrolled to the top; when nothing
    // lies there, the first non-fixed row is returned.
    const int r = RowAt(FRowEdges[std::size_t(FStore->FixedRows())]);
    return r < 0 ? FStore->FixedRows() : r;
}

int TKVGridView::LeftCol() const
{
    EnsureLayout();
    const int c = ColAt(FColEdges[std::size_t(FStore->FixedCols())]);
    return c < 0 ? FStore->FixedCols() : c;
}

void TKVGridView::SetTopRow(int aRow)
{
    EnsureLayout();
    // The row is clamped into the scrolled rows. With no scrolled rows the clamp gives FixedRows,
    // which is not below the row count, so the test below leaves the bar alone.
    aRow = std::clamp(aRow, FStore->FixedRows(), std::max(FStore->FixedRows(), FStore->AllRowCount() - 1));
    if (aRow < FStore->AllRowCount())
        verticalScrollBar()->setValue(FRowEdges[std::size_t(aRow)] - FRowEdges[std::size_t(FStore->FixedRows())]);
}

void TKVGridView::SetLeftCol(int aCol)
{
    EnsureLayout();
    aCol = std::clamp(aCol, FStore->FixedCols(), std::max(FStore->FixedCols(), FStore->AllColCount() - 1));
    if (aCol < FStore->AllColCount())
        horizontalScrollBar()->setValue(FColEdges[std::size_t(aCol)] - FColEdges[std::size_t(FStore->FixedCols())]);
}

void TKVGridView::ScrollToCell(int aCol, int aRow)
{
    EnsureLayout();
    // Fixed rows are always in sight, so only scrolled rows can cause a scroll.
    if (aRow >= FStore->FixedRows() && aRow < FStore->AllRowCount()) {
        const int fixedH = FRowEdges[std::size_t(FStore->FixedRows())];
        const int top = FRowEdges[std::size_t(aRow)] - fixedH;
        const int bottom = FRowEdges[std::size_t(aRow) + 1] - fixedH;
        const int viewH = std::max(0, viewport()->height() - fixedH);
        QScrollBar* v = verticalScrollBar();
        // The scroll is as small as possible: a row above the view goes to the top, one below to
        // the bottom, one already shown changes nothing. With viewH 280 and value 100, a row
        // spanning 400 to 420 sets the value to 420 - 280 = 140.
        if (top < v->value())
            v->setValue(top);
        else if (bottom > v->value() + viewH)
            v->setValue(bottom - viewH);
    }
    // The same rule for columns, on the horizontal bar.
    if (aCol >= FStore->FixedCols() && aCol < FStore->AllColCount()) {
        const int fixedW = FColEdges[std::size_t(FStore->FixedCols())];
        const int left = FColEdges[std::size_t(aCol)] - fixedW;
        const int right = FColEdges[std::size_t(aCol) + 1] - fixedW;
        const int viewW = std::max(0, viewport()->width() - fixedW);
        QScrollBar* h = horizontalScrollBar();
        if (left < h->value())
            h->setValue(left);
        else if (right > h->value() + viewW)
            h->setValue(right - viewW);
    }
}

QRect TKVGridView::NodeButtonRect(const QRect& aCell) const
{
    // Centred in the top 20 pixels of the cell, so in a tall row the button stays near the top
    // line; a 30 px cell puts it at top + (20 - 9) / 2 = top + 5.
    return QRect(aCell.left() + 2, aCell.top() + (std::min(aCell.height(), 20) - kNodeButtonSize) / 2,
                 kNodeButtonSize, kNodeButtonSize);
}

bool TKVGridView::NodeButtonHit(int aCol, int aRow, const QPoint& aPos) const
{
    // Only column 0 of a node row has a button.
    if (aCol != 0 || !FStore->IsNode(aRow))
        return false;
    // The hit area is two pixels larger on each side than the drawn square, so a click just beside
    // the square still toggles the node.
    return NodeButtonRect(CellRect(aCol, aRow)).adjusted(-2, -2, 2, 2).contains(aPos);
}

// ---- painting ----------------------------------------------------------------------

void TKVGridView::PaintBorders(QPainter& aPainter, const TGridBorders& aBorders, const QRect& aRect)
{
    // Each edge is drawn inside the cell, so a neighbour's fill never covers it.
    aPainter.save();
    // The clip stops thick or dashed lines from reaching into the neighbouring cells.
    aPainter.setClipRect(aRect, Qt::IntersectClip);
    for (int e = 0; e < 4; ++e) {
        const TGridBorder& b = aBorders[std::size_t(e)];
        if (b.FStyle == ebsNone)
            continue;
        // Wider styles are drawn as several one-pixel lines stepped inwards rather than with a
        // wide pen, so every pixel stays inside the clip; a wide pen would be centred on the edge
        // and half of it cut off.
        int width = 1;
        Qt::PenStyle style = Qt::SolidLine;
        switch (b.FStyle) {
        case ebsMedium: width = 2; break;
        case ebsThick: width = 3; break;
        case ebsDashed: style = Qt::DashLine; break;
        case ebsDotted:
        case ebsHair: style = Qt::DotLine; break;
        case ebsMediumDashed: width = 2; style = Qt::DashLine; break;
        case ebsDashDot: style = Qt::DashDotLine; break;
        case ebsMediumDashDot:
        case ebsSlantDashDot: width = 2; style = Qt::DashDotLine; break;
        case ebsDashDotDot: style = Qt::DashDotDotLine; break;
        case ebsMediumDashDotDot: width = 2; style = Qt::DashDotDotLine; break;
        default: break;
        }
        // A border colour of clNone is drawn black.
        QPen pen(b.FColor != clNone ? ToQColor(b.FColor) : QColor(Qt::black));
        pen.setStyle(style);
        pen.setWidth(1);
        pen.setCapStyle(Qt::FlatCap);
        aPainter.setPen(pen);
        // A double line is two thin lines with a gap between them.
        const int lines = b.FStyle == ebsDouble ? 2 : width;
        const int step = b.FStyle == ebsDouble ? 2 : 1;
        for (int i = 0; i < lines; ++i) {
            // Line i lies i * step pixels in from the edge: a thick border gives offsets 0, 1 and
            // 2, a double one 0 and 2.
            const int d = i * step;
            switch (TGridBorderEdge(e)) {
            case ebeLeft: aPainter.drawLine(aRect.left() + d, aRect.top(), aRect.left() + d, aRect.bottom()); break;
            case ebeTop: aPainter.drawLine(aRect.left(), aRect.top() + d, aRect.right(), aRect.top() + d); break;
            // Right and bottom offsets are taken from right() and bottom() inwards, so every extra
            // line moves toward the middle of the cell.
            case ebeRight: aPainter.drawLine(aRect.right() - d, aRect.top(), aRect.right() - d, aRect.bottom()); break;
            case ebeBottom: aPainter.drawLine(aRect.left(), aRect.bottom() - d, aRect.right(), aRect.bottom() - d); break;
            }
        }
    }
    aPainter.restore();
}

void TKVGridView::PaintCell(QPainter& aPainter, int aCol, int aRow, const QRect& aRect, bool aFixed)
{
    const TGridCellLook& look = FStore->CellLook(aCol, aRow);
    const TGridRect sel = FStore->Selection();
    const bool selected =
        !aFixed && sel.Contains(aCol, aRow) && !(sel.Left == sel.Right && sel.Top == sel.Bottom);
    QColor background = look.FColor != clNone ? ToQColor(look.FColor) : (aFixed ? kFixedColor : QColor(Qt::white));
    // The tint averages the cell colour with the selection colour channel by channel, so a
    // coloured cell stays recognisable; a white cell gets red (255 + 204) / 2 = 229.
    if (selected)
        background = QColor((background.red() + kSelectionColor.red()) / 2,
                            (background.green() + kSelectionColor.green()) / 2,
                            (background.blue() + kSelectionColor.blue()) / 2);
    aPainter.fillRect(aRect, background);
    aPainter.setPen(kLineColor);
    // Only the right and bottom grid lines are drawn here; a cell's left and top lines are its
    // neighbours' right and bottom lines.
    aPainter.drawLine(aRect.topRight(), aRect.bottomRight());
    aPainter.drawLine(aRect.bottomLeft(), aRect.bottomRight());
    if (look.HasBorders())
        PaintBorders(aPainter, look.FBorders, aRect);
    // The current cell's frame is never drawn on a fixed cell.
    if (aCol == FStore->RealCol() && aRow == FStore->RealRow() && !aFixed) {
        // Two pixels wide inside the cell, so that it stands out from the grid lines.
        aPainter.setPen(QPen(kCurrentColor, 1));
        aPainter.drawRect(aRect.adjusted(0, 0, -1, -1));
        aPainter.drawRect(aRect.adjusted(1, 1, -2, -2));
    }

    QRect textRect = aRect.adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
    if (aCol == 0 && FStore->IsNode(aRow)) {
        const QRect button = NodeButtonRect(aRect);
        aPainter.setPen(Qt::red);
        aPainter.fillRect(button, QColor(Qt::cyan));
        aPainter.drawRect(button);
        const int mid = button.center().y();
        aPainter.drawLine(button.left() + 2, mid, button.right() - 2, mid);
        // A true node state, which a click turns into ExpandNode, adds the vertical stroke and so
        // shows a plus; otherwise a minus is shown.
        if (FStore->GetNodeState(aRow))
            aPainter.drawLine(button.center().x(), button.top() + 2, button.center().x(), button.bottom() - 2);
        textRect.setLeft(textRect.left() + kNodeIndent);
    }
    if (aRow == FFilterRow) {
        PaintHeaderMarks(aPainter, aCol, aRow, aRect);
        // In the filter row the header marks take the right edge, and the text loses two
        // filter-button widths so it does not run under them.
        textRect.setRight(textRect.right() - 2 * FilterButtonRect(aRect).width());
    }
    if (!look.FComment.isEmpty()) {
        const QPoint tr = aRect.topRight();
        const QPoint pts[3] = {tr + QPoint(-6, 0), tr, tr + QPoint(0, 6)};
        aPainter.setBrush(Qt::red);
        aPainter.setPen(Qt::NoPen);
        aPainter.drawPolygon(pts, 3);
        // The brush is reset so that later drawRect calls with this painter, such as the
        // current-cell frame and node buttons, are not filled red.
        aPainter.setBrush(Qt::NoBrush);
    }

    const QString text = FStore->GetCellsEx(aCol, aRow);
    // An empty cell returns here, after its background, lines, borders, frame and markers are
    // drawn.
    if (text.isEmpty())
        return;
    aPainter.setFont(FStore->LookFont(look));
    aPainter.setPen(look.FFontColor != clNone ? ToQColor(look.FFontColor) : QColor(Qt::black));

    int flags = 0;
    // Alignments other than centre and right fall back to left, and other than centre and bottom
    // to top.
    flags |= look.FHAlign == ehaCenter ? Qt::AlignHCenter : (look.FHAlign == ehaRight ? Qt::AlignRight : Qt::AlignLeft);
    flags |= look.FVAlign == evaCenter ? Qt::AlignVCenter : (look.FVAlign == evaBottom ? Qt::AlignBottom : Qt::AlignTop);
    // Wrapping is on when either the grid-wide setting or the cell's own setting asks for it.
    if (FStore->WordWrap() || look.FWordWrap)
        flags |= Qt::TextWordWrap;

    // Text too long for its cell runs on over empty neighbours, as in a
    // spreadsheet. It is drawn once the whole pass has been painted, so that
    // the neighbours' backgrounds do not cover it.
    if (!(flags & Qt::TextWordWrap) && look.FRotation == 0 && !FStore->IsMergedCell(aCol, aRow)) {
        const QRect spill = SpillRect(aCol, aRow, aRect, textRect, look.FHAlign, aPainter.fontMetrics(), text);
        // When the spill reaches over neighbours, the text box is widened to the spill area less
        // the margins and the drawing is queued instead of done now.
        if (spill != aRect) {
            textRect.setLeft(std::min(textRect.left(), spill.left() + kTextMargin));
            textRect.setRight(std::max(textRect.right(), spill.right() - kTextMargin));
            // The font and pen colour are captured now, because the painter's state is changed by
            // the cells painted after this one.
            FSpills.push_back(TSpill{spill, textRect, flags, aPainter.font(), aPainter.pen().color(), text});
            return;
        }
    }

    aPainter.save();
    // Text that does not spill is cut at its own cell.
    aPainter.setClipRect(aRect, Qt::IntersectClip);
    if (look.FRotation != 0) {
        // Turn the painter around the cell centre and lay the text out in the
        // rotated box (width and height swap for a quarter turn).
        const QPointF centre = QRectF(textRect).center();
        aPainter.translate(centre);
        // A positive QPainter angle turns clockwise on screen, so the negative value turns the
        // text counter-clockwise by FRotation degrees.
        aPainter.rotate(-look.FRotation);
        const bool quarter = look.FRotation == 90 || look.FRotation == 270;
        const QSizeF size = quarter ? QSizeF(textRect.height(), textRect.width()) : QSizeF(textRect.size());
        // The box is centred on the new origin, which is the centre of the text rect.
        aPainter.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), flags, text);
    } else {
        aPainter.drawText(textRect, flags, text);
    }
    aPainter.restore();
}

// The cell rectangle widened over the empty cells beside it (in the
// direction the alignment lets the text run) until the text fits; aRect when
// it fits already or has no room to grow. Fixed and scrolled columns do not
// share a run.
QRect TKVGridView::SpillRect(int aCol, int aRow, const QRect& aRect, const QRect& aTextRect, TGridHAlign aAlign,
                             const QFontMetrics& aMetrics, const QString& aText) const
{
    int need = 0;
    // Multi-line text is measured line by line; the widest line sets the need.
    for (const QString& line : aText.split(QLatin1Char('\n')))
        need = std::max(need, aMetrics.horizontalAdvance(line));
    // Example: a 150 px line in a 96 px text box misses 54 px.
    const int missing = need - aTextRect.width();
    if (missing <= 0)
        return aRect;
    const bool fixed = aCol < FStore->FixedCols();
    const int first = fixed ? 0 : FStore->FixedCols();
    const int last = fixed ? FStore->FixedCols() - 1 : FStore->AllColCount() - 1;
    // Walks outwards from aCol adding the widths of empty cells until aWant is covered, stopping
    // at the first filled or merged cell, at the band's end, or after kMaxSpillCols columns.
    // Hidden columns add nothing but still count toward that limit, and the result may overshoot
    // aWant by part of a column.
    auto room = [&](int aStep, int aWant) {
        int gained = 0;
        for (int c = aCol + aStep, n = 0; gained < aWant && c >= first && c <= last && n < kMaxSpillCols;
             c += aStep, ++n) {
            const int w = FStore->ColWidths(c);
            if (w == 0)
                continue;  // suppressed or hidden
            if (!FStore->GetCellsEx(c, aRow).isEmpty() || FStore->IsMergedCell(c, aRow))
                break;
            gained += w;
        }
        return gained;
    };
    QRect spill = aRect;
    if (aAlign == ehaLeft) {
        spill.setRight(spill.right() + room(1, missing));
    } else if (aAlign == ehaRight) {
        spill.setLeft(spill.left() - room(-1, missing));
    } else {
        // Centred text needs half of the missing width on each side, rounded up; the smaller of
        // the two sides' room is used on both so the text stays centred. Missing 55 gives half 28,
        // and room on the left but none on the right gives no spill at all.
        const int half = (missing + 1) / 2;
        const int both = std::min(room(-1, half), room(1, half));
        spill.adjust(-both, 0, both, 0);
    }
    return spill;
}

void TKVGridView::PaintSpills(QPainter& aPainter)
{
    // Called once at the end of every pass, inside that pass's clip, so run-on text never leaves
    // the band it was queued in.
    for (const TSpill& s : FSpills) {
        aPainter.save();
        aPainter.setClipRect(s.FClip, Qt::IntersectClip);
        aPainter.setFont(s.FFont);
        aPainter.setPen(s.FColor);
        aPainter.drawText(s.FTextRect, s.FFlags, s.FText);
        aPainter.restore();
    }
    // The queue is emptied so the next pass starts with none.
    FSpills.clear();
}

void TKVGridView::paintEvent(QPaintEvent*)
{
    EnsureLayout();
    QPainter painter(viewport());
    // The whole viewport is cleared first, so the area past the last row or column shows the base
    // colour.
    painter.fillRect(viewport()->rect(), palette().base());
    const int rows = FStore->AllRowCount();
    const int cols = FStore->AllColCount();
    if (rows == 0 || cols == 0)
        return;
    const int fixedRows = FStore->FixedRows();
    const int fixedCols = FStore->FixedCols();
    const int fixedH = FRowEdges[std::size_t(fixedRows)];
    const int fixedW = FColEdges[std::size_t(fixedCols)];
    const int vh = viewport()->height();
    const int vw = viewport()->width();

    // Visible scrollable ranges (only these are walked).
    auto lastRow = [&] {
        int r = RowAt(vh - 1);
        return r < 0 ? rows - 1 : r;
    };
    auto lastCol = [&] {
        int c = ColAt(vw - 1);
        return c < 0 ? cols - 1 : c;
    };
    // r0 is the first scrolled row shown just below the fixed band; when the band fills the whole
    // viewport, r0 is the row count and no scrolled rows are walked.
    const int r0 = fixedH < vh ? std::max(fixedRows, RowAt(fixedH)) : rows;
    const int r1 = lastRow();
    // The same choice for columns, from the fixed band's right edge.
    const int c0 = fixedW < vw ? std::max(fixedCols, ColAt(fixedW)) : cols;
    const int c1 = lastCol();

    std::vector<int> rowList;
    std::vector<int> colList;
    for (int r = 0; r < fixedRows; ++r)
        rowList.push_back(r);
    if (r0 >= 0)
        for (int r = r0; r <= r1 && r < rows; ++r)
            rowList.push_back(r);
    for (int c = 0; c < fixedCols; ++c)
        colList.push_back(c);
    if (c0 >= 0)
        for (int c = c0; c <= c1 && c < cols; ++c)
            colList.push_back(c);

    // Each merged block is painted once, at its full size, from the first of its visible cells
    // met; later cells of the same block are skipped.
    std::set<std::pair<int, int>> mergesDone;
    int painted = 0;
    // Scrolled cells first, then the fixed bands over them.
    for (int pass = 0; pass < 4; ++pass) {
        const bool rowFixedPass = pass >= 2;
        const bool colFixedPass = pass == 1 || pass == 3;
        painter.save();
        painter.setClipRect(QRect(colFixedPass ? 0 : fixedW, rowFixedPass ? 0 : fixedH,
                                  colFixedPass ? fixedW : vw - fixedW, rowFixedPass ? fixedH : vh - fixedH));
        for (int r : rowList) {
            if ((r < fixedRows) != rowFixedPass)
                continue;
            const int h = FRowEdges[std::size_t(r) + 1] - FRowEdges[std::size_t(r)];
            // Hidden rows and columns are skipped; their edges coincide with the next ones.
            if (h == 0)
                continue;
            for (int c : colList) {
                if ((c < fixedCols) != colFixedPass)
                    continue;
                const int w = FColEdges[std::size_t(c) + 1] - FColEdges[std::size_t(c)];
                if (w == 0)
                    continue;
                QRect rect(ColLeft(c), RowTop(r), w, h);
                int pc = c;
                int pr = r;
                if (!FStore->Merges().empty() && FStore->IsMergedCell(c, r)) {
                    const TGridMerge m = FStore->CellSpan(c, r);
                    if (!mergesDone.insert({m.FCol, m.FRow}).second)
                        continue;
                    // The block runs from its anchor's edge to the edge after its last spanned row
                    // and column, so hidden rows and columns inside it add no size.
                    const int right = FColEdges[std::size_t(m.FCol + m.FColSpan)];
                    const int bottom = FRowEdges[std::size_t(m.FRow + m.FRowSpan)];
                    rect = QRect(ColLeft(m.FCol), RowTop(m.FRow), right - FColEdges[std::size_t(m.FCol)],
                                 bottom - FRowEdges[std::size_t(m.FRow)]);
                    pc = m.FCol;
                    pr = m.FRow;
                }
                PaintCell(painter, pc, pr, rect, r < fixedRows || c < fixedCols);
                ++painted;
            }
            // A text left of the first scrolled column shown may run on into
            // the view: the nearest filled cell to the left is looked at.
            if (!colFixedPass && c0 > fixedCols && c0 < cols && FStore->GetCellsEx(c0, r).isEmpty()) {
                for (int c = c0 - 1, n = 0; c >= fixedCols && n < kMaxSpillCols; --c, ++n) {
                    const int w = FColEdges[std::size_t(c) + 1] - FColEdges[std::size_t(c)];
                    if (w == 0)
                        continue;
                    if (FStore->IsMergedCell(c, r))
                        break;
                    if (!FStore->GetCellsEx(c, r).isEmpty()) {
                        PaintCell(painter, c, r, QRect(ColLeft(c), RowTop(r), w, h), r < fixedRows);
                        break;
                    }
                }
            }
        }
        PaintSpills(painter);
        painter.restore();
    }
    // The number of cell paints in this frame, counting each merged block once.
    FLastPaintedCells = painted;
    // A visible scrolled-row range is passed only when one exists; -1 tells PaintPictures to look
    // at the fixed rows alone.
    PaintPictures(painter, r0 < rows ? r0 : -1, r1);
}

void TKVGridView::EnsurePictureIndex() const
{
    // The index is rebuilt when the store's picture generation changes: pairs of anchor row and
    // list index sorted by row, and FPictureReach, the largest bottom offset of any picture below
    // its anchor row's top.
    if (FPictureIndexValid && FPictureIndexGeneration == FStore->PictureGeneration())
        return;
    const std::vector<TGridPicture>& pictures = FStore->Pictures();
    FPictureIndex.clear();
    FPictureIndex.reserve(pictures.size());
    FPictureReach = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const TGridPicture& p = pictures[i];
        FPictureIndex.emplace_back(p.Row, int(i));
        FPictureReach = std::max(FPictureReach, p.OffsetY + p.Height);
    }
    std::sort(FPictureIndex.begin(), FPictureIndex.end());
    // Decoded images are keyed by list index, which may name other pictures after a change, so the
    // cache is dropped with the index.
    FPictureImages.clear();
    FPictureIndexGeneration = FStore->PictureGeneration();
    FPictureIndexValid = true;
}

// Only pictures anchored in the fixed rows or in the rows from the first
// visible one back as far as the tallest picture reaches, down to the last
// visible row, are looked at. Each is clipped to the band (fixed or
// scrolled) its anchor cell lies in, so scrolled pictures never cover the
// fixed rows and columns.
void TKVGridView::PaintPictures(QPainter& aPainter, int aFirstRow, int aLastRow)
{
    FLastPaintedPictures = 0;
    EnsurePictureIndex();
    if (FPictureIndex.empty())
        return;
    const int fixedRows = FStore->FixedRows();
    const int fixedCols = FStore->FixedCols();
    const int fixedH = FRowEdges[std::size_t(fixedRows)];
    const int fixedW = FColEdges[std::size_t(fixedCols)];
    const QRect view = viewport()->rect();

    std::vector<int> candidates;
    auto collect = [&](int aFrom, int aTo) {
        // Searching for (aFrom, -1) lands on the first entry of row aFrom, since no list index is
        // below 0.
        auto it = std::lower_bound(FPictureIndex.begin(), FPictureIndex.end(), std::make_pair(aFrom, -1));
        for (; it != FPictureIndex.end() && it->first <= aTo; ++it)
            candidates.push_back(it->second);
    };
    if (fixedRows > 0)
        collect(0, fixedRows - 1);
    if (aFirstRow >= 0) {
        // A picture anchored above the first visible row can hang down into view by up to
        // FPictureReach pixels, so the search starts at the row holding that point; a first
        // visible row at 400 and a reach of 150 start at the row that contains y 250.
        const int top = FRowEdges[std::size_t(aFirstRow)] - FPictureReach;
        const int from = int(std::upper_bound(FRowEdges.begin(), FRowEdges.end(), top) - FRowEdges.begin()) - 1;
        collect(std::max(fixedRows, from), aLastRow);
    }
    std::sort(candidates.begin(), candidates.end());  // the list order is the drawing order

    const std::vector<TGridPicture>& pictures = FStore->Pictures();
    for (int index : candidates) {
        const TGridPicture& p = pictures[std::size_t(index)];
        if (p.Width <= 0 || p.Height <= 0 || FStore->RowHeights(p.Row) == 0 || FStore->ColWidths(p.Col) == 0)
            continue;  // nothing to draw, or its anchor row/column is not shown
        const QRect target(ColLeft(p.Col) + p.OffsetX, RowTop(p.Row) + p.OffsetY, p.Width, p.Height);
        // Fixed anchors draw over the whole viewport, scrolled ones only beside and below the
        // fixed band.
        const QRect band(p.Col < fixedCols ? 0 : fixedW, p.Row < fixedRows ? 0 : fixedH, view.width(), view.height());
        const QRect clip = band.intersected(view);
        if (!target.intersects(clip))
            continue;
        // Each picture is decoded on first paint and cached by list index until the generation
        // changes; a failed decode is stored too, as a null image, so it is not retried on every
        // paint.
        auto it = FPictureImages.find(index);
        if (it == FPictureImages.end()) {
            QImage image;
            image.loadFromData(p.Data, p.Format.isEmpty() ? nullptr : p.Format.toLatin1().constData());
            if (image.isNull())
                image.loadFromData(p.Data);  // the stored kind may be wrong; let the decoder guess
            it = FPictureImages.emplace(index, std::move(image)).first;
        }
        aPainter.save();
        aPainter.setClipRect(clip);
        if (!it->second.isNull()) {
            aPainter.drawImage(target, it->second);
        } else {
            // Undecodable data: mark the place the picture takes.
            aPainter.setPen(kLineColor);
            aPainter.setBrush(Qt::NoBrush);
            aPainter.drawRect(target.adjusted(0, 0, -1, -1));
        }
        aPainter.restore();
        ++FLastPaintedPictures;
    }
}

void TKVGridView::resizeEvent(QResizeEvent* aEvent)
{
    QAbstractScrollArea::resizeEvent(aEvent);
    // The footer gets a bottom viewport margin of its own height only while it is shown.
    const int footerH = FSearchFooter->isVisible() ? FSearchFooter->sizeHint().height() : 0;
    setViewportMargins(0, 0, 0, footerH);
    if (FSearchFooter->isVisible()) {
        const QRect vr = viewport()->geometry();
        // The bottom margin lies between the cells and the horizontal scroll bar.
        FSearchFooter->setGeometry(vr.left(), vr.bottom() + 1, vr.width(), footerH);
    }
    // A new viewport size changes page steps, scroll ranges and how much of the editor is shown.
    UpdateScrollBars();
    PositionEditor();
}

void TKVGridView::scrollContentsBy(int, int)
{
    // No pixels are moved: the whole viewport is repainted from the new scroll values, and the
    // editor follows its cell.
    PositionEditor();
    viewport()->update();
    if (OnScroll)
        OnScroll();
}

// ---- search footer -------------------------------------------------------------------

void TKVGridView::ShowSearchFooter()
{
    FSearchFooter->show();
    // resizeEvent is run directly to set the footer's margin and geometry now that it shows.
    resizeEvent(nullptr);
    FSearchFooter->SearchEdit()->setFocus();
}

void TKVGridView::HideSearchFooter()
{
    FSearchFooter->hide();
    resizeEvent(nullptr);
    // The keyboard goes back to the grid once the footer is gone.
    setFocus();
}

// ---- editing ---------------------------------------------------------------------------

void TKVGridView::ClearComboString()
{
    // EditCell clears this list and then calls OnGetEditorProp, which can fill it for the cell
    // about to be edited.
    FComboItems.clear();
}

void TKVGridView::AddComboString(const QString& aText)
{
    FComboItems.append(aText);
}

TGridEditorType TKVGridView::EditorType() const
{
    return FEditor ? FEditor->Type() : eedNone;
}

QWidget* TKVGridView::InplaceEditor() const
{
    return FEditor ? FEditor->Widget() : nullptr;
}

bool TKVGridView::EditCell(int aCol, int aRow, const QString& aTypedText)
{
    // An open edit is committed first, even when the same cell is edited again.
    if (FEditor)
        CloseEditor(true);
    if (aCol < 0 || aRow < 0 || aCol >= FStore->AllColCount() || aRow >= FStore->AllRowCount())
        return false;
    // A read-only cell is refused before OnCanEditCell is asked.
    if (FStore->IsReadOnly(aCol, aRow))
        return false;
    // Fixed cells are not editable by default; OnCanEditCell can overrule this either way.
    bool canEdit = aCol >= FStore->FixedCols() && aRow >= FStore->FixedRows();
    if (OnCanEditCell)
        OnCanEditCell(aCol, aRow, canEdit);
    if (!canEdit)
        return false;
    // OnGetEditorType can change the editor kind per cell; eedNone refuses the edit.
    TGridEditorType type = FDefaultEditor;
    if (OnGetEditorType)
        OnGetEditorType(aCol, aRow, type);
    if (type == eedNone)
        return false;
    FComboItems.clear();
    if (OnGetEditorProp)
        OnGetEditorProp(aCol, aRow);

    TGridEditorSetup setup;
    setup.FType = type;
    setup.FText = FStore->GetCellsEx(aCol, aRow);
    setup.FComboItems = FComboItems;
    setup.FDateFormat = FDateFormat;
    setup.FDateTimeFormat = FDateTimeFormat;
    setup.FMemoWordWrap = FMemoWordWrap;
    setup.FMemoWordWrapCaption = FMemoWordWrapCaption;
    setup.FTypedText = aTypedText;

    // The cell is scrolled into sight before the editor is made, so PositionEditor finds a shown
    // cell.
    ScrollToCell(aCol, aRow);
    FEditor.reset(gCreateGridEditor(setup, viewport()));
    // If no editor is created, the edit is refused and no state is changed.
    if (!FEditor)
        return false;
    FEditCol = aCol;
    FEditRow = aRow;
    // The starting text; CloseEditor compares against it to skip commits that change nothing.
    FEditOriginal = setup.FText;
    // Keys reach eventFilter before the editor, so Enter, Escape and Tab can end the edit.
    FEditor->FocusWidget()->installEventFilter(this);

    if (auto* combo = qobject_cast<QComboBox*>(FEditor->Widget())) {
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo](int aIndex) {
            if (OnComboChange)
                OnComboChange(FEditCol, FEditRow, aIndex, combo->itemText(aIndex));
        });
        connect(combo, &QComboBox::editTextChanged, this, [this](const QString& aText) {
            if (OnEditChange)
                OnEditChange(FEditCol, FEditRow, aText);
        });
        // The popup is watched for show and hide, which raise OnComboDropDown and OnComboCloseUp.
        FComboPopup = combo->view();
        FComboPopup->installEventFilter(this);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(FEditor->FocusWidget())) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            if (OnEditChange)
                OnEditChange(FEditCol, FEditRow, memo->toPlainText());
        });
    }
    if (auto* dropDown = qobject_cast<TKVGridMemoDropDown*>(FEditor->Widget())) {
        connect(dropDown, &TKVGridMemoDropDown::WordWrapChanged, this, [this](bool aOn) {
            // The new wrap setting is kept for the next memo editor opened by this view.
            FMemoWordWrap = aOn;
            if (OnMemoWordWrapChanged)
                OnMemoWordWrapChanged(aOn);
        });
    }
    PositionEditor();
    FEditor->Widget()->show();
    FEditor->FocusWidget()->setFocus();
    return true;
}

void TKVGridView::PositionEditor()
{
    if (!FEditor)
        return;
    const QRect cell = CellRect(FEditCol, FEditRow);
    QWidget* w = FEditor->Widget();
    if (cell.isEmpty()) {
        // Scrolled out of sight: the edit goes on once the cell is back, and
        // the keyboard stays with the grid meanwhile (see HandleKeyPress).
        if (w->isAncestorOf(QApplication::focusWidget()) || w == QApplication::focusWidget())
            setFocus();
        w->hide();
        return;
    }
    const int viewW = viewport()->width();
    // One pixel smaller, so the cell's right and bottom grid lines stay visible around the editor.
    QRect geometry = cell.adjusted(0, 0, -1, -1);
    if (FEditor->Type() == eedMemoDropDown) {
        // Drops down below the cell, at the configured width.
        const int height = std::max(120, cell.height() * 4) + 26;
        int top = cell.bottom() + 1;
        // It opens above the cell only when it would run past the viewport's bottom and there is
        // room above.
        if (top + height > viewport()->height() && cell.top() - height >= 0)
            top = cell.top() - height;
        geometry = QRect(cell.left(), top, std::max(FMemoWidth, cell.width()), height);
    } else if (FEditor->Type() == eedDatePicker || FEditor->Type() == eedDateTimePicker) {
        // A narrow column still shows the whole date and time.
        geometry.setWidth(std::max(geometry.width(), w->sizeHint().width()));
    }
    // What is wider than the cell stays inside the view, moving left if need be.
    if (geometry.width() > cell.width()) {
        geometry.setWidth(std::min(geometry.width(), viewW));
        // Example: with viewW 500, a 300 px editor at left 350 moves to 200; one wider than the
        // view is cut to the view's width at 0.
        geometry.moveLeft(std::max(0, std::min(geometry.left(), viewW - geometry.width())));
    }
    w->setGeometry(geometry);
    // The fixed rows and columns cover the part of a scrolled cell that slid
    // under them, and so the same part of its editor.
    const int fixedH = FRowEdges[std::size_t(FStore->FixedRows())];
    const int fixedW = FColEdges[std::size_t(FStore->FixedCols())];
    QRect shown = geometry;
    if (FEditRow >= FStore->FixedRows() && cell.top() < fixedH)
        shown.setTop(std::max(shown.top(), fixedH));
    if (FEditCol >= FStore->FixedCols() && cell.left() < fixedW)
        shown.setLeft(std::max(shown.left(), fixedW));
    if (shown == geometry)
        w->clearMask();
    else
        w->setMask(QRegion(shown.translated(-geometry.topLeft())));
    // An editor hidden by scrolling is shown again, and takes the keyboard only if the grid has it
    // now.
    if (!w->isVisible()) {
        w->show();
        if (hasFocus())
            FEditor->FocusWidget()->setFocus();
    }
}

void TKVGridView::CommitEditor()
{
    CloseEditor(true);
}

void TKVGridView::CancelEditor()
{
    CloseEditor(false);
}

void TKVGridView::CloseEditor(bool aCommit)
{
    if (!FEditor)
        return;
    // Take the editor out first: the handlers below may reach back here.
    std::unique_ptr<TKVGridEditor> editor = std::move(FEditor);
    FComboPopup = nullptr;
    const int col = FEditCol;
    const int row = FEditRow;
    FEditCol = FEditRow = -1;
    // Text and widget are read before the widget is hidden; deleteLater keeps the widget alive
    // until the event loop runs again.
    QString value = editor->Text();
    QWidget* widget = editor->Widget();
    // The keyboard comes back to the grid before the editor goes: hiding
    // the widget that has the focus would hand it on to the next widget of
    // the window (the tab bar, say), and the user's next keys with it.
    QWidget* focus = QApplication::focusWidget();
    if (hasFocus() || focus == widget || widget->isAncestorOf(focus))
        setFocus();
    widget->hide();
    widget->deleteLater();
    // Nothing is written on cancel, on unchanged text, or when the cell vanished while the editor
    // was open.
    if (!aCommit || value == FEditOriginal || col >= FStore->AllColCount() || row >= FStore->AllRowCount())
        return;
    bool valid = true;
    if (OnCellValidate)
        OnCellValidate(col, row, value, valid);
    // OnCellValidate can veto the value or rewrite it; a rewrite back to the starting text counts
    // as no change.
    if (!valid || value == FEditOriginal)
        return;
    // The undo entry pairs the validated value with the text the editor started from.
    if (FUndoList)
        FUndoList->RegisterChange(col, row, value, FEditOriginal);
    FStore->SetCellsEx(col, row, value);
    if (OnCellsChanged)
        OnCellsChanged(TGridRect{col, row, col, row});
}

bool TKVGridView::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // Only key presses on the editor's focus widget are looked at here.
    if (FEditor && aWatched == FEditor->FocusWidget() && aEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape) {
            CancelEditor();
            return true;
        }
        if (enter) {
            const TGridEditorType type = FEditor->Type();
            // The keypad flag is dropped, so the keypad's Enter behaves like Return.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            // Multi-line editors take Shift/Alt+Return (normal) or plain Return
            // (memo) as a line break.
            const bool lineBreak = (type == eedNormal && (mods & (Qt::ShiftModifier | Qt::AltModifier))) ||
                                   (type == eedMemoDropDown && !(mods & Qt::ControlModifier));
            if (!lineBreak) {
                CommitEditor();
                // After the commit the current cell moves as FAdvanceOnEnter says; other values
                // leave it in place.
                if (FAdvanceOnEnter == egaLeftToRight)
                    MoveCurrent(1, 0);
                else if (FAdvanceOnEnter == egaTopToBottom)
                    MoveCurrent(0, 1);
                return true;
            }
            // Typed here, so that every modifier gives the same plain line
            // break (the text widget itself ignores Alt+Return).
            if (auto* text = qobject_cast<QPlainTextEdit*>(FEditor->FocusWidget())) {
                text->insertPlainText(QStringLiteral("\n"));
                return true;
            }
        }
        // Tab and Shift+Tab end the edit and move on as they do on the grid,
        // instead of taking the keyboard to the next widget of the window.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && FEditor->Type() != eedMemoDropDown) {
            CommitEditor();
            MoveCurrent(key->key() == Qt::Key_Tab ? 1 : -1, 0);
            return true;
        }
    }
    if (FEditor && aWatched == FComboPopup) {
        if (aEvent->type() == QEvent::Show && OnComboDropDown)
            OnComboDropDown(FEditCol, FEditRow);
        if (aEvent->type() == QEvent::Hide && OnComboCloseUp)
            OnComboCloseUp(FEditCol, FEditRow);
    }
    // Events not taken above always go on to the base class and reach the watched widget.
    return QAbstractScrollArea::eventFilter(aWatched, aEvent);
}

// ---- input --------------------------------------------------------------------------------

void TKVGridView::mousePressEvent(QMouseEvent* aEvent) { HandleMousePress(aEvent); }
void TKVGridView::mouseMoveEvent(QMouseEvent* aEvent) { HandleMouseMove(aEvent); }
void TKVGridView::mouseReleaseEvent(QMouseEvent* aEvent) { HandleMouseRelease(aEvent); }
void TKVGridView::mouseDoubleClickEvent(QMouseEvent* aEvent) { HandleDoubleClick(aEvent); }
void TKVGridView::keyPressEvent(QKeyEvent* aEvent) { HandleKeyPress(aEvent); }

void TKVGridView::HandleMousePress(QMouseEvent* aEvent)
{
    // Any press commits an open edit first, including one outside the cells.
    if (FEditor)
        CommitEditor();
    setFocus();
    const QPoint pos = aEvent->position().toPoint();
    int col = -1;
    int row = -1;
    MouseToCell(pos, col, row);
    bool handled = false;
    // OnMouseDown sees every press, even outside the cells, and can take it over.
    if (OnMouseDown)
        OnMouseDown(aEvent, col, row, handled);
    if (handled || col < 0 || row < 0)
        return;

    // Border drag in the fixed area sizes a column (fixed rows) or a row (fixed columns).
    if (aEvent->button() == Qt::LeftButton) {
        const QRect cell = CellRect(col, row);
        if (row < FStore->FixedRows() && pos.x() >= cell.right() - kSizingGrip) {
            FSizingCol = col;
            FSizingStart = pos.x();
            // The start width is kept; a move sets origin plus the distance dragged, so an origin
            // of 80 and a drag from x 300 to 340 gives 120.
            FSizingOrigin = FStore->SavedColWidth(col);
            return;
        }
        if (col < FStore->FixedCols() && pos.y() >= cell.bottom() - kSizingGrip) {
            FSizingRow = row;
            FSizingStart = pos.y();
            FSizingOrigin = FStore->SavedRowHeight(row);
            return;
        }
        if (row == FFilterRow && FilterButtonRect(cell).contains(pos)) {
            OpenFilterDropDown(col);
            return;
        }
        if (NodeButtonHit(col, row, pos)) {
            // A click toggles the node: a true state expands it, any other contracts it.
            if (FStore->GetNodeState(row))
                FStore->ExpandNode(row);
            else
                FStore->ContractNode(row);
            return;
        }
    }
    // Other clicks on fixed cells only raise OnFixedCellClick and never move the current cell.
    if (row < FStore->FixedRows() || col < FStore->FixedCols()) {
        if (OnFixedCellClick)
            OnFixedCellClick(col, row);
        return;
    }
    if (aEvent->button() == Qt::RightButton) {
        // A right click inside the selection keeps it, so OnRightClickCell can act on the whole
        // range.
        if (!FStore->Selection().Contains(col, row))
            FStore->GotoCell(col, row);
        if (OnRightClickCell)
            OnRightClickCell(col, row);
        return;
    }
    if (aEvent->modifiers() & Qt::ShiftModifier) {
        // Extends from the current cell, which stays the anchor.
        FStore->SelectRange(FStore->RealCol(), FStore->RealRow(), col, row);
    } else {
        FStore->GotoCell(col, row);
    }
    if (OnClickCell)
        OnClickCell(col, row);
}

void TKVGridView::HandleMouseMove(QMouseEvent* aEvent)
{
    const QPoint pos = aEvent->position().toPoint();
    if (FSizingCol >= 0) {
        // Widths never drop below 4 px while dragging, so a dragged column does not vanish.
        FStore->SetColWidths(FSizingCol, std::max(4, FSizingOrigin + pos.x() - FSizingStart));
        return;
    }
    if (FSizingRow >= 0) {
        // The same 4 px floor for row heights.
        FStore->SetRowHeights(FSizingRow, std::max(4, FSizingOrigin + pos.y() - FSizingStart));
        return;
    }
    int col = -1;
    int row = -1;
    MouseToCell(pos, col, row);
    if (col >= 0 && row >= 0) {
        const QRect cell = CellRect(col, row);
        const bool onColBorder = row < FStore->FixedRows() && pos.x() >= cell.right() - kSizingGrip;
        const bool onRowBorder = col < FStore->FixedCols() && pos.y() >= cell.bottom() - kSizingGrip;
        // The cursor hints at the sizing band that a press here would start.
        viewport()->setCursor(onColBorder ? Qt::SplitHCursor : (onRowBorder ? Qt::SplitVCursor : Qt::ArrowCursor));
        // Drag selection needs the left button down inside the data area; a set OnMouseMove
        // handler turns it off.
        if ((aEvent->buttons() & Qt::LeftButton) && row >= FStore->FixedRows() && col >= FStore->FixedCols() &&
            !OnMouseMove) {
            // The cell the drag started from stays current: the selection
            // grows and shrinks around it.
            const TGridRect sel = FStore->Selection();
            const int ac = FStore->RealCol();
            const int ar = FStore->RealRow();
            const TGridRect want{std::min(ac, col), std::min(ar, row), std::max(ac, col), std::max(ar, row)};
            // The store is told only when the rectangle really changes, so moving within one cell
            // makes no store call.
            if (want.Left != sel.Left || want.Top != sel.Top || want.Right != sel.Right || want.Bottom != sel.Bottom)
                FStore->SelectRange(ac, ar, col, row);
        }
    }
    if (OnMouseMove)
        OnMouseMove(aEvent, col, row);
}

void TKVGridView::HandleMouseRelease(QMouseEvent* aEvent)
{
    // Ending a size drag raises only the sized event; OnMouseUp is not called for it.
    if (FSizingCol >= 0) {
        const int col = FSizingCol;
        FSizingCol = -1;
        if (OnColumnSized)
            OnColumnSized(col);
        return;
    }
    if (FSizingRow >= 0) {
        const int row = FSizingRow;
        FSizingRow = -1;
        if (OnRowSized)
            OnRowSized(row);
        return;
    }
    int col = -1;
    int row = -1;
    MouseToCell(aEvent->position().toPoint(), col, row);
    if (OnMouseUp)
        OnMouseUp(aEvent, col, row);
}

void TKVGridView::HandleDoubleClick(QMouseEvent* aEvent)
{
    int col = -1;
    int row = -1;
    if (!MouseToCell(aEvent->position().toPoint(), col, row))
        return;
    // A double click on a node button is only the second toggle, not an edit.
    if (NodeButtonHit(col, row, aEvent->position().toPoint()))
        return;
    // A double click in a fixed row auto-sizes that column instead of editing.
    if (row < FStore->FixedRows() && col >= 0) {
        FStore->AutoSizeCol(col);
        return;
    }
    if (OnDblClickCell)
        OnDblClickCell(col, row);
    // Fixed columns are left out here; fixed rows already returned above.
    if (!FEditor && col >= FStore->FixedCols())
        EditCell(col, row);
}

int TKVGridView::NextShownRow(int aRow, int aStep) const
{
    // Steps by aStep past zero-height rows and returns aRow unchanged when the walk leaves the
    // scrolled rows, so a caller spots the edge by equality. With rows 5 and 6 hidden,
    // NextShownRow(4, 1) gives 7.
    int r = aRow + aStep;
    while (r >= FStore->FixedRows() && r < FStore->AllRowCount() && FStore->RowHeights(r) == 0)
        r += aStep;
    return (r >= FStore->FixedRows() && r < FStore->AllRowCount()) ? r : aRow;
}

int TKVGridView::NextShownCol(int aCol, int aStep) const
{
    // The same walk over columns, skipping zero-width ones.
    int c = aCol + aStep;
    while (c >= FStore->FixedCols() && c < FStore->AllColCount() && FStore->ColWidths(c) == 0)
        c += aStep;
    return (c >= FStore->FixedCols() && c < FStore->AllColCount()) ? c : aCol;
}

void TKVGridView::MoveCurrent(int aDCol, int aDRow)
{
    if (FStore->AllColCount() == 0 || FStore->AllRowCount() == 0)
        return;
    // Always starts from the current cell and never extends the selection, unlike Shift with the
    // arrow keys.
    int col = FStore->RealCol();
    int row = FStore->RealRow();
    if (aDCol != 0)
        col = NextShownCol(col, aDCol);
    if (aDRow != 0)
        row = NextShownRow(row, aDRow);
    MoveTo(col, row, false);
}

// Moves the current cell, or with aExtend the far end of the selection (the
// current cell stays its anchor), and scrolls the cell into sight.
void TKVGridView::MoveTo(int aCol, int aRow, bool aExtend)
{
    if (aExtend)
        FStore->SelectRange(FStore->RealCol(), FStore->RealRow(), aCol, aRow);
    else
        FStore->GotoCell(aCol, aRow);
    ScrollToCell(aCol, aRow);
}

// The row one page of shown rows (as many as fit under the fixed rows) below
// or above aRow, stopping at the first and last shown row.
int TKVGridView::PageRow(int aRow, int aStep) const
{
    EnsureLayout();
    // The room left under the fixed rows.
    const int viewH = viewport()->height() - FRowEdges[std::size_t(FStore->FixedRows())];
    int perPage = 0;
    // perPage counts the shown rows that fit whole from the top row down: viewH 100 with 20 px
    // rows gives 5, since the sixth row would make 120.
    for (int r = TopRow(), used = 0; r < FStore->AllRowCount(); ++r) {
        used += FRowEdges[std::size_t(r) + 1] - FRowEdges[std::size_t(r)];
        if (used > viewH)
            break;
        if (FStore->RowHeights(r) > 0)
            ++perPage;
    }
    int row = aRow;
    // At least one step, so a row taller than the view still moves.
    for (int i = 0; i < std::max(1, perPage); ++i) {
        const int next = NextShownRow(row, aStep);
        if (next == row)
            break;
        row = next;
    }
    return row;
}

// Tab and Shift+Tab move between cells while the grid has the keyboard.
bool TKVGridView::focusNextPrevChild(bool aNext)
{
    // Returning false keeps Tab on the grid: the key then reaches keyPressEvent, which moves
    // between cells.
    if (hasFocus())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(aNext);
}

void TKVGridView::HandleKeyPress(QKeyEvent* aEvent)
{
    if (FEditor && !FEditor->Widget()->isVisible()) {
        // The edited cell was scrolled out of sight and the keyboard fell
        // back to the grid: the edit goes on where it is.
        ScrollToCell(FEditCol, FEditRow);
        PositionEditor();
        if (FEditor && FEditor->Widget()->isVisible()) {
            QWidget* target = FEditor->FocusWidget();
            target->setFocus();
            // The key is forwarded, so the keystroke that brought the cell back also takes effect
            // in the editor.
            QCoreApplication::sendEvent(target, aEvent);
            return;
        }
    }
    bool handled = false;
    if (OnKeyDown)
        OnKeyDown(aEvent, handled);
    if (handled)
        return;
    const Qt::KeyboardModifiers mods = aEvent->modifiers() & ~Qt::KeypadModifier;
    // The shown data area, for the keys that go to its edges.
    const int firstCol = NextShownCol(FStore->FixedCols() - 1, 1);
    const int firstRow = NextShownRow(FStore->FixedRows() - 1, 1);
    const int lastCol = NextShownCol(FStore->AllColCount(), -1);
    const int lastRow = NextShownRow(FStore->AllRowCount(), -1);
    const bool hasData = firstCol >= FStore->FixedCols() && firstRow >= FStore->FixedRows() &&
                         lastCol < FStore->AllColCount() && lastRow < FStore->AllRowCount();
    if (mods == Qt::ControlModifier) {
        switch (aEvent->key()) {
        case Qt::Key_C: FClipboard->Copy(); return;
        case Qt::Key_X: FClipboard->Cut(); return;
        case Qt::Key_V: FClipboard->Paste(); return;
        case Qt::Key_F: ShowSearchFooter(); return;
        case Qt::Key_A:
            if (hasData)
                FStore->SelectCells(firstCol, firstRow, lastCol, lastRow);
            return;
        default: break;
        }
    }
    // Navigation keys are taken only when no modifier beyond Shift and Ctrl is held.
    if (hasData && !(mods & ~(Qt::ShiftModifier | Qt::ControlModifier))) {
        // With Shift the far end of the selection moves and the current cell
        // stays its anchor.
        const bool extend = mods & Qt::ShiftModifier;
        const bool ctrl = mods & Qt::ControlModifier;
        const TGridRect sel = FStore->Selection();
        const int col = FStore->RealCol();
        const int row = FStore->RealRow();
        // With Shift the moving end is the selection corner opposite the current cell: current
        // (2,3) with a selection of columns 2 to 5 and rows 1 to 3 gives the end (5,1).
        const int endCol = !extend ? col : (sel.Left == col ? sel.Right : sel.Left);
        const int endRow = !extend ? row : (sel.Top == row ? sel.Bottom : sel.Top);
        switch (aEvent->key()) {
        // Ctrl with an arrow falls through every case and ends in the base class's key handler.
        case Qt::Key_Left: if (!ctrl) { MoveTo(NextShownCol(endCol, -1), endRow, extend); return; } break;
        case Qt::Key_Right: if (!ctrl) { MoveTo(NextShownCol(endCol, 1), endRow, extend); return; } break;
        case Qt::Key_Up: if (!ctrl) { MoveTo(endCol, NextShownRow(endRow, -1), extend); return; } break;
        case Qt::Key_Down: if (!ctrl) { MoveTo(endCol, NextShownRow(endRow, 1), extend); return; } break;
        case Qt::Key_Home: MoveTo(firstCol, ctrl ? firstRow : endRow, extend); return;
        case Qt::Key_End: MoveTo(lastCol, ctrl ? lastRow : endRow, extend); return;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            if (!ctrl) {
                // The view turns a page and the cell goes with it.
                const int step = aEvent->key() == Qt::Key_PageDown ? 1 : -1;
                // The view turns first, then the cell moves one page from its own row.
                SetTopRow(PageRow(TopRow(), step));
                MoveTo(endCol, PageRow(endRow, step), extend);
                return;
            }
            break;
        // Shift+Tab arrives as Backtab and passes the modifier test here; it moves the current
        // cell left.
        case Qt::Key_Backtab: MoveCurrent(-1, 0); return;
        default: break;
        }
    }
    switch (aEvent->key()) {
    // Plain Tab reaches here because focusNextPrevChild kept it on the grid.
    case Qt::Key_Tab: MoveCurrent(1, 0); return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter: EditCell(FStore->RealCol(), FStore->RealRow()); return;
    default: break;
    }
    const QString text = aEvent->text();
    // A printable character typed without Ctrl or Alt opens the editor on the current cell,
    // starting with that character.
    if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        EditCell(FStore->RealCol(), FStore->RealRow(), text);
        return;
    }
    // Keys not handled above go to the scroll area's own handler.
    QAbstractScrollArea::keyPressEvent(aEvent);
}
