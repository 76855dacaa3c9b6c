// The cause and effect matrix's update on a large project (1,000 safety
// functions, 5,000 signals of which 400 inputs and 100 outputs take part in
// the matrix: 500,000 signal cells, logic in a fifth of the output cells):
//   - the first build from an empty matrix,
//   - an update after one renamed safety function, one input taken into the
//     middle of the input block and one renamed symbol used by 1,000 logic
//     lines,
//   - once, a naive rebuild: everything from scratch, one column inserted at
//     a time, one row scan per lookup;
//   - the update at half the columns and half the rows, for the growth;
//   - the logic check of kalvora-cli against the whole check.
// Medians of several runs, side by side in one run.
//
// usage: bench_cematrix PROGRAM_DIR LARGE_PROJECT [RUNS]
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/cli/KVProjectCheck.h"
#include "src/common/KVGlobalFunc.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FModules.h"
#include "src/engineering/FSFTable.h"
#include "src/logic/CEMatrixLogicCheck.h"
#include "src/logic/FCEMatrix.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/project/KVProjectFile.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVFindTable.h"
#include "src/table/KVTableDefinitions.h"
#include "src/table/KVTableTypes.h"
#include "src/table/KVTableWindowFactory.h"
#include "src/tables/KVTableWindows.h"

#include "platform/grid/TKVGridStore.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kInputs = 400;
constexpr int kOutputs = 100;
constexpr int kLinesOnRenamedSymbol = 1000;

// Every box answered with its default: the update's report.
class TAnswerAll : public IMessageDlgResponder {
public:
    int Respond(const TMessageDlgRequest &) override { return mrOk; }
};

double Median(std::vector<double> aValues)
{
    std::sort(aValues.begin(), aValues.end());
    return aValues.empty() ? 0.0 : aValues[aValues.size() / 2];
}

double TimeMs(const std::function<void()> &aWork)
{
    QElapsedTimer t;
    t.start();
    aWork();
    return double(t.nsecsElapsed()) / 1e6;
}

// The project opened as the program opens it, on pages of a plain widget.
class TOpened {
public:
    explicit TOpened(const QString &aFile) : FHost(std::make_unique<QWidget>())
    {
        gLoadProjectTextLibrary();
        gRegisterTableWindows();
        gProject().OpenWorkbook(aFile);
        QList<TQELAdvTabSheet *> pages;
        for (const TKVTableDef &d : gTableDefinitions())
            pages << new TQELAdvTabSheet(QString::fromLatin1(d.Key), QString::fromLatin1(d.Key), FHost.get());
        gProject().SetPages(pages);
        for (int i = 0; i < int(gTableDefinitions().size()); ++i) {
            const QString cls = QString::fromLatin1(gTableDefinitions()[std::size_t(i)].WindowClass);
            if (gHasTableWindow(cls))
                FTables.push_back(gCreateTableWindow(cls, nullptr, pages[i], pages[i]));
        }
        for (TfrmMasterTable *t : FTables)
            t->OpenTable(t);
        gProject().State().CurrentRole = 1;
        gProject().State().LoggedIn = true;
        gFindTable<TfrmCEMatrix>()->SetUserAccessRights(1);
    }
    ~TOpened()
    {
        gProject().SetPages({});
        FHost.reset();
        gProject().Discard();
    }

private:
    std::unique_ptr<QWidget> FHost;
    std::vector<TfrmMasterTable *> FTables;
};

// The rows of one IO section, in order.
std::vector<int> SectionRows(const TfrmIOList &aIO, bool aInputs)
{
    std::vector<int> rows;
    const int first = aInputs ? aIO.FRowFirstIN : aIO.FRowFirstOUT;
    const int last = aInputs ? aIO.FRowLastIN : aIO.FRowLastOUT;
    for (int r = first; first > 0 && r <= last; ++r)
        if (!aIO.GetCellOrEmpty(aIO.FColNr, r).trimmed().isEmpty())
            rows.push_back(r);
    return rows;
}

