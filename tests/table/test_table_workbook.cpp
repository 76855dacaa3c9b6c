// A table and its worksheet: import, export, the checksum stream, protection,
// the version check and the update of older workbooks.
#include "platform/grid/TKVGridStore.h"
#include "platform/workbook/KVGridExcelIO.h"
#include "platform/workbook/KVXlsFile.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/common/KVInstallSettings.h"
#include "src/project/KVProject.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVFormatVersion.h"
#include "src/table/KVProjectLanguage.h"
#include "tests/support/KVInstalledProgram.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTempProgram.h"
#include "tests/table/KVProbeTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// A probe table on a worksheet of any name; the project sheet numbers from 0
// and checks the version itself.
class TfrmNamedProbe : public TfrmProbeTable {
public:
    // Test table whose worksheet name is given at construction; aProjectSheet drives both
    // IdentifierZeroAllowed and IsProjectSheet.
    explicit TfrmNamedProbe(const QString &aSheet, bool aProjectSheet = false)
        : FName(aSheet), FProjectSheet(aProjectSheet)
    {
    }
    QString WorksheetName() const override { return FName; }
    bool IdentifierZeroAllowed() const override { return FProjectSheet; }
    bool IsProjectSheet() const override { return FProjectSheet; }

private:
    QString FName;
    bool FProjectSheet;
};

// Fixture for workbook tests; SetUp sets the project file name that the expected messages below
// pass as their first argument.
class TableWorkbook : public ::testing::Test {
protected:
    TInstalledProgram FProgram;
    void SetUp() override
    {
        gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
    }
    // The sheets, state and pending close of one test are gone for the next:
    // every test starts from an empty workbook, whatever ran before.
    void TearDown() override
    {
        // Override cursors stack, so they are restored until none is left, not just once.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        gProject().WithdrawFatalProjectClose();
        gProject().NewWorkbook();
        gProject().State() = TKVProjectState();
    }
    // Writes the rows as a worksheet of the project workbook.
    void WriteSheet(const QString &aName, const std::vector<QStringList> &aRows)
    {
        // The grid width is the longest row, at least 1: rows of 3 and 2 entries give 3 columns,
        // and the shorter row leaves its last cell unset.
        TKVGridStore grid(1, 1);
        int cols = 1;
        for (const QStringList &r : aRows)
            cols = std::max(cols, int(r.size()));
        grid.SetAllColCount(cols);
        grid.SetAllRowCount(int(aRows.size()));
        for (int r = 0; r < int(aRows.size()); ++r)
            for (int c = 0; c < int(aRows[r].size()); ++c)
                grid.SetCellsEx(c, r, aRows[r][c]);
        TXlsFile &book = gProject().Workbook();
        // FindSheet returning 0 is taken as "no such sheet", so the sheet is added only once and
        // later calls overwrite it.
        if (book.FindSheet(aName.toStdString()) == 0)
            book.AddSheet(aName.toStdString());
        book.SetActiveSheetByName(aName.toStdString());
        TAdvGridExcelExport(grid, book).ExportToActiveSheet();
    }
    // Text of a cell of a worksheet (sheet row and column from 0).
    QString SheetCell(const QString &aName, int aRow, int aCol)
    {
        // Makes aName the active sheet as a side effect. It returns an empty string both for an
        // empty cell and for one that is absent, so the two compare the same.
        TXlsFile &book = gProject().Workbook();
        book.SetActiveSheetByName(aName.toStdString());
        const TXlsSheetContent content = book.ReadActiveSheet();
        for (const TXlsRow &row : content.Rows)
            if (row.Row == aRow)
                for (const TXlsCell &cell : row.Cells)
                    if (cell.Col == aCol)
                        return QString::fromStdString(cell.Text);
        return QString();
    }
    // The message of an unrecoverable error raised by aOperation.
    QString FatalMessage(const std::function<void()> &aOperation, int aBoxesBefore = 0)
    {
        // Answers aBoxesBefore + 1 boxes with mrOk, the loop including aBoxesBefore itself, so the
        // fatal box after the earlier ones is also answered.
        TScriptedDialogs dialogs;
        for (int i = 0; i <= aBoxesBefore; ++i)
            dialogs.Answer(mrOk);
        EXPECT_THROW(aOperation(), EAbort);
        QCoreApplication::processEvents();
        // The last box shown must end in two CRLF pairs and message 7410 of base 30000. The suffix
        // is cut off so callers compare only the specific message; if no box was shown the text is
        // empty and the check fails.
        const QString suffix = QStringLiteral("\r\n\r\n") + gLoadMessage(7410, 30000);
        QString text = dialogs.Shown().isEmpty() ? QString() : dialogs.Shown().last().Text;
        EXPECT_TRUE(text.endsWith(suffix)) << text.toStdString();
        text.chop(suffix.size());
        return text;
    }
    // The project sheet of an older workbook, as step 30-32 expect it.
    static std::vector<QStringList> ProjectSheet(const QString &aVersion)
    {
        // Six rows: title, the "€€€€" marker row, headers, P1, P3 carrying aVersion in column 2,
        // and the "$$$$" row.
        return {{"Projektdaten", "", ""},
                {"€€€€", "", ""},
                {"_Nr", "_Bezeichnung", "_Text"},
                {"P1", "Projekt:", "Presse 4"},
                {"P3", "Formatversion:", aVersion},
                {"$$$$", "", ""}};
    }
};

} // namespace

