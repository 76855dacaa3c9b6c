/*
 * Compares two snapshots of one table into a list of protocol changes and formats the texts the
 * protocol shows. Columns are matched by key through hash indexes. Rows are matched by position
 * when both lists carry the same keys in the same order, and by key otherwise. Cells are found
 * through a map from each after column to its before column. A shared row object under unchanged
 * columns is skipped, so comparing a large table with few edits stays cheap. ByteCount estimates a
 * snapshot's memory and counts row contents only where the snapshot owns them.
 */
#include "src/history/ProjectChangeProtocol.h"

namespace {

QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

// Position of each key in a list (keys are unique within a snapshot).
template <class T, class K>
QHash<QString, int> IndexByKey(const std::vector<T> &aItems, K aKey)
{
    // With a duplicate key, the later position overwrites the earlier one.
    QHash<QString, int> index;
    index.reserve(int(aItems.size()));
    for (int i = 0; i < int(aItems.size()); ++i)
        index.insert(aKey(aItems[std::size_t(i)]), i);
    return index;
}

const QString &ColumnKey(const TProtocolColumn &aColumn) { return aColumn.Key; }
const QString &RowKey(const TProtocolRowPtr &aRow) { return aRow->Key; }

TProtocolChange Change(TProtocolChangeKind aKind, const QString &aTable, const QString &aRow, const QString &aColumn,
                       const QString &aOld, const QString &aNew)
{
    return {aKind, aTable, aRow, aColumn, aOld, aNew};
}

bool SameColumns(const std::vector<TProtocolColumn> &a, const std::vector<TProtocolColumn> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Key != b[i].Key)
            return false;
    return true;
}

} // namespace

qint64 TProtocolSnapshot::RowByteCount(const TProtocolRow &aRow)
{
    // 12 bytes per row and per cell plus 2 per UTF-16 character. A row with key "A1", caption
    // "Pump" and one cell "5" with no font format counts 12+12 for the row and 12+2 for the cell,
    // 38 in all.
    qint64 n = 12 + 2 * qint64(aRow.Key.size() + aRow.Caption.size());
    for (const TProtocolCell &c : aRow.Cells)
        n += 12 + 2 * qint64(c.Value.size() + c.FontFormat.size());
    return n;
}

qint64 TProtocolSnapshot::ByteCount() const
{
    qint64 n = 2 * qint64(TableName.size());
    for (const TProtocolColumn &c : Columns)
        n += 20 + 2 * qint64(c.Key.size() + c.Caption.size() + c.FontFormat.size());
    // The row list itself is this snapshot's, shared rows or not.
    n += qint64(Rows.size()) * qint64(sizeof(TProtocolRowPtr) + sizeof(std::uint64_t));
    // A row past the end of OwnRows counts as the snapshot's own. A false entry marks a row shared
    // with another snapshot, and its contents are not counted here.
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (i >= OwnRows.size() || OwnRows[i])
            n += RowByteCount(*Rows[i]);
    return n;
}

QString TProtocolKeyCounter::Next(const QString &aBase)
{
    // The first use of a base creates its counter at 0. Calling Next("Pump") twice gives "Pump",
    // code 1, "0", then "Pump", code 1, "1".
    int &seen = FSeen[aBase];
    const QString key = aBase + QChar(1) + QString::number(seen);
    ++seen;
    return key;
}

QString gProtocolMarkText(int aMark)
{
    // The cast to quint32 makes negatives print as their 32-bit pattern: 255 gives "000000FF" and
    // -1 gives "FFFFFFFF".
    return QStringLiteral("%1").arg(quint32(aMark), 8, 16, QLatin1Char('0')).toUpper();
}

QString gProtocolRowText(const TProtocolRow &aRow, const std::vector<TProtocolColumn> &aColumns)
{
    QString text = aRow.Caption;
    // Only as many cells as both the row and the column list have are looked at.
    for (std::size_t c = 0; c < aColumns.size() && c < aRow.Cells.size(); ++c)
        if (!aRow.Cells[c].Value.isEmpty())
            text += QStringLiteral("\r\n") + aColumns[c].Caption + QStringLiteral(": ") + aRow.Cells[c].Value;
    return text;
}

