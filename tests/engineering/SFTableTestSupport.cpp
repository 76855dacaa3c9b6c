/*
 * Each test gets a fresh installed program, the project text library and fixed safety settings,
 * and OpenA1 builds the SF table on a tab page inside an owned host widget. OpenA1 has to run
 * before the helpers, because every one of them reaches the table through FTable. AddQ and AddB
 * add columns through the table's own insert commands. SetRows reshapes and fills the content
 * rows, using Col to turn "Key=Value" cells into columns, and Cell and Color read values back
 * through the same keys. TearDown reverses SetUp, and FillExampleA1 builds one shared example from
 * these helpers.
 */
#include "SFTableTestSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/project/KVAccessMatrix.h"
#include "src/project/KVProject.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"
#include "tests/tables/TemplateTestSupport.h"

#include <QVBoxLayout>

namespace kvsf {

void TSFTableTest::SetUp()
{
    FProgram = std::make_unique<TInstalledProgram>();
    // An ASSERT in SetUp is a fatal failure, so the test body is skipped when the text library
    // does not load.
    ASSERT_TRUE(gLoadProjectTextLibrary());
    SwitchChecks(true, true, true, true, true);
    gKVIniMgr().SetSafetyFunctionsActions({"A", "ZA", "E", "ZE", "H"});
    gKVIniMgr().SetSafetyFunctionsOpModes({"B1: Automatik", "B2: Einrichten"});
    // The hook is a static that captures this fixture and counts the table's active-column
    // notifications into FMatrixFlags.
    TFormKALVORATableAbs::gOnActiveColumnChanged = [this](TFormKALVORATableAbs *) { ++FMatrixFlags; };
}

void TSFTableTest::TearDown()
{
    // The static hook still points at this fixture, so it is cleared first; otherwise a later
    // notification would call into a fixture that is gone.
    TFormKALVORATableAbs::gOnActiveColumnChanged = nullptr;
    // The host owns the page as its Qt child, so resetting it destroys FPage too; FTable is only
    // set to null here.
    FHost.reset();
    FTable = nullptr;
    gProject().SetPages({});
    gProject().State() = TKVProjectState();
    gUnloadProjectTextLibrary();
    FProgram.reset();
}

// Loads the workbook, hosts the A1 page in a 1400x700 widget with a vertical layout, makes that
// page the project's only page and opens the table on it.
void TSFTableTest::OpenA1(const QString &aLang, int aRole)
{
    TKVProject &project = gProject();
    ASSERT_NO_THROW(project.OpenWorkbook(kvtpl::InstalledTemplate(aLang)));
    FHost = std::make_unique<QWidget>();
    FHost->resize(1400, 700);
    FPage = new TQELAdvTabSheet(QStringLiteral("tbsSFTable"), QStringLiteral("A1"), FHost.get());
    (new QVBoxLayout(FHost.get()))->addWidget(FPage);
    project.SetPages({FPage});
    FTable = new TfrmSFTable(nullptr, FPage, FPage);
    // quiet collects the dialogs that opening would show; if there are any, the test fails and
    // reports the text of the first one.
    TScriptedDialogs quiet;
    ASSERT_NO_THROW(FTable->OpenTable(FTable));
    ASSERT_TRUE(quiet.Shown().isEmpty()) << quiet.Shown().value(0).Text.toStdString();
    // The user works in aRole, as after a login.
    project.State().LoggedIn = aRole != cRoleNumberReadOnly;
    project.State().CurrentRole = aRole;
    // The rights are applied to the table directly as well as recorded in the project state.
    FTable->SetUserAccessRights(aRole);
}

// The insert command must report success, and the new column is then read from FColLastQ. Its name
// goes into the FRowBName row and its identifier into the FRowBMK row.
int TSFTableTest::AddQ(const QString &aName, const QString &aBMK)
{
    EXPECT_TRUE(T().DoInsertQColumn());
    const int col = T().FColLastQ;
    T().SetCell(col, T().FRowBName, aName);
    T().SetCell(col, T().FRowBMK, aBMK);
    return col;
}

int TSFTableTest::AddB(const QString &aName, const QString &aBMK)
{
    EXPECT_TRUE(T().DoInsertBColumn());
    const int col = T().FColLastBM;
    T().SetCell(col, T().FRowBName, aName);
    T().SetCell(col, T().FRowBMK, aBMK);
    return col;
}

// Resolves a key in two steps: first against the fixed role names through pointers to members,
// then against each column's trimmed title in the FRowTitle row. A role name therefore wins over a
// title spelled the same way. For example, "Prio" returns FTable->FColPrio, while "B2" is found in
// the title row. An unknown key records a non-fatal failure and returns -1.
int TSFTableTest::Col(const QString &aKey) const
{
    const std::pair<const char *, int TFormKALVORATableAbs::*> roles[] = {
        {"Nr", &TFormKALVORATableAbs::FColNr},           {"SFK", &TFormKALVORATableAbs::FColSFK},
        {"SFName", &TFormKALVORATableAbs::FColSFName},   {"Name", &TFormKALVORATableAbs::FColName},
        {"GuardBMK", &TFormKALVORATableAbs::FColGuardBMK}, {"GuardName", &TFormKALVORATableAbs::FColGuardName},
        {"NoQuit", &TFormKALVORATableAbs::FColNoQuit},   {"SelfQuit", &TFormKALVORATableAbs::FColSelfQuit},
        {"PLr", &TFormKALVORATableAbs::FColPLr},         {"ReacTime", &TFormKALVORATableAbs::FColReacTime},
        {"Prio", &TFormKALVORATableAbs::FColPrio},       {"OpMode", &TFormKALVORATableAbs::FColOpMode},
        {"Active", &TFormKALVORATableAbs::FColActive},   {"Lock", &TFormKALVORATableAbs::FColLock},
        {"Vali", &TFormKALVORATableAbs::FColVali},       {"Comment", &TFormKALVORATableAbs::FColComment},
        {"CommentTester", &TFormKALVORATableAbs::FColCommentTester}};
    for (const auto &[name, field] : roles)
        if (aKey == QLatin1String(name))
            return FTable->*field;
    for (int c = 0; c < FTable->MyGridAllColCount(); ++c)
        if (FTable->GetCell(c, FTable->FRowTitle).trimmed() == aKey)
            return c;
    ADD_FAILURE() << "no column " << aKey.toStdString();
    return -1;
}

// Both readers go through Col, so an unknown key reaches the grid as column -1 after the failure
// has been recorded.
QString TSFTableTest::Cell(const QString &aKey, int aRow) const { return FTable->GetCell(Col(aKey), aRow); }
TColorRef TSFTableTest::Color(const QString &aKey, int aRow) const { return FTable->GetCellColor(Col(aKey), aRow); }

std::vector<int> TSFTableTest::SetRows(const std::vector<QStringList> &aRows)
{
    TfrmSFTable &t = T();
    TKVGridStore &grid = t.Grid();
    // Rows 4 .. last become exactly the rows asked for.
    const int first = t.FRowFirstContentX;
    // have counts the content rows from first to FRowLastX inclusive.
    const int have = t.FRowLastX - first + 1;
    const int want = int(aRows.size());
    // Logical rows are mapped to grid rows with RealRow before the store is resized. Example: with
    // have 3 and want 5, two rows go in after the real row of FRowLastX. With want 1, two rows are
    // removed, starting at the real row of first + 1.
    if (want > have)
        grid.InsertRows(t.RealRow(t.FRowLastX) + 1, want - have);
    else if (want < have)
        grid.RemoveRows(t.RealRow(first + want), have - want);
    // The table is rescanned after the store has changed, before the rows are blanked and filled.
    t.ScanAndCheckTable(&t);
    std::vector<int> rows;
    for (int i = 0; i < want; ++i) {
        const int r = first + i;
        for (int c = 0; c < t.MyGridAllColCount(); ++c) {
            // Each cell is blanked and uncoloured without recording a change, and then the table
            // sets up the row's proof columns.
            t.SetCellNoChange(c, r, QString());
            t.SetCellColor(c, r, clNone);
        }
        t.InitProofColumnsOfRow(r);
        for (const QString &cell : aRows[std::size_t(i)]) {
            // A cell is split at its first '=': the left part goes through Col and the rest is the
            // value, so "Prio=1" writes "1" into FColPrio.
            const qsizetype eq = cell.indexOf(QLatin1Char('='));
            t.SetCellNoChange(Col(cell.left(eq)), r, cell.mid(eq + 1));
        }
        rows.push_back(r);
    }
    // Cell marks are reset only after every row has been written, across all columns.
    for (int r : rows)
        for (int c = 0; c < t.MyGridAllColCount(); ++c)
            t.ResetCellMark(c, r);
    return rows;
}

void TSFTableTest::SwitchChecks(bool aCheck1, bool aCheck2, bool aCheck3, bool aCheck4, bool aCheck5)
{
    TKVIniMgr &ini = gKVIniMgr();
    ini.SetCheck_SF_ProperControlOfActuator(aCheck1);
    ini.SetCheck_SF_ProperResetElementsPerSF(aCheck2);
    ini.SetCheck_SF_ProperResetElementsPerColumn(aCheck3);
    ini.SetCheck_SF_OnlyOneResetElementPerSF(aCheck4);
    ini.SetCheck_SF_PropertiesComplete(aCheck5);
}

// The lambda t picks the German text when aLang is "DE" and the English text otherwise. The row
// cells refer to the new columns by the titles Q1 and B1 to B4, which Col resolves through the
// title row.
std::vector<int> FillExampleA1(TSFTableTest &aTest, const QString &aLang)
{
    const bool de = aLang == QLatin1String("DE");
    auto t = [de](const char *aGerman, const char *aEnglish) { return QString::fromUtf8(de ? aGerman : aEnglish); };
    aTest.AddQ(t("Quittiertaster", "reset button"), QStringLiteral("-S10"));
    aTest.AddB(t("Spindelantrieb", "spindle drive"), QStringLiteral("-T1"));
    aTest.AddB(t("Vorschubantrieb", "feed drive"), QStringLiteral("-T2"));
    aTest.AddB(t("Hydraulikventil", "hydraulic valve"), QStringLiteral("-Y3"));
    aTest.AddB(t("Druckentlastungsventil", "pressure relief valve"), QStringLiteral("-Y4"));
    const QString automatic = t("B1: Automatik", "B1: Automatic");
    const QString setup = t("B2: Einrichten", "B2: Setup");
    // The fixed cells are appended after aCells, so each row carries its extra cells, then Nr,
    // guard, priority, mode, PLr, a 100 ms reaction time and an SFK equal to its Nr.
    auto row = [&](const char *aNr, const char *aGuardDe, const char *aGuardEn, const char *aBMK, const char *aPrio,
                   const QString &aMode, const char *aPLr, QStringList aCells) {
        aCells << QStringLiteral("Nr=") + QLatin1String(aNr) << QStringLiteral("GuardName=") + t(aGuardDe, aGuardEn)
               << QStringLiteral("GuardBMK=") + QLatin1String(aBMK) << QStringLiteral("Prio=") + QLatin1String(aPrio)
               << QStringLiteral("OpMode=") + aMode << QStringLiteral("PLr=") + QLatin1String(aPLr)
               << QStringLiteral("ReacTime=100 ms") << QStringLiteral("SFK=") + QLatin1String(aNr);
        return aCells;
    };
    // The rows come back in the order SF1 to SF5.
    return aTest.SetRows({
        row("SF1", "Not-Halt-Taster", "emergency stop button", "-S1", "1", automatic, "d",
            {"B1=A", "B2=A", "B3=A", "Q1=Q"}),
        row("SF2", "Schutztür", "guard door", "-S2", "1", automatic, "d", {"B1=ZA", "B2=A", "Q1=Q"}),
        row("SF3", "Lichtgitter", "light curtain", "-B5", "1", automatic, "c", {"B2=A", "B3=A", "B4=E", "SelfQuit=X"}),
        row("SF4", "Zustimmtaster", "enabling switch", "-S7", "2", setup, "d", {"B1=A", "B2=A", "NoQuit=X"}),
        row("SF5", "Schutztür", "guard door", "-S2", "2", setup, "c", {"B4=ZE", "Q1=Q"}),
    });
}

} // namespace kvsf
