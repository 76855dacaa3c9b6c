#pragma once

#include "src/table/FKALVORATableAbs.h"
#include "src/table/KVReorder.h"

#include <QString>

class QAction;
class TReorderDragController;

// How the font style of a new row's or column's cells follows the cell it
// is copied from; font colour, size, name and alignment are always copied.
enum TStyleColHead {
    eschInherit,      // the source cell's style
    eschNone,         // no style
    eschUnderline,    // underlined
    eschBold,         // bold
    eschBoldUnderline // bold and underlined
};

// The base of every project table: the table engine plus the commands all
// tables share (rows, columns, formats, marks), which its context menu and
// the main window offer.
//
// Every command of the context menu exists in every table, under its object
// name ("actInsertRowBelow"), and starts disabled. `RefreshActions` enables
// what the cell under the pointer allows; a table that carries out a command
// of its own overrides the command's `…Execute` and enables it in its own
// `RefreshActions` (after calling the base). `RefreshPopupMenu` then shows
// only enabled commands, and a heading only when one of its commands is
// enabled, so a table never offers a command it lacks.
class TfrmMasterTable : public TFormKALVORATableAbs {
    Q_OBJECT
public:
    TfrmMasterTable(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);
    explicit TfrmMasterTable(QWidget *aOwner);

    // The command with this object name; nullptr for an unknown name.
    QAction *Action(const QString &aName) const;
    // The submenu of a heading ("mnuInsertRow"); nullptr for an unknown name.
    QMenu *Heading(const QString &aName) const;

    // Opening the context menu: every command off, then each re-evaluated
    // for the cell under the mouse.
    void PopupMenuHandler() override;
    virtual void RefreshActions();
    virtual void RefreshPopupMenu();

    // The commands' slots. Rows, marks and the comment column and column
    // deletion are carried out here; the others only some tables carry out,
    // and they do nothing here.
    virtual void actDeleteRowExecute();
    virtual void actDeleteColumnExecute();
    virtual void actInsertCommentRowAboveExecute();
    virtual void actInsertCommentColumnLeftExecute();
    virtual void actInsertRowBelowExecute();
    virtual void actDeleteMarkExecute();
    virtual void actSetMarkExecute();
    virtual void actSetMarkColumnExecute() {}
    virtual void actSetMarkRowExecute() {}
    virtual void actDeleteMarkColumnExecute();
    virtual void actDeleteMarkRowExecute();
    virtual void actDeleteMarkSelectionExecute();
    virtual void actSetMarkSelectionExecute();
    virtual void actCloseChangeExecute() {}
    virtual void actInsertTestCaseBelowExecute() {}
    virtual void actDeleteIOColumnExecute() {}
    virtual void actSetSelectionToExecute() {}
    virtual void actSetOColumnToONExecute() {}
    virtual void actSetOColumnToOFFExecute() {}
    virtual void actSetOColumnToNOPExecute() {}
    virtual void actSetORowToONExecute() {}
    virtual void actSetORowToOFFExecute() {}
    virtual void actSetORowToNOPExecute() {}
    virtual void actSetIColumnToNilExecute() {}
    virtual void actSetIColumnToOneExecute() {}
    virtual void actCreateDocumentExecute() {}
    virtual void actOpenDocumentExecute() {}
    virtual void actDeleteDocumentExecute() {}
    virtual void actInsertBColumnExecute() {}
    virtual void actInsertQColumnExecute() {}
    virtual void actGenerateSafetyFunctionNameExecute() {}
    virtual void actDuplicateRowAppendExecute();
    // Asks whether the column with this title shall be deleted.
    virtual bool ConfirmDeleteColumn(const QString &aTitle);
    // The sheet's title row is never edited in place.
    virtual bool CanEditTitleCell(int aCol, int aRow) const;

