/*
 * Builds a small master table entirely in code, so tests can drive table behaviour without a
 * workbook. The constructor declares the column titles, which of them ends the data area, the row
 * prefix and the enabled grid events. SetSheet loads raw rows into the grid in real coordinates,
 * SheetRow reads one back, and gProbeSheet assembles the usual layout around given data rows.
 * Tests call SetSheet before OpenTable, because opening scans the grid contents. RefreshActions
 * lets a test switch extra commands on after the base class has decided.
 */
#include "tests/table/KVProbeTable.h"

#include <QAction>

#include "platform/grid/TKVGridStore.h"

TfrmProbeTable::TfrmProbeTable(TQELAdvTabSheet *aSheet, QWidget *aPanel) : TfrmMasterTable(nullptr, aSheet, aPanel)
{
    // Each entry pairs a title searched in the title row with the field that receives its found
    // column index; the flag is true only for Nr and Bezeichnung, the two titles the frame tests
    // expect underlined as mandatory.
    FColumnArr = {
        {QStringLiteral("Nr"), &FColNr, true},
        {QStringLiteral("Bezeichnung"), &FColName, true},
        {QStringLiteral("Sperre"), &FColLock, false},
        {QStringLiteral("Verifikation"), &FColVeri, false},
        {QStringLiteral("Kommentar"), &FColComment, false},
        {QStringLiteral("Kommentar Prüfer"), &FColCommentTester, false},
    };
    // Index into FColumnArr of the last data-area entry (Bezeichnung); the frame tests expect a
    // value of 0 to be refused.
    FColumnArrLastXIndex = 1;
    // Data rows are identified by an "R" prefix in the number column; the identifier check refuses
    // e.g. "Q2" and "R0".
    FCharRow = {QStringLiteral("R")};
    // Offsets relative to the title row: title at 0, first data row at 1; a test that raises
    // FRowFirstX to 2 turns the row in between into an extra header row.
    FRowTitle = 0;
    FRowFirstX = 1;
    FHasLock = true;
    FHasVeri = true;
    FCanGetEditorType = FCanGetEditorProp = FCanKeyDown = FCanCellsChanged = true;
    FCanUndo = FCanRedo = FCanDblClickCell = FCanMouseUp = true;
    ConnectGridEvents();
}

void TfrmProbeTable::SetSheet(const std::vector<QStringList> &aRows)
{
    // The grid gets the width of the longest row, at least one column, and at least one row even
    // for an empty list; gProbeSheet rows are six wide, so its sheets give six columns, and cells
    // beyond a shorter row are not written.
    int cols = 1;
    for (const QStringList &r : aRows)
        cols = std::max(cols, int(r.size()));
    Grid().SetAllColCount(cols);
    Grid().SetAllRowCount(std::max<int>(1, int(aRows.size())));
    for (int r = 0; r < int(aRows.size()); ++r)
        for (int c = 0; c < int(aRows[r].size()); ++c)
            Grid().SetCellsEx(c, r, aRows[r][c]);
}

QStringList TfrmProbeTable::SheetRow(int aRealRow) const
{
    QStringList row;
    // Reads every grid column, so the list always has AllColCount entries, trailing empty cells
    // included.
    for (int c = 0; c < Grid().AllColCount(); ++c)
        row << Grid().GetCellsEx(c, aRealRow);
    return row;
}

std::vector<QStringList> gProbeSheet(const std::vector<QStringList> &aDataRows, const QString &aOpen,
                                     const QString &aClose)
{
    // Fixed prefix of a free-text row, the start marker row and the title row in the constructor's
    // column order; with two data rows the result has 3 + 2 + 1 = 6 rows, the end marker last.
    std::vector<QStringList> rows{
        {QStringLiteral("Maßnahmen gegen Fehler im Anwenderprogramm"), "", "", "", "", ""},
        {aOpen, "", "", "", "", ""},
        {"Nr", "Bezeichnung", "Sperre", "Verifikation", "Kommentar", "Kommentar Prüfer"},
    };
    rows.insert(rows.end(), aDataRows.begin(), aDataRows.end());
    rows.push_back({aClose, "", "", "", "", ""});
    return rows;
}

void TfrmProbeTable::RefreshActions()
{
    // The base enables its commands first; then each named command is switched on, and names
    // without an action are skipped.
    TfrmMasterTable::RefreshActions();
    for (const QString &name : FExtraCommands)
        if (QAction *a = Action(name))
            a->setEnabled(true);
}
