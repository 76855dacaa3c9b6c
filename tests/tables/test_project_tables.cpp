// The measures, requirements, code review and validation tables opened from
// the shipped template workbooks through the project object: their editors
// and paste rules, the summaries they fetch from other tables, the
// validation table's own sum, and their context menus.
#include "ProjectTablesSupport.h"
#include "TemplateTestSupport.h"

#include "platform/grid/TKVGridClipboard.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "src/project/KVContentChecksum.h"
#include "src/project/KVProjectChecksum.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/tables/FCodeReview.h"
#include "src/tables/FMeasures.h"
#include "src/tables/FProject.h"
#include "src/tables/FRequirements.h"
#include "src/tables/FValidation.h"
#include "src/tables/KVTableSummaries.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

class ProjectTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath("project.xlsx");
        gCopyTemplate("DE", FFile);
        FOpened = std::make_unique<TOpenedProject>(FFile);
        ASSERT_TRUE(FOpened->OpenAll());
    }
    void TearDown() override { FOpened.reset(); }

    template <class T> T &Table() const { return FOpened->Table<T>(); }
    static TGridEditorType EditorOf(TFormKALVORATableAbs &aTable, int aCol, int aRow)
    {
        TGridEditorType type = eedNormal;
        aTable.GridGetEditorType(aTable.RealCol(aCol), aTable.RealRow(aRow), type);
        return type;
    }
    // Verifies (or validates) every numbered row of aTable in aCol.
    static void ProveAll(TFormKALVORATableAbs &aTable, int aCol)
    {
        for (int r = aTable.FRowFirstX; r <= aTable.FRowLastX; ++r)
            if (aTable.IsANr(r))
                aTable.SetCell(aCol, r, QStringLiteral("OK"));
        aTable.CheckAllProofs(&aTable);
    }

    QTemporaryDir FDir;
    QString FFile;
    std::unique_ptr<TOpenedProject> FOpened;
};

TEST_F(ProjectTables, RequirementsListIsFixedNameAndPLrAreNeitherEditedNorPastedOver)
{
    TfrmRequirements &req = Table<TfrmRequirements>();
    TOpenedProject::UseRole(req, 1);
    const int row = req.FRowFirstX;
    ASSERT_TRUE(req.IsANr(row));
    ASSERT_FALSE(req.GetCell(req.FColName, row).isEmpty()); // the template's list
    ASSERT_FALSE(req.GetCell(req.FColPLr, row).isEmpty());

    struct TCase {
        int Col;
        TGridEditorType Editor;
    };
    for (const TCase &c : {TCase{req.FColName, eedNone}, TCase{req.FColPLr, eedNone},
                           TCase{req.FColFulfillment, eedMemoDropDown}}) {
        EXPECT_EQ(EditorOf(req, c.Col, row), c.Editor) << c.Col;
        bool canEdit = true;
        req.DoIsEditableCell(req.RealRow(row), req.RealCol(c.Col), canEdit);
        EXPECT_EQ(canEdit, c.Editor != eedNone) << c.Col;
        EXPECT_EQ(req.GridView()->EditCell(req.RealCol(c.Col), req.RealRow(row)), c.Editor != eedNone) << c.Col;
        req.GridView()->CancelEditor();
    }

    const QString name = req.GetCell(req.FColName, row), plr = req.GetCell(req.FColPLr, row);
    const int written = req.GridView()->Clipboard().PasteText(req.RealCol(req.FColName), req.RealRow(row),
                                                               QStringLiteral("Neu\tx\tSiehe Handbuch"));
    EXPECT_EQ(written, 1);
    EXPECT_EQ(req.GetCell(req.FColName, row), name);
    EXPECT_EQ(req.GetCell(req.FColPLr, row), plr);
    EXPECT_EQ(req.GetCell(req.FColFulfillment, row), QStringLiteral("Siehe Handbuch"));
}

