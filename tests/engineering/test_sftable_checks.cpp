// The formal checks of the safety function table and the update of sheets
// without the short-name column.
#include "SFTableTestSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVUpdateSteps.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QPushButton>

namespace {

using kvsf::TSFTableTest;

// A row every check accepts.
QStringList Complete(const QString &aNr, const QStringList &aMore)
{
    // Builds the row from the eight fixed entries followed by aMore, so Complete("SF3", {"B1=A"})
    // yields nine "column=value" entries, the last one being B1=A.
    return QStringList{"Nr=" + aNr,  "Name=Stopp", "GuardName=Schutztür", "GuardBMK=-S1", "ReacTime=50 ms",
                       "Prio=1",     "OpMode=B1: Automatik", "PLr=d"} +
           aMore;
}

QStringList Texts(const TScriptedDialogs &aDialogs)
{
    // Collects the text of each dialog in the order it was shown, so one comparison checks both
    // which messages came and their order.
    QStringList texts;
    for (const TMessageDlgRequest &r : aDialogs.Shown())
        texts << r.Text;
    return texts;
}

// The summary of a run: per check its number of findings, -1 for a check
// switched off.
QString Summary(const std::vector<int> &aFindings)
{
    QString s;
    // Each title belongs to the check at the same index of aFindings, which must therefore hold at
    // least five entries.
    const int titles[] = {2444, 2445, 2446, 2447, 2448};
    for (int i = 0; i < 5; ++i) {
        const int n = aFindings[std::size_t(i)];
        // Each check adds a line that starts with a line break and has one of four endings. A
        // negative count gives the switched-off text, 0 gives the no-finding text, 1 gives the
        // singular text, and any larger count is passed into the plural text. Summary({-1, 2, 1,
        // 4, -1}) yields the lines expected in ResetChecksFindWrongMissingAndMixedResets.
        s += "\r\n" + gLoadMessage(titles[i], 30000) +
             (n < 0 ? gLoadMessage(7409, 30000)
                    : n == 0 ? gLoadMessage(7408, 30000)
                             : n == 1 ? gLoadMessage(7482, 30000) : gLoadMessage(7483, 30000, {n}));
    }
    return s;
}

TEST_F(TSFTableTest, OffAndOnAtOnePriorityConflictAtTwoPrioritiesNot)
{
    OpenA1();
    const int b1 = AddB("Antrieb", "-T1");
    // Only the first check runs, so the summary reports -1 for the other four.
    SwitchChecks(true, false, false, false, false);
    // SF1 and SF2 drive B1 with A and ZE at the same priority, which is the conflict the first
    // check reports.
    const std::vector<int> rows = SetRows({{"Nr=SF1", "B1=A", "Prio=1"}, {"Nr=SF2", "B1=ZE", "Prio=1"}});
    {
        TScriptedDialogs dialogs;
        // One answer is for the single finding and one is for the summary.
        dialogs.Answer(mrOk).Answer(mrOk);
        EXPECT_TRUE(T().DoFormalChecks());
        EXPECT_EQ(Texts(dialogs), (QStringList{gLoadMessage(2403, 30000, {"B1", "1"}),
                                               gLoadMessage(2414, 30000, {Summary({1, -1, -1, -1, -1})})}));
        // A summary that follows findings is a warning, while one without findings is information.
        EXPECT_EQ(dialogs.Shown().value(1).Type, mtWarning);
        // The finding marks the block's header cell in row 0 red, while the accepted entry in
        // SF1's row is lime.
        EXPECT_EQ(T().GetCellColor(b1, 0), clLightRed);
        EXPECT_EQ(T().GetCellColor(b1, rows[0]), clLime);
    }
    // Giving SF2 priority 2 removes the conflict, so only the summary dialog remains.
    T().SetCell(Col("Prio"), rows[1], "2");
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_TRUE(T().DoFormalChecks());
    EXPECT_EQ(Texts(dialogs), (QStringList{gLoadMessage(2410, 30000, {Summary({0, -1, -1, -1, -1})})}));
    EXPECT_EQ(dialogs.Shown().value(0).Type, mtInformation);
    // The next run gives the old finding its normal colour back.
    EXPECT_NE(T().GetCellColor(b1, 0), clLightRed);
}

TEST_F(TSFTableTest, EquipmentUsedOnlyWithoutPriorityIsReported)
{
    OpenA1();
    AddB("Antrieb", "-T1");
    SwitchChecks(true, false, false, false, false);
    // B1 is used only in SF1, which has no priority, and SF2 sets a priority without using B1.
    SetRows({{"Nr=SF1", "B1=A"}, {"Nr=SF2", "Prio=1"}});
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk).Answer(mrOk);
    // Clicking the button starts a run; the dialogs are a finding followed by the summary.
    T().btnSFTableFormalChecks->click();
    EXPECT_EQ(Texts(dialogs).value(0), gLoadMessage(2404, 30000, {"B1"}));
    EXPECT_EQ(dialogs.Shown().size(), 2);
}

