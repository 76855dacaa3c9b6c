#pragma once

// What the change protocol knows of a table at a checkpoint: its columns and
// rows with the cell values, formats and marks. A copy travels inside every
// table history state, so the protocol can compare the states before and
// after a step.

#include <QString>
#include <QtGlobal>

#include <vector>

struct TProtocolColumn {
    QString Key;
    QString Caption;
    bool Mandatory = false;
    QString FontFormat;
    int Mark = 0;
    bool operator==(const TProtocolColumn &) const = default;
};

struct TProtocolCell {
    QString Value;
    QString FontFormat;
    int Mark = 0;
    bool operator==(const TProtocolCell &) const = default;
};

struct TProtocolRow {
    QString Key;
    QString Caption;
    std::vector<TProtocolCell> Cells;
    bool operator==(const TProtocolRow &) const = default;
};

struct TProtocolSnapshot {
    QString TableName;
    std::vector<TProtocolColumn> Columns;
    std::vector<TProtocolRow> Rows;
    bool operator==(const TProtocolSnapshot &) const = default;

    bool IsEmpty() const { return TableName.isEmpty() && Columns.empty() && Rows.empty(); }
    // Memory held, for the history's limits.
    qint64 ByteCount() const
    {
        auto text = [](const QString &s) { return qint64(s.size()) * 2; };
        qint64 n = qint64(sizeof(TProtocolSnapshot)) + text(TableName);
        for (const TProtocolColumn &c : Columns)
            n += qint64(sizeof(c)) + text(c.Key) + text(c.Caption) + text(c.FontFormat);
        for (const TProtocolRow &r : Rows) {
            n += qint64(sizeof(r)) + text(r.Key) + text(r.Caption);
            for (const TProtocolCell &c : r.Cells)
                n += qint64(sizeof(c)) + text(c.Value) + text(c.FontFormat);
        }
        return n;
    }
};