TEST_F(ProjectTables, TheTemplateListsTheRequirementsInBothLanguages)
{
    TfrmRequirements &req = Table<TfrmRequirements>();
    int numbered = 0;
    for (int r = req.FRowFirstX; r <= req.FRowLastX; ++r)
        if (req.IsANr(r)) {
            ++numbered;
            EXPECT_FALSE(req.IsCellEmpty(req.FColName, r)) << r;
            EXPECT_FALSE(req.IsCellEmpty(req.FColPLr, r)) << r;
            EXPECT_TRUE(req.IsRowActive(r)) << r;
        }
    EXPECT_GE(numbered, 15);
    // The English template has the same list in English.
    const QByteArray en = kvtpl::RunPython(
        "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1])['A4 Requirements']\n"
        "print(sum(1 for r in ws.iter_rows(values_only=True) if r[0] and str(r[0]).startswith('A') and r[1]))",
        {kvtpl::InstalledTemplate("EN")});
    EXPECT_EQ(en.trimmed().toInt(), numbered);
}

TEST_F(ProjectTables, RequirementsDoubleClickOnActiveClosesTheInlineEditorAroundTheToggle)
{
    TfrmRequirements &req = Table<TfrmRequirements>();
    TOpenedProject::UseRole(req, 1);
    const int row = req.FRowFirstX;
    ASSERT_TRUE(req.GridView()->EditCell(req.RealCol(req.FColFulfillment), req.RealRow(row + 1)));
    TScriptedDialogs dialogs;
    dialogs.Answer(mrYes); // deactivate the row?
    req.GridDblClickCell(req.RealCol(req.FColActive), req.RealRow(row));
    EXPECT_FALSE(req.GridView()->IsEditing());
    EXPECT_FALSE(req.IsRowActive(row));
    EXPECT_EQ(dialogs.Shown().size(), 1);
}

TEST_F(ProjectTables, MeasuresNameIsEditedInUnlockedNumberedRowsWithRight7)
{
    TfrmMeasures &m = Table<TfrmMeasures>();
    TOpenedProject::UseRole(m, 1);
    EXPECT_EQ(EditorOf(m, m.FColName, m.FRowFirstX), eedNormal);
    TOpenedProject::UseRole(m, 8);
    EXPECT_EQ(EditorOf(m, m.FColName, m.FRowFirstX), eedNone);
}

TEST_F(ProjectTables, EnteringCodeReviewShowsSummariesWithoutMarkingItChanged)
{
    TfrmMeasures &m = Table<TfrmMeasures>();
    TfrmCodeReview &cr = Table<TfrmCodeReview>();
    ProveAll(m, m.FColVeri);
    ASSERT_EQ(gTableSummary("TfrmMeasures", epkVerification), QStringLiteral("OK"));
    ASSERT_TRUE(cr.GetCell(cr.FColVeri, cr.FRowCR[0]).isEmpty());
    ASSERT_FALSE(cr.GetGridChanged());

    cr.EnterForm(&cr);
    EXPECT_EQ(cr.GetCell(cr.FColVeri, cr.FRowCR[0]), QStringLiteral("OK"));
    EXPECT_EQ(cr.GetCellColor(cr.FColVeri, cr.FRowCR[0]), clLime);
    // The IO list's, the module architecture's and the matrix's verification
    // sums reach CR3, CR5 and CR6.
    EXPECT_EQ(cr.GetCell(cr.FColVeri, cr.FRowCR[2]), gTableSummary("TfrmIOList", epkVerification));
    EXPECT_FALSE(cr.GetCell(cr.FColVeri, cr.FRowCR[2]).isEmpty());
    EXPECT_EQ(cr.GetCell(cr.FColVeri, cr.FRowCR[4]), gTableSummary("TfrmModule", epkVerification));
    EXPECT_FALSE(cr.GetCell(cr.FColVeri, cr.FRowCR[4]).isEmpty());
    EXPECT_EQ(cr.GetCell(cr.FColVeri, cr.FRowCR[5]), gTableSummary("TfrmCEMatrix", epkVerification));
    EXPECT_FALSE(cr.GetCell(cr.FColVeri, cr.FRowCR[5]).isEmpty());
    EXPECT_EQ(cr.GetCell(cr.FColVeri, cr.FRowSum), QStringLiteral(" 17 %")); // 1 of 6
    EXPECT_FALSE(cr.GetGridChanged());

    // The summary cells are computed: no editor, left out of the protocol.
    TOpenedProject::UseRole(cr, 1);
    for (int i = 0; i < 6; ++i) {
        const bool summary = i == 0 || i == 2 || i == 4 || i == 5;
        const int row = cr.FRowCR[std::size_t(i)];
        EXPECT_EQ(EditorOf(cr, cr.FColVeri, row), summary ? eedNone : eedComboList) << i;
        EXPECT_EQ(cr.IsSumCell(cr.FColVeri, row), summary) << i;
    }
}