    // ===== Rows (FMasterRows.cpp) =====
    // Primitives: a grid row below aDestRow (a group member when aDestRow is
    // in a group) or above aRow, aString in column aCol, the source row's
    // height and the formats of its cells from aCol on with the style rule
    // and background aColor; FRowLastX grows by one.
    void InsertRowBelow(QObject *aSender, int aSrcRow, int aDestRow, int aCol, const QString &aString,
                        TColorRef aColor, TStyleColHead aFontStyle);
    void InsertRow(QObject *aSender, int aRow, int aCol, const QString &aString, TColorRef aColor,
                   TStyleColHead aFontStyle);
    // aCount numbered (empty: without identifier) rows below aRow, marked,
    // with fresh lock, active and proof cells (right 1).
    void DoInsertRowsBelow(int aRow, int aCol, int aCount, TStyleColHead aFontStyle, TVerboseModus aVerbose);
    void DoInsertEmptyRowsBelow(int aRow, int aCol, int aCount, TStyleColHead aFontStyle, TVerboseModus aVerbose);
    // Asks how many rows (1 to cMaxInsertRows) and inserts them below aRow.
    void DoInsertMultipleRowsBelow(int aCol, int aRow);
    static constexpr int cMaxInsertRows = 20;
    void DoInsertCommentRowAbove(int aCol, int aRow, TVerboseModus aVerbose);
    // A copy of aRow at the end of its block with the block's next identifier.
    void DoDuplicateRowAppend(int aCol, int aRow, TVerboseModus aVerbose);
    // Bottom-up; asks 6000 per row (verbose), reports rows that may not go.
    void DoDeleteRows(int aTopRow, int aBottomRow, TVerboseModus aVerbose);
    // Removes one row; a group head asks 6014 first. False when not removed.
    bool DeleteRow(int aRow);
    // Whether the grid's own clipboard (Ctrl+V, Ctrl+X) may write the cell
    // (real coordinates): where the user may type into the cell himself,
    // outside the identifier column and protected heading rows.
    bool CanClipboardWriteCell(int aRealCol, int aRealRow);
    // A row that may be deleted: unlocked and, with heading protection on,
    // not protected.
    bool IsRowDeletable(int aRow) const;
    // IsProtectedRow when the option EnableHeadingProtection is on.
    bool IsRowProtectedNow(int aRow) const;
    // "R12", or for a row without identifier its text and " (Kommentar)".
    QString RowDescription(int aRow) const;

    // ===== Columns (FMasterColumns.cpp) =====
    void InsertColRight(QObject *aSender, int aRow, int aCol, TColorRef aColor, TStyleColHead aStyleColHead);
    void InsertColLeft(QObject *aSender, int aRow, int aCol, TColorRef aColor, TStyleColHead aStyleColHead);
    // aCount columns in one pass over the rows, left of aCol, each formatted
    // like aCol (the column that moves right), backgrounds aColor. Many
    // columns of one place cost one shift of the rows, not one per column.
    void InsertColumnsLeft(int aCol, int aCount, TColorRef aColor, TStyleColHead aStyleColHead);
    void DoInsertColumnRight(int aCol, int aRow, const QString &aString, TStyleColHead aStyleColHead,
                             TVerboseModus aVerbose);
    void DoInsertColumnLeft(int aCol, int aRow, const QString &aString, TStyleColHead aStyleColHead,
                            TVerboseModus aVerbose);
    void DoInsertCommentColumnLeft(int aCol, int aRow, TVerboseModus aVerbose);
    // Confirms 6003 (verbose) and removes a data column (right 2).
    void DoDeleteCol(int aCol, int aRow, TVerboseModus aVerbose);

    // ===== User columns (FMasterUserColumns.cpp) =====
    bool CanInsertUserColumnAfter(int ACol) const;
    bool CanDeleteUserColumn(int ACol) const;
    bool CanAddUserColumnAt(int ACol, int ARow) const;
    bool CanEditUserColumnAt(int ACol, int ARow) const;
    bool CanDeleteUserColumnAt(int ACol, int ARow) const;
    // aIdentifier is the whole title ("#CO_Remark"). False when refused.
    bool TryInsertUserColumn(int ACol, const QString &AName, bool AMandatory);
    bool TryEditUserColumn(int ACol, const QString &AIdentifier, bool AMandatory);
    bool TryDeleteUserColumn(int ACol);
    bool HasUserColumnContents(int ACol) const;
    bool IsUserColumnMandatory(int ACol) const;
    // The commands: dialog, checks and messages.
    void DoAddUserColumn(int ACol, int ARow);
    void DoEditUserColumn(int ACol, int ARow);
    void DoDeleteUserColumn(int ACol, int ARow);

