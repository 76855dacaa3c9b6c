#pragma once

#include "platform/workbook/KVXlsSheetContent.h"

#include <string>
#include <vector>

struct TXlsLimits;

// Cell comments: the comments part holds author and text; the legacy (VML)
// drawing beside it is what spreadsheet programs use to show the notes.

void gXlsReadComments(const std::string &aXml, const std::string &aPartName, const TXlsLimits &aLimits,
                      std::vector<TXlsComment> &aComments);
std::string gXlsWriteComments(const std::vector<TXlsComment> &aComments);
// aBlock numbers the drawing's shapes apart from other sheets' (1, 2, ...).
std::string gXlsWriteCommentsVml(const std::vector<TXlsComment> &aComments, int aBlock);
