// Finding a table in its sheet: frame, title row, columns, labelled rows,
// and the unrecoverable errors that close the project.
#include "platform/grid/TKVGridStore.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"
#include "tests/table/KVProbeTable.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Every test starts with a project file name, since each failing open closes the project and
// clears it.
class TableFrame : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
    }
    // Opens a sheet that must fail; returns the boxes the user saw once the
    // discard-close has run.
    QList<TMessageDlgRequest> OpenFailing(TfrmProbeTable &aTable, int aBoxes)
    {
        // Scripts one OK answer per expected box, expects EAbort from the open and a pending
        // close, then processes events so the deferred close runs and empties the file name.
        TScriptedDialogs dialogs;
        for (int i = 0; i < aBoxes; ++i)
            dialogs.Answer(mrOk);
        EXPECT_THROW(aTable.OpenTable(&aTable), EAbort);
        EXPECT_TRUE(gProject().FatalProjectClosePending());
        QCoreApplication::processEvents();
        EXPECT_FALSE(gProject().FatalProjectClosePending());
        EXPECT_TRUE(gProject().State().ProjectFileName.isEmpty()); // the project is closed
        return dialogs.Shown();
    }
    // Text of a box that also announces the close: the error text, a blank line made of two CRLFs,
    // then the closing message.
    QString Closed(const QString &aMessage) const
    {
        return aMessage + QStringLiteral("\r\n\r\n") + gLoadMessage(7410, 30000);
    }
};

} // namespace

TEST_F(TableFrame, EitherMarkerOpensAndTheNextOneCloses)
{
    // All three marker pairings parse alike: either marker opens the table and the next marker of
    // either kind closes it, so the title lands at real row 2 and the data rows follow it.
    for (const auto &[open, close] : {std::pair{QStringLiteral("€€€€"), QStringLiteral("$$$$")},
                                      std::pair{QStringLiteral("$$$$"), QStringLiteral("€€€€")},
                                      std::pair{QStringLiteral("$$$$"), QStringLiteral("$$$$")}}) {
        TfrmProbeTable t;
        t.SetSheet(gProbeSheet({{"R1", "Plausibilität", "o"}, {"R2", "Diagnose", "x"}}, open, close));
        t.OpenTable(&t);
        EXPECT_EQ(t.FRowStart, 2);
        EXPECT_EQ(t.FRowFirstX, 1);
        EXPECT_EQ(t.FRowLastX, 2);
        // GetCell takes logical coordinates: row 2 is the second data row, "Diagnose".
        EXPECT_EQ(t.GetCell(1, 2), QStringLiteral("Diagnose"));
        // Free text and start marker stay out of view, title row and the
        // number column are fixed.
        EXPECT_TRUE(t.Grid().IsSuppressedRow(0));
        EXPECT_TRUE(t.Grid().IsSuppressedRow(1));
        EXPECT_FALSE(t.Grid().IsSuppressedRow(2));
        // Three fixed rows: the two suppressed rows plus the title row.
        EXPECT_EQ(t.Grid().FixedRows(), 3);
        EXPECT_EQ(t.Grid().FixedCols(), 1);
        EXPECT_FALSE(t.GetGridChanged());
    }
}

TEST_F(TableFrame, EndMarkerRightAfterTheTitleRowMeansNoDataRows)
{
    TfrmProbeTable t;
    t.SetSheet(gProbeSheet({}));
    t.OpenTable(&t);
    // With no data rows the end marker directly follows the title, leaving FRowLastX at 0, below
    // FRowFirstX, so row 1 is no data row.
    EXPECT_EQ(t.FRowLastX, 0);
    EXPECT_LT(t.FRowLastX, t.FRowFirstX);
    EXPECT_FALSE(t.IsRowX(1));
}

