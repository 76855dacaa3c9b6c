// Adding, removing and clearing the protocol's entries.
#include "src/tables/FProtocol.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/history/EProjectHistory.h"
#include "src/history/GridHistoryState.h"
#include "src/history/ProtocolRendering.h"
#include "src/project/KVProject.h"

#include <algorithm>

namespace {

// The column text of a clear entry and of a logging switch; these two kinds of entry survive
// clears and removals.
const QString cClearColumn = QStringLiteral("[Protocol] Clear");
const QString cLoggingColumn = QStringLiteral("[Protocol] LogAllChanges");

// The time written into an entry: sortable and the same on every machine.
QString TimestampText(const QDateTime &aTime) { return aTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

// True also when the only row is the placeholder "L1", which IsEntryRow does not count.
bool TfrmProtocol::IsEmptyProtocol() const
{
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (IsEntryRow(r))
            return false;
    return true;
}

int TfrmProtocol::NextProtocolNumber() const
{
    // -1 means the value must be counted again by a full scan: entries L3 and L7 give 8, and an
    // empty protocol gives 1. After the scan, InsertEntry keeps the cache up to date.
    if (FKnownLargest < 0) {
        FKnownLargest = 0;
        for (int r = FRowFirstX; r <= FRowLastX; ++r)
            FKnownLargest = std::max(FKnownLargest, EntryNumberOf(r));
    }
    return FKnownLargest + 1;
}

int TfrmProtocol::NormalEntryCount() const
{
    int n = 0;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsEntryRow(r))
            continue;
        const QString column = GetCellOrEmpty(FColCol, r);
        n += column != cClearColumn && column != cLoggingColumn ? 1 : 0;
    }
    return n;
}

int TfrmProtocol::LatestClearNumber() const
{
    // Cached in the same way as the largest number; stays 0 when no row is a clear entry.
    if (FKnownLatestClear < 0) {
        FKnownLatestClear = 0;
        for (int r = FRowFirstX; r <= FRowLastX; ++r)
            if (GetCellOrEmpty(FColCol, r) == cClearColumn)
                FKnownLatestClear = std::max(FKnownLatestClear, EntryNumberOf(r));
    }
    return FKnownLatestClear;
}

bool TfrmProtocol::CanClearProtocol() const
{
    const TKVProjectState &s = gProject().State();
    // All three must hold: logged in, CurrentRole equal to erRoleProjectLeader + 1, and not
    // read-only.
    return s.LoggedIn && s.CurrentRole == erRoleProjectLeader + 1 && !s.ReadOnlyMode;
}

