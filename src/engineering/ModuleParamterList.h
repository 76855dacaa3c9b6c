#pragma once

#include "src/engineering/ModuleParameter.h"

#include <functional>
#include <memory>
#include <vector>

// The parameters of one module, owned by the list.
class TModuleParameterList {
public:
    TModuleParameterList() = default;
    TModuleParameterList(const TModuleParameterList &) = delete;
    TModuleParameterList &operator=(const TModuleParameterList &) = delete;

    int Count() const { return int(FItems.size()); }
    TModuleParameter *Items(int aIndex) const { return FItems.at(std::size_t(aIndex)).get(); }

    // Creates and appends a parameter; the list keeps it.
    TModuleParameter *AddParamterAsString(const QString &aName, const QString &aValue, bool aIsNew);
    void Clear();

    // Notifications to the owning module.
    std::function<void(TModuleParameter *aItem)> OnAdded;
    std::function<void()> OnCleared;

private:
    std::vector<std::unique_ptr<TModuleParameter>> FItems;
};
