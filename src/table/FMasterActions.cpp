// Which context-menu commands a table offers for the cell under the pointer,
// and what the shared commands do.
#include "src/table/FMaster.h"

#include "platform/grid/TKVGridStore.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

#include <QAction>

// Verbose calls test the right through gCheckRight, silent ones through gHasRight; the selection
// commands test with gCheckRight themselves and then pass evSilent down.
bool TfrmMasterTable::RightFor(int aRight, TVerboseModus aVerbose)
{
    return aVerbose == evVerbose ? gCheckRight(aRight) : gHasRight(aRight);
}

// FGridCoord holds the real grid coordinates of the cell the menu was opened on; the commands
// below convert it here because the Do... methods take virtual coordinates.
TGridCoord TfrmMasterTable::MenuCell() const { return ConvertRealToVirt(FGridCoord.X, FGridCoord.Y); }

void TfrmMasterTable::RefreshActions()
{
    // The three user-column captions are reloaded before the bounds check, so they are set even
    // when the pointer lies outside the table.
    if (QAction *a = Action(QStringLiteral("actAddUserColumn")))
        a->setText(gLoadMessage(7430, 30000));
    if (QAction *a = Action(QStringLiteral("actEditUserColumn")))
        a->setText(gLoadMessage(7445, 30000));
    if (QAction *a = Action(QStringLiteral("actDeleteUserColumn")))
        a->setText(gLoadMessage(7448, 30000));

    const TGridCoord cell = MenuCell();
    const int col = cell.X, row = cell.Y;
    // Outside the grid's columns or rows the method returns without touching any enabled state, so
    // each action keeps what the last call gave it.
    if (RealCol(col) < 0 || RealRow(row) < 0 || RealCol(col) >= MyGridAllColCount() ||
        RealRow(row) >= MyGridAllRowCount())
        return;
    // Names that Action does not find are skipped, so a menu lacking one of these actions is left
    // alone.
    auto enable = [this](const char *aName, bool aOn) {
        if (QAction *a = Action(QString::fromLatin1(aName)))
            a->setEnabled(aOn);
    };

    enable("actAddUserColumn", CanAddUserColumnAt(col, row));
    enable("actEditUserColumn", CanEditUserColumnAt(col, row));
    enable("actDeleteUserColumn", CanDeleteUserColumnAt(col, row));

    // Marks: right 6, an unlocked row (or marks may change in locked ones).
    const bool marks = gHasRight(6) && CanChangeMarks(row);
    // Setting or resetting a single mark also asks the cell itself; the selection, column and row
    // variants need only the marks right and the row.
    enable("actSetMark", marks && CanSetMarkCell(col, row));
    enable("actSetMarkSelection", marks);
    enable("actDeleteMark", marks && CanResetMarkCell(col, row));
    enable("actDeleteMarkColumn", marks);
    enable("actDeleteMarkRow", marks);
    enable("actDeleteMarkSelection", marks);

    const bool noFilter = !Grid().FilterActive();
    const bool dataRow = IsRowX(row);
    const bool protectedRow = dataRow && IsRowProtectedNow(row);
    // Inserting needs right 1, a data row and no active filter; a row below also needs the pointer
    // in an X column, while a comment row above does not.
    const bool insert = gHasRight(1) && dataRow && noFilter;
    enable("actInsertRowBelow", insert && IsColX(col));
    enable("actInsertMultipleRowBelow", insert && IsColX(col));
    enable("actInsertCommentRowAbove", insert);
    // Duplicating also needs a row with an identifier (IsANr).
    enable("actDuplicateRowAppend", insert && IsANr(row));
    // Deleting needs right 0 instead, and is refused for locked rows and rows protected at this
    // moment.
    enable("actDeleteRow", gHasRight(0) && dataRow && !IsRowLocked(row) && noFilter && !protectedRow);

    // Whole proof, active and lock columns.
    const bool columns = gHasRight(17);
    const bool proofCol = columns && IsProofCol(col);
    enable("actSetVColumnToOK", proofCol);
    enable("actSetVColumnToNotOK", proofCol);
    enable("actSetVColumnToEmpty", proofCol);
    // The active and lock commands are enabled only when the table has that column and the pointer
    // is in it; FColActive and FColLock are compared as virtual columns.
    const bool activeCol = columns && FHasActive && col == FColActive;
    enable("actSetAColumnToActive", activeCol);
    enable("actSetAColumnToNotActive", activeCol);
    const bool lockCol = columns && FHasLock && col == FColLock;
    enable("actSetLColumnToLocked", lockCol);
    enable("actSetLColumnToNotLocked", lockCol);

    // Bulk cell edits.
    const bool cells = gHasRight(7) && dataRow && ((!IsRowLocked(row) && IsColX(col)) || !IsANr(row));
    enable("actFormatCell", cells);
    enable("actClearCell", cells && !protectedRow);
    enable("actSetCell", cells && !protectedRow);
    enable("actReplaceCell", cells && !protectedRow);

    // Locks.
    const bool locks = gHasRight(4) && dataRow && FHasLock && col == FColLock;
    enable("actUnLockAllRows", locks);
    enable("actLockAllRows", locks);
    enable("actUnLockSelectedRows", locks);
    enable("actLockSelectedRows", locks);
}

// ----- Slots carried out here --------------------------------------------------------------