// The first aCount signals of each section take part in the matrix, except
// the one at aGap (taken in later, mid-block).
void ChooseMatrixSignals(TfrmIOList &aIO, int aInputs, int aOutputs, int aGap)
{
    const auto inputs = SectionRows(aIO, true);
    const auto outputs = SectionRows(aIO, false);
    for (size_t i = 0; i < inputs.size(); ++i)
        aIO.SetCellNoChange(aIO.FColActiveInCEMatrix, inputs[i],
                            int(i) < aInputs && int(i) != aGap ? gLoadProjectText(4001) : cInactiveMark);
    for (size_t i = 0; i < outputs.size(); ++i)
        aIO.SetCellNoChange(aIO.FColActiveInCEMatrix, outputs[i],
                            int(i) < aOutputs ? gLoadProjectText(4001) : cInactiveMark);
}

// The first aCount safety functions active, three operating modes.
void ChooseSafetyFunctions(TfrmSFTable &aA1, int aCount)
{
    const QString modes[] = {QStringLiteral("B1: Automatic mode"), QStringLiteral("B2: Setup mode"),
                             QStringLiteral("B3: Maintenance")};
    int k = 0;
    for (int r = aA1.FRowFirstX; r <= aA1.FRowLastX; ++r) {
        if (!aA1.GetCellOrEmpty(aA1.FColNr, r).trimmed().startsWith(QLatin1String("SF")))
            continue;
        aA1.SetCellNoChange(aA1.FColActive, r, k < aCount ? gLoadProjectText(4001) : cInactiveMark);
        aA1.SetCellNoChange(aA1.FColOpMode, r, modes[k % 3]);
        ++k;
    }
}

// The matrix without causes and signal columns: only its header rows.
void EmptyMatrix(TfrmCEMatrix &aB4)
{
    for (int c = aB4.FColLastOUT; c >= aB4.FColFirstIN && aB4.FColFirstIN > 0; --c)
        if (aB4.IsColI(c) || aB4.IsColO(c) || aB4.IsBlockComment(c))
            aB4.Grid().RemoveCols(aB4.RealCol(c));
    if (aB4.FRowLastX >= TfrmCEMatrix::cFirstCauseRow)
        aB4.Grid().RemoveRows(aB4.RealRow(TfrmCEMatrix::cFirstCauseRow),
                              aB4.FRowLastX - TfrmCEMatrix::cFirstCauseRow + 1);
    aB4.ScanAndCheckTable(nullptr);
    aB4.AdjustCols(nullptr);
}

// Logic in every fifth output cell; aLinesOnFirst of them name the first
// input, the others inputs in turn.
void FillLogic(TfrmCEMatrix &aB4, int aLinesOnFirst)
{
    std::vector<int> inputCols, outputCols;
    for (int c = aB4.FColFirstIN; c <= aB4.FColLastOUT && aB4.FColFirstIN > 0; ++c) {
        if (aB4.IsColI(c))
            inputCols.push_back(c);
        else if (aB4.IsColO(c))
            outputCols.push_back(c);
    }
    int onFirst = 0, k = 0;
    for (int r = TfrmCEMatrix::cFirstCauseRow; r <= aB4.FRowLastX; ++r)
        for (int c : outputCols) {
            if (++k % 5 != 0)
                continue;
            const int in = onFirst < aLinesOnFirst ? 0 : k % int(inputCols.size());
            onFirst += in == 0;
            const QString id = aB4.GetCell(inputCols[size_t(in)], aB4.FRowTitle).trimmed();
            const QString signal = aB4.GetCell(inputCols[size_t(in)], TfrmCEMatrix::cRowSignals).section(' ', 0, 0);
            aB4.SetCellNoChange(c, r, QStringLiteral("OFF\r\nnot (*%1*) %2").arg(id, signal));
        }
}

