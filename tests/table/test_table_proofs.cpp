// The proof, lock, active and mark columns of a table with a sum row, seen
// as the user sees them: cell texts and colours of the grid.
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/table/FMaster.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Logical column positions in the order of the sheet header. GetCell, GetCellColor and Sum take
// them as they are, while grid calls go through RealCol. The last test shows they are positions,
// not roles: after a column move FColVeri equals cVali.
constexpr int cNr = 0, cName = 1, cActive = 2, cLock = 3, cVeri = 4, cVali = 5;

// Nr, Bezeichnung, Aktiv, Sperre, Verifikation, Validierung, Kommentar; the
// footer (sum, validator, testers) below the end marker.
class TfrmProofTable : public TfrmMasterTable {
public:
    TfrmProofTable() : TfrmMasterTable(nullptr, nullptr, nullptr)
    {
        // Each entry pairs a header text with the field that receives that column's index. The
        // third value is true only for Nr and Bezeichnung.
        FColumnArr = {{QStringLiteral("Nr"), &FColNr, true},          {QStringLiteral("Bezeichnung"), &FColName, true},
                      {QStringLiteral("Aktiv"), &FColActive, false},  {QStringLiteral("Sperre"), &FColLock, false},
                      {QStringLiteral("Verifikation"), &FColVeri, false}, {QStringLiteral("Validierung"), &FColVali, false},
                      {QStringLiteral("Kommentar"), &FColComment, false}};
        // 1 is the index of the Bezeichnung entry, the last of the two entries flagged true.
        FColumnArrLastXIndex = 1;
        // Matches the row identifiers R1, R2, … that Load writes into the Nr column.
        FCharRow = {QStringLiteral("R")};
        // Turns on all four proof columns and the sum row that Sum and SumColor read through
        // FRowSum.
        FHasActive = FHasLock = FHasVeri = FHasVali = FHasRowSum = true;
        FCanDblClickCell = FCanCellsChanged = FCanUndo = FCanRedo = true;
        // Runs only after the columns and flags above are set, as the last step of construction.
        ConnectGridEvents();
    }
    // Opening only scans and checks the sheet. Load and the tests call CheckAllProofs afterwards,
    // because the proof colours and sums come from that call.
    void OpenTable(QObject *aSender) override { ScanAndCheckTable(aSender); }
    // Every phase counts as current and the rights hook does nothing, so the tests vary rights
    // only through gSetCurrentRights.
    bool IsTableInPhase(int) override { return true; }
    void SetUserAccessRights(int) override {}

    // Data rows: {active, lock, verification, validation}; rows are R1.. .
    void Load(const std::vector<QStringList> &aRows)
    {
        // Sheet head: a title row, a "€€€€" row and the column header row. The data rows follow.
        std::vector<QStringList> sheet{{"Nachweise"}, {"€€€€"},
                                       {"Nr", "Bezeichnung", "Aktiv", "Sperre", "Verifikation", "Validierung", "Kommentar"}};
        // Each data row is prefixed with its identifier and name; for example, i = 0 gives "R1",
        // "Funktion 1" followed by the four proof cells.
        for (std::size_t i = 0; i < aRows.size(); ++i)
            sheet.push_back(QStringList{QStringLiteral("R%1").arg(i + 1), QStringLiteral("Funktion %1").arg(i + 1)} +
                            aRows[i]);
        // The end marker closes the data area; the footer lies below it.
        sheet.push_back({"$$$$"});
        // Eleven empty rows reserve room for the sum, validator and tester rows.
        for (int i = 0; i < 11; ++i)
            sheet.push_back({""}); // sum, validator and tester rows
        // Seven columns, one per FColumnArr entry; a shorter row sets only its leading cells.
        Grid().SetAllColCount(7);
        Grid().SetAllRowCount(int(sheet.size()));
        for (int r = 0; r < int(sheet.size()); ++r)
            for (int c = 0; c < sheet[r].size(); ++c)
                Grid().SetCellsEx(c, r, sheet[r][c]);
        // The scan locates the rows and columns (including FRowSum) before CheckAllProofs colours
        // the cells and fills the sum row.
        OpenTable(this);
        CheckAllProofs(this);
    }
    QString Sum(int aCol) const { return GetCell(aCol, FRowSum); }
    TColorRef SumColor(int aCol) const { return GetCellColor(aCol, FRowSum); }
    // GridDblClickCell works on real grid coordinates, so the logical ones are converted here.
    void DoubleClick(int aCol, int aRow) { GridDblClickCell(RealCol(aCol), RealRow(aRow)); }
};

