// The safety function table A1: the name of a safety function, built in the
// project's language from its guard, the commands to the equipment of the B
// block and its reset.
#include "src/engineering/FSFTable.h"

#include "platform/grid/TKVGridView.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"

namespace {

QString ActionPhrase(const QString &aValue)
{
    static const std::pair<const char *, int> cCodes[] = {{"A", 3007}, {"ZA", 3008}, {"E", 3009}, {"ZE", 3010}};
    for (const auto &[code, text] : cCodes)
        if (aValue == QLatin1String(code))
            return gLoadProjectText(text);
    return gLoadProjectText(3005) + QLatin1Char(' ') + aValue;
}

} // namespace

bool TfrmSFTable::GenerateSFName(int aRow, bool aVerbose)
{
    if (!IsSFRow(aRow) || !gCheckRight(7) || IsRowLocked(aRow))
        return true;
    bool ok = true;
    auto required = [this, &ok](int aCol, int aRow) {
        if (IsCellEmpty(aCol, aRow)) {
            SetCellColor(aCol, aRow, clYellow);
            ok = false;
        }
    };
    required(FColGuardName, aRow);
    required(FColGuardBMK, aRow);

    const QChar blank = QLatin1Char(' ');
    QString text = gLoadProjectText(3001) + blank + GetCell(FColGuardName, aRow).trimmed() + blank +
                   GetCell(FColGuardBMK, aRow).trimmed() + gLoadProjectText(3002) + blank;
    bool anyItem = false;
    auto appendItems = [&](int aFirst, int aLast, bool aQBlock) {
        if (aFirst <= 0)
            return;
        for (int c = aFirst; c <= aLast; ++c) {
            if (!(aQBlock ? IsColQ(c) : IsColBM(c)))
                continue;
            const QString value = GetCell(c, aRow).trimmed();
            if (value.isEmpty())
                continue;
            required(c, FRowBName);
            required(c, FRowBMK);
            if (anyItem)
                text += gLoadProjectText(3003) + blank;
            if (aQBlock && value == QLatin1String("Q"))
                text += gLoadProjectText(3004) + blank;
            text += GetCell(c, FRowBName).trimmed() + blank + GetCell(c, FRowBMK).trimmed() + blank;
            // A reset button is required; any other value in a Q column is
            // named as it stands (the formal checks report it).
            text += aQBlock && value == QLatin1String("Q") ? gLoadProjectText(3006)
                    : aQBlock                              ? gLoadProjectText(3005) + blank + value
                                                           : ActionPhrase(value);
            anyItem = true;
        }
    };
    appendItems(FColFirstBM, FColLastBM, false);
    appendItems(FColFirstQ, FColLastQ, true);
    if (GetCell(FColSelfQuit, aRow).trimmed() == QLatin1String("X"))
        text += gLoadProjectText(3011);
    if (GetCell(FColNoQuit, aRow).trimmed() == QLatin1String("X")) {
        // In the project's language like the rest of the name; the message
        // library (the GUI's language) only stands in where the project
        // texts lack the phrase.
        const QString noReset = gLoadProjectText(3013);
        text += noReset.isEmpty() ? gLoadMessage(2442, 30000) : noReset;
    }
    text += gLoadProjectText(3012);

    if (!ok) {
        if (aVerbose)
            gShowWarning(gLoadMessage(2416, 30000), this);
        GridView()->viewport()->update();
        return false;
    }
    SetCellRegisterChange(FColName, aRow, text);
    SetCellColor(FColName, aRow, clLime);
    FlagMatrix();
    GridView()->viewport()->update();
    return true;
}

bool TfrmSFTable::GenerateAllSFNames()
{
    if (!gCheckRight(9))
        return false;
    if (!gAskYesNo(gLoadMessage(2411, 30000), this))
        return false;
    DoExpandAllNodes(evSilent);
    bool all = true;
    for (int r = FRowFirstX; r <= FRowLastX; ++r)
        all = GenerateSFName(r, false) && all;
    if (!all)
        gShowWarning(gLoadMessage(2416, 30000), this);
    return all;
}
