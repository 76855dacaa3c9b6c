// Interned cell looks. Most cells share one of a handful of looks, so a cell
// keeps only a 32-bit id into this table; id 0 is always the default look.
#pragma once

#include "platform/grid/KVGridTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct TGridCellLookHash {
    std::size_t operator()(const TGridCellLook& aLook) const noexcept;
};

class TKVGridLookTable {
public:
    TKVGridLookTable();

    // The id of the look, adding it when new. The default look is id 0.
    std::uint32_t Intern(const TGridCellLook& aLook);
    const TGridCellLook& Look(std::uint32_t aId) const { return FLooks[aId]; }
    std::uint32_t Count() const { return std::uint32_t(FLooks.size()); }
    bool IsValidId(std::uint32_t aId) const { return aId < FLooks.size(); }

    // Back to only the default look.
    void Clear();

    void Swap(TKVGridLookTable& aOther) noexcept;

private:
    std::vector<TGridCellLook> FLooks;
    std::unordered_map<TGridCellLook, std::uint32_t, TGridCellLookHash> FIndex;
};
