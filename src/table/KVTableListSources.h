#pragma once

#include <QStringList>
#include <functional>

// Where the pick lists of table cells take the project's own vocabularies
// from: the project settings (project states, safety-function actions,
// operating modes) and the module library (module names). Each owner
// installs its source; without one a list offers only its fixed entries.
struct TKVTableListSources {
    std::function<QStringList()> ProjectStates;
    std::function<QStringList()> Modules;
    std::function<QStringList()> BActions;
    std::function<QStringList()> OperatingModes;
};

TKVTableListSources &gTableListSources();
