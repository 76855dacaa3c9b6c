// Row and column operations of every table, as the user sees them: the grid
// content after a command, the boxes shown, the commands offered.
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/table/FAddUserColumnDialog.h"
#include "src/table/FFormatCells.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/table/KVProbeTable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Column indices of the probe layout used by every test below: identifier, name, lock,
// verification, comment and tester comment.
constexpr int cNr = 0, cName = 1, cLock = 2, cVeri = 3, cComment = 4, cTester = 5;

// A probe whose layout scan can be made to fail in the middle of a move.
class TfrmFailingTable : public TfrmProbeTable {
public:
    // When set, the overridden scans throw after the base scan has run. This simulates a failure
    // in the middle of a move, after the grid has already been rearranged.
    bool FFailCols = false, FFailRows = false;
    void AdjustCols(QObject *aSender) override
    {
        TfrmProbeTable::AdjustCols(aSender);
        if (FFailCols)
            throw std::runtime_error("layout scan failed");
    }
    void AdjustRows(QObject *aSender) override
    {
        TfrmProbeTable::AdjustRows(aSender);
        if (FFailRows)
            throw std::runtime_error("layout scan failed");
    }
    // The second data row heads the table's only protected area.
    int FProtected = -1;
    // Only the row stored in FProtected counts as protected. The default of -1 matches no row.
    bool IsProtectedRow(int aRow) const override { return aRow == FProtected; }
};

// Each test starts from a freshly loaded three-row table. R2 is the locked row ("x") and carries
// the verification "OK" and a comment.
class TableOperations : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        // Every test starts logged in, writable, and with the rights value 0x3FFFF. Tests that
        // need a right to be missing clear one bit of it with gRight.
        gSetCurrentRights(0x3FFFF);
        gProject().State().LoggedIn = true;
        gProject().State().ReadOnlyMode = false;
        Load({{"R1", "Plausibilität", "o", "", "", ""},
              {"R2", "Diagnose", "x", "OK", "geprüft", ""},
              {"R3", "Zeitverhalten", "o", "", "", ""}});
    }
    void TearDown() override
    {
        // The hooks hold lambdas that capture test locals by reference. Resetting them here keeps
        // a later call from reaching locals that are already gone.
        gOnTableInputQuery = nullptr;
        TAddUserColumnDialog::gOnExec = nullptr;
        gProject().State().LoggedIn = false;
        gProject().State().ReadOnlyMode = false;
    }
    void Load(const std::vector<QStringList> &aRows)
    {
        // Load replaces the whole table, so a test can call it again for a different layout.
        FTable = std::make_unique<TfrmFailingTable>();
        FTable->SetSheet(gProbeSheet(aRows));
        FTable->OpenTable(FTable.get());
        // After the reset, GetGridChanged reports only what the test itself did.
        FTable->ResetGridChanged();
    }
    // Column a of every data row, top to bottom.
    QStringList Column(int aCol) const
    {
        QStringList result;
        // Only rows FRowFirstX to FRowLastX are read, so the title row is never part of the
        // result.
        for (int r = FTable->FRowFirstX; r <= FTable->FRowLastX; ++r)
            result << FTable->GetCell(aCol, r);
        return result;
    }
    QStringList Titles() const
    {
        QStringList result;
        for (int c = 0; c < FTable->MyGridAllColCount(); ++c)
            result << FTable->GetCell(c, FTable->FRowTitle);
        return result;
    }
    // Everything of the grid and the table layout a user could notice.
    QByteArray Snapshot() const
    {
        // The binary grid state alone does not capture the layout bookkeeping. Appending the last
        // row, last column, lock and verification columns and the fixed-column count lets a
        // comparison catch a move that left them out of step.
        QByteArray s = FTable->Grid().SaveToBinary();
        for (int v : {FTable->FRowLastX, FTable->FColLastX, FTable->FColLock, FTable->FColVeri, FTable->FNrFixedCols})
            s += QByteArray::number(v) + ',';
        return s;
    }
    std::unique_ptr<TfrmFailingTable> FTable;
};

// ----- Deleting rows ------------------------------------------------------------------------