    // ===== Bulk cell edits (FMasterCells.cpp); virtual rectangle =====
    void DoSetCells(int aTop, int aBottom, int aLeft, int aRight, const QString &aText, TVerboseModus aVerbose);
    void DoReplaceCells(int aTop, int aBottom, int aLeft, int aRight, const QString &aFind,
                        const QString &aReplace, TVerboseModus aVerbose);
    void DoClearCells(int aTop, int aBottom, int aLeft, int aRight, TVerboseModus aVerbose);
    // The cells a bulk edit may write: set and replace only unlocked numbered
    // or plain data rows in data columns; clear also every column of a row
    // without identifier. Never the identifier column. A table narrows them
    // further for cells that change only through their own commands.
    virtual bool CanBulkWriteCell(int aCol, int aRow) const;
    virtual bool CanBulkClearCell(int aCol, int aRow) const;
    // The commands on the grid selection, asking their texts.
    void DoSetSelectedCells();
    void DoReplaceSelectedCells();
    void DoClearSelectedCells();
    void DoFormatSelectedCells();
    // The Delete key: for a logged-in user who may change cells, every
    // selected cell he may type into (as the grid's own clipboard may write
    // it) is emptied, without a question and as one change; the other cells
    // keep their text. False when none was emptied.
    bool ClearSelectedCellsByKey();
    // Delete empties the selection (above) and is handled when it emptied a
    // cell; the engine keeps its own keys.
    void GridKeyDown(QKeyEvent *aEvent, bool &aHandled) override;

    // ===== Moving rows and columns (FMasterReorder.cpp) =====
    TReorderDecision ColumnReorderDecision(int ASourceCol, int AInsertBefore);
    TReorderDecision RowReorderDecision(int ASourceRow, int AInsertBefore, int ATargetAnchor);
    // Carry the move out when allowed and not a no-op; true when the table
    // changed. Any failure restores the table as it was and is passed on.
    bool TryReorderColumn(int ASourceCol, int AInsertBefore);
    bool TryReorderRow(int ASourceRow, int AInsertBefore, int ATargetAnchor);
    // The refusal every move shares (project, login, right 7, table, filter).
    TReorderReason ReorderGateReason(TReorderAxis aAxis) const;
    TReorderDragController *ReorderDrag() const { return FReorderDrag; }

protected:
    // Tables of two sections of identified rows (inputs above, outputs
    // below): aSectionOf tells of a row 1 (first section), 2 (second) or 0.
    // The first section reaches from the first data row to its last row, the
    // second from there to the last data row; an empty section is 0..0, as
    // the engine's blocks expect. aFirstOf* get the first row of each kind
    // (-1: none).
    void AdjustTwoSections(const std::function<int(int aRow)> &aSectionOf, int &aFirstOfFirst, int &aFirstOfSecond);
    // The heading row of a section: no identifier, directly above the
    // section's first row.
    bool IsSectionHeadingRow(int aRow, int aFirstOfFirst, int aFirstOfSecond) const;
    // The cell under the pointer when the menu opened (virtual).
    TGridCoord MenuCell() const;
    // One grid column in and out, with the neighbour's width and looks and
    // the table's counts kept right; the tables' own column commands build
    // on these.
    void InsertColumn(QObject *aSender, int aRow, int aCol, bool aRight, TColorRef aColor, TStyleColHead aStyle);
    // Removes the column, one fixed column less when it was one of them.
    void RemoveColumn(int aCol, int aRow);
    // The handler a command runs; the base binds the commands above and the
    // shared ones. A table may bind a command the base leaves empty.
    void BindAction(const QString &aName, std::function<void()> aHandler);

    // A right asked for by an operation: reported when missing in verbose
    // mode (message 7400), silently refused otherwise.
    static bool RightFor(int aRight, TVerboseModus aVerbose);
    // Input for the commands that ask a text or a count; true when confirmed.
    // Tests replace gOnTableInputQuery.
    static bool InputQuery(const QString &aCaption, const QStringList &aPrompts, QStringList &aValues,
                           QWidget *aOwner);

private:
    void CreateContextMenu();
    void BindSharedCommands();
    void InsertRowsBelow(int aRow, int aCol, int aCount, TStyleColHead aFontStyle, bool aNumbered);
    TReorderDecision Refused(int aSource, int aInsertBefore, TReorderReason aReason) const;
    TReorderDragController *FReorderDrag = nullptr;
    // While several rows are deleted the sums are computed once at the end.
    bool FDeferProofCheck = false;
};

// Answers the input questions of the table commands (tests install one); the
// values come filled with the defaults. Returns whether confirmed.
extern std::function<bool(const QString &aCaption, const QStringList &aPrompts, QStringList &aValues)>
    gOnTableInputQuery;
