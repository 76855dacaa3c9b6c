/*
 * Builds an IO list window for tests: the installed template workbook is opened, one tab page on a
 * plain host widget becomes the project's only page, and the window is opened on it with a user
 * logged in. SetRows replaces the data rows and runs the table's scan. Cell and Snapshot read the
 * result. The destructor logs out and resets the global checks and hook. TBindings swaps the
 * global module-signal provider's hooks for the lifetime of the object.
 */
#include "IOListTestSupport.h"

#include "tests/tables/TemplateTestSupport.h"

#include "platform/grid/TKVGridStore.h"
#include "qelcomponents/src/QELAdvTabSheet.h"
#include "src/project/KVProject.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVScriptedDialogs.h"

#include <gtest/gtest.h>

namespace kvio {

// The order matters: texts, workbook and page must exist before the window is made and opened.
// With no aMake, a plain TfrmIOList is made with the page as both parent and sheet.
TIOListFixture::TIOListFixture(std::function<TfrmIOList *(TQELAdvTabSheet *)> aMake, const QString &aLanguage)
{
    gLoadProjectTextLibrary();
    TKVProject &project = gProject();
    project.OpenWorkbook(kvtpl::InstalledTemplate(aLanguage));
    FPage = new TQELAdvTabSheet(QStringLiteral("iolist"), QStringLiteral("A2.4"), &FHost);
    project.SetPages({FPage});
    FTable = aMake ? aMake(FPage) : new TfrmIOList(nullptr, FPage, FPage);
    TScriptedDialogs silent; // opening the template shows nothing
    FTable->OpenTable(FTable);
    Login(1);
}

// Logout runs first because it needs FTable. The ini-manager limits and checks and the static
// column hook are then reset, so the next fixture starts from the same state.
TIOListFixture::~TIOListFixture()
{
    Logout();
    delete FTable;
    gKVIniMgr().SetMaxLengthOfIOSymbol(cKVMaxLengthLimit);
    gKVIniMgr().SetCheck_IO_NoDuplicatesInVariables(true);
    gKVIniMgr().SetCheck_IO_VariablesWithNameAddress(true);
    gKVIniMgr().SetCheck_IO_VariablesWithDataType(true);
    TFormKALVORATableAbs::gOnActiveColumnChanged = nullptr;
}

void TIOListFixture::Login(int aRole)
{
    TKVProjectState &s = gProject().State();
    s.LoggedIn = true;
    s.UserName = QStringLiteral("Tester");
    s.CurrentRole = aRole;
    FTable->SetUserAccessRights(aRole);
}

void TIOListFixture::Logout()
{
    TKVProjectState &s = gProject().State();
    s.LoggedIn = false;
    s.CurrentRole = cRoleNumberReadOnly;
    FTable->SetUserAccessRights(cRoleNumberReadOnly);
}

// Removes the rows FRowFirstX..FRowLastX and inserts one row per entry at the same real row. For
// example, with data rows 3 to 5, three rows are removed and two entries give rows first and
// first+1. A row with an empty Nr gets empty in-matrix, Active and Lock cells. Otherwise text 4001
// fills an empty InCE or Active, and "o" fills an empty Lock. After the scan, which runs without
// dialogs, the changed flag is cleared.
void TIOListFixture::SetRows(const std::vector<TSignalRow> &aRows)
{
    TfrmIOList &t = *FTable;
    TKVGridStore &g = t.Grid();
    const int first = t.RealRow(t.FRowFirstX);
    const int count = t.FRowLastX - t.FRowFirstX + 1;
    if (count > 0)
        g.RemoveRows(first, count);
    g.InsertRows(first, int(aRows.size()));
    const QString active = gLoadProjectText(4001);
    for (int i = 0; i < int(aRows.size()); ++i) {
        const TSignalRow &s = aRows[std::size_t(i)];
        const int r = first + i;
        const QString inCE = s.InCE.isEmpty() ? active : s.InCE;
        const QString act = s.Active.isEmpty() ? active : s.Active;
        const QString lock = s.Lock.isEmpty() ? QStringLiteral("o") : s.Lock;
        const std::pair<int, QString> cells[] = {
            {t.FColNr, s.Nr},         {t.FColName, s.Name},   {t.FColSymbol, s.Symbol},
            {t.FColAddress, s.Address}, {t.FColDataType, s.DataType}, {t.FColModule, s.Module},
            {t.FColActiveInCEMatrix, s.Nr.isEmpty() ? QString() : inCE},
            {t.FColActive, s.Nr.isEmpty() ? QString() : act},
            {t.FColLock, s.Nr.isEmpty() ? QString() : lock}};
        for (const auto &[col, text] : cells)
            g.SetCellsEx(t.RealCol(col), r, text);
    }
    TScriptedDialogs silent;
    t.ScanAndCheckTable(&t);
    t.ResetGridChanged();
}

// Row by row, columns 0 through FColCommentTester, in virtual coordinates.
QStringList TIOListFixture::Snapshot() const
{
    QStringList cells;
    const TfrmIOList &t = *FTable;
    for (int r = t.FRowFirstX; r <= t.FRowLastX; ++r)
        for (int c = 0; c <= t.FColCommentTester; ++c)
            cells << t.GetCell(c, r);
    return cells;
}

TBindings::TBindings(std::vector<TModuleSignalBinding> aBindings)
{
    gModuleSignalProvider().ModuleArchitectureExists = [] { return true; };
    gModuleSignalProvider().GetModuleSignalBindings = [b = std::move(aBindings)] { return b; };
}

// Assigning a default provider drops every hook, not only the two set here.
TBindings::~TBindings() { gModuleSignalProvider() = TKVModuleSignalProvider(); }

} // namespace kvio
