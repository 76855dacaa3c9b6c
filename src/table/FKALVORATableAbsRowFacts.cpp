// The per-row facts behind the proof sums and the numbering, derived once per
// row content (see KVRowFacts.h) so that row operations on large tables do
// not read every row again.
#include "src/table/FKALVORATableAbs.h"

#include "platform/grid/TKVGridStore.h"

#include <algorithm>

const std::vector<TKVRowFacts> &TFormKALVORATableAbs::DataRowFacts() const
{
    TKVRowFactsContext context;
    for (const QString &prefix : FCharRow)
        context.Prefixes << prefix;
    context.Columns = {FColNr,   FColLock, FColActive, FColVeri,           FColDiag,           FColVali,
                       FHasLock, FHasActive, FHasVeri, FHasDiag,           FHasVali,           FNrHiddenStartCols,
                       FGrid->AllColCount()};
    // Rows of the data area the grid lacks (only while a table is being
    // set up) are derived afresh and not kept.
    const int first = RealRow(FRowFirstX);
    const int count = std::max(0, FRowLastX - FRowFirstX + 1);
    const int present = std::clamp(FGrid->AllRowCount() - first, 0, count);
    FRowStamps.clear();
    if (first >= 0)
        FGrid->RowStamps(first, present, FRowStamps);
    FRowStamps.resize(std::size_t(count), 0);
    return FRowFacts.Refresh(context, FRowStamps, [this](std::size_t aIndex) {
        const int row = FRowFirstX + int(aIndex);
        TKVRowFacts facts;
        facts.IsNr = IsANr(row);
        facts.Locked = IsRowLocked(row);
        facts.Active = IsRowActive(row);
        facts.VeriOK = FHasVeri && IsCellOK(FColVeri, row);
        facts.DiagOK = FHasDiag && IsCellOK(FColDiag, row);
        facts.ValiOK = FHasVali && IsCellOK(FColVali, row);
        QString prefix;
        facts.HasNumber = SplitIdentifier(GetCellOrEmpty(FColNr, row), prefix, facts.Number);
        return facts;
    });
}
