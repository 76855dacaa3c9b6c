// The drop-down of a column's filter button: a list of check boxes the
// grid's owner fills (first usually an entry for all values). Every click on
// an entry is reported to the owner, which may set the other entries; when
// the drop-down closes the owner is told once.
#pragma once

#include <QFrame>
#include <QStringList>

#include <functional>
#include <vector>

class QListWidget;
class QListWidgetItem;

class TKVGridFilterDropDown : public QFrame {
    Q_OBJECT
public:
    TKVGridFilterDropDown(int aCol, const QStringList& aItems, const std::vector<bool>& aChecked, QWidget* aParent);

    int Column() const { return FCol; }
    QListWidget* List() const { return FList; }
    std::vector<bool> CheckedStates() const;
    void SetCheckedStates(const std::vector<bool>& aChecked);
    // What a click on an entry's check box does: toggles it and reports it.
    void ClickItem(int aIndex);

    // After a click: the entry and the states (the owner may change them).
    std::function<void(int aIndex, std::vector<bool>& aChecked)> OnCheckClick;
    std::function<void()> OnClosed;

protected:
    void hideEvent(QHideEvent* aEvent) override;

private:
    void ItemChanged(QListWidgetItem* aItem);

    int FCol;
    QListWidget* FList;
    bool FSetting = false;
    bool FClosedReported = false;
};
