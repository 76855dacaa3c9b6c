// The safety function table A1 through its grid: layout of the template,
// Q and B columns, editing rules, reactions to edits, deleting and hiding.
#include "SFTableTestSupport.h"

#include "platform/grid/TKVGridClipboard.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridUndoList.h"
#include "platform/grid/TKVGridView.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "qelconfigmanager/src/FConfigMgrUI.h"
#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableWindowFactory.h"
#include "src/tables/KVTableWindows.h"
#include "tests/support/KVScriptedDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

using kvsf::TSFTableTest;

// Drives the safety function table A1 through its grid as TSFTableTest opens it from the template.
// The tests cover column roles and header rows, inserting, numbering and reordering Q and B
// columns, editor types per column, row lock and access right, double clicks, paste, edits that
// yellow names or count matrix flags, deleting, hiding, and the SF list. Column and row numbers
// are table coordinates; RealCol and RealRow map them to grid coordinates before any grid call.
// Options from gCfgMgr() take effect when the table is opened, so each test sets them before
// OpenA1.
TEST_F(TSFTableTest, TemplateOpensWithEveryRoleAndNoBlocks)
{
    OpenA1();
    TfrmSFTable &t = T();
    // The sheet order of the template: Nr, SFK, short name, name, guard, reset, PLr ...
    EXPECT_EQ(t.FColNr, 0);
    EXPECT_EQ(t.FColSFK, 1);
    EXPECT_EQ(t.FColSFName, 2);
    EXPECT_EQ(t.FColName, 3);
    EXPECT_EQ(t.FColSelfQuit + 1, t.FColPLr);
    EXPECT_EQ(t.FColLastX, t.FColOpMode);
    EXPECT_EQ(t.FColFirstQ, 0);
    EXPECT_EQ(t.FColFirstBM, 0);
    EXPECT_EQ(t.FRowFirstContentX, 4);
    EXPECT_EQ(t.GetCell(t.FColNr, 4).trimmed(), "SF1");
    // Mandatory titles are underlined.
    EXPECT_TRUE(t.Grid().FontStyles(t.RealCol(t.FColPLr), t.RealRow(0)) & efsUnderline);
    EXPECT_FALSE(t.Grid().FontStyles(t.RealCol(t.FColSFK), t.RealRow(0)) & efsUnderline);
    // Rows 1 and 2 stay in view above the SF rows.
    EXPECT_EQ(t.Grid().FixedRows(), t.RealRow(3));
    EXPECT_FALSE(t.acbxHide->isChecked());
    EXPECT_TRUE(t.acbxHide->isEnabled());
}

TEST_F(TSFTableTest, TheFactoryCreatesTheTableByItsWindowClass)
{
    // The factory finds the class only after registration. The page's parent is the host, so both
    // go together when the host goes out of scope.
    gRegisterTableWindows();
    QWidget host;
    auto *page = new TQELAdvTabSheet(QStringLiteral("p"), QStringLiteral("p"), &host);
    TfrmMasterTable *w = gCreateTableWindow(QStringLiteral("TfrmSFTable"), nullptr, page, page);
    EXPECT_NE(qobject_cast<TfrmSFTable *>(w), nullptr);
}