void TfrmMasterTable::actDeleteRowExecute()
{
    const TGridRect s = Grid().Selection();
    // The selection is in real rows and is compared with FGridCoord.Y before the hidden start rows
    // are subtracted; e.g. real rows 5 to 7, FNrHiddenStartRows 2 and the pointer on real row 6
    // delete virtual rows 3 to 5, while the pointer on real row 9 deletes only that menu row.
    const TGridCoord cell = MenuCell();
    // The selected rows when the pointer is in them, else the row under it.
    if (s.Top <= FGridCoord.Y && FGridCoord.Y <= s.Bottom)
        DoDeleteRows(s.Top - FNrHiddenStartRows, s.Bottom - FNrHiddenStartRows, evVerbose);
    else
        DoDeleteRows(cell.Y, cell.Y, evVerbose);
}

void TfrmMasterTable::actDeleteColumnExecute() { DoDeleteCol(MenuCell().X, MenuCell().Y, evVerbose); }
void TfrmMasterTable::actInsertCommentRowAboveExecute() { DoInsertCommentRowAbove(MenuCell().X, MenuCell().Y, evVerbose); }
void TfrmMasterTable::actInsertCommentColumnLeftExecute()
{
    DoInsertCommentColumnLeft(MenuCell().X, MenuCell().Y, evVerbose);
}
void TfrmMasterTable::actInsertRowBelowExecute()
{
    // Row comes before column here, unlike the neighbouring calls; exactly one row is inserted,
    // with eschInherit.
    DoInsertRowsBelow(MenuCell().Y, MenuCell().X, 1, eschInherit, evVerbose);
}
void TfrmMasterTable::actDuplicateRowAppendExecute() { DoDuplicateRowAppend(MenuCell().X, MenuCell().Y, evVerbose); }
void TfrmMasterTable::actDeleteMarkExecute() { DoResetMarkCell(MenuCell().X, MenuCell().Y); }
void TfrmMasterTable::actSetMarkExecute() { DoSetMarkCell(MenuCell().X, MenuCell().Y); }
void TfrmMasterTable::actDeleteMarkColumnExecute() { DoResetMarkCol(MenuCell().X); }
void TfrmMasterTable::actDeleteMarkRowExecute() { DoResetMarkRow(MenuCell().Y); }
void TfrmMasterTable::actDeleteMarkSelectionExecute() { DoResetMarkSelection(); }
void TfrmMasterTable::actSetMarkSelectionExecute() { DoSetMarkSelection(); }

// ----- Commands without a slot of their own ------------------------------------------------

void TfrmMasterTable::BindSharedCommands()
{
    // Commands without a slot of their own get their handler through BindAction by name; each
    // handler reads MenuCell when it runs, not when it is bound.
    auto bind = [this](const char *aName, std::function<void()> aHandler) {
        BindAction(QString::fromLatin1(aName), std::move(aHandler));
    };
    bind("actInsertMultipleRowBelow", [this] { DoInsertMultipleRowsBelow(MenuCell().X, MenuCell().Y); });
    bind("actAddUserColumn", [this] { DoAddUserColumn(MenuCell().X, MenuCell().Y); });
    bind("actEditUserColumn", [this] { DoEditUserColumn(MenuCell().X, MenuCell().Y); });
    bind("actDeleteUserColumn", [this] { DoDeleteUserColumn(MenuCell().X, MenuCell().Y); });

    // The proof column of the menu cell gets cProofOK, cProofNotOK or, for Empty, an empty string.
    bind("actSetVColumnToOK", [this] { DoSetProofColumn(MenuCell().X, cProofOK); });
    bind("actSetVColumnToNotOK", [this] { DoSetProofColumn(MenuCell().X, cProofNotOK); });
    bind("actSetVColumnToEmpty", [this] { DoSetProofColumn(MenuCell().X, QString()); });
    // These take no cell: RefreshActions enables them only while the pointer is in the table's
    // active or lock column.
    bind("actSetAColumnToActive", [this] { DoSetActiveColumn(true); });
    bind("actSetAColumnToNotActive", [this] { DoSetActiveColumn(false); });
    bind("actSetLColumnToLocked", [this] { DoSetLockColumn(true); });
    bind("actSetLColumnToNotLocked", [this] { DoSetLockColumn(false); });

    bind("actUnLockAllRows", [this] { DoUnlockAllRows(evVerbose); });
    bind("actLockAllRows", [this] { DoLockAllRows(evVerbose); });
    bind("actUnLockSelectedRows", [this] { DoUnlockSelection(evVerbose); });
    bind("actLockSelectedRows", [this] { DoLockSelection(evVerbose); });

    bind("actFormatCell", [this] { DoFormatSelectedCells(); });
    bind("actClearCell", [this] { DoClearSelectedCells(); });
    bind("actSetCell", [this] { DoSetSelectedCells(); });
    bind("actReplaceCell", [this] { DoReplaceSelectedCells(); });

    // Grouping is bound for completeness; the menu never offers it (groups
    // come with the worksheet and fold with the grid's node buttons).
    bind("actAddNode", [this] {
        // Unlike row deletion, grouping always uses the whole selection, converted to virtual
        // rows.
        const TGridRect s = Grid().Selection();
        DoAddNode(s.Top - FNrHiddenStartRows, s.Bottom - FNrHiddenStartRows, evVerbose);
    });
    bind("actRemoveNode", [this] { DoRemoveNode(MenuCell().Y, evVerbose); });
    bind("actRemoveAllNodes", [this] {
        // Removing every group first asks the user, passing mbYes.
        if (gAskYesNo(gLoadMessage(6013, 30000), this, mbYes))
            DoRemoveAllNodes(evVerbose);
    });
    bind("actExpandAllNodes", [this] { DoExpandAllNodes(evVerbose); });
    bind("actContractAllNodes", [this] { DoContractAllNodes(evVerbose); });
}
