// IO list: the formal checks of the signals (duplicates; name, symbol and
// address given; data type given), each switched in the project settings.
#include "src/engineering/FIOList.h"

#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"

namespace {

// Ends a run when the user chose Abort.
struct TCheckAborted {};

} // namespace

void TfrmIOList::btnIOListFormalChecksClick()
{
    FAskForFormalCheckAnswerAllState = false;
    DoExpandAllNodes(evSilent);
    // Findings of an earlier run go first.
    for (int r = FRowTitle; r <= FRowLastX; ++r)
        for (int c = 0; c < MyGridAllColCount() - FNrHiddenStartCols; ++c)
            if (GetCellColor(c, r) == clLightRed)
                ResetCellMark(c, r);

    // The active signals of both sections, in table order.
    std::vector<int> rows;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        if ((IsInInputSection(r) || IsInOutputSection(r)) && IsIORow(r) && IsRowActive(r))
            rows.push_back(r);

    bool findings = false;
    auto report = [&](int aCol, int aRow, int aMessage, const QString &aIdentifier) {
        findings = true;
        SetCellColor(aCol, aRow, clLightRed);
        MyGridGotoCell(aCol, aRow);
        if (FAskForFormalCheckAnswerAllState)
            return;
        if (AskAbortFormalCheck(gLoadMessage(aMessage, 30000) + QLatin1Char(' ') + aIdentifier))
            throw TCheckAborted();
    };
    auto cell = [this](int aCol, int aRow) { return GetCell(aCol, aRow).trimmed(); };

    QString summary;
    auto line = [&summary](int aTitle, bool aOn) {
        summary += QStringLiteral("\r") + gLoadMessage(aTitle, 30000) + gLoadMessage(aOn ? 7408 : 7409, 30000);
    };
    const TKVIniMgr &ini = gKVIniMgr();
    try {
        if (ini.Check_IO_NoDuplicatesInVariables()) {
            for (std::size_t a = 0; a < rows.size(); ++a)
                for (std::size_t b = a + 1; b < rows.size(); ++b) {
                    const int ra = rows[a], rb = rows[b];
                    const QString idA = RowIdentifier(ra);
                    const QString symbol = cell(FColSymbol, ra);
                    if (!symbol.isEmpty() && symbol != cInactiveMark && symbol == cell(FColSymbol, rb))
                        report(FColSymbol, rb, 5203, idA);
                    const QString address = cell(FColAddress, ra);
                    if (!address.isEmpty() && address == cell(FColAddress, rb))
                        report(FColAddress, rb, 5203, idA);
                    const QString name = cell(FColName, ra);
                    if (!name.isEmpty() && name == cell(FColName, rb))
                        report(FColName, rb, 5203, idA);
                }
        }
        line(5209, ini.Check_IO_NoDuplicatesInVariables());

        if (ini.Check_IO_VariablesWithNameAddress()) {
            for (const int r : rows) {
                if (cell(FColName, r).isEmpty())
                    report(FColName, r, 5204, RowIdentifier(r));
                if (cell(FColSymbol, r).isEmpty())
                    report(FColSymbol, r, 5205, RowIdentifier(r));
                if (cell(FColAddress, r).isEmpty())
                    report(FColAddress, r, 5207, RowIdentifier(r));
            }
        }
        line(5210, ini.Check_IO_VariablesWithNameAddress());

        if (ini.Check_IO_VariablesWithDataType()) {
            for (const int r : rows)
                if (cell(FColDataType, r).isEmpty())
                    report(FColDataType, r, 5217, RowIdentifier(r));
        }
        line(5216, ini.Check_IO_VariablesWithDataType());
    } catch (const TCheckAborted &) {
        gShowInfo(gLoadMessage(7, 50000), this);
        return;
    }
    if (findings)
        gShowWarning(gLoadMessage(5208, 30000, {summary}), this);
    else
        gShowInfo(gLoadMessage(5206, 30000, {summary}), this);
}
