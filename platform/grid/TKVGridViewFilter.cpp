// The filter buttons of the view's header row, their drop-downs and the
// sort mark.
#include "platform/grid/TKVGridFilterDropDown.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"

#include <QPainter>
#include <QPolygon>

// Stores the header row whose cells carry the filter buttons. A negative value keeps
// OpenFilterDropDown from opening anything. The viewport is repainted so the change shows.
void TKVGridView::SetFilterDropDownRow(int aRow)
{
    FFilterRow = aRow;
    viewport()->update();
}

QRect TKVGridView::FilterButtonRect(const QRect& aCell) const
{
    // The button side is the cell height minus 4, capped at 14 and never negative. For example, a
    // 20-pixel cell gives 14 and a 10-pixel cell gives 6; the button sits 2 pixels from the right
    // edge, centred vertically.
    const int size = std::min(14, std::max(0, aCell.height() - 4));
    return QRect(aCell.right() - size - 2, aCell.top() + (aCell.height() - size) / 2, size, size);
}

void TKVGridView::PaintHeaderMarks(QPainter& aPainter, int aCol, int aRow, const QRect& aRect)
{
    Q_UNUSED(aRow);
    aPainter.save();
    const QRect button = FilterButtonRect(aRect);
    aPainter.setPen(QColor(Qt::darkGray));
    aPainter.setBrush(QColor(Qt::white));
    aPainter.drawRect(button);
    aPainter.setBrush(QColor(Qt::black));
    const QPoint c = button.center();
    aPainter.drawPolygon(QPolygon({c + QPoint(-3, -1), c + QPoint(3, -1), c + QPoint(0, 2)}));
    // The sort mark is drawn 8 pixels left of the filter button, at the button's vertical centre.
    if (aCol == FStore->SortMarkColumn()) {
        // The sort mark: a triangle pointing up (ascending) or down.
        const QPoint m(button.left() - 8, button.center().y());
        const bool down = FStore->SortMarkDescending();
        aPainter.setBrush(QColor(Qt::darkBlue));
        aPainter.setPen(Qt::NoPen);
        aPainter.drawPolygon(down ? QPolygon({m + QPoint(-4, -2), m + QPoint(4, -2), m + QPoint(0, 3)})
                                  : QPolygon({m + QPoint(-4, 2), m + QPoint(4, 2), m + QPoint(0, -3)}));
    }
    aPainter.restore();
}

bool TKVGridView::OpenFilterDropDown(int aCol)
{
    // Any earlier drop-down is closed before a new one is built.
    CloseFilterDropDown();
    if (FFilterRow < 0 || !OnFilterDropDown)
        return false;
    QStringList items;
    std::vector<bool> checked;
    // The handler fills the item texts and their check states. With no items nothing opens and
    // false is returned.
    OnFilterDropDown(aCol, items, checked);
    if (items.isEmpty())
        return false;
    auto* dropDown = new TKVGridFilterDropDown(aCol, items, checked, this);
    dropDown->setAttribute(Qt::WA_DeleteOnClose);
    dropDown->resize(FFilterDropDownSize);
    // Both callbacks capture the column so the view's handlers know which column's filter is
    // meant; each does nothing while the view has no handler set.
    dropDown->OnCheckClick = [this, aCol](int aIndex, std::vector<bool>& aStates) {
        if (OnFilterCheckClick)
            OnFilterCheckClick(aCol, aIndex, aStates);
    };
    dropDown->OnClosed = [this, aCol] {
        if (OnFilterDropDownClosed)
            OnFilterDropDownClosed(aCol);
    };
    FFilterDropDown = dropDown;
    const QRect cell = CellRect(aCol, FFilterRow);
    // The drop-down opens just below the filter row's cell, in global coordinates; an empty cell
    // rectangle falls back to the viewport's top-left corner.
    dropDown->move(viewport()->mapToGlobal(cell.isEmpty() ? QPoint(0, 0) : cell.bottomLeft()));
    dropDown->show();
    return true;
}

TKVGridFilterDropDown* TKVGridView::FilterDropDown() const { return FFilterDropDown.data(); }

void TKVGridView::CloseFilterDropDown()
{
    if (FFilterDropDown)
        FFilterDropDown->close();
}
