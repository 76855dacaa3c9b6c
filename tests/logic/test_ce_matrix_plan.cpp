// The update plan of the cause and effect matrix on plain data: which rows
// match which safety function, where new signal columns go, and how logic
// lines follow renamed symbols.
#include "src/logic/CEMatrixUpdatePlan.h"

#include <gtest/gtest.h>

namespace {

// A numbered matrix row whose Nr is "C" plus the row number, e.g. row 3 gives "C3", carrying the
// given safety function number.
TCEMatrixRow SFRow(int aRow, const char *aSFNr)
{
    TCEMatrixRow r;
    r.Row = aRow;
    r.Nr = QStringLiteral("C%1").arg(aRow);
    r.Numbered = true;
    r.SFNr = QString::fromLatin1(aSFNr);
    return r;
}

TCEMatrixSources OneSF(const char *aNr)
{
    TCEMatrixSources s;
    s.SFRead = true;
    s.SFNrs = {QString::fromLatin1(aNr)};
    // Each other per-function list gets one empty entry, matching the single number.
    s.SFPrios = s.SFOpModes = s.SFNames = s.SFKs = {QString()};
    return s;
}

// Each case pairs a matrix number with A1's only number. A match leaves no new row. A non-match
// adds A1's function as a new row, and the matrix row counts as gone only if its trimmed number
// starts with "SF"; "TF1" is neither matched nor gone.
TEST(CEMatrixPlan, SafetyFunctionsMatchByTheirWholeNumberUpToTheFirstBlank)
{
    const struct {
        const char *MatrixSFNr;
        const char *A1Nr;
        bool Matches;
    } cases[] = {{"SF1", "SF1", true},      {"SF10", "SF1", false}, {"SF1", "SF10", false},
                 {" SF1 ", "SF1", true},     {"SF1 (alt)", "SF1", true}, {"TF1", "SF1", false}};
    for (const auto &c : cases) {
        TCEMatrixState state;
        state.Rows = {SFRow(3, c.MatrixSFNr)};
        const TCEMatrixUpdatePlan plan = gPlanCEMatrixUpdate(state, OneSF(c.A1Nr));
        EXPECT_EQ(plan.NewRows.empty(), c.Matches) << c.MatrixSFNr << " / " << c.A1Nr;
        const bool gone = !plan.GoneRows.empty();
        EXPECT_EQ(gone, !c.Matches && QString::fromLatin1(c.MatrixSFNr).trimmed().startsWith("SF"))
            << c.MatrixSFNr << " / " << c.A1Nr;
    }
}

TEST(CEMatrixPlan, NewColumnsGoInIdentifierOrderWithinTheirBlock)
{
    TCEMatrixState state;
    // ColTest and ColSFName bound the layout; the SF name column at 6 decides where an output
    // block without columns starts.
    state.ColTest = 2;
    state.ColSFName = 6;
    state.Inputs = {{3, "I3", "a"}, {4, "I7", "b"}};
    state.FirstIN = 3, state.LastIN = 5; // column 5: a comment column at the block's end
    TCEMatrixSources s;
    s.SFRead = s.InRead = s.OutRead = true;
    // I3 and I7 exist already; I1, I5 and I9 are missing, and I7's signal changed from "b" to
    // "b2".
    s.InIds = {"I1", "I3", "I5", "I7", "I9"};
    s.InSignals = {"s1", "a", "s5", "b2", "s9"};
    s.OutIds = {"O1", "O2"};
    s.OutSignals = {"o1", "o2"};
    const TCEMatrixUpdatePlan plan = gPlanCEMatrixUpdate(state, s);
    ASSERT_EQ(plan.Inputs.Inserts.size(), 3u);
    EXPECT_EQ(plan.Inputs.Inserts[0].Id, "I1");
    EXPECT_EQ(plan.Inputs.Inserts[0].BeforeCol, 3);
    // I1 sorts before I3, so it goes in front of column 3 and opens the block.
    EXPECT_TRUE(plan.Inputs.Inserts[0].Underline); // opens the block
    EXPECT_EQ(plan.Inputs.Inserts[1].Id, "I5");
    EXPECT_EQ(plan.Inputs.Inserts[1].BeforeCol, 4);
    EXPECT_FALSE(plan.Inputs.Inserts[1].Underline);
    EXPECT_EQ(plan.Inputs.Inserts[2].Id, "I9");
    // I9 sorts after I7 and goes in at column 6, after the comment column at 5 that closes the
    // block.
    EXPECT_EQ(plan.Inputs.Inserts[2].BeforeCol, 6);
    ASSERT_EQ(plan.Inputs.SignalRewrites.size(), 1u);
    // Only I7's signal differs, so column 4 alone gets a new signal text.
    EXPECT_EQ(plan.Inputs.SignalRewrites[0], std::make_pair(4, QStringLiteral("b2")));
    // No output block yet: it starts right of the SF name, in order.
    ASSERT_EQ(plan.Outputs.Inserts.size(), 2u);
    // With no output block, both outputs go in at 7, one right of the SF name column; inserted in
    // order O1 then O2, they come out in identifier order.
    EXPECT_EQ(plan.Outputs.Inserts[0].BeforeCol, 7);
    EXPECT_EQ(plan.Outputs.Inserts[1].BeforeCol, 7);
    EXPECT_EQ(plan.Outputs.Inserts[1].Id, "O2");
}

TEST(CEMatrixPlan, LogicLinesFollowTheirSignalsAndNeverSplit)
{
    TCEMatrixSources s;
    // I1 resolves to a new symbol, I2 to a symbol containing a line break, and any other id is
    // unknown, with a message returned in aSymbol.
    s.IOSymbol = [](const QString &aId, QString &aSymbol) {
        if (aId == "I1")
            return aSymbol = "S1_new", true;
        if (aId == "I2")
            return aSymbol = "Symbol\r\nwith break", true;
        aSymbol = "gone: " + aId;
        return false;
    };
    // IM1 resolves; any other module id fails but reports plain and instance names for its
    // outputs, e.g. Q1 and Inst.Q1.
    s.ModuleSymbol = [](const QString &aId, QString &aSymbol, std::vector<TModuleOutputReading> &aReadings) {
        if (aId == "IM1")
            return aSymbol = "Out1", true;
        aReadings = {{"Y1", "Inst.Y1"}, {"Q1", "Inst.Q1"}};
        return false;
    };
    const struct {
        const char *Before;
        const char *After;
        bool Changed;
        int Notes;
    } cases[] = {
        {"OFF\r\nnot (*I1*) S1_old", "OFF\r\nnot (*I1*) S1_new", true, 1},
        {"OFF\r\n(*I1*) S1_new", "OFF\r\n(*I1*) S1_new", false, 0},
        {"OFF\r\n(*I2*) x", "OFF\r\n(*I2*) Symbol with break", true, 1},
        {"OFF\r\n(*I4*) S4", "OFF\r\n(*I4*) S4", false, 1},
        {"OFF\r\n(*IM1*) Old", "OFF\r\n(*IM1*) Out1", true, 1},
        {"OFF\r\n(*OM1*) Inst.Q1", "OFF\r\n(*OM1*) Q1", true, 1},
        {"OFF\r\n(*OM1*) Q7", "OFF\r\n(*OM1*) Q7", false, 1},
    };
    for (const auto &c : cases) {
        const TCEMatrixLogicChange change =
            gPlanLogicCell({10, 4, QString::fromUtf8(c.Before)}, s, QStringLiteral("O1"), QStringLiteral("C4"));
        EXPECT_EQ(change.Text, QString::fromUtf8(c.After)) << c.Before;
        EXPECT_EQ(change.TextChanged, c.Changed) << c.Before;
        EXPECT_EQ(change.Notes.size(), c.Notes) << c.Before;
    }
}

} // namespace
