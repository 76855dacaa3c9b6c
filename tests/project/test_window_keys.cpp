// The example project in the main window with the program's own table
// windows, handled with real keys and clicks (offscreen) as a user does:
// Enter, Tab and Delete in the grids, the project state's pick list, and
// the Edit and View commands that follow the project.
#include "ProjectFileFixture.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FSFTable.h"
#include "src/history/ProjectHistoryController.h"
#include "src/project/KVProject.h"
#include "src/table/FKALVORATableAbs.h"
#include "src/tables/FMeasures.h"
#include "src/tables/FProject.h"
#include "src/tables/KVTableWindows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTabWidget>
#include <QTest>

namespace {

class WindowKeys : public ProjectFileTest {
protected:
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        gRegisterTableWindows();
    }
    // The example opened as the project leader, in a shown, active window.
    void OpenShown()
    {
        OpenExampleAsProjectLeader();
        ASSERT_TRUE(gProject().IsOpen());
        FMain->resize(1400, 900);
        FMain->show();
        FMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FMain.get()));
    }
    template <class T> T *Page(int aPage)
    {
        FMain->PageControl()->setCurrentIndex(aPage);
        QApplication::processEvents();
        return qobject_cast<T *>(gProject().Table(aPage));
    }
    // A click on a cell (virtual coordinates of the table).
    static void Click(TFormKALVORATableAbs &aTable, int aCol, int aRow, Qt::KeyboardModifiers aMods = {})
    {
        TKVGridView *view = aTable.GridView();
        view->ScrollToCell(aTable.RealCol(aCol), aTable.RealRow(aRow));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, aMods,
                          view->CellRect(aTable.RealCol(aCol), aTable.RealRow(aRow)).center());
    }
    // Keys as the user types them: each goes where the keyboard is.
    static void Type(const QString &aText)
    {
        for (const QChar ch : aText)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    static void Key(Qt::Key aKey, Qt::KeyboardModifiers aMods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), aKey, aMods);
    }
    // The current cell in virtual coordinates.
    static TGridCoord Current(const TFormKALVORATableAbs &aTable)
    {
        return aTable.ConvertRealToVirt(aTable.Grid().RealCol(), aTable.Grid().RealRow());
    }
    // The first column right of aCol the user sees.
    static int NextShownCol(const TFormKALVORATableAbs &aTable, int aCol)
    {
        const TKVGridStore &grid = aTable.Grid();
        for (int c = aTable.RealCol(aCol) + 1; c < grid.AllColCount(); ++c)
            if (grid.ColWidths(c) > 0 && !grid.IsSuppressedColumn(c) && !grid.IsHiddenColumn(c))
                return aTable.ConvertRealToVirt(c, 0).X;
        return aCol;
    }
    // Where a typed cell of each table goes: its first data row in the
    // column given.
    struct TTypedCell {
        const char *Name;
        int Page;
        std::function<int(TFormKALVORATableAbs &)> Col;
        std::function<int(TFormKALVORATableAbs &)> Row;
    };
    // Shows the table of aCell, clicks the cell and types aText into it;
    // the table (null when no editor opened) and the cell.
    TFormKALVORATableAbs *StartTyping(const TTypedCell &aCell, const QString &aText, int &aCol, int &aRow)
    {
        TFormKALVORATableAbs *t = Page<TFormKALVORATableAbs>(aCell.Page);
        if (!t)
            return nullptr;
        aCol = aCell.Col(*t);
        aRow = aCell.Row(*t);
        if (aRow < 0)
            return nullptr;
        Click(*t, aCol, aRow);
        Type(aText);
        return t->GridView()->IsEditing() ? t : nullptr;
    }
    static std::vector<TTypedCell> TypedCells()
    {
        return {{"A1", 1, [](TFormKALVORATableAbs &t) { return qobject_cast<TfrmSFTable *>(&t)->FColSFK; },
                 [](TFormKALVORATableAbs &t) { return t.GetRowOfNr(QStringLiteral("SF1")); }},
                {"A2.4", 2, [](TFormKALVORATableAbs &t) { return qobject_cast<TfrmIOList *>(&t)->FColName; },
                 [](TFormKALVORATableAbs &t) { return t.GetRowOfNr(QStringLiteral("I1")); }},
                {"A3", 3, [](TFormKALVORATableAbs &t) { return t.FColName; },
                 [](TFormKALVORATableAbs &t) { return t.GetRowOfNr(QStringLiteral("R1")); }}};
    }
};