TEST_F(ProjectTables, EnteringValidationRefreshesTheCodeReviewFirst)
{
    TfrmMeasures &m = Table<TfrmMeasures>();
    TfrmCodeReview &cr = Table<TfrmCodeReview>();
    TfrmValidation &val = Table<TfrmValidation>();
    ProveAll(m, m.FColVeri);
    ASSERT_TRUE(cr.GetCell(cr.FColVeri, cr.FRowCR[0]).isEmpty()); // the code review was not entered

    val.EnterForm(&val);
    EXPECT_EQ(cr.GetCell(cr.FColVeri, cr.FRowCR[0]), QStringLiteral("OK"));
    EXPECT_EQ(val.GetCell(val.FColVali, val.FRowVL[6]), QStringLiteral(" 17 %"));
    EXPECT_EQ(val.GetCellColor(val.FColVali, val.FRowVL[6]), clSilver);
    EXPECT_FALSE(val.GetGridChanged());
    EXPECT_FALSE(cr.GetGridChanged());

    // VL3 follows the requirements' validation.
    TfrmRequirements &req = Table<TfrmRequirements>();
    ProveAll(req, req.FColVali);
    val.EnterForm(&val);
    EXPECT_EQ(val.GetCell(val.FColVali, val.FRowVL[2]), QStringLiteral("OK"));
    EXPECT_EQ(val.GetCellColor(val.FColVali, val.FRowVL[2]), clLime);
    EXPECT_TRUE(val.IsSumCell(val.FColVali, val.FRowVL[2]));
}

TEST_F(ProjectTables, ValidationSumCountsLimeSummaryRowsAndOKDocumentRows)
{
    TfrmValidation &val = Table<TfrmValidation>();
    val.EnterForm(&val);
    // Seven summary rows V1..V7 and one document row D1.
    ASSERT_EQ(val.FRowLastVal, val.FRowVL[6]);
    ASSERT_TRUE(val.IsANr(val.FRowFirstDoc));
    for (int row : val.FRowVL) {
        val.SetCellNoChange(val.FColVali, row, QStringLiteral("OK"));
        val.SetCellColor(val.FColVali, row, clSilver); // the text alone does not count
    }
    val.SetCellNoChange(val.FColVali, val.FRowFirstDoc, QStringLiteral("OK"));
    val.CheckAllProofs(&val);
    EXPECT_EQ(val.GetCell(val.FColVali, val.FRowSum), QStringLiteral(" 12 %")); // 1 of 8, half to even
    EXPECT_EQ(val.GetCellColor(val.FColVali, val.FRowSum), clSilver);

    for (int row : val.FRowVL)
        val.SetCellColor(val.FColVali, row, clLime);
    val.CheckAllProofs(&val);
    EXPECT_EQ(val.GetCell(val.FColVali, val.FRowSum), QStringLiteral("OK"));
    EXPECT_EQ(val.GetCellColor(val.FColVali, val.FRowSum), clLime);

    // A lime document row without "OK" is not done.
    val.SetCellNoChange(val.FColVali, val.FRowFirstDoc, QStringLiteral("not OK"));
    val.SetCellColor(val.FColVali, val.FRowFirstDoc, clLime);
    val.CheckAllProofs(&val);
    EXPECT_EQ(val.GetCell(val.FColVali, val.FRowSum), QStringLiteral(" 88 %"));
}

TEST_F(ProjectTables, ValidationWithoutNumberedRowsShowsOK)
{
    TfrmValidation &val = Table<TfrmValidation>();
    val.EnterForm(&val);
    ASSERT_NE(val.GetCell(val.FColVali, val.FRowSum), QStringLiteral("OK"));
    for (int r = val.FRowFirstX; r <= val.FRowLastX; ++r)
        val.SetCellNoChange(val.FColNr, r, QString());
    val.CheckAllProofs(&val);
    EXPECT_EQ(val.GetCell(val.FColVali, val.FRowSum), QStringLiteral("OK"));
}