// Where the first Q and B columns go, and what they are called.
TEST_F(TSFTableTest, QAndBColumnsGoRightOfSelfQuitTheQBlockAndTheirNeighbour)
{
    OpenA1();
    const int selfQuit = T().FColSelfQuit;
    // With no Q block, the first B column goes directly right of SelfQuit.
    ASSERT_TRUE(T().DoInsertBColumn());
    EXPECT_EQ(T().GetCell(selfQuit + 1, 0), "B1"); // no Q column: right of SelfQuit
    EXPECT_EQ(T().FColFirstBM, selfQuit + 1);

    OpenA1();
    TfrmSFTable &t = T();
    // Tracing with s = SelfQuit: Q1 at s+1 and B1 at s+2. Q2 then takes s+2 and pushes B1 to s+3
    // and PLr to s+4, and B2 takes s+4.
    ASSERT_TRUE(t.DoInsertQColumn());
    EXPECT_EQ(t.GetCell(selfQuit + 1, 0), "Q1");
    ASSERT_TRUE(t.DoInsertBColumn());
    EXPECT_EQ(t.GetCell(selfQuit + 2, 0), "B1"); // right of Q1
    ASSERT_TRUE(t.DoInsertQColumn());            // the B block moves right
    EXPECT_EQ(t.GetCell(selfQuit + 2, 0), "Q2");
    EXPECT_EQ(t.GetCell(selfQuit + 3, 0), "B1");
    EXPECT_EQ(t.FColFirstQ, selfQuit + 1);
    EXPECT_EQ(t.FColLastQ, selfQuit + 2);
    EXPECT_EQ(t.FColFirstBM, selfQuit + 3);
    EXPECT_EQ(t.FColPLr, selfQuit + 4);
    ASSERT_TRUE(t.DoInsertBColumn());
    EXPECT_EQ(t.GetCell(selfQuit + 4, 0), "B2");

    // The new column: placeholders upright in rows 1 and 2, marked yellow.
    const int b2 = selfQuit + 4;
    EXPECT_EQ(t.GetCell(b2, 1), gLoadMessage(53, 50000));
    EXPECT_EQ(t.GetCell(b2, 2), gLoadMessage(54, 50000));
    // Makes sure the message exists, so the placeholder check above cannot pass by comparing two
    // empty strings.
    EXPECT_FALSE(gLoadMessage(53, 50000).isEmpty());
    EXPECT_TRUE(t.Grid().IsRotated(t.RealCol(b2), t.RealRow(1)));
    EXPECT_TRUE(t.Grid().IsRotated(t.RealCol(b2), t.RealRow(2)));
    EXPECT_EQ(t.GetCellColor(b2, 4), clYellow);
    // Inserting a column leaves nothing to undo.
    EXPECT_EQ(t.UndoRedo().CanUndo(), false);

    // The context commands only where they continue a block.
    EXPECT_TRUE(t.CanInsertQColumnRightOf(selfQuit + 2));
    EXPECT_FALSE(t.CanInsertQColumnRightOf(selfQuit + 1));
    EXPECT_TRUE(t.CanInsertBColumnRightOf(b2));
    EXPECT_FALSE(t.CanInsertBColumnRightOf(selfQuit + 3));
    EXPECT_TRUE(t.DoInsertQColumnRightOf(selfQuit + 2));
    EXPECT_EQ(t.GetCell(selfQuit + 3, 0), "Q3");
    EXPECT_FALSE(t.DoInsertBColumnRightOf(selfQuit + 1)); // not the last B column
}

// After a reorder the neighbour's number plus one may be taken already: the
// new column gets the next number its block does not use, in either block
// and by the tool button as by the context command.
TEST_F(TSFTableTest, ANewColumnAfterAReorderTakesTheNextUnusedNumber)
{
    OpenA1();
    TfrmSFTable &t = T();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(t.DoInsertQColumn());
        ASSERT_TRUE(t.DoInsertBColumn());
    }
    // After two rounds the blocks read Q1 Q2 B1 B2.
    const int q1 = t.FColFirstQ, b1 = t.FColFirstBM;
    auto titles = [&t](int aFirst, int aLast) {
        QStringList list;
        for (int c = aFirst; c <= aLast; ++c)
            list << t.GetCell(c, 0);
        return list;
    };
    ASSERT_EQ(titles(q1, t.FColLastBM), (QStringList{"Q1", "Q2", "B1", "B2"}));
    // Q2 dragged before Q1, B2 before B1.
    ASSERT_TRUE(t.TryReorderColumn(q1 + 1, q1));
    ASSERT_TRUE(t.TryReorderColumn(b1 + 1, b1));
    ASSERT_EQ(titles(q1, t.FColLastBM), (QStringList{"Q2", "Q1", "B2", "B1"}));

    // Right of Q1 the neighbour's number plus one is Q2, which is taken, so the new column becomes
    // Q3. B3 is found the same way by the context command.
    ASSERT_TRUE(t.DoInsertQColumn());
    ASSERT_TRUE(t.DoInsertBColumnRightOf(t.FColLastBM));
    EXPECT_EQ(titles(t.FColFirstQ, t.FColLastQ), (QStringList{"Q2", "Q1", "Q3"}));
    EXPECT_EQ(titles(t.FColFirstBM, t.FColLastBM), (QStringList{"B2", "B1", "B3"}));
    // With Q1 the last column, Q2 and Q3 are taken already.
    ASSERT_TRUE(t.TryReorderColumn(t.FColLastQ, t.FColFirstQ));
    ASSERT_EQ(titles(t.FColFirstQ, t.FColLastQ), (QStringList{"Q3", "Q2", "Q1"}));
    // Right of Q1 both Q2 and Q3 are taken, so the next free number is Q4.
    ASSERT_TRUE(t.DoInsertQColumnRightOf(t.FColLastQ));
    EXPECT_EQ(titles(t.FColFirstQ, t.FColLastQ), (QStringList{"Q3", "Q2", "Q1", "Q4"}));
}