TEST_F(TSFTableTest, AnInactiveRowTakesNoPartInAnyCheck)
{
    OpenA1();
    AddQ("Quittiertaster", "-S10");
    AddB("Antrieb", "-T1");
    // SF2 holds contradictory entries and the third row repeats the number SF1, but both rows are
    // inactive. With every check switched on, all five report 0.
    SetRows({Complete("SF1", {"B1=A", "Q1=Q"}),
             {"Nr=SF2", "Active=-", "Prio=1", "B1=E", "Q1=X", "SelfQuit=X", "NoQuit=X"},
             Complete("SF1", {"Active=-"})});
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_TRUE(T().DoFormalChecks());
    EXPECT_EQ(Texts(dialogs), (QStringList{gLoadMessage(2410, 30000, {Summary({0, 0, 0, 0, 0})})}));
}

TEST_F(TSFTableTest, ADuplicateNumberIsReportedFromBothRows)
{
    OpenA1();
    AddB("Antrieb", "-T1");
    // Only the fifth check runs, so the two SF3 rows are the only findings.
    SwitchChecks(false, false, false, false, true);
    const std::vector<int> rows =
        SetRows({Complete("SF3", {"B1=A"}), Complete("SF4", {"B1=A"}), Complete("SF3", {"B1=A"})});
    TScriptedDialogs dialogs;
    // The run shows two finding messages and then the summary.
    dialogs.Answer(mrOk).Answer(mrOk).Answer(mrOk);
    T().DoFormalChecks();
    const QString duplicate = gLoadMessage(2409, 30000, {"SF3", "SF3"});
    // The duplicate is reported once from each SF3 row, so the same text appears twice.
    EXPECT_EQ(Texts(dialogs).mid(0, 2), (QStringList{duplicate, duplicate}));
    EXPECT_EQ(Color("Nr", rows[0]), clLightRed);
    EXPECT_NE(Color("Nr", rows[1]), clLightRed);
    EXPECT_EQ(Color("Nr", rows[2]), clLightRed);
}

TEST_F(TSFTableTest, ResetChecksFindWrongMissingAndMixedResets)
{
    OpenA1();
    const int q1 = AddQ("Quittiertaster", "-S10");
    AddQ("Quittiertaster 2", "-S11");
    // The second, third and fourth checks run; the first and fifth report -1.
    SwitchChecks(false, true, true, true, false);
    const std::vector<int> rows = SetRows({{"Nr=SF1", "Q1=Q"},
                                           {"Nr=SF2", "Q1=x"},
                                           {"Nr=SF3", "SelfQuit=X", "NoQuit=X"},
                                           {"Nr=SF4"},
                                           {"Nr=SF5", "Q1=Q", "NoQuit=X"}});
    // Seven findings plus the summary make eight dialogs.
    TScriptedDialogs dialogs;
    for (int i = 0; i < 8; ++i)
        dialogs.Answer(mrOk);
    T().DoFormalChecks();
    // The messages come in check order. The first two belong to the second check, the next one to
    // the third, and the last four to the fourth, matching the counts 2, 1 and 4 in the summary.
    EXPECT_EQ(Texts(dialogs), (QStringList{gLoadMessage(2413, 30000, {"Q1"}), gLoadMessage(2412, 30000, {"Q2"}),
                                           gLoadMessage(2405, 30000, {"Q1"}), gLoadMessage(2407, 30000, {"SF2"}),
                                           gLoadMessage(2406, 30000, {"SF3"}), gLoadMessage(2407, 30000, {"SF4"}),
                                           gLoadMessage(2406, 30000, {"SF5"}),
                                           gLoadMessage(2414, 30000, {Summary({-1, 2, 1, 4, -1})})}));
    // What the user reads: every check on a line of its own, with its own
    // result, so that the check that found something is plain.
    EXPECT_EQ(gShownMessageLines(dialogs.Shown().last()),
              (QStringList{"Die formale Prüfung der Sicherheitsfunktionen ergab Befunde. Die betroffenen Zellen "
                           "sind rot markiert.",
                           "",
                           "Ansteuerung der Betriebsmittel widerspruchsfrei: ausgeschaltet, nicht geprüft",
                           "Quittierung je Sicherheitsfunktion zulässig: geprüft, 2 Befunde",
                           "Quittierspalten eindeutig: geprüft, 1 Befund",
                           "Genau eine Quittierung je Sicherheitsfunktion: geprüft, 4 Befunde",
                           "Angaben der Sicherheitsfunktionen vollständig und eindeutig: ausgeschaltet, nicht "
                           "geprüft"}));
    // SF2's lowercase entry in Q1 is marked red, while SF1's Q is lime.
    EXPECT_EQ(T().GetCellColor(q1, rows[1]), clLightRed);
    EXPECT_EQ(T().GetCellColor(q1, rows[0]), clLime);
    EXPECT_EQ(Color("NoQuit", rows[4]), clLightRed);
    EXPECT_EQ(Color("SelfQuit", rows[2]), clLightRed);
    EXPECT_EQ(Color("Nr", rows[3]), clLightRed);
}

