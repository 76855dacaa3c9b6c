#include "src/tables/FValidation.h"

#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/table/KVTableSetup.h"
#include "src/tables/FCodeReview.h"
#include "src/tables/KVTableSummaries.h"

#include <cmath>

namespace {

const QString cValidationPrefix = QStringLiteral("V");
const QString cDocumentPrefix = QStringLiteral("D");

// VL1 .. VL7 in order: the source table and which of its summaries.
struct TSummarySource {
    const char *Source;
    TKVProofKind Kind;
};
constexpr TSummarySource cSummarySources[7] = {
    {"TfrmSFTable", epkValidation}, {"TfrmIOList", epkValidation},    {"TfrmRequirements", epkValidation},
    {"TfrmModule", epkVerification}, {"TfrmCEMatrix", epkVerification}, {"TfrmCEMatrix", epkValidation},
    {"TfrmCodeReview", epkVerification}};

} // namespace

TfrmValidation::TfrmValidation(QObject *aSender, TQELAdvTabSheet *aSheet, QWidget *aPanel)
    : TfrmConfiguredTable(aSender, aSheet, aPanel, "validation", etwValidation)
{
    FRowFirstDoc = 2;
    ConnectStandardEvents(false, false, false);
    Configure();
}

std::map<std::string, int *> TfrmValidation::LabelledRowFields()
{
    std::map<std::string, int *> rows;
    for (int i = 0; i < int(FRowVL.size()); ++i)
        rows["FRowVL" + std::to_string(i + 1)] = &FRowVL[std::size_t(i)];
    return rows;
}

bool TfrmValidation::HasPrefix(int aRow, const QString &aPrefix) const
{
    return IsRowX(aRow) && IsANr(aRow) && GetCellOrEmpty(FColNr, aRow).trimmed().startsWith(aPrefix);
}

int TfrmValidation::FirstRowWithPrefix(const QString &aPrefix) const
{
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (HasPrefix(r, aPrefix))
            return r;
    return -1;
}

void TfrmValidation::AdjustRows(QObject *aSender)
{
    TfrmConfiguredTable::AdjustRows(aSender);
    // The blocks: validation rows from the first data row to the last "V"
    // row, documents from the first "D" row to the end. A missing block is
    // empty.
    FRowLastVal = FRowFirstX - 1;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if (HasPrefix(r, cValidationPrefix))
            FRowLastVal = r;
    const int firstDoc = FirstRowWithPrefix(cDocumentPrefix);
    FRowFirstDoc = firstDoc >= 0 ? firstDoc : FRowLastX + 1;
}

bool TfrmValidation::IsSummaryRow(int aRow) const
{
    if (!IsOpened())
        return false;
    for (int row : FRowVL)
        if (aRow == row)
            return true;
    return false;
}

void TfrmValidation::UpdateVali(QObject *aSender)
{
    if (!IsOpened())
        return;
    // VL7 shows the code review's own sum, which depends on its summaries.
    for (TFormKALVORATableAbs *table : gProject().Tables())
        if (auto *review = qobject_cast<TfrmCodeReview *>(table))
            review->UpdateVeri(aSender);

    KeepingChangedFlag([&] {
        for (std::size_t i = 0; i < FRowVL.size(); ++i)
            ShowSummary(FColVali, FRowVL[i], gTableSummary(cSummarySources[i].Source, cSummarySources[i].Kind));
        CheckAllProofs(aSender);
    });
}

void TfrmValidation::EnterForm(QObject *aSender)
{
    TfrmConfiguredTable::EnterForm(aSender);
    UpdateVali(aSender);
}

void TfrmValidation::CheckAllProofs(QObject *aSender)
{
    TfrmConfiguredTable::CheckAllProofs(aSender);
    if (!FHasRowSum || FRowSum <= 0 || !ExistsGridRow(RealRow(FRowSum)) || !ExistsGridCol(RealCol(FColVali)))
        return;
    // A validation row is done when its cell is lime (a summary row is lime
    // only when its source reads "OK"); a document row when it reads "OK".
    int total = 0, ok = 0;
    for (int r = FRowFirstX; r <= FRowLastVal; ++r)
        if (IsANr(r)) {
            ++total;
            ok += GetCellColor(FColVali, r) == clLime ? 1 : 0;
        }
    for (int r = FRowFirstDoc; r <= FRowLastX; ++r)
        if (IsANr(r)) {
            ++total;
            ok += IsCellOK(FColVali, r) ? 1 : 0;
        }
    DisableCellsChanged();
    if (ok == total) {
        SetOK(FColVali, FRowSum);
    } else {
        // Halves go to the even neighbour, as every sum of the program.
        const int percent = int(std::nearbyint(100.0 * ok / total));
        SetNotOK(FColVali, FRowSum, QStringLiteral("%1 %").arg(percent, 3));
    }
    EnableCellsChanged();
}

void TfrmValidation::GridGetEditorType(int aRealCol, int aRealRow, TGridEditorType &aType)
{
    TfrmConfiguredTable::GridGetEditorType(aRealCol, aRealRow, aType);
    const TGridCoord v = ConvertRealToVirt(aRealCol, aRealRow);
    if (!IsOpened() || v.X != FColVali || !IsRowX(v.Y) || !IsANr(v.Y) || IsRowLocked(v.Y) || !gHasRight(11))
        return;
    // The rows down to VL7 show the summaries of other tables.
    if (v.Y <= FRowVL[6])
        aType = eedNone;
}

bool TfrmValidation::IsSumCell(int aCol, int aRow) const
{
    return TfrmConfiguredTable::IsSumCell(aCol, aRow) || (aCol == FColVali && IsSummaryRow(aRow));
}

bool TfrmValidation::IsProtectedRow(int aRow) const
{
    // The heading rows directly above each block.
    const int firstVal = FirstRowWithPrefix(cValidationPrefix);
    const int firstDoc = FirstRowWithPrefix(cDocumentPrefix);
    const bool above = (firstVal >= 0 && aRow == firstVal - 1) || (firstDoc >= 0 && aRow == firstDoc - 1);
    return above && !IsANr(aRow);
}

void TfrmValidation::RefreshActions()
{
    TfrmConfiguredTable::RefreshActions();
    gDisableHeadings(*this, gRowAndCellHeadings());
}
