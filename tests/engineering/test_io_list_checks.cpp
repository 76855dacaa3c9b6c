// The formal checks of the IO list.
#include "IOListTestSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"

#include <gtest/gtest.h>

using kvio::TIOListFixture;

namespace {

// The text of one finding's dialog: the message, a space and the signal number.
QString Finding(int aMessage, const QString &aIdentifier) { return gLoadMessage(aMessage, 30000) + " " + aIdentifier; }

// The summary of a run: per check its number of findings, -1 for a check
// switched off.
QString Summary(int a1, int a2, int a3)
{
    // Each line is CR LF, then the check's title message, then a result chosen by count: -1, 0, 1,
    // or more, where the last case takes the count as its argument. For example, Summary(0, 3, 1)
    // says "no findings" for 5209, three for 5210 and one for 5216.
    auto line = [](int aTitle, int aFindings) {
        return "\r\n" + gLoadMessage(aTitle, 30000) +
               (aFindings < 0    ? gLoadMessage(7409, 30000)
                : aFindings == 0 ? gLoadMessage(7408, 30000)
                : aFindings == 1 ? gLoadMessage(7482, 30000)
                                 : gLoadMessage(7483, 30000, {aFindings}));
    };
    return line(5209, a1) + line(5210, a2) + line(5216, a3);
}

// The texts of every shown dialog, in the order they were shown.
QStringList Texts(const TScriptedDialogs &aDialogs)
{
    QStringList texts;
    for (const TMessageDlgRequest &r : aDialogs.Shown())
        texts << r.Text;
    return texts;
}

TEST(IOListChecks, DuplicatesAreReportedOnTheLaterRowNamingTheEarlierOne)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    // Row 2 is I1, row 3 is I2, row 4 is I3, row 5 is I4 and row 7 is O1. The findings are I2's
    // "-" address matching I1, I3's name matching I1, and O1's symbol matching I3.
    f.SetRows({{"", "Eingänge"},
               {"I1", "Tür", "-", "-", "BOOL"},
               {"I2", "Tür links", "-", "-", "BOOL"}, // "-" symbols are fine, "-" addresses are not
               {"I3", "Tür", "S3", "%I0.3", "BOOL"},  // the name of I1 again
               {"I4", "alt", "S3", "%I0.3", "BOOL", "", "", "-"}, // inactive: not checked
               {"", "Ausgänge"},
               {"O1", "Schütz", "S3", "%Q0.0", "BOOL"}}); // the symbol of I3, other section
    TScriptedDialogs dialogs;
    // Four answers are scripted: one for each of the three findings and one for the closing
    // summary.
    for (int i = 0; i < 4; ++i)
        dialogs.Answer(mrOk);
    t.btnIOListFormalChecksClick();
    EXPECT_EQ(Texts(dialogs), QStringList({Finding(5203, "I1"), Finding(5203, "I1"), Finding(5203, "I3"),
                                           gLoadMessage(5208, 30000, {Summary(3, 0, 0)})}));
    // The summary shown after findings is a warning, and the finding is coloured on the later row
    // of each pair.
    EXPECT_EQ(dialogs.Shown().last().Type, mtWarning);
    EXPECT_EQ(t.GetCellColor(t.FColAddress, 3), clLightRed); // I2's address
    EXPECT_EQ(t.GetCellColor(t.FColName, 4), clLightRed);    // I3's name
    EXPECT_EQ(t.GetCellColor(t.FColSymbol, 7), clLightRed);  // O1's symbol
    EXPECT_NE(t.GetCellColor(t.FColSymbol, 3), clLightRed);
    EXPECT_NE(t.GetCellColor(t.FColAddress, 2), clLightRed);
    EXPECT_NE(t.GetCellColor(t.FColSymbol, 5), clLightRed);
}

