#pragma once

#include "src/history/ProjectChangeProtocol.h"
#include "src/history/ProtocolView.h"
#include "src/table/FConfiguredTable.h"

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;

// The change protocol: one row per recorded change (number "L" n, time,
// user, table, row, column, old and new value), written by the program only.
// Entries come from the history (added when a step is done or redone, taken
// out when it is undone), from switching the protocol on or off and from
// clearing it; nobody edits a cell.
//
// The user filters the rows by column values (drop-downs in the title row),
// searches them and sorts them by a column; filters and sort are kept in the
// project workbook as the sheet's own auto filter, the search is not.
//
// Theme files: FProtocol.cpp (window, opening, saving, rights),
// FProtocolEntries.cpp (adding, removing, clearing), FProtocolView.cpp
// (filters, search, sort).
class TfrmProtocol : public TfrmConfiguredTable {
    Q_OBJECT
public:
    TfrmProtocol(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);

    // ----- Entries (FProtocolEntries.cpp) -----
    // One more than the largest entry number; 1 for an empty protocol.
    int NextProtocolNumber() const;
    // Entries that are neither a clear nor a logging switch.
    int NormalEntryCount() const;
    // The largest number of a clear entry; 0 when never cleared.
    int LatestClearNumber() const;
    // A logged-in project leader in a project opened for writing.
    bool CanClearProtocol() const;
    // Adds (aForward) or removes the entries; entries a clear removed are
    // left alone. On a failure the table and its changed mark are put back
    // and the exception passes on.
    void ApplyProtocolEntries(const std::vector<TProtocolEntry> &aEntries, bool aForward);
    // Adds aAdd and removes the entries numbered aRemove in one go, as
    // ApplyProtocolEntries does.
    void ApplyProtocolChanges(const std::vector<TProtocolEntry> &aAdd, const std::vector<int> &aRemove);
    // Removes every entry but the clears and logging switches and adds
    // aClearEntry. Raises EProjectHistory "Clearing the protocol is not
    // permitted." without the right.
    void ApplyProtocolClear(const TProtocolEntry &aClearEntry);
    // The numbers of the entries the protocol holds, ascending.
    std::vector<int> EntryNumbers() const;

    // ----- View (FProtocolView.cpp) -----
    const TProtocolView &View() const { return FView; }
    QString PersistentViewSignature() const { return FView.PersistentViewSignature(); }
    // Raises std::out_of_range "Invalid protocol filter column." for a column
    // outside the table; marks the table changed unless read-only.
    void SetColumnFilter(int aColumn, const QStringList &aValues, bool aAllSelected);
    // Raises std::out_of_range "Invalid protocol sort column."; marks the
    // table changed unless read-only.
    void SetProtocolSort(int aColumn, bool aDescending);
    // Removes every filter and the search text (the sort stays).
    void ResetProtocolFilters();
    QString SearchText() const { return FSearchText; }
    void SetSearchText(const QString &aText);
    // Re-applies filters, search and sort to the grid.
    void ApplyView();
    // A title cell was clicked: sorts by that column, ascending or, when it
    // is the ascending sort column already, descending.
    void TitleClicked(int aColumn);
    // Whether a data row is shown by the filters and the search.
    bool IsRowShown(int aRow) const;

    // ----- Window, opening and saving (FProtocol.cpp) -----
    void SetOnClearRequested(std::function<void()> aHandler);
    // The clear button's click: asks (80118) and asks the owner to clear.
    void ClearButtonClick();
    void RefreshButtons();
    QPushButton *ClearButton() const { return FClearButton; }
    QPushButton *FilterResetButton() const { return FFilterResetButton; }
    QLineEdit *SearchEdit() const { return FSearchEdit; }
    QToolButton *SettingsButton() const { return FSettingsButton; }

    TProjectHistoryStatePtr CaptureHistoryState() override;
    void RestoreHistoryState(const TProjectHistoryStatePtr &aState) override;
    void OpenTable(QObject *aSender) override;
    // Rows of older programs: highlighted rows formatted anew, colour values
    // stored without their names named (entries written since keep their
    // texts, whatever the language of whoever opens the project).
    void UpgradeStoredForm() override;
    void ExportTable(QObject *aSender) override;
    void EnterForm(QObject *aSender) override;
    void SetUserAccessRights(int aUserRole) override;
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    void GridClickCell(int aRealCol, int aRealRow) override;
    std::shared_ptr<IProjectProtocol> CreateProjectProtocol() override;
    // Writes the view into the workbook when the table was exported in this
    // save (right before the workbook is written).
    void SaveProjectExcel() override;

    // The texts of a row's cells, one per table column.
    QStringList RowTexts(int aRow) const;
    // An entry's row: "L" n in the number column and something besides (the
    // one row of an empty protocol may be numbered without being an entry).
    bool IsEntryRow(int aRow) const;
    // The entry number of a row; 0 for a row that is no entry.
    int EntryNumberOf(int aRow) const;

protected:
    bool RecordsInProtocol() const override { return false; }
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
    // Writes one entry into its row (tests derive to inject failures here).
    virtual void InsertEntry(const TProtocolEntry &aEntry);

private:
    friend class TProtocolViewGuard;
    void CreateControls();
    // The protocol's rows: FRowFirstX .. FRowLastX.
    bool IsEmptyProtocol() const;
    int FindEntryRow(int aNumber) const;
    void RemoveEntryRow(int aRow);
    void FormatRow(int aRow, bool aHighlight);
    // Shows every row sorted by number, the filter off; ApplyView undoes it.
    void PrepareView();
    void SortRowsBy(int aColumn, bool aDescending);
    bool RowLess(int aColumn, int aRealRowA, int aRealRowB) const;
    void MarkViewChanged();
    // Runs aChange with rollback: on a failure the table and its changed
    // mark are put back.
    void WithRollback(const std::function<void()> &aChange);
    void FilterDropDown(int aCol, QStringList &aItems, std::vector<bool> &aChecked);
    void FilterCheckClick(int aCol, int aIndex, std::vector<bool> &aChecked);
    void FilterDropDownClosed(int aCol);
    int LastColumn() const;

    QToolButton *FSettingsButton = nullptr;
    std::function<void()> FOnClearRequested;
    TProtocolView FView;
    TProjectHistoryStatePtr FEmptyState;
    QString FSearchText;
    int FSuspendSearch = 0;
    int FChangingView = 0;
    QStringList FPopupValues;
    QLabel *FSearchLabel = nullptr;
    QLineEdit *FSearchEdit = nullptr;
    QPushButton *FFilterResetButton = nullptr;
    QPushButton *FClearButton = nullptr;
    bool FExportedInSave = false;
    // The largest entry number and the latest clear, kept while entries are
    // added (every step reads them; the protocol may hold many thousands).
    // 0 / -1: to be counted again.
    mutable int FKnownLargest = -1;
    mutable int FKnownLatestClear = -1;
    void ForgetNumbers() { FKnownLargest = FKnownLatestClear = -1; }
    std::weak_ptr<IProjectProtocol> FProtocol;
};

// The user text written into every entry (who is logged in, in which role).
QString gProtocolUserText();
