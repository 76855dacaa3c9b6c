#pragma once

// The change protocol's records and how two snapshots of one table are
// compared into the changes a step made: columns and rows that came or went,
// column looks and mandatory marks, and every cell whose value, colour or
// font changed.

#include "src/history/ProtocolSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

enum TProtocolChangeKind { CellValue = 0, CellMark = 1, RowStructure = 2, ColumnStructure = 3, ColumnRequirement = 4,
                           CellFormat = 5 };

struct TProtocolChange {
    TProtocolChangeKind Kind = CellValue;
    QString TableName;
    QString Row;
    QString ColumnName;
    QString OldValue;
    QString NewValue;
    bool operator==(const TProtocolChange &) const = default;
};

struct TProtocolEntry {
    int Number = 0;
    QDateTime Timestamp;
    QString UserName;
    TProtocolChange Change;
    bool Highlight = false;
};

// Keys that tell equal captions apart: the base, the character with code 1
// and how often the same base came before (0 for the first).
class TProtocolKeyCounter {
public:
    QString Next(const QString &aBase);

private:
    QHash<QString, int> FSeen;
};

// The changes from aBefore to aAfter (two snapshots of the same table), in
// the protocol's order: new and removed columns, new and removed rows,
// changed column looks, then the cells of the rows both have. Rows both
// snapshots share (the same row object) under the same columns are not
// looked into.
std::vector<TProtocolChange> gCompareProtocolSnapshots(const TProtocolSnapshot &aBefore,
                                                       const TProtocolSnapshot &aAfter);

// The caption, then a line "caption: value" per column with a value (lines
// separated by CR LF).
QString gProtocolRowText(const TProtocolRow &aRow, const std::vector<TProtocolColumn> &aColumns);

// An RGB integer (lowest byte red) as the protocol writes it: 8 upper-case
// hexadecimal digits.
QString gProtocolMarkText(int aMark);
