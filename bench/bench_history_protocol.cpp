// The change protocol's cost on a large project: a 20,000 x 40 table beside
// a protocol of 20,000 entries filtered on one column. The idle checkpoint
// after a one-cell edit with the protocol off (Arg 0) and on (Arg 1): on,
// it also compares the table's snapshots and adds the entry. Saving the two
// tables into the workbook without (Arg 0) and with (Arg 1) the protocol's
// stored view.
#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVXlsFile.h"
#include "src/common/KVGlobalFunc.h"
#include "src/history/ProjectHistoryController.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/FMaster.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableSetup.h"
#include "src/tables/FProtocol.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 20000;
constexpr int kCols = 40;
constexpr int kEntries = 20000;

// The measures sheet of the template, grown to 20,000 rows of 40 columns.
class TLargeTable : public TfrmMasterTable {
public:
    // Null owners. Two key columns, "Nr" and "Bezeichnung", are bound to FColNr and FColName.
    // FColumnArrLastXIndex 1 is the index of the second entry.
    TLargeTable() : TfrmMasterTable(nullptr, nullptr, nullptr)
    {
        FColumnArr.push_back({QStringLiteral("Nr"), &FColNr, true});
        FColumnArr.push_back({QStringLiteral("Bezeichnung"), &FColName, true});
        FColumnArrLastXIndex = 1;
        FCharRow = {QStringLiteral("R")};
        TKVGridStore &g = Grid();
        g.SetAllColCount(kCols);
        // kRows + 4 grid rows: row 0 holds the marker text, row 1 the headers, rows 2 to kRows + 1
        // the data and row kRows + 2 the closing marker.
        g.SetAllRowCount(kRows + 4);
        g.SetCellsEx(0, 0, QStringLiteral("€€€€"));
        g.SetCellsEx(0, 1, QStringLiteral("Nr"));
        g.SetCellsEx(1, 1, QStringLiteral("Bezeichnung"));
        for (int c = 2; c < kCols; ++c)
            g.SetCellsEx(c, 1, QStringLiteral("#Spalte %1").arg(c));
        static const char *words[] = {"Not-Halt", "Schutztür", "Lichtvorhang", "Zweihand", "Quittierung"};
        for (int r = 0; r < kRows; ++r) {
            // Data row r sits at grid row r + 2 and is numbered R1 to R20000, with the same "R"
            // prefix as FCharRow.
            g.SetCellsEx(0, r + 2, QStringLiteral("R%1").arg(r + 1));
            for (int c = 1; c < kCols; ++c)
                g.SetCellsEx(c, r + 2, QStringLiteral("%1 %2-%3").arg(words[(r + c) % 5]).arg(r).arg(c));
        }
        g.SetCellsEx(0, kRows + 2, QStringLiteral("$$$$"));
        // The scan runs only after every header and marker is written, so it reads the finished
        // layout.
        ScanAndCheckTable(this);
    }
    // The sheet name comes from the "measures" table definition.
    QString WorksheetName() const override { return gDefinedWorksheetName(*gFindTableDefinition(QStringLiteral("measures"))); }
    // Opening, phase checks and access rights are overridden with no-ops, so nothing beyond the
    // constructor's grid is loaded or restricted.
    void OpenTable(QObject *) override {}
    bool IsTableInPhase(int) override { return true; }
    void SetUserAccessRights(int) override {}
};

struct TProject {
    std::unique_ptr<TLargeTable> Table;
    std::unique_ptr<TfrmProtocol> Protocol;
    std::unique_ptr<TProjectHistoryController> History;

    TProject()
    {
        // The program folder is set first, because the text library and the workbook path are both
        // taken from it.
        gSetProgramFolder(QStringLiteral(KV_BENCH_PROGRAM_DIR));
        gLoadProjectTextLibrary();
        gProject().OpenWorkbook(QStringLiteral(KV_BENCH_PROGRAM_DIR) + QLatin1Char('/') + gLoadMessage(65, 30000));
        TKVProjectState &s = gProject().State();
        // Logged in with role 1 before the entries are made, so each entry carries s.UserText.
        s.LoggedIn = true;
        s.CurrentRole = 1;
        s.UserText = QStringLiteral("Angemeldet: Anna Berg (Projektleiter)");
        Table = std::make_unique<TLargeTable>();
        Protocol = std::make_unique<TfrmProtocol>(nullptr, nullptr, nullptr);
        Protocol->OpenTable(nullptr);
        std::vector<TProtocolEntry> entries;
        entries.reserve(kEntries);
        // Entries alternate between sheets: odd i names this table, even i another sheet. The row
        // is R(i % kRows + 1), so i = 1 gives R2 on this table and i = 2 gives R3 on the other
        // sheet.
        for (int i = 1; i <= kEntries; ++i)
            entries.push_back({i, QDateTime::currentDateTime(), s.UserText,
                               {CellValue, i % 2 ? Table->SheetTitle() : QStringLiteral("A1 Sicherheitsfunktionen"),
                                QStringLiteral("R%1").arg(i % kRows + 1), QStringLiteral("Bezeichnung"),
                                QStringLiteral("alt %1").arg(i), QStringLiteral("neu %1").arg(i)},
                               false});
        Protocol->ApplyProtocolEntries(entries, true);
        // The filter is set on the protocol's FColGrid column to this table's title.
        Protocol->SetColumnFilter(Protocol->FColGrid, {Table->SheetTitle()}, false);
        History = std::make_unique<TProjectHistoryController>(nullptr, nullptr, [] { return true; },
                                                              [this] { return Table.get(); });
        // The protocol is attached before the table is added and Start is called.
        History->SetProtocol(Protocol->CreateProjectProtocol());
        History->AddTable(Table.get());
        History->Start();
    }
};

TProject &Project()
{
    // Built once, on the first call, and shared by both benchmarks and all their arguments and
    // repetitions. Entries and edits therefore build up across runs.
    static TProject project;
    return project;
}

void BM_ProtocolCheckpointAfterOneCellEdit(benchmark::State &aState)
{
    TProject &p = Project();
    // Arg 0 turns logging of all changes off, and Arg 1 turns it on.
    gKVIniMgr().SetLogAllChanges(aState.range(0) != 0);
    static int i = 0;  // every edit writes a new value, across repetitions
    for (auto _ : aState) {
        aState.PauseTiming();
        // The row is 1 + (i * 7919) % kRows, so i = 0, 1, 2, 3 gives rows 1, 7920, 15839 and 3758.
        // The edit is made with the timer paused, so only the checkpoint is measured.
        p.Table->SetCellRegisterChange(p.Table->FColName, 1 + (i * 7919) % kRows, QStringLiteral("Wert %1").arg(i));
        ++i;
        aState.ResumeTiming();
        p.History->Checkpoint();
    }
    // The protocol's next number minus one.
    aState.counters["entries"] = double(p.Protocol->NextProtocolNumber() - 1);
}
BENCHMARK(BM_ProtocolCheckpointAfterOneCellEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20)
    ->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProtocolSaveWithView(benchmark::State &aState)
{
    TProject &p = Project();
    TXlsFile &book = gProject().Workbook();
    for (auto _ : aState) {
        // Both tables are exported on every iteration. Only Arg 1 also stores the protocol's view
        // before the workbook is serialized to bytes.
        p.Table->ExportTable(nullptr);
        p.Protocol->ExportTable(nullptr);
        if (aState.range(0) != 0)
            p.Protocol->SaveProjectExcel();
        benchmark::DoNotOptimize(book.SaveToBytes());
    }
}
BENCHMARK(BM_ProtocolSaveWithView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
