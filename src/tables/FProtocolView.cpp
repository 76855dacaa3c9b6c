// The protocol's view: column filters, the search and the sort.
#include "src/tables/FProtocol.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

// Entry times: the form the program writes, else (older entries) the
// machine's short date-time format.
bool ParseTime(const QString &aText, QDateTime &aTime)
{
    // Each parser runs only while the result so far is invalid, so the first form that fits wins.
    // The order is: the program's fixed "yyyy-MM-dd HH:mm:ss" form, then the locale's short
    // format, then two day-first dotted forms, with and without seconds. Every form gets the
    // trimmed text.
    aTime = QDateTime::fromString(aText.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!aTime.isValid())
        aTime = QLocale().toDateTime(aText.trimmed(), QLocale::ShortFormat);
    if (!aTime.isValid())
        aTime = QLocale().toDateTime(aText.trimmed(), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (!aTime.isValid())
        aTime = QLocale().toDateTime(aText.trimmed(), QStringLiteral("dd.MM.yyyy hh:mm"));
    return aTime.isValid();
}

// "L2" and "L10": the same letter, then numbers.
bool ParseIdentifier(const QString &aText, QChar &aLetter, qlonglong &aNumber)
{
    // Texts of fewer than two characters have no number part and are rejected before aText[0] is
    // read.
    if (aText.size() < 2)
        return false;
    bool ok = false;
    // Only the part after the first character must parse as an integer; the first character itself
    // is never checked. "L10" gives 'L' and 10, so it sorts after "L2" ('L', 2), where a text
    // compare would put it first.
    aNumber = QStringView(aText).mid(1).toLongLong(&ok);
    // Uppercasing lets "l2" and "L2" count as the same letter in RowLess.
    aLetter = aText[0].toUpper();
    return ok;
}

// The drop-down item shown for an empty cell value: a loaded message, a tab, then two quote marks.
// This gives the empty value a visible entry in the list.
QString EmptyValueItem() { return gLoadMessage(125, 80000) + QStringLiteral("\t\"\""); }

} // namespace

// Rows outside FRowFirstX..FRowLastX, and rows that are not entry rows, are always shown, so the
// filter hides only entries. An entry must pass every column filter. A filter accepts the cell
// when gProtocolSameText matches it to any of the filter's values. Then, unless the search is
// suspended or empty, at least one cell of the row must contain the trimmed search text, ignoring
// case.
bool TfrmProtocol::IsRowShown(int aRow) const
{
    if (aRow < FRowFirstX || aRow > FRowLastX || !IsEntryRow(aRow))
        return true;
    // Only the filtered columns are read (the filter runs over every row).
    for (const TProtocolColumnFilter &f : FView.Filters) {
        const QString text = GetCellOrEmpty(f.Column, aRow);
        // A filter whose Values list is empty rejects every entry, because none_of over no values
        // is true.
        if (std::none_of(f.Values.begin(), f.Values.end(), [&](const QString &v) { return gProtocolSameText(v, text); }))
            return false;
    }
    const QString search = FSearchText.trimmed();
    if (FSuspendSearch > 0 || search.isEmpty())
        return true;
    // The search covers every text RowTexts returns for the row, not only the filtered columns.
    const QStringList cells = RowTexts(aRow);
    return std::any_of(cells.begin(), cells.end(), [&](const QString &c) { return c.contains(search, Qt::CaseInsensitive); });
}

