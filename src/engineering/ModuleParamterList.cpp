/*
 * The list owns its parameters and reports additions and clearing through OnAdded and OnCleared.
 */
#include "src/engineering/ModuleParamterList.h"

TModuleParameter *TModuleParameterList::AddParamterAsString(const QString &aName, const QString &aValue, bool aIsNew)
{
    FItems.push_back(std::make_unique<TModuleParameter>(aName, aValue, aIsNew));
    TModuleParameter *item = FItems.back().get();
    if (OnAdded)
        OnAdded(item);
    return item;
}

void TModuleParameterList::Clear()
{
    // Clearing an empty list sends no notification.
    if (FItems.empty())
        return;
    FItems.clear();
    if (OnCleared)
        OnCleared();
}