TEST_F(ProjectTables, ValidationEditorsAndProtectedHeadingRows)
{
    TfrmValidation &val = Table<TfrmValidation>();
    TOpenedProject::UseRole(val, 4); // validator: right 11
    for (int row : val.FRowVL)
        EXPECT_EQ(EditorOf(val, val.FColVali, row), eedNone) << row;
    EXPECT_EQ(EditorOf(val, val.FColVali, val.FRowFirstDoc), eedComboList);
    // The heading rows above the "V" and the "D" block.
    EXPECT_TRUE(val.IsProtectedRow(val.FRowVL[0] - 1));
    EXPECT_TRUE(val.IsProtectedRow(val.FRowFirstDoc - 1));
    EXPECT_FALSE(val.IsProtectedRow(val.FRowVL[0]));
    EXPECT_FALSE(val.IsProtectedRow(val.FRowFirstDoc));
    EXPECT_EQ(val.FRowFirstDoc, val.FRowVL[6] + 2);
}

TEST_F(ProjectTables, ContextMenusOfTheTemplateTablesLeaveOutRowAndCellHeadings)
{
    for (TfrmMasterTable *t : FOpened->Tables()) {
        if (!qobject_cast<TfrmConfiguredTable *>(t))
            continue; // the engineering tables have menus of their own
        SCOPED_TRACE(t->metaObject()->className());
        // A right click on the first data row's name cell, with every right.
        TOpenedProject::UseRole(*t, 1);
        const int col = t->FColName > 0 ? t->FColName : t->FColNr + 1;
        t->FGridCoord = {t->RealCol(col), t->RealRow(t->FRowFirstX)};
        t->PopupMenuHandler();
        const bool full = qobject_cast<TfrmMeasures *>(t) != nullptr;
        for (const char *heading : {"mnuInsertRow", "mnuDeleteRow", "mnuCells"})
            EXPECT_EQ(t->Heading(QString::fromLatin1(heading))->menuAction()->isVisible(), full) << heading;
    }
}

TEST_F(ProjectTables, SummariesOfTablesWithoutWindowsAreEmpty)
{
    // The compact matrix has no window: nothing to sum. The matrix has one
    // and sums both proofs like every table with them.
    EXPECT_TRUE(gTableSummary("TfrmCEcompact", epkVerification).isEmpty());
    EXPECT_TRUE(gTableSummary("TfrmCEcompact", epkValidation).isEmpty());
    EXPECT_EQ(gTableSummary("TfrmCEMatrix", epkVerification), QStringLiteral("  0 %"));
    EXPECT_EQ(gTableSummary("TfrmCEMatrix", epkValidation), QStringLiteral("  0 %"));
    // The safety functions and the IO list have windows: their validation
    // sums reach the validation table. The module architecture has a
    // verification sum and no validation column.
    for (const char *cls : {"TfrmSFTable", "TfrmIOList"})
        EXPECT_FALSE(gTableSummary(cls, epkValidation).isEmpty()) << cls;
    EXPECT_FALSE(gTableSummary("TfrmModule", epkVerification).isEmpty());
    EXPECT_TRUE(gTableSummary("TfrmModule", epkValidation).isEmpty());
    // A table without such a column has no summary of that kind.
    EXPECT_TRUE(gTableSummary("TfrmMeasures", epkValidation).isEmpty());
    EXPECT_EQ(gTableSummary("TfrmMeasures", epkVerification), QStringLiteral("  0 %"));
}

} // namespace

