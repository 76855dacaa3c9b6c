#pragma once

#include "src/table/KVFormalFindings.h"
#include "src/engineering/ModuleSignals.h"
#include "src/table/FMaster.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

// The IO list (A2.4): the safety-related input and output signals of the
// machine control. Rows "I<n>" form the input section at the top, rows
// "O<n>" the output section below; each signal has a name, the symbol the
// application program knows it by, its hardware address and data type, the
// module instances that use it, and whether it takes part in the cause and
// effect matrix.
//
// Responsibilities are split over several files: FIOList.cpp (layout,
// sections, editing, window, menu), FIOListSignals.cpp (the signal lists
// other tables read), FIOListModules.cpp (module assignment and module
// signal registration), FIOListChecks.cpp (formal checks) and
// FIOListExport.cpp ("I/O-Liste speichern").
class TfrmIOList : public TfrmMasterTable {
    Q_OBJECT
public:
    TfrmIOList(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);
    ~TfrmIOList() override;

    // ----- Engine -----
    void OpenTable(QObject *aSender) override;
    bool IsTableInPhase(int aPhase) override;
    void SetUserAccessRights(int aUserRole) override;
    QString WorksheetName() const override;
    // Recomputes the input and output sections after every row change.
    void AdjustRows(QObject *aSender) override;
    // Section header rows, and every signal row of a section while that
    // section has only one signal left in the matrix.
    bool IsProtectedRow(int aRow) const override;
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    void GridDblClickCell(int aRealCol, int aRealRow) override;
    void GridCellsChanged(const TGridRect &aCells) override;
    void GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow) override;
    void RestoreHistoryState(const TProjectHistoryStatePtr &aState) override;
    void EnterForm(QObject *aSender) override;
    void RefreshActions() override;
    void RefreshPopupMenu() override;

    // ----- Rows -----
    // "I" or "O" followed by a number (anything from a ":" on ignored).
    bool IsIORow(int aRow) const;
    bool IsInputRow(int aRow) const;
    bool IsOutputRow(int aRow) const;
    // In the matrix: the ActiveInCEMatrix cell is not "-".
    bool IsActiveInCEMatrix(int aRow) const;
    bool IsInInputSection(int aRow) const;
    bool IsInOutputSection(int aRow) const;
    // The identifier of a row without anything from a ":" on.
    QString RowIdentifier(int aRow) const;
    // The data row of an IO row's identifier; -1 when there is none.
    int FindIORow(const QString &aIdentifier) const;
    // The Module cell of an IO row: changed only by the module assignment
    // commands, never by typing, pasting or the bulk cell commands (which
    // ask here before they write a cell).
    bool IsModuleAssignmentCell(int aCol, int aRow) const;
    // The bulk cell commands leave the module assignment alone.
    bool CanBulkWriteCell(int aCol, int aRow) const override
    {
        return !IsModuleAssignmentCell(aCol, aRow) && TfrmMasterTable::CanBulkWriteCell(aCol, aRow);
    }
    bool CanBulkClearCell(int aCol, int aRow) const override
    {
        return !IsModuleAssignmentCell(aCol, aRow) && TfrmMasterTable::CanBulkClearCell(aCol, aRow);
    }

    // ----- Signals for the logic editor and the matrix (FIOListSignals.cpp) -----
    // The first line is project text 4003 / 4004, then "(*I4*) S17" for every
    // active row of the section. Raise EKVError on a duplicate line.
    void GetInputSignals(QStringList &aList) const;
    void GetOutputSignals(QStringList &aList) const;
    // Identifiers and signal texts of the active rows of section "I" or "O"
    // that are in the matrix. Raises EKVError on a duplicate.
    void GetIO(const QString &aSection, QStringList &aIdentifiers, QStringList &aSignals) const;
    QString GetIOName(const QString &aIdentifier) const;
    void GetIOInfo(const QString &aIdentifier, QString &aName, QString &aAddress, QString &aSymbol) const;
    bool GetSymbol(const QString &aIdentifier, QString &aSymbol) const;
    void GetModuleSignalSymbols(TModuleSignalSource aSource, QStringList &aList) const;
    // The Module cell as shown and handed on: its non-empty trimmed lines
    // joined by ", "; nothing for "-".
    QString ModuleCellDisplay(int aRow) const;

    // ----- Module assignment (FIOListModules.cpp) -----
    bool CanEditModuleAssignment(int aRow) const;
    // The instance names of the modules whose signal lines hold the row's
    // symbol, joined by CR LF.
    QString ModuleAssignmentOf(int aRow, const std::vector<TModuleSignalBinding> &aBindings) const;
    // The bindings of each symbol line, in binding order (built once per update).
    struct TModuleSymbolIndex {
        const std::vector<TModuleSignalBinding> *Bindings = nullptr;
        QHash<QString, std::vector<std::size_t>> BySymbol;
    };
    static TModuleSymbolIndex IndexModuleSymbols(const std::vector<TModuleSignalBinding> &aBindings);
    QString ModuleAssignmentOf(int aRow, const TModuleSymbolIndex &aIndex) const;
    // aRow -1: every row. Returns the number of rows whose cell changed; on a
    // failure the table is put back as it was and the error passed on.
    int UpdateModuleAssignments(int aRow);
    void ClearModuleAssignment(int aRow);
    void SetModuleAssignmentBlocked(int aRow, bool aBlocked);
    bool CanUpdateAllModuleAssignments() const;
    // The command handlers: errors are shown as message 5225.
    void btnModuleAssignmentClick();
    void actModuleAssignmentUpdateExecute();
    void actModuleAssignmentClearExecute();
    void actModuleAssignmentBlockExecute();
    void actModuleAssignmentUnblockExecute();

    // ----- Module signal registration (FIOListModules.cpp) -----
    bool CanRegisterModuleSignals(TModuleSignalSource aSource) const;
    TModuleSignalValidation ValidateModuleSignals(TModuleSignalSource aSource,
                                                  const std::vector<TModuleSignalDefinition> &aSignals,
                                                  QString &aFailedSymbol) const;
    void RegisterModuleSignals(TModuleSignalSource aSource, const std::vector<TModuleSignalDefinition> &aSignals);

    // ----- Formal checks (FIOListChecks.cpp) -----
    void btnIOListFormalChecksClick();
    // The same checks without any box: marks the cells, hands every finding
    // to aSink and how each check went to aOutcomes. With aAllChecks the
    // checks switched off in the project settings run too. False when the
    // sink ended the run.
    bool RunFormalChecks(const TKVFormalFindingSink &aSink, TKVFormalCheckOutcomes &aOutcomes,
                         bool aAllChecks = false);

    // ----- Saving the list (FIOListExport.cpp) -----
    // Asks for a file and writes the visible rows into it.
    void btnSaveIOListClick();
    // Writes the visible rows of the grid into a new workbook with one sheet
    // named message 5211. Raises EKVError or EXlsError when it cannot.
    void SaveIOListToFile(const QString &aFileName) const;
    // The file the user chose, empty when cancelled; replaceable for tests.
    std::function<QString()> FAskSaveFileName;

    void btnOpenKVIniManagerClick();

    // ----- Window -----
    QWidget *pnlTools = nullptr;
    QPushButton *btnIOListFormalChecks = nullptr;
    QPushButton *btnSaveIOList = nullptr;
    QPushButton *btnModuleAssignment = nullptr;
    QPushButton *btnOpenKVIniManager = nullptr;
    QLabel *imgSymbolNotice = nullptr;
    QMenu *miModuleAssignment = nullptr;
    QAction *actModuleAssignmentUpdate = nullptr;
    QAction *actModuleAssignmentClear = nullptr;
    QAction *actModuleAssignmentBlock = nullptr;
    QAction *actModuleAssignmentUnblock = nullptr;
    // Sizes the two text buttons to their captions.
    void LayoutTextButtons();
    // Puts the notice image into the title cell of the Symbol column.
    void PlaceSymbolNotice();
    void RefreshToolButtons();

