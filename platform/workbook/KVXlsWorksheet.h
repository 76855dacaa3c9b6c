#pragma once

#include "platform/workbook/KVXlsSheetContent.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

class TXlsStyles;

// Reading a worksheet part into TXlsSheetContent and writing it back.
// Writing keeps every element of the part that the content does not describe
// (views, print settings, page setup, drawings, protection, ...).

struct TXlsSheetReadContext {
    const TXlsStyles *Styles = nullptr;
    const std::vector<std::string> *SharedStrings = nullptr;
    bool Date1904 = false;
    std::string PartName;
};

// Cells, rows, columns, merged ranges and hyperlink texts of the worksheet
// element aDoc. Throws EXlsError for references that cannot be resolved.
void gXlsReadWorksheet(const pugi::xml_document &aDoc, const TXlsSheetReadContext &aContext,
                       TXlsSheetContent &aContent);

// Removes from aShell what gXlsWriteWorksheet regenerates.
void gXlsStripWorksheet(pugi::xml_document &aShell);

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
