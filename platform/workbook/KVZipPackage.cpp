/*
 * Reads a ZIP archive held in memory with libzip into an ordered list of entries plus a name
 * index, inflates parts only on first read under per-part, total and ratio limits, and writes a
 * new archive on save. LoadFromBytes copies the bytes into a shared TSource, so the open zip_t
 * stays usable later: Inflate reads parts from it, and SaveToBytes copies unread parts straight
 * from it. FIndex maps each name to its position in FEntries, so Set appends to both and Remove
 * rebuilds the map. Find is the only caller of Inflate, and FInflated grows with each part read,
 * which is what the total limit is checked against.
 */
#include "platform/workbook/KVZipPackage.h"

#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVZipEntryName.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string_view>

namespace {

// zip_discard closes the archive without writing anything, which suits an archive opened
// read-only.
struct TZipCloser {
    void operator()(zip_t *aZip) const { zip_discard(aZip); }
};
// Releases the read handle of one entry opened by zip_fopen_index.
struct TZipFileCloser {
    void operator()(zip_file_t *aFile) const { zip_fclose(aFile); }
};

// Inflated parts are read in pieces of this size: a header's declared size
// is never what is allocated.
constexpr std::size_t cReadChunk = std::size_t(64) << 10;

// The file type bits of a Unix mode, as archivers store them in the upper
// half of an entry's external attributes.
constexpr zip_uint32_t cUnixFileTypeMask = 0170000;
// The Unix file type value of a symbolic link (S_IFLNK).
constexpr zip_uint32_t cUnixSymbolicLink = 0120000;

// Whole MiB, rounded down: 64 << 20 bytes gives "64 MiB", anything under 1 MiB gives "0 MiB".
std::string SizeText(std::size_t aBytes) { return std::to_string(aBytes >> 20) + " MiB"; }

} // namespace

// The archive as read: its bytes and the open archive over them.
struct TZipPackage::TSource {
    // Zip is declared after Bytes, so it is destroyed first, while the buffer it reads from still
    // exists.
    std::string Bytes;
    std::unique_ptr<zip_t, TZipCloser> Zip;
};

// Loose rules only: a backslash counts as a separator, and device names or odd characters are
// allowed.
bool gXlsSafePartName(const std::string &aName) { return gZipNameFault(aName, false) == eznOk; }

void TZipPackage::LoadFromBytes(const std::string &aBytes, const TXlsLimits &aLimits)
{
    // All state is reset first, so a load that throws early leaves an empty package that already
    // holds the new limits.
    FEntries.clear();
    FIndex.clear();
    FDropped.clear();
    FSource.reset();
    FInflated = 0;
    FLimits = aLimits;
    // 22 bytes is the end-of-central-directory record alone, the smallest possible ZIP archive.
    if (aBytes.size() < 22)
        throw EXlsError("The file is not a workbook package (too short for a ZIP archive).");

    auto source = std::make_shared<TSource>();
    // The archive reads from this copy, not from the caller's string, which may go away.
    source->Bytes = aBytes;
    zip_error_t error;
    zip_error_init(&error);
    // Flag 0: the source does not free the buffer, because Bytes owns it.
    zip_source_t *buffer = zip_source_buffer_create(source->Bytes.data(), source->Bytes.size(), 0, &error);
    if (!buffer) {
        zip_error_fini(&error);
        throw EXlsError("The workbook package cannot be read.");
    }
    // ZIP_CHECKCONS asks libzip to run extra consistency checks on the archive while opening it.
    zip_t *raw = zip_open_from_source(buffer, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!raw) {
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        // When opening fails, the caller still owns the buffer source and must free it.
        zip_source_free(buffer);
        throw EXlsError("The file is not a valid workbook package (ZIP archive): " + text + ".");
    }
    zip_error_fini(&error);
    // Once opened, the archive owns the buffer source, and discarding the archive releases it.
    source->Zip.reset(raw);
    zip_t *zip = raw;

    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count < 0)
        throw EXlsError("The workbook package has an unreadable directory.");
    // The count is checked before reserve, so the reservation is bounded by MaxEntries.
    if (std::size_t(count) > aLimits.MaxEntries)
        throw EXlsLimitError("", "The workbook package has " + std::to_string(count) + " entries, more than the "
                                     + std::to_string(aLimits.MaxEntries) + " allowed.",
                             EXlsLimitError::elEntries);

    FEntries.reserve(std::size_t(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            throw EXlsError("The workbook package has an unreadable directory entry.");
        std::string name = st.name;
        if (name.empty())
            throw EXlsError("The workbook package has an entry without a name.");
        // A name such as "../x" or "/etc/x" could only ever be meant to reach
        // outside the package when unpacked: left out, and never written back.
        if (!gXlsSafePartName(name)) {
            FDropped.push_back(std::move(name));
            continue;
        }
        // Only kept names are indexed, so dropped names may repeat without error.
        if (FIndex.count(name))
            throw EXlsError("The workbook package holds the part \"" + name + "\" twice.");
        TEntry entry;
        entry.Name = std::move(name);
        // This is the index in the archive, not the position in FEntries; the two differ once any
        // name is dropped.
        entry.SourceIndex = i;
        entry.CompressedSize = std::size_t(st.comp_size);
        entry.DeclaredSize = std::size_t(st.size);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // Symbolic links are only recognised in entries made on Unix, whose mode is in the upper
        // 16 bits; for every other system the flag stays false.
        if (zip_file_get_external_attributes(zip, zip_uint64_t(i), 0, &opsys, &attributes) == 0
            && opsys == ZIP_OPSYS_UNIX)
            entry.SymbolicLink = ((attributes >> 16) & cUnixFileTypeMask) == cUnixSymbolicLink;
        // Folders and empty entries have nothing to inflate.
        entry.Loaded = entry.Name.back() == '/' || st.size == 0;
        FIndex.emplace(entry.Name, FEntries.size());
        FEntries.push_back(std::move(entry));
    }
    FSource = std::move(source);
}

