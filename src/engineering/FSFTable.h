#pragma once

#include "src/table/KVFormalFindings.h"
#include "src/table/FMaster.h"

#include <QStringList>

class QCheckBox;
class TKVConfigMgr;
class QGroupBox;
class QPushButton;
class QWidget;

// The safety function table A1: one row per safety function ("SF" rows) with
// its guard, its reset (a reset button of the Q block, automatic or none),
// the commands it gives the equipment of the B block, priority, operating
// mode, PLr and response time.
//
// Rows 1 and 2 below the title row carry the name and the equipment
// identifier of every Q and B column, row 3 is free; the SF rows follow. The
// Q block and the B block lie between `SelfQuit` and `PLr`; both grow by
// column commands and may hold comment columns (empty title) and user
// columns ("#" title) of their own.
//
// Split by responsibility: FSFTable.cpp (layout, editing rules, reactions to
// edits, the update of older sheets, GetSF), FSFTableColumns.cpp (Q/B and
// comment columns, deleting, hiding, the context menu), FSFTableNames.cpp
// (name generation), FSFTableChecks.cpp (the formal checks).
class TfrmSFTable : public TfrmMasterTable {
    Q_OBJECT
public:
    TfrmSFTable(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);

    // ----- Table engine -----
    void OpenTable(QObject *aSender) override;
    bool IsTableInPhase(int aPhase) override;
    void SetUserAccessRights(int aUserRole) override;
    QString WorksheetName() const override;
    void EnterForm(QObject *aSender) override;
    void AdjustCols(QObject *aSender) override;
    int ColumnReorderRegion(int ACol) override;
    bool IsProtectedRow(int aRow) const override;
    QString GetHiddenRowCstmFixedText(int aCol, int aRow) const override;
    void DoIsEditableFixedCell(int ARow, int ACol, bool &CanEdit) override;
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    void GridGetEditorProp(int aRealCol, int aRealRow) override;
    void GridDblClickCell(int aRealCol, int aRealRow) override;
    void GridComboChange(int aCol, int aRow, int aIndex, const QString &aText) override;
    void GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow) override;
    void GridCellsChanged(const TGridRect &aCells) override;
    void GridUndo(int aCol, int aRow, const QString &aOld, const QString &aNew) override;
    void GridRedo(int aCol, int aRow, const QString &aOld, const QString &aNew) override;
    void ResetCellMark(int aCol, int aRow) override;
    // The engine's update of an older workbook, then the short-name column
    // for sheets that predate it.
    bool UpdateTable(QObject *aSender) override;

    // ----- Columns -----
    // The Q and B block bounds from the title row (0 for an empty block).
    void ScanQBCols();
    bool IsColQ(int aCol) const;
    bool IsColBM(int aCol) const;
    bool IsColSelfQuit(int aCol) const { return aCol == FColSelfQuit; }
    bool IsColNoQuit(int aCol) const { return aCol == FColNoQuit; }
    // An empty title strictly between SelfQuit and PLr.
    bool IsColACommentinQBCols(int aCol) const;
    // The rows holding the Q and B names and identifiers, and the free row.
    bool IsHeaderRow(int aRow) const { return aRow >= FRowFirstX && aRow < FRowFirstContentX; }
    // A row whose identifier is "SF" and a number, inside the data area.
    bool IsSFRow(int aRow) const { return IsRowX(aRow) && IsANr(aRow); }

    // Commands for the tool bar of the main window and the tool panel. Each
    // checks its right (message 7400) and returns whether it changed the table.
    bool DoInsertQColumn();
    bool DoInsertBColumn();
    // Inserts right of aCol (the context commands).
    bool DoInsertQColumnRightOf(int aCol);
    bool DoInsertBColumnRightOf(int aCol);
    bool DoInsertCommentColumnLeftOf(int aCol);
    // Asks 6003; Q and B columns take the validation of the rows using them.
    bool DoDeleteColumn(int aCol);
    // "Ausblenden": suppresses (or shows) the guard, reset and Q/B columns.
    void SetConfigColumnsHidden(bool aHidden);
    // Where the context commands may insert (the column under the mouse).
    bool CanInsertQColumnRightOf(int aCol) const;
    bool CanInsertBColumnRightOf(int aCol) const;

    // ----- Names -----
    // Builds and writes the name of one row; true when the row was handled
    // (also rows that are no SF rows, locked rows and a missing right 7),
    // false when inputs were missing (they turn yellow).
    bool GenerateSFName(int aRow, bool aVerbose);
    // "Alle SF generieren": asks 2411, then every row; 2416 once on gaps.
    bool GenerateAllSFNames();

    // ----- Formal checks -----
    // The five checks switched in the project settings; false when aborted.
    bool DoFormalChecks();
    // The same checks without any box: marks the cells, hands every finding
    // to aSink and how each check went to aOutcomes. With aAllChecks the
    // checks switched off in the project settings run too. False when the
    // sink ended the run.
    bool RunFormalChecks(const TKVFormalFindingSink &aSink, TKVFormalCheckOutcomes &aOutcomes,
                         bool aAllChecks = false);

    // ----- For the cause and effect matrix -----
    // Parallel lists over the active SF rows in table order, trimmed. A
    // number that occurs twice is an error (EKVError).
    void GetSF(QStringList &aNrs, QStringList &aPrios, QStringList &aOpModes, QStringList &aNames,
               QStringList &aSFKs) const;

    // ----- Context menu -----
    void RefreshActions() override;
    void actInsertQColumnExecute() override;
    void actInsertBColumnExecute() override;
    void actGenerateSafetyFunctionNameExecute() override;
    void actInsertCommentColumnLeftExecute() override;
    void actDeleteColumnExecute() override;

    // ----- Tool panel (public for the shell and the tests) -----
    QWidget *pnlTools = nullptr;
    QPushButton *btnSFTableFormalChecks = nullptr;
    QPushButton *btnGenerateAllSF = nullptr;
    QPushButton *btnOpenKVIniManager = nullptr;
    QGroupBox *gbxColumns = nullptr;
    QPushButton *abtnAddQCol = nullptr;
    QPushButton *abtnAddBMCol = nullptr;
    QCheckBox *acbxHide = nullptr;

    void btnSFTableFormalChecksClick();
    void btnGenerateAllSFClick();
    void abtnAddQColClick();
    void abtnAddBMColClick();
    void acbxHideClick();
    void btnOpenKVIniManagerClick();

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    // An application option; on when the options cannot be read.
    static bool Option(bool TKVConfigMgr::*aField);
    void SetupColumns();
    void BuildToolPanel();
    // Tells the cause and effect matrix that it must be updated.
    void FlagMatrix();
    void SetNameYellow(int aRow);
    // A Q, B, NoQuit or SelfQuit cell: lime when it holds a value.
    bool IsMarkedValueCol(int aCol) const;
    void MarkValueCell(int aCol, int aRow);
    bool IsSFRowEditable(int aRow) const;
    // Rows 1 and 2 of a Q or B column, a comment column of the blocks
    // included: their text stands upright.
    void RotateHeaderCells(int aCol);
    // Rows 1 and 2 take the height their upright texts need.
    void FitHeaderRows();
    // Inserts an empty column right of aCol (or left of it) with the formats
    // and width of aCol; returns its index.
    int InsertGridColumn(int aCol, bool aRight);
    void InsertBlockColumn(const QString &aPrefix, int aAfterCol);
    // The title of a new column right of aAfterCol in a block that is not
    // empty: the neighbour's number raised by one, and on past every number
    // the block already uses (its columns may have been reordered).
    QString NewBlockColumnTitle(int aAfterCol) const;
};