// The naive rebuild of a built matrix: every safety function looked for by a
// scan of the rows, every signal column taken out and put back on its own
// (its cells carried along), every reference of the logic looked up by a
// scan of the IO list.
void NaiveRebuild(TfrmCEMatrix &aB4)
{
    const TCEMatrixSources s = aB4.ReadSources(); // no lookup batch: a scan per lookup
    int matched = 0;
    for (qsizetype i = 0; i < s.SFNrs.size(); ++i)
        for (int r = TfrmCEMatrix::cFirstCauseRow; r <= aB4.FRowLastX; ++r)
            if (aB4.GetCellOrEmpty(aB4.FColSFNr, r).trimmed() == s.SFNrs.at(i)) {
                ++matched;
                break;
            }
    // Each block column out and in again, one at a time, with its cells.
    for (int c = aB4.FColFirstIN; aB4.FColFirstIN > 0 && c <= aB4.FColLastOUT; ++c) {
        if (!aB4.IsColI(c) && !aB4.IsColO(c))
            continue;
        QStringList cells;
        for (int r = 0; r <= aB4.FRowLastX; ++r)
            cells << aB4.GetCellOrEmpty(c, r);
        aB4.Grid().RemoveCols(aB4.RealCol(c));
        aB4.InsertColumnsLeft(c, 1, clNone, eschNone);
        for (int r = 0; r <= aB4.FRowLastX; ++r)
            aB4.SetCellNoChange(c, r, cells.at(r));
    }
    aB4.AdjustCols(nullptr);
    for (const TCEMatrixLogicCell &cell : aB4.ReadState().LogicCells)
        gPlanLogicCell(cell, s, QString(), QString());
    if (matched < 0)
        std::printf("unreachable\n");
}

struct TScenario {
    TfrmSFTable &A1;
    TfrmIOList &IO;
    TfrmCEMatrix &B4;
    int InputRow;      // the input taken in mid-block
    int SymbolRow;     // the input whose symbol is renamed
    int SFRow;         // the safety function renamed
    QString Symbol, SFName;
};

// One update after the three changes, the changes then taken back.
double TimedUpdate(TScenario &aS, const TProjectHistoryStatePtr &aBuilt, int aRound)
{
    aS.B4.RestoreHistoryState(aBuilt);
    aS.IO.SetCellNoChange(aS.IO.FColActiveInCEMatrix, aS.InputRow, gLoadProjectText(4001));
    aS.IO.SetCellNoChange(aS.IO.FColSymbol, aS.SymbolRow, aS.Symbol + QStringLiteral("_r%1").arg(aRound));
    aS.A1.SetCellNoChange(aS.A1.FColName, aS.SFRow, aS.SFName + QStringLiteral(" (r%1)").arg(aRound));
    const double ms = TimeMs([&] { aS.B4.DoUpdateTable(); });
    aS.IO.SetCellNoChange(aS.IO.FColActiveInCEMatrix, aS.InputRow, cInactiveMark);
    aS.IO.SetCellNoChange(aS.IO.FColSymbol, aS.SymbolRow, aS.Symbol);
    aS.A1.SetCellNoChange(aS.A1.FColName, aS.SFRow, aS.SFName);
    return ms;
}

struct TSize {
    int Inputs, Outputs, Functions;
};

