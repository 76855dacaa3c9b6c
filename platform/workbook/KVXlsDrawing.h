#pragma once

#include "platform/workbook/KVXlsSheetContent.h"

#include <string>
#include <vector>

class TZipPackage;
struct TXlsLimits;

// The pictures of a sheet's drawing part (DrawingML spreadsheet drawing):
// one- and two-cell anchors holding a picture whose image is embedded in the
// package. Pictures that only link to an outside file and shapes other than
// pictures are left out. A drawing that cannot be read (malformed part, an
// anchor outside the sheet, a reference to a relationship or part that does
// not exist, more pictures than the limits allow) raises EXlsError naming the
// part.
void gXlsReadDrawingPictures(const TZipPackage &aPackage, const std::string &aDrawingPart, const TXlsLimits &aLimits,
                             std::vector<TXlsPicture> &aPictures);
