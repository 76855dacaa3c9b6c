#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the IO list and the module architecture table exchange about module
// signals: which module instances use which signal symbols (bindings), and
// the new signals a module asks the IO list to register (definitions).

// The side of the machine a module row or a signal belongs to: input
// modules read input signals, output modules drive output signals.
enum TModuleSignalSource { msInput, msOutput };

// One active module row: its side, its instance name and its signal cell
// (one symbol per line).
struct TModuleSignalBinding {
    TModuleSignalSource Source = msInput;
    QString InstanceName;
    QString InputText;
};

// A signal that a module wants listed in the IO list.
struct TModuleSignalDefinition {
    QString Symbol;
    QString Description;
};

// The outcome of checking definitions before they are registered.
enum TModuleSignalValidation { mvReady, mvMissingArea, mvNoRights, mvInvalid, mvDuplicate };

// A symbol may be registered when it is not empty after trimming and holds
// no control character.
bool gIsValidModuleSymbol(const QString &aSymbol);

// The module architecture table as the IO list sees it. The table installs
// both functions while it exists and removes them when it goes; without
// them there is no module architecture and no binding.
struct TKVModuleSignalProvider {
    std::function<bool()> ModuleArchitectureExists;
    std::function<std::vector<TModuleSignalBinding>()> GetModuleSignalBindings;
};

TKVModuleSignalProvider &gModuleSignalProvider();
bool gModuleArchitectureExists();
std::vector<TModuleSignalBinding> gGetModuleSignalBindings();
