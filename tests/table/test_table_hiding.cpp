// Hiding, suppression and grouping: folded rows keep their numbers, the
// workbook is written with everything visible and the view comes back, and
// groups never overlap.
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/table/FHiddenLines.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/table/KVProbeTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString cSheet = QStringLiteral("A3 Maßnahmen");

class TableHiding : public ::testing::Test {
protected:
    void SetUp() override
    {
        gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
        std::vector<QStringList> rows;
        for (int i = 1; i <= 6; ++i)
            rows.push_back({QStringLiteral("R%1").arg(i), QStringLiteral("Maßnahme %1").arg(i), "", "", "", ""});
        FTable.SetSheet(gProbeSheet(rows));
        FTable.ScanAndCheckTable(&FTable);
        FTable.ResetGridChanged();
    }
    void TearDown() override
    {
        gProject().NewWorkbook();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // Virtual row of identifier "R<n>".
    int Row(int aNr) const { return FTable.GetRowOfNr(QStringLiteral("R%1").arg(aNr)); }
    std::vector<int> Suppressed() const
    {
        std::vector<int> rows;
        for (int r = 0; r < FTable.MyGridAllRowCount() - FTable.FNrHiddenStartRows; ++r)
            if (FTable.IsSuppressedRow(r))
                rows.push_back(r);
        return rows;
    }

    TInstalledProgram FProgram;
    TfrmProbeTable FTable;
};

TEST_F(TableHiding, FoldingAGroupKeepsTheRowNumbersBelowItAndDoesNotMarkTheTable)
{
    const int r2 = Row(2), r4 = Row(4), r5 = Row(5);
    FTable.DoAddNode(r2, r4, evVerbose);
    EXPECT_TRUE(FTable.GetGridChanged());
    FTable.ResetGridChanged();
    ASSERT_TRUE(FTable.Grid().ContractNode(FTable.RealRow(r2)));  // the node button
    EXPECT_FALSE(FTable.GetGridChanged());
    EXPECT_EQ(Suppressed(), (std::vector<int>{r2 + 1, r4}));
    // Nothing moved: the row below the group and a folded row keep their places.
    EXPECT_EQ(Row(5), r5);
    EXPECT_EQ(FTable.GetCell(1, r5), QStringLiteral("Maßnahme 5"));
    EXPECT_EQ(FTable.GetCell(1, r4), QStringLiteral("Maßnahme 4"));
    EXPECT_TRUE(FTable.MyGridIsSpanRow(r4));
    EXPECT_EQ(FTable.MyGridGetParentRow(r4), r2);
    EXPECT_TRUE(FTable.MyGridGetNodeState(r2));

    // A cell found in the folded group is made visible, with a change mark.
    FTable.CheckAndUnSuppressNode(FTable.RealRow(r4));
    EXPECT_TRUE(Suppressed().empty());
    EXPECT_FALSE(FTable.MyGridGetNodeState(r2));
    EXPECT_TRUE(FTable.GetGridChanged());
}

TEST_F(TableHiding, AGroupOverARangeTouchingAnExistingGroupIsRefused)
{
    FTable.DoAddNode(Row(2), Row(3), evVerbose);
    // Ranges by identifier number: overlapping the head, a member, the whole group.
    const std::pair<int, int> cases[] = {{1, 2}, {3, 5}, {2, 3}, {1, 4}};
    for (const auto &[top, bottom] : cases) {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        FTable.DoAddNode(Row(top), Row(bottom), evVerbose);
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6015, 30000)) << top << ".." << bottom;
    }
    EXPECT_EQ(FTable.Grid().NodeRows(), std::vector<int>{FTable.RealRow(Row(2))});
    EXPECT_EQ(FTable.MyGridGetNodeSpan(Row(2)), 2);
    // Silent: nothing shown, nothing changed. A single row never makes a group.
    FTable.DoAddNode(Row(3), Row(4), evSilent);
    FTable.DoAddNode(Row(5), Row(5), evVerbose);
    EXPECT_EQ(FTable.Grid().NodeRows().size(), 1u);
    // Right below the group is free.
    FTable.DoAddNode(Row(4), Row(6), evVerbose);
    EXPECT_EQ(FTable.Grid().NodeRows().size(), 2u);
}

