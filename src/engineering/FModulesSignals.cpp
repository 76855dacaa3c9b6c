// Module architecture: what the IO list, the logic editor and the cause and
// effect matrix read of the modules.
#include "src/engineering/FModules.h"

#include "src/engineering/FIOList.h"
#include "src/settings/KVIniMgr.h"
#include "src/settings/KVMessages.h"
#include "src/table/KVTableSetup.h"

// One binding per active module row whose source has a signal column, in row order: the source,
// the trimmed instance name and the untrimmed signal cell text.
std::vector<TModuleSignalBinding> TfrmModule::GetModuleSignalBindings() const
{
    std::vector<TModuleSignalBinding> bindings;
    // Both columns must exist; otherwise the result is empty.
    if (FColInstanceName <= 0 || FColInputParam <= 0)
        return bindings;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!IsModuleRow(r) || !IsRowActive(r))
            continue;
        const int col = SignalColumnOf(r);
        if (col <= 0)
            continue;
        bindings.push_back({SourceOf(r), GetCellOrEmpty(FColInstanceName, r).trimmed(), GetCellOrEmpty(col, r)});
    }
    return bindings;
}

// Whether the instance name is prefixed follows the project setting.
QString TfrmModule::InstanceOutput(int aRow, const QString &aLine) const
{
    return InstanceOutput(aRow, aLine, gKVIniMgr().AddInstanceNameToOutput());
}

// Both parts are trimmed. Example: instance "M1 " and line " Out " give "M1.Out"; with an empty
// instance or aWithInstanceName false they give "Out".
QString TfrmModule::InstanceOutput(int aRow, const QString &aLine, bool aWithInstanceName) const
{
    const QString instance = GetCellOrEmpty(FColInstanceName, aRow).trimmed();
    if (aWithInstanceName && !instance.isEmpty())
        return instance + QLatin1Char('.') + aLine.trimmed();
    return aLine.trimmed();
}

// Gives the single output symbol of an active module row. On failure aSymbol stays cleared,
// aMessage (when given) gets 6601 (no row), 6602 (inactive row) or 6603 (several non-blank output
// lines), and it returns false.
bool TfrmModule::GetSymbol(const QString &aIdentifier, QString &aSymbol, QString *aMessage) const
{
    aSymbol.clear();
    const int row = FindModuleRow(aIdentifier);
    auto fail = [&](int aNumber) {
        if (aMessage)
            *aMessage = gLoadMessage(aNumber, 30000, {aIdentifier.trimmed()});
        return false;
    };
    if (row < 0)
        return fail(6601);
    if (!IsRowActive(row))
        return fail(6602);
    QStringList lines;
    for (const QString &line : gCellLines(GetCellOrEmpty(FColOutputParam, row)))
        if (!line.trimmed().isEmpty())
            lines << line;
    // One logic line holds one symbol: a module with several outputs has no
    // single one to give.
    if (lines.size() > 1)
        return fail(6603);
    // When the cell has no non-blank line, value(0) yields an empty string and the result is
    // whatever InstanceOutput makes of it.
    aSymbol = InstanceOutput(row, lines.value(0));
    return true;
}

// Each bare name, followed by its instance form when the row has an instance name. Example:
// instance "M1" with lines "A" and "B" gives A, M1.A, B, M1.B.
QStringList TfrmModule::GetOutputSymbols(const QString &aIdentifier) const
{
    QStringList symbols;
    for (const auto &[bare, withInstance] : GetOutputReadings(aIdentifier)) {
        symbols << bare;
        if (!withInstance.isEmpty())
            symbols << withInstance;
    }
    return symbols;
}

// Unlike GetSymbol, this neither checks that the row is active nor limits the count of lines.
// Every non-blank line is trimmed, and the second element stays empty when the row has no instance
// name.
std::vector<std::pair<QString, QString>> TfrmModule::GetOutputReadings(const QString &aIdentifier) const
{
    std::vector<std::pair<QString, QString>> readings;
    const int row = FindModuleRow(aIdentifier);
    if (row < 0)
        return readings;
    const QString instance = GetCellOrEmpty(FColInstanceName, row).trimmed();
    for (const QString &raw : gCellLines(GetCellOrEmpty(FColOutputParam, row))) {
        const QString line = raw.trimmed();
        if (!line.isEmpty())
            readings.emplace_back(line, instance.isEmpty() ? QString() : instance + QLatin1Char('.') + line);
    }
    return readings;
}

// Appends the section heading (project text 4005 for inputs, 4006 for outputs) even when no row
// follows. Then it adds one entry per non-blank output line of the active rows of that kind.
// Example: id "3", line "Out", instance "M1" and the name wanted give "(*3*) M1.Out".
void TfrmModule::AddSectionVariables(QStringList &aList, bool aInput, bool aWithInstanceName) const
{
    aList << gLoadProjectText(aInput ? 4005 : 4006);
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!(aInput ? IsInputModuleRow(r) : IsOutputModuleRow(r)) || !IsRowActive(r))
            continue;
        const QString id = GetCellOrEmpty(FColNr, r).trimmed();
        for (const QString &line : gCellLines(GetCellOrEmpty(FColOutputParam, r)))
            if (!line.trimmed().isEmpty())
                aList << QStringLiteral("(*%1*) %2").arg(id, InstanceOutput(r, line, aWithInstanceName));
    }
}

void TfrmModule::AddVariables(QStringList &aList) const
{
    const TKVIniMgr &ini = gKVIniMgr();
    AddVariables(aList, ini.ShowInputModules(), ini.ShowOutputModules(), ini.AddInstanceNameToOutput());
}

// Input modules always come before output modules.
void TfrmModule::AddVariables(QStringList &aList, bool aInputModules, bool aOutputModules, bool aWithInstanceName) const
{
    if (aInputModules)
        AddSectionVariables(aList, true, aWithInstanceName);
    if (aOutputModules)
        AddSectionVariables(aList, false, aWithInstanceName);
}

// Trimmed, non-empty instance names of active input or output rows in row order; duplicates are
// kept.
QStringList TfrmModule::InstanceNames(bool aInput) const
{
    QStringList names;
    for (int r = FRowFirstX; r <= FRowLastX; ++r) {
        if (!(aInput ? IsInputModuleRow(r) : IsOutputModuleRow(r)) || !IsRowActive(r))
            continue;
        const QString name = GetCellOrEmpty(FColInstanceName, r).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QStringList TfrmModule::GetInputInstanceName() const { return InstanceNames(true); }

QStringList TfrmModule::GetOutputInstanceName() const { return InstanceNames(false); }
