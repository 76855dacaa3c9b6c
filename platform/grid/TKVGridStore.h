// The grid's cell store: every cell text and look of a table, addressed by
// real column and row, plus the row and column layout (sizes, fixed area,
// suppression, hiding, groups, merged cells), the selection, the filter and
// the binary image. The table engine and the workbook layer talk to this
// class; TKVGridView only draws it and forwards input. The store works
// without any view.
//
// Coordinates
// - real: 0 .. AllColCount()-1 / AllRowCount()-1; every row and column,
//   hidden or suppressed ones included. All operations take real indices
//   unless their name says "Displ" or they are Cells/SetCells.
// - displayed: the real indices without the hidden rows/columns (hidden by
//   HideRow/HideColumn or by the filter). Suppressed rows and columns keep
//   their displayed index and are drawn with size 0.
//
// Every per-cell property (text, look, read-only flag, merge, the pictures
// anchored to it) and every per-row/column
// property (size, suppression, hiding, node) travels with its cell, row or
// column through InsertRows/RemoveRows/InsertCols/RemoveCols/MoveRow/
// MoveColumn. Row insertion and removal move row handles only: their cost
// grows with the number of rows behind the position, not with the cells.
//
// An index out of range raises EKVGridIndex; the store is unchanged then.
#pragma once

#include "platform/grid/KVGridTypes.h"
#include "platform/grid/TKVGridLookTable.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TKVGridRow;
struct TKVGridMetricsCache;

// What changed, reported to subscribers (views) as a set of bits.
enum TGridChange : unsigned {
    egcCells = 0x01,      // texts or looks
    egcLayout = 0x02,     // counts, sizes, fixed area, suppression, hiding, nodes, merges
    egcSelection = 0x04,  // selection or current cell
};

class TKVGridStore {
public:
    TKVGridStore(int aColCount = 5, int aRowCount = 5);
    ~TKVGridStore();
    TKVGridStore(const TKVGridStore&) = delete;
    TKVGridStore& operator=(const TKVGridStore&) = delete;

    // ---- Cells -------------------------------------------------------------
    QString GetCellsEx(int aCol, int aRow) const;
    void SetCellsEx(int aCol, int aRow, const QString& aText);
    // By displayed position.
    QString Cells(int aDisplCol, int aDisplRow) const;
    void SetCells(int aDisplCol, int aDisplRow, const QString& aText);
    // The content stamps of aCount rows from aRow on, into aStamps (resized).
    // A row's stamp stays while its cells, height and node span stay unchanged
    // and is never given to another row, so equal stamps mean equal content.
    // Lets a client keep what it derived from a row.
    void RowStamps(int aRow, int aCount, std::vector<std::uint64_t>& aStamps) const;

    int AllColCount() const { return FColCount; }
    int AllRowCount() const;
    int ColCount() const { return FColCount - NumHiddenCols(); }
    int RowCount() const { return AllRowCount() - NumHiddenRows(); }
    // Resize the grid (real counts). New rows/columns are empty, default
    // size, unsuppressed; cut rows/columns lose their cells.
    void SetAllColCount(int aCount);
    void SetAllRowCount(int aCount);
    void SetColCount(int aCount) { SetAllColCount(aCount); }
    void SetRowCount(int aCount) { SetAllRowCount(aCount); }

    // Empties every cell (texts, looks, read-only flags, merges, pictures),
    // fixed cells included; keeps counts, sizes, suppression and nodes.
    void ClearAll();
    // Empties the cells of a rectangle (texts and looks); pictures stay.
    void ClearRect(const TGridRect& aRect);

    // ---- Structure ---------------------------------------------------------
    // Insert aCount empty rows before aRow (aRow == AllRowCount() appends).
    // A row inserted strictly inside a group joins it.
    void InsertRows(int aRow, int aCount = 1);
    // Remove aCount rows from aRow on; a removed head row takes its node along,
    // removed members shrink their group; pictures anchored in them go too.
    void RemoveRows(int aRow, int aCount = 1);
    void InsertCols(int aCol, int aCount = 1);
    void RemoveCols(int aCol, int aCount = 1);
    // The row/column at aFrom ends up at index aTo; the others close up.
    // A moved head row takes its node along; spans count positions, so moving
    // rows across group borders is the owner's decision (the tables refuse it).
    void MoveRow(int aFrom, int aTo);
    void MoveColumn(int aFrom, int aTo);

