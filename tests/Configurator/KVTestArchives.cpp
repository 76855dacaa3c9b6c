/*
 * Builds ZIP archives in memory for tests. MakeArchive writes a list of entries through libzip.
 * MakeLyingArchive writes the ZIP records byte by byte, so the size the headers declare differs
 * from what the data inflates to. Damaged flips bits in one byte of an archive. Every failed step
 * throws std::runtime_error through Require.
 */
#include "tests/Configurator/KVTestArchives.h"

#include <stdexcept>
#include <zip.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace kvtest {

namespace {
// Used by tests and benchmarks alike, so a failure is thrown, not asserted.
void Require(bool aCondition, const char *aWhat)
{
    if (!aCondition)
        throw std::runtime_error(std::string("building a test archive failed: ") + aWhat);
}
} // namespace

QByteArray MakeArchive(const QList<TArchiveEntry> &aEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    // A growable in-memory source, and ZIP_TRUNCATE starts the archive empty. zip_close frees the
    // source, so zip_source_keep adds a reference that keeps the written bytes readable until
    // zip_source_free at the end.
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *zip = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    Require(zip != nullptr, "zip_open_from_source");
    zip_source_keep(target);
    for (const TArchiveEntry &e : aEntries) {
        // With freep 0, libzip neither frees nor copies the data; it reads it when zip_close
        // writes the archive. aEntries outlives that call, so its byte arrays are still valid
        // then.
        zip_source_t *data = zip_source_buffer(zip, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        const zip_int64_t index = zip_file_add(zip, e.Name.constData(), data, ZIP_FL_ENC_UTF_8);
        Require(index >= 0, e.Name.constData());
        if (e.Stored)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        if (e.SymbolicLink)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(0120777) << 16);
    }
    Require(zip_close(zip) == 0, "zip_close");
    zip_stat_t st;
    zip_stat_init(&st);
    // After zip_close, the kept source holds the finished archive, and its size sizes the result
    // buffer.
    zip_source_stat(target, &st);
    zip_source_open(target);
    QByteArray bytes(qsizetype(st.size), '\0');
    zip_source_read(target, bytes.data(), st.size);
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

namespace {
void Put16(QByteArray &aOut, quint16 aValue)
{
    aOut.append(char(aValue & 0xff)).append(char(aValue >> 8));
}
void Put32(QByteArray &aOut, quint32 aValue)
{
    Put16(aOut, quint16(aValue & 0xffff));
    Put16(aOut, quint16(aValue >> 16));
}
} // namespace

QByteArray MakeLyingArchive(const QByteArray &aName, quint32 aDeclaredSize, qint64 aRealSize)
{
    // Raw deflate of aRealSize zeros: one mebibyte of zeros deflated and
    // flushed to a byte boundary with no history kept, so that the same
    // bytes may follow each other; then the final block.
    Require(aRealSize % (qint64(1) << 20) == 0, "size in whole mebibytes");
    z_stream z{};
    // Window bits of -15 give raw deflate without a zlib header, which is the form ZIP method 8
    // stores.
    Require(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) == Z_OK, "deflateInit2");
    std::vector<unsigned char> zeros(std::size_t(1) << 20, 0);
    std::vector<unsigned char> out(std::size_t(1) << 20);
    auto run = [&](unsigned char *aIn, uInt aSize, int aFlush) {
        z.next_in = aIn;
        z.avail_in = aSize;
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        Require(deflate(&z, aFlush) != Z_STREAM_ERROR, "deflate");
        return QByteArray(reinterpret_cast<const char *>(out.data()), qsizetype(out.size() - z.avail_out));
    };
    // Z_FULL_FLUSH ends on a byte boundary and drops the history, so copies of the piece can
    // follow each other. A real size of 64 MiB repeats it 64 times. The compressed megabyte of
    // zeros fits easily in the 1 MiB output buffer.
    const QByteArray piece = run(zeros.data(), uInt(zeros.size()), Z_FULL_FLUSH);
    QByteArray deflated = piece.repeated(qsizetype(aRealSize >> 20));
    // Z_FINISH adds only the final block, since no input is left.
    deflated += run(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // The check sum fits the bytes the directory claims.
    const std::vector<unsigned char> claimed(aDeclaredSize, 0);
    // The CRC is computed over aDeclaredSize zeros, so the CRC and the declared size agree, and
    // only the inflated length differs.
    const quint32 crc = quint32(crc32(0, claimed.data(), uInt(claimed.size())));

    QByteArray zip;
    // Local file header: version, flags, method 8 (deflate), time and date, then CRC, the real
    // compressed size, the declared uncompressed size, the name length and no extra field.
    Put32(zip, 0x04034b50);
    Put16(zip, 20); Put16(zip, 0); Put16(zip, 8); Put16(zip, 0); Put16(zip, 0x21);
    Put32(zip, crc); Put32(zip, quint32(deflated.size())); Put32(zip, aDeclaredSize);
    Put16(zip, quint16(aName.size())); Put16(zip, 0);
    zip.append(aName).append(deflated);
    // The central directory starts here, and the end record points to this offset.
    const quint32 central = quint32(zip.size());
    Put32(zip, 0x02014b50);
    Put16(zip, 20); Put16(zip, 20); Put16(zip, 0); Put16(zip, 8); Put16(zip, 0); Put16(zip, 0x21);
    Put32(zip, crc); Put32(zip, quint32(deflated.size())); Put32(zip, aDeclaredSize);
    Put16(zip, quint16(aName.size())); Put16(zip, 0); Put16(zip, 0); Put16(zip, 0); Put16(zip, 0);
    Put32(zip, 0); Put32(zip, 0);
    zip.append(aName);
    const quint32 centralSize = quint32(zip.size()) - central;
    Put32(zip, 0x06054b50);
    // End record: disk numbers 0, one entry on this disk and one in total, then the directory's
    // size and offset, and no comment.
    Put16(zip, 0); Put16(zip, 0); Put16(zip, 1); Put16(zip, 1);
    Put32(zip, centralSize); Put32(zip, central); Put16(zip, 0);
    return zip;
}

QByteArray Damaged(QByteArray aArchive, const QByteArray &aNeedle)
{
    const qsizetype at = aArchive.indexOf(aNeedle);
    Require(at >= 0, "the bytes to damage");
    // Only the first occurrence is changed. XOR with 0x55 always gives a different byte, and the
    // caller's archive stays untouched because it is passed by value.
    aArchive[at] = char(aArchive[at] ^ 0x55);
    return aArchive;
}

} // namespace kvtest