TEST_F(TableOperations, DeletingARangeDeletesTheUnlockedRowsAndReportsEachLockedOne)
{
    // R2 and R4 are locked. The answers are used in order: Yes, Ok, No, Ok, Yes.
    Load({{"R1", "a", "o", "", "", ""}, {"R2", "b", "x", "", "", ""}, {"R3", "c", "o", "", "", ""},
          {"R4", "d", "x", "", "", ""}, {"R5", "e", "o", "", "", ""}});
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes).Answer(mrOk).Answer(mrNo).Answer(mrOk).Answer(mrYes);
    FTable->DoDeleteRows(1, 5, evVerbose);
    EXPECT_EQ(Column(cNr), QStringList({"R2", "R3", "R4"}));
    // The rows are visited from R5 upward. Deleting bottom-up keeps the rows not yet visited at
    // their positions.
    ASSERT_EQ(dialogs.Shown().size(), 5);
    // Bottom-up: R5 asked, R4 reported, R3 asked (No), R2 reported, R1 asked.
    const QStringList expected{gLoadMessage(6000, 30000, {"R5"}), gLoadMessage(6002, 30000, {"R4"}),
                               gLoadMessage(6000, 30000, {"R3"}), gLoadMessage(6002, 30000, {"R2"}),
                               gLoadMessage(6000, 30000, {"R1"})};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dialogs.Shown()[i].Text, expected[i]) << i;
    // Each delete question offers Yes, No, Abort and Yes to all.
    EXPECT_EQ(dialogs.Shown()[0].Buttons, QList<TMsgDlgBtn>({mbYes, mbNo, mbAbort, mbYesToAll}));
    EXPECT_EQ(FTable->FRowLastX, 3);
    EXPECT_TRUE(FTable->GetGridChanged());
}

TEST_F(TableOperations, YesToAllDeletesTheRestSilentlyAndAbortStops)
{
    // With Yes to all on R3, R3 and R1 are deleted and the locked R2 is skipped without a box.
    // With Abort on R3, the walk stops and nothing is deleted. Both cases show exactly one box.
    struct TCase {
        int Answer;
        QStringList Left;
        int Boxes;
    } cases[] = {
        {mrYesToAll, {"R2"}, 1}, // R3 yes-to-all, locked R2 not reported, R1 deleted
        {mrAbort, {"R1", "R2", "R3"}, 1},
    };
    for (const TCase &c : cases) {
        Load({{"R1", "a", "o", "", "", ""}, {"R2", "b", "x", "", "", ""}, {"R3", "c", "o", "", "", ""}});
        TScriptedDialogs dialogs;
        dialogs.Answer(c.Answer);
        FTable->DoDeleteRows(1, 3, evVerbose);
        EXPECT_EQ(Column(cNr), c.Left) << c.Answer;
        EXPECT_EQ(dialogs.Shown().size(), c.Boxes) << c.Answer;
    }
}

TEST_F(TableOperations, ProtectedRowIsNotDeletedAndDescribedAsComment)
{
    // The middle row has no identifier and is marked protected. In the box it is named by its name
    // cell with "(Kommentar)" added.
    Load({{"R1", "a", "o", "", "", ""}, {"", "Überschrift", "", "", "", ""}, {"R2", "b", "o", "", "", ""}});
    FTable->FProtected = 2;
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    FTable->DoDeleteRows(2, 2, evVerbose);
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6002, 30000, {"Überschrift (Kommentar)"}));
    EXPECT_EQ(Column(cName), QStringList({"a", "Überschrift", "b"}));
    // Without heading protection the same row goes without a question in silent mode.
    gCfgMgr().EnableHeadingProtection = false;
    FTable->DoDeleteRows(2, 2, evSilent);
    EXPECT_EQ(Column(cName), QStringList({"a", "b"}));
}

// ----- Inserting rows -----------------------------------------------------------------------