// Enter ends an edit in A1 and A2.4 and goes on to the next cell of the
// row, ready for the next entry; the other tables keep the cell.
TEST_F(WindowKeys, EnterCommitsAndMovesOnWhereTheTableAsksForIt)
{
    OpenShown();
    for (const TTypedCell &c : TypedCells()) {
        SCOPED_TRACE(c.Name);
        int col = 0, row = 0;
        TFormKALVORATableAbs *t = StartTyping(c, QStringLiteral("Neu"), col, row);
        ASSERT_TRUE(t);
        Key(Qt::Key_Return);
        EXPECT_FALSE(t->GridView()->IsEditing());
        EXPECT_EQ(t->GetCell(col, row), QStringLiteral("Neu"));
        const bool advances = c.Page == 1 || c.Page == 2;
        EXPECT_EQ(Current(*t).X, advances ? NextShownCol(*t, col) : col);
        EXPECT_EQ(Current(*t).Y, row);
        EXPECT_TRUE(t->GridView()->hasFocus());
    }
}

// Tab after typing commits the cell and moves to the next one; the keyboard
// stays in the grid, so the next keys edit that cell and neither switch the
// table nor get lost.
TEST_F(WindowKeys, TabAfterTypingCommitsAndKeepsTheKeyboardInTheGrid)
{
    OpenShown();
    for (const TTypedCell &c : TypedCells()) {
        SCOPED_TRACE(c.Name);
        int col = 0, row = 0;
        TFormKALVORATableAbs *t = StartTyping(c, QStringLiteral("Eins"), col, row);
        ASSERT_TRUE(t);
        const int next = NextShownCol(*t, col);
        Key(Qt::Key_Tab);
        EXPECT_EQ(t->GetCell(col, row), QStringLiteral("Eins"));
        EXPECT_EQ(Current(*t).X, next);
        EXPECT_EQ(QApplication::focusWidget(), t->GridView());
        EXPECT_EQ(FMain->PageControl()->currentIndex(), c.Page);
        // The next keys reach this table's grid: in A1 and A2.4 they edit
        // the next text cell, in A3 (whose next column takes no text) the
        // next Tab moves on.
        if (c.Page != 3) {
            Type(QStringLiteral("Zwei"));
            Key(Qt::Key_Tab);
            EXPECT_EQ(t->GetCell(next, row), QStringLiteral("Zwei"));
        } else {
            Key(Qt::Key_Tab);
        }
        EXPECT_EQ(Current(*t).X, NextShownCol(*t, next));
        EXPECT_EQ(QApplication::focusWidget(), t->GridView());
        EXPECT_EQ(FMain->PageControl()->currentIndex(), c.Page);
    }
}