    // ---- Fixed area ----------------------------------------------------------
    int FixedRows() const { return FFixedRows; }
    int FixedCols() const { return FFixedCols; }
    void SetFixedRows(int aCount);
    void SetFixedCols(int aCount);

    // ---- Sizes (pixels) ------------------------------------------------------
    // As drawn: 0 for a suppressed or hidden row/column.
    int ColWidths(int aCol) const;
    int RowHeights(int aRow) const;
    // Set the size; for a suppressed row/column the remembered size is set and
    // it stays suppressed.
    void SetColWidths(int aCol, int aWidth);
    void SetRowHeights(int aRow, int aHeight);
    // The size the row/column has when shown (remembered while suppressed).
    int SavedColWidth(int aCol) const;
    int SavedRowHeight(int aRow) const;
    int DefaultColWidth() const { return FDefaultColWidth; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultColWidth(int aWidth);
    void SetDefaultRowHeight(int aHeight);

    // ---- Suppression (data and real index kept, drawn with size 0) -----------
    void SuppressRow(int aRow);
    void UnSuppressRow(int aRow);
    bool IsSuppressedRow(int aRow) const;
    void SuppressColumn(int aCol);
    void UnSuppressColumn(int aCol);
    bool IsSuppressedColumn(int aCol) const;
    void UnSuppressRowsAll();
    void UnSuppressColumnsAll();
    std::vector<int> SuppressedRows() const;   // ascending real rows
    std::vector<int> SuppressedColumns() const;

    // ---- Hiding (removed from the displayed index space) ---------------------
    void HideRow(int aRow);
    void UnHideRow(int aRow);
    bool IsHiddenRow(int aRow) const;          // hidden by HideRow or by the filter
    void HideColumn(int aCol);
    void UnHideColumn(int aCol);
    bool IsHiddenColumn(int aCol) const;
    void UnHideRowsAll();                      // rows hidden by HideRow (not the filter)
    void UnHideColumnsAll();
    int NumHiddenRows() const;
    int NumHiddenCols() const;
    std::vector<int> HiddenRows() const;       // ascending real rows hidden by HideRow
    std::vector<int> HiddenColumns() const;
    int RealRowIndex(int aDisplRow) const;
    int DisplRowIndex(int aRealRow) const;     // -1 when the row is hidden
    int RealColIndex(int aDisplCol) const;
    int DisplColIndex(int aRealCol) const;     // -1 when the column is hidden

    // ---- Groups (nodes) ------------------------------------------------------
    // A node row heads aSpan - 1 member rows (the span counts the head). Groups
    // neither nest nor overlap; AddNode raises EKVGridError otherwise.
    void AddNode(int aRow, int aSpan);
    // Unsuppresses the members of a folded group, then removes the node.
    void RemoveNode(int aRow);
    void RemoveAllNodes();
    bool IsNode(int aRow) const;
    int GetNodeSpan(int aRow) const;           // 0 when not a node
    bool GetNodeState(int aRow) const;         // true = folded (contracted)
    // Sets the fold flag only (no suppression, no events).
    void SetNodeState(int aRow, bool aContracted);
    // The head row of the group aRow belongs to (as head or member), or -1.
    int GetParentRow(int aRow) const;
    bool IsSpanRow(int aRow) const;            // a member (not the head) of a group
    std::vector<int> NodeRows() const;         // ascending head rows
    // Fold/unfold with events: OnNodeContracting/OnNodeExpanding may refuse;
    // when allowed the flag is set and the member rows suppressed/unsuppressed,
    // then OnNodeContracted/OnNodeExpanded follow. Returns whether it happened.
    bool ContractNode(int aRow);
    bool ExpandNode(int aRow);
    void ContractAll();
    void ExpandAll();
    // Insert a row directly below aRow as a member of aRow's group (as head or
    // member; a plain row when aRow is in no group). Returns the new row.
    int InsertChildRow(int aRow);
    // Remove a member row; its group shrinks.
    void RemoveChildRow(int aRow);
    // Insert a row at aRow (before it) that joins a group only when inserted
    // strictly inside it. Returns the new row.
    int InsertNormalRow(int aRow);
    void RemoveNormalRow(int aRow);

    std::function<void(int aRow, bool& aAllow)> OnNodeContracting;
    std::function<void(int aRow, bool& aAllow)> OnNodeExpanding;
    std::function<void(int aRow)> OnNodeContracted;
    std::function<void(int aRow)> OnNodeExpanded;

    // ---- Column groups -----------------------------------------------------------
    // Column outlines kept for the workbook: the view does not fold them. Groups
    // nest up to cMaxColGroupDepth deep; AddColGroup raises EKVGridError for a
    // partial overlap, a deeper nesting or a group given twice. Inserting
    // columns inside a group widens it, removing columns narrows it.
    static constexpr int cMaxColGroupDepth = 7;
    void AddColGroup(int aCol, int aSpan, bool aFolded = false);
    void RemoveAllColGroups();
    // Ordered by first column, an outer group before the groups inside it.
    const std::vector<TGridColGroup>& ColGroups() const { return FColGroups; }
    // Number of groups that contain aCol (0 = none).
    int ColOutlineLevel(int aCol) const;

    // Where the workbook the grid came from puts a group's summary row and
    // column. The grid heads a row group with its first row either way; these
    // only tell an export which side to write.
    bool SummaryRowsBelow() const { return FSummaryRowsBelow; }
    void SetSummaryRowsBelow(bool aBelow) { FSummaryRowsBelow = aBelow; }
    bool SummaryColsRight() const { return FSummaryColsRight; }
    void SetSummaryColsRight(bool aRight) { FSummaryColsRight = aRight; }

    // ---- Look ------------------------------------------------------------------
    const TGridCellLook& CellLook(int aCol, int aRow) const;
    void SetCellLook(int aCol, int aRow, const TGridCellLook& aLook);
    TColorRef Colors(int aCol, int aRow) const;
    void SetColors(int aCol, int aRow, TColorRef aColor);
    TColorRef FontColors(int aCol, int aRow) const;
    void SetFontColors(int aCol, int aRow, TColorRef aColor);
    TGridFontStyles FontStyles(int aCol, int aRow) const;
    void SetFontStyles(int aCol, int aRow, TGridFontStyles aStyles);
    QString FontNames(int aCol, int aRow) const;
    void SetFontNames(int aCol, int aRow, const QString& aName);
    int FontSizes(int aCol, int aRow) const;
    void SetFontSizes(int aCol, int aRow, int aSize);
    TGridHAlign Alignments(int aCol, int aRow) const;
    void SetAlignments(int aCol, int aRow, TGridHAlign aAlign);
    TGridVAlign VAlignments(int aCol, int aRow) const;
    void SetVAlignments(int aCol, int aRow, TGridVAlign aAlign);
    bool WordWraps(int aCol, int aRow) const;
    void SetWordWraps(int aCol, int aRow, bool aWrap);
    bool IsRotated(int aCol, int aRow) const;  // rotation != 0
    int Rotation(int aCol, int aRow) const;
    void SetRotated(int aCol, int aRow, bool aRotated);   // 90 degrees or none
    void SetRotation(int aCol, int aRow, int aDegrees);
    QString Comments(int aCol, int aRow) const;
    void SetComments(int aCol, int aRow, const QString& aComment);
    // A read-only cell gets no in-place editor, whatever the owner's editor
    // events say; clipboard paste and cut leave it as it is.
    bool IsReadOnly(int aCol, int aRow) const { return CellLook(aCol, aRow).FReadOnly; }
    // Also sets the cell's FLocked flag to the same value.
    void SetReadOnly(int aCol, int aRow, bool aReadOnly);
    // Grid-wide word wrap; a cell wraps when this or its own flag is on.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool aOn);

    // ---- Merged cells --------------------------------------------------------
    // The base cell (aCol, aRow) covers aColSpan x aRowSpan cells. An existing
    // merge overlapping the new one raises EKVGridError.
    void MergeCells(int aCol, int aRow, int aColSpan, int aRowSpan);
    // Many merges at once (a workbook's): checked against each other and the
    // existing ones in one sweep down the rows, then added together. An
    // overlap raises EKVGridError naming the later merge's cell and adds none.
    void MergeCells(const std::vector<TGridMerge>& aMerges);
    void SplitCells(int aCol, int aRow);       // aCol/aRow: base or covered cell
    bool IsMergedCell(int aCol, int aRow) const;  // base or covered
    bool IsBaseCell(int aCol, int aRow) const;    // the top-left cell of a merge
    // The merge covering the cell, or a 1 x 1 merge of the cell itself.
    TGridMerge CellSpan(int aCol, int aRow) const;
    const std::vector<TGridMerge>& Merges() const { return FMerges; }

    // ---- Pictures ----------------------------------------------------------------
    // Pictures anchored to cells, in drawing order (later ones on top). An
    // anchor outside the grid or a negative size or offset raises
    // EKVGridIndex/EKVGridError. Returns the picture's index.
    int AddPicture(const TGridPicture& aPicture);
    void ClearPictures();
    const std::vector<TGridPicture>& Pictures() const { return FPictures; }
    // Grows whenever the list of pictures changes (views cache by it).
    unsigned PictureGeneration() const { return FPictureGeneration; }

    // ---- Update bracket and change notification ------------------------------
    // While BeginUpdate is open, change notifications are collected and sent
    // once by the EndUpdate that closes the outermost bracket.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    using TChangeHandler = std::function<void(unsigned aChanges)>;
    int Subscribe(TChangeHandler aHandler);
    void Unsubscribe(int aId);

    // ---- Selection and current cell (real coordinates) -----------------------
    int RealCol() const { return FCurCol; }
    int RealRow() const { return FCurRow; }
    int Col() const;                           // displayed
    int Row() const;                           // displayed
    TGridRect Selection() const { return FSelection; }
    // Select the rectangle; the current cell becomes its top-left cell.
    void SelectCells(int aCol1, int aRow1, int aCol2, int aRow2);
    // Select the rectangle spanned by an anchor and a second cell; the anchor
    // stays the current cell (how a selection is extended by Shift+click or
    // by dragging), so a further extension starts from the same anchor.
    void SelectRange(int aAnchorCol, int aAnchorRow, int aCol, int aRow);
    // Make the cell current and the only selected cell.
    void GotoCell(int aCol, int aRow);

    // ---- Filter ----------------------------------------------------------------
    std::vector<TGridFilterCondition>& Filter() { return FFilter; }
    const std::vector<TGridFilterCondition>& Filter() const { return FFilter; }
    bool FilterActive() const { return FFilterActive; }
    // Switching on hides the rows below the fixed rows that fail the filter;
    // switching off shows them again. Rows hidden by HideRow stay hidden.
    void SetFilterActive(bool aActive);
    // Re-evaluates the filter (after the conditions or cells changed).
    void ApplyFilter();
    bool IsFilteredRow(int aRow) const;        // hidden by the filter
    // Whether the row's cells satisfy the filter conditions.
    bool MatchesFilter(int aRow) const;

    // A filter of the owner's own beside the conditions: while the filter is
    // active, a row below the fixed rows for which it returns false is hidden
    // too (ApplyFilter asks it again).
    std::function<bool(int aRow)> RowFilter;

    // ---- Sorting (TKVGridSort.cpp) ----------------------------------------------
    // Puts the rows aFirst..aLast (real, inclusive) in the order aLess gives
    // (stable; aLess compares real rows as they stand before the sort). The
    // rows travel whole, with their look, size, view state and content stamp;
    // rows that belong to a merge, carry a picture or take part in a group
    // raise EKVGridError and nothing moves.
    void SortRows(int aFirst, int aLast, const std::function<bool(int aRowA, int aRowB)>& aLess);
    // The column whose title shows the sort mark (-1: none) and its direction.
    int SortMarkColumn() const { return FSortMarkCol; }
    bool SortMarkDescending() const { return FSortMarkDescending; }
    void SetSortMark(int aCol, bool aDescending);

    // ---- Search ----------------------------------------------------------------
    // Finds aText (substring) in any cell, fixed cells, hidden and suppressed
    // rows included, starting after (aCol, aRow) in row-major order (before it
    // when searching backwards) and wrapping around. On success aCol/aRow hold
    // the found cell. aCol = aRow = -1 starts at the beginning (end).
    bool FindText(const QString& aText, bool aMatchCase, bool aForward, int& aCol, int& aRow) const;

    // ---- Auto size (needs a QGuiApplication for font metrics) ----------------
    // Fit the row heights to the texts of their cells (with the column widths).
    void AutoSizeRows(int aPadding = 4);
    void AutoSizeRow(int aRow, int aPadding = 4);
    void AutoSizeCol(int aCol, int aPadding = 8);
    // The grid's default font (used for cells without a font of their own).
    // No name means the workbook's standard font, cGridStandardFontName.
    QString DefaultFontName() const { return FDefaultFontName; }
    int DefaultFontSize() const { return FDefaultFontSize; }
    void SetDefaultFont(const QString& aName, int aSize);
    // The font a cell of this look is drawn and measured in: its own name and
    // size, else the grid's default, else the workbook's standard font.
    QFont LookFont(const TGridCellLook& aLook) const;

    // ---- Binary image ----------------------------------------------------------
    // The whole grid (all rows and columns, fixed cells included, texts, looks
    // with their read-only flags, merges, pictures, sizes, fixed counts,
    // suppression, hiding, nodes) as compact bytes.
    QByteArray SaveToBinary() const;
    // Replaces the grid by the image. A damaged or truncated image raises
    // EKVGridImage and leaves the grid unchanged. The filter conditions and the
    // selection are not part of the image; the selection is clamped.
    void LoadFromBinary(const QByteArray& aImage);

private:
    friend class TKVGridImage;
    friend class TKVGridBlockImage;

    void CheckCol(int aCol) const;
    void CheckRow(int aRow) const;
    void CheckColCount(int aCol, int aCount, bool aInsert) const;
    void CheckRowCount(int aRow, int aCount, bool aInsert) const;
    // A row to change; its content stamp moves on.
    TKVGridRow& RowRef(int aRow);
    // A row whose view state only (hidden, suppressed, folded) is changed.
    TKVGridRow& ViewRowRef(int aRow);
    const TKVGridRow& RowRef(int aRow) const;
    std::unique_ptr<TKVGridRow> NewRow() const;
    std::uint32_t LookId(int aCol, int aRow) const;
    void SetLookId(int aCol, int aRow, std::uint32_t aId);
    template <typename F> void ChangeLook(int aCol, int aRow, F aChange);
    void Changed(unsigned aWhat);
    void InvalidateDisplayMaps();
    void BuildRowMap() const;
    void BuildColMap() const;
    void ClampSelection();
    void SetMembersSuppressed(int aHead, bool aSuppressed);
    void ShiftMergesForRows(int aRow, int aCount);
    void ShiftMergesForCols(int aCol, int aCount);
    void MoveMergesForRow(int aFrom, int aTo);
    void MoveMergesForCol(int aFrom, int aTo);
    int FindMerge(int aCol, int aRow) const;
    void ShiftPicturesForRows(int aRow, int aCount);
    void ShiftPicturesForCols(int aCol, int aCount);
    void MovePicturesForRow(int aFrom, int aTo);
    void MovePicturesForCol(int aFrom, int aTo);
    void ShiftColGroups(int aCol, int aCount);
    void FitRow(int aRow, int aPadding, TKVGridMetricsCache& aCache);

    // Per column layout (rows carry their own).
    struct TColInfo {
        int FWidth = 64;
        bool FSuppressed = false;
        bool FHidden = false;
    };

    std::vector<std::unique_ptr<TKVGridRow>> FRows;
    std::vector<TColInfo> FCols;
    int FColCount = 0;
    TKVGridLookTable FLooks;
    std::vector<TGridMerge> FMerges;
    std::vector<TGridPicture> FPictures;
    std::vector<TGridColGroup> FColGroups;
    bool FSummaryRowsBelow = false;
    bool FSummaryColsRight = true;
    unsigned FPictureGeneration = 0;

    int FFixedRows = 0;
    int FFixedCols = 0;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 22;
    QString FDefaultFontName;
    int FDefaultFontSize = 9;
    bool FWordWrap = false;
    int FMaxNodeSpan = 0;     // upper bound of every span, bounds the parent search

    int FHiddenRowCount = 0;  // rows hidden by HideRow or the filter
    int FHiddenColCount = 0;
    mutable std::vector<int> FRowMap;  // displayed -> real, built on demand
    mutable std::vector<int> FColMap;
    mutable bool FRowMapValid = false;
    mutable bool FColMapValid = false;

    int FCurCol = 0;
    int FCurRow = 0;
    TGridRect FSelection;

    std::vector<TGridFilterCondition> FFilter;
    bool FFilterActive = false;
    int FSortMarkCol = -1;
    bool FSortMarkDescending = false;

    int FUpdateCount = 0;
    unsigned FPendingChanges = 0;
    int FNextSubscriber = 1;
    std::vector<std::pair<int, TChangeHandler>> FSubscribers;
};
