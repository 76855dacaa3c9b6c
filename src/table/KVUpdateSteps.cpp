/*
 * Holds the fixed list of worksheet update steps and one step that is carried out directly on a
 * grid. gUpdateSteps returns a static table in which each row gives the number, the version, the
 * worksheet, the kind and the texts A to E, which each kind uses as its enum comment describes.
 * gInsertShortNameColumn works on a grid store: it finds the title row between the frame markers
 * of the identifier column and inserts a formatted empty column right of the SFK column.
 */
#include "src/table/KVUpdateSteps.h"

#include "platform/grid/TKVGridStore.h"
#include "src/table/KVTableTypes.h"

const std::vector<TKVUpdateStep> &gUpdateSteps()
{
    // Later steps build on earlier ones in this list: step 13 inserts right of "_Neuer_Wert", the
    // title step 12 gives, and step 18 splits the column that step 17 titled "_SF-Nr".
    static const std::vector<TKVUpdateStep> steps{
        {1, "0.6.9.57", "A2.4 IO list", eukInsertColLeft, "_Sperre", "", "_Aktiv", "", ""},
        {2, "0.6.13.68", "A1 Safety functions", eukInsertColRight, "_Nr", "", "_SFK", "", ""},
        {3, "0.6.13.68", "B4 Matrix C+E", eukInsertColRight, "_SF_(Prio)", "", "_SFK", "", ""},
        {4, "0.7.1.2", "Projekt", eukInsertRowBelow, "", "P8", "", "P9", ""},
        {5, "0.7.1.2", "Projekt", eukInsertRowBelow, "", "P9", "", "P10", ""},
        {6, "0.7.1.2", "Projekt", eukSetCell, "_Bezeichnung", "P9", "", "", "Auftraggeber:"},
        {7, "0.7.1.2", "Projekt", eukSetCell, "_Bezeichnung", "P10", "", "", "Auftragnehmer:"},
        {8, "0.7.2.3", "A1 Safety functions", eukInsertColLeft, "_Sperre", "", "_Aktiv", "", ""},
        {9, "0.7.2.3", "B3 Module architecture", eukInsertColLeft, "_Sperre", "", "_Aktiv", "", ""},
        {10, "0.7.2.3", "Changes", eukInsertColRight, "_Referenz", "", "_Alter_Wert", "", ""},
        {11, "0.7.2.3", "Changes", eukInsertColRight, "_Referenz", "", "_Neuer_Wert", "", ""},
        {12, "0.7.2.3", "Protocol", eukRenameCol, "_Wert", "", "_Neuer_Wert", "", ""},
        {13, "0.7.2.3", "Protocol", eukInsertColRight, "_Neuer_Wert", "", "_Alter_Wert", "", ""},
        {14, "0.7.2.3", "A2.4 IO list", eukInsertColRight, "_Adresse", "", "_Datentyp", "", ""},
        {15, "0.7.2.3", "A4 Requirements", eukInsertColRight, "_PLr", "", "_Erfüllung", "", ""},
        {16, "0.7.2.3", "B4 Matrix C+E", eukInsertColRight, "_SFK", "", "_Prio", "", ""},
        {17, "0.7.2.3", "B4 Matrix C+E", eukRenameCol, "_SF_(Prio)", "", "_SF-Nr", "", ""},
        {18, "0.7.2.3", "B4 Matrix C+E", eukSplitNrPrio, "_SF-Nr", "", "_Prio", "", ""},
        {19, "0.8.0.4", "Person", eukInsertColRight, "_Telefon", "", "_Raum", "", ""},
        {20, "0.8.0.4", "Person", eukInsertColRight, "_Telefon", "", "_E-Mail", "", ""},
        {21, "0.8.0.4", "Person", eukInsertColRight, "_Rolle", "", "_Passwort", "", ""},
        {22, "0.8.0.4", "Person", eukStartUserManagement, "_Rolle", "_Passwort", "_Name", "_Firma", ""},
        {23, "0.8.0.4", "Person", eukProtectSheet, "_Passwort", "", "", "", ""},
        {24, "0.8.0.4", "B4 Matrix C+E", eukSwitchOnToOff, "", "", "", "", ""},
        {25, "0.8.0.4", "B3 Module architecture", eukRenameCol, "_Ausgänge", "", "_Ausgang", "", ""},
        {26, "0.9.0.5", "A2.4 IO list", eukInsertColLeft, "_Aktiv", "", "_Aktiv_in_C+E", "", ""},
        {27, "0.9.0.5", "A2.4 IO list", eukInsertColRight, "_Datentyp", "", "_Modul", "", ""},
        {28, "0.9.0.5", "Person", eukInsertColRight, "_Passwort", "", "_Sicherheitsfrage", "", ""},
        {29, "0.9.0.5", "Person", eukInsertColRight, "_Sicherheitsfrage", "", "_Sicherheitsantwort", "", ""},
        {30, "1.2.3.12", "Projekt", eukInsertRowBelow, "", "_Nr", "", "P0", ""},
        {31, "1.2.3.12", "Projekt", eukSetCell, "_Bezeichnung", "P0", "", "", "Projektdateisprache:"},
        {32, "1.2.3.12", "Projekt", eukSetCell, "_Text", "P0", "", "", "DE"},
    };
    return steps;
}

