// Groups of rows: a node row heads span - 1 member rows. The node (span and
// fold flag) lives in the head row, so it travels with that row; folding
// suppresses exactly the member rows.
#include "platform/grid/TKVGridStore.h"

#include "platform/grid/TKVGridRow.h"

#include <algorithm>

void TKVGridStore::AddNode(int aRow, int aSpan)
{
    CheckRow(aRow);
    if (aSpan < 1)
        throw EKVGridError("Grid node span must be at least 1.");
    // The group covers rows aRow to aRow + aSpan - 1, so span 3 at row 5 needs at least 8 rows.
    if (aRow + aSpan > AllRowCount())
        throw EKVGridIndex("Grid node at row " + std::to_string(aRow) + " with span " + std::to_string(aSpan) +
                           " out of range (last row " + std::to_string(AllRowCount() - 1) + ").");
    // Every covered row, the head included, must not already belong to a group.
    for (int r = aRow; r < aRow + aSpan; ++r)
        if (GetParentRow(r) >= 0)
            throw EKVGridError("Grid groups must not overlap: row " + std::to_string(r) +
                               " already belongs to a group.");
    TKVGridRow& head = *FRows[std::size_t(aRow)];
    head.Touch();
    head.FNodeSpan = aSpan;
    head.FNodeContracted = false;
    // FMaxNodeSpan only grows here; GetParentRow needs it to be at least as large as any span.
    FMaxNodeSpan = std::max(FMaxNodeSpan, aSpan);
    Changed(egcLayout);
}

void TKVGridStore::RemoveNode(int aRow)
{
    TKVGridRow& head = RowRef(aRow);
    if (head.FNodeSpan == 0)
        return;
    // Folded members are unsuppressed first, because once the span is cleared nothing could expand
    // them.
    if (head.FNodeContracted)
        SetMembersSuppressed(aRow, false);
    // FMaxNodeSpan is left unchanged; a larger bound only lengthens GetParentRow's search.
    head.FNodeSpan = 0;
    head.FNodeContracted = false;
    Changed(egcLayout);
}

void TKVGridStore::RemoveAllNodes()
{
    // Batched between BeginUpdate and EndUpdate, since each RemoveNode calls Changed.
    BeginUpdate();
    for (int r = 0; r < AllRowCount(); ++r)
        if (FRows[std::size_t(r)]->FNodeSpan > 0)
            RemoveNode(r);
    // No groups remain, so the search bound can drop to zero.
    FMaxNodeSpan = 0;
    EndUpdate();
}

bool TKVGridStore::IsNode(int aRow) const
{
    return RowRef(aRow).FNodeSpan > 0;
}

int TKVGridStore::GetNodeSpan(int aRow) const
{
    return RowRef(aRow).FNodeSpan;
}

bool TKVGridStore::GetNodeState(int aRow) const
{
    return RowRef(aRow).FNodeContracted;
}

void TKVGridStore::SetNodeState(int aRow, bool aContracted)
{
    // Only the fold flag changes here. Unlike ContractNode and ExpandNode, this neither suppresses
    // members nor calls the handlers.
    TKVGridRow& head = ViewRowRef(aRow);
    if (head.FNodeSpan == 0)
        throw EKVGridError("Grid row " + std::to_string(aRow) + " is not a node.");
    head.FNodeContracted = aContracted;
    Changed(egcLayout);
}

int TKVGridStore::GetParentRow(int aRow) const
{
    CheckRow(aRow);
    // No span exceeds FMaxNodeSpan, so the head lies at most that far above.
    const int lowest = std::max(0, aRow - FMaxNodeSpan + 1);
    // The first head found decides the result. With FMaxNodeSpan 4 and aRow 10, rows 10 down to 7
    // are checked. A head at row 8 with span 2 ends at row 9, so row 10 has no parent; a head row
    // is its own parent.
    for (int r = aRow; r >= lowest; --r) {
        const int span = FRows[std::size_t(r)]->FNodeSpan;
        if (span > 0)
            return r + span > aRow ? r : -1;  // groups do not overlap
    }
    return -1;
}

