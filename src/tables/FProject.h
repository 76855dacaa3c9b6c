#pragma once

#include "src/table/FConfiguredTable.h"

#include <array>

class QLabel;
class QPushButton;

// The project sheet: the project's master data in twenty labelled rows
// P0 .. P19 (file language, name, file path, format version, last change,
// checksum, state, version, number, customer, contractor, the persons of the
// six project roles, machine, documentation, document link). The program
// itself keeps the file path, last change and checksum; they never take
// part in undo and redo.
class TfrmProject : public TfrmConfiguredTable {
    Q_OBJECT
public:
    TfrmProject(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);

    // Virtual row of Pn (n = 0 .. 19), set by the scan.
    std::array<int, 20> FRowP{};

    QLabel *lblHintProjectSaveOnlyWithLogin = nullptr;
    QPushButton *btnOpenKVIniManager = nullptr;

    // Import, frame, version check, update of an older sheet (then the
    // program's version is written), scan, and the path of the opened file.
    void OpenTable(QObject *aSender) override;

    // The version cell (column "_Text", row "P3"), readable before the scan.
    QString GetProjectVersion(QObject *aSender) const;
    void SetProjectVersion(QObject *aSender);
    // P4 := now in the user's format; marks the sheet changed when it differs.
    void SetLastChange(QObject *aSender);
    // P2 := aFileName; marks the sheet changed when it differs.
    void SetFileName(QObject *aSender, const QString &aFileName);
    // Written without marking the sheet changed (the checksum run).
    void SetFileNameNoChange(QObject *aSender, const QString &aFileName);
    void SetLastChangeNoChange(QObject *aSender, const QString &aText);
    void SetChecksumNoChange(QObject *aSender, const QString &aChecksum);
    // Return P2 / P4 / P5 and empty the cell, without marking changed.
    QString GetInitFileNameNoChange(QObject *aSender);
    QString GetInitLastChangeNoChange(QObject *aSender);
    QString GetInitChecksumNoChange(QObject *aSender);
    // Role 1 .. 6 of the rows P11 .. P16; 0 for every other row.
    int GetRoleFromRow(int aRow) const;

    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    void GridGetEditorProp(int aRealCol, int aRealRow) override;
    void GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow) override;
    std::vector<TGridCoord> HistoryExcludedCells() const override;
    void RefreshActions() override;

protected:
    bool IdentifierZeroAllowed() const override { return true; }
    bool IsProjectSheet() const override { return true; }
    std::map<std::string, int *> LabelledRowFields() override;
    TGridCoord FirstShownCell() const override { return {FColText, FRowFirstX}; }

private:
    // The bookkeeping cells exist once the sheet has been scanned.
    bool IsBookkeepingReady() const { return FOpened; }
    QString TakeNoChange(int aRow);
};
