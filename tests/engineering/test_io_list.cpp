// The IO list opened from the template: its sections, protected rows,
// editing rules, the signal lists other tables read, the window and the
// saved list.
#include "IOListTestSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "platform/grid/TKVGridView.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableWindowFactory.h"
#include "src/tables/KVTableWindows.h"
#include "tests/support/KVPython.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/support/KVTestEnv.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using kvio::TIOListFixture;
using kvio::TSignalRow;

namespace {

// The first block checks the four template rows as they come. The later SetRows calls rebuild the
// rows; the seventh value of a signal row is the matrix column, where "-" takes the signal out of
// the matrix.
TEST(IOList, TemplateOpensWithTwoSectionsAndProtectsHeadingsAndTheLastSignals)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    // Template: "Eingänge", I1, "Ausgänge", O1.
    EXPECT_EQ(t.FRowFirstIN, 1);
    EXPECT_EQ(t.FRowLastIN, 2);
    EXPECT_EQ(t.FRowFirstOUT, 3);
    EXPECT_EQ(t.FRowLastOUT, 4);
    EXPECT_EQ(t.WorksheetName(), QStringLiteral("A2.4 IO list"));
    for (int r = 1; r <= 4; ++r)
        EXPECT_TRUE(t.IsProtectedRow(r)) << r;

    // A second input in the matrix frees both inputs; the headings stay.
    f.SetRows({{"", "Eingänge"}, {"I1", "Not-Halt", "S1"}, {"I2", "Tür", "S2"}, {"", "Ausgänge"},
               {"O1", "Schütz", "K1"}});
    EXPECT_TRUE(t.IsProtectedRow(1));
    EXPECT_FALSE(t.IsProtectedRow(2));
    EXPECT_FALSE(t.IsProtectedRow(3));
    // Row 4 is the output heading and row 5 is O1, the only and therefore the last output.
    EXPECT_TRUE(t.IsProtectedRow(4));
    EXPECT_TRUE(t.IsProtectedRow(5));
    // Out of the matrix, I2 no longer counts: I1 is the last one again.
    f.SetRows({{"", "Eingänge"}, {"I1", "Not-Halt", "S1"}, {"I2", "Tür", "S2", "", "", "", "-"}, {"", "Ausgänge"},
               {"O1", "Schütz", "K1"}});
    EXPECT_TRUE(t.IsProtectedRow(2));
    EXPECT_TRUE(t.IsProtectedRow(3));
    // A heading row that carries an identifier is not protected as heading.
    f.SetRows({{"#Note", "Eingänge"}, {"I1", "a", "S1"}, {"I2", "b", "S2"}, {"O1", "c", "K1"}, {"O2", "d", "K2"}});
    EXPECT_FALSE(t.IsProtectedRow(1));
    EXPECT_FALSE(t.IsProtectedRow(3)); // I2 sits right above O1 and has an identifier
}

// With "EN", the title row shows the English titles and the input list opens with the English
// heading text. The section rows are the same as in the German template.
TEST(IOList, EnglishTemplateOpensWithItsOwnTitles)
{
    TIOListFixture f(nullptr, QStringLiteral("EN"));
    TfrmIOList &t = f.Table();
    EXPECT_EQ(t.GetCell(t.FColSymbol, t.FRowTitle).trimmed(), QStringLiteral("_Symbol"));
    EXPECT_EQ(t.GetCell(t.FColDataType, t.FRowTitle).trimmed(), QStringLiteral("_Data_Type"));
    EXPECT_EQ(t.FColModule, 5);
    EXPECT_EQ(t.FColActiveInCEMatrix, 6);
    EXPECT_EQ(t.FRowLastIN, 2);
    EXPECT_EQ(t.FRowFirstOUT, 3);
    QStringList inputs;
    t.GetInputSignals(inputs);
    EXPECT_EQ(inputs.value(0), QStringLiteral("(* Input signals *)"));
}