// Import and scan leave the table unchanged, then one cell is edited and row 1 suppressed before
// export.
TEST_F(TableWorkbook, ImportScanEditExportKeepsTheSheetAndTheView)
{
    WriteSheet(QStringLiteral("A3 Maßnahmen"), gProbeSheet({{"R1", "Plausibilität", "o"}, {"R2", "Diagnose", "x"}}));
    TfrmNamedProbe t(QStringLiteral("A3 Maßnahmen"));
    t.ImportTable(&t);
    t.ScanAndCheckTable(&t);
    EXPECT_FALSE(t.GetGridChanged());
    EXPECT_EQ(t.GetCell(1, 2), QStringLiteral("Diagnose"));

    t.SetCell(1, 2, QStringLiteral("Diagnose des Schützes K2"));
    t.MyGridSuppressRow(1);
    t.ExportTable(&t);
    // Grid row 2 is written to sheet row 4, and sheet row 0 holds the table's title.
    EXPECT_EQ(SheetCell(QStringLiteral("A3 Maßnahmen"), 4, 1), QStringLiteral("Diagnose des Schützes K2"));
    EXPECT_EQ(SheetCell(QStringLiteral("A3 Maßnahmen"), 0, 0), QStringLiteral("Maßnahmen gegen Fehler im Anwenderprogramm"));
    // The sheet shows every row; the window keeps what it hid.
    gProject().Workbook().SetActiveSheetByName("A3 Maßnahmen");
    for (const TXlsRow &row : gProject().Workbook().ReadActiveSheet().Rows)
        EXPECT_FALSE(row.Hidden) << row.Row;
    EXPECT_TRUE(t.Grid().IsSuppressedRow(0));
    EXPECT_TRUE(t.Grid().IsSuppressedRow(1));
    EXPECT_TRUE(t.MyGridIsSuppressedRow(1));
}

// A filter on column 1 for "a" is made active, then exported. The filter is cleared and switched
// off, and the second data row "b" still reaches sheet row 4.
TEST_F(TableWorkbook, ExportSwitchesAnActiveFilterOffForGood)
{
    WriteSheet(QStringLiteral("A3 Maßnahmen"), gProbeSheet({{"R1", "a"}, {"R2", "b"}}));
    TfrmNamedProbe t(QStringLiteral("A3 Maßnahmen"));
    t.ImportTable(&t);
    t.ScanAndCheckTable(&t);
    TGridFilterCondition only;
    only.FColumn = 1;
    only.FCondition = QStringLiteral("a");
    t.Grid().Filter().push_back(only);
    t.Grid().SetFilterActive(true);
    t.ExportTable(&t);
    EXPECT_FALSE(t.Grid().FilterActive());
    EXPECT_TRUE(t.Grid().Filter().empty());
    EXPECT_EQ(SheetCell(QStringLiteral("A3 Maßnahmen"), 4, 1), QStringLiteral("b"));
}

// No sheet is written, so the import must fail with message 35 of base 50000, naming the file and
// the sheet.
TEST_F(TableWorkbook, MissingWorksheetIsUnrecoverable)
{
    TfrmNamedProbe t(QStringLiteral("A3 Maßnahmen"));
    EXPECT_EQ(FatalMessage([&] { t.ImportTable(&t); }),
              gLoadMessage(35, 50000, {QStringLiteral("/projekte/Presse.xlsx"), QStringLiteral("A3 Maßnahmen")}));
}

