/*
 * Builds a new cell look from a source look: font colour, name and size, alignment, wrapping,
 * rotation and borders are copied, the background becomes the given colour, and the font style is
 * kept for eschInherit or replaced by the one aStyle names.
 */
#include "src/table/FMasterLook.h"

TGridCellLook gNewCellLook(const TGridCellLook &aSource, TStyleColHead aStyle, TColorRef aColor)
{
    TGridCellLook look;
    look.FFontColor = aSource.FFontColor;
    look.FFontName = aSource.FFontName;
    look.FFontSize = aSource.FFontSize;
    look.FHAlign = aSource.FHAlign;
    look.FVAlign = aSource.FVAlign;
    look.FWordWrap = aSource.FWordWrap;
    look.FRotation = aSource.FRotation;
    look.FBorders = aSource.FBorders;
    look.FColor = aColor;
    switch (aStyle) {
    case eschInherit:
        look.FFontStyle = aSource.FFontStyle;
        break;
    case eschNone:
        look.FFontStyle = 0;
        break;
    case eschUnderline:
        look.FFontStyle = efsUnderline;
        break;
    case eschBold:
        look.FFontStyle = efsBold;
        break;
    case eschBoldUnderline:
        look.FFontStyle = TGridFontStyles(efsBold | efsUnderline);
        break;
    }
    return look;
}