// The rows are Kopf, the input heading, I1 and O1. The change notice is sent as a one-cell
// rectangle in real grid coordinates, which is the form the grid uses.
TEST(IOList, AnIdentifierTypedIntoAFreeRowMovesTheSections)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"", "Kopf"}, {"", "Eingänge"}, {"I1", "a", "S1"}, {"O1", "c", "K1"}});
    EXPECT_TRUE(t.IsProtectedRow(2));
    EXPECT_FALSE(t.IsProtectedRow(1));
    t.SetCell(t.FColNr, 1, "I2");
    t.GridCellsChanged({t.RealCol(t.FColNr), t.RealRow(1), t.RealCol(t.FColNr), t.RealRow(1)});
    EXPECT_FALSE(t.IsProtectedRow(2)); // no longer right above the first input
    // Row 1 now opens the inputs, so they span rows 1 to 3 and include the heading row.
    EXPECT_EQ(t.FRowFirstIN, 1);
    EXPECT_EQ(t.FRowLastIN, 3);
}

// Each case fills rows from 1 with the number, "n" plus the number and "s" plus the number, and
// expects the section bounds, where 0 marks an empty section. Case one: the blank row 1 belongs to
// the inputs, and the blank row 4 opens the outputs. Case four: the outputs start after the last
// input, so O1 in row 2 lies inside the input section.
TEST(IOList, SectionsFollowTheRows)
{
    struct TCase {
        std::vector<QString> Nrs;
        int FirstIn, LastIn, FirstOut, LastOut;
    };
    const TCase cases[] = {
        {{"", "I1", "I2", "", "O1"}, 1, 3, 4, 5},
        {{"O1", "O2"}, 0, 0, 1, 2},        // no input: the outputs start at the first data row
        {{"I1", "#Kommentar"}, 1, 1, 0, 0}, // no output row: the output section is empty
        {{"I1", "O1", "I2", "O2"}, 1, 3, 4, 4},
    };
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    for (const TCase &c : cases) {
        std::vector<TSignalRow> rows;
        for (const QString &nr : c.Nrs)
            rows.push_back({nr, "n" + nr, "s" + nr});
        f.SetRows(rows);
        // The trace is the case's row count: 5, 2, 2 and 4, so the second and third cases print
        // the same trace.
        SCOPED_TRACE(c.Nrs.size());
        EXPECT_EQ(t.FRowFirstIN, c.FirstIn);
        EXPECT_EQ(t.FRowLastIN, c.LastIn);
        EXPECT_EQ(t.FRowFirstOUT, c.FirstOut);
        EXPECT_EQ(t.FRowLastOUT, c.LastOut);
    }
}

