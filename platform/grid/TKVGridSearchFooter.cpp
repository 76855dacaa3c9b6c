/*
 * Builds the search bar under a grid view and runs its searches against the view's store. The
 * constructor creates the widgets, shows the default captions and wires the buttons and Return in
 * the box to FindNext, FindPrev and closing through the view. Find starts at the store's current
 * real cell, lets the store search, unfolds a folded group that hides the hit, then makes the hit
 * current and scrolls the view to it. Escape and Return are handled here and do not reach the
 * grid.
 */
#include "platform/grid/TKVGridSearchFooter.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

// Position i of aTexts fills the i-th field in declaration order; an empty text or a short list
// keeps the default, e.g. a list of three texts replaces only the first three captions.
TGridSearchCaptions TGridSearchCaptions::FromTexts(const QStringList& aTexts)
{
    TGridSearchCaptions c;
    QString* fields[] = {&c.FFindNextCaption, &c.FFindPrevCaption, &c.FMatchCaseCaption, &c.FHighlightCaption,
                         &c.FHintClose,       &c.FHintFindNext,    &c.FHintFindPrev,     &c.FHintHighlight};
    for (int i = 0; i < 8 && i < aTexts.size(); ++i)
        if (!aTexts[i].isEmpty())
            *fields[i] = aTexts[i];
    return c;
}

TKVGridSearchFooter::TKVGridSearchFooter(TKVGridView& aView, QWidget* aParent) : QWidget(aParent), FView(aView)
{
    setObjectName(QStringLiteral("SearchFooter"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    FClose = new QToolButton(this);
    FClose->setText(QStringLiteral("×"));
    FEdit = new QLineEdit(this);
    FFindNext = new QToolButton(this);
    FFindPrev = new QToolButton(this);
    FMatchCase = new QCheckBox(this);
    layout->addWidget(FClose);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FFindNext);
    layout->addWidget(FFindPrev);
    layout->addWidget(FMatchCase);
    // FCaptions already holds the defaults here, so the widgets show them until the owner calls
    // SetCaptions.
    SetCaptions(FCaptions);
    connect(FFindNext, &QToolButton::clicked, this, [this] { FindNext(); });
    connect(FFindPrev, &QToolButton::clicked, this, [this] { FindPrev(); });
    connect(FEdit, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(FClose, &QToolButton::clicked, this, [this] { FView.HideSearchFooter(); });
}

void TKVGridSearchFooter::SetCaptions(const TGridSearchCaptions& aCaptions)
{
    FCaptions = aCaptions;
    FFindNext->setText(FCaptions.FFindNextCaption);
    FFindNext->setToolTip(FCaptions.FHintFindNext);
    FFindPrev->setText(FCaptions.FFindPrevCaption);
    FFindPrev->setToolTip(FCaptions.FHintFindPrev);
    FMatchCase->setText(FCaptions.FMatchCaseCaption);
    FClose->setToolTip(FCaptions.FHintClose);
}

bool TKVGridSearchFooter::FindNext()
{
    return Find(true);
}

bool TKVGridSearchFooter::FindPrev()
{
    return Find(false);
}

bool TKVGridSearchFooter::Find(bool aForward)
{
    TKVGridStore& store = FView.Store();
    // An empty grid has no cell to start from, so no search is made.
    if (store.AllRowCount() == 0 || store.AllColCount() == 0)
        return false;
    // The search starts at the current real cell; col and row are then used as the found cell.
    int col = store.RealCol();
    int row = store.RealRow();
    if (!store.FindText(FEdit->text(), FMatchCase->isChecked(), aForward, col, row))
        return false;
    // A row folded into a group is shown by unfolding the nearest folded
    // group above it.
    if (store.IsSuppressedRow(row)) {
        for (int r = row - 1; r >= 0; --r) {
            // The test r + span > row keeps only a group that reaches the hit, e.g. a head at 10
            // with span 5 covers rows up to 14.
            if (store.IsNode(r) && store.GetNodeState(r) && r + store.GetNodeSpan(r) > row) {
                store.ExpandNode(r);
                break;
            }
        }
    }
    // GotoCell and ScrollToCell get the same real indices that FindText left in col and row.
    store.GotoCell(col, row);
    FView.ScrollToCell(col, row);
    return true;
}

void TKVGridSearchFooter::keyPressEvent(QKeyEvent* aEvent)
{
    // Escape closes through the view, which owns the footer's visibility.
    if (aEvent->key() == Qt::Key_Escape) {
        FView.HideSearchFooter();
        return;
    }
    // Return in the search box has found the next match already; passed on,
    // it would reach the grid and open an editor on the found cell.
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
        aEvent->accept();
        return;
    }
    QWidget::keyPressEvent(aEvent);
}
