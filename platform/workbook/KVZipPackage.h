#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

// Bounds that protect reading a package from absurd or hostile input.
struct TXlsLimits {
    std::size_t MaxEntries = 20000;                      // entries in the ZIP directory
    std::size_t MaxEntrySize = std::size_t(512) << 20;   // inflated size of one part
    std::size_t MaxTotalSize = std::size_t(1536) << 20;  // inflated size of all parts
    int MaxXmlDepth = 256;                               // element nesting of any parsed part
    long long MaxCells = 20'000'000;                     // rows x columns of a grid import
    std::size_t MaxPictures = 10000;                     // pictures in the drawing of one sheet
};

// A ZIP package held in memory: the entries in their stored order with their
// inflated bytes. Parts the caller never touches are written back with the
// same bytes, so foreign content survives a save.
class TZipPackage {
public:
    struct TEntry {
        std::string Name;
        std::string Data;
    };

    // Reads every entry; throws EXlsError for anything that is not a sound
    // ZIP archive within aLimits.
    void LoadFromBytes(const std::string &aBytes, const TXlsLimits &aLimits);
    // Deflates every entry into a new archive (fixed time stamps, so equal
    // content gives equal bytes).
    std::string SaveToBytes() const;

    bool Contains(const std::string &aName) const { return Find(aName) != nullptr; }
    const std::string *Find(const std::string &aName) const;
    // Throws EXlsError naming the part when it is absent.
    const std::string &Get(const std::string &aName) const;
    // Replaces the entry's bytes, or appends a new entry.
    void Set(const std::string &aName, std::string aData);
    void Remove(const std::string &aName);
    const std::vector<TEntry> &Entries() const { return FEntries; }

private:
    std::vector<TEntry> FEntries;
    std::unordered_map<std::string, std::size_t> FIndex;
};
