#pragma once

#include "src/engineering/ModuleInputSelection.h"
#include "src/engineering/ModuleSignals.h"
#include "src/table/FMaster.h"
#include "src/table/KVFormalFindings.h"

#include <QStringList>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;
class TfrmIOList;

// The module architecture table (B3): one row per instance of a function
// block of the safety program. Rows "IM<n>" (input modules, reading signals
// of the IO list's input section) form the input section at the top, rows
// "OM<n>" (output modules, driving output signals) the output section below.
//
// Files: FModules.cpp (layout, sections, editing rules, the choice of a
// function block, window), FModulesSignals.cpp (what the IO list, the logic
// editor and the matrix read), FModulesSignalCell.cpp (the signal cell edited
// through the module signal dialog), FModulesChecks.cpp (formal checks).
class TfrmModule : public TfrmMasterTable {
    Q_OBJECT
public:
    TfrmModule(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);
    ~TfrmModule() override;

    // ----- Engine -----
    void OpenTable(QObject *aSender) override;
    bool IsTableInPhase(int aPhase) override;
    void SetUserAccessRights(int aUserRole) override;
    QString WorksheetName() const override;
    void AdjustRows(QObject *aSender) override;
    bool IsProtectedRow(int aRow) const override;
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    void GridGetEditorProp(int aRealCol, int aRealRow) override;
    void GridComboChange(int aCol, int aRow, int aIndex, const QString &aText) override;
    void GridCellValidate(int aCol, int aRow, QString &aValue, bool &aValid) override;
    void GridDblClickCell(int aRealCol, int aRealRow) override;
    void GridCellsChanged(const TGridRect &aCells) override;
    void GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow) override;
    void RestoreHistoryState(const TProjectHistoryStatePtr &aState) override;
    void EnterForm(QObject *aSender) override;
    void RefreshActions() override;

    // ----- Rows -----
    bool IsModuleRow(int aRow) const;
    bool IsInputModuleRow(int aRow) const;
    bool IsOutputModuleRow(int aRow) const;
    TModuleSignalSource SourceOf(int aRow) const;
    // InputParam for input modules, OutputParam for output modules.
    int SignalColumnOf(int aRow) const;
    bool IsSignalCell(int aCol, int aRow) const;
    // The row of an identifier ("IM3"); -1 when there is none.
    int FindModuleRow(const QString &aIdentifier) const;

    // ----- Choosing a function block -----
    // Fills the row from a library line (fields separated by ";"), each
    // write undoable.
    void FillRowFromLibraryLine(int aRow, const QString &aLine);
    // The library's parameter field as the Parameter cell holds it: one
    // "name:value" per line.
    static QString ConvertParameters(const QString &aField);

    // ----- What other tables read (FModulesSignals.cpp) -----
    std::vector<TModuleSignalBinding> GetModuleSignalBindings() const;
    // The output symbol of a one-line OutputParam (with the instance name in
    // front when the settings ask for it). False with message 6601 (no such
    // row), 6602 (inactive) or 6603 (several outputs) in aMessage.
    bool GetSymbol(const QString &aIdentifier, QString &aSymbol, QString *aMessage = nullptr) const;
    // Every output line of the row, trimmed, each with and without the
    // instance name, for the matrix to match against.
    QStringList GetOutputSymbols(const QString &aIdentifier) const;
    // The same outputs in pairs: the bare output and, where the row has an
    // instance name, "instance.output" (else empty).
    std::vector<std::pair<QString, QString>> GetOutputReadings(const QString &aIdentifier) const;
    // The module outputs the logic editor offers, as the project settings
    // choose them; or the sections and the variant asked for (the editor
    // keeps both variants, with and without instance name, side by side).
    void AddVariables(QStringList &aList) const;
    void AddVariables(QStringList &aList, bool aInputModules, bool aOutputModules, bool aWithInstanceName) const;
    QStringList GetInputInstanceName() const;
    QStringList GetOutputInstanceName() const;

    // ----- The signal cell (FModulesSignalCell.cpp) -----
    bool CanEditSignalCell(int aRow) const;
    // Opens the module signal dialog for the row and applies its result.
    void EditSignalCell(int aRow);
    // Applies a dialog result to the row: registers the new signals in the
    // IO list, then writes the cell; on an error both tables go back to
    // where they were. The outcome is shown as an error box (6640-6644).
    bool ApplySignalEdit(int aRow, const TModuleInputEditResult &aResult);
    // The dialog; replaceable so that tests need no person. Returns true and
    // the result when the user ended with OK.
    using TSignalDialog = std::function<bool(QWidget *aOwner, const QString &aModule, const QStringList &aAvailable,
                                             const QString &aCellText, TModuleSignalSource aSource, bool aMayEdit,
                                             bool aMayRegister, TModuleInputEditResult &aResult)>;
    TSignalDialog FSignalDialog;

    // ----- Formal checks (FModulesChecks.cpp) -----
    // Signal lines of active modules that are no symbol of the IO list's
    // matching section, and instance names used by two active rows.
    bool RunFormalChecks(const TKVFormalFindingSink &aSink, TKVFormalCheckOutcomes &aOutcomes, bool aAllChecks = false);

    void btnModulManagerClick();
    void btnOpenKVIniManagerClick();

    QWidget *pnlTools = nullptr;
    QPushButton *btnModulManager = nullptr;
    QPushButton *btnOpenKVIniManager = nullptr;

protected:
    void showEvent(QShowEvent *aEvent) override;

private:
    void SetupColumns();
    void CreateWindowControls();
    void RefreshToolButtons();
    void SelectFirstFBName();
    void FlagCEMatrix();
    void InstallProviders();
    TfrmIOList *IOList() const;
    QString InstanceOutput(int aRow, const QString &aLine) const;
    QString InstanceOutput(int aRow, const QString &aLine, bool aWithInstanceName) const;
    void AddSectionVariables(QStringList &aList, bool aInput, bool aWithInstanceName) const;
    bool HasModulePrefix(int aRow, const char *aPrefix) const;
    QStringList InstanceNames(bool aInput) const;

    int FRowFirstInputModule = -1;
    int FRowFirstOutputModule = -1;
    bool FShownOnce = false;
};