bool TKVGridStore::IsSpanRow(int aRow) const
{
    const int parent = GetParentRow(aRow);
    // True only for member rows, because a head is its own parent.
    return parent >= 0 && parent != aRow;
}

std::vector<int> TKVGridStore::NodeRows() const
{
    std::vector<int> result;
    for (std::size_t r = 0; r < FRows.size(); ++r)
        if (FRows[r]->FNodeSpan > 0)
            result.push_back(int(r));
    return result;
}

void TKVGridStore::SetMembersSuppressed(int aHead, bool aSuppressed)
{
    const int span = FRows[std::size_t(aHead)]->FNodeSpan;
    // Members are rows aHead + 1 to aHead + span - 1; the head itself stays visible.
    for (int r = aHead + 1; r < aHead + span; ++r)
        FRows[std::size_t(r)]->FSuppressed = aSuppressed;
}

bool TKVGridStore::ContractNode(int aRow)
{
    TKVGridRow& head = ViewRowRef(aRow);
    if (head.FNodeSpan == 0 || head.FNodeContracted)
        return false;
    bool allow = true;
    // The handler can veto by clearing allow; nothing has changed yet at that point.
    if (OnNodeContracting)
        OnNodeContracting(aRow, allow);
    if (!allow)
        return false;
    head.FNodeContracted = true;
    SetMembersSuppressed(aRow, true);
    // The change is announced before OnNodeContracted is called.
    Changed(egcLayout);
    if (OnNodeContracted)
        OnNodeContracted(aRow);
    return true;
}

bool TKVGridStore::ExpandNode(int aRow)
{
    TKVGridRow& head = ViewRowRef(aRow);
    if (head.FNodeSpan == 0 || !head.FNodeContracted)
        return false;
    bool allow = true;
    if (OnNodeExpanding)
        OnNodeExpanding(aRow, allow);
    if (!allow)
        return false;
    head.FNodeContracted = false;
    SetMembersSuppressed(aRow, false);
    Changed(egcLayout);
    if (OnNodeExpanded)
        OnNodeExpanded(aRow);
    return true;
}

void TKVGridStore::ContractAll()
{
    BeginUpdate();
    // NodeRows is collected up front; nodes that are already folded, or that a handler vetoes, are
    // skipped because ContractNode returns false.
    for (int r : NodeRows())
        ContractNode(r);
    EndUpdate();
}

void TKVGridStore::ExpandAll()
{
    BeginUpdate();
    for (int r : NodeRows())
        ExpandNode(r);
    EndUpdate();
}

int TKVGridStore::InsertChildRow(int aRow)
{
    // Found before inserting: the new row goes below aRow, so the head's index is unaffected.
    const int parent = GetParentRow(aRow);
    InsertRows(aRow + 1, 1);
    if (parent >= 0) {
        TKVGridRow& head = *FRows[std::size_t(parent)];
        // InsertRows already let a row strictly inside the group join; a row
        // appended right after the last member joins here.
        if (parent + head.FNodeSpan == aRow + 1) {
            // Example: head 3 with span 3 covers rows 4 and 5. InsertChildRow(5) inserts row 6,
            // and 3 + 3 equals 6, so the span grows to 4 and the new row is suppressed if the
            // group is folded.
            ++head.FNodeSpan;
            head.Touch();
            FMaxNodeSpan = std::max(FMaxNodeSpan, head.FNodeSpan);
            FRows[std::size_t(aRow + 1)]->FSuppressed = head.FNodeContracted;
        }
    }
    return aRow + 1;
}

void TKVGridStore::RemoveChildRow(int aRow)
{
    // Heads and rows outside any group are refused.
    if (!IsSpanRow(aRow))
        throw EKVGridError("Grid row " + std::to_string(aRow) + " is not a member of a group.");
    RemoveRows(aRow, 1);
}

int TKVGridStore::InsertNormalRow(int aRow)
{
    InsertRows(aRow, 1);
    return aRow;
}

void TKVGridStore::RemoveNormalRow(int aRow)
{
    RemoveRows(aRow, 1);
}