class TableProofs : public ::testing::Test {
protected:
    // Declared before FTable, so the program is set up before the table is built and torn down
    // after it.
    TInstalledProgram FProgram;
    void SetUp() override
    {
        // 0x3FFFF sets the 18 lowest bits. Tests later clear a single one through gRight(n).
        gSetCurrentRights(0x3FFFF);
        // A German project: the active text is "aktiv".
        ASSERT_TRUE(gLoadProjectTextLibrary());
        gProject().SetLanguageOffset(cProjectTextOffsetGerman);
    }
    // Resets the language offset so later tests do not inherit the German texts.
    void TearDown() override { gProject().SetLanguageOffset(-1); }
    TfrmProofTable FTable;
};

// Returns aCount copies of one row; a count of 0 gives no rows.
std::vector<QStringList> Rows(int aCount, const QStringList &aRow)
{
    return std::vector<QStringList>(std::size_t(aCount), aRow);
}

} // namespace

TEST_F(TableProofs, SumRowShowsOKOnlyWhenEveryCountedRowIsProven)
{
    // Cells in order: active, lock, verification, validation. okRow is locked and verified.
    const QStringList okRow{"aktiv", "x", "OK", ""};
    const QStringList openRow{"aktiv", "x", "not OK", ""};
    struct {
        std::vector<QStringList> Rows;
        QString Veri;
        TColorRef Color;
        const char *Why;
    } cases[] = {
        {[&] { auto r = Rows(199, okRow); r.push_back(openRow); return r; }(), "100 %", clSilver,
         "199 of 200: 99.5 rounds to the even 100, but it is not OK"},
        {[&] { auto r = Rows(199, openRow); r.push_back(okRow); return r; }(), "  0 %", clSilver, "1 of 200: 0.5 rounds to 0"},
        {[&] { auto r = Rows(1, okRow); auto o = Rows(7, openRow); r.insert(r.end(), o.begin(), o.end()); return r; }(),
         " 12 %", clSilver, "12.5 rounds to the even 12"},
        {[&] { auto r = Rows(3, okRow); auto o = Rows(5, openRow); r.insert(r.end(), o.begin(), o.end()); return r; }(),
         " 38 %", clSilver, "37.5 rounds to the even 38"},
        {Rows(3, {"-", "o", "", ""}), "OK", clLime, "no counted row (all inactive)"},
        {Rows(4, okRow), "OK", clLime, "every row proven"},
        {{}, "OK", clLime, "no rows at all"},
    };
    // The same FTable is reloaded for each case. The percentages round half to even: 3 of 8 is
    // 37.5, giving " 38 %", and 1 of 8 is 12.5, giving " 12 %". Anything short of all counted rows
    // stays silver, even when it shows "100 %".
    for (const auto &c : cases) {
        FTable.Load(c.Rows);
        // Percentages are right-aligned to three digits before " %", as in "  0 %" and " 12 %".
        EXPECT_EQ(FTable.Sum(cVeri), c.Veri) << c.Why;
        EXPECT_EQ(FTable.SumColor(cVeri), c.Color) << c.Why;
    }
}

TEST_F(TableProofs, LockSumIsLockedOnlyWhenEveryNumberedRowIs)
{
    const struct {
        std::vector<QStringList> Rows;
        QString Sum;
        TColorRef Color;
    } cases[] = {
        {{}, "o", clYellow},                                   // empty data area
        {{{"aktiv", "x"}, {"aktiv", "x "}}, "x", clLime},     // trimmed
        {{{"aktiv", "x"}, {"aktiv", "X"}}, "o", clYellow},    // capital X is not a lock
        {{{"aktiv", "x"}, {"aktiv", ""}}, "o", clYellow},     // empty is unlocked
        {{{"aktiv", "x"}, {"aktiv", "gesperrt"}}, "o", clYellow},
    };
    // Unlike verification, where no rows gives "OK", an empty data area gives an unlocked "o" sum.
    for (const auto &c : cases) {
        FTable.Load(c.Rows);
        // The row count is streamed to tell the cases apart on failure.
        EXPECT_EQ(FTable.Sum(cLock), c.Sum) << c.Rows.size();
        EXPECT_EQ(FTable.SumColor(cLock), c.Color);
    }
}