protected:
    void showEvent(QShowEvent *aEvent) override;
    void resizeEvent(QResizeEvent *aEvent) override;
    // Writes one computed module cell; the update's single point of writing.
    virtual void WriteModuleAssignment(int aRow, const QString &aValue);

private:
    void SetupColumns();
    // Selects the Name cell of the first data row.
    void SelectFirstName();
    void CreateWindowControls();
    void CreateModuleAssignmentMenu();
    void SortPopupMenu(QMenu *aMenu);
    // Tells the cause and effect matrix that it must be updated.
    void FlagCEMatrix();
    // The matrix switch of a row toggled by a double click.
    void DblClickActiveInCEMatrix(int aRow);
    // Writes aChanges (row, value) into the Module column as one undoable
    // step; a failure restores the table and passes the error on.
    void WriteModuleCells(const std::vector<std::pair<int, QString>> &aChanges);
    // The IO rows of a section (first, last: the section's bounds).
    bool SectionHasIORow(int aFirst, int aLast) const;
    void SectionOf(TModuleSignalSource aSource, int &aFirst, int &aLast) const;
    // Runs a module assignment command: an error is shown as message 5225.
    void RunModuleAssignmentCommand(const std::function<void()> &aCommand);
    QStringList SignalList(int aFirst, int aLast, int aHeading) const;

    int FStoreSubscription = 0;
    // The first "I" and "O" rows (-1: none), found with the sections.
    int FRowFirstInputSignal = -1;
    int FRowFirstOutputSignal = -1;
    bool FShownOnce = false;
};

// Splits a multi-line cell into its lines (CR LF, LF or CR).
QStringList gCellLines(const QString &aText);