namespace {

TEST_F(ProjectTables, ShowingATableSelectsItsFirstCellAndEachBelongsToItsPhases)
{
    struct TCase {
        TfrmConfiguredTable *Table;
        int Col;
        int Row;
        bool InRequirementsPhase;
    };
    TfrmProject &p = FOpened->Project();
    TfrmMeasures &m = Table<TfrmMeasures>();
    TfrmRequirements &req = Table<TfrmRequirements>();
    TfrmCodeReview &cr = Table<TfrmCodeReview>();
    TfrmValidation &val = Table<TfrmValidation>();
    const TCase cases[] = {{&p, p.FColText, p.FRowFirstX, true},
                           {&m, m.FColNr, m.FRowFirstX, true},
                           {&req, req.FColVali, req.FRowFirstX, true},
                           {&cr, cr.FColVeri, cr.FRowFirstX, false},
                           {&val, val.FColReference, val.FRowFirstDoc, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Table->metaObject()->className());
        c.Table->window()->show();
        QApplication::processEvents();
        EXPECT_EQ(c.Table->Grid().RealCol(), c.Table->RealCol(c.Col));
        EXPECT_EQ(c.Table->Grid().RealRow(), c.Table->RealRow(c.Row));
        c.Table->window()->hide();
        // Coming back to the table keeps the user's place.
        c.Table->MyGridGotoCell(c.Table->FColName, c.Table->FRowLastX);
        c.Table->window()->show();
        QApplication::processEvents();
        EXPECT_EQ(c.Table->Grid().RealRow(), c.Table->RealRow(c.Table->FRowLastX));
        c.Table->window()->hide();
        EXPECT_FALSE(c.Table->IsTableInPhase(epDummy));
        EXPECT_TRUE(c.Table->IsTableInPhase(epExpert));
        EXPECT_EQ(c.Table->IsTableInPhase(epRequirements), c.InRequirementsPhase);
    }
}

// The states come from the project settings: the project sheet itself
// makes them the source of the pick list, no one else has to.
TEST_F(ProjectTables, TheProjectStateComboOffersTheProjectsStates)
{
    TfrmProject &p = FOpened->Project();
    TOpenedProject::UseRole(p, 1);
    const QStringList before = gKVIniMgr().ProjectStates();
    const auto restore = qScopeGuard([before] { gKVIniMgr().SetProjectStates(before); });
    gKVIniMgr().SetProjectStates({QStringLiteral("Entwurf"), QStringLiteral("Freigabe")});
    p.GridGetEditorProp(p.RealCol(p.FColText), p.RealRow(p.FRowP[6]));
    EXPECT_EQ(p.GridView()->ComboStrings(),
              (QStringList{gKeepUnchangedText(), QString(), QStringLiteral("Entwurf"), QStringLiteral("Freigabe")}));
}

} // namespace

namespace {

// The footer the template writes is the footer the tables compute: the sum
// row carries the label "Summe" and the only summary of the column.
TEST_F(ProjectTables, TheTablesFindTheTemplateFooterInPlace)
{
    for (TfrmMasterTable *t : FOpened->Tables()) {
        if (!t->FHasRowSum)
            continue;
        SCOPED_TRACE(t->metaObject()->className());
        EXPECT_EQ(t->GetCellOrEmpty(t->FColNr, t->FRowSum), QStringLiteral("Summe"));
        EXPECT_EQ(t->GetCellOrEmpty(t->FColNr, t->FRowValidatorDate), QStringLiteral("Datum Validierer"));
        EXPECT_EQ(t->GetCellOrEmpty(t->FColNr, t->FRowTester2Name), QStringLiteral("Name Prüfer 2"));
        const int proof = t->FHasVeri ? t->FColVeri : t->FColVali;
        for (int r = t->FRowLastX + 1; r <= t->FRowTester2Name; ++r)
            if (r != t->FRowSum)
                EXPECT_FALSE(t->GetCellOrEmpty(proof, r).contains(QLatin1Char('%'))) << r;
    }
}

} // namespace

// The checksum streams a table through its window where this build has one
// and through its worksheet otherwise: both give the same bytes, so the
// checksum of a project does not change when a table gets its window.
TEST_F(ProjectTables, EveryWindowStreamsTheBytesOfItsWorksheet)
{
    FOpened.reset();
    for (const QString &shipped : {kvtpl::InstalledTemplate("DE"), kvtpl::InstalledTemplate("EN"),
                                   kvtest::InstalledProgramDir() + QStringLiteral("KALVORA_Beispiel.xlsx"),
                                   kvtest::InstalledProgramDir() + QStringLiteral("KALVORA_Example.xlsx")}) {
        SCOPED_TRACE(shipped.toStdString());
        const QString file = FDir.filePath(QStringLiteral("copy.xlsx"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(shipped, file));
        TOpenedProject opened(file);
        ASSERT_TRUE(opened.OpenAll());
        ASSERT_GE(opened.Tables().size(), 8u);
        // Opening writes where the file lies now into the project sheet's
        // file name cell, which the checksum leaves out.
        TKVProjectSheetFields(&opened.Project()).SetFileNameNoChange(QString());
        for (TfrmMasterTable *t : opened.Tables()) {
            QByteArray window, sheet;
            t->ExportTableToStream(nullptr, window);
            ASSERT_TRUE(gAppendWorksheetContentStream(gProject().Workbook(), t->WorksheetName(), sheet))
                << t->WorksheetName().toStdString();
            EXPECT_FALSE(window.isEmpty()) << t->WorksheetName().toStdString();
            EXPECT_EQ(window, sheet) << t->WorksheetName().toStdString();
        }
    }
}
