#pragma once

#include <string>

// The 16-bit password verifier of spreadsheet sheet protection (the "password"
// attribute of sheetProtection) that Excel and LibreOffice check: four
// upper-case hex digits. The empty password gives "".
std::string gXlsLegacyPasswordHash(const std::string &aUtf8Password);
