#pragma once

#include "src/logic/CEMatrixUpdatePlan.h"
#include "src/logic/LogicEditorHost.h"
#include "src/table/FMaster.h"

#include <QSet>

#include <functional>

class QCheckBox;
class QPushButton;
class QTimer;

// The cause and effect matrix B4: one row per cause (a safety function of
// A1, a test case, the base state C0), one column per input and output
// signal of the IO list that takes part in the matrix. Input cells hold the
// input's state for the cause, output cells the logic with which the cause
// switches the output (edited in the logic editor only).
//
// Rows: 0 titles, 1 the signals (rotated), 2 a header row that may carry an
// identifier (C0), causes from row 3. The safety function rows and signal
// columns follow A1, the IO list and the module architecture through
// "Tabelle aktualisieren" (FCEMatrixUpdate.cpp).
class TfrmCEMatrix : public TfrmMasterTable, public ILogicEditorHost {
    Q_OBJECT
public:
    TfrmCEMatrix(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);
    ~TfrmCEMatrix() override;


    // ----- Engine -----
    void OpenTable(QObject *aSender) override;
    bool IsTableInPhase(int aPhase) override;
    void SetUserAccessRights(int aUserRole) override;
    QString WorksheetName() const override;
    void AdjustCols(QObject *aSender) override;
    int ColumnReorderRegion(int ACol) override;
    bool IsProtectedRow(int aRow) const override;
    // C0, the base state, is numbered like a cause.
    bool IdentifierZeroAllowed() const override { return true; }
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    void GridGetEditorProp(int aRealCol, int aRealRow) override;
    void GridComboChange(int aCol, int aRow, int aIndex, const QString &aText) override;
    void GridDblClickCell(int aRealCol, int aRealRow) override;
    void GridUndo(int aCol, int aRow, const QString &aOld, const QString &aNew) override;
    void GridRedo(int aCol, int aRow, const QString &aOld, const QString &aNew) override;
    void GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow) override;
    void EnterForm(QObject *aSender) override;
    void RestoreHistoryState(const TProjectHistoryStatePtr &aState) override;
    void GridClickCell(int aRealCol, int aRealRow) override;
    QPushButton *TableUpdateButton() const override { return btnUpdateTable; }

    // ----- Structure -----
    static constexpr int cRowSignals = 1;
    static constexpr int cFirstCauseRow = 3;
    bool IsColI(int aCol) const;
    bool IsColO(int aCol) const;
    // A comment column inside a block (empty title).
    bool IsBlockComment(int aCol) const;
    bool IsCauseRow(int aRow) const { return aRow >= cFirstCauseRow && IsRowX(aRow); }
    // Numbered rows: C0 and the causes.
    bool IsNumberedRow(int aRow) const { return IsRowX(aRow) && IsANr(aRow); }
    bool IsSFRow(int aRow) const;
    bool IsTestRow(int aRow) const;
    // The user may change the row's cells: numbered, unlocked, right 7.
    bool MayEditRow(int aRow) const;

    // ----- Values and colours -----
    static bool UseNewInputStyle();
    static QString InputDefault();
    static TColorRef InputColor(const QString &aValue);
    // The next state of an input cell on a double click; false for a value
    // outside the cycle (it then becomes "1").
    static bool NextInputValue(const QString &aValue, QString &aNext);

    // The signal columns of a block, comment columns left out.
    std::vector<int> SignalColumns(bool aOutputs) const;
    // A new row's signal cells: the input default and "NOP", yellow.
    void FillNewRowSignals(int aRow);

    // ----- Cells by the user -----
    void ToggleInputCell(int aCol, int aRow);
    // Shows the logic editor for the output cell; registers a changed text
    // for undo.
    void EditLogicCell(int aCol, int aRow);
    // The editor; replaceable so that tests need no person. Returns the
    // modal result.
    using TLogicEditor = std::function<int(ILogicEditorHost &aHost, bool aMayEdit)>;
    TLogicEditor FLogicEditor;

    // ----- Logic editor host (the cell last double-clicked) -----
    QString RemoteGetActualCell() const override;
    void RemoteSetActualCell(const QString &aText) override;
    TColorRef RemoteGetActualCellColor() const override;
    void RemoteSetActualCellColor(TColorRef aColor) override;
    QString GetActualIO() const override;
    QString GetActualIOName() const override;
    QString GetActualSFNr() const override;
    QString GetActualSFNrPrio() const override;
    QString GetActualSFName() const override;
    QString GetActualSFK() const override;
    void SetActualLogicCell(int aCol, int aRow) { FActualCol = aCol, FActualRow = aRow; }

    // ----- Context commands (FCEMatrixCommands.cpp) -----
    void RefreshActions() override;
    void actDeleteIOColumnExecute() override;
    void actSetIColumnToNilExecute() override;
    void actSetIColumnToOneExecute() override;
    void actSetOColumnToONExecute() override;
    void actSetOColumnToOFFExecute() override;
    void actSetOColumnToNOPExecute() override;
    void actSetORowToONExecute() override;
    void actSetORowToOFFExecute() override;
    void actSetORowToNOPExecute() override;
    void actSetSelectionToExecute() override;
    void actInsertTestCaseBelowExecute() override;
    void DoDeleteIOColumn(int aCol);
    void DoSetIColumn(int aCol, const QString &aValue);
    // The column's numbered unlocked rows get aCommand; safety function rows
    // never get "ON": the number skipped is reported. False when refused.
    bool DoSetOColumn(int aCol, const QString &aCommand);
    void DoSetORow(int aRow, const QString &aCommand);
    void DoInsertTestRowBelow(int aRow);

    // ----- Update (FCEMatrixUpdate.cpp) -----
    // What the matrix holds and what the other tables say, read once.
    TCEMatrixState ReadState() const;
    TCEMatrixSources ReadSources() const;
    // "Tabelle aktualisieren" (right 9): the three steps as one change,
    // then the report. False when refused.
    bool DoUpdateTable();
    void ApplyUpdatePlan(const TCEMatrixUpdatePlan &aPlan, const TCEMatrixSources &aSources);
    // The lines the steps appended since the last showing.
    QString FUpdateReport;

    // ----- Lists for the compact matrix (FCEMatrixLists.cpp) -----
    bool GetListOfOutputs(QStringList &aOutputs, QStringList &aNames) const;
    bool GetListOfSF(QStringList &aNrs, QStringList &aPrios) const;
    bool GetListOfOperatingModes(QStringList &aModes) const;
    bool GetListOfLogicOfSF(const QString &aSFNr, const QString &aPrio, QStringList &aOutputs,
                            QStringList &aLogic) const;
    bool GetListOfCauses(const QString &aOutput, const QString &aOpMode, QString &aSFText,
                         QStringList &aCauses) const;

    // ----- Hints (FCEMatrixHints.cpp) -----
    // The hint of a cell (virtual coordinates); empty for none.
    QString CellHint(int aCol, int aRow) const;
    QString GetHiddenRowCstmFixedText(int aCol, int aRow) const override;

    // ----- Tool panel -----
    QPushButton *btnUpdateTable = nullptr;
    QPushButton *btnOptions = nullptr;
    QCheckBox *cbHideInputs = nullptr;
    QCheckBox *cbHideOutputs = nullptr;
    QCheckBox *cbSelectionActivate = nullptr;
    QCheckBox *cbSelectionShow = nullptr;
    QPushButton *btnCodeVisualisation = nullptr;
    void HideInputsClicked();
    void HideOutputsClicked();
    void SelectionActivateClicked();
    void SelectionShowClicked();

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void SetupColumns();
    void CreateWindowControls();
    void RefreshToolButtons();
    void ColourInputCell(int aCol, int aRow);
    void ColourOutputCell(int aCol, int aRow);
    void HideBlock(int aFirst, int aLast, bool aHide);
    void FitSignalRow();
    QString ColumnTitle(int aCol) const;
    // "SF3: ST" and the SF name, on two lines.
    QString CauseText(int aRow) const;
    // Writes aText into every listed output cell of numbered unlocked rows,
    // yellow, as one change.
    void WriteOutputCells(const std::vector<std::pair<int, int>> &aCells, const QString &aText);
    void InstallMustBeUpdatedHook();

    int FActualCol = -1;
    int FActualRow = -1;
    QTimer *FBlinkTimer = nullptr;
    // Columns picked while "Selektion aktivieren" is on.
    QSet<int> FSelectedColumns;
};
