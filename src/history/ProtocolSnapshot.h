#pragma once

// What the change protocol knows of a table at a checkpoint: its columns and
// rows with the cell values, formats and marks. A copy travels inside every
// table history state, so the protocol can compare the states before and
// after a step.
//
// Rows are immutable and shared: a capture takes over the rows of the
// previous snapshot whose grid rows did not change since (their content
// stamp is the same), so that a one-cell edit builds, compares and counts a
// single row however large the table is.

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>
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
using TProtocolRowPtr = std::shared_ptr<const TProtocolRow>;

struct TProtocolSnapshot {
    QString TableName;
    std::vector<TProtocolColumn> Columns;
    std::vector<TProtocolRowPtr> Rows;
    // Beside each row: the grid row's content stamp when it was read and
    // whether this snapshot built the row (false: taken over from the
    // previous snapshot, which counts its bytes).
    std::vector<std::uint64_t> RowStamps;
    std::vector<bool> OwnRows;
    // What the rows were read under (the grid columns listed, the grid's
    // default font, the sum row): rows are taken over only under the same.
    QString Layout;

    bool IsEmpty() const { return TableName.isEmpty() && Columns.empty() && Rows.empty(); }
    // Memory the snapshot added when it was captured: rows taken over from
    // the previous snapshot are counted there, so a chain of snapshots counts
    // each row once.
    qint64 ByteCount() const;
    // Bytes of one row by the protocol's measure.
    static qint64 RowByteCount(const TProtocolRow &aRow);
};