TEST_F(TableHiding, DissolvingAFoldedGroupShowsItsRows)
{
    FTable.DoAddNode(Row(2), Row(4), evSilent);
    FTable.DoAddNode(Row(5), Row(6), evSilent);
    FTable.DoContractAllNodes(evSilent);
    EXPECT_EQ(Suppressed().size(), 3u);
    FTable.DoRemoveNode(Row(3), evSilent);   // a member names its group
    EXPECT_EQ(Suppressed(), std::vector<int>{Row(6)});
    FTable.DoRemoveAllNodes(evSilent);
    EXPECT_TRUE(Suppressed().empty());
    EXPECT_TRUE(FTable.Grid().NodeRows().empty());
}

TEST_F(TableHiding, SavingWritesEverythingVisibleAndKeepsTheView)
{
    TXlsFile &book = gProject().Workbook();
    book.AddSheet(cSheet.toStdString());
    FTable.DoAddNode(Row(2), Row(4), evSilent);
    FTable.DoContractAllNodes(evSilent);
    FTable.SuppressColumns(4, 5);
    FTable.UnSuppressRows(0, 0);
    const QByteArray before = FTable.Grid().SaveToBinary();

    FTable.ExportTable(&FTable);

    book.SetActiveSheetByName(cSheet.toStdString());
    const TXlsSheetContent content = book.ReadActiveSheet();
    int outlined = 0;
    for (const TXlsRow &row : content.Rows) {
        EXPECT_FALSE(row.Hidden) << row.Row;
        EXPECT_FALSE(row.Collapsed) << row.Row;
        outlined += row.OutlineLevel > 0;
    }
    EXPECT_EQ(outlined, 2);  // the group's member rows
    for (const TXlsColumn &col : content.Columns)
        EXPECT_FALSE(col.Hidden) << col.First;
    EXPECT_EQ(FTable.Grid().SaveToBinary(), before);
}

TEST_F(TableHiding, RestoringWithoutAListIsUnrecoverable)
{
    TFormKALVORATableAbs::TIndexList none;
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_THROW(FTable.DoExportContractAllNodesWithList(evSilent, none), EAbort);
    QCoreApplication::processEvents();  // the project is closed once the operation has unwound
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_TRUE(dialogs.Shown().at(0).Text.startsWith(
        gLoadMessage(63, 50000, {QStringLiteral("DoContractAllNodesWithList")})));
}

TEST_F(TableHiding, SwitchingTheMandatoryViewOffShowsEveryColumn)
{
    // Nr and Bezeichnung are the mandatory columns: their titles are underlined.
    FTable.SuppressColumns(1, 1);   // hidden by the user
    SuppressNonMandatoryColumnsInGrid(&FTable, true);
    std::vector<int> shown;
    for (int c = 0; c < FTable.MyGridAllColCount(); ++c)
        if (!FTable.IsSuppressedColumn(c))
            shown.push_back(c);
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
    SuppressNonMandatoryColumnsInGrid(&FTable, false);
    EXPECT_TRUE(FTable.Grid().SuppressedColumns().empty());
}

TEST_F(TableHiding, ColumnsChangeStateOnlyWhereNeededAndMarkTheTable)
{
    FTable.SuppressColumns(2, 2);
    EXPECT_TRUE(FTable.GetGridChanged());
    FTable.ResetGridChanged();
    FTable.SuppressColumns(2, 2);
    EXPECT_FALSE(FTable.GetGridChanged());
    FTable.SuppressRows(Row(1), Row(1));
    EXPECT_FALSE(FTable.GetGridChanged());
}