TEST_F(TableProofs, VerificationWithdrawnEmptiesTheValidationOfTheRow)
{
    // Both rows are fully proven, so the validation sum starts at "OK".
    FTable.Load({{"aktiv", "x", "OK", "OK"}, {"aktiv", "x", "OK", "OK"}});
    EXPECT_EQ(FTable.Sum(cVali), QStringLiteral("OK"));
    // The user chooses "not OK" in the verification cell of R1.
    FTable.GridView()->SetDefaultEditor(eedNone);
    // The value is written as an edit would write it; the withdrawal follows only from the
    // GridCellsChanged notification below.
    FTable.SetCellRegisterChange(cVeri, 1, QStringLiteral("not OK"));
    // A one-cell rectangle in real grid coordinates covering the verification cell of R1.
    FTable.GridCellsChanged(TGridRect{FTable.RealCol(cVeri), FTable.RealRow(1), FTable.RealCol(cVeri), FTable.RealRow(1)});
    EXPECT_EQ(FTable.GetCellColor(cVeri, 1), clSilver);
    EXPECT_EQ(FTable.GetCell(cVali, 1), QString());
    EXPECT_EQ(FTable.GetCellColor(cVali, 1), clNone);
    EXPECT_EQ(FTable.GetCell(cVali, 2), QStringLiteral("OK")); // the other row keeps its validation
    // One verified row of two gives 50 %. The validation sum drops to 50 % as well, because R1
    // lost its validation.
    EXPECT_EQ(FTable.Sum(cVeri), QStringLiteral(" 50 %"));
    EXPECT_EQ(FTable.Sum(cVali), QStringLiteral(" 50 %"));

    // A validation chosen on its own stays.
    FTable.SetCellRegisterChange(cVali, 1, QStringLiteral("OK"));
    // Once the validation of R1 is set again by itself, both rows count as validated and the sum
    // returns to "OK".
    FTable.GridCellsChanged(TGridRect{FTable.RealCol(cVali), FTable.RealRow(1), FTable.RealCol(cVali), FTable.RealRow(1)});
    EXPECT_EQ(FTable.GetCellColor(cVali, 1), clLime);
    EXPECT_EQ(FTable.Sum(cVali), QStringLiteral("OK"));
}

TEST_F(TableProofs, WholeVerificationColumnSkipsRowsNeitherLockedNorActive)
{
    // R1 is active and unlocked, R2 inactive but locked, and R3 neither. Only R3 should be
    // skipped.
    FTable.Load({{"aktiv", "o", "", ""}, {"-", "x", "", ""}, {"-", "o", "", ""}});
    FTable.DoSetProofColumn(cVeri, QStringLiteral("OK"));
    EXPECT_EQ(FTable.GetCell(cVeri, 1), QStringLiteral("OK"));
    EXPECT_EQ(FTable.GetCell(cVeri, 2), QStringLiteral("OK"));
    EXPECT_EQ(FTable.GetCell(cVeri, 3), QString());
    EXPECT_EQ(FTable.GetCellColor(cVeri, 1), clLime);
    // R2 is locked but inactive, so it is set without being counted. With R1 verified, the sum is
    // "OK".
    EXPECT_EQ(FTable.Sum(cVeri), QStringLiteral("OK")); // only R1 is counted (active)

    // Without right 17 the user is told and nothing changes.
    gSetCurrentRights(0x3FFFF & ~gRight(17));
    TScriptedDialogs dialogs;
    // Confirms the information dialog that the missing right brings up.
    dialogs.Answer(mrOk);
    FTable.DoSetProofColumn(cVeri, QString());
    // Only the first 20 characters of message 7400 are compared, with the right's name and role 8
    // as its arguments.
    EXPECT_TRUE(dialogs.OnlyText().startsWith(gLoadMessage(7400, 30000, {QString(), gAccessRightName(17), gRoleName(8)})
                                                  .left(20)));
    EXPECT_EQ(FTable.GetCell(cVeri, 1), QStringLiteral("OK"));
}

