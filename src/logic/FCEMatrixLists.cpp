// What the cause and effect matrix hands the compact matrix: outputs,
// safety functions, operating modes, and the causes per output.
#include "src/logic/FCEMatrix.h"

#include "src/common/KVGlobalFunc.h"
#include "src/engineering/FIOList.h"
#include "src/logic/LogicExpression.h"
#include "src/settings/KVDialogs.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVFindTable.h"
#include "src/table/KVTableListSources.h"

#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int cMessageBase = 30000;

} // namespace

// Gives "title: signal" trimmed as a whole, so an empty signal leaves no trailing space. Title
// "A1" with no signal gives "A1:", and two empty cells give ":".
QString TfrmCEMatrix::ColumnTitle(int aCol) const
{
    return (GetCellOrEmpty(aCol, FRowTitle).trimmed() + QStringLiteral(": ") + GetCellOrEmpty(aCol, cRowSignals).trimmed())
        .trimmed();
}

// Returns one entry per output column, in column order, with the IO list's name beside it. Without
// an IO list the name is empty, so both lists keep equal length. Two columns with the same title
// and signal throw instead of returning false; otherwise the result is true.
bool TfrmCEMatrix::GetListOfOutputs(QStringList &aOutputs, QStringList &aNames) const
{
    aOutputs.clear();
    aNames.clear();
    const TfrmIOList *io = gFindTable<TfrmIOList>();
    QSet<QString> seen;
    for (int c : SignalColumns(true)) {
        const QString output = ColumnTitle(c);
        if (seen.contains(output))
            throw EKVError(QStringLiteral("Duplicate output in the cause and effect matrix: %1").arg(output));
        seen.insert(output);
        aOutputs << output;
        aNames << (io ? io->GetIOName(GetCellOrEmpty(c, FRowTitle).trimmed()) : QString());
    }
    return true;
}

// Only numbered rows whose safety function number starts with "SF" are listed. A repeated number
// warns, empties both lists and returns false, so the caller never receives a partial list.
bool TfrmCEMatrix::GetListOfSF(QStringList &aNrs, QStringList &aPrios) const
{
    aNrs.clear();
    aPrios.clear();
    QSet<QString> seen;
    for (int r = cFirstCauseRow; r <= FRowLastX; ++r) {
        if (!IsNumberedRow(r))
            continue;
        const QString nr = GetCellOrEmpty(FColSFNr, r).trimmed();
        if (!nr.startsWith(QLatin1String("SF")))
            continue;
        if (seen.contains(nr)) {
            gShowWarning(gLoadMessage(4037, cMessageBase));
            aNrs.clear();
            aPrios.clear();
            return false;
        }
        seen.insert(nr);
        aNrs << nr;
        aPrios << GetCellOrEmpty(FColSFPrio, r).trimmed();
    }
    return true;
}

// Collects the distinct operating modes of the numbered rows and sorts them. A mode the list
// source does not know warns for that row and makes the result false, but the mode is still
// listed. Without a list source the known list is empty, so every numbered row warns.
bool TfrmCEMatrix::GetListOfOperatingModes(QStringList &aModes) const
{
    aModes.clear();
    const QStringList known = gTableListSources().OperatingModes ? gTableListSources().OperatingModes() : QStringList();
    bool ok = true;
    QSet<QString> seen;
    for (int r = cFirstCauseRow; r <= FRowLastX; ++r) {
        if (!IsNumberedRow(r))
            continue;
        const QString mode = GetCellOrEmpty(FColOpMode, r).trimmed();
        if (!known.contains(mode)) {
            gShowWarning(gLoadMessage(4038, cMessageBase, {GetNr(r).trimmed()}));
            ok = false;
        }
        if (!seen.contains(mode)) {
            seen.insert(mode);
            aModes << mode;
        }
    }
    aModes.sort();
    return ok;
}

// aPrio plays no part. Every numbered row with the wanted number adds those output cells that hold
// a logic cause, in compact form. An output met twice across these rows throws.
bool TfrmCEMatrix::GetListOfLogicOfSF(const QString &aSFNr, const QString &aPrio, QStringList &aOutputs,
                                      QStringList &aLogic) const
{
    Q_UNUSED(aPrio);
    aOutputs.clear();
    aLogic.clear();
    QSet<QString> seen;
    const QString wanted = aSFNr.trimmed();
    for (int r = cFirstCauseRow; r <= FRowLastX; ++r) {
        if (!IsNumberedRow(r) || GetCellOrEmpty(FColSFNr, r).trimmed() != wanted)
            continue;
        for (int c : SignalColumns(true)) {
            const QString cell = GetCellOrEmpty(c, r);
            if (!gIsLogicCause(cell))
                continue;
            const QString output = ColumnTitle(c);
            if (seen.contains(output))
                throw EKVError(QStringLiteral("Duplicate output in the cause and effect matrix: %1").arg(output));
            seen.insert(output);
            aOutputs << output;
            aLogic << gCompactLogic(cell);
        }
    }
    return true;
}

bool TfrmCEMatrix::GetListOfCauses(const QString &aOutput, const QString &aOpMode, QString &aSFText,
                                   QStringList &aCauses) const
{
    aCauses.clear();
    // The output is matched by its text before the first colon, so "A1: Valve" finds the column
    // titled "A1"; the first matching column wins.
    const QString title = aOutput.section(QLatin1Char(':'), 0, 0).trimmed();
    int col = -1;
    for (int c : SignalColumns(true))
        if (col < 0 && GetCellOrEmpty(c, FRowTitle).trimmed() == title)
            col = c;
    const qsizetype colon = aOpMode.indexOf(QLatin1Char(':'));
    // A mode without a colon throws before aSFText is touched.
    if (colon < 0)
        throw EKVError(gLoadMessage(32, 50000, {aOpMode}));
    // The mode's text up to and including the colon is appended even when no column matches, in
    // which case no causes are returned. For "M1: Normal" this appends "M1:".
    aSFText += aOpMode.left(colon + 1);
    if (col < 0)
        return true;
    // Rows are compared with the whole trimmed mode, not only its part before the colon.
    const QString mode = aOpMode.trimmed();
    for (int r = cFirstCauseRow; r <= FRowLastX; ++r) {
        if (!IsNumberedRow(r) || GetCellOrEmpty(FColOpMode, r).trimmed() != mode)
            continue;
        const QString cell = GetCellOrEmpty(col, r);
        if (!gIsLogicCause(cell))
            continue;
        // The cause reads as the compact form does: one form for both, so
        // the compact matrix and its check never disagree.
        aCauses << gCompactLogic(cell);
        // Each cause appends " number (prio),", for example " SF1 (2),", so a non-empty result
        // ends with a comma.
        aSFText += QStringLiteral(" %1 (%2),").arg(GetCellOrEmpty(FColSFNr, r).trimmed(),
                                                 GetCellOrEmpty(FColSFPrio, r).trimmed());
    }
    return true;
}
