#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Bounds that protect reading a workbook from absurd or hostile input. A
// package is small on disk and may inflate to anything: every bound holds
// for what is actually read, never for what a header declares.
struct TXlsLimits {
    std::size_t MaxEntries = 20000;                      // entries in the ZIP directory
    std::size_t MaxEntrySize = std::size_t(64) << 20;    // inflated size of one part read
    std::size_t MaxTotalSize = std::size_t(256) << 20;   // inflated size of all parts read
    // Inflated bytes per compressed byte of a part, once it is larger than
    // RatioFreeSize (small parts may compress at any ratio). Spreadsheet
    // parts stay far below; a bomb lies far above.
    std::size_t MaxCompressionRatio = 100;
    std::size_t RatioFreeSize = std::size_t(1) << 20;
    int MaxXmlDepth = 256;                               // element nesting of any parsed part
    // Markup of a part read as a document tree (each node costs far more
    // than its text): counted as its '<' characters before parsing.
    std::size_t MaxXmlNodes = 2'000'000;
    // Cells of the whole workbook: those read from its sheets and those the
    // used ranges of its imported sheets span, summed over the sheets; the
    // shared strings may not outnumber it. A large project holds about a
    // tenth of a million.
    long long MaxCells = 4'000'000;
    // Entries of each list of the styles part (number formats, fonts, fills,
    // borders, cell formats): the 64 Ki cell formats spreadsheet programs have.
    std::size_t MaxStyleEntries = 65536;
    std::size_t MaxPictures = 10000;                     // pictures in the drawing of one sheet
};

// Whether a package entry name stays inside the package's folder: no
// leading slash or backslash, no drive, no ".." step (gZipNameFault's
// loose rules).
bool gXlsSafePartName(const std::string &aName);

// A ZIP package: the entries in their stored order. A part is inflated on
// its first read (Find, Get), within the limits given to LoadFromBytes, and
// held from then on; parts never read are written back by a save with their
// original compressed bytes, so foreign content survives a save without ever
// being inflated. Entries whose name leaves the package's folder are left out
// on reading (DroppedNames) and never written.
class TZipPackage {
public:
    // Reads the directory; throws EXlsError for anything that is not a sound
    // ZIP archive, EXlsLimitError for more entries than aLimits allow.
    void LoadFromBytes(const std::string &aBytes, const TXlsLimits &aLimits);
    // Deflates every entry into a new archive (fixed time stamps, so equal
    // content gives equal bytes).
    std::string SaveToBytes() const;

    bool Contains(const std::string &aName) const { return FIndex.count(aName) != 0; }
    // The part's bytes, inflated on first use; nullptr when absent. Throws
    // EXlsError for a damaged part, EXlsLimitError for one beyond the limits.
    const std::string *Find(const std::string &aName) const;
    // Throws EXlsError naming the part when it is absent.
    const std::string &Get(const std::string &aName) const;
    // Replaces the entry's bytes, or appends a new entry.
    void Set(const std::string &aName, std::string aData);
    void Remove(const std::string &aName);
    // Entry names in their stored order.
    std::vector<std::string> Names() const;
    // Whether the entry was stored as a symbolic link (its data is the
    // link's target, which an unpacker must never create as a link).
    bool IsSymbolicLink(const std::string &aName) const;
    // Names of entries left out on reading because they leave the folder.
    const std::vector<std::string> &DroppedNames() const { return FDropped; }
    // Inflated bytes of the parts read so far.
    std::size_t InflatedBytes() const { return FInflated; }

private:
    // The archive read, shared by copies of the package (its parts are read
    // one at a time, never concurrently).
    struct TSource;
    struct TEntry {
        std::string Name;
        mutable std::string Data;
        mutable bool Loaded = true;      // false: still only in the source archive
        long long SourceIndex = -1;      // index in the source archive, -1 for a new entry
        std::size_t CompressedSize = 0;
        std::size_t DeclaredSize = 0;    // inflated size the directory claims
        bool SymbolicLink = false;
    };
    std::shared_ptr<TSource> FSource;
    std::vector<TEntry> FEntries;
    std::unordered_map<std::string, std::size_t> FIndex;
    std::vector<std::string> FDropped;
    TXlsLimits FLimits;
    mutable std::size_t FInflated = 0;

    void Inflate(const TEntry &aEntry) const;
};
