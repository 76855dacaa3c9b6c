// The project sheet opened from the shipped template workbooks through the
// project object: its bookkeeping cells, their place outside undo and redo,
// its editors, its structural checks, and the opening of project sheets
// written by older program versions.
#include "ProjectTablesSupport.h"
#include "TemplateTestSupport.h"

#include "platform/grid/TKVGridClipboard.h"
#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "src/project/KVAccessRights.h"
#include "src/project/KVPersonsSource.h"
#include "src/project/KVProject.h"
#include "src/project/KVRoleLists.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVFormatVersion.h"
#include "src/tables/FMeasures.h"
#include "src/tables/FProject.h"
#include "tests/support/KVScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The sheet row of identifier aId in the identifier column, -1 when none.
int SheetRowOf(const TKVGridStore &aGrid, const QString &aId)
{
    // Scans every row of the store, headings included, comparing the trimmed cell of column 0; -1
    // when no row matches.
    for (int r = 0; r < aGrid.AllRowCount(); ++r)
        if (aGrid.GetCellsEx(0, r).trimmed() == aId)
            return r;
    return -1;
}

// Rewrites the project sheet of aFile with aEdit applied to its grid.
void EditProjectSheet(const QString &aFile, const QString &aSheet, const std::function<void(TKVGridStore &)> &aEdit)
{
    // Works directly on the file before a project opens it: loads the named sheet into a store,
    // applies aEdit, exports the store back into the sheet and saves over the same file.
    TXlsFile book;
    book.Open(aFile.toStdString());
    book.SetActiveSheetByName(aSheet.toStdString());
    TKVGridStore grid;
    TAdvGridExcelImport(grid, book).ImportActiveSheet();
    aEdit(grid);
    TAdvGridExcelExport(grid, book).ExportToActiveSheet();
    book.Save(aFile.toStdString());
}

// FRowP maps P-number to sheet row, so TextOf(sheet, 3) reads the value cell of row P3.
QString TextOf(const TfrmProject &aSheet, int aP) { return aSheet.GetCell(aSheet.FColText, aSheet.FRowP[std::size_t(aP)]); }

class ProjectSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath("project.xlsx");
        // Each test gets a fresh German template and opens it itself, some after editing the file
        // first.
        gCopyTemplate("DE", FFile);
    }
    QTemporaryDir FDir;
    QString FFile;
};

TEST_F(ProjectSheet, OpensTheTemplateWithItsTwentyRowsAndItsOwnPath)
{
    for (const QString lang : {"DE", "EN"}) {
        SCOPED_TRACE(lang.toStdString());
        // Each language copies its template over the same file, so the loop never sees the
        // previous language's state.
        gCopyTemplate(lang, FFile);
        TOpenedProject opened(FFile);
        // Records every dialog; the opening must show none.
        TScriptedDialogs dialogs;
        ASSERT_TRUE(opened.OpenAll());
        TfrmProject &sheet = opened.Project();
        for (int p = 0; p < 20; ++p)
            EXPECT_EQ(sheet.GetCell(sheet.FColNr, sheet.FRowP[std::size_t(p)]).trimmed(), QStringLiteral("P%1").arg(p));
        // P0 holds the template's language code, P3 the program's format version and P2 the
        // absolute path the file was opened from.
        EXPECT_EQ(TextOf(sheet, 0), lang);
        EXPECT_EQ(TextOf(sheet, 3), gProgramFormatVersion());
        EXPECT_EQ(sheet.GetProjectVersion(&sheet), gProgramFormatVersion());
        EXPECT_EQ(TextOf(sheet, 2), QFileInfo(FFile).absoluteFilePath());
        EXPECT_TRUE(dialogs.Shown().isEmpty());
        for (int row = 0; row < 25; ++row)
            EXPECT_EQ(sheet.GetRoleFromRow(row), row >= sheet.FRowP[11] && row <= sheet.FRowP[16]
                                                     ? row - sheet.FRowP[11] + 1 : 0) << row;
    }
}