// First build and update at one size; the matrix built is left in place.
std::pair<double, double> Measure(TScenario &aS, const TProjectHistoryStatePtr &aEmpty, const TSize &aSize, int aRuns)
{
    ChooseMatrixSignals(aS.IO, aSize.Inputs, aSize.Outputs, aSize.Inputs / 2);
    ChooseSafetyFunctions(aS.A1, aSize.Functions);
    std::vector<double> builds, updates;
    for (int i = 0; i < aRuns; ++i) {
        aS.B4.RestoreHistoryState(aEmpty);
        builds.push_back(TimeMs([&] { aS.B4.DoUpdateTable(); }));
    }
    FillLogic(aS.B4, kLinesOnRenamedSymbol);
    const TProjectHistoryStatePtr built = aS.B4.CaptureHistoryState();
    for (int i = 0; i < aRuns; ++i)
        updates.push_back(TimedUpdate(aS, built, i));
    aS.B4.RestoreHistoryState(built);
    return {Median(builds), Median(updates)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_cematrix PROGRAM_DIR LARGE_PROJECT [RUNS]\n");
        return 2;
    }
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    gSetProgramFolder(programDir);
    gUseDefaultOptions();
    TAnswerAll answers;
    gSetMessageDlgResponder(&answers);

    double naive = 0, logicCheck = 0, wholeCheck = 0;
    std::pair<double, double> full, halfCols, halfRows;
    {
        TOpened opened(file);
        TScenario s{*gFindTable<TfrmSFTable>(), *gFindTable<TfrmIOList>(), *gFindTable<TfrmCEMatrix>(), 0, 0, 0, {}, {}};
        const auto inputs = SectionRows(s.IO, true);
        s.InputRow = inputs.at(size_t(kInputs / 2));
        s.SymbolRow = inputs.at(0);
        s.Symbol = s.IO.GetCell(s.IO.FColSymbol, s.SymbolRow);
        s.SFRow = s.A1.GetRowOfNr(QStringLiteral("SF10"));
        s.SFName = s.A1.GetCell(s.A1.FColName, s.SFRow);
        EmptyMatrix(s.B4);
        const TProjectHistoryStatePtr empty = s.B4.CaptureHistoryState();

        halfCols = Measure(s, empty, {kInputs / 2, kOutputs / 2, 1000}, runs);
        halfRows = Measure(s, empty, {kInputs, kOutputs, 500}, runs);
        full = Measure(s, empty, {kInputs, kOutputs, 1000}, runs);
        int causes = 0, logicCells = 0;
        for (int r = TfrmCEMatrix::cFirstCauseRow; r <= s.B4.FRowLastX; ++r)
            causes += s.B4.IsNumberedRow(r);
        logicCells = int(s.B4.ReadState().LogicCells.size());
        std::printf("built: %d cause rows, %d input and %d output columns, %d logic cells\n", causes,
                    int(s.B4.ReadState().Inputs.size()), int(s.B4.ReadState().Outputs.size()), logicCells);
        // The whole check reads the project as saved: with this matrix.
        s.B4.SetGridChanged(true);
        gSaveAllTablesToXLSFile(false);

        std::vector<double> logic;
        for (int i = 0; i < runs; ++i)
            logic.push_back(TimeMs([&] {
                TRowLookupBatch io(&s.IO);
                TRowLookupBatch modules(gFindTable<TfrmModule>());
                gCheckLogicCells(s.B4, s.B4.ReadSources());
            }));
        logicCheck = Median(logic);

        // The naive way, once, on the same built matrix with the same changes.
        ChooseMatrixSignals(s.IO, kInputs, kOutputs, kInputs / 2);
        ChooseSafetyFunctions(s.A1, 1000);
        s.IO.SetCellNoChange(s.IO.FColSymbol, s.SymbolRow, s.Symbol + QStringLiteral("_naive"));
        naive = TimeMs([&] { NaiveRebuild(s.B4); });
        s.IO.SetCellNoChange(s.IO.FColSymbol, s.SymbolRow, s.Symbol);
    }
    // The whole check opens the project file itself (the matrix as saved:
    // the large project's own).
    std::vector<double> checks;
    int findings = 0;
    bool opened = false;
    for (int i = 0; i < std::min(runs, 3); ++i)
        checks.push_back(TimeMs([&] {
            const TKVCheckResult result = gCheckProject(file);
            opened = result.Opened;
            findings = int(result.Findings.size());
        }));
    wholeCheck = Median(checks);
    std::printf("check: %s, %d findings and notes\n", opened ? "opened" : "NOT OPENED", findings);

    std::printf("matrix: %d inputs x %d outputs, 1,000 safety functions, logic in a fifth of the outputs\n", kInputs,
                kOutputs);
    std::printf("first build (median of %d)        %9.1f ms\n", runs, full.first);
    std::printf("update (median of %d)             %9.1f ms\n", runs, full.second);
    std::printf("naive rebuild (once)             %9.1f ms   update / naive = %.3f\n", naive, full.second / naive);
    std::printf("update at %d x %d columns        %9.1f ms   full / half columns = %.2f\n", kInputs / 2,
                kOutputs / 2, halfCols.second, full.second / halfCols.second);
    std::printf("update at 500 safety functions   %9.1f ms   full / half rows = %.2f\n", halfRows.second,
                full.second / halfRows.second);
    std::printf("kalvora-cli check (median)       %9.1f ms; its logic check %.1f ms: with / without = %.3f\n",
                wholeCheck, logicCheck, wholeCheck / std::max(1.0, wholeCheck - logicCheck));
    gSetMessageDlgResponder(nullptr);
    return 0;
}
