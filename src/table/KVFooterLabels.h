#pragma once

class TFormKALVORATableAbs;

// The labels of a table's footer rows ("Datum Validierer", "Name Prüfer 1",
// "Unterschrift Validierer", ...) stand in the narrow identifier column.
// Cut off at the column's edge they would all read "Datum" or "Name", and
// nobody could tell whose signature block a row belongs to. So each label
// wraps at its blanks, its row takes the height of the lines, and the column
// is widened, when needed, to the label's longest word. Tables without a
// sum row are left as they are; the cell texts are not touched.
void gFitFooterLabels(TFormKALVORATableAbs &aTable);