void TZipPackage::Inflate(const TEntry &aEntry) const
{
    const std::string &name = aEntry.Name;
    // A part may inflate to the ratio allowed, but never past the part limit
    // nor past what is left of the total.
    std::size_t allowed = std::min(FLimits.MaxEntrySize, FLimits.MaxTotalSize - std::min(FInflated, FLimits.MaxTotalSize));
    // For example, 50 KiB compressed times 100 is about 4.9 MiB; 5 KiB compressed gives 500 KiB,
    // so the 1 MiB free size applies instead.
    const std::size_t byRatio = std::max(FLimits.RatioFreeSize, aEntry.CompressedSize * FLimits.MaxCompressionRatio);
    // Records whether the ratio, rather than a size limit, set the cap, so refuse can pick the
    // matching message.
    const bool ratioBinds = byRatio < allowed;
    allowed = std::min(allowed, byRatio);

    auto refuse = [&] {
        if (ratioBinds)
            throw EXlsLimitError(name, "The part \"" + name + "\" of the workbook package inflates to more than "
                                           + std::to_string(FLimits.MaxCompressionRatio)
                                           + " times its compressed size.",
                                 EXlsLimitError::elCompressionRatio);
        // If the ratio did not bind and the cap is under the per-part limit, what remained of the
        // total was the smaller bound.
        if (allowed < FLimits.MaxEntrySize)
            throw EXlsLimitError(name, "The part \"" + name + "\" takes the workbook package beyond "
                                           + SizeText(FLimits.MaxTotalSize) + " inflated.",
                                 EXlsLimitError::elSize);
        throw EXlsLimitError(name, "The part \"" + name + "\" of the workbook package inflates to more than "
                                       + SizeText(FLimits.MaxEntrySize) + ".",
                             EXlsLimitError::elSize);
    };
    // A part that says it is too large is refused before a byte is inflated;
    // one that says less is held to what it says while it is read.
    if (aEntry.DeclaredSize > allowed)
        refuse();
    // Once the declared size has passed the limits, it becomes the cap, so extra data counts as
    // damage, not as a limit breach.
    allowed = aEntry.DeclaredSize;

    std::unique_ptr<zip_file_t, TZipFileCloser> file(
        zip_fopen_index(FSource->Zip.get(), zip_uint64_t(aEntry.SourceIndex), 0));
    if (!file)
        throw EXlsError("The part \"" + name + "\" cannot be opened: " + zip_strerror(FSource->Zip.get()) + ".");
    std::string data;
    data.reserve(std::min(allowed, cReadChunk));
    for (;;) {
        const std::size_t at = data.size();
        if (at > allowed)
            throw EXlsError("The part \"" + name + "\" is damaged (it inflates to more than its declared size).");
        // One byte more than allowed is read, to tell "exactly the limit" from "beyond".
        const std::size_t want = std::min(cReadChunk, allowed + 1 - at);
        data.resize(at + want);
        const zip_int64_t n = zip_fread(file.get(), data.data() + at, want);
        if (n < 0)
            throw EXlsError("The part \"" + name + "\" is damaged: " + zip_file_strerror(file.get()) + ".");
        // Shrinks back to the bytes actually read; a read of 0 bytes ends the loop.
        data.resize(at + std::size_t(n));
        if (n == 0)
            break;
    }
    // Fewer bytes than declared means the part is truncated.
    if (data.size() != aEntry.DeclaredSize)
        throw EXlsError("The part \"" + name + "\" is truncated.");
    // libzip checked the checksum when the data ended.
    FInflated += data.size();
    // Data and Loaded are mutable, which lets the const Find cache the result.
    aEntry.Data = std::move(data);
    aEntry.Loaded = true;
}

