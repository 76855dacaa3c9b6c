// What the proof sums and the row numbering read from one data row, kept
// from pass to pass by the row's content stamp. A pass over a large table
// then derives facts only for the rows that changed since the last pass; the
// others are taken over in order, however far inserts and deletes shifted them.
#pragma once

#include <QStringList>

#include <algorithm>

#include <cstdint>
#include <vector>

struct TKVRowFacts {
    bool IsNr = false;    // a numbered row (not a comment row)
    bool Locked = false;
    bool Active = false;
    bool VeriOK = false;
    bool DiagOK = false;
    bool ValiOK = false;
    bool HasNumber = false; // the identifier splits into prefix and number
    int Number = 0;
};

// Everything besides a row's own content that its facts depend on: the
// identifier prefixes and the columns read. Another context starts afresh.
struct TKVRowFactsContext {
    QStringList Prefixes;
    std::vector<int> Columns;
    bool operator==(const TKVRowFactsContext &) const = default;
};

class TKVRowFactsCache {
public:
    // The facts of the rows with the content stamps aStamps, in their order
    // (stamp 0: derived afresh, not kept). aCompute(i) derives the facts of
    // the i-th row.
    template <class TCompute>
    const std::vector<TKVRowFacts> &Refresh(const TKVRowFactsContext &aContext,
                                            const std::vector<std::uint64_t> &aStamps, TCompute &&aCompute);

private:
    struct TEntry {
        std::uint64_t Stamp = 0;
        TKVRowFacts Facts;
    };
    // How far ahead of the cursor a kept row is looked for. A block of
    // deleted rows longer than this costs one fresh derivation of the rows
    // after it.
    static constexpr std::size_t cLookAhead = 32;

    // The previous pass's entry for aStamp, looked for a short way ahead of
    // the cursor: rows keep their order, so only inserted, deleted or
    // changed rows move it on by more than one.
    const TEntry *Take(std::uint64_t aStamp)
    {
        const std::size_t end = std::min(FEntries.size(), FCursor + cLookAhead);
        for (std::size_t k = FCursor; k < end; ++k)
            if (FEntries[k].Stamp == aStamp) {
                FCursor = k + 1;
                return &FEntries[k];
            }
        return nullptr;
    }

    TKVRowFactsContext FContext;
    std::vector<TEntry> FEntries; // the last pass, in row order
    std::vector<TEntry> FNext;
    std::vector<TKVRowFacts> FFacts;
    std::size_t FCursor = 0;
};

template <class TCompute>
const std::vector<TKVRowFacts> &TKVRowFactsCache::Refresh(const TKVRowFactsContext &aContext,
                                                          const std::vector<std::uint64_t> &aStamps,
                                                          TCompute &&aCompute)
{
    if (!(aContext == FContext)) {
        FEntries.clear();
        FContext = aContext;
    }
    const std::size_t count = aStamps.size();
    FFacts.resize(count);
    FNext.clear();
    FNext.reserve(count);
    FCursor = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t stamp = aStamps[i];
        const TEntry *kept = stamp != 0 ? Take(stamp) : nullptr;
        FFacts[i] = kept ? kept->Facts : aCompute(i);
        if (stamp != 0)
            FNext.push_back({stamp, FFacts[i]});
    }
    FEntries.swap(FNext);
    return FFacts;
}
