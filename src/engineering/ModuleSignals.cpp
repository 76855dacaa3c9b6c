/*
 * Holds the one process-wide module signal provider and answers through it whether a module
 * architecture exists and what the current bindings are. A function the provider lacks counts as
 * no architecture or no bindings.
 */
#include "src/engineering/ModuleSignals.h"

bool gIsValidModuleSymbol(const QString &aSymbol)
{
    if (aSymbol.trimmed().isEmpty())
        return false;
    for (const QChar c : aSymbol)
        if (c.unicode() < 32)
            return false;
    return true;
}

TKVModuleSignalProvider &gModuleSignalProvider()
{
    static TKVModuleSignalProvider provider;
    return provider;
}

bool gModuleArchitectureExists()
{
    const TKVModuleSignalProvider &p = gModuleSignalProvider();
    return p.ModuleArchitectureExists && p.ModuleArchitectureExists();
}

std::vector<TModuleSignalBinding> gGetModuleSignalBindings()
{
    // Asked only while an architecture exists, so a table without it yields an empty list.
    if (!gModuleArchitectureExists() || !gModuleSignalProvider().GetModuleSignalBindings)
        return {};
    return gModuleSignalProvider().GetModuleSignalBindings();
}