TEST_F(TableFrame, ColumnsAreFoundTrimmedAndMandatoryTitlesUnderlined)
{
    TfrmProbeTable t;
    auto sheet = gProbeSheet({{"R1", "", "o", "Plausibilität"}});
    // Titles are matched after trimming and in any order; each index field receives the column
    // where its title stands.
    sheet[2] = QStringList{"  Nr ", "Kommentar", "Sperre", "Bezeichnung", "Verifikation", "Kommentar Prüfer"};
    t.SetSheet(sheet);
    t.Grid().SetFontStyles(2, 2, efsUnderline | efsBold); // a stale underline on an optional column
    t.OpenTable(&t);
    EXPECT_EQ(t.FColNr, 0);
    EXPECT_EQ(t.FColComment, 1);
    EXPECT_EQ(t.FColLock, 2);
    EXPECT_EQ(t.FColName, 3);
    EXPECT_EQ(t.FColLastX, 3); // largest index of the data-area columns
    EXPECT_TRUE(t.Grid().FontStyles(0, 2) & efsUnderline);
    EXPECT_TRUE(t.Grid().FontStyles(3, 2) & efsUnderline);
    // The stale underline on the optional Sperre column is removed, and its bold style is kept.
    EXPECT_EQ(t.Grid().FontStyles(2, 2), TGridFontStyles(efsBold));
    EXPECT_FALSE(t.Grid().FontStyles(1, 2) & efsUnderline);
}

TEST_F(TableFrame, MissingStartMarkerIsShownAndClosesTheProject)
{
    TfrmProbeTable t;
    auto sheet = gProbeSheet({{"R1", "x"}});
    sheet.erase(sheet.begin() + 1); // the start marker
    sheet.pop_back();               // and the end marker
    t.SetSheet(sheet);
    // Without markers two boxes appear: the missing-marker text followed by the sheet name, then
    // the closing message on its own; FRowStart stays -1.
    const auto shown = OpenFailing(t, 2);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].Text, gLoadMessage(8, 50000) + QStringLiteral("A3 Maßnahmen"));
    EXPECT_EQ(shown[1].Text, gLoadMessage(7410, 30000));
    EXPECT_EQ(t.FRowStart, -1);
}

TEST_F(TableFrame, MissingEndMarkerIsShownAndClosesTheProject)
{
    TfrmProbeTable t;
    auto sheet = gProbeSheet({{"R1", "x"}});
    sheet.pop_back();
    t.SetSheet(sheet);
    // A missing end marker reports its own text with the sheet name and leaves FRowLastX at -1.
    const auto shown = OpenFailing(t, 2);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].Text, gLoadMessage(9, 50000) + QStringLiteral("A3 Maßnahmen"));
    EXPECT_EQ(t.FRowLastX, -1);
}

TEST_F(TableFrame, StructuralColumnErrorsCloseTheProjectWithTheirMessage)
{
    struct {
        QStringList Title;
        int Catalog;
        const char *Column;
    } cases[] = {
        // Titles compare case-sensitively: "nr" is not "Nr".
        {{"nr", "Bezeichnung", "Sperre", "Verifikation", "Kommentar", "Kommentar Prüfer"}, 1, "Nr"},
        {{"Nr", "Bezeichnung", "Sperre", "Bezeichnung ", "Kommentar", "Kommentar Prüfer"}, 2, "Bezeichnung"},
    };
    for (const auto &c : cases) {
        // Each case sets the file name again, because the previous failing open closed the
        // project.
        gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
        TfrmProbeTable t;
        auto sheet = gProbeSheet({{"R1", "x"}});
        sheet[2] = c.Title;
        t.SetSheet(sheet);
        const auto shown = OpenFailing(t, 1);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].Text, Closed(gLoadMessage(c.Catalog, 50000,
                                                     {QStringLiteral("/projekte/Presse.xlsx"), QStringLiteral("A3 Maßnahmen"),
                                                      QString::fromUtf8(c.Column)})));
    }
}

TEST_F(TableFrame, FaultyColumnDefinitionsAreProgrammingErrors)
{
    struct {
        std::function<void(TfrmProbeTable &)> Break;
        int Catalog;
        const char *Column;
    } cases[] = {
        {[](TfrmProbeTable &t) { t.FColumnArr.push_back({QStringLiteral("Nr"), &t.FColDiag, false}); }, 3, "Nr"},
        {[](TfrmProbeTable &t) { t.FColumnArr[4].Index = &t.FColLock; }, 4, "Kommentar"},
        {[](TfrmProbeTable &t) { t.FColumnArr[5].Index = nullptr; }, 4, "Kommentar Prüfer"},
    };
    for (const auto &c : cases) {
        gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
        TfrmProbeTable t;
        t.SetSheet(gProbeSheet({{"R1", "x"}}));
        c.Break(t);
        const auto shown = OpenFailing(t, 1);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].Text, Closed(gLoadMessage(c.Catalog, 50000, {QStringLiteral("A3 Maßnahmen"), QString::fromUtf8(c.Column)})));
    }
    TfrmProbeTable t;
    t.SetSheet(gProbeSheet({{"R1", "x"}}));
    t.FColumnArrLastXIndex = 0;
    const auto shown = OpenFailing(t, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Text, Closed(gLoadMessage(23, 50000, {QStringLiteral("A3 Maßnahmen")})));
}