TEST_F(TableHiding, TheColumnEditorAppliesOnlyOnApplyOrOk)
{
    FTable.SuppressColumns(3, 3);
    FTable.ResetGridChanged();
    const int width = FTable.Grid().SavedColWidth(FTable.RealCol(3));
    {
        TfrmHiddenColumns editor;
        editor.ShowFor(&FTable);
        ASSERT_EQ(editor.Lines().size(), 5u);  // columns 1 .. last
        const auto &line = editor.Lines().at(2);
        EXPECT_EQ(line.Index, 3);
        EXPECT_TRUE(line.Check->text().startsWith(QStringLiteral("Verifikation  ")));
        EXPECT_FALSE(line.Check->isChecked());
        EXPECT_FALSE(line.Size->isEnabled());
        line.Check->click();
        EXPECT_TRUE(line.Size->isEnabled());
        EXPECT_EQ(line.Size->text(), QString::number(width));  // read while suppressed
        editor.btnCancel->click();
    }
    EXPECT_TRUE(FTable.IsSuppressedColumn(3));
    EXPECT_FALSE(FTable.GetGridChanged());

    TfrmHiddenColumns editor;
    editor.ShowFor(&FTable);
    editor.cbShowAll->click();
    editor.Lines().at(0).Size->clear();          // empty: keeps the current width
    editor.Lines().at(1).Size->setText(QStringLiteral("120"));
    editor.Lines().at(3).Check->setChecked(false);
    const int before = FTable.GetColWidth(1);
    editor.btnOK->click();
    EXPECT_FALSE(FTable.IsSuppressedColumn(3));
    EXPECT_TRUE(FTable.IsSuppressedColumn(4));
    EXPECT_EQ(FTable.GetColWidth(1), before);
    EXPECT_EQ(FTable.GetColWidth(2), 120);
    EXPECT_TRUE(FTable.GetGridChanged());
}

TEST_F(TableHiding, TheRowEditorLabelsRowsByIdentifier)
{
    TfrmHiddenRows editor;
    editor.ShowFor(&FTable);
    EXPECT_EQ(editor.windowTitle(), gLoadMessage(6850, 30000) + FTable.SheetTitle());
    ASSERT_EQ(int(editor.Lines().size()), FTable.FRowLastX);
    EXPECT_TRUE(editor.Lines().at(0).Check->text().startsWith(QStringLiteral("R1  ")));
    editor.Lines().at(1).Check->setChecked(false);
    editor.btnApply->click();
    EXPECT_TRUE(FTable.IsSuppressedRow(Row(2)));
    editor.close();
}

} // namespace

// Folding a group with its node button, as the user does: the current cell
// stays on its row below the group, or moves to the head when it was inside,
// so that what is typed next lands in a row the user sees.
TEST_F(TableHiding, FoldingWithTheNodeButtonKeepsTheCurrentCellVisible)
{
    FTable.FRights = 0x3FFFF;
    FTable.SetUserAccessRights(1);
    FTable.DoAddNode(Row(1), Row(3), evVerbose);
    FTable.resize(900, 500);
    FTable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FTable));
    TKVGridView *view = FTable.GridView();
    const int nameCol = FTable.RealCol(1);
    auto click = [&](int aRealCol, int aRealRow) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CellRect(aRealCol, aRealRow).center());
    };
    auto foldOrUnfold = [&] {
        const QRect head = view->CellRect(0, FTable.RealRow(Row(1)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->NodeButtonRect(head).center());
    };
    const struct {
        int Clicked, Expected;
    } cases[] = {{4, 4}, {2, 1}, {3, 1}, {1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Clicked);
        click(nameCol, FTable.RealRow(Row(c.Clicked)));
        foldOrUnfold();
        ASSERT_TRUE(FTable.MyGridGetNodeState(Row(1)));
        EXPECT_EQ(view->Store().RealRow(), FTable.RealRow(Row(c.Expected)));
        EXPECT_FALSE(FTable.Grid().IsSuppressedRow(view->Store().RealRow()));
        foldOrUnfold();
        ASSERT_FALSE(FTable.MyGridGetNodeState(Row(1)));
    }
}

// The project closes while an editor is open: the editor goes with its
// table, and its buttons reach nothing that is gone.
TEST_F(TableHiding, AnEditorClosesWhenItsTableGoes)
{
    TfrmHiddenColumns columns;
    TfrmHiddenRows rows;
    {
        auto table = std::make_unique<TfrmProbeTable>();
        table->SetSheet(gProbeSheet({{"R1", "a"}, {"R2", "b"}}));
        table->ScanAndCheckTable(table.get());
        columns.ShowFor(table.get());
        rows.ShowFor(table.get());
        ASSERT_TRUE(columns.isVisible());
        ASSERT_FALSE(rows.Lines().empty());
    }
    for (TfrmHiddenLinesAbs *editor : {static_cast<TfrmHiddenLinesAbs *>(&columns), static_cast<TfrmHiddenLinesAbs *>(&rows)}) {
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(editor->Lines().empty());
        editor->btnApply->click();
        editor->btnOK->click();
    }
}
