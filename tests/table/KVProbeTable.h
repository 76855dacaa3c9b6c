#pragma once

#include "src/project/KVAccessRights.h"
#include "src/table/FMaster.h"

#include <QStringList>
#include <vector>

class TQELAdvTabSheet;

// A small table built in code: "R" rows, the columns Nr, Bezeichnung (the
// data area), then Sperre, Verifikation, Kommentar, Kommentar Prüfer.
class TfrmProbeTable : public TfrmMasterTable {
    Q_OBJECT
public:
    explicit TfrmProbeTable(TQELAdvTabSheet *aSheet = nullptr, QWidget *aPanel = nullptr);

    // Fills the grid with the sheet rows (real coordinates).
    void SetSheet(const std::vector<QStringList> &aRows);
    QStringList SheetRow(int aRealRow) const;

    TAccessRights FRights = 0;

    void OpenTable(QObject *aSender) override { ScanAndCheckTable(aSender); }
    bool IsTableInPhase(int) override { return true; }
    void SetUserAccessRights(int) override { gSetCurrentRights(FRights); }
    QString WorksheetName() const override { return QStringLiteral("A3 Maßnahmen"); }

    // Commands the probe enables on top of what the base decides.
    QStringList FExtraCommands;
    void RefreshActions() override;
};

// A typical sheet: free text, start marker, title row, data rows, end marker.
std::vector<QStringList> gProbeSheet(const std::vector<QStringList> &aDataRows,
                                     const QString &aOpen = QStringLiteral("€€€€"),
                                     const QString &aClose = QStringLiteral("$$$$"));
