// Moving a row or a column of a table by drag and drop: the answer to "may
// this row/column go there?", and the texts that tell the user why not.
#pragma once

#include "platform/grid/TKVGridReorderFeedback.h"

#include <QString>

#include <functional>

enum class TReorderReason {
    None,
    InvalidPosition,
    ReadOnlyProject,
    LoginRequired,
    PermissionDenied,
    FixedColumn,
    UnsupportedTable,
    FilteredView,
    HiddenColumn,
    GroupBoundary,
    MergedHeading,
    FixedRow,
    GroupHeading,
    RowBoundary,
    DifferentTable
};

// Whether a move is allowed, and where the moved row/column ends up
// (FinalIndex, -1 when refused). Indices are the table's (virtual) ones.
struct TReorderDecision {
    bool Allowed = false;
    int SourceIndex = -1;
    int InsertBefore = -1;
    int FinalIndex = -1;
    TReorderReason Reason = TReorderReason::InvalidPosition;
};

// The GUI language section and key of a reason ("ReorderGroupBoundary"), and
// its text when the GUI language has none.
inline const QString cReorderTextSection = QStringLiteral("TFormKALVORATableAbs");
QString gReorderReasonKey(TReorderReason aReason);
QString gReorderReasonDefaultText(TReorderReason aReason);
// The text shown: the GUI language's entry when it has one, else the
// default text.
QString gReorderReasonText(TReorderReason aReason);
// Set by whoever holds the loaded GUI language: the value of a key in a
// section, empty when there is none.
extern std::function<QString(const QString &aSection, const QString &aKey)> gOnGuiLanguageText;