TEST_F(TSFTableTest, CommentColumnsInTheBlocksAreNotChecked)
{
    OpenA1();
    AddQ("Quittiertaster", "-S10");
    const int b1 = AddB("Antrieb", "-T1");
    // Inserting left of b1 shifts B1 one column right, so the comment column now takes index b1.
    ASSERT_TRUE(T().DoInsertCommentColumnLeftOf(b1));
    const int comment = b1;
    const std::vector<int> rows = SetRows({Complete("SF1", {"B1=A", "Q1=Q"})});
    // Free text in the comment column would be a finding if it were checked as an equipment entry;
    // the single information dialog shows it is not.
    T().SetCell(comment, rows[0], "siehe Stromlaufplan Blatt 12");
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_TRUE(T().DoFormalChecks());
    EXPECT_EQ(dialogs.Shown().value(0).Type, mtInformation);
}

TEST_F(TSFTableTest, AbortEndsTheRunAndAllStopsAsking)
{
    OpenA1();
    AddB("Antrieb", "-T1");
    const std::vector<int> rows = SetRows({{"Nr=SF1"}, {"Nr=SF2"}});
    {
        TScriptedDialogs dialogs;
        // Abort at the first finding stops the run and shows a further message instead of the
        // summary.
        dialogs.Answer(mrAbort).Answer(mrOk);
        EXPECT_FALSE(T().DoFormalChecks());
        EXPECT_EQ(Texts(dialogs).value(1), gLoadMessage(7, 50000));
        EXPECT_EQ(dialogs.Shown().size(), 2); // no summary
        // Findings reported before the abort stay marked.
        EXPECT_EQ(T().GetCellColor(T().FColLastBM, 0), clLightRed);
    }
    TScriptedDialogs dialogs;
    // Answering All at the first finding suppresses every later question, so only the summary
    // follows.
    dialogs.Answer(mrAll).Answer(mrOk);
    EXPECT_TRUE(T().DoFormalChecks());
    ASSERT_EQ(dialogs.Shown().size(), 2);
    // Only the opening text of the summary message is compared, because the inserted summary
    // differs from the empty one passed here.
    EXPECT_TRUE(dialogs.Shown().value(1).Text.startsWith(gLoadMessage(2414, 30000, {QString()}).left(20)));
    // Findings after "All" are still marked.
    EXPECT_EQ(Color("Nr", rows[1]), clLightRed);
}

TEST_F(TSFTableTest, TheExampleProjectPassesEveryCheck)
{
    OpenA1();
    // Short names are generated for every example row before checking, so the fifth check has
    // complete rows.
    const std::vector<int> rows = kvsf::FillExampleA1(*this, QStringLiteral("DE"));
    for (int r : rows)
        ASSERT_TRUE(T().GenerateSFName(r, false));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_TRUE(T().DoFormalChecks());
    // On failure, the streamed text shows which finding the run reported.
    EXPECT_EQ(dialogs.Shown().value(0).Type, mtInformation) << dialogs.Shown().value(0).Text.toStdString();
}

// ----- The short-name column of older sheets ------------------------------------------

