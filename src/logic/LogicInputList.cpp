/*
 * Builds and keeps the entry list the logic editor offers as two parallel lists of equal length.
 * FShown is the displayed text with an optional leading "*" use mark; FOther holds each module
 * output in the other instance-name reading. Build fills both from the IO list and the module
 * table, MarkUsed and SetUsed set the marks, and Filtered and IndexOf read them. Every index is
 * valid in both lists, which Assign enforces.
 */
#include "src/logic/LogicInputList.h"

#include "src/common/KVGlobalFunc.h"
#include "src/engineering/FIOList.h"
#include "src/engineering/FModules.h"
#include "src/table/KVFindTable.h"

#include <QSet>

namespace {

const QLatin1Char cUsedMark('*');
const QLatin1String cNot("not ");

// The operand a line names: "not " removed, trimmed.
QString Operand(const QString &aLine)
{
    // Trimming first lets an indented "  not X" still lose its prefix; the prefix test is
    // case-sensitive, so "NOT X" stays whole.
    const QString line = aLine.trimmed();
    return line.startsWith(cNot) ? line.mid(cNot.size()).trimmed() : line;
}

} // namespace

int TLogicInputList::Build(const TLogicEditorDisplayOptions &aOptions)
{
    FShown.clear();
    FOther.clear();
    QStringList signalLines;
    const TfrmIOList *io = gFindTable<TfrmIOList>();
    // Both cases count as a failure: no IO list window, or an EKVError raised by it. The signals
    // collect in signalLines, inputs before outputs.
    auto addSignals = [&](bool aInputs) {
        if (!io)
            return false;
        try {
            QStringList list;
            aInputs ? io->GetInputSignals(list) : io->GetOutputSignals(list);
            signalLines << list;
            return true;
        } catch (const EKVError &) {
            return false;
        }
    };
    int failure = 0;
    // Outputs are only tried when the inputs did not fail, so at most one message number comes
    // back; with inputs hidden, a failing output read gives 2803.
    if (aOptions.ShowInputSignals && !addSignals(true))
        failure = 2802;
    else if (aOptions.ShowOutputSignals && !addSignals(false))
        failure = 2803;
    if (failure != 0) {
        // The partial list serves as both readings, since signal lines have only one form.
        Assign(signalLines, signalLines);
        return failure;
    }
    QStringList shown = signalLines;
    QStringList other = signalLines;
    if (const TfrmModule *modules = gFindTable<TfrmModule>()) {
        const bool in = aOptions.ShowInputModules;
        const bool out = aOptions.ShowOutputModules;
        // Called twice with the instance-name flag inverted: shown gets the reading the options
        // ask for, other the opposite one, and Assign rejects the pair when the two calls added
        // different counts.
        modules->AddVariables(shown, in, out, aOptions.AddInstanceNameToOutput);
        modules->AddVariables(other, in, out, !aOptions.AddInstanceNameToOutput);
    }
    Assign(shown, other);
    return 0;
}

void TLogicInputList::Assign(const QStringList &aShown, const QStringList &aOtherReading)
{
    if (aShown.size() != aOtherReading.size())
        throw EKVError(QStringLiteral("Logic input display variants must have the same number of entries."));
    FShown = aShown;
    FOther = aOtherReading;
}

void TLogicInputList::MarkUsed(const QStringList &aLines)
{
    QSet<QString> used;
    for (qsizetype i = 1; i < aLines.size(); ++i)
        used.insert(Operand(aLines.at(i)));
    for (qsizetype i = 0; i < FShown.size(); ++i) {
        const QString entry = WithoutMark(FShown.at(i));
        // Headings and empty entries are never marked, and a stale mark on them is dropped.
        if (entry.isEmpty() || IsHeading(entry)) {
            FShown[i] = entry;
            continue;
        }
        // Either reading counts: a line written with instance names matches FOther when the
        // display hides them, and the reverse.
        const bool isUsed = used.contains(entry) || used.contains(WithoutMark(FOther.at(i)));
        FShown[i] = isUsed ? cUsedMark + entry : entry;
    }
}

QStringList TLogicInputList::Filtered(const QString &aSearch) const
{
    if (aSearch.isEmpty())
        return FShown;
    QStringList result;
    // Marks stay in the matched text, so a search for "*" returns the used entries and every
    // heading as well.
    for (const QString &entry : FShown)
        if (entry.contains(aSearch, Qt::CaseInsensitive))
            result << entry;
    return result;
}

int TLogicInputList::IndexOf(const QString &aEntry) const
{
    // Both sides lose their mark, so "*X" and "X" find the same position; the first match wins.
    const QString wanted = WithoutMark(aEntry);
    for (qsizetype i = 0; i < FShown.size(); ++i)
        if (WithoutMark(FShown.at(i)) == wanted)
            return int(i);
    return -1;
}

void TLogicInputList::SetUsed(int aIndex, bool aUsed)
{
    // An index out of range is ignored without notice.
    if (aIndex < 0 || aIndex >= FShown.size())
        return;
    const QString entry = WithoutMark(FShown.at(aIndex));
    FShown[aIndex] = aUsed ? cUsedMark + entry : entry;
}

bool TLogicInputList::IsHeading(const QString &aEntry) { return aEntry.endsWith(QLatin1String("*)")); }

bool TLogicInputList::IsUsedMark(const QString &aEntry) { return aEntry.startsWith(cUsedMark); }

QString TLogicInputList::WithoutMark(const QString &aEntry)
{
    // Only one leading "*" is removed.
    return IsUsedMark(aEntry) ? aEntry.mid(1) : aEntry;
}
