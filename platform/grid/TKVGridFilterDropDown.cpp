/*
 * A popup frame that lists one checkable entry per item for a column's filter. The constructor and
 * SetCheckedStates set check marks while FSetting is raised, so only user toggles and ClickItem
 * reach ItemChanged. ItemChanged hands the full state vector to OnCheckClick and then writes back
 * whatever the owner left in it. hideEvent reports OnClosed at most once per drop-down.
 */
#include "platform/grid/TKVGridFilterDropDown.h"

#include <QListWidget>
#include <QVBoxLayout>

TKVGridFilterDropDown::TKVGridFilterDropDown(int aCol, const QStringList& aItems, const std::vector<bool>& aChecked,
                                             QWidget* aParent)
    : QFrame(aParent, Qt::Popup), FCol(aCol), FList(new QListWidget(this))
{
    setObjectName(QStringLiteral("FilterDropDown"));
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FList);
    // Raised so that the initial check states bypass ItemChanged; the signal is also connected
    // only after this loop.
    FSetting = true;
    for (int i = 0; i < aItems.size(); ++i) {
        auto* item = new QListWidgetItem(aItems[i], FList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Items beyond the end of aChecked start unchecked: three items with a two-entry vector
        // leave the third unchecked.
        item->setCheckState(std::size_t(i) < aChecked.size() && aChecked[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
    FSetting = false;
    connect(FList, &QListWidget::itemChanged, this, &TKVGridFilterDropDown::ItemChanged);
}

std::vector<bool> TKVGridFilterDropDown::CheckedStates() const
{
    std::vector<bool> states(std::size_t(FList->count()));
    for (int i = 0; i < FList->count(); ++i)
        states[std::size_t(i)] = FList->item(i)->checkState() == Qt::Checked;
    return states;
}

void TKVGridFilterDropDown::SetCheckedStates(const std::vector<bool>& aChecked)
{
    FSetting = true;
    // Stops at the shorter of the list and the vector, so extra entries on either side are left as
    // they are.
    for (int i = 0; i < FList->count() && std::size_t(i) < aChecked.size(); ++i)
        FList->item(i)->setCheckState(aChecked[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    FSetting = false;
}

void TKVGridFilterDropDown::ClickItem(int aIndex)
{
    if (aIndex < 0 || aIndex >= FList->count())
        return;
    QListWidgetItem* item = FList->item(aIndex);
    // Changing the state emits itemChanged, so this takes the same path through ItemChanged as a
    // user click.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TKVGridFilterDropDown::ItemChanged(QListWidgetItem* aItem)
{
    if (FSetting)
        return;
    std::vector<bool> states = CheckedStates();
    if (OnCheckClick)
        OnCheckClick(FList->row(aItem), states);
    // Writes back the vector the owner may have edited; FSetting is raised inside, so these
    // changes do not re-enter here.
    SetCheckedStates(states);
}

void TKVGridFilterDropDown::hideEvent(QHideEvent* aEvent)
{
    QFrame::hideEvent(aEvent);
    // The frame can be hidden more than once; this flag keeps OnClosed to a single call.
    if (FClosedReported)
        return;
    FClosedReported = true;
    if (OnClosed)
        OnClosed();
}