TEST(IOListChecks, ThreeEqualRowsGiveThreePairsInRowOrder)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    // All three rows share the name and the symbol but have different addresses. The pairs I1-I2,
    // I1-I3 and I2-I3 each give two findings, named after the earlier row: six in all, plus the
    // summary, hence seven answers.
    f.SetRows({{"I1", "Tür", "S1", "%I0.1", "BOOL"}, {"I2", "Tür", "S1", "%I0.2", "BOOL"},
               {"I3", "Tür", "S1", "%I0.3", "BOOL"}, {"O1", "c", "K1", "%Q0.0", "BOOL"}});
    TScriptedDialogs dialogs;
    for (int i = 0; i < 7; ++i)
        dialogs.Answer(mrOk);
    t.btnIOListFormalChecksClick();
    const QString i1 = Finding(5203, "I1"), i2 = Finding(5203, "I2");
    EXPECT_EQ(Texts(dialogs).mid(0, 6), QStringList({i1, i1, i1, i1, i2, i2}));
    // The cursor ends on the last finding: the name of I3.
    EXPECT_EQ(t.Grid().RealCol(), t.RealCol(t.FColName));
    EXPECT_EQ(t.Grid().RealRow(), t.RealRow(3));
}

TEST(IOListChecks, MissingEntriesAndSwitchedOffChecks)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    // I1 lacks its name, symbol and address, which gives three completeness findings, and its data
    // type, which gives one more.
    f.SetRows({{"I1", "", "", "", ""}, {"I2", "b", "S2", "%I0.2", "BOOL"}, {"O1", "c", "K1", "%Q0.0", "BOOL"}});
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk).Answer(mrOk).Answer(mrOk).Answer(mrOk).Answer(mrOk);
        t.btnIOListFormalChecksClick();
        EXPECT_EQ(Texts(dialogs), QStringList({Finding(5204, "I1"), Finding(5205, "I1"), Finding(5207, "I1"),
                                               Finding(5217, "I1"),
                                               gLoadMessage(5208, 30000, {Summary(0, 3, 1)})}));
        // What the user reads: a line per check with the check's own result.
        EXPECT_EQ(gShownMessageLines(dialogs.Shown().last()),
                  (QStringList{"Die formale Prüfung der IO-Liste ergab Befunde. Die betroffenen Zellen sind rot "
                               "markiert.",
                               "", "Keine doppelten Symbole, Adressen oder Namen: geprüft, ohne Befund",
                               "Name, Symbol und Adresse vollständig: geprüft, 3 Befunde",
                               "Datentyp angegeben: geprüft, 1 Befund"}));
    }
    // Switched off, a check is listed but finds nothing; old findings go.
    gKVIniMgr().SetCheck_IO_VariablesWithNameAddress(false);
    gKVIniMgr().SetCheck_IO_VariablesWithDataType(false);
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        t.btnIOListFormalChecksClick();
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(5206, 30000, {Summary(0, -1, -1)}));
        EXPECT_EQ(dialogs.Shown()[0].Type, mtInformation);
    }
    EXPECT_NE(t.GetCellColor(t.FColName, 1), clLightRed);
}

// With two empty inputs, the run finds six completeness gaps and two missing data types.
TEST(IOListChecks, AnswerAllStopsAskingAndAbortEndsTheRun)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"I1", "", "", "", ""}, {"I2", "", "", "", ""}, {"O1", "c", "K1", "%Q0.0", "BOOL"}});
    {
        TScriptedDialogs dialogs;
        // Answering All to the first finding suppresses the remaining finding dialogs, but the
        // summary still counts all of them and the cells are still marked.
        dialogs.Answer(mrAll).Answer(mrOk);
        t.btnIOListFormalChecksClick();
        ASSERT_EQ(dialogs.Shown().size(), 2);
        EXPECT_EQ(dialogs.Shown()[0].Buttons, QList<TMsgDlgBtn>({mbOK, mbAll, mbAbort}));
        EXPECT_EQ(dialogs.Shown()[1].Text, gLoadMessage(5208, 30000, {Summary(0, 6, 2)}));
        // Still coloured after "All".
        EXPECT_EQ(t.GetCellColor(t.FColDataType, 2), clLightRed);
    }
    {
        TScriptedDialogs dialogs;
        // Abort on the second finding ends the run with message 7 of group 50000 and no summary.
        // The colours from the previous run were reset, so only findings reached before Abort are
        // marked.
        dialogs.Answer(mrOk).Answer(mrAbort).Answer(mrOk);
        t.btnIOListFormalChecksClick();
        EXPECT_EQ(Texts(dialogs), QStringList({Finding(5204, "I1"), Finding(5205, "I1"), gLoadMessage(7, 50000)}));
        EXPECT_EQ(t.GetCellColor(t.FColSymbol, 1), clLightRed);
        EXPECT_NE(t.GetCellColor(t.FColAddress, 1), clLightRed); // reset, not reached again
    }
}

} // namespace
