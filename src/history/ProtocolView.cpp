/*
 * Keeps the protocol view's column filters and sort, tests rows against the filters, and converts
 * the view to and from the workbook's stored auto-filter form. SetColumnFilter keeps Filters in
 * ascending column order with one entry per column, and sorts each value list and removes its
 * duplicates without regard to case. FromSheet goes through SetColumnFilter, so stored filters get
 * the same form. Row tests fold only ASCII a-z, while sorting and duplicate removal use Qt's
 * case-insensitive compare. PersistentViewSignature flattens the whole view into one string, so
 * any change of filter or sort gives a different text.
 */
#include "src/history/ProtocolView.h"

#include "platform/workbook/KVXlsAutoFilter.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Only ASCII a-z are folded; any other character, accented letters included, is compared as it is.
QChar FoldAZ(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c; }

int CompareAZ(const QString &a, const QString &b)
{
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const QChar x = FoldAZ(a[i]), y = FoldAZ(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" against "Abc" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString BoolText(bool a) { return a ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// Checking the sizes first skips the loop for texts of different length, which could never compare
// equal.
bool gProtocolSameText(const QString &a, const QString &b) { return a.size() == b.size() && CompareAZ(a, b) == 0; }

void TProtocolView::SetColumnFilter(int aColumn, const QStringList &aValues, bool aAllSelected)
{
    if (aColumn < 0)
        throw std::out_of_range("Protocol filter column must be nonnegative.");
    auto it = std::find_if(Filters.begin(), Filters.end(),
                           [aColumn](const TProtocolColumnFilter &f) { return f.Column == aColumn; });
    if (aAllSelected) {
        if (it != Filters.end())
            Filters.erase(it);
        return;
    }
    // stable_sort keeps the given order among values that are equal without case, so the first one
    // given survives: {"b","A","a"} sorts to "A","a","b" and leaves "A","b".
    QStringList values = aValues;
    std::stable_sort(values.begin(), values.end(),
                     [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    QStringList unique;
    for (const QString &v : values)
        if (unique.isEmpty() || QString::compare(unique.last(), v, Qt::CaseInsensitive) != 0)
            unique << v;
    if (it != Filters.end()) {
        it->Values = unique;
        return;
    }
    // Inserting before the first higher column keeps Filters ascending: with filters on 1 and 4, a
    // new filter on 2 goes between them.
    const auto at = std::find_if(Filters.begin(), Filters.end(),
                                 [aColumn](const TProtocolColumnFilter &f) { return f.Column > aColumn; });
    Filters.insert(at, {aColumn, unique});
}

const TProtocolColumnFilter *TProtocolView::FilterOf(int aColumn) const
{
    for (const TProtocolColumnFilter &f : Filters)
        if (f.Column == aColumn)
            return &f;
    return nullptr;
}

bool TProtocolView::RowPasses(const QStringList &aCells) const
{
    for (const TProtocolColumnFilter &f : Filters) {
        // A row too short to have the filtered column fails rather than counting as passing.
        if (f.Column >= aCells.size())
            return false;
        const QString &text = aCells[f.Column];
        if (std::none_of(f.Values.begin(), f.Values.end(), [&](const QString &v) { return gProtocolSameText(v, text); }))
            return false;
    }
    return true;
}

QString TProtocolView::PersistentViewSignature() const
{
    // Each value carries its length, so values that contain ':' cannot run into their neighbours:
    // "a:b" is written as "3:a:b".
    QString s = BoolText(HasSort) + QLatin1Char(':') + QString::number(SortColumn) + QLatin1Char(':') +
                BoolText(Descending);
    for (const TProtocolColumnFilter &f : Filters) {
        s += QLatin1Char(':') + QString::number(f.Column) + QLatin1Char(':') + QString::number(f.Values.size());
        for (const QString &v : f.Values)
            s += QLatin1Char(':') + QString::number(v.size()) + QLatin1Char(':') + v;
    }
    return s;
}

TXlsAutoFilterView TProtocolView::ToSheet() const
{
    TXlsAutoFilterView stored;
    for (const TProtocolColumnFilter &f : Filters) {
        TXlsFilterColumn column;
        column.Column = f.Column;
        for (const QString &v : f.Values)
            column.Values.push_back(v.toStdString());
        stored.Filters.push_back(std::move(column));
    }
    stored.HasSort = HasSort;
    stored.SortColumn = SortColumn;
    stored.Descending = Descending;
    return stored;
}

TProtocolView TProtocolView::FromSheet(const TXlsAutoFilterView &aStored)
{
    TProtocolView view;
    for (const TXlsFilterColumn &f : aStored.Filters) {
        // Negative columns are skipped here, because SetColumnFilter would throw on them.
        if (f.Column < 0)
            continue;
        QStringList values;
        for (const std::string &v : f.Values)
            values << QString::fromStdString(v);
        // aAllSelected is false, so a stored filter with no values becomes a filter that accepts
        // nothing.
        view.SetColumnFilter(f.Column, values, false);
    }
    view.HasSort = aStored.HasSort;
    view.SortColumn = aStored.SortColumn;
    view.Descending = aStored.Descending;
    return view;
}