TEST_F(TableOperations, MultiInsertCarriesOutOnlyOneToTwenty)
{
    // Cases for the count typed into the box. Only 1 to 20 insert anything; 0, 21, -3, text and a
    // cancelled box add nothing.
    struct TCase {
        QString Typed;
        bool Confirmed;
        int Added;
    } cases[] = {{"0", true, 0}, {"21", true, 0}, {"-3", true, 0}, {"abc", true, 0},
                 {"1", true, 1}, {"20", true, 20}, {"5", false, 0}};
    for (const TCase &c : cases) {
        Load({{"R1", "a", "o", "", "", ""}, {"R2", "b", "o", "", "", ""}});
        QString caption;
        gOnTableInputQuery = [&](const QString &aCaption, const QStringList &aPrompts, QStringList &aValues) {
            caption = aCaption;
            // The box has one prompt (6032) with the preset value "0".
            EXPECT_EQ(aPrompts, QStringList({gLoadMessage(6032, 30000)}));
            EXPECT_EQ(aValues, QStringList({"0"}));
            aValues[0] = c.Typed;
            return c.Confirmed;
        };
        FTable->DoInsertMultipleRowsBelow(cName, 1);
        EXPECT_EQ(caption, gLoadMessage(6031, 30000));
        EXPECT_EQ(FTable->FRowLastX, 2 + c.Added) << c.Typed.toStdString();
        // One row below R1 gets the next identifier after the highest, R2, so the new row is R3
        // and the order becomes R1, R3, R2.
        if (c.Added == 1) {
            EXPECT_EQ(Column(cNr), QStringList({"R1", "R3", "R2"}));
        }
    }
}

TEST_F(TableOperations, InsertedRowIsNumberedMarkedAndUnlocked)
{
    // Two rows go below R2 and take R4 and R5, after the highest R3. The rows read R1, R2, R4, R5,
    // R3, and the current cell lands on the first new row.
    FTable->DoInsertRowsBelow(2, cName, 2, eschInherit, evVerbose);
    EXPECT_EQ(Column(cNr), QStringList({"R1", "R2", "R4", "R5", "R3"}));
    // Fresh lock and proof, marked data cells; the locked source's proof stays its own.
    EXPECT_EQ(FTable->GetCell(cLock, 3), cUnlockedMark);
    EXPECT_EQ(FTable->GetCell(cVeri, 3), "");
    EXPECT_EQ(FTable->GetCellColor(cName, 3), clYellow);
    EXPECT_EQ(FTable->GetCell(cVeri, 2), "OK");
    EXPECT_EQ(FTable->Grid().RealRow(), FTable->RealRow(3));
    EXPECT_TRUE(FTable->GetGridChanged());
}

TEST_F(TableOperations, CommentRowGoesAboveWithoutIdentifierAndStyle)
{
    // R2's name cell is made bold first. The comment row inserted above it must not take over that
    // style.
    FTable->SetFontStyle(cName, 2, efsBold);
    FTable->DoInsertCommentRowAbove(cName, 2, evVerbose);
    EXPECT_EQ(Column(cNr), QStringList({"R1", "", "R2", "R3"}));
    EXPECT_EQ(FTable->Grid().FontStyles(FTable->RealCol(cName), FTable->RealRow(2)), 0);
    EXPECT_EQ(FTable->Grid().RealCol(), FTable->RealCol(cName));
}

TEST_F(TableOperations, DuplicateGoesToTheEndOfTheBlockWithFreshIdentifierMarksAndProofs)
{
    // The copy of R2 goes after the last row and gets R4. Its name is copied, while lock,
    // verification and comment start empty or unlocked.
    FTable->DoDuplicateRowAppend(cName, 2, evVerbose);
    EXPECT_EQ(Column(cNr), QStringList({"R1", "R2", "R3", "R4"}));
    EXPECT_EQ(Column(cName), QStringList({"Plausibilität", "Diagnose", "Zeitverhalten", "Diagnose"}));
    // Lock and verification start afresh; the comment column is not copied.
    EXPECT_EQ(FTable->GetCell(cLock, 4), cUnlockedMark);
    EXPECT_EQ(FTable->GetCell(cVeri, 4), "");
    EXPECT_EQ(FTable->GetCell(cComment, 4), "");
    EXPECT_EQ(FTable->GetCellColor(cName, 4), clYellow);
    EXPECT_EQ(FTable->Grid().RealRow(), FTable->RealRow(4));
}

TEST_F(TableOperations, MissingRightIsReportedAndNothingChanges)
{
    // Clearing the bit of right 1 makes the duplicate command show one box and leave the row count
    // at 3.
    gSetCurrentRights(0x3FFFF & ~gRight(1));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    FTable->DoDuplicateRowAppend(cName, 2, evVerbose);
    EXPECT_EQ(dialogs.Shown().size(), 1);
    EXPECT_EQ(FTable->FRowLastX, 3);
}

// ----- Columns ------------------------------------------------------------------------------

