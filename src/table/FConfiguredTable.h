#pragma once

#include "src/project/KVAccessMatrix.h"
#include "src/table/FMaster.h"

#include <functional>
#include <map>
#include <string>

struct TKVTableDef;

// A project table configured from its table definition: worksheet name,
// columns, labelled rows, prefixes and switches, its phases and rights from
// the access model, the plain opening (import, scan), the auto-sized rows on
// entering and the cell selected when it is first shown.
class TfrmConfiguredTable : public TfrmMasterTable {
    Q_OBJECT
public:
    TfrmConfiguredTable(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel, const char *aKey,
                        TKVTableWindow aWindow);

    const TKVTableDef &Definition() const;
    QString WorksheetName() const override;
    bool IsTableInPhase(int aPhase) override;
    void SetUserAccessRights(int aUserRole) override;
    // Import (an older sheet is brought up to date), then the scan.
    void OpenTable(QObject *aSender) override;
    void EnterForm(QObject *aSender) override;
    bool IsOpened() const { return FOpened; }

protected:
    // Where the table's labelled rows land, by row role.
    virtual std::map<std::string, int *> LabelledRowFields() { return {}; }
    // The virtual cell selected when the window is shown.
    virtual TGridCoord FirstShownCell() const { return {FColNr, FRowFirstX}; }
    // Fills the definitions; titles and labels in the project's language.
    void Configure();
    // A summary of another table in a computed cell, coloured by its text;
    // an empty summary (no such table yet) leaves the cell empty, uncoloured.
    void ShowSummary(int aCol, int aRow, const QString &aSummary);
    // Runs aUpdate (which rewrites computed cells) and gives the table back
    // the changed flag it had before: refreshed summaries are no user change.
    void KeepingChangedFlag(const std::function<void()> &aUpdate);
    // Grid events every project table takes.
    void ConnectStandardEvents(bool aDragRows, bool aGroups, bool aRowClipboard);
    void showEvent(QShowEvent *aEvent) override;
    bool FOpened = false;
    bool FShownSinceOpening = false;

private:
    const char *FKey;
    TKVTableWindow FWindow;
};
