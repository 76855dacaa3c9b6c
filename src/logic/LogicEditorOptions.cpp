/*
 * Reads and writes the logic editor's display options through the shared settings manager. A write
 * first compares the wanted options with the ones held now, and does nothing when they are equal.
 * Otherwise it sets the five flags, writes the file, and on a write error sets the former flags
 * again, so the settings in memory match the file.
 */
#include "src/logic/LogicEditorOptions.h"

#include "src/settings/KVIniMgr.h"

namespace {

// Field by field, with no check: used both for the new values and for putting the former ones
// back.
void Apply(TKVIniMgr &aIni, const TLogicEditorDisplayOptions &aOptions)
{
    aIni.SetShowInputSignals(aOptions.ShowInputSignals);
    aIni.SetShowOutputSignals(aOptions.ShowOutputSignals);
    aIni.SetShowOutputModules(aOptions.ShowOutputModules);
    aIni.SetShowInputModules(aOptions.ShowInputModules);
    aIni.SetAddInstanceNameToOutput(aOptions.AddInstanceNameToOutput);
}

} // namespace

TLogicEditorDisplayOptions gReadLogicEditorDisplayOptions()
{
    const TKVIniMgr &ini = gKVIniMgr();
    TLogicEditorDisplayOptions o;
    o.ShowInputSignals = ini.ShowInputSignals();
    o.ShowOutputSignals = ini.ShowOutputSignals();
    o.ShowOutputModules = ini.ShowOutputModules();
    o.ShowInputModules = ini.ShowInputModules();
    o.AddInstanceNameToOutput = ini.AddInstanceNameToOutput();
    return o;
}

bool gWriteLogicEditorDisplayOptions(const TLogicEditorDisplayOptions &aOptions)
{
    const TLogicEditorDisplayOptions before = gReadLogicEditorDisplayOptions();
    if (before == aOptions)
        return true;
    TKVIniMgr &ini = gKVIniMgr();
    Apply(ini, aOptions);
    ini.WriteKVIniFile();
    if (!ini.IsWriteError())
        return true;
    // The file still holds the former values; so must the program.
    Apply(ini, before);
    return false;
}