TEST_F(TableOperations, CommentColumnAndDeletingIt)
{
    // The new comment column has an empty title and enters at index 1. Every defined column to its
    // right shifts by one: name 1→2, lock 2→3.
    FTable->DoInsertCommentColumnLeft(cName, 1, evVerbose);
    EXPECT_EQ(Titles(), QStringList({"Nr", "", "Bezeichnung", "Sperre", "Verifikation", "Kommentar", "Kommentar Prüfer"}));
    EXPECT_EQ(FTable->FColName, 2);
    EXPECT_EQ(FTable->FColLock, 3);
    // A defined column is never deleted; the comment column is, after 6003.
    FTable->DoDeleteCol(FTable->FColName, 1, evVerbose);
    EXPECT_EQ(FTable->MyGridAllColCount(), 7);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    FTable->DoDeleteCol(1, 1, evVerbose);
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6003, 30000, {""}));
    EXPECT_EQ(Titles(), QStringList({"Nr", "Bezeichnung", "Sperre", "Verifikation", "Kommentar", "Kommentar Prüfer"}));
    EXPECT_EQ(FTable->FColLock, 2);
}

// ----- User columns -------------------------------------------------------------------------

TEST(UserColumnTitles, BuildingAndValidation)
{
    // An empty Title means the build must return false. Plain names lose leading "#" and
    // surrounding blanks. They may not start with "CO_" or "DT_". The comment and date kinds add
    // their prefix even when the name already starts with it.
    struct TCase {
        TUserColKind Kind;
        QString Name;
        QString Title; // empty: refused
    } cases[] = {
        {eucPlain, "##Name", "#Name"},
        {eucPlain, "  Prüfer ", "#Prüfer"},
        {eucPlain, "CO_x", ""},  // would read as a comment column
        {eucPlain, "DT_Stamp", ""},
        {eucComment, "CO_x", "#CO_CO_x"},
        {eucComment, "#Bemerkung", "#CO_Bemerkung"},
        {eucDateTime, "Freigabe", "#DT_Freigabe"},
        {eucPlain, "###", ""},
        {eucPlain, "  ", ""},
        {eucPlain, QStringLiteral("a\tb"), ""},
    };
    for (const TCase &c : cases) {
        QString title;
        EXPECT_EQ(gBuildUserColumnTitle(c.Kind, c.Name, title), !c.Title.isEmpty()) << c.Name.toStdString();
        EXPECT_EQ(title, c.Title) << c.Name.toStdString();
    }
    // A valid title starts with "#" followed by more than a blank.
    EXPECT_TRUE(gIsValidUserColumnTitle("#CO_Bemerkung"));
    EXPECT_FALSE(gIsValidUserColumnTitle("Bemerkung"));
    EXPECT_FALSE(gIsValidUserColumnTitle("# "));
}

TEST_F(TableOperations, UserColumnDialogOffersOKOnlyForAValidTitle)
{
    // Records the identifier the dialog builds and whether OK is enabled, for each typed name.
    std::vector<std::pair<QString, bool>> seen;
    TAddUserColumnDialog::gOnExec = [&](TAddUserColumnDialog &d) {
        EXPECT_FALSE(d.btnOK->isEnabled()); // no kind chosen yet
        EXPECT_EQ(d.cbKind->count(), 8);
        EXPECT_EQ(d.cbKind->itemText(1), "#CO_  " + gLoadMessage(7438, 30000));
        d.cbKind->setCurrentIndex(0);
        // With kind 0, "CO_x" yields no identifier and leaves OK disabled, while "##Name" yields
        // "#Name".
        for (const QString name : {"CO_x", "##Name"}) {
            d.edName->setText(name);
            seen.emplace_back(d.Identifier(), d.btnOK->isEnabled());
        }
        d.chkMandatory->setChecked(true);
        d.btnOK->click();
        return d.result();
    };
    TScriptedDialogs dialogs;
    // Inserted after the tester column at index 5, so the new column is 6. Marking it mandatory
    // sets bold and underline on its title.
    FTable->DoAddUserColumn(cTester, FTable->FRowTitle);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(QString(), false));
    EXPECT_EQ(seen[1], std::make_pair(QString("#Name"), true));
    EXPECT_EQ(Titles().last(), "#Name");
    const TGridFontStyles style = FTable->Grid().FontStyles(FTable->RealCol(6), FTable->RealRow(FTable->FRowTitle));
    EXPECT_EQ(style, efsBold | efsUnderline);
    EXPECT_TRUE(FTable->IsUserColumnMandatory(6));
}