bool gInsertShortNameColumn(TKVGridStore &aGrid, int aIdCol, const QString &aSFKTitle, const QString &aNameTitle,
                            const QString &aShortTitle)
{
    // A column outside the grid returns false before any scan.
    if (aIdCol < 0 || aIdCol >= aGrid.AllColCount())
        return false;
    int start = -1, end = -1;
    // The first marker found sets start and the second sets end, whichever of the two markers each
    // is, and the loop stops once end is set; markers at rows 3 and 20 give title row 4.
    for (int r = 0; r < aGrid.AllRowCount() && end < 0; ++r) {
        const QString id = aGrid.GetCellsEx(aIdCol, r);
        if (id == cFrameMarkerEuro || id == cFrameMarkerDollar)
            (start < 0 ? start : end) = r;
    }
    const int titleRow = start + 1;
    // The title row must lie before the end marker, so adjacent markers at rows 3 and 4 return
    // false.
    if (start < 0 || end < 0 || titleRow >= end)
        return false;
    int sfk = -1, name = -1, sfkCount = 0, nameCount = 0;
    // Every column of the title row is checked, and both sides are trimmed so that surrounding
    // spaces do not block a match; an existing short title returns false at once, so a second call
    // changes nothing.
    for (int c = 0; c < aGrid.AllColCount(); ++c) {
        const QString title = aGrid.GetCellsEx(c, titleRow).trimmed();
        if (title == aShortTitle.trimmed())
            return false;
        if (title == aSFKTitle.trimmed()) {
            sfk = c;
            ++sfkCount;
        } else if (title == aNameTitle.trimmed()) {
            name = c;
            ++nameCount;
        }
    }
    // Needs exactly one SFK and one name title, with SFK to the left; SFK at column 2 and name at
    // 5 inserts at 3 and moves the name to 6.
    if (sfkCount != 1 || nameCount != 1 || sfk > name)
        return false;
    const int at = sfk + 1;
    aGrid.InsertCols(at, 1);
    // SFK stays at its index because the insertion is to its right, so its width and each row's
    // look can be copied from there; the cells are then explicitly emptied.
    aGrid.SetColWidths(at, aGrid.ColWidths(sfk));
    for (int r = 0; r < aGrid.AllRowCount(); ++r) {
        aGrid.SetCellLook(at, r, aGrid.CellLook(sfk, r));
        aGrid.SetCellsEx(at, r, QString());
    }
    aGrid.SetCellsEx(at, titleRow, aShortTitle);
    // Only the underline bit is cleared and the other styles copied from SFK's title are kept, so
    // the new title is not shown like a mandatory one.
    aGrid.SetFontStyles(at, titleRow, TGridFontStyles(aGrid.FontStyles(at, titleRow) & ~efsUnderline));
    return true;
}
