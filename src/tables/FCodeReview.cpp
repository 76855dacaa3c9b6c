/*
 * A code review window configured from the "codereview" definition. LabelledRowFields hands the
 * scan the addresses of FRowCR, and four of those rows, listed in cSummaryRows, show verification
 * summaries of other tables. UpdateVeri fills them on every entering; the editor and the sum logic
 * then treat their verification cells as computed. The row and cell commands of the context menu
 * are disabled.
 */
#include "src/tables/FCodeReview.h"

#include "src/table/KVTableSetup.h"
#include "src/tables/KVTableSummaries.h"

namespace {

// The labelled rows that show another table's verification summary, and
// the window class of that table.
struct TSummaryRow {
    // A zero-based index into FRowCR, so 5 is CR6.
    int Index; // 0 = CR1
    const char *Source;
};
constexpr TSummaryRow cSummaryRows[] = {
    {0, "TfrmMeasures"}, {2, "TfrmIOList"}, {4, "TfrmModule"}, {5, "TfrmCEMatrix"}};

} // namespace

TfrmCodeReview::TfrmCodeReview(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmConfiguredTable(aSender, aSheet, aPanel, "codereview", etwCodeReview)
{
    ConnectStandardEvents(false, false, false);
    Configure();
}

std::map<std::string, int *> TfrmCodeReview::LabelledRowFields()
{
    std::map<std::string, int *> rows;
    // FRowCR[0] is registered as "FRowCR1", matching roles numbered from 1.
    for (int i = 0; i < int(FRowCR.size()); ++i)
        rows["FRowCR" + std::to_string(i + 1)] = &FRowCR[std::size_t(i)];
    return rows;
}

bool TfrmCodeReview::IsSummaryRow(int aRow) const
{
    // Before opening, FRowCR still holds its initial zeros, which could otherwise match virtual
    // row 0.
    if (!IsOpened())
        return false;
    for (const TSummaryRow &s : cSummaryRows)
        if (aRow == FRowCR[std::size_t(s.Index)])
            return true;
    return false;
}

void TfrmCodeReview::UpdateVeri(QObject *aSender)
{
    if (!IsOpened())
        return;
    // The summaries and the proof check run inside KeepingChangedFlag, so refreshing them keeps
    // the table's changed flag as it was.
    KeepingChangedFlag([&] {
        for (const TSummaryRow &s : cSummaryRows)
            ShowSummary(FColVeri, FRowCR[std::size_t(s.Index)], gTableSummary(s.Source, epkVerification));
        CheckAllProofs(aSender);
    });
}

void TfrmCodeReview::EnterForm(QObject *aSender)
{
    TfrmConfiguredTable::EnterForm(aSender);
    UpdateVeri(aSender);
}

void TfrmCodeReview::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    TfrmConfiguredTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    // The verification cell of a summary row gets no editor, whatever the base class offered.
    if (v.X == FColVeri && IsSummaryRow(v.Y))
        aType = eedNone;
}

bool TfrmCodeReview::IsSumCell(int aCol, int aRow) const
{
    return TfrmConfiguredTable::IsSumCell(aCol, aRow) || (aCol == FColVeri && IsSummaryRow(aRow));
}

void TfrmCodeReview::RefreshActions()
{
    TfrmConfiguredTable::RefreshActions();
    gDisableHeadings(*this, gRowAndCellHeadings());
}