TEST_F(TableOperations, UserColumnRefusalsShowTheirMessages)
{
    // Places "#CO_Bemerkung" as column 6, after the tester column.
    ASSERT_TRUE(FTable->TryInsertUserColumn(cTester, "#CO_Bemerkung", false));
    // The same title in other case is refused with 7435.
    TAddUserColumnDialog::gOnExec = [](TAddUserColumnDialog &d) {
        d.cbKind->setCurrentIndex(int(eucComment));
        // "bemerkung" of the comment kind builds the same title as the existing column, apart from
        // case.
        d.edName->setText("bemerkung");
        return int(QDialog::Accepted);
    };
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        FTable->DoAddUserColumn(cName, FTable->FRowTitle);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(7435, 30000));
    }
    // A kind change of a column with content: 7449, the title stays.
    FTable->SetCell(6, 2, "Hinweis");
    TAddUserColumnDialog::gOnExec = [](TAddUserColumnDialog &d) {
        // The edit dialog opens with the column's kind selected and its name without the prefix.
        EXPECT_EQ(d.cbKind->currentIndex(), int(eucComment));
        EXPECT_EQ(d.edName->text(), "Bemerkung");
        d.cbKind->setCurrentIndex(int(eucDate));
        return int(QDialog::Accepted);
    };
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        FTable->DoEditUserColumn(6, FTable->FRowTitle);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(7449, 30000));
    }
    EXPECT_EQ(FTable->GetCell(6, FTable->FRowTitle), "#CO_Bemerkung");
    // A rename within the kind is fine and can be made mandatory.
    ASSERT_TRUE(FTable->TryEditUserColumn(6, "#CO_Anmerkung", true));
    EXPECT_EQ(FTable->GetCell(6, FTable->FRowTitle), "#CO_Anmerkung");
    EXPECT_TRUE(FTable->IsUserColumnMandatory(6));
    // A tab in the title and a target that is not a user column are both refused.
    EXPECT_FALSE(FTable->TryEditUserColumn(6, "#CO_x\ty", false)); // control character
    EXPECT_FALSE(FTable->TryEditUserColumn(cName, "#X", false)); // no user column
}

TEST_F(TableOperations, UserColumnInsideTheFixedColumnsKeepsTheFixedCountRight)
{
    // The grid's fixed count and FNrFixedCols are set together. The test then checks that both
    // move with an insert inside the fixed area: 2 becomes 3 and back to 2.
    FTable->Grid().SetFixedCols(2);
    FTable->FNrFixedCols = 2;
    ASSERT_TRUE(FTable->TryInsertUserColumn(cNr, "#Kennung", false));
    EXPECT_EQ(Titles().mid(0, 3), QStringList({"Nr", "#Kennung", "Bezeichnung"}));
    EXPECT_EQ(FTable->Grid().FixedCols(), 3);
    EXPECT_EQ(FTable->FColName, 2);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    FTable->DoDeleteUserColumn(1, FTable->FRowTitle);
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6003, 30000, {"#Kennung"}));
    EXPECT_EQ(FTable->Grid().FixedCols(), 2);
    EXPECT_EQ(Titles().mid(0, 2), QStringList({"Nr", "Bezeichnung"}));
}

// ----- Bulk edits ---------------------------------------------------------------------------

TEST_F(TableOperations, BulkEditsTouchOnlyTheCellsTheyMay)
{
    // R2 is locked, and the third row has no identifier.
    Load({{"R1", "Ventil auf", "o", "", "Text", ""},
          {"R2", "Ventil zu", "x", "OK", "", ""},
          {"", "Hinweis VENTIL", "", "", "frei", ""}});
    // Replace: data columns of unlocked rows only, ignoring case; never the identifier.
    FTable->DoReplaceCells(1, 3, cNr, cTester, "ventil", "Klappe", evVerbose);
    EXPECT_EQ(Column(cName), QStringList({"Klappe auf", "Ventil zu", "Hinweis Klappe"}));
    // Set leaves the identifier column, the comment column and the locked R2 untouched.
    FTable->DoSetCells(1, 3, cNr, cTester, "neu", evVerbose);
    EXPECT_EQ(Column(cName), QStringList({"neu", "Ventil zu", "neu"}));
    EXPECT_EQ(Column(cNr), QStringList({"R1", "R2", ""}));
    EXPECT_EQ(Column(cComment), QStringList({"Text", "", "frei"}));
    // Clear: every column of a row without identifier, data columns of unlocked rows.
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    // Clear asks once (6016). It empties every cell of the row without an identifier, including
    // lock and comment. In R1 it empties only the data cells and keeps "o" and "Text".
    FTable->DoClearCells(1, 3, cNr, cTester, evVerbose);
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6016, 30000));
    EXPECT_EQ(Column(cName), QStringList({"", "Ventil zu", ""}));
    EXPECT_EQ(Column(cComment), QStringList({"Text", "", ""}));
    EXPECT_EQ(Column(cLock), QStringList({"o", "x", ""}));
}

