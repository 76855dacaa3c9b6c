#pragma once

#include "src/table/FConfiguredTable.h"

#include <array>

// C1 code review: review items with a reference to the evidence. The
// labelled rows CR1, CR3, CR5 and CR6 show the verification summaries of the
// measures, the IO list, the module architecture and the cause and effect
// matrix; they are computed, never edited, and refreshed on every entering.
class TfrmCodeReview : public TfrmConfiguredTable {
    Q_OBJECT
public:
    TfrmCodeReview(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);

    // Virtual rows of CR1 .. CR6, set by the scan.
    std::array<int, 6> FRowCR{};

    // Fetches the summaries into CR1, CR3, CR5 and CR6 and sums the table,
    // keeping the table's changed flag.
    void UpdateVeri(QObject *aSender);

    void EnterForm(QObject *aSender) override;
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    bool IsSumCell(int aCol, int aRow) const override;
    void RefreshActions() override;

protected:
    std::map<std::string, int *> LabelledRowFields() override;
    TGridCoord FirstShownCell() const override { return {FColVeri, FRowFirstX}; }

private:
    bool IsSummaryRow(int aRow) const;
};
