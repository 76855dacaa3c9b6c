// Inserting and deleting one row of a 20,000-row table through the table
// engine (identifier, formats, marks, proofs, sums), side by side with the
// grid's own insertion and removal of one row.
#include "platform/grid/TKVGridStore.h"
#include "src/table/FMaster.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 20000;
constexpr int kCols = 12;

// Nr, Bezeichnung and four more data columns, Sperre, Verifikation,
// Validierung, Diagnose, Kommentar, Kommentar Prüfer; a sum row below.
class TBenchTable : public TfrmMasterTable {
public:
    explicit TBenchTable(bool aSumRow = true) : TfrmMasterTable(nullptr, nullptr, nullptr)
    {
        static const char *titles[kCols] = {"Nr", "Bezeichnung", "Ursache", "Wirkung", "Maßnahme", "Quelle",
                                            "Sperre", "Verifikation", "Validierung", "Diagnose", "Kommentar",
                                            "Kommentar Prüfer"};
        int *fields[kCols] = {&FColNr, &FColName, &FColText, &FColSymbol, &FColAddress, &FColDataType,
                              &FColLock, &FColVeri, &FColVali, &FColDiag, &FColComment, &FColCommentTester};
        for (int c = 0; c < kCols; ++c)
            FColumnArr.push_back({QString::fromUtf8(titles[c]), fields[c], c < 2});
        FColumnArrLastXIndex = 5;
        FCharRow = {QStringLiteral("R")};
        FHasLock = FHasVeri = FHasVali = FHasDiag = true;
        FHasRowSum = aSumRow;
        TKVGridStore &g = Grid();
        g.SetAllColCount(kCols);
        g.SetAllRowCount(kRows + 16);
        g.SetCellsEx(0, 0, QStringLiteral("€€€€"));
        for (int c = 0; c < kCols; ++c)
            g.SetCellsEx(c, 1, QString::fromUtf8(titles[c]));
        for (int r = 0; r < kRows; ++r) {
            const int row = r + 2;
            g.SetCellsEx(0, row, QStringLiteral("R%1").arg(r + 1));
            for (int c = 1; c < 6; ++c)
                g.SetCellsEx(c, row, QStringLiteral("Text %1 in Spalte %2").arg(r).arg(c));
            g.SetCellsEx(6, row, r % 3 ? QStringLiteral("o") : QStringLiteral("x"));
            g.SetCellsEx(7, row, r % 2 ? QStringLiteral("OK") : QString());
        }
        g.SetCellsEx(0, kRows + 2, QStringLiteral("$$$$"));
        ScanAndCheckTable(this);
    }
    void OpenTable(QObject *) override {}
    bool IsTableInPhase(int) override { return true; }
    void SetUserAccessRights(int) override {}
};

void BM_GridInsertAndRemoveRow(benchmark::State &aState)
{
    TBenchTable t;
    TKVGridStore &g = t.Grid();
    const int row = t.RealRow(kRows / 2);
    for (auto _ : aState) {
        g.InsertRows(row);
        g.RemoveRows(row);
    }
}
BENCHMARK(BM_GridInsertAndRemoveRow)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The sums of the proof columns are counted again after every change of the
// rows, from row facts kept for the rows that did not change; a table without
// a sum row only looks up its next identifier.
void BM_TableInsertAndDeleteRow(benchmark::State &aState)
{
    TBenchTable t(aState.range(0) != 0);
    const int row = kRows / 2;
    for (auto _ : aState) {
        t.DoInsertRowsBelow(row, 1, 1, eschInherit, evSilent);
        t.DeleteRow(row + 1);
    }
}
BENCHMARK(BM_TableInsertAndDeleteRow)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