TEST_F(ProjectSheet, OpeningFromAnotherFolderMarksTheSheetChangedWithTheNewPath)
{
    {   // Saved where it lies: P2 names that place.
        TOpenedProject opened(FFile);
        ASSERT_TRUE(opened.OpenAll());
        // Writes the sheet without touching the change date, then saves the workbook, so P2 on
        // disk names the file's current place.
        opened.Project().ForcedSaveTableToXLSFileWithoutChangingDate();
        gProject().Workbook().Save(FFile.toStdString());
    }
    {   // Opened again from there: nothing changed.
        TOpenedProject opened(FFile);
        ASSERT_TRUE(opened.OpenAll());
        // Reopened from the same place, P2 already matches, so the sheet stays unchanged.
        EXPECT_FALSE(opened.Project().GetGridChanged());
    }
    ASSERT_TRUE(QDir(FDir.path()).mkdir("moved"));
    const QString moved = FDir.filePath("moved/project.xlsx");
    ASSERT_TRUE(QFile::copy(FFile, moved));
    TOpenedProject opened(moved);
    ASSERT_TRUE(opened.OpenAll());
    // From the new folder, opening rewrites P2 and marks the sheet changed so that the new path is
    // saved.
    EXPECT_TRUE(opened.Project().GetGridChanged());
    EXPECT_EQ(TextOf(opened.Project(), 2), QFileInfo(moved).absoluteFilePath());
}

TEST_F(ProjectSheet, SavingAnotherChangedTableWritesTheDateAndMarksTheSheetChanged)
{
    TOpenedProject opened(FFile);
    ASSERT_TRUE(opened.OpenAll());
    TfrmProject &sheet = opened.Project();
    TfrmMeasures &measures = opened.Table<TfrmMeasures>();
    // Empties the date without a change mark and marks the sheet saved, so any later change comes
    // only from saving the measures.
    sheet.SetLastChangeNoChange(&sheet, QString());
    sheet.SetGridIsSaved();

    // An unchanged table is not written and leaves the date alone.
    measures.SaveTableToXLSFile();
    EXPECT_TRUE(TextOf(sheet, 4).isEmpty());
    EXPECT_FALSE(sheet.GetGridChanged());

    measures.SetCell(measures.FColName, measures.FRowFirstX, QStringLiteral("Plausibilitätsprüfung"));
    measures.SaveTableToXLSFile();
    EXPECT_FALSE(TextOf(sheet, 4).isEmpty());
    // Saving a changed table writes the date into P4 and marks the project sheet changed, while
    // the saved table itself counts as unchanged.
    EXPECT_TRUE(sheet.GetGridChanged());
    EXPECT_FALSE(measures.GetGridChanged());
}

TEST_F(ProjectSheet, UndoNeverBringsBackFilePathDateOrChecksum)
{
    TOpenedProject opened(FFile);
    ASSERT_TRUE(opened.OpenAll());
    TfrmProject &sheet = opened.Project();
    // P2, P4 and P5 are filled through the bookkeeping setters before the history state is
    // captured.
    sheet.SetFileName(&sheet, QStringLiteral("/old/place.xlsx"));
    sheet.SetLastChangeNoChange(&sheet, QStringLiteral("01.01.2020 10:00:00"));
    sheet.SetChecksumNoChange(&sheet, QStringLiteral("0123456789ABCDEF"));
    const TProjectHistoryStatePtr before = sheet.CaptureHistoryState();
    // Capturing leaves the cells in place.
    EXPECT_EQ(TextOf(sheet, 2), QStringLiteral("/old/place.xlsx"));
    EXPECT_EQ(TextOf(sheet, 5), QStringLiteral("0123456789ABCDEF"));

    // P1 is the user's own edit; the three setters that follow are bookkeeping.
    sheet.SetCell(sheet.FColText, sheet.FRowP[1], QStringLiteral("Presse 4"));
    sheet.SetFileName(&sheet, QStringLiteral("/new/place.xlsx"));
    sheet.SetLastChange(&sheet);
    sheet.SetChecksumNoChange(&sheet, QStringLiteral("FEDCBA9876543210"));
    const QString date = TextOf(sheet, 4);
    const TProjectHistoryStatePtr after = sheet.CaptureHistoryState();

    // Restoring the earlier state brings back only P1. P2, P4 and P5 keep the values they have
    // now, not the captured ones.
    sheet.RestoreHistoryState(before);
    EXPECT_TRUE(TextOf(sheet, 1).isEmpty()); // the user's own change goes back
    EXPECT_EQ(TextOf(sheet, 2), QStringLiteral("/new/place.xlsx"));
    EXPECT_EQ(TextOf(sheet, 4), date);
    EXPECT_EQ(TextOf(sheet, 5), QStringLiteral("FEDCBA9876543210"));

    // A checksum set after both captures survives the redo to "after" as well.
    sheet.SetChecksumNoChange(&sheet, QStringLiteral("1111222233334444"));
    sheet.RestoreHistoryState(after);
    EXPECT_EQ(TextOf(sheet, 1), QStringLiteral("Presse 4"));
    EXPECT_EQ(TextOf(sheet, 5), QStringLiteral("1111222233334444"));
}