// Compares one column of two real rows. In the date-time column, two texts that both parse are
// compared as times. In the number column, two identifiers that both parse and share a letter are
// compared by number. Every other case, including those two when parsing fails, is a
// case-insensitive text compare. So "L2" sorts before "L10", but "K5" against "L2" is compared as
// text.
bool TfrmProtocol::RowLess(int aColumn, int aRealRowA, int aRealRowB) const
{
    // aColumn is virtual and goes through RealCol, while the rows arrive already as real rows.
    const QString a = Grid().GetCellsEx(RealCol(aColumn), aRealRowA);
    const QString b = Grid().GetCellsEx(RealCol(aColumn), aRealRowB);
    if (aColumn == FColDateTime) {
        QDateTime ta, tb;
        if (ParseTime(a, ta) && ParseTime(b, tb))
            return ta < tb;
    }
    if (aColumn == FColNr) {
        QChar la, lb;
        qlonglong na = 0, nb = 0;
        if (ParseIdentifier(a, la, na) && ParseIdentifier(b, lb, nb) && la == lb)
            return na < nb;
    }
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

void TfrmProtocol::SortRowsBy(int aColumn, bool aDescending)
{
    // With fewer than two rows in the entry range there is nothing to order.
    if (FRowLastX <= FRowFirstX)
        return;
    // The virtual bounds become real rows, because RowLess and Grid().SortRows both work on real
    // rows.
    const int first = RealRow(FRowFirstX), last = RealRow(FRowLastX);
    // Sorting is stable; a table already in order is left as it is.
    auto less = [&](int a, int b) { return aDescending ? RowLess(aColumn, b, a) : RowLess(aColumn, a, b); };
    // One pass over neighbours looks for a row that is less than the row above it. For ascending
    // rows with keys 3, 3, 5 no such pair exists, and SortRows is never called.
    bool sorted = true;
    for (int r = first; r < last && sorted; ++r)
        sorted = !less(r + 1, r);
    if (!sorted)
        Grid().SortRows(first, last, less);
}

// Puts the grid into its plain state, independent of FView: filter off, every row shown, entries
// in identifier order.
void TfrmProtocol::PrepareView()
{
    TKVGridStore &g = Grid();
    g.SetFilterActive(false);
    g.UnHideRowsAll();
    SortRowsBy(FColNr, false);
}

// Rebuilds the grid from FView and the search text. It sorts by the view's column, or by
// identifier when the view has no sort, and sets the header sort mark to match. The filter is
// switched on only when a column filter or an active search exists.
void TfrmProtocol::ApplyView()
{
    TKVGridStore &g = Grid();
    // FChangingView counts running view changes; FilterDropDownClosed does nothing while it is
    // above zero.
    ++FChangingView;
    // The previous notification state is kept, so the guard re-enables cells-changed events only
    // if they were on before.
    const bool notify = FCellsChangedEventEnabled;
    DisableCellsChanged();
    g.BeginUpdate();
    // The guard's destructor ends the grid update, restores notification and lowers the counter on
    // every way out, including an exception from sorting. This keeps BeginUpdate/EndUpdate and
    // FChangingView balanced.
    struct TEnd {
        TfrmProtocol &Table;
        bool Notify;
        ~TEnd()
        {
            Table.Grid().EndUpdate();
            if (Notify)
                Table.EnableCellsChanged();
            --Table.FChangingView;
        }
    } end{*this, notify};
    // The filter is switched off and its list emptied before sorting, so the rows are sorted with
    // no filter active.
    g.SetFilterActive(false);
    g.Filter().clear();
    if (FView.HasSort) {
        SortRowsBy(FView.SortColumn, FView.Descending);
        g.SetSortMark(RealCol(FView.SortColumn), FView.Descending);
    } else {
        SortRowsBy(FColNr, false);
        // Sort column -1 clears the header mark, since the identifier order is the default and not
        // a chosen sort.
        g.SetSortMark(-1, false);
    }
    const bool search = FSuspendSearch == 0 && !FSearchText.trimmed().isEmpty();
    if (!FView.Filters.empty() || search)
        g.SetFilterActive(true);
    RefreshButtons();
}

void TfrmProtocol::MarkViewChanged()
{
    // In read-only mode a view change never flags the grid as changed.
    if (!gProject().State().ReadOnlyMode)
        SetGridChanged(true);
}

void TfrmProtocol::SetColumnFilter(int aColumn, const QStringList &aValues, bool aAllSelected)
{
    // Only virtual columns from FColNr to LastColumn are accepted. Anything else throws
    // std::out_of_range before FView changes.
    if (aColumn < FColNr || aColumn > LastColumn())
        throw std::out_of_range("Invalid protocol filter column.");
    FView.SetColumnFilter(aColumn, aValues, aAllSelected);
    ApplyView();
    MarkViewChanged();
}

void TfrmProtocol::SetProtocolSort(int aColumn, bool aDescending)
{
    // Columns 0 to LastColumn are accepted; anything else throws before FView is touched.
    if (aColumn < 0 || aColumn > LastColumn())
        throw std::out_of_range("Invalid protocol sort column.");
    FView.HasSort = true;
    FView.SortColumn = aColumn;
    FView.Descending = aDescending;
    ApplyView();
    MarkViewChanged();
}

void TfrmProtocol::TitleClicked(int aColumn)
{
    if (aColumn < 0 || aColumn > LastColumn())
        return;
    // Only a click on the column already sorted ascending turns it descending; every other click
    // sorts ascending. Three clicks on one column give ascending, descending, then ascending
    // again.
    const bool descending = FView.HasSort && FView.SortColumn == aColumn && !FView.Descending;
    SetProtocolSort(aColumn, descending);
}

void TfrmProtocol::ResetProtocolFilters()
{
    FView.RemoveFilters();
    // The edit is cleared with its signals blocked, so its text handler does not start a second
    // view update. FSearchText is cleared directly below.
    if (FSearchEdit && !FSearchEdit->text().isEmpty()) {
        const QSignalBlocker block(FSearchEdit);
        FSearchEdit->clear();
    }
    FSearchText.clear();
    ApplyView();
    MarkViewChanged();
}

void TfrmProtocol::SetSearchText(const QString &aText)
{
    // Unlike the filter and sort setters, a search change does not mark the grid changed.
    FSearchText = aText;
    // The edit is updated only when its text differs, with signals blocked, so setting it does not
    // call back into this method.
    if (FSearchEdit && FSearchEdit->text() != aText) {
        const QSignalBlocker block(FSearchEdit);
        FSearchEdit->setText(aText);
    }
    ApplyView();
}

void TfrmProtocol::FilterDropDown(int aCol, QStringList &aItems, std::vector<bool> &aChecked)
{
    // aCol counts the FNrHiddenStartCols hidden leading columns; subtracting them gives the
    // virtual column. Out-of-range columns leave aItems and aChecked untouched.
    const int column = aCol - FNrHiddenStartCols;
    if (column < 0 || column > LastColumn())
        return;
    QStringList values;
    QSet<QString> seen;
    // Collects each distinct text of the column over the entry rows, in first-seen order. Exact
    // duplicates are dropped, but values that differ only by case are all kept.
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsEntryRow(r))
            continue;
        const QString v = GetCellOrEmpty(column, r);
        if (!seen.contains(v)) {
            seen.insert(v);
            values << v;
        }
    }
    // The stable sort keeps values that compare equal ignoring case in the order of their rows.
    std::stable_sort(values.begin(), values.end(),
                     [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    // FPopupValues keeps this list so FilterCheckClick can map check index i to value i-1. Both
    // methods must work on the same list.
    FPopupValues = values;
    const TProtocolColumnFilter *filter = FView.FilterOf(column);
    // Item 0 is the entry for all values. It is checked only when the column has no filter; each
    // value is checked when no filter exists or the filter holds it.
    aItems << gLoadMessage(700, 30000);
    aChecked.push_back(!filter);
    for (const QString &v : values) {
        aItems << (v.isEmpty() ? EmptyValueItem() : v);
        aChecked.push_back(!filter || filter->Values.contains(v));
    }
}

void TfrmProtocol::FilterCheckClick(int aCol, int aIndex, std::vector<bool> &aChecked)
{
    const int column = aCol - FNrHiddenStartCols;
    if (aChecked.empty())
        return;
    // A click on item 0 copies its state to every box, selecting or clearing all values at once.
    if (aIndex == 0)
        std::fill(aChecked.begin(), aChecked.end(), bool(aChecked[0]));
    QStringList accepted;
    bool all = true;
    // Indexes past the end of FPopupValues are ignored, so a longer check list cannot read beyond
    // the value list.
    for (std::size_t i = 1; i < aChecked.size() && int(i) - 1 < FPopupValues.size(); ++i) {
        if (aChecked[i])
            accepted << FPopupValues[int(i) - 1];
        else
            all = false;
    }
    // The filter is removed when every value is checked, or when the list is empty and item 0 is
    // checked. With values {"A","B"}, checks [0,1,1] give all = true, so the filter is removed and
    // item 0 becomes checked. Checks [1,1,0] give accepted {"A"} and clear item 0.
    const bool removeFilter = all && (!FPopupValues.isEmpty() || aChecked[0]);
    aChecked[0] = removeFilter;
    ++FChangingView;
    // Only FView changes here; the grid is rebuilt once, when the drop-down closes.
    FView.SetColumnFilter(column, accepted, removeFilter);
    --FChangingView;
}

void TfrmProtocol::FilterDropDownClosed(int)
{
    // While a view change is running, the closing drop-down does not start another one.
    if (FChangingView > 0)
        return;
    ApplyView();
    MarkViewChanged();
}
