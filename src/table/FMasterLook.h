// The look of a cell of a new row or column, taken from its neighbour.
#pragma once

#include "platform/grid/KVGridTypes.h"
#include "src/table/FMaster.h"

// aSource's font colour, size, name, alignment, wrap and borders, the font
// style by aStyle, background aColor; no note and no protection flags.
TGridCellLook gNewCellLook(const TGridCellLook &aSource, TStyleColHead aStyle, TColorRef aColor);