TEST_F(TableProofs, DoubleClickOnTheActiveColumnOfAGroup)
{
    FTable.Load({{"aktiv", "o", "OK", "OK"}, {"aktiv", "o", "OK", ""}, {"aktiv", "o", "OK", ""}, {"aktiv", "o", "OK", ""}});
    // The span 3 covers R1, R2 and R3; R4 stays outside the group.
    FTable.MyGridAddNode(1, 3); // R1 heads R2 and R3 (the span counts the head)
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrYes); // 50024: the whole group
        // A double-click on a group member asks 50024; Yes turns all three rows inactive and
        // empties their proofs.
        FTable.DoubleClick(cActive, 2);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(24, 50000));
    }
    for (int r : {1, 2, 3}) {
        EXPECT_EQ(FTable.GetCell(cActive, r), QStringLiteral("-")) << r;
        EXPECT_EQ(FTable.GetCellColor(cActive, r), clSilver) << r;
        EXPECT_EQ(FTable.GetCell(cVeri, r), QString()) << r;
        EXPECT_EQ(FTable.GetCell(cVali, r), QString()) << r;
    }
    EXPECT_EQ(FTable.GetCell(cActive, 4), QStringLiteral("aktiv"));
    EXPECT_EQ(FTable.GetCell(cVeri, 4), QStringLiteral("OK"));

    // An inactive member: No to 50025 activates this row alone.
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo);
        // For an inactive member the question is 50025; No activates R3 alone.
        FTable.DoubleClick(cActive, 3);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(25, 50000));
    }
    EXPECT_EQ(FTable.GetCellColor(cActive, 3), clLime);
    EXPECT_EQ(FTable.GetCell(cActive, 2), QStringLiteral("-"));
    // No to 50024 and to 50006: nothing changes.
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo);
        // The first No answers 50024, and the second answers the 50006 question that follows it.
        dialogs.Answer(mrNo);
        FTable.DoubleClick(cActive, 3);
        // Exactly two questions, the second one being 50006.
        ASSERT_EQ(dialogs.Shown().size(), 2);
        EXPECT_EQ(dialogs.Shown()[1].Text, gLoadMessage(6, 50000));
    }
    EXPECT_NE(FTable.GetCell(cActive, 3), QStringLiteral("-"));
}

// The group of R1 and R2 ends at R2: the row below keeps its state and its
// proofs, locked or not.
TEST_F(TableProofs, SwitchingAGroupInactiveLeavesTheRowBelowAlone)
{
    for (const char *lock : {"o", "x"}) {
        SCOPED_TRACE(lock);
        // Load does not touch nodes itself, so the group from the previous pass is removed first.
        FTable.Grid().RemoveAllNodes();
        FTable.Load({{"aktiv", "o", "OK", "OK"}, {"aktiv", "o", "OK", ""}, {"aktiv", lock, "OK", "OK"}});
        // A span of 2 makes R1 and R2 the group, with R3 below it.
        FTable.MyGridAddNode(1, 2);
        TScriptedDialogs dialogs;
        dialogs.Answer(mrYes); // 50024: the whole group
        FTable.DoubleClick(cActive, 2);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(24, 50000));
        for (int r : {1, 2})
            EXPECT_EQ(FTable.GetCell(cActive, r), QStringLiteral("-")) << r;
        EXPECT_EQ(FTable.GetCell(cActive, 3), QStringLiteral("aktiv"));
        EXPECT_EQ(FTable.GetCell(cVeri, 3), QStringLiteral("OK"));
        EXPECT_EQ(FTable.GetCell(cVali, 3), QStringLiteral("OK"));
    }
}

TEST_F(TableProofs, DoubleClicksAskOutsideGroupsAndNeedTheirRights)
{
    FTable.Load({{"aktiv", "o", "OK", ""}, {"-", "o", "", ""}});
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo);
        // An active row outside a group is asked 50006; No keeps the state and the verification.
        FTable.DoubleClick(cActive, 1);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6, 50000));
        EXPECT_EQ(FTable.GetCell(cActive, 1), QStringLiteral("aktiv"));
        EXPECT_EQ(FTable.GetCell(cVeri, 1), QStringLiteral("OK"));
    }
    // Activating a row outside a group asks nothing, so no scripted dialogs are in scope here.
    FTable.DoubleClick(cActive, 2); // inactive outside a group: active without a question
    EXPECT_EQ(FTable.GetCellColor(cActive, 2), clLime);
    EXPECT_EQ(FTable.GetCell(cActive, 2), QStringLiteral("aktiv"));

    // Lock: "o" -> "x" -> "o", and unlocking withdraws the proofs.
    FTable.DoubleClick(cLock, 1);
    EXPECT_EQ(FTable.GetCell(cLock, 1), QStringLiteral("x"));
    EXPECT_EQ(FTable.GetCellColor(cLock, 1), clLime);
    EXPECT_EQ(FTable.GetCell(cVeri, 1), QStringLiteral("OK"));
    // The second double-click unlocks the row, which empties the verification it had kept while
    // locked.
    FTable.DoubleClick(cLock, 1);
    EXPECT_EQ(FTable.GetCell(cLock, 1), QStringLiteral("o"));
    EXPECT_EQ(FTable.GetCellColor(cLock, 1), clYellow);
    EXPECT_EQ(FTable.GetCell(cVeri, 1), QString());

    // Without right 4 the user is told and the lock stays.
    gSetCurrentRights(0x3FFFF & ~gRight(4));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // Without right 4 a single information dialog appears and the lock stays unchanged.
    FTable.DoubleClick(cLock, 1);
    EXPECT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(dialogs.Shown()[0].Type, mtInformation);
    EXPECT_EQ(FTable.GetCell(cLock, 1), QStringLiteral("o"));
}