// Delete empties the selected cells the user may type into, keeps the
// identifiers, and is one step for Undo and Redo in the Edit menu.
TEST_F(WindowKeys, DeleteClearsTheChangeableSelectedCellsAsOneUndoStep)
{
    OpenShown();
    auto *measures = Page<TfrmMeasures>(3);
    ASSERT_TRUE(measures);
    const int r1 = measures->GetRowOfNr(QStringLiteral("R1"));
    const int r2 = measures->GetRowOfNr(QStringLiteral("R2"));
    ASSERT_EQ(r2, r1 + 1);
    const int nr = measures->FColNr, name = measures->FColName;
    const QString name1 = measures->GetCell(name, r1), name2 = measures->GetCell(name, r2);
    ASSERT_FALSE(name1.isEmpty());
    ASSERT_FALSE(name2.isEmpty());
    EXPECT_FALSE(FMain->Command(QStringLiteral("actUndo"))->isEnabled());

    Click(*measures, nr, r1);
    Click(*measures, name, r2, Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    EXPECT_EQ(measures->GetCell(nr, r1), QStringLiteral("R1"));
    EXPECT_EQ(measures->GetCell(nr, r2), QStringLiteral("R2"));
    EXPECT_EQ(measures->GetCell(name, r1), QString());
    EXPECT_EQ(measures->GetCell(name, r2), QString());
    EXPECT_TRUE(measures->GetGridChanged());

    gProject().History().ApplicationIdle();
    QAction *undo = FMain->Command(QStringLiteral("actUndo"));
    QAction *redo = FMain->Command(QStringLiteral("actRedo"));
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(measures->GetCell(name, r1), name1);
    EXPECT_EQ(measures->GetCell(name, r2), name2);
    EXPECT_FALSE(undo->isEnabled()); // both cells came back in one step
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(measures->GetCell(name, r1), QString());
    EXPECT_EQ(measures->GetCell(name, r2), QString());
}

// Read mode may change nothing: Delete leaves every cell as it was.
TEST_F(WindowKeys, DeleteInReadModeChangesNothing)
{
    OpenShown();
    FMain->SetUserRole(FMain.get(), 8);
    auto *measures = Page<TfrmMeasures>(3);
    ASSERT_TRUE(measures);
    const int r1 = measures->GetRowOfNr(QStringLiteral("R1"));
    const QString before = measures->GetCell(measures->FColName, r1);
    Click(*measures, measures->FColName, r1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(measures->GetCell(measures->FColName, r1), before);
    EXPECT_FALSE(measures->GetGridChanged());
}

// The project state (P6) offers the states of the project's settings file
// and takes the one the user picks by keys.
TEST_F(WindowKeys, TheProjectStateOffersTheStatesOfTheSettingsFile)
{
    const QString file = CopyExample();
    {
        QFile ini(Path(QStringLiteral("KALVORA.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Project]\r\nStates=Konzept;Freigabe;Abgenommen\r\n");
    }
    Open(file);
    LogInAsProjectLeader();
    FMain->resize(1400, 900);
    FMain->show();
    FMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FMain.get()));
    auto *project = Page<TfrmProject>(0);
    ASSERT_TRUE(project);
    const int row = project->FRowP[6];
    Click(*project, project->FColText, row);
    Key(Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(project->GridView()->InplaceEditor());
    ASSERT_TRUE(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items.mid(1), (QStringList{QString(), "Konzept", "Freigabe", "Abgenommen"}));
    Type(QStringLiteral("F"));
    Key(Qt::Key_Return);
    EXPECT_EQ(project->GetCell(project->FColText, row), QStringLiteral("Freigabe"));
}

// The mandatory-columns view is there from the start and works on the open
// project's tables.
TEST_F(WindowKeys, OnlyMandatoryColumnsIsEnabledAndHidesTheOtherColumns)
{
    QAction *only = FMain->Command(QStringLiteral("actOnlyMandatoryColumns"));
    EXPECT_TRUE(only->isEnabled());
    OpenShown();
    EXPECT_TRUE(only->isEnabled());
    auto *measures = Page<TfrmMeasures>(3);
    ASSERT_TRUE(measures);
    const int comment = measures->RealCol(measures->FColComment);
    ASSERT_GT(comment, 0);
    EXPECT_FALSE(measures->Grid().IsSuppressedColumn(comment));
    QTest::keyClick(FMain.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(only->isChecked());
    EXPECT_TRUE(measures->Grid().IsSuppressedColumn(comment));
    EXPECT_FALSE(measures->Grid().IsSuppressedColumn(measures->RealCol(measures->FColNr)));
    only->trigger();
    EXPECT_FALSE(measures->Grid().IsSuppressedColumn(comment));
}

} // namespace
