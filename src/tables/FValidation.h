#pragma once

#include "src/table/FConfiguredTable.h"

#include <array>

// D1 validation: the validation block (identifiers "V") with the labelled
// rows VL1 .. VL7, which show the validation and verification summaries of
// the other tables, and the document block (identifiers "D"). Its own sum
// counts a validation row as done when its cell is lime and a document row
// when it reads "OK".
class TfrmValidation : public TfrmConfiguredTable {
    Q_OBJECT
public:
    TfrmValidation(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);

    // Virtual rows of VL1 .. VL7, set by the scan.
    std::array<int, 7> FRowVL{};

    // The code review's summaries first, then VL1 .. VL7 and the sums,
    // keeping the table's changed flag.
    void UpdateVali(QObject *aSender);

    void EnterForm(QObject *aSender) override;
    void AdjustRows(QObject *aSender) override;
    void CheckAllProofs(QObject *aSender) override;
    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    bool IsSumCell(int aCol, int aRow) const override;
    bool IsProtectedRow(int aRow) const override;
    void RefreshActions() override;

protected:
    std::map<std::string, int *> LabelledRowFields() override;
    TGridCoord FirstShownCell() const override { return {FColReference, FRowFirstDoc}; }

private:
    bool IsSummaryRow(int aRow) const;
    // First virtual row whose identifier has aPrefix; -1 when none.
    int FirstRowWithPrefix(const QString &aPrefix) const;
    bool HasPrefix(int aRow, const QString &aPrefix) const;
};
