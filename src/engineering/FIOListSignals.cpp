// IO list: the signal lists and lookups the logic editor, the cause and
// effect matrix and the module architecture table read.
#include "src/engineering/FIOList.h"

#include "src/common/KVGlobalFunc.h"
#include "src/settings/KVMessages.h"

#include <QSet>

namespace {

// A list that refuses a second equal entry, as the readers of these lists
// rely on each signal being there once.
class TUniqueLines {
public:
    // The target list is cleared at once, so results never mix with earlier contents.
    explicit TUniqueLines(QStringList &aList) : FList(aList)
    {
        FList.clear();
    }
    void Add(const QString &aLine)
    {
        // Throws on the first repeat; the lines added before it remain in the list.
        if (FSeen.contains(aLine))
            throw EKVError(QStringLiteral("The list does not allow duplicates: %1").arg(aLine));
        FSeen.insert(aLine);
        FList << aLine;
    }

private:
    QStringList &FList;
    QSet<QString> FSeen;
};

} // namespace

// "M1\r\n\r\n M2 " gives "M1, M2"; a blocked cell or a missing Module column gives an empty
// string.
QString TfrmIOList::ModuleCellDisplay(int aRow) const
{
    if (FColModule <= 0)
        return QString();
    const QString cell = GetCellOrEmpty(FColModule, aRow);
    if (cell.trimmed() == cInactiveMark)
        return QString();
    QStringList names;
    for (const QString &line : gCellLines(cell))
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    return names.join(QStringLiteral(", "));
}

// aFirst of 0 or less means the section is absent, and only the heading is returned; two rows
// giving the same "(*id*) symbol" line throw through TUniqueLines.
QStringList TfrmIOList::SignalList(int aFirst, int aLast, int aHeading) const
{
    QStringList result;
    TUniqueLines lines(result);
    lines.Add(gLoadProjectText(aHeading));
    for (int r = aFirst; aFirst > 0 && r <= aLast; ++r)
        if (IsIORow(r) && IsRowActive(r))
            lines.Add(QStringLiteral("(*%1*) %2").arg(RowIdentifier(r), GetCell(FColSymbol, r).trimmed()));
    return result;
}

void TfrmIOList::GetInputSignals(QStringList &aList) const { aList = SignalList(FRowFirstIN, FRowLastIN, 4003); }

void TfrmIOList::GetOutputSignals(QStringList &aList) const { aList = SignalList(FRowFirstOUT, FRowLastOUT, 4004); }

// Any section other than "I" or "O" leaves first at 0, so both lists come back empty.
void TfrmIOList::GetIO(const QString &aSection, QStringList &aIdentifiers, QStringList &aSignals) const
{
    TUniqueLines ids(aIdentifiers);
    TUniqueLines texts(aSignals);
    int first = 0, last = 0;
    if (aSection == QLatin1String("I"))
        first = FRowFirstIN, last = FRowLastIN;
    else if (aSection == QLatin1String("O"))
        first = FRowFirstOUT, last = FRowLastOUT;
    for (int r = first; first > 0 && r <= last; ++r) {
        if (!IsIORow(r) || !IsRowActive(r) || !IsActiveInCEMatrix(r))
            continue;
        ids.Add(RowIdentifier(r));
        const QString symbol = GetCell(FColSymbol, r).trimmed();
        const QString modules = ModuleCellDisplay(r);
        const QString address = GetCell(FColAddress, r).trimmed();
        // The module names take precedence over the address, for example "S17 [M1, M2]"; two rows
        // with the same text throw.
        if (!modules.isEmpty())
            texts.Add(QStringLiteral("%1 [%2]").arg(symbol, modules));
        else if (!address.isEmpty())
            texts.Add(QStringLiteral("%1 [%2]").arg(symbol, address));
        else
            texts.Add(symbol);
    }
}

QString TfrmIOList::GetIOName(const QString &aIdentifier) const
{
    const int row = FindIORow(aIdentifier);
    // An unknown identifier yields message 5200 in place of a name.
    return row < 0 ? gLoadMessage(5200, 30000) : GetCell(FColName, row).trimmed();
}

void TfrmIOList::GetIOInfo(const QString &aIdentifier, QString &aName, QString &aAddress, QString &aSymbol) const
{
    const int row = FindIORow(aIdentifier);
    if (row < 0) {
        aName = gLoadMessage(5201, 30000);
        aSymbol = gLoadMessage(5202, 30000);
        aAddress.clear();
        return;
    }
    aName = GetCell(FColName, row).trimmed();
    aSymbol = GetCell(FColSymbol, row).trimmed();
    const QString modules = ModuleCellDisplay(row);
    // The module names take the address's place, as in GetIO.
    aAddress = modules.isEmpty() ? GetCell(FColAddress, row).trimmed() : modules;
}

bool TfrmIOList::GetSymbol(const QString &aIdentifier, QString &aSymbol) const
{
    const int row = FindIORow(aIdentifier);
    if (row < 0) {
        aSymbol = gLoadMessage(5214, 30000, {aIdentifier});
        return false;
    }
    // On false, aSymbol holds a message text rather than a symbol, so callers must check the
    // result.
    if (!IsRowActive(row)) {
        aSymbol = gLoadMessage(5215, 30000, {aIdentifier});
        return false;
    }
    aSymbol = GetCell(FColSymbol, row).trimmed();
    return true;
}

void TfrmIOList::GetModuleSignalSymbols(TModuleSignalSource aSource, QStringList &aList) const
{
    aList.clear();
    int first = 0, last = 0;
    SectionOf(aSource, first, last);
    // Inactive rows are included here and blank symbols skipped, with no duplicate check.
    for (int r = first; first > 0 && r <= last; ++r) {
        if (!IsIORow(r))
            continue;
        const QString symbol = GetCell(FColSymbol, r).trimmed();
        if (!symbol.isEmpty())
            aList << symbol;
    }
}

void TfrmIOList::SectionOf(TModuleSignalSource aSource, int &aFirst, int &aLast) const
{
    // Any source other than msInput selects the output section.
    aFirst = aSource == msInput ? FRowFirstIN : FRowFirstOUT;
    aLast = aSource == msInput ? FRowLastIN : FRowLastOUT;
}

bool TfrmIOList::SectionHasIORow(int aFirst, int aLast) const
{
    // aFirst of 0 or less means the section does not exist.
    for (int r = aFirst; aFirst > 0 && r <= aLast; ++r)
        if (IsIORow(r))
            return true;
    return false;
}
