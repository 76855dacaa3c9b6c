#pragma once

// What the user sees of the protocol: column filters (the values each
// filtered column accepts) and the sort. It is kept in the project workbook
// as the protocol sheet's own auto filter.

#include <QString>
#include <QStringList>

#include <vector>

struct TXlsAutoFilterView;

struct TProtocolColumnFilter {
    int Column = 0;
    // Accepted cell values, sorted without regard to case, no duplicates;
    // empty: nothing is accepted.
    QStringList Values;
    bool operator==(const TProtocolColumnFilter &) const = default;
};

struct TProtocolView {
    std::vector<TProtocolColumnFilter> Filters;  // ascending columns, one per column at most
    bool HasSort = false;
    int SortColumn = 0;
    bool Descending = false;
    bool operator==(const TProtocolView &) const = default;

    // Sets the filter of aColumn (or with aAllSelected removes it). Raises
    // std::out_of_range "Protocol filter column must be nonnegative." for a
    // negative column.
    void SetColumnFilter(int aColumn, const QStringList &aValues, bool aAllSelected);
    void RemoveFilters() { Filters.clear(); }
    const TProtocolColumnFilter *FilterOf(int aColumn) const;
    // Whether a row with these cell texts (one per table column) passes every
    // filter: the row has the column and its text is an accepted value
    // (without regard to the case of A-Z).
    bool RowPasses(const QStringList &aCells) const;
    // What makes a changed filter or sort count as a change of the protocol.
    QString PersistentViewSignature() const;

    // The stored form and back (a stored filter on a negative column is
    // dropped; its values are sorted and made unique as SetColumnFilter does).
    TXlsAutoFilterView ToSheet() const;
    static TProtocolView FromSheet(const TXlsAutoFilterView &aStored);
};

// Equality and order of texts as the protocol's filters use them: the case of
// A-Z does not count.
bool gProtocolSameText(const QString &a, const QString &b);