TEST_F(TableProofs, UndoOfAnUnlockPutsTheColourBack)
{
    FTable.Load({{"aktiv", "x", "OK", ""}});
    // Clears the undo history so that undoing everything reverts only this double-click.
    FTable.UndoRedo().Reset();
    // One double-click records two steps: unlocking and withdrawing the proofs.
    FTable.DoubleClick(cLock, 1); // unlock: proofs withdrawn
    ASSERT_EQ(FTable.GetCell(cVeri, 1), QString());
    // Undo the withdrawal and the unlock, as Ctrl+Z does step by step.
    while (FTable.UndoRedo().CanUndo())
        FTable.UndoRedo().Undo();
    // Undo restores both the texts and the colours, including the lime of the lock.
    EXPECT_EQ(FTable.GetCell(cLock, 1), QStringLiteral("x"));
    EXPECT_EQ(FTable.GetCellColor(cLock, 1), clLime);
    EXPECT_EQ(FTable.GetCell(cVeri, 1), QStringLiteral("OK"));
    EXPECT_EQ(FTable.GetCellColor(cVeri, 1), clLime);
    EXPECT_EQ(FTable.Sum(cLock), QStringLiteral("x"));
}

TEST_F(TableProofs, LockCommandsAskFirst)
{
    FTable.Load({{"aktiv", "o", "OK", ""}, {"aktiv", "o", "", ""}});
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo);
        // evVerbose asks 6022 first; No locks nothing.
        FTable.DoLockAllRows(evVerbose);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6022, 30000));
        EXPECT_EQ(FTable.Sum(cLock), QStringLiteral("o"));
    }
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrYes);
        FTable.DoLockAllRows(evVerbose);
    }
    EXPECT_EQ(FTable.Sum(cLock), QStringLiteral("x"));
    // evSilent asks nothing, so no scripted dialog is needed.
    FTable.DoUnlockAllRows(evSilent);
    EXPECT_EQ(FTable.GetCell(cLock, 2), QStringLiteral("o"));
    EXPECT_EQ(FTable.GetCell(cVeri, 1), QString()); // unlocking withdraws the proof
}

TEST_F(TableProofs, MarksComeAndGoWithTheirRightAndRespectLocks)
{
    FTable.Load({{"aktiv", "o", "", ""}, {"aktiv", "x", "", ""}, {"aktiv", "o", "", ""}});
    // Selects the names of R1 to R3 in real grid coordinates.
    FTable.Grid().SelectCells(FTable.RealCol(cName), FTable.RealRow(1), FTable.RealCol(cName), FTable.RealRow(3));
    FTable.DoSetMarkSelection();
    EXPECT_EQ(FTable.GetCellColor(cName, 1), clYellow);
    EXPECT_EQ(FTable.GetCellColor(cName, 2), clNone); // locked rows keep their look
    EXPECT_EQ(FTable.GetCellColor(cName, 3), clYellow);
    // A light red cell checks that the Ctrl+click below clears more than the yellow marks.
    FTable.SetCellColor(cName, 3, clLightRed); // a finding of a formal check

    // Ctrl+click on the title removes the marks of the column.
    FTable.GridView()->resize(900, 400);
    FTable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FTable.GridView()));
    const QRect title = FTable.GridView()->CellRect(FTable.RealCol(cName), FTable.RealRow(0));
    ASSERT_FALSE(title.isEmpty());
    // Ctrl+click on the title of the name column.
    QTest::mouseClick(FTable.GridView()->viewport(), Qt::LeftButton, Qt::ControlModifier, title.center());
    EXPECT_EQ(FTable.GetCellColor(cName, 1), clNone);
    EXPECT_EQ(FTable.GetCellColor(cName, 3), clNone);

    // Without right 6 nothing is marked.
    gSetCurrentRights(0x3FFFF & ~gRight(6));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // Without right 6 an information dialog appears and R1 keeps no mark.
    FTable.DoSetMarkCell(cName, 1);
    EXPECT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(FTable.GetCellColor(cName, 1), clNone);
}

