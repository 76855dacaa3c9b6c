#pragma once

#include <QString>

// The proof summaries other tables show: the text of a table's sum-row cell
// in its verification or validation column. A table reads another table's
// summary only through here, by the other table's window class, so a summary
// of a table that has no window yet (or is not open) is simply empty.
enum TKVProofKind { epkVerification, epkValidation };

// The summary of the open project's table of window class aWindowClass
// ("TfrmMeasures"); empty while the project has no such table or the table
// has no sum row or no such column.
QString gTableSummary(const char *aWindowClass, TKVProofKind aKind);