TEST_F(TSFTableTest, ColumnInsertionNeedsRightThree)
{
    // Rights level 4 lacks right 3. The refusal names that right and leaves the table without a Q
    // block.
    OpenA1(QStringLiteral("DE"), 4); // commissioning engineer: no right 3
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    EXPECT_FALSE(T().DoInsertQColumn());
    EXPECT_TRUE(dialogs.OnlyText().contains(gAccessRightName(3)));
    EXPECT_EQ(T().FColFirstQ, 0);
}

TEST_F(TSFTableTest, WithoutTheOptionTheColumnButtonsAreGone)
{
    // Only the tool button path obeys this option; the context command below still inserts.
    gCfgMgr().AllowInsertQColBMColWithButton = false;
    OpenA1();
    EXPECT_TRUE(T().abtnAddQCol->isHidden());
    EXPECT_TRUE(T().abtnAddBMCol->isHidden());
    EXPECT_FALSE(T().DoInsertQColumn());
    EXPECT_FALSE(T().DoInsertBColumn());
    EXPECT_EQ(T().FColFirstQ, 0);
    // The context command still continues the block.
    EXPECT_TRUE(T().DoInsertQColumnRightOf(T().FColSelfQuit));
    EXPECT_EQ(T().GetCell(T().FColFirstQ, 0), "Q1");
}

TEST_F(TSFTableTest, TheGenerateAllButtonFollowsTheOptionOnceTheDialogCloses)
{
    // Uses the program's real option store. The scope guard puts the defaults back even when an
    // expectation fails.
    gCfgMgr().Load(); // the program's store, read from the registry
    const auto defaults = qScopeGuard([] { gUseDefaultOptions(); });
    OpenA1();
    ASSERT_TRUE(T().btnGenerateAllSF->isEnabled());
    TFormConfigMgrUI dialog(gCfgMgr(), false);
    // Runs once the modal dialog's event loop has started. The click lands near the left edge, on
    // the box itself, and closing the dialog ends ShowGUI.
    QTimer::singleShot(0, [&] {
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("EnableGenerationSafetyFunctions"));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        dialog.findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    });
    dialog.ShowGUI(true);
    EXPECT_FALSE(gCfgMgr().EnableGenerationSafetyFunctions);
    // The button follows the option as soon as the dialog is closed, without reopening the table.
    EXPECT_FALSE(T().btnGenerateAllSF->isEnabled());
}

TEST_F(TSFTableTest, PredicatesRegionsAndProtectedRows)
{
    OpenA1();
    TfrmSFTable &t = T();
    const int q1 = AddQ("Quittiertaster", "-S10");
    const int b1 = AddB("Antrieb", "-T1");
    // The comment column takes b1's index, and B1 moves one to the right.
    ASSERT_TRUE(t.DoInsertCommentColumnLeftOf(b1));
    const int comment = b1;
    const int b1Now = b1 + 1;
    EXPECT_TRUE(t.IsColACommentinQBCols(comment));
    EXPECT_FALSE(t.IsColBM(comment));
    EXPECT_TRUE(t.Grid().IsRotated(t.RealCol(comment), t.RealRow(1)));
    EXPECT_TRUE(t.IsColQ(q1));
    EXPECT_TRUE(t.IsColBM(b1Now));
    EXPECT_FALSE(t.IsColACommentinQBCols(t.FColSFK)); // titled, outside the blocks
    // Reordering stays within a region: 10 for the Q block and 20 for the B block.
    EXPECT_EQ(t.ColumnReorderRegion(q1), 10);
    EXPECT_EQ(t.ColumnReorderRegion(b1Now), 20);
    EXPECT_NE(t.ColumnReorderRegion(t.FColName), 10);

    // Header rows are protected; with one active SF row so is that row.
    SetRows({{"Nr=SF1"}, {"Nr=SF2", "Active=-"}});
    EXPECT_TRUE(t.IsProtectedRow(1));
    EXPECT_TRUE(t.IsProtectedRow(3));
    EXPECT_TRUE(t.IsProtectedRow(4));
    SetRows({{"Nr=SF1"}, {"Nr=SF2"}});
    EXPECT_FALSE(t.IsProtectedRow(4));
    EXPECT_EQ(t.GetHiddenRowCstmFixedText(0, 1), gLoadMessage(2501, 30000));
    EXPECT_EQ(t.GetHiddenRowCstmFixedText(0, 2), gLoadMessage(2502, 30000));
    EXPECT_EQ(t.GetHiddenRowCstmFixedText(0, 3), QString());
}

