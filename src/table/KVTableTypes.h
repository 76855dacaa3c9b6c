#pragma once

#include "platform/grid/KVGridTypes.h"

#include <QString>
#include <array>

// A defined column of a table: its title (a project text), the column field
// that receives the index the title was found at, and whether it is
// mandatory.
struct TColumn {
    QString Name;
    int *Index = nullptr;
    bool Mand = false;
};

// A labelled row: the label in column 0 and the row field that receives its
// row index.
struct TRow {
    QString Name;
    int *Index = nullptr;
};

// Identifier prefixes of rows and of numbered columns; an empty entry ends
// the list.
using TCharRow = std::array<QString, 5>;
using TCharCol = std::array<QString, 5>;

// The kinds of user columns, by the prefix of their title.
enum TUserColKind {
    eucPlain = 0,
    eucComment = 1,  // "#CO_"
    eucDocument = 2, // "#DO_"
    eucName = 3,     // "#NA_"
    eucRole = 4,     // "#RO_"
    eucNameRole = 5, // "#NR_"
    eucDate = 6,     // "#DA_"
    eucDateTime = 7  // "#DT_"
};

// Texts of the lock, active and proof columns.
inline const QString cLockedMark = QStringLiteral("x");
inline const QString cUnlockedMark = QStringLiteral("o");
inline const QString cInactiveMark = QStringLiteral("-");
inline const QString cProofOK = QStringLiteral("OK");
inline const QString cProofNotOK = QStringLiteral("not OK");

// The frame markers: either may open, the next one closes.
inline const QString cFrameMarkerEuro = QStringLiteral("€€€€");
inline const QString cFrameMarkerDollar = QStringLiteral("$$$$");