// The sums after each kind of change equal those of the same sheet counted
// from scratch in a table that never saw it before.
TEST_F(TableProofs, SumsAfterEveryKindOfChangeEqualAFreshCount)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back({i % 7 ? "aktiv" : "-", i % 3 ? "x" : "o", i % 2 ? "OK" : "", i % 4 ? "OK" : ""});
    FTable.Load(rows);
    // 26 of the 51 active rows verified.
    ASSERT_EQ(FTable.Sum(cVeri), QStringLiteral(" 51 %"));
    const auto expectFreshSums = [&](const char *aAfter) {
        TfrmProofTable fresh;
        // The fresh table gets the same cells through a binary copy and counts them from scratch.
        fresh.Grid().LoadFromBinary(FTable.Grid().SaveToBinary());
        fresh.OpenTable(&fresh);
        fresh.CheckAllProofs(&fresh);
        // Columns are paired by role, not by position, because the move step changes FTable's
        // positions.
        const std::pair<int, int> roles[] = {{FTable.FColLock, fresh.FColLock},
                                             {FTable.FColVeri, fresh.FColVeri},
                                             {FTable.FColVali, fresh.FColVali}};
        for (const auto &[col, freshCol] : roles) {
            EXPECT_EQ(FTable.Sum(col), fresh.Sum(freshCol)) << "column " << col << " after " << aAfter;
            EXPECT_EQ(FTable.SumColor(col), fresh.SumColor(freshCol)) << "column " << col << " after " << aAfter;
        }
    };
    // A snapshot of the loaded sheet, put back by the last step.
    const QByteArray before = FTable.Grid().SaveToBinary();
    // The steps build on one another, so each fresh count sees all earlier changes.
    const std::vector<std::pair<const char *, std::function<void()>>> steps{
        {"a proof written past the editors", [&] { FTable.Grid().SetCellsEx(FTable.RealCol(cVeri), FTable.RealRow(2), "OK"); }},
        {"every verification set", [&] {
             // Logical data rows from the first to the last, converted to real rows for the grid.
             for (int r = FTable.FRowFirstX; r <= FTable.FRowLastX; ++r)
                 FTable.Grid().SetCellsEx(FTable.RealCol(cVeri), FTable.RealRow(r), "OK");
         }},
        {"a row inserted", [&] { FTable.DoInsertRowsBelow(10, cName, 1, eschInherit, evSilent); }},
        {"rows deleted", [&] { FTable.DoDeleteRows(20, 59, evSilent); }},
        {"a row made a comment", [&] { FTable.Grid().SetCellsEx(FTable.RealCol(cNr), FTable.RealRow(3), "#R3"); }},
        {"a row deactivated", [&] { FTable.Grid().SetCellsEx(FTable.RealCol(cActive), FTable.RealRow(4), "-"); }},
        {"the verification column moved behind the validation", [&] {
             FTable.Grid().MoveColumn(FTable.RealCol(cVeri), FTable.RealCol(cVali));
             // AdjustCols updates the FCol fields after the move. The ASSERT below, inside a void
             // lambda, ends only that lambda on failure.
             FTable.AdjustCols(&FTable);
             ASSERT_EQ(FTable.FColVeri, cVali);
         }},
        {"an earlier state put back", [&] {
             FTable.Grid().LoadFromBinary(before);
             // Reopened so that the scan matches the restored cells before the proofs are checked.
             FTable.OpenTable(&FTable);
         }},
    };
    for (const auto &[after, step] : steps) {
        step();
        // Proofs are checked after every step, so the sums compared are those CheckAllProofs
        // produces.
        FTable.CheckAllProofs(&FTable);
        expectFreshSums(after);
    }
    // The last step put the loaded sheet back: its sums as first counted.
    EXPECT_EQ(FTable.Sum(cVeri), QStringLiteral(" 51 %"));
}