std::vector<TProtocolChange> gCompareProtocolSnapshots(const TProtocolSnapshot &aBefore,
                                                       const TProtocolSnapshot &aAfter)
{
    std::vector<TProtocolChange> changes;
    const QString &table = aAfter.TableName;
    const QHash<QString, int> beforeCols = IndexByKey(aBefore.Columns, ColumnKey);
    const QHash<QString, int> afterCols = IndexByKey(aAfter.Columns, ColumnKey);
    // Rows in the same order under the same keys (an edit that moved no row)
    // are paired by position; only otherwise are they looked up by key.
    bool aligned = aBefore.Rows.size() == aAfter.Rows.size();
    // The same row object or the same key at every position counts as aligned.
    for (std::size_t i = 0; aligned && i < aAfter.Rows.size(); ++i)
        aligned = aBefore.Rows[i] == aAfter.Rows[i] || aBefore.Rows[i]->Key == aAfter.Rows[i]->Key;
    QHash<QString, int> beforeRows, afterRows;
    // The key hashes are built only when rows have to be found by key.
    if (!aligned) {
        beforeRows = IndexByKey(aBefore.Rows, RowKey);
        afterRows = IndexByKey(aAfter.Rows, RowKey);
    }

    // Added columns come before removed ones, and both carry the caption as their new or old value
    // with an empty row.
    for (const TProtocolColumn &c : aAfter.Columns)
        if (!beforeCols.contains(c.Key))
            changes.push_back(Change(ColumnStructure, table, QString(), c.Caption, QString(), c.Caption));
    for (const TProtocolColumn &c : aBefore.Columns)
        if (!afterCols.contains(c.Key))
            changes.push_back(Change(ColumnStructure, table, QString(), c.Caption, c.Caption, QString()));
    // Aligned rows share every key, so no row came or went and only the unaligned case can report
    // row structure.
    if (!aligned) {
        for (const TProtocolRowPtr &r : aAfter.Rows)
            if (!beforeRows.contains(r->Key))
                changes.push_back(Change(RowStructure, table, r->Caption, QString(), QString(),
                                         gProtocolRowText(*r, aAfter.Columns)));
        for (const TProtocolRowPtr &r : aBefore.Rows)
            if (!afterRows.contains(r->Key))
                changes.push_back(Change(RowStructure, table, r->Caption, QString(),
                                         gProtocolRowText(*r, aBefore.Columns), QString()));
    }

    // Column looks and mandatory marks are compared only for columns both snapshots have, and are
    // reported with an empty row.
    for (const TProtocolColumn &c : aAfter.Columns) {
        const auto b = beforeCols.constFind(c.Key);
        if (b == beforeCols.constEnd())
            continue;
        const TProtocolColumn &old = aBefore.Columns[std::size_t(*b)];
        if (old.FontFormat != c.FontFormat)
            changes.push_back(Change(CellFormat, table, QString(), c.Caption, old.FontFormat, c.FontFormat));
        if (old.Mark != c.Mark)
            changes.push_back(Change(CellMark, table, QString(), c.Caption, gProtocolMarkText(old.Mark),
                                     gProtocolMarkText(c.Mark)));
        if (old.Mandatory != c.Mandatory)
            changes.push_back(Change(ColumnRequirement, table, QString(), c.Caption, BoolText(old.Mandatory),
                                     BoolText(c.Mandatory)));
    }

    // Where each after column finds its before cell (-1: a new column), and
    // the before columns that are gone.
    std::vector<int> beforeOf(aAfter.Columns.size(), -1);
    for (std::size_t c = 0; c < aAfter.Columns.size(); ++c)
        beforeOf[c] = beforeCols.value(aAfter.Columns[c].Key, -1);
    std::vector<int> goneCols;
    for (std::size_t c = 0; c < aBefore.Columns.size(); ++c)
        if (!afterCols.contains(aBefore.Columns[c].Key))
            goneCols.push_back(int(c));
    // True only when both have the same keys in the same order; only then does a shared row object
    // prove that no cell moved.
    const bool sameColumns = SameColumns(aBefore.Columns, aAfter.Columns);

    for (std::size_t i = 0; i < aAfter.Rows.size(); ++i) {
        const TProtocolRowPtr &afterRow = aAfter.Rows[i];
        int at = int(i);
        // Unaligned rows without a before row were reported as new and get no cell changes.
        if (!aligned) {
            const auto b = beforeRows.constFind(afterRow->Key);
            if (b == beforeRows.constEnd())
                continue;
            at = *b;
        }
        const TProtocolRow &before = *aBefore.Rows[std::size_t(at)];
        const TProtocolRow &after = *afterRow;
        if (sameColumns && &before == &after)
            continue;  // the row object is shared: nothing in it changed
        for (std::size_t c = 0; c < aAfter.Columns.size() && c < after.Cells.size(); ++c) {
            const TProtocolCell &now = after.Cells[c];
            TProtocolCell was;
            // A before cell that is missing, in a new column or past a shorter before row, is
            // taken as an empty value with the current format and mark, so only a non-empty value
            // is reported.
            if (beforeOf[c] >= 0 && std::size_t(beforeOf[c]) < before.Cells.size())
                was = before.Cells[std::size_t(beforeOf[c])];
            else
                was = {QString(), now.FontFormat, now.Mark};  // a new column reports values only
            const QString &column = aAfter.Columns[c].Caption;
            if (was.Value != now.Value)
                changes.push_back(Change(CellValue, table, after.Caption, column, was.Value, now.Value));
            if (was.Mark != now.Mark)
                changes.push_back(Change(CellMark, table, after.Caption, column, gProtocolMarkText(was.Mark),
                                         gProtocolMarkText(now.Mark)));
            if (was.FontFormat != now.FontFormat)
                changes.push_back(Change(CellFormat, table, after.Caption, column, was.FontFormat, now.FontFormat));
        }
        // A value in a removed column is reported as cleared, under the row's before caption, for
        // each row both snapshots have.
        for (int c : goneCols)
            if (std::size_t(c) < before.Cells.size() && !before.Cells[std::size_t(c)].Value.isEmpty())
                changes.push_back(Change(CellValue, table, before.Caption, aBefore.Columns[std::size_t(c)].Caption,
                                         before.Cells[std::size_t(c)].Value, QString()));
    }
    return changes;
}