TEST(IOList, SignalListsForTheLogicEditorAndTheMatrix)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    // The cells are, in order: number, name, symbol, address, data type, module, matrix, active
    // and lock.
    f.SetRows({{"", "Eingänge"},
               {"I1", "Not-Halt", "S1", "%I0.0", "BOOL"},
               {"I2", "Tür", "S2", "%I0.1", "BOOL", "", "-"},            // not in the matrix
               {"I3", "Lichtgitter", "S3", "", "BOOL", "M1\r\n M2 \r\n"}, // modules instead of address
               {"I4", "alt", "S4", "%I0.4", "BOOL", "", "", "-"},          // inactive
               {"I5: Reserve", "frei", "S5"},
               {"", "Ausgänge"},
               {"O1", "Schütz", " K1 ", "%Q0.0", "BOOL", "-"}});
    QStringList inputs, outputs;
    t.GetInputSignals(inputs);
    t.GetOutputSignals(outputs);
    // Each signal is listed as its number in (* *) brackets followed by the symbol. "I5: Reserve"
    // is shortened to "I5", and only the inactive I4 is left out.
    EXPECT_EQ(inputs, QStringList({gLoadProjectText(4003), "(*I1*) S1", "(*I2*) S2", "(*I3*) S3", "(*I5*) S5"}));
    EXPECT_EQ(outputs, QStringList({gLoadProjectText(4004), "(*O1*) K1"}));

    QStringList ids, texts;
    // GetIO also drops I2, which is out of the matrix. The module cell of I3 is trimmed line by
    // line and joined with ", " in place of the address, so "M1\r\n M2 \r\n" becomes "M1, M2".
    t.GetIO("I", ids, texts);
    EXPECT_EQ(ids, QStringList({"I1", "I3", "I5"}));
    EXPECT_EQ(texts, QStringList({"S1 [%I0.0]", "S3 [M1, M2]", "S5"}));
    t.GetIO("O", ids, texts);
    EXPECT_EQ(ids, QStringList({"O1"}));
    EXPECT_EQ(texts, QStringList({"K1 [%Q0.0]"})); // a blocked module cell shows nothing

    // I2 is out of the matrix but is still found by name, while an unknown number gets message
    // 5200.
    EXPECT_EQ(t.GetIOName("I2"), QStringLiteral("Tür"));
    EXPECT_EQ(t.GetIOName("I9"), gLoadMessage(5200, 30000));
    QString name, address, symbol;
    t.GetIOInfo("I3", name, address, symbol);
    EXPECT_EQ(name + "|" + address + "|" + symbol, QStringLiteral("Lichtgitter|M1, M2|S3"));
    t.GetIOInfo("O7", name, address, symbol);
    EXPECT_EQ(name + "|" + address + "|" + symbol,
              gLoadMessage(5201, 30000) + "||" + gLoadMessage(5202, 30000));
    // On failure, GetSymbol returns false and puts the message text into symbol: 5215 for the
    // inactive I4 and 5214 for the unknown I8.
    EXPECT_TRUE(t.GetSymbol("O1", symbol));
    EXPECT_EQ(symbol, QStringLiteral("K1"));
    EXPECT_FALSE(t.GetSymbol("I4", symbol));
    EXPECT_EQ(symbol, gLoadMessage(5215, 30000, {"I4"}));
    EXPECT_FALSE(t.GetSymbol("I8", symbol));
    EXPECT_EQ(symbol, gLoadMessage(5214, 30000, {"I8"}));

    // The module symbols include every input, including the inactive one and the one out of the
    // matrix.
    QStringList symbols;
    t.GetModuleSignalSymbols(msInput, symbols);
    EXPECT_EQ(symbols, QStringList({"S1", "S2", "S3", "S4", "S5"}));

    // Two signals that look the same to the matrix are refused.
    f.SetRows({{"I1", "a", "S1", "%I0.0"}, {"I2", "b", "S1", "%I0.0"}, {"O1", "c", "K1"}});
    EXPECT_THROW(t.GetIO("I", ids, texts), EKVError);
}

TEST(IOList, EditingRules)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    // Row 2 is I1 and row 3 is I2, which is locked by its ninth cell.
    f.SetRows({{"", "Eingänge"}, {"I1", "a", "S1"}, {"I2", "b", "S2", "", "", "", "", "", "x"}, {"O1", "c", "K1"}});
    // The type starts at eedNone, so a call that sets nothing reads as "no editor".
    auto editor = [&](int aCol, int aRow) {
        TGridEditorType type = eedNone;
        t.GridGetEditorType(t.RealCol(aCol), t.RealRow(aRow), type);
        return type;
    };
    for (int col : {t.FColName, t.FColSymbol, t.FColAddress, t.FColDataType})
        EXPECT_EQ(editor(col, 2), eedNormal) << col;
    EXPECT_EQ(editor(t.FColModule, 2), eedNone);
    EXPECT_EQ(editor(t.FColSymbol, 3), eedNone); // locked
    f.Login(4);                                  // no right 7
    EXPECT_EQ(editor(t.FColSymbol, 2), eedNone);

    // Pastes and the bulk cell commands leave the Module cell alone.
    QString value = "M9";
    bool allow = true;
    t.GridClipboardBeforePasteCell(t.FColModule, 2, value, allow);
    EXPECT_FALSE(allow);
    // The direct writes and bulk commands below run under role 1.
    f.Login(1);
    t.SetCell(t.FColModule, 2, QStringLiteral("M1"));
    // min and max give the range whichever side of Name the Module column lies on, so both bulk
    // commands always cover Module.
    const int left = std::min(t.FColName, t.FColModule), right = std::max(t.FColName, t.FColModule);
    t.DoSetCells(2, 2, left, right, QStringLiteral("neu"), evSilent);
    EXPECT_EQ(t.GetCell(t.FColName, 2), QStringLiteral("neu"));
    EXPECT_EQ(t.GetCell(t.FColModule, 2), QStringLiteral("M1"));
    t.DoClearCells(2, 2, left, right, evSilent);
    EXPECT_EQ(t.GetCell(t.FColName, 2), QString());
    EXPECT_EQ(t.GetCell(t.FColModule, 2), QStringLiteral("M1"));

    // "Zelle(n) setzen auf ..." and "Zelle(n) Text ersetzen ..." are off
    // while the selection covers the Module column.
    auto bulkEnabled = [&](int aLeft, int aRight) {
        t.MyGridSelectCells(aLeft, 2, aRight, 2);
        t.FGridCoord = {t.RealCol(aLeft), t.RealRow(2)};
        for (const char *name : {"actSetCell", "actReplaceCell"})
            t.Action(name)->setEnabled(true);
        t.RefreshActions();
        return t.Action("actSetCell")->isEnabled() || t.Action("actReplaceCell")->isEnabled();
    };
    EXPECT_FALSE(bulkEnabled(t.FColName, t.FColActive));
    EXPECT_FALSE(bulkEnabled(t.FColModule, t.FColModule));
    // Name to DataType stops before Module, so this selection keeps the actions enabled.
    EXPECT_TRUE(bulkEnabled(t.FColName, t.FColDataType));
}