// Trimming " Tür " gives "Tür" and "\r\nK1\r\n" gives "K1", and blank cells add nothing, while the
// inner "\n" of "x\ny" is kept. The stream is the UTF-16 code units of "TürK1x\ny" with no
// separator, expected.size() * 2 bytes.
TEST_F(TableWorkbook, ContentStreamIgnoresBlanksAndOuterLineBreaks)
{
    TfrmProbeTable a, b;
    a.SetSheet({{" Tür ", "", "   "}, {"\r\nK1\r\n", "x\ny"}});
    b.SetSheet({{"Tür", "\r\n", ""}, {"K1", "x\ny"}});
    QByteArray sa, sb;
    a.ExportTableToStream(&a, sa);
    b.ExportTableToStream(&b, sb);
    EXPECT_EQ(sa, sb);
    const QString expected = QStringLiteral("TürK1x\ny");
    EXPECT_EQ(sa, QByteArray(reinterpret_cast<const char *>(expected.utf16()), expected.size() * 2));
}

// The unprotected Person sheet is fatal and closes the project, so the file name and sheets are
// written again before protecting it. The second check then passes, and the active sheet stays on
// the last one written.
TEST_F(TableWorkbook, PersonsSheetMustBeProtected)
{
    WriteSheet(QStringLiteral("Person"), gProbeSheet({{"R1", "Weber"}}));
    WriteSheet(QStringLiteral("A3 Maßnahmen"), gProbeSheet({{"R1", "a"}}));
    TfrmNamedProbe t(QStringLiteral("Person"));
    EXPECT_EQ(FatalMessage([&] { t.CheckWorksheetProtection(QStringLiteral("Person")); }),
              gLoadMessage(65, 50000, {QStringLiteral("Person")}));
    EXPECT_FALSE(gSheetProtectionPassword().isEmpty());
    // The project was closed; open it again.
    gProject().State().ProjectFileName = QStringLiteral("/projekte/Presse.xlsx");
    WriteSheet(QStringLiteral("Person"), gProbeSheet({{"R1", "Weber"}}));
    WriteSheet(QStringLiteral("A3 Maßnahmen"), gProbeSheet({{"R1", "a"}}));
    t.SetWorksheetProtection(QStringLiteral("Person"));
    t.CheckWorksheetProtection(QStringLiteral("Person")); // no box: protected now
    // The active sheet is kept.
    EXPECT_EQ(gProject().Workbook().ActiveSheetByName(), "A3 Maßnahmen");
}

// With an installation lacking its settings file, SetWorksheetProtection throws EKVError and the
// sheet stays unprotected.
TEST_F(TableWorkbook, NoSheetIsProtectedWithoutAPassword)
{
    WriteSheet(QStringLiteral("Person"), gProbeSheet({{"R1", "Weber"}}));
    TfrmNamedProbe t(QStringLiteral("Person"));
    TTempProgram broken; // an installation without its settings file
    EXPECT_THROW(t.SetWorksheetProtection(QStringLiteral("Person")), EKVError);
    gProject().Workbook().SetActiveSheetByName("Person");
    EXPECT_FALSE(gProject().Workbook().IsSheetProtected());
}

TEST_F(TableWorkbook, VersionCheckClassifiesTheWorkbook)
{
    struct {
        QString Version;
        int Warning; // catalog string of the warning, 0 for none
        bool Update;
    } cases[] = {
        {gProgramFormatVersion(), 0, false},
        {QStringLiteral("1.4.4.18"), 28, true},
        {QStringLiteral("9.9.9.9"), 26, false},
    };
    for (const auto &c : cases) {
        WriteSheet(QStringLiteral("Projekt"), ProjectSheet(c.Version));
        TfrmNamedProbe project(QStringLiteral("Projekt"), true);
        project.ImportTable(&project);
        // A fresh dialog script per case, so Shown counts only this case's boxes.
        TScriptedDialogs dialogs;
        if (c.Warning)
            dialogs.Answer(mrOk);
        project.CheckWorkbookVersion(&project);
        EXPECT_EQ(gProject().State().UpdateWhileLoading, c.Update) << c.Version.toStdString();
        EXPECT_EQ(gProject().State().WorkbookVersionIsOwn, c.Warning == 0);
        if (c.Warning) {
            ASSERT_EQ(dialogs.Shown().size(), 1);
            EXPECT_EQ(dialogs.Shown()[0].Type, mtWarning);
            EXPECT_EQ(dialogs.Shown()[0].Text,
                      gLoadMessage(c.Warning, 51000, {QStringLiteral("/projekte/Presse.xlsx"), c.Version, gProgramFormatVersion()}));
        }
    }
    // An empty version is unrecoverable with message 27 of base 51000.
    WriteSheet(QStringLiteral("Projekt"), ProjectSheet(QString()));
    TfrmNamedProbe empty(QStringLiteral("Projekt"), true);
    empty.ImportTable(&empty);
    EXPECT_EQ(FatalMessage([&] { empty.CheckWorkbookVersion(&empty); }),
              gLoadMessage(27, 51000, {QStringLiteral("/projekte/Presse.xlsx")}));
}