std::vector<int> TfrmProtocol::EntryNumbers() const
{
    std::vector<int> numbers;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (const int n = EntryNumberOf(r); n > 0)
            numbers.push_back(n);
    // Sorted, because the rows themselves may be in the view's sort order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

int TfrmProtocol::FindEntryRow(int aNumber) const
{
    // The rows are in number order while entries are applied (PrepareView).
    int lo = FRowFirstX, hi = FRowLastX;
    // Binary search; a row numbered 0 counts as larger, so the search moves left past it. For rows
    // L1, L2, L5, looking for 5 first checks L2 and then finds L5.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int n = EntryNumberOf(mid);
        if (n == aNumber)
            return mid;
        if (n != 0 && n < aNumber)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void TfrmProtocol::FormatRow(int aRow, bool aHighlight)
{
    TKVGridStore &g = Grid();
    const int real = RealRow(aRow);
    for (int c = 0; c <= LastColumn(); ++c) {
        TGridCellLook look = g.CellLook(RealCol(c), real);
        look.FFontName = g.DefaultFontName();
        look.FFontSize = g.DefaultFontSize();
        look.FFontColor = clNone;
        // Every look is set back to the defaults, so an inserted row does not carry over its
        // neighbour's formatting; only the number is bold, and a highlighted row is yellow.
        look.FFontStyle = c == FColNr ? efsBold : 0;
        look.FColor = aHighlight ? clYellow : clNone;
        g.SetCellLook(RealCol(c), real, look);
    }
}

void TfrmProtocol::InsertEntry(const TProtocolEntry &aEntry)
{
    const int n = aEntry.Number;
    // An entry that is already present is skipped, so applying the same step twice adds it only
    // once.
    if (FindEntryRow(n) >= 0)
        return;
    int row = FRowFirstX;
    // In an empty protocol the entry goes into the placeholder row, and no row is inserted.
    if (!IsEmptyProtocol()) {
        // Before the first row with a larger number, so the rows stay in order.
        int lo = FRowFirstX, hi = FRowLastX + 1;
        // Finds the first row whose number is 0 or not smaller than n: for rows L1, L2, L5, n = 3
        // gives the row of L5, and n = 9 gives FRowLastX + 1, so the entry is appended.
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const int m = EntryNumberOf(mid);
            if (m != 0 && m < n)
                lo = mid + 1;
            else
                hi = mid;
        }
        row = lo;
        Grid().InsertRows(RealRow(row));
        ++FRowLastX;
    }
    const TProtocolChange &c = aEntry.Change;
    SetCellNoChange(FColNr, row, QStringLiteral("L") + QString::number(n));
    SetCellNoChange(FColDateTime, row, TimestampText(aEntry.Timestamp));
    SetCellNoChange(FColUser, row, aEntry.UserName);
    SetCellNoChange(FColGrid, row, c.TableName);
    SetCellNoChange(FColRow, row, c.Row);
    SetCellNoChange(FColCol, row, gProtocolColumnText(c));
    SetCellNoChange(FColOldValue, row, gProtocolRenderValue(c.Kind, c.OldValue));
    SetCellNoChange(FColNewValue, row, gProtocolRenderValue(c.Kind, c.NewValue));
    FormatRow(row, aEntry.Highlight);
    Grid().AutoSizeRow(RealRow(row));
    // A cache still at -1 is left as it is and counted when next read.
    if (FKnownLargest >= 0)
        FKnownLargest = std::max(FKnownLargest, n);
    if (FKnownLatestClear >= 0 && c.ColumnName == cClearColumn)
        FKnownLatestClear = std::max(FKnownLatestClear, n);
}

void TfrmProtocol::RemoveEntryRow(int aRow)
{
    // The removed row may have held the largest number or the latest clear.
    ForgetNumbers();
    if (FRowFirstX == FRowLastX) {
        // The protocol keeps one row: it becomes the empty "L1".
        for (int c = 0; c <= LastColumn(); ++c) {
            SetCellNoChange(c, aRow, QString());
            SetCellColor(c, aRow, clNone);
        }
        SetCellNoChange(FColNr, aRow, QStringLiteral("L1"));
        return;
    }
    Grid().RemoveRows(RealRow(aRow));
    --FRowLastX;
}

void TfrmProtocol::WithRollback(const std::function<void()> &aChange)
{
    const TProjectHistoryStatePtr before = TfrmConfiguredTable::CaptureHistoryState();
    // The first snapshot taken of an empty protocol is kept; when the entries are later emptied
    // again, the table goes back to that look.
    const bool wasEmpty = IsEmptyProtocol();
    if (wasEmpty && !FEmptyState)
        FEmptyState = before;
    // The changed mark from before is what a rollback puts back.
    const bool changed = GetGridChanged();
    DisableCellsChanged();
    ++FChangingView;
    Grid().BeginUpdate();
    try {
        // Puts the rows in number order, as the binary searches in FindEntryRow and InsertEntry
        // require.
        PrepareView();
        aChange();
        if (IsEmptyProtocol() && FEmptyState && !wasEmpty)
            RestoreHistoryState(FEmptyState);
        // Protocol changes are never steps of the grid's own undo list, so the list is reset.
        UndoRedo().Reset();
        SetGridChanged(true);
    } catch (...) {
        try {
            RestoreHistoryState(before);
            changed ? SetGridChanged(true) : ResetGridChanged();
        } catch (...) {
            // The first error is the one to report.
        }
        // The same cleanup as on success, and then the first exception is thrown again.
        --FChangingView;
        EnableCellsChanged();
        ApplyView();
        Grid().EndUpdate();
        throw;
    }
    --FChangingView;
    EnableCellsChanged();
    ApplyView();
    Grid().EndUpdate();
}

void TfrmProtocol::ApplyProtocolEntries(const std::vector<TProtocolEntry> &aEntries, bool aForward)
{
    if (aEntries.empty())
        return;
    if (aForward) {
        ApplyProtocolChanges(aEntries, {});
        return;
    }
    std::vector<int> numbers;
    for (const TProtocolEntry &e : aEntries)
        numbers.push_back(e.Number);
    ApplyProtocolChanges({}, numbers);
}

void TfrmProtocol::ApplyProtocolChanges(const std::vector<TProtocolEntry> &aAdd, const std::vector<int> &aRemove)
{
    if (aAdd.empty() && aRemove.empty())
        return;
    WithRollback([&] {
        // Entries up to the latest clear are gone for good: an old step done
        // or undone again changes nothing of them.
        const int cleared = LatestClearNumber();
        for (const TProtocolEntry &e : aAdd)
            if (e.Highlight || e.Number > cleared)
                InsertEntry(e);
        for (int n : aRemove) {
            if (n <= cleared)
                continue;
            const int row = FindEntryRow(n);
            // Undo never removes a clear entry or a logging switch.
            if (row >= 0 && GetCellOrEmpty(FColCol, row) != cLoggingColumn && GetCellOrEmpty(FColCol, row) != cClearColumn)
                RemoveEntryRow(row);
        }
    });
}

void TfrmProtocol::ApplyProtocolClear(const TProtocolEntry &aClearEntry)
{
    // The right is checked before anything changes.
    if (!CanClearProtocol())
        throw EProjectHistory(QStringLiteral("Clearing the protocol is not permitted."));
    ForgetNumbers();
    WithRollback([&] {
        // Walks from the bottom up, so removing a row does not move the rows still to be visited.
        for (int r = FRowLastX; r >= FRowFirstX; --r) {
            const QString column = GetCellOrEmpty(FColCol, r);
            if (column == cClearColumn || column == cLoggingColumn)
                continue;
            // The last remaining row is emptied instead of removed, so the protocol keeps at least
            // one row.
            if (FRowFirstX == FRowLastX) {
                for (int c = 0; c <= LastColumn(); ++c) {
                    SetCellNoChange(c, r, QString());
                    SetCellColor(c, r, clNone);
                }
                continue;
            }
            Grid().RemoveRows(RealRow(r));
            --FRowLastX;
        }
        // Added after the removal, so the clear entry itself stays.
        InsertEntry(aClearEntry);
    });
}
