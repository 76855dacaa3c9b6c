/*
 * Maps each distinct TGridCellLook to a small id. FLooks holds the looks by id and FIndex maps a
 * look back to its id, so Intern either finds an equal look or appends a new one. Clear, which the
 * constructor calls, reseeds both with the default look as id 0.
 */
#include "platform/grid/TKVGridLookTable.h"

#include <QHash>

namespace {
inline void HashMix(std::size_t& aSeed, std::size_t aValue)
{
    // Boost-style hash_combine step using the 64-bit golden-ratio constant.
    aSeed ^= aValue + 0x9e3779b97f4a7c15ull + (aSeed << 6) + (aSeed >> 2);
}
}  // namespace

std::size_t TGridCellLookHash::operator()(const TGridCellLook& aLook) const noexcept
{
    std::size_t h = aLook.FColor;
    HashMix(h, aLook.FFontColor);
    HashMix(h, aLook.FFontStyle);
    HashMix(h, qHash(aLook.FFontName));
    HashMix(h, std::size_t(aLook.FFontSize));
    HashMix(h, aLook.FHAlign | (aLook.FVAlign << 4) | (aLook.FWordWrap << 8));
    HashMix(h, std::size_t(aLook.FRotation));
    HashMix(h, qHash(aLook.FComment));
    HashMix(h, (aLook.FReadOnly ? 1u : 0u) | (aLook.FLocked ? 2u : 0u));
    // For each border, the style goes into the high 32 bits and the colour into the low ones.
    for (const TGridBorder& b : aLook.FBorders)
        HashMix(h, (std::size_t(b.FStyle) << 32) | b.FColor);
    HashMix(h, qHash(aLook.FCommentAuthor));
    return h;
}

TKVGridLookTable::TKVGridLookTable()
{
    Clear();
}

std::uint32_t TKVGridLookTable::Intern(const TGridCellLook& aLook)
{
    auto it = FIndex.find(aLook);
    if (it != FIndex.end())
        return it->second;
    // A new look takes the next index: with only the default present, the first new look gets id
    // 1.
    const auto id = std::uint32_t(FLooks.size());
    FLooks.push_back(aLook);
    FIndex.emplace(aLook, id);
    return id;
}

void TKVGridLookTable::Clear()
{
    FLooks.assign(1, TGridCellLook());
    FIndex.clear();
    // The default look is indexed too, so interning it returns 0 instead of adding a copy.
    FIndex.emplace(TGridCellLook(), 0u);
}

void TKVGridLookTable::Swap(TKVGridLookTable& aOther) noexcept
{
    FLooks.swap(aOther.FLooks);
    FIndex.swap(aOther.FIndex);
}
