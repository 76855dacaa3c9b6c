#pragma once

#include <string>

// Display text of numeric cells, as a spreadsheet shows them: the cell's
// number format code ("0.00", "#,##0", "yyyy-mm-dd h:mm", "0%", "General"...)
// applied to the stored value. Dates are serial day numbers (1900 system
// unless the workbook says 1904).

// Code of a built-in format id, or "" for an id without a fixed code.
std::string gXlsBuiltinNumberFormat(int aId);
// Built-in id of a code, or -1.
int gXlsBuiltinNumberFormatId(const std::string &aCode);
// The text a spreadsheet displays for aValue under aFormat.
std::string gXlsFormatNumber(double aValue, const std::string &aFormat, bool aDate1904 = false);
// "General": up to eleven characters, switching to scientific notation when needed.
std::string gXlsFormatGeneral(double aValue);
