#pragma once

#include "src/table/FConfiguredTable.h"

// A4 requirements: the fixed list of requirements of the workbook template.
// Name and PLr of a listed requirement are never edited or pasted over; the
// user states its fulfilment, makes it active and validates it.
class TfrmRequirements : public TfrmConfiguredTable {
    Q_OBJECT
public:
    TfrmRequirements(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);

    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
    // A cell is editable only where it has an editor.
    void DoIsEditableCell(int ARow, int ACol, bool &CanEdit) override;
    void GridClipboardBeforePasteCell(int aCol, int aRow, QString &aValue, bool &aAllow) override;
    // The active toggle runs with no inline editor open, before and after.
    void GridDblClickCell(int aRealCol, int aRealRow) override;
    void RefreshActions() override;

protected:
    TGridCoord FirstShownCell() const override { return {FColVali, FRowFirstX}; }
};