TEST_F(ProjectSheet, GetInitOperationsReturnAndEmptyTheCellsWithoutChangeMark)
{
    TOpenedProject opened(FFile);
    ASSERT_TRUE(opened.OpenAll());
    TfrmProject &sheet = opened.Project();
    sheet.SetLastChangeNoChange(&sheet, QStringLiteral("02.03.2024 08:15:00"));
    sheet.SetChecksumNoChange(&sheet, QStringLiteral("00AA11BB22CC33DD"));
    sheet.SetGridIsSaved();
    const QString path = TextOf(sheet, 2);
    // Each GetInit…NoChange call returns its cell and empties it without setting a change mark;
    // the loop below checks P2, P4 and P5.
    EXPECT_EQ(sheet.GetInitFileNameNoChange(&sheet), path);
    EXPECT_EQ(sheet.GetInitLastChangeNoChange(&sheet), QStringLiteral("02.03.2024 08:15:00"));
    EXPECT_EQ(sheet.GetInitChecksumNoChange(&sheet), QStringLiteral("00AA11BB22CC33DD"));
    for (int p : {2, 4, 5})
        EXPECT_TRUE(TextOf(sheet, p).isEmpty()) << p;
    // The path is put back the same way, so the sheet still counts as unchanged.
    sheet.SetFileNameNoChange(&sheet, path);
    EXPECT_EQ(TextOf(sheet, 2), path);
    EXPECT_FALSE(sheet.GetGridChanged());
}

TEST_F(ProjectSheet, EditorsOfTheValueColumnFollowTheRow)
{
    TOpenedProject opened(FFile);
    ASSERT_TRUE(opened.OpenAll());
    TfrmProject &sheet = opened.Project();
    TOpenedProject::UseRole(sheet, 1); // project leader: right 7
    struct TCase {
        int P;
        TGridEditorType Editor;
    };
    // Expected editor per P-row. P2 through P5 and P19 get none; P6, P11, P13 and P16 a combo
    // list; P17 and P18 a memo drop-down.
    const TCase cases[] = {{0, eedNormal},   {1, eedNormal},   {2, eedNone},     {3, eedNone},        {4, eedNone},
                           {5, eedNone},     {6, eedComboList}, {7, eedNormal},  {10, eedNormal},     {11, eedComboList},
                           {13, eedComboList}, {16, eedComboList}, {17, eedMemoDropDown}, {18, eedMemoDropDown},
                           {19, eedNone}};
    for (const TCase &c : cases) {
        // The value starts at eedNormal, so an eedNone result can only come from the method.
        TGridEditorType type = eedNormal;
        sheet.GridGetEditorType(sheet.RealCol(sheet.FColText), sheet.RealRow(sheet.FRowP[std::size_t(c.P)]), type);
        EXPECT_EQ(type, c.Editor) << "P" << c.P;
    }
    // Without right 7 (read mode) no value is edited.
    TOpenedProject::UseRole(sheet, 8);
    TGridEditorType type = eedNormal;
    sheet.GridGetEditorType(sheet.RealCol(sheet.FColText), sheet.RealRow(sheet.FRowP[1]), type);
    EXPECT_EQ(type, eedNone);
}