TEST_F(TSFTableTest, EditorsFollowTheColumnRowLockAndRight)
{
    OpenA1();
    TfrmSFTable &t = T();
    const int q1 = AddQ("Quittiertaster", "-S10");
    const int b1 = AddB("Antrieb", "-T1");
    // The second row is locked with "x". The third, empty one is only there so the table has
    // another row.
    const std::vector<int> rows = SetRows({{"Nr=SF1"}, {"Nr=SF2", "Lock=x"}, {}});
    auto editor = [&t](int aCol, int aRow) {
        TGridEditorType type = eedNormal;
        t.GridGetEditorType(t.RealCol(aCol), t.RealRow(aRow), type);
        return type;
    };
    const struct {
        const char *Key;
        TGridEditorType Open, Locked;
    } cases[] = {
        {"Q1", eedNone, eedNone},           {"B1", eedComboEdit, eedNone},   {"Name", eedMemoDropDown, eedNone},
        {"Prio", eedComboList, eedNone},    {"OpMode", eedComboList, eedNone}, {"PLr", eedComboList, eedNone},
        {"SelfQuit", eedNone, eedNone},     {"NoQuit", eedNone, eedNone},    {"GuardName", eedNormal, eedNone},
        {"ReacTime", eedNormal, eedNone},   {"SFK", eedNormal, eedNone},     {"SFName", eedNormal, eedNone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(editor(Col(c.Key), rows[0]), c.Open);
        EXPECT_EQ(editor(Col(c.Key), rows[1]), c.Locked);
    }
    // Rows 1 and 2 of a block column: fixed cells edited with right 7 only.
    EXPECT_EQ(editor(b1, 1), eedNormal);
    EXPECT_EQ(editor(q1, 2), eedNormal);
    EXPECT_EQ(editor(t.FColName, 1), eedNone);
    EXPECT_EQ(editor(b1, 3), eedNone);
    t.SetUserAccessRights(4);
    EXPECT_EQ(editor(b1, 1), eedNone);
    EXPECT_EQ(editor(b1, rows[0]), eedNone);

    // Pick lists.
    t.SetUserAccessRights(7);
    // The B pick list starts with project text 4002 and an empty entry, then the codes.
    t.GridGetEditorProp(t.RealCol(b1), t.RealRow(rows[0]));
    EXPECT_EQ(t.GridView()->ComboStrings(),
              (QStringList{gLoadProjectText(4002), QString(), "A", "ZA", "E", "ZE", "H"}));
    t.GridGetEditorProp(t.RealCol(t.FColPrio), t.RealRow(rows[0]));
    EXPECT_EQ(t.GridView()->ComboStrings(), (QStringList{QString(), "1", "2"}));
    t.GridGetEditorProp(t.RealCol(t.FColOpMode), t.RealRow(rows[0]));
    EXPECT_EQ(t.GridView()->ComboStrings(), (QStringList{QString(), "B1: Automatik", "B2: Einrichten"}));
    t.GridGetEditorProp(t.RealCol(t.FColPLr), t.RealRow(rows[0]));
    EXPECT_EQ(t.GridView()->ComboStrings(), (QStringList{QString(), "n.a.", "-", "a", "b", "c", "d", "e"}));
}

// A double click as the mouse gives it, on the cell's centre.
void DoubleClick(TfrmSFTable &aTable, int aCol, int aRow)
{
    // The cell must be scrolled into view, or its rectangle is empty and there is no centre to
    // click.
    TKVGridView &view = *aTable.GridView();
    view.ScrollToCell(aTable.RealCol(aCol), aTable.RealRow(aRow));
    const QPointF p = view.CellRect(aTable.RealCol(aCol), aTable.RealRow(aRow)).center();
    ASSERT_FALSE(view.CellRect(aTable.RealCol(aCol), aTable.RealRow(aRow)).isEmpty());
    QMouseEvent e(QEvent::MouseButtonDblClick, p, view.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    view.HandleDoubleClick(&e);
}

TEST_F(TSFTableTest, DoubleClickTogglesResetCellsAndYellowsTheName)
{
    OpenA1();
    TfrmSFTable &t = T();
    FHost->show();
    const int q1 = AddQ("Quittiertaster", "-S10");
    const std::vector<int> rows = SetRows({{"Nr=SF1", "SelfQuit=X", "Name=Alt"}, {"Nr=SF2", "Lock=x"}});
    const int r = rows[0];
    // A set reset cell is shown lime.
    EXPECT_EQ(t.GetCellColor(t.FColSelfQuit, r), clLime);

    // Clearing SelfQuit makes the cell plain and yellows the name. The name's text is kept.
    DoubleClick(t, t.FColSelfQuit, r);
    EXPECT_EQ(t.GetCell(t.FColSelfQuit, r), QString());
    EXPECT_EQ(t.GetCellColor(t.FColSelfQuit, r), clNone);
    EXPECT_EQ(t.GetCellColor(t.FColName, r), clYellow);
    EXPECT_EQ(t.GetCell(t.FColName, r), "Alt");

    DoubleClick(t, q1, r);
    EXPECT_EQ(t.GetCell(q1, r), "Q");
    EXPECT_EQ(t.GetCellColor(q1, r), clLime);
    DoubleClick(t, t.FColNoQuit, r);
    EXPECT_EQ(t.GetCell(t.FColNoQuit, r), "X");

    // Undo puts the value back and the colour follows it.
    ASSERT_TRUE(t.UndoRedo().CanUndo());
    t.UndoRedo().Undo();
    t.UndoRedo().Undo();
    EXPECT_EQ(t.GetCell(q1, r), QString());
    EXPECT_EQ(t.GetCellColor(q1, r), clNone);
    t.UndoRedo().Redo();
    EXPECT_EQ(t.GetCell(q1, r), "Q");
    EXPECT_EQ(t.GetCellColor(q1, r), clLime);

    // A locked row keeps its cells.
    DoubleClick(t, q1, rows[1]);
    EXPECT_EQ(t.GetCell(q1, rows[1]), QString());
}

TEST_F(TSFTableTest, HeaderCellsOfTheBlocksOpenTheirEditorOnDoubleClick)
{
    OpenA1();
    TfrmSFTable &t = T();
    FHost->show();
    const int b1 = AddB("Antrieb", "-T1");
    t.GridView()->ScrollToCell(t.RealCol(b1), t.RealRow(1));
    const QPointF p = t.GridView()->CellRect(t.RealCol(b1), t.RealRow(1)).center();
    QMouseEvent e(QEvent::MouseButtonDblClick, p, t.GridView()->viewport()->mapToGlobal(p), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    // Sent through the viewport, the event takes the full mouse path rather than the handler call
    // used above.
    QCoreApplication::sendEvent(t.GridView()->viewport(), &e);
    EXPECT_TRUE(t.GridView()->IsEditing());
    EXPECT_EQ(t.GridView()->EditRow(), t.RealRow(1));
}

TEST_F(TSFTableTest, WithoutFixedTopRowsTheHeaderRowsAreNotEdited)
{
    // Without the fixed value rows only the title row stays fixed, so rows 1 and 2 get neither an
    // editor nor a hidden-row text.
    gCfgMgr().EnableFixTopValueRow = false;
    OpenA1();
    TfrmSFTable &t = T();
    const int b1 = AddB("Antrieb", "-T1");
    EXPECT_EQ(t.Grid().FixedRows(), t.RealRow(1)); // the title row only
    TGridEditorType type = eedNormal;
    t.GridGetEditorType(t.RealCol(b1), t.RealRow(1), type);
    EXPECT_EQ(type, eedNone);
    EXPECT_EQ(t.GetHiddenRowCstmFixedText(0, 1), QString());
}

TEST_F(TSFTableTest, PasteIsRefusedInChosenValueColumnsOnly)
{
    OpenA1();
    TfrmSFTable &t = T();
    const int b1 = AddB("Antrieb", "-T1");
    const std::vector<int> rows = SetRows({{"Nr=SF1"}});
    TKVGridClipboard &clip = t.GridView()->Clipboard();
    const struct {
        const char *Key;
        bool Allowed;
    } cases[] = {{"Prio", false}, {"PLr", false}, {"OpMode", false}, {"NoQuit", false},
                 {"SelfQuit", false}, {"B1", false}, {"Comment", true}, {"ReacTime", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Key);
        const int col = Col(c.Key);
        // PasteText returns the number of cells pasted: 1 where allowed, 0 where refused.
        EXPECT_EQ(clip.PasteText(t.RealCol(col), t.RealRow(rows[0]), QStringLiteral("2")), c.Allowed ? 1 : 0);
        EXPECT_EQ(t.GetCell(col, rows[0]) == "2", c.Allowed);
    }
    EXPECT_EQ(b1, Col("B1"));
}

TEST_F(TSFTableTest, EditsYellowTheNamesTheyConcernAndFlagTheMatrix)
{
    OpenA1();
    TfrmSFTable &t = T();
    const int b1 = AddB("Antrieb", "-T1");
    const std::vector<int> rows = SetRows({{"Nr=SF1", "B1=A"}, {"Nr=SF2"}, {"Nr=SF3", "B1=E"}});
    auto changed = [&t](int aCol, int aRow, const QString &aValue) {
        // Registers the change and then reports the cell as changed, the same order the grid uses
        // after an edit.
        t.SetCellRegisterChange(aCol, aRow, aValue);
        const TGridRect cell{t.RealCol(aCol), t.RealRow(aRow), t.RealCol(aCol), t.RealRow(aRow)};
        t.GridCellsChanged(cell);
    };
    // The equipment's name changes: every SF using it needs a new name.
    changed(b1, 1, "Spindelantrieb");
    EXPECT_EQ(t.GetCellColor(t.FColName, rows[0]), clYellow);
    EXPECT_EQ(t.GetCellColor(t.FColName, rows[1]), clNone);
    EXPECT_EQ(t.GetCellColor(t.FColName, rows[2]), clYellow);

    FMatrixFlags = 0;
    changed(t.FColGuardName, rows[1], "Schutztür");
    EXPECT_EQ(t.GetCellColor(t.FColName, rows[1]), clYellow);
    // The guard name does not count for the matrix, while Prio and OpMode add one each.
    EXPECT_EQ(FMatrixFlags, 0);
    changed(t.FColPrio, rows[1], "1");
    EXPECT_EQ(FMatrixFlags, 1);
    changed(t.FColOpMode, rows[1], "B1: Automatik");
    EXPECT_EQ(FMatrixFlags, 2);

    // A B value chosen in the combo box turns lime, an empty one plain.
    t.GridComboChange(t.RealCol(b1), t.RealRow(rows[1]), 3, "ZA");
    EXPECT_EQ(t.GetCellColor(b1, rows[1]), clLime);
    t.GridComboChange(t.RealCol(b1), t.RealRow(rows[1]), 1, QString());
    EXPECT_EQ(t.GetCellColor(b1, rows[1]), clNone);
}

TEST_F(TSFTableTest, DeletingABColumnWithdrawsTheValidationOfItsUsers)
{
    OpenA1();
    TfrmSFTable &t = T();
    AddB("Antrieb", "-T1");
    const int b2 = AddB("Ventil", "-Y2");
    const std::vector<int> rows =
        SetRows({{"Nr=SF1", "B2=A", "Lock=x", "Vali=OK"}, {"Nr=SF2", "B1=A", "Lock=x", "Vali=OK"}});
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrNo);
        // Answering No keeps the column and the validation of its users.
        EXPECT_FALSE(t.DoDeleteColumn(b2));
        EXPECT_EQ(t.GetCell(b2, 0), "B2");
        EXPECT_EQ(t.GetCell(t.FColVali, rows[0]), "OK");
    }
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes);
    ASSERT_TRUE(t.DoDeleteColumn(b2));
    EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(6003, 30000, {"B2"}));
    EXPECT_EQ(t.FColLastBM, t.FColFirstBM); // only B1 is left
    // After B2 is gone, the column right of B1 holds project text 208.
    EXPECT_EQ(t.GetCell(t.FColLastBM + 1, 0).trimmed(), gLoadProjectText(208));
    // Only SF1 used B2, so only SF1 loses "OK" and gets a yellow name; SF2 uses B1 and keeps its
    // validation.
    EXPECT_EQ(t.GetCell(t.FColVali, rows[0]), QString());
    EXPECT_EQ(t.GetCellColor(t.FColName, rows[0]), clYellow);
    EXPECT_EQ(t.GetCell(t.FColVali, rows[1]), "OK");
    // Role columns are never deleted.
    EXPECT_FALSE(t.DoDeleteColumn(t.FColPLr));
}

