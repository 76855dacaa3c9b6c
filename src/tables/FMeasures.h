#pragma once

#include "src/table/FConfiguredTable.h"

// A3 measures: the project's measures against faults of the safety-related
// application software, each active or not and verified. Rows are moved,
// grouped and exchanged through the program's row clipboard; the context
// menu is the full one of every table.
class TfrmMeasures : public TfrmConfiguredTable {
    Q_OBJECT
public:
    TfrmMeasures(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel);

    void GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType) override;
};