TEST_F(ProjectSheet, WithoutACommissioningEngineerTheP13ComboOffersOnlySuperusers)
{
    TOpenedProject opened(FFile);
    ASSERT_TRUE(opened.OpenAll());
    TfrmProject &sheet = opened.Project();
    TOpenedProject::UseRole(sheet, 1);
    // Three persons with roles 1, 7 and 4 replace the real source for the combo below.
    gSetPersonsSource([] {
        return QList<TKVPersonEntry>{{QStringLiteral("Anna Leiter"), QStringLiteral("QEL"), gRoleName(1)},
                                     {QStringLiteral("Sven Super"), QStringLiteral("QEL"), gRoleName(7)},
                                     {QStringLiteral("Vera Valid"), QStringLiteral("QEL"), gRoleName(4)}};
    });
    sheet.GridGetEditorProp(sheet.RealCol(sheet.FColText), sheet.RealRow(sheet.FRowP[13]));
    // Beside the keep-unchanged and empty entries, P13 offers only the role 7 person.
    EXPECT_EQ(sheet.GridView()->ComboStrings(),
              (QStringList{gKeepUnchangedText(), QString(), QStringLiteral("Sven Super")}));
    // The validator's row offers the validator too.
    sheet.GridGetEditorProp(sheet.RealCol(sheet.FColText), sheet.RealRow(sheet.FRowP[14]));
    EXPECT_EQ(sheet.GridView()->ComboStrings(),
              (QStringList{gKeepUnchangedText(), QString(), QStringLiteral("Sven Super"), QStringLiteral("Vera Valid")}));
    // Puts back the default source so that later tests do not see these persons.
    gSetPersonsSource(nullptr);
}

TEST_F(ProjectSheet, PastingFromTheGridClipboardIntoLabelOrValueIsRefused)
{
    TOpenedProject opened(FFile);
    ASSERT_TRUE(opened.OpenAll());
    TfrmProject &sheet = opened.Project();
    TOpenedProject::UseRole(sheet, 1);
    const QString name = sheet.GetCell(sheet.FColName, sheet.FRowP[1]);
    // Three tab-separated cells pasted from the label column across label, value and comment.
    const int written = sheet.GridView()->Clipboard().PasteText(sheet.RealCol(sheet.FColName),
                                                                 sheet.RealRow(sheet.FRowP[1]),
                                                                 QStringLiteral("Etikett\tWert\tKommentar"));
    // Label and value are refused, so only the comment is written and PasteText counts one cell.
    EXPECT_EQ(written, 1); // only the comment
    EXPECT_EQ(sheet.GetCell(sheet.FColName, sheet.FRowP[1]), name);
    EXPECT_TRUE(TextOf(sheet, 1).isEmpty());
    EXPECT_EQ(sheet.GetCell(sheet.FColComment, sheet.FRowP[1]), QStringLiteral("Kommentar"));
}

TEST_F(ProjectSheet, ASheetLackingOneIdentifierFailsWith50001)
{
    EditProjectSheet(FFile, QStringLiteral("Projekt"), [](TKVGridStore &aGrid) {
        // Blanks the P7 identifier in the sheet "Projekt" before the project opens it.
        aGrid.SetCellsEx(0, SheetRowOf(aGrid, QStringLiteral("P7")), QString());
    });
    TOpenedProject opened(FFile);
    QString requested;
    // The discard-close request carries the failure message; the test captures it here.
    QObject::connect(&gProject(), &TKVProject::DiscardCloseRequested, &gProject(),
                     [&requested](const QString &aMessage) { requested = aMessage; });
    EXPECT_FALSE(opened.OpenAll());
    // Message 1 of range 50000 names the absolute path, the sheet and the missing identifier.
    EXPECT_EQ(requested, gLoadMessage(1, 50000, {QFileInfo(FFile).absoluteFilePath(), QStringLiteral("Projekt"),
                                                 QStringLiteral("P7")}));
    // The project is closed once the opening has unwound, with that message.
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // Processing events runs the deferred close, which shows one dialog whose text begins with the
    // requested message.
    QApplication::processEvents();
    ASSERT_EQ(dialogs.Shown().size(), 1);
    EXPECT_TRUE(dialogs.Shown().first().Text.startsWith(requested));
    EXPECT_FALSE(gProject().IsOpen());
}