TEST_F(TSFTableTest, HidingSuppressesTheConfigurationColumns)
{
    OpenA1();
    TfrmSFTable &t = T();
    AddQ("Quittiertaster", "-S10");
    AddB("Antrieb", "-T1");
    t.acbxHide->click();
    EXPECT_TRUE(t.acbxHide->isChecked());
    // Hiding suppresses every column from the first guard column up to, but not including, PLr,
    // and no other.
    const int from = std::min(t.FColGuardBMK, t.FColGuardName);
    for (int c = 0; c < t.MyGridAllColCount(); ++c)
        EXPECT_EQ(t.IsSuppressedColumn(c), c >= from && c < t.FColPLr) << c;
    t.acbxHide->click();
    for (int c = from; c < t.FColPLr; ++c)
        EXPECT_FALSE(t.IsSuppressedColumn(c));
}

TEST_F(TSFTableTest, GetSFListsActiveRowsAndRefusesDuplicates)
{
    OpenA1();
    TfrmSFTable &t = T();
    SetRows({{"Nr=SF1", "Prio=1", "OpMode=B1: Automatik", "Name= Stopp ", "SFK=K1"},
             {"Nr=SF2", "Active=-", "Prio=2"},
             {"Nr=SF3", "Prio=2"}});
    QStringList nrs, prios, modes, names, sfks;
    // SF2 is inactive and skipped. The name " Stopp " is trimmed, and missing fields give empty
    // strings at their row's position.
    t.GetSF(nrs, prios, modes, names, sfks);
    EXPECT_EQ(nrs, (QStringList{"SF1", "SF3"}));
    EXPECT_EQ(prios, (QStringList{"1", "2"}));
    EXPECT_EQ(modes, (QStringList{"B1: Automatik", ""}));
    EXPECT_EQ(names, (QStringList{"Stopp", ""}));
    EXPECT_EQ(sfks, (QStringList{"K1", ""}));
    // A second SF1 in the Nr column makes GetSF refuse the list with EKVError.
    t.SetCell(t.FColNr, 6, "SF1");
    EXPECT_THROW(t.GetSF(nrs, prios, modes, names, sfks), EKVError);
}

