#include "platform/workbook/KVZipPackage.h"

#include "platform/workbook/KVXlsError.h"

#include <zip.h>

#include <ctime>
#include <memory>

namespace {

struct TZipCloser {
    void operator()(zip_t *aZip) const { zip_discard(aZip); }
};
struct TZipFileCloser {
    void operator()(zip_file_t *aFile) const { zip_fclose(aFile); }
};

} // namespace

void TZipPackage::LoadFromBytes(const std::string &aBytes, const TXlsLimits &aLimits)
{
    FEntries.clear();
    FIndex.clear();
    if (aBytes.size() < 22)
        throw EXlsError("The file is not a workbook package (too short for a ZIP archive).");

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(aBytes.data(), aBytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw EXlsError("The workbook package cannot be read.");
    }
    zip_t *raw = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!raw) {
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        throw EXlsError("The file is not a valid workbook package (ZIP archive): " + text + ".");
    }
    zip_error_fini(&error);
    std::unique_ptr<zip_t, TZipCloser> zip(raw);

    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0 || std::size_t(count) > aLimits.MaxEntries)
        throw EXlsError("The workbook package has too many entries.");

    std::size_t total = 0;
    FEntries.reserve(std::size_t(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE))
            throw EXlsError("The workbook package has an unreadable directory entry.");
        std::string name = st.name;
        if (name.empty())
            throw EXlsError("The workbook package has an entry without a name.");
        if (FIndex.count(name))
            throw EXlsError("The workbook package holds the part \"" + name + "\" twice.");
        if (st.size > aLimits.MaxEntrySize)
            throw EXlsError("The part \"" + name + "\" of the workbook package is too large ("
                            + std::to_string(st.size) + " bytes inflated).");
        total += std::size_t(st.size);
        if (total > aLimits.MaxTotalSize)
            throw EXlsError("The workbook package inflates beyond the allowed total size.");

        std::string data;
        if (name.back() != '/' && st.size > 0) {
            std::unique_ptr<zip_file_t, TZipFileCloser> file(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
            if (!file)
                throw EXlsError("The part \"" + name + "\" cannot be opened: "
                                + zip_strerror(zip.get()) + ".");
            data.resize(std::size_t(st.size));
            std::size_t got = 0;
            while (got < data.size()) {
                const zip_int64_t n = zip_fread(file.get(), data.data() + got, data.size() - got);
                if (n < 0)
                    throw EXlsError("The part \"" + name + "\" is damaged: "
                                    + zip_file_strerror(file.get()) + ".");
                if (n == 0)
                    break;
                got += std::size_t(n);
            }
            if (got != data.size())
                throw EXlsError("The part \"" + name + "\" is truncated.");
            // A further read checks the CRC and that nothing follows the declared size.
            char probe;
            const zip_int64_t n = zip_fread(file.get(), &probe, 1);
            if (n != 0)
                throw EXlsError("The part \"" + name + "\" is damaged (size or checksum mismatch).");
        }
        FIndex.emplace(name, FEntries.size());
        FEntries.push_back({std::move(name), std::move(data)});
    }
}

std::string TZipPackage::SaveToBytes() const
{
    zip_error_t error;
    zip_error_init(&error);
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
    zip_source_keep(source);

    // 1980-01-01: the DOS epoch, so saving the same content twice gives the same bytes.
    std::tm stamp{};
    stamp.tm_year = 80;
    stamp.tm_mday = 1;
    stamp.tm_isdst = -1;
    const std::time_t mtime = std::mktime(&stamp);

    auto fail = [&](const std::string &aWhat) {
        const std::string text = zip_strerror(zip);
        zip_discard(zip);
        zip_source_free(source);
        throw EXlsError("The workbook package cannot be written (" + aWhat + "): " + text + ".");
    };
    for (const TEntry &entry : FEntries) {
        zip_int64_t index;
        if (!entry.Name.empty() && entry.Name.back() == '/') {
            index = zip_dir_add(zip, entry.Name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *data = zip_source_buffer(zip, entry.Data.data(), entry.Data.size(), 0);
            if (!data)
                fail(entry.Name);
            index = zip_file_add(zip, entry.Name.c_str(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(data);
                fail(entry.Name);
            }
            // Large parts (big sheets) favour speed; small ones the usual ratio.
            const zip_uint32_t level = entry.Data.size() > (std::size_t(1) << 20) ? 1 : 6;
            if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, level) != 0)
                fail(entry.Name);
        }
        if (index < 0)
            fail(entry.Name);
        zip_file_set_mtime(zip, zip_uint64_t(index), mtime, 0);
    }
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
    return it == FIndex.end() ? nullptr : &FEntries[it->second].Data;
}

const std::string &TZipPackage::Get(const std::string &aName) const
{
    const std::string *data = Find(aName);
    if (!data)
        throw EXlsError("The workbook package has no part \"" + aName + "\".");
    return *data;
}

void TZipPackage::Set(const std::string &aName, std::string aData)
{
    const auto it = FIndex.find(aName);
    if (it != FIndex.end()) {
        FEntries[it->second].Data = std::move(aData);
        return;
    }
    FIndex.emplace(aName, FEntries.size());
    FEntries.push_back({aName, std::move(aData)});
}

void TZipPackage::Remove(const std::string &aName)
{
    const auto it = FIndex.find(aName);
    if (it == FIndex.end())
        return;
    FEntries.erase(FEntries.begin() + std::ptrdiff_t(it->second));
    FIndex.clear();
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        FIndex.emplace(FEntries[i].Name, i);
}