TEST_F(TableOperations, SetCellsAsksItsTextAndFormatWindowWritesTheSelection)
{
    // The selection covers the name cells of rows 1–3. Set writes the typed text to each of them
    // except the locked R2.
    FTable->MyGridSelectCells(cName, 1, cName, 3);
    gOnTableInputQuery = [](const QString &aCaption, const QStringList &aPrompts, QStringList &aValues) {
        EXPECT_EQ(aCaption, gLoadMessage(6018, 30000));
        EXPECT_EQ(aPrompts, QStringList({gLoadMessage(6019, 30000)}));
        aValues[0] = "gesetzt";
        return true;
    };
    FTable->DoSetSelectedCells();
    EXPECT_EQ(Column(cName), QStringList({"gesetzt", "Diagnose", "gesetzt"}));

    FTable->SetFontStyle(cName, 1, efsItalic);
    FTable->ResetGridChanged();
    TfrmFormatCells window(*FTable, FTable.get());
    // The window takes its check states from the selection, so italic shows as checked.
    window.LoadFromSelection();
    EXPECT_TRUE(window.chkItalic->isChecked());
    window.chkItalic->setChecked(false);
    window.chkBold->setChecked(true);
    window.seFontSize->setValue(14);
    window.btnApply->click();
    // Apply writes bold and size 14 to every selected cell, including the locked R2. Cells outside
    // the selection keep font size 0.
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(FTable->Grid().FontStyles(FTable->RealCol(cName), FTable->RealRow(r)), efsBold) << r;
        EXPECT_EQ(FTable->Grid().FontSizes(FTable->RealCol(cName), FTable->RealRow(r)), 14) << r;
    }
    EXPECT_EQ(FTable->Grid().FontSizes(FTable->RealCol(cLock), FTable->RealRow(1)), 0);
    EXPECT_TRUE(FTable->GetGridChanged());
}

// ----- Moving columns and rows ------------------------------------------------------------------

TEST_F(TableOperations, ColumnMoveDecisions)
{
    // FinalIndex is the source's index after the move, or -1 when refused. Example: lock (2)
    // before index 4 ends at 3, because removing the source shifts index 4 down by one. The tester
    // column (5) before lock ends at 2.
    struct TCase {
        int Source, InsertBefore;
        TReorderReason Reason; // None: allowed
        int Final;
    } cases[] = {
        {cLock, cName, TReorderReason::GroupBoundary, -1},      // across the last data column
        {cName, cTester + 1, TReorderReason::GroupBoundary, -1},
        {cNr, cLock, TReorderReason::FixedColumn, -1},
        {cLock, cVeri + 1, TReorderReason::None, cVeri},
        {cTester, cLock, TReorderReason::None, cLock},
        {cLock, 7, TReorderReason::InvalidPosition, -1},
        {-1, 2, TReorderReason::InvalidPosition, -1},
    };
    for (const TCase &c : cases) {
        const TReorderDecision d = FTable->ColumnReorderDecision(c.Source, c.InsertBefore);
        EXPECT_EQ(d.Allowed, c.Reason == TReorderReason::None) << c.Source << "->" << c.InsertBefore;
        EXPECT_EQ(d.Reason, c.Reason) << c.Source << "->" << c.InsertBefore;
        EXPECT_EQ(d.FinalIndex, c.Final) << c.Source << "->" << c.InsertBefore;
    }
    EXPECT_EQ(gReorderReasonText(TReorderReason::GroupBoundary), "These column groups must remain separate.");
    EXPECT_EQ(gReorderReasonKey(TReorderReason::GroupBoundary), "ReorderGroupBoundary");
}