TEST(IOList, DoubleClickSwitchesASignalInAndOutOfTheMatrix)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"I1", "a", "S1"}, {"I2", "b", "S2", "", "", "", "", "", "x"}, {"O1", "c", "K1"}});
    int flagged = 0;
    TFormKALVORATableAbs::gOnActiveColumnChanged = [&](TFormKALVORATableAbs *) { ++flagged; };
    // The double click goes to the real coordinates of the matrix column in the given row.
    auto dblClick = [&](int aRow) { t.GridDblClickCell(t.RealCol(t.FColActiveInCEMatrix), t.RealRow(aRow)); };

    // The first click takes I1 out of the matrix, shown as "-" on silver. The second click puts it
    // back with project text 4001 on lime, and each toggle fires the hook once.
    dblClick(1);
    EXPECT_EQ(f.Cell(t.FColActiveInCEMatrix, 1), QStringLiteral("-"));
    EXPECT_EQ(t.GetCellColor(t.FColActiveInCEMatrix, 1), clSilver);
    dblClick(1);
    EXPECT_EQ(f.Cell(t.FColActiveInCEMatrix, 1), gLoadProjectText(4001));
    EXPECT_EQ(t.GetCellColor(t.FColActiveInCEMatrix, 1), clLime);
    EXPECT_EQ(flagged, 2);
    EXPECT_TRUE(t.GetGridChanged());

    dblClick(2); // locked: nothing
    EXPECT_EQ(f.Cell(t.FColActiveInCEMatrix, 2), gLoadProjectText(4001));

    f.Login(4); // without right 5: message 7400, nothing changes
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        dblClick(1);
        ASSERT_EQ(dialogs.Shown().size(), 1);
        // Only the first ten characters are compared, so the filled-in arguments do not affect the
        // result.
        EXPECT_EQ(dialogs.Shown()[0].Text.left(10), gLoadMessage(7400, 30000, {"", "", ""}).left(10));
    }
    EXPECT_EQ(f.Cell(t.FColActiveInCEMatrix, 1), gLoadProjectText(4001));
    EXPECT_EQ(flagged, 2);
}