std::string TZipPackage::SaveToBytes() const
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that receives the new archive in memory.
    zip_source_t *source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw EXlsError("Out of memory while writing the workbook package.");
    }
    zip_t *zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (!zip) {
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        throw EXlsError("The workbook package cannot be created: " + text + ".");
    }
    zip_error_fini(&error);
    // The extra reference keeps the source alive after zip_close, so the written bytes can be read
    // back.
    zip_source_keep(source);

    // 1980-01-01: the DOS epoch, so saving the same content twice gives the same bytes.
    std::tm stamp{};
    // tm_year counts from 1900 and tm_mon 0 is January; mktime reads the fields as local time, and
    // tm_isdst -1 lets it decide daylight saving.
    stamp.tm_year = 80;
    stamp.tm_mday = 1;
    stamp.tm_isdst = -1;
    const std::time_t mtime = std::mktime(&stamp);

    // Discards the archive so nothing is written, drops the kept source reference, then throws.
    auto fail = [&](const std::string &aWhat) {
        const std::string text = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(source);
        throw EXlsError("The workbook package cannot be written (" + aWhat + "): " + text + ".");
    };
    for (const TEntry &entry : FEntries) {
        if (!gXlsSafePartName(entry.Name))
            fail("the entry name \"" + entry.Name + "\" leaves the package's folder");
        zip_int64_t index;
        // A trailing "/" makes a folder entry with no data.
        if (!entry.Name.empty() && entry.Name.back() == '/') {
            index = zip_dir_add(zip, entry.Name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // A part never read is copied with its compressed bytes as they are.
            zip_source_t *data =
                entry.Loaded ? zip_source_buffer(zip, entry.Data.data(), entry.Data.size(), 0)
                             : zip_source_zip(zip, FSource->Zip.get(), zip_uint64_t(entry.SourceIndex), 0, 0, -1);
            if (!data)
                fail(entry.Name);
            index = zip_file_add(zip, entry.Name.c_str(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // When zip_file_add fails, the caller still owns the data source.
                zip_source_free(data);
                fail(entry.Name);
            }
            // Large parts (big sheets) favour speed; small ones the usual ratio.
            const zip_uint32_t level = entry.Data.size() > (std::size_t(1) << 20) ? 1 : 6;
            // Only loaded parts are recompressed; copied parts keep the method they were stored
            // with.
            if (entry.Loaded && zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, level) != 0)
                fail(entry.Name);
        }
        // Also catches a failed zip_dir_add.
        if (index < 0)
            fail(entry.Name);
        zip_file_set_mtime(zip, zip_uint64_t(index), mtime, 0);
    }
    // zip_close writes the whole archive into the buffer source; after a failed close the archive
    // is still open for fail to discard.
    if (zip_close(zip) != 0)
        fail("closing");

    std::string out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(source, &st) != 0 || zip_source_open(source) != 0) {
        zip_source_free(source);
        throw EXlsError("The written workbook package cannot be read back.");
    }
    out.resize(std::size_t(st.size));
    std::size_t got = 0;
    // Reads until the buffer is full or a read returns 0 or -1; a short result is caught below.
    while (got < out.size()) {
        const zip_int64_t n = zip_source_read(source, out.data() + got, out.size() - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    zip_source_close(source);
    zip_source_free(source);
    if (got != out.size())
        throw EXlsError("The written workbook package cannot be read back.");
    return out;
}

const std::string *TZipPackage::Find(const std::string &aName) const
{
    const auto it = FIndex.find(aName);
    if (it == FIndex.end())
        return nullptr;
    const TEntry &entry = FEntries[it->second];
    // First use inflates the part, and an exception from Inflate passes to the caller.
    if (!entry.Loaded)
        Inflate(entry);
    return &entry.Data;
}

const std::string &TZipPackage::Get(const std::string &aName) const
{
    const std::string *data = Find(aName);
    if (!data)
        throw EXlsError("The workbook package has no part \"" + aName + "\".");
    return *data;
}

// An existing entry keeps its position and symbolic-link flag; with Loaded set, the next save
// writes and deflates the new data. A new entry keeps SourceIndex -1.
void TZipPackage::Set(const std::string &aName, std::string aData)
{
    if (!gXlsSafePartName(aName))
        throw EXlsError("The part name \"" + aName + "\" leaves the workbook package's folder.");
    const auto it = FIndex.find(aName);
    if (it != FIndex.end()) {
        TEntry &entry = FEntries[it->second];
        entry.Data = std::move(aData);
        entry.Loaded = true;
        return;
    }
    FIndex.emplace(aName, FEntries.size());
    TEntry entry;
    entry.Name = aName;
    entry.Data = std::move(aData);
    FEntries.push_back(std::move(entry));
}

void TZipPackage::Remove(const std::string &aName)
{
    const auto it = FIndex.find(aName);
    if (it == FIndex.end())
        return;
    // Erasing shifts every later position, so the whole index is rebuilt. An absent name is a
    // no-op.
    FEntries.erase(FEntries.begin() + std::ptrdiff_t(it->second));
    FIndex.clear();
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        FIndex.emplace(FEntries[i].Name, i);
}

bool TZipPackage::IsSymbolicLink(const std::string &aName) const
{
    const auto it = FIndex.find(aName);
    // An unknown name gives false.
    return it != FIndex.end() && FEntries[it->second].SymbolicLink;
}

std::vector<std::string> TZipPackage::Names() const
{
    // Only kept entries are listed; dropped names are in FDropped.
    std::vector<std::string> names;
    names.reserve(FEntries.size());
    for (const TEntry &entry : FEntries)
        names.push_back(entry.Name);
    return names;
}