TEST_F(TableOperations, EveryMoveFirstPassesTheCommonGate)
{
    struct TCase {
        std::function<void()> Set;
        TReorderReason Reason;
    } cases[] = {
        {[] { gProject().State().ReadOnlyMode = true; }, TReorderReason::ReadOnlyProject},
        {[] { gProject().State().LoggedIn = false; }, TReorderReason::LoginRequired},
        {[] { gSetCurrentRights(0x3FFFF & ~gRight(7)); }, TReorderReason::PermissionDenied},
        {[this] { FTable->FCanReorderColumns = false; }, TReorderReason::UnsupportedTable},
        {[this] { FTable->Grid().SetFilterActive(true); }, TReorderReason::FilteredView},
        {[this] { FTable->MyGridSuppressColumn(cVeri); }, TReorderReason::HiddenColumn},
    };
    for (const TCase &c : cases) {
        // Each case reloads the table and resets the project state, so only its one condition is
        // active. Every case asks the same otherwise-allowed move and expects refusal with that
        // case's reason.
        SetUp();
        c.Set();
        const TReorderDecision d = FTable->ColumnReorderDecision(cVeri, cTester + 1);
        EXPECT_FALSE(d.Allowed);
        EXPECT_EQ(d.Reason, c.Reason);
        EXPECT_EQ(d.FinalIndex, -1);
        TearDown();
    }
}

TEST_F(TableOperations, ColumnMoveKeepsHiddenColumnsHiddenAtTheirNewPlaces)
{
    // The comment column (4) is hidden before verification moves to the end. After the move,
    // "Kommentar" sits at 3 and must still be hidden, while verification and the current column
    // are at 5.
    FTable->MyGridSuppressColumn(cComment);
    ASSERT_TRUE(FTable->TryReorderColumn(cVeri, cTester + 1));
    EXPECT_EQ(Titles(), QStringList({"Nr", "Bezeichnung", "Sperre", "Kommentar", "Kommentar Prüfer", "Verifikation"}));
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(FTable->MyGridIsSuppressedColumn(c), c == 3) << c;
    EXPECT_EQ(FTable->FColVeri, 5);
    EXPECT_EQ(FTable->GetCell(5, 2), "OK");
    EXPECT_EQ(FTable->Grid().RealCol(), 5);
    EXPECT_TRUE(FTable->GetGridChanged());
}

TEST_F(TableOperations, FailingMoveLeavesTheTableExactlyAsBefore)
{
    // The scan throws after the columns are already rearranged. Snapshot and change mark must both
    // match the state before the move.
    const QByteArray before = Snapshot();
    FTable->FFailCols = true;
    EXPECT_THROW(FTable->TryReorderColumn(cVeri, cTester + 1), std::runtime_error);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(FTable->GetGridChanged());

    FTable->FFailCols = false;
    FTable->FCanDragDrop = true;
    FTable->FFailRows = true;
    // Drag and drop must be enabled first, or the row move would be refused before reaching the
    // failing scan.
    EXPECT_THROW(FTable->TryReorderRow(1, 4, 3), std::runtime_error);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(FTable->GetGridChanged());
}

TEST_F(TableOperations, RowMoves)
{
    FTable->FCanDragDrop = true;
    const QByteArray before = Snapshot();
    // On itself or on the next position nothing changes.
    for (auto [insertBefore, anchor] : {std::pair{2, 2}, {3, 2}}) {
        const TReorderDecision d = FTable->RowReorderDecision(2, insertBefore, anchor);
        EXPECT_TRUE(d.Allowed);
        EXPECT_EQ(d.FinalIndex, 2);
        EXPECT_FALSE(FTable->TryReorderRow(2, insertBefore, anchor));
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(FTable->GetGridChanged());
    }
    // Outside the data area, or an insertion away from the anchor: refused.
    EXPECT_EQ(FTable->RowReorderDecision(2, 5, 4).Reason, TReorderReason::RowBoundary);
    EXPECT_EQ(FTable->RowReorderDecision(2, 1, 3).Reason, TReorderReason::RowBoundary);
    EXPECT_EQ(FTable->RowReorderDecision(0, 2, 2).Reason, TReorderReason::FixedRow);
    FTable->FProtected = 3;
    EXPECT_EQ(FTable->RowReorderDecision(1, 3, 3).Reason, TReorderReason::RowBoundary);
    FTable->FProtected = -1;
    // R1 to the end: cells, looks and height go with it.
    FTable->SetCellColor(cName, 1, clYellow);
    FTable->SetRowHeight(1, 40);
    // Inserting R1 before 4, after the last row 3, puts it at 3. Its color and height of 40 travel
    // with it, and the current cell follows.
    ASSERT_TRUE(FTable->TryReorderRow(1, 4, 3));
    EXPECT_EQ(Column(cNr), QStringList({"R2", "R3", "R1"}));
    EXPECT_EQ(FTable->GetCell(cLock, 3), "o");
    EXPECT_EQ(FTable->GetCellColor(cName, 3), clYellow);
    EXPECT_EQ(FTable->GetRowHeight(3), 40);
    EXPECT_EQ(FTable->Grid().RealRow(), FTable->RealRow(3));
    EXPECT_EQ(FTable->Grid().RealCol(), FTable->RealCol(cName));
    EXPECT_TRUE(FTable->GetGridChanged());
    // Rows do not move in a table that does not allow it, nor with hidden rows.
    FTable->MyGridSuppressRow(2);
    EXPECT_EQ(FTable->RowReorderDecision(1, 3, 3).Reason, TReorderReason::FilteredView);
    FTable->FCanDragDrop = false;
    EXPECT_EQ(FTable->RowReorderDecision(1, 3, 3).Reason, TReorderReason::UnsupportedTable);
}