TEST(IOList, LongSymbolIsWarnedAndKept)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"I1", "a", "S1"}, {"O1", "c", "K1"}});
    // With a limit of 5, "Start1" has six characters and is one over the limit.
    gKVIniMgr().SetMaxLengthOfIOSymbol(5);
    int flagged = 0;
    TFormKALVORATableAbs::gOnActiveColumnChanged = [&](TFormKALVORATableAbs *) { ++flagged; };
    // Writes the cell and then sends the grid's change notice for that single cell in real
    // coordinates.
    auto change = [&](int aCol, int aRow, const QString &aText) {
        t.SetCell(aCol, aRow, aText);
        const int c = t.RealCol(aCol), r = t.RealRow(aRow);
        t.GridCellsChanged({c, r, c, r});
    };
    {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrOk);
        change(t.FColSymbol, 1, "Start1");
        // The warning names the text and the limit, and the value stays in the cell after OK.
        EXPECT_EQ(dialogs.OnlyText(), gLoadMessage(5213, 30000, {"Start1", 5}));
        EXPECT_EQ(dialogs.Shown()[0].Type, mtWarning);
    }
    EXPECT_EQ(f.Cell(t.FColSymbol, 1), QStringLiteral("Start1"));
    {
        // none has no answers scripted, because neither change below should show a dialog.
        TScriptedDialogs none;
        change(t.FColSymbol, 1, "Start"); // five is allowed
        change(t.FColDataType, 1, "WORD"); // not a column the matrix shows
    }
    EXPECT_EQ(flagged, 2); // both symbol changes, not the data type
}

TEST(IOList, ShownWindowHasItsToolsAndTheSymbolNotice)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"", "Eingänge"}, {"I1", "Not-Halt", "S_NotHalt", "%I0.0", "BOOL", "M1\r\nM2"},
               {"I2", "Schutztür", "S_Tuer", "%I0.1", "BOOL", "-", "-"}, {"", "Ausgänge"},
               {"O1", "Hauptschütz", "K_Haupt", "%Q0.0", "BOOL"}});
    // The page and the host are both resized and the host is shown, so that the grid lays out real
    // cell rectangles; the title assertion checks that this happened.
    f.Host().resize(1100, 420);
    t.parentWidget()->resize(1100, 420);
    f.Host().show();
    const QRect title = t.GridView()->CellRect(t.RealCol(t.FColSymbol), t.RealRow(t.FRowTitle));
    ASSERT_FALSE(title.isEmpty());
    ASSERT_TRUE(t.imgSymbolNotice->isVisible());
    // The notice icon sits 62 pixels right and 4 pixels down from the top-left of the _Symbol
    // title cell.
    EXPECT_EQ(t.imgSymbolNotice->pos(), title.topLeft() + QPoint(62, 4));
    EXPECT_EQ(t.imgSymbolNotice->size(), QSize(16, 16));
    EXPECT_TRUE(t.imgSymbolNotice->toolTip().startsWith("Hinweis: Die Spalte _Symbol"));

    const QFontMetrics fm(t.btnSaveIOList->font());
    // Each button is 24 pixels wider than its caption's advance in the button font.
    EXPECT_EQ(t.btnSaveIOList->width(), fm.horizontalAdvance("I/O-Liste speichern") + 24);
    EXPECT_EQ(t.btnIOListFormalChecks->width(), fm.horizontalAdvance("Formale Checks") + 24);
    EXPECT_GE(t.btnSaveIOList->height(), fm.height() + 8);
    // geometry().right() is left + width - 1, so subtracting one more gives the gap. For example,
    // Checks at x 0 with width 100 has right 99, and Save at 110 gives 110 - 99 - 1 = 10.
    EXPECT_EQ(t.btnSaveIOList->x() - t.btnIOListFormalChecks->geometry().right() - 1, 10);
    // The Name cell of the first data row is selected.
    EXPECT_EQ(t.Grid().RealCol(), t.RealCol(t.FColName));
    EXPECT_EQ(t.Grid().RealRow(), t.RealRow(t.FRowFirstX));
    // Coming back to the window keeps the user's place.
    t.MyGridGotoCell(t.FColSymbol, 5);
    f.Host().hide();
    f.Host().show();
    EXPECT_EQ(t.Grid().RealRow(), t.RealRow(5));

    const QImage shot = t.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The screenshot goes to the test binary directory for inspection; the test only asserts that
    // the grab is not null.
    shot.save(QStringLiteral(KV_TEST_BINARY_DIR "io_list_window.png"));
}