TEST_F(TableFrame, LabelledRowsAreFoundInTheFirstColumn)
{
    TfrmProbeTable t;
    // With row labels declared and no row prefix, rows are located by their trimmed label in the
    // first column, and the logical row index is stored.
    t.FRowArr = {{QStringLiteral("Projektname"), &t.FRowBName}, {QStringLiteral("Kunde"), &t.FRowBMK}};
    t.FCharRow = {};
    t.SetSheet(gProbeSheet({{"Projektname", "Presse 4"}, {"  Kunde ", "Müller GmbH"}}));
    t.OpenTable(&t);
    EXPECT_EQ(t.FRowBName, 1);
    EXPECT_EQ(t.FRowBMK, 2);
}

TEST_F(TableFrame, IdentifierCheckOnLoad)
{
    struct {
        std::vector<QStringList> Rows;
        std::function<QString()> Expected;
    } cases[] = {
        {{{"R1", "a"}, {"R1", "b"}},
         [] { return gLoadMessage(16, 50000, {QStringLiteral("A3 Maßnahmen"), QStringLiteral("R1"), 4, 5}); }},
        {{{"R1", "a"}, {"Q2", "b"}},
         [] { return gLoadMessage(15, 50000, {QStringLiteral("A3 Maßnahmen"), QStringLiteral("Q2"), 5}); }},
        {{{"R0", "a"}},
         [] { return gLoadMessage(15, 50000, {QStringLiteral("A3 Maßnahmen"), QStringLiteral("R0"), 4}); }},
    };
    for (const auto &c : cases) {
        gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
        TfrmProbeTable t;
        t.SetSheet(gProbeSheet(c.Rows));
        const auto shown = OpenFailing(t, 1);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].Text, Closed(c.Expected()));
    }

    // An extra header row must have an empty number cell.
    gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
    TfrmProbeTable t;
    // With FRowFirstX 2 the first row under the title becomes an extra header row, and "R9" in it
    // is refused.
    t.FRowFirstX = 2;
    t.SetSheet(gProbeSheet({{"R9", "Kopfzeile"}, {"R1", "a"}}));
    const auto shown = OpenFailing(t, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Text, Closed(gLoadMessage(52, 50000, {QStringLiteral("A3 Maßnahmen"), 3, 5})));

    // User rows and rows with a colon text pass; with the check off nothing is checked.
    TfrmProbeTable ok;
    // A text after a colon, a user row and a trailing space all pass the check.
    ok.SetSheet(gProbeSheet({{"R1: Tür", "a"}, {"#Hinweis", "b"}, {"R2 ", "c"}}));
    ok.OpenTable(&ok);
    // With the option off, even a duplicate identifier opens without any box.
    gCfgMgr().CheckTableIdentifierOnLoad = false;
    TfrmProbeTable unchecked;
    unchecked.SetSheet(gProbeSheet({{"R1", "a"}, {"R1", "b"}}));
    unchecked.OpenTable(&unchecked);
}

TEST_F(TableFrame, OneArgumentConstructorIsRefused)
{
    struct TOneArg : TfrmMasterTable {
        explicit TOneArg(QWidget *aOwner) : TfrmMasterTable(aOwner) {}
        void OpenTable(QObject *) override {}
        bool IsTableInPhase(int) override { return true; }
        void SetUserAccessRights(int) override {}
    };
    // Building a master table through the one-argument constructor throws EKVError carrying a
    // non-empty catalog message.
    try {
        TOneArg refused(nullptr);
        FAIL() << "constructed";
    } catch (const EKVError &e) {
        EXPECT_EQ(e.Message(), gLoadMessage(5, 50000));
        EXPECT_FALSE(e.Message().isEmpty());
    }
}