// ----- Context menu ---------------------------------------------------------------------------

TEST_F(TableOperations, ContextMenuOffersWhatTheCellAllows)
{
    // Opens the context menu at the cell and returns the sorted names of the enabled actions that
    // have a name.
    auto offered = [this](int aCol, int aRow) {
        FTable->SetMousePosition(aCol, aRow);
        FTable->PopupMenuHandler();
        QStringList names;
        for (QAction *a : FTable->findChildren<QAction *>())
            if (a->isEnabled() && !a->objectName().isEmpty())
                names << a->objectName();
        names.sort();
        return names;
    };
    // An unlocked data row in a data column.
    QStringList names = offered(cName, 1);
    for (const char *n : {"actInsertRowBelow", "actInsertMultipleRowBelow", "actInsertCommentRowAbove",
                          "actDuplicateRowAppend", "actDeleteRow", "actSetCell", "actClearCell", "actSetMark"})
        EXPECT_TRUE(names.contains(n)) << n;
    EXPECT_FALSE(names.contains("actAddUserColumn"));
    EXPECT_FALSE(names.contains("actSetORowToON")); // the matrix's own command
    EXPECT_TRUE(FTable->Heading("mnuInsertRow")->menuAction()->isVisible());
    EXPECT_FALSE(FTable->Heading("mnuSetRow")->menuAction()->isVisible());
    EXPECT_FALSE(FTable->Heading("mnuGrouping")->menuAction()->isVisible());
    // A locked row: no deleting, no bulk edits in data columns.
    names = offered(cName, 2);
    EXPECT_FALSE(names.contains("actDeleteRow"));
    EXPECT_FALSE(names.contains("actSetCell"));
    EXPECT_TRUE(names.contains("actInsertRowBelow"));
    // The lock column: lock commands and whole-column commands.
    names = offered(cLock, 2);
    for (const char *n : {"actLockAllRows", "actUnLockSelectedRows", "actSetLColumnToLocked"})
        EXPECT_TRUE(names.contains(n)) << n;
    names = offered(cVeri, 1);
    EXPECT_TRUE(names.contains("actSetVColumnToOK"));
    // The title row: user columns (add, and edit/delete only on a user column).
    names = offered(cTester, FTable->FRowTitle);
    EXPECT_TRUE(names.contains("actAddUserColumn"));
    EXPECT_FALSE(names.contains("actDeleteUserColumn"));
    EXPECT_EQ(FTable->Action("actAddUserColumn")->text(), gLoadMessage(7430, 30000));
    gProject().State().LoggedIn = false;
    EXPECT_FALSE(offered(cTester, FTable->FRowTitle).contains("actAddUserColumn"));
}

TEST_F(TableOperations, DeleteRowCommandWorksOnTheSelectedRows)
{
    // The command acts on the selected rows 1–3 rather than only the row under the mouse. Yes to
    // all deletes R1 and R3, and the locked R2 stays.
    FTable->MyGridSelectCells(cName, 1, cName, 3);
    FTable->SetMousePosition(cName, 1);
    FTable->PopupMenuHandler();
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYesToAll);
    FTable->Action("actDeleteRow")->trigger();
    EXPECT_EQ(Column(cNr), QStringList({"R2"}));
}

} // namespace