TEST(IOList, SavedListHoldsTheVisibleRowsInASheetOfItsOwn)
{
    if (!kvtest::HaveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl missing";
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"", "Eingänge"}, {"I1", "Not-Halt", "S1", "%I0.0", "BOOL", "M1\r\nM2"},
               {"I2", "versteckt", "S2"}, {"", "Ausgänge"}, {"O1", "Schütz", "K1", "%Q0.0", "BOOL"}});
    // Suppresses row 3, which is I2, so the export is expected to leave it out.
    t.SuppressRows(3, 3);
    QTemporaryDir dir;
    QString asked = dir.filePath("liste");
    // The name asked for has no extension, and the file is expected at liste.xlsx.
    t.FAskSaveFileName = [&] { return asked; };
    t.btnSaveIOListClick();
    const QString file = dir.filePath("liste.xlsx");
    ASSERT_TRUE(QFile::exists(file));

    // The script prints the sheet names joined by '|' and then every row of the active sheet, cut
    // to six values, with None as empty and CR LF as '/'. That is how "M1\r\nM2" becomes "M1/M2".
    const QByteArray out = kvtest::RunPythonWithOpenpyxl(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "print('|'.join(wb.sheetnames))\n"
        "for row in wb.active.iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else str(v).replace('\\r\\n', '/') for v in row[:6]))\n",
        {file});
    const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 6);
    // The first line is the sheet list, and it holds one sheet named by message 5211.
    EXPECT_EQ(lines[0], gLoadMessage(5211, 30000));
    // The intro above the table is not visible: the title row comes first.
    EXPECT_EQ(lines[1], "_Nr|_Bezeichnung|_Symbol|_Adresse|_Datentyp|_Modul");
    EXPECT_EQ(lines[2], "|Eingänge||||");
    EXPECT_EQ(lines[3], "I1|Not-Halt|S1|%I0.0|BOOL|M1/M2");
    EXPECT_EQ(lines[4], "|Ausgänge||||"); // I2 was suppressed
    EXPECT_EQ(lines[5], "O1|Schütz|K1|%Q0.0|BOOL|");
    EXPECT_FALSE(QString::fromUtf8(out).contains("versteckt"));
}

TEST(IOList, IsRegisteredAsTableWindow)
{
    // Registration has to happen before the factory can create a window by its class name; the
    // cast confirms the created type.
    gRegisterTableWindows();
    ASSERT_TRUE(gHasTableWindow("TfrmIOList"));
    TInstalledProgram program;
    QWidget host;
    auto *page = new TQELAdvTabSheet("iolist", "A2.4", &host);
    // window is declared after host, so it is destroyed first, while its page still exists.
    std::unique_ptr<TfrmMasterTable> window(gCreateTableWindow("TfrmIOList", nullptr, page, page));
    EXPECT_NE(dynamic_cast<TfrmIOList *>(window.get()), nullptr);
}

} // namespace

// The export's folder may be shared: a link planted under the temporary
// name of the old export (".kvtmp") or under the chosen name itself is
// replaced, never written through; the file it points at stays as it was.
TEST(IOList, SavingTheListNeverWritesThroughAPlantedLink)
{
    TIOListFixture f;
    TfrmIOList &t = f.Table();
    f.SetRows({{"I1", "Not-Halt", "S1", "%I0.0", "BOOL", "", "", "", ""}});
    // Each round uses fresh temporary folders: one for the export and one for the outside file the
    // link points at.
    for (const char *planted : {"liste.xlsx.kvtmp", "liste.xlsx"}) {
        SCOPED_TRACE(planted);
        QTemporaryDir dir, outside;
        const QString secret = outside.filePath("private.txt");
        {
            QFile file(secret);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("private");
        }
        // The link is planted before the save, and FAskSaveFileName gives the same target name in
        // both rounds.
        ASSERT_TRUE(QFile::link(secret, dir.filePath(QLatin1String(planted))));
        t.FAskSaveFileName = [&] { return dir.filePath("liste.xlsx"); };
        t.btnSaveIOListClick();
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("private"));
        const QFileInfo written(dir.filePath("liste.xlsx"));
        // The target must be a real, non-empty file and not the link left in place.
        EXPECT_TRUE(written.isFile() && !written.isSymLink());
        EXPECT_GT(written.size(), 0);
    }
}