TEST(SFShortNameColumn, InsertedRightOfSFKOnlyWhereItBelongs)
{
    // Each case lists the titles of row 2 and whether a short-name column is expected. Insertion
    // happens only when SFK appears once, left of the name, and no short-name column exists yet.
    const struct {
        QStringList Titles;
        bool Inserted;
    } cases[] = {
        {{"_Nr", "_SFK", "_Bezeichnung"}, true},
        {{"_Nr", "_SFK", "_Kurzname", "_Bezeichnung"}, false},  // already there
        {{"_Nr", "_Bezeichnung", "_SFK"}, false},               // SFK right of the name
        {{"_Nr", "_SFK", "_Bezeichnung", "_SFK"}, false},       // doubled
        {{"_Nr", "_Bezeichnung"}, false},                       // no SFK
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Titles.join(' ').toStdString());
        // There is one column per title and five rows; row 3 holds data under the first two
        // titles.
        TKVGridStore grid(int(c.Titles.size()), 5);
        grid.SetCellsEx(0, 1, QStringLiteral("€€€€"));
        for (int i = 0; i < c.Titles.size(); ++i)
            grid.SetCellsEx(i, 2, c.Titles[i]);
        grid.SetCellsEx(0, 3, "SF1");
        grid.SetCellsEx(1, 3, "K1");
        // The SFK column gets a colour and a width so the test can see that the new column takes
        // them over.
        grid.SetColors(1, 3, clYellow);
        grid.SetColWidths(1, 77);
        grid.SetCellsEx(0, 4, QStringLiteral("$$$$"));
        EXPECT_EQ(gInsertShortNameColumn(grid, 0, "_SFK", "_Bezeichnung", "_Kurzname"), c.Inserted);
        EXPECT_EQ(grid.AllColCount(), c.Titles.size() + (c.Inserted ? 1 : 0));
        if (c.Inserted) {
            // The new column sits at index 2, right of SFK at 1. Its data cell is empty, and the
            // name moves to index 3.
            EXPECT_EQ(grid.GetCellsEx(2, 2), "_Kurzname");
            EXPECT_EQ(grid.GetCellsEx(2, 3), QString());
            EXPECT_EQ(grid.Colors(2, 3), clYellow); // the formats of SFK
            EXPECT_EQ(grid.ColWidths(2), 77);
            EXPECT_EQ(grid.GetCellsEx(3, 2), "_Bezeichnung");
        }
    }
}

TEST_F(TSFTableTest, ASheetWithoutTheShortNameGainsItWhenLoaded)
{
    OpenA1();
    TfrmSFTable &t = T();
    const int sfk = t.FColSFK;
    // Removing the short-name column and exporting yields a sheet in the older layout.
    t.Grid().RemoveCols(t.RealCol(t.FColSFName), 1);
    t.SetCell(sfk, 4, "K1");
    t.ExportTable(&t);
    // The flag is cleared so the reload alone can set it again.
    gProject().State().TablesUpdatedWhileLoading = false;

    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    t.OpenTable(&t);
    // The reload reports the update in one message naming the worksheet.
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(78, 51000, {t.WorksheetName(), gLoadProjectText(217)}));
    // The column is restored right of SFK, and K1 stays in the SFK cell.
    EXPECT_EQ(t.FColSFName, sfk + 1);
    EXPECT_EQ(t.GetCell(sfk, 4), "K1");
    EXPECT_EQ(t.GetCell(t.FColSFName, 4), QString());
    // The inserted header is not underlined.
    EXPECT_FALSE(t.Grid().FontStyles(t.RealCol(t.FColSFName), t.RealRow(0)) & efsUnderline);
    EXPECT_TRUE(gProject().State().TablesUpdatedWhileLoading);
    EXPECT_TRUE(t.GetGridChanged());

    // Loaded once more, the sheet as saved needs nothing.
    t.ExportTable(&t);
    // No dialog should appear, because the sheet just exported already has the column.
    TScriptedDialogs none;
    t.OpenTable(&t);
    EXPECT_TRUE(none.Shown().isEmpty());
}

} // namespace

namespace {

using kvsf::TSFTableTest;

TEST_F(TSFTableTest, OpeningStandsTheHeaderTextsOfTheBlocksUpright)
{
    OpenA1();
    TfrmSFTable &t = T();
    const int q1 = AddQ("Quittiertaster", "-S10");
    // Clearing the rotation of the block's header in row 1 gives the reload something to restore.
    t.Grid().SetRotated(t.RealCol(q1), t.RealRow(1), false);
    t.ExportTable(&t);
    t.OpenTable(&t);
    // After reopening, rows 1 and 2 of the Q1 block are rotated again, while the Name column's
    // header is not.
    EXPECT_TRUE(t.Grid().IsRotated(t.RealCol(q1), t.RealRow(1)));
    EXPECT_TRUE(t.Grid().IsRotated(t.RealCol(q1), t.RealRow(2)));
    EXPECT_FALSE(t.Grid().IsRotated(t.RealCol(t.FColName), t.RealRow(1)));
}

} // namespace
