#pragma once

#include "platform/workbook/KVXlsSheetContent.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

class TXlsStyles;
struct TXlsLimits;

// Reading a worksheet part into TXlsSheetContent and writing it back.
// Writing keeps every element of the part that the content does not describe
// (views, print settings, page setup, drawings, protection, ...).

struct TXlsSheetReadContext {
    const TXlsStyles *Styles = nullptr;
    const std::vector<std::string> *SharedStrings = nullptr;
    bool Date1904 = false;
    std::string PartName;
    int MaxXmlDepth = 256;
    // Cells (with those hyperlinks add) the sheet may hold; more raise
    // EXlsLimitError naming the part.
    long long MaxCells = 20'000'000;
};

// Cells, rows, columns, merged ranges and hyperlink texts of the worksheet
// part aXml, read as a stream (the part never becomes a document tree).
// Throws EXlsError for damaged XML, rows out of order, references outside a
// sheet and references that cannot be resolved.
void gXlsReadWorksheet(std::string_view aXml, const TXlsSheetReadContext &aContext, TXlsSheetContent &aContent);

// The worksheet part aXml without what gXlsWriteWorksheet regenerates
// (dimension, columns, cell data, merged ranges, hyperlinks, comment drawing),
// as a document tree.
void gXlsLoadWorksheetShell(pugi::xml_document &aShell, const std::string &aXml, const std::string &aPartName,
                            const TXlsLimits &aLimits);

// Whether the worksheet part aXml carries an active sheet protection.
bool gXlsWorksheetProtected(const std::string &aXml, const std::string &aPartName, const TXlsLimits &aLimits);

// The worksheet part: aShell (a stripped worksheet) with the content's
// dimension, columns, cell data, merged ranges and, when aLegacyDrawingRid is
// not empty, the reference to the comments' drawing. Every cell text is
// written as a string.
std::string gXlsWriteWorksheet(pugi::xml_document &aShell, const TXlsSheetContent &aContent,
                               TXlsStyles &aStyles, const std::string &aLegacyDrawingRid);

// The child of the worksheet element named aLocal, created at its place in
// the schema order when missing.
pugi::xml_node gXlsWorksheetChild(pugi::xml_node aRoot, const char *aLocal);

// An empty worksheet part.
extern const char *const cXlsEmptyWorksheet;