TEST_F(TableWorkbook, OlderProjectSheetGetsTheLanguageRowBelowItsTitle)
{
    WriteSheet(QStringLiteral("Projekt"), ProjectSheet(QStringLiteral("1.2.3.12")));
    TfrmNamedProbe project(QStringLiteral("Projekt"), true);
    project.FCharRow = {QStringLiteral("P")};
    project.ImportTable(&project);
    TScriptedDialogs dialogs;
    dialogs.Answer(mrOk); // 51028
    project.CheckWorkbookVersion(&project);
    EXPECT_TRUE(project.UpdateTable(&project));
    // Steps 30-32: "P0" right below the title row, with label and language.
    EXPECT_EQ(project.SheetRow(3), (QStringList{"P0", "Projektdateisprache:", "DE"}));
    EXPECT_EQ(project.SheetRow(4), (QStringList{"P1", "Projekt:", "Presse 4"}));
    EXPECT_TRUE(gProject().State().TablesUpdatedWhileLoading);
}

TEST_F(TableWorkbook, EveryTableOfAnOlderWorkbookIsMarkedChangedAndTheVersionRewritten)
{
    WriteSheet(QStringLiteral("Projekt"), ProjectSheet(QStringLiteral("1.4.4.18")));
    WriteSheet(QStringLiteral("A3 Maßnahmen"), gProbeSheet({{"R1", "a"}}));
    TfrmNamedProbe project(QStringLiteral("Projekt"), true);
    project.FCharRow = {QStringLiteral("P")};
    // Each entry names a header and points at the table's column-index field that it fills.
    project.FColumnArr = {{QStringLiteral("_Nr"), &project.FColNr, true},
                          {QStringLiteral("_Bezeichnung"), &project.FColName, true},
                          {QStringLiteral("_Text"), &project.FColComment, false}};
    project.FHasLock = project.FHasVeri = false;
    // The project sheet is the table of the project's first page.
    TQELAdvTabSheet page(QStringLiteral("tbsProject"), QStringLiteral("Projekt"));
    gProject().SetPages({&page});
    page.SetOperatorWindow(&project);
    project.ImportTable(&project);
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        project.CheckWorkbookVersion(&project);
    }
    project.ScanAndCheckTable(&project);
    // The changed flag is reset here, so the check below shows that importing the second table
    // marked the project table again.
    project.ResetGridChanged();

    TfrmNamedProbe measures(QStringLiteral("A3 Maßnahmen"));
    measures.ImportTable(&measures);
    EXPECT_TRUE(measures.GetGridChanged()); // no step for 1.4.4.18, still changed
    EXPECT_TRUE(project.GetGridChanged());
    EXPECT_EQ(project.SheetRow(4).value(2), gProgramFormatVersion());
    // Detaches the window from the page before the locals go out of scope.
    page.SetOperatorWindow(nullptr);
}

TEST_F(TableWorkbook, UpdateStepsOfOneSheetInOrder)
{
    // The matrix of version 0.8.0.4 switches ON to OFF after an SF cell and
    // before a TF cell.
    gProject().State().WorkbookVersion = QStringLiteral("0.8.0.4");
    // The version and update flag are set directly, so UpdateTable runs without a version check.
    gProject().State().UpdateWhileLoading = true;
    TfrmNamedProbe matrix(QStringLiteral("B4 Matrix C+E"));
    matrix.FCharRow = {QStringLiteral("C")};
    matrix.SetSheet({{"€€€€", "", "", "", ""},
                     {"_Nr", "_SF-Nr", "_Prio", "O1", "O2"},
                     {"ON", "SF1", "ON\nx", "TF2", "ON"},
                     {"C2", "SF2", "NOP", "ONLY", ""},
                     {"$$$$", "", "", "", ""}});
    EXPECT_TRUE(matrix.UpdateTable(&matrix));
    // "ON\nx" under _Prio becomes "OFF\nx" and its cell (column 2, row 2) is coloured; "ON" after
    // "TF2" in column 4 stays and keeps no colour. "ONLY" becomes "OFFLY".
    EXPECT_EQ(matrix.SheetRow(2), (QStringList{"ON", "SF1", "OFF\nx", "TF2", "ON"}));
    EXPECT_EQ(matrix.SheetRow(3), (QStringList{"C2", "SF2", "NOP", "OFFLY", ""}));
    EXPECT_EQ(matrix.Grid().Colors(2, 2), gRGB(255, 208, 208));
    EXPECT_EQ(matrix.Grid().Colors(4, 2), clNone);

    // Version 0.7.2.3 of the same sheet: a missing column stops the update.
    gProject().State().WorkbookVersion = QStringLiteral("0.7.2.3");
    TfrmNamedProbe old(QStringLiteral("B4 Matrix C+E"));
    old.SetSheet({{"€€€€", ""}, {"_Nr", "_SF_(Prio)"}, {"$$$$", ""}});
    EXPECT_EQ(FatalMessage([&] { old.UpdateTable(&old); }),
              gLoadMessage(30, 51000, {QStringLiteral("/projekte/Presse.xlsx"), QStringLiteral("0.7.2.3"),
                                       gProgramFormatVersion(), QStringLiteral("B4 Matrix C+E"),
                                       QStringLiteral("_SFK"), QStringLiteral("_Prio"), 16}));
}

