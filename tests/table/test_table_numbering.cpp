// Identifiers of rows: which rows are numbered, the next number, the
// highest number, and what happens with broken identifiers.
#include "platform/grid/TKVGridStore.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"
#include "tests/table/KVProbeTable.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Fixture for the identifier tests. Each test opens its own probe tables through Open, so no table
// is shared between tests or between cases of one test.
class Numbering : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        // Set before any Open call, so every table these tests open is loaded with
        // CheckTableIdentifierOnLoad off. Broken identifiers such as "sF3" then reach the
        // operations under test.
        gCfgMgr().CheckTableIdentifierOnLoad = false;
    }
    std::unique_ptr<TfrmProbeTable> Open(const std::vector<QStringList> &aRows)
    {
        // The caller owns the returned table. OpenTable runs with the table itself as sender,
        // after the probe sheet is in place.
        auto t = std::make_unique<TfrmProbeTable>();
        t->SetSheet(gProbeSheet(aRows));
        t->OpenTable(t.get());
        return t;
    }
    // Runs an operation that must fail unrecoverably; returns the message.
    QString FatalMessage(const std::function<void()> &aOperation)
    {
        // One scripted Ok answers the single box that the failing operation shows. The EAbort must
        // escape aOperation, or EXPECT_THROW fails.
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        EXPECT_THROW(aOperation(), EAbort);
        QCoreApplication::processEvents();
        // Every fatal box ends in two CR LF pairs followed by message 7410. Cutting this suffix
        // leaves only the part that varies per failure, which callers compare against the message
        // they expect.
        const QString suffix = QStringLiteral("\r\n\r\n") + gLoadMessage(7410, 30000);
        QString text = dialogs.OnlyText();
        EXPECT_TRUE(text.endsWith(suffix));
        text.chop(suffix.size());
        return text;
    }
};

} // namespace

// Row 0 is the title row, so sheet row i sits at grid row i + 1. "R1", "R2: Türschalter" and "R3
// " count as numbered rows. "#R4", an empty cell, "X5", a bare "R" and "R6a" do not.
TEST_F(Numbering, WhichRowsAreNumbered)
{
    auto t = Open({{"R1"}, {"R2: Türschalter"}, {"R3   "}, {"#R4"}, {""}, {"X5"}, {"R"}, {"R6a"}});
    const bool expected[] = {true, true, true, false, false, false, false, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t->IsANr(i + 1), expected[i]) << "row " << i + 1 << " " << t->GetCell(0, i + 1).toStdString();
    EXPECT_FALSE(t->IsANr(0));  // the title row
    // Row 4 holds "#R4": it is not numbered, yet it is still a user row.
    EXPECT_TRUE(t->IsAUserRow(4));
    EXPECT_EQ(t->GetRowOfNr(QStringLiteral("R2")), 2);
    EXPECT_EQ(t->GetNr(5), gLoadMessage(31, 50000));
}

TEST_F(Numbering, NextIdentifierAfterACell)
{
    auto t = Open({{"B9"}, {"SF12"}, {"R7: Not-Halt"}});
    // Only the trailing number grows, and the prefix is kept: "B9" gives "B10" and "SF12" gives
    // "SF13". For "R7: Not-Halt" the text after the colon is dropped and the result is "R8".
    EXPECT_EQ(t->IncColRowNr(t.get(), 0, 1), QStringLiteral("B10"));
    EXPECT_EQ(t->IncColRowNr(t.get(), 0, 2), QStringLiteral("SF13"));
    EXPECT_EQ(t->IncColRowNr(t.get(), 0, 3), QStringLiteral("R8"));
    EXPECT_EQ(t->InitRowNr(t.get(), 1), QStringLiteral("R1"));
    EXPECT_EQ(t->GetIdentifier(t.get(), QStringLiteral("SF3: Schutztür")), QStringLiteral("SF3"));
    EXPECT_EQ(t->GetIdentifierWithColon(t.get(), QStringLiteral("SF3: Schutztür")), QStringLiteral("SF3:"));
}

// Each call below must abort with its own message and arguments: a lowercase prefix, an empty
// identifier cell, a text without a colon, an identifier that is not in the table, and a row
// outside the table.
TEST_F(Numbering, BrokenIdentifiersAreUnrecoverable)
{
    auto t = Open({{"sF3"}, {""}});
    EXPECT_EQ(FatalMessage([&] { t->IncColRowNr(t.get(), 0, 1); }),
              gLoadMessage(14, 50000, {QStringLiteral("A3 Maßnahmen"), QStringLiteral("sF3"), 4}));
    EXPECT_EQ(FatalMessage([&] { t->IncColRowNr(t.get(), 0, 2); }),
              gLoadMessage(13, 50000, {QStringLiteral("A3 Maßnahmen"), 5}));
    EXPECT_EQ(FatalMessage([&] { t->GetIdentifier(t.get(), QStringLiteral("SF3 Schutztür")); }),
              gLoadMessage(32, 50000, {QStringLiteral("SF3 Schutztür")}));
    EXPECT_EQ(FatalMessage([&] { t->GetRowOfNr(QStringLiteral("R9")); }), gLoadMessage(64, 50000, {QStringLiteral("R9")}));
    EXPECT_EQ(FatalMessage([&] { int f, l, i; t->GetFirstLastRowX(7, f, l, i); }), gLoadMessage(33, 50000, {7, 1, 2}));
}

TEST_F(Numbering, HighestNumberKeepsTheFirstOfEqualsAndNextFollowsIt)
{
    // "#R99" is not a numbered row, so the highest number is 7. Of the two "R7" rows, the first
    // one (row 2) is reported, and the next identifier is "R8".
    auto t = Open({{"R5"}, {"R7"}, {"#R99"}, {"R7"}, {"R2"}});
    const TGridCoord highest = t->GetHighestRowNr(t.get(), 0, 1);
    EXPECT_EQ(highest.Y, 2);
    EXPECT_EQ(t->NextHighestRowNr(t.get(), 0, 1), QStringLiteral("R8"));

    // A block without any numbered row starts at 1; asking for its highest
    // number is an error.
    auto fresh = Open({{""}});
    EXPECT_EQ(fresh->NextHighestRowNr(fresh.get(), 0, 1), QStringLiteral("R1"));
    EXPECT_EQ(FatalMessage([&] { fresh->GetHighestRowNr(fresh.get(), 0, 1); }),
              gLoadMessage(17, 50000, {QStringLiteral("A3 Maßnahmen")}));
}

TEST_F(Numbering, DoubleBlockTablesNumberEachBlock)
{
    // The block layout is set by hand after Open. Rows 1–2 use prefix I, and rows 3–4 use prefix
    // O.
    auto t = Open({{"I1"}, {"I2"}, {"O4"}, {"O1"}});
    t->FHasDoubledRows = true;
    t->FCharRow = {QStringLiteral("I"), QStringLiteral("O")};
    t->FRowFirstIN = 1;
    t->FRowLastIN = 2;
    t->FRowFirstOUT = 3;
    t->FRowLastOUT = 4;
    int first = 0, last = 0, index = 0;
    t->GetFirstLastRowX(4, first, last, index);
    EXPECT_EQ(index, 2);
    // Each block counts on its own. Asked from row 1, the highest is I2, giving "I3". Asked from
    // row 4, O4 beats O1, giving "O5".
    EXPECT_EQ(t->NextHighestRowNr(t.get(), 0, 1), QStringLiteral("I3"));
    EXPECT_EQ(t->NextHighestRowNr(t.get(), 0, 4), QStringLiteral("O5"));
}