// A project sheet as a workbook of aVersion has it: the rows added by later
// versions are missing (P9 and P10 until 0.7.1.2, P0 until 1.2.3.12).
void WriteOlderLayout(const QString &aFile, const QString &aVersion)
{
    const QStringList versions = gFormatVersions();
    const qsizetype age = versions.indexOf(aVersion);
    EditProjectSheet(aFile, QStringLiteral("Projekt"), [&](TKVGridStore &aGrid) {
        // Column 2 holds the value; P3 is set to the old version so that the opening sees an older
        // workbook.
        aGrid.SetCellsEx(2, SheetRowOf(aGrid, QStringLiteral("P3")), aVersion);
        if (age <= versions.indexOf(QStringLiteral("0.7.1.2"))) {
            aGrid.RemoveRows(SheetRowOf(aGrid, QStringLiteral("P10")));
            aGrid.RemoveRows(SheetRowOf(aGrid, QStringLiteral("P9")));
        }
        if (age <= versions.indexOf(QStringLiteral("1.2.3.12")))
            aGrid.RemoveRows(SheetRowOf(aGrid, QStringLiteral("P0")));
    });
}

class OlderProjectSheet : public ProjectSheet, public ::testing::WithParamInterface<std::string> {};

std::vector<std::string> EveryFormatVersion()
{
    std::vector<std::string> versions;
    for (const QString &v : gFormatVersions())
        versions.push_back(v.toStdString());
    return versions;
}

// Runs once for each known format version, each on a fresh template copy rewritten to that
// version's layout.
TEST_P(OlderProjectSheet, OpensUpdatedAndCarriesTheProgramVersion)
{
    const QString version = QString::fromStdString(GetParam());
    WriteOlderLayout(FFile, version);
    TOpenedProject opened(FFile);
    // Only the project sheet is opened, through OpenTable, not the whole project.
    TfrmProject &sheet = opened.Project();
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk); // the warning that the workbook is brought up to date
        EXPECT_NO_THROW(sheet.OpenTable(&sheet));
        ASSERT_EQ(dialogs.Shown().size(), 1);
        // Message 28 of range 51000 carries the path, the workbook's version and the program's
        // version.
        EXPECT_EQ(dialogs.Shown().first().Text,
                  gLoadMessage(28, 51000, {QFileInfo(FFile).absoluteFilePath(), version, gProgramFormatVersion()}));
    }
    // Pops any override cursors that the update left pushed, so later tests start without them.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ASSERT_FALSE(gProject().FatalProjectClosePending());
    // The project state keeps the workbook's original version, while P3 now shows the program's.
    EXPECT_EQ(gProject().State().WorkbookVersion, version);
    EXPECT_EQ(TextOf(sheet, 3), gProgramFormatVersion());
    // The updated sheet is marked changed so that the update gets saved.
    EXPECT_TRUE(sheet.GetGridChanged());
    for (int p = 0; p < 20; ++p)
        EXPECT_EQ(sheet.GetCell(sheet.FColNr, sheet.FRowP[std::size_t(p)]).trimmed(), QStringLiteral("P%1").arg(p));
    // Rows added by the update carry their texts; the sheet's own rows kept theirs.
    EXPECT_FALSE(sheet.GetCell(sheet.FColName, sheet.FRowP[9]).isEmpty());
    EXPECT_EQ(TextOf(sheet, 0).isEmpty(), false);
    EXPECT_EQ(sheet.GetCell(sheet.FColName, sheet.FRowP[1]), QStringLiteral("Projektname:"));
}

INSTANTIATE_TEST_SUITE_P(EveryFormatVersion, OlderProjectSheet, ::testing::ValuesIn(EveryFormatVersion()),
                         [](const ::testing::TestParamInfo<std::string> &aInfo) {
                             return "v" + QString::fromStdString(aInfo.param).replace('.', '_').toStdString();
                         });

} // namespace