TEST_F(TSFTableTest, AContextMenuOffersTheTableCommandsWhereTheyApply)
{
    OpenA1();
    TfrmSFTable &t = T();
    const int q1 = AddQ("Quittiertaster", "-S10");
    const std::vector<int> rows = SetRows({{"Nr=SF1"}});
    auto enabled = [&t](int aCol, int aRow, const char *aName) {
        // The mouse position decides what the popup handler enables, so it is set before each
        // query.
        t.SetMousePosition(aCol, aRow);
        t.PopupMenuHandler();
        return t.Action(QString::fromLatin1(aName))->isEnabled();
    };
    EXPECT_TRUE(enabled(q1, rows[0], "actInsertQColumn"));
    EXPECT_TRUE(enabled(q1, rows[0], "actInsertBColumn"));
    EXPECT_TRUE(enabled(q1, rows[0], "actDeleteColumn"));
    EXPECT_FALSE(enabled(t.FColSelfQuit, rows[0], "actInsertQColumn"));
    EXPECT_TRUE(enabled(t.FColName, rows[0], "actGenerateSafetyFunctionName"));
    EXPECT_FALSE(enabled(t.FColGuardName, rows[0], "actGenerateSafetyFunctionName"));
    ASSERT_TRUE(enabled(q1, rows[0], "actInsertQColumn"));
    // Triggering the enabled action inserts the next Q column right of Q1.
    t.Action(QStringLiteral("actInsertQColumn"))->trigger();
    EXPECT_EQ(t.GetCell(q1 + 1, 0), "Q2");
}

} // namespace