TEST_F(TableWorkbook, SplitAndRenameSteps)
{
    gProject().State().WorkbookVersion = QStringLiteral("0.7.2.3");
    gProject().State().UpdateWhileLoading = true;
    TfrmNamedProbe matrix(QStringLiteral("B4 Matrix C+E"));
    matrix.FCharRow = {QStringLiteral("C")};
    matrix.SetSheet({{"€€€€", "", ""},
                     {"_Nr", "_SF_(Prio)", "_SFK"},
                     {"C1", "SF3 (2)", "k"},
                     {"C2", "TF1 (1)", ""},
                     {"$$$$", "", ""}});
    EXPECT_TRUE(matrix.UpdateTable(&matrix));
    // Step 16 inserts "_Prio" right of "_SFK", 17 renames, 18 splits; then the
    // 0.8.0.4 step switches nothing here.
    EXPECT_EQ(matrix.SheetRow(1), (QStringList{"_Nr", "_SF-Nr", "_SFK", "_Prio"}));
    // "SF3 (2)" is split into "SF3" and "2"; "TF1 (1)" is left as it is with an empty priority.
    // The new _Prio header (column 3, row 1) is yellow.
    EXPECT_EQ(matrix.SheetRow(2), (QStringList{"C1", "SF3", "k", "2"}));
    EXPECT_EQ(matrix.SheetRow(3), (QStringList{"C2", "TF1 (1)", "", ""}));
    EXPECT_EQ(matrix.Grid().Colors(3, 1), clYellow);
}

// Only the first sheet's exact name counts: "Projekt" gives 10000, "Project" 20000, and anything
// else, including lowercase "projekt", gives -1.
TEST(ProjectLanguage, FirstSheetDecides)
{
    struct {
        const char *First;
        int Offset;
    } cases[] = {{"Projekt", 10000}, {"Project", 20000}, {"Sheet1", -1}, {"projekt", -1}};
    for (const auto &c : cases) {
        TXlsFile book(c.First);
        book.AddSheet("A1 Sicherheitsfunktionen");
        EXPECT_EQ(gProjectLanguageOffsetOf(book), c.Offset) << c.First;
    }
}

// Rows are grouped, collapsed and suppressed, then the sheet is renamed away. The export fails
// with message 35, and the suppressed rows and node state must be as before the export.
TEST_F(TableWorkbook, FailedExportKeepsTheViewAndClosesTheProject)
{
    WriteSheet(QStringLiteral("A3 Maßnahmen"), gProbeSheet({{"R1", "a"}, {"R2", "b"}, {"R3", "c"}}));
    TfrmNamedProbe t(QStringLiteral("A3 Maßnahmen"));
    t.ImportTable(&t);
    t.ScanAndCheckTable(&t);
    t.MyGridAddNode(1, 2);
    t.Grid().ContractNode(t.RealRow(1));
    t.MyGridSuppressRow(3);
    const std::vector<int> suppressed = t.Grid().SuppressedRows();
    gProject().Workbook().SetActiveSheetByName("A3 Maßnahmen");
    gProject().Workbook().RenameActiveSheet("A3 umbenannt"); // the table's sheet is gone
    EXPECT_EQ(FatalMessage([&] { t.ExportTable(&t); }),
              gLoadMessage(35, 50000, {QStringLiteral("/projekte/Presse.xlsx"), QStringLiteral("A3 Maßnahmen")}));
    EXPECT_EQ(t.Grid().SuppressedRows(), suppressed);
    EXPECT_TRUE(t.Grid().GetNodeState(t.RealRow(1)));
}
