/*
 * Stores option records in an enciphered binary file. gEncodePropRecords lays the records out as a
 * little-endian int32 count followed by fixed-size records of length-prefixed Latin-1 strings,
 * single bytes and int32 fields, and gDecodePropRecords reads that layout back with TRecordReader.
 * The encoded bytes are padded to whole 8-byte blocks and run through OpenSSL's Blowfish-ECB, and
 * reading checks and strips that padding again. Every failure is thrown as a TCfgFileError, whose
 * kind separates bad input from a missing, empty or unreadable file.
 */
#include "KVConfigOptionsFile.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace kvcfg {
namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void Fail(TCfgFileErrorKind aKind, const std::string& aWhat)
{
    throw TCfgFileError(aKind, aWhat);
}

// ---- text conversion ----------------------------------------------------

std::string Utf8ToLatin1(const std::string& aText, const char* aField)
{
    std::string out;
    out.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size();) {
        const auto c = static_cast<unsigned char>(aText[i]);
        // ASCII passes through. A two-byte sequence is decoded, e.g. C3 A9 gives (0x03 << 6) |
        // 0x29 = E9, while an overlong form such as C1 81 gives a code point below 0x80 and is
        // refused.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Latin-1 needs at most two-byte sequences (U+0080..U+00FF).
        if ((c & 0xE0) == 0xC0 && i + 1 < aText.size()) {
            const auto c2 = static_cast<unsigned char>(aText[i + 1]);
            const unsigned cp = ((c & 0x1Fu) << 6) | (c2 & 0x3Fu);
            if ((c2 & 0xC0) == 0x80 && cp >= 0x80 && cp <= 0xFF) {
                out.push_back(static_cast<char>(cp));
                i += 2;
                continue;
            }
        }
        // Reached for any byte that did not form an accepted sequence, including a lone
        // continuation byte, a sequence of three or more bytes, or a lead byte at the very end.
        Fail(TCfgFileErrorKind::eInvalidInput,
             std::string("Text of field ") + aField + " is not representable in Latin-1: \"" + aText + "\"");
    }
    return out;
}

// Each byte is one code point, and bytes from 0x80 up take two UTF-8 bytes, e.g. E9 gives C3 A9.
std::string Latin1ToUtf8(const std::uint8_t* aData, std::size_t aLen)
{
    std::string out;
    out.reserve(aLen);
    for (std::size_t i = 0; i < aLen; ++i) {
        const std::uint8_t c = aData[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// ---- record fields --------------------------------------------------------

void PutShortString(Bytes& aOut, const std::string& aText, const char* aField)
{
    // Each field takes exactly kCfgShortStringSize bytes: a length byte, the text and zero fill.
    // For example, "ab" is 02 61 62 followed by zeros.
    const std::string latin1 = Utf8ToLatin1(aText, aField);
    if (latin1.size() > kCfgShortStringSize - 1)
        Fail(TCfgFileErrorKind::eInvalidInput,
             std::string("Text of field ") + aField + " is longer than 255 characters: \"" + aText + "\"");
    aOut.push_back(static_cast<std::uint8_t>(latin1.size()));
    aOut.insert(aOut.end(), latin1.begin(), latin1.end());
    aOut.insert(aOut.end(), kCfgShortStringSize - 1 - latin1.size(), std::uint8_t{0});
}

void PutInt32(Bytes& aOut, std::int32_t aValue)
{
    // Little-endian, low byte first: 0x01020304 is written as 04 03 02 01, and -1 as FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(aValue);
    for (int shift = 0; shift < 32; shift += 8)
        aOut.push_back(static_cast<std::uint8_t>(u >> shift));
}

std::int32_t GetInt32(const std::uint8_t* aData)
{
    // Inverse of PutInt32; four bytes must be readable at aData.
    const std::uint32_t u = std::uint32_t(aData[0]) | (std::uint32_t(aData[1]) << 8) |
                            (std::uint32_t(aData[2]) << 16) | (std::uint32_t(aData[3]) << 24);
    return static_cast<std::int32_t>(u);
}

// Reads the record fields in file order from one record's bytes.
class TRecordReader {
public:
    explicit TRecordReader(const std::uint8_t* aData) : FData(aData) {}

    std::string ShortString()
    {
        // Reads the length byte and that many text bytes, then always advances by the full slot,
        // so the next field starts at its fixed offset.
        const std::size_t len = FData[FPos];
        std::string s = Latin1ToUtf8(FData + FPos + 1, len);
        FPos += kCfgShortStringSize;
        return s;
    }
    std::uint8_t Byte() { return FData[FPos++]; }
    std::int32_t Int32()
    {
        const std::int32_t v = GetInt32(FData + FPos);
        FPos += 4;
        return v;
    }
    std::size_t Pos() const { return FPos; }

private:
    const std::uint8_t* FData;
    std::size_t FPos = 0;
};

// ---- Blowfish ---------------------------------------------------------------

// Blowfish lives in OpenSSL's legacy provider; the default provider must be
// loaded explicitly once another provider is.
void EnsureProviders()
{
    // The lambda runs once. A failed load is remembered, and every later call fails the same way
    // without trying again.
    static const bool loaded = [] {
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER* def = OSSL_PROVIDER_load(nullptr, "default");
        return legacy != nullptr && def != nullptr;
    }();
    if (!loaded)
        Fail(TCfgFileErrorKind::eUnreadable, "The OpenSSL legacy provider (Blowfish) is not available.");
}

struct CipherDeleter {
    void operator()(EVP_CIPHER* p) const { EVP_CIPHER_free(p); }
};
struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

Bytes BlowfishEcb(std::span<const std::uint8_t> aData, const std::string& aKey, bool aEncrypt)
{
    // Encrypting reports problems as bad input, decrypting as an unreadable file.
    const auto errKind = aEncrypt ? TCfgFileErrorKind::eInvalidInput : TCfgFileErrorKind::eUnreadable;
    // Blowfish keys are 1 to 56 bytes, and an empty key is refused before OpenSSL sees it.
    if (aKey.empty() || aKey.size() > 56)
        Fail(errKind, "The option file key must be 1 to 56 bytes long.");
    // With padding turned off, ECB handles only whole 8-byte blocks.
    if (aData.size() % 8 != 0)
        Fail(errKind, "Blowfish data is not a multiple of 8 bytes.");
    EnsureProviders();

    // The unique_ptr deleters free the cipher and context on every exit, including a thrown Fail.
    std::unique_ptr<EVP_CIPHER, CipherDeleter> cipher(EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr));
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx)
        Fail(errKind, "Blowfish-ECB is not available.");
    const int enc = aEncrypt ? 1 : 0;
    // The key length must be set before the key: Blowfish's schedule cycles
    // over exactly the key bytes given.
    if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), nullptr, nullptr, enc, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(ctx.get(), static_cast<int>(aKey.size())) != 1 ||
        EVP_CipherInit_ex2(ctx.get(), nullptr, reinterpret_cast<const unsigned char*>(aKey.data()),
                           nullptr, enc, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        Fail(errKind, "Blowfish-ECB could not be set up.");

    // Eight spare bytes leave room for a final block. With padding off the final call adds none,
    // and the vector is cut back to len1 + len2.
    Bytes out(aData.size() + 8);
    int len1 = 0;
    int len2 = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &len1, aData.data(), static_cast<int>(aData.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + len1, &len2) != 1)
        Fail(errKind, "Blowfish-ECB failed.");
    out.resize(static_cast<std::size_t>(len1 + len2));
    return out;
}

} // namespace

// ---- records <-> bytes ----------------------------------------------------------

std::vector<std::uint8_t> gEncodePropRecords(const std::vector<TCfgPropData>& aRecords)
{
    // An empty list is refused because the reader treats a count below 1 as having no records.
    if (aRecords.empty())
        Fail(TCfgFileErrorKind::eInvalidInput, "An option data file needs at least one record.");
    Bytes out;
    out.reserve(4 + aRecords.size() * kCfgPropRecordSize);
    PutInt32(out, static_cast<std::int32_t>(aRecords.size()));
    for (const TCfgPropData& r : aRecords) {
        const std::size_t start = out.size();
        PutShortString(out, r.PropertyName, "PropertyName");
        PutShortString(out, r.Value, "Value");
        out.push_back(static_cast<std::uint8_t>(r.ValueType));
        out.push_back(static_cast<std::uint8_t>(r.GUIKind));
        PutShortString(out, r.DefaultValue, "DefaultValue");
        PutShortString(out, r.GUIMainGroup, "GUIMainGroup");
        PutShortString(out, r.GUIMainGroupMsgID, "GUIMainGroupMsgID");
        PutShortString(out, r.GUISubGroup, "GUISubGroup");
        PutShortString(out, r.GUISubGroupMsgID, "GUISubGroupMsgID");
        out.push_back(r.IsSecret ? 1 : 0);
        PutInt32(out, r.GroupID);
        PutInt32(out, r.OrderID);
        PutShortString(out, r.MinValue, "MinValue");
        PutShortString(out, r.MaxValue, "MaxValue");
        PutShortString(out, r.Description, "Description");
        PutShortString(out, r.DescriptionMsgID, "DescriptionMsgID");
        // Catches any change in the fields written above that makes them no longer sum to
        // kCfgPropRecordSize.
        if (out.size() - start != kCfgPropRecordSize)
            Fail(TCfgFileErrorKind::eInvalidInput, "Internal error: record size mismatch.");
    }
    return out;
}

std::vector<TCfgPropData> gDecodePropRecords(std::span<const std::uint8_t> aPlain)
{
    if (aPlain.size() < 4)
        Fail(TCfgFileErrorKind::eUnreadable, "Option data too short for a record count.");
    const std::int32_t count = GetInt32(aPlain.data());
    if (count < 1)
        Fail(TCfgFileErrorKind::eNoRecords, "Option data holds no records (count " + std::to_string(count) + ").");
    // Computed in 64 bits so a huge count cannot overflow. For example, count 3 needs exactly 4 +
    // 3 * kCfgPropRecordSize bytes, and any other length is refused.
    const std::uint64_t expected = 4 + static_cast<std::uint64_t>(count) * kCfgPropRecordSize;
    if (expected != aPlain.size())
        Fail(TCfgFileErrorKind::eUnreadable,
             "Option data length " + std::to_string(aPlain.size()) + " does not match " +
                 std::to_string(count) + " records.");

    std::vector<TCfgPropData> records;
    records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        // Each record starts at its fixed offset, so no reader position carries over between
        // records.
        TRecordReader rd(aPlain.data() + 4 + static_cast<std::size_t>(i) * kCfgPropRecordSize);
        TCfgPropData r;
        r.PropertyName = rd.ShortString();
        r.Value = rd.ShortString();
        const std::uint8_t valueType = rd.Byte();
        const std::uint8_t guiKind = rd.Byte();
        // Enum values above the last enumerator are refused before the cast.
        if (valueType > static_cast<std::uint8_t>(TCfgPropValueType::cfgColor) ||
            guiKind > static_cast<std::uint8_t>(TCfgGUIKind::ckFiles))
            Fail(TCfgFileErrorKind::eUnreadable,
                 "Record " + std::to_string(i) + " has an unknown value type or editor kind.");
        r.ValueType = static_cast<TCfgPropValueType>(valueType);
        r.GUIKind = static_cast<TCfgGUIKind>(guiKind);
        r.DefaultValue = rd.ShortString();
        r.GUIMainGroup = rd.ShortString();
        r.GUIMainGroupMsgID = rd.ShortString();
        r.GUISubGroup = rd.ShortString();
        r.GUISubGroupMsgID = rd.ShortString();
        r.IsSecret = rd.Byte() != 0;
        r.GroupID = rd.Int32();
        r.OrderID = rd.Int32();
        r.MinValue = rd.ShortString();
        r.MaxValue = rd.ShortString();
        r.Description = rd.ShortString();
        r.DescriptionMsgID = rd.ShortString();
        records.push_back(std::move(r));
    }
    return records;
}

// ---- cipher ---------------------------------------------------------------------

std::vector<std::uint8_t> gEncipherOptionData(std::span<const std::uint8_t> aPlain, const std::string& aKey)
{
    // Pads with n bytes of value n, a full block when the data is already aligned. For example, 13
    // bytes get 3 bytes of 03, and 16 bytes get 8 bytes of 08.
    const std::size_t n = 8 - aPlain.size() % 8;  // 1..8, never 0
    Bytes padded(aPlain.begin(), aPlain.end());
    padded.insert(padded.end(), n, static_cast<std::uint8_t>(n));
    return BlowfishEcb(padded, aKey, true);
}

std::vector<std::uint8_t> gDecipherOptionData(std::span<const std::uint8_t> aCipher, const std::string& aKey)
{
    // Refusing empty input here also keeps plain.back() below valid.
    if (aCipher.empty() || aCipher.size() % 8 != 0)
        Fail(TCfgFileErrorKind::eUnreadable,
             "Enciphered option data has a length of " + std::to_string(aCipher.size()) +
                 " bytes, not a positive multiple of 8.");
    Bytes plain = BlowfishEcb(aCipher, aKey, false);
    // Every sound file ends in 1..8 bytes of value n; anything else means a
    // wrong key or a damaged file, and the bytes cannot be trusted.
    const std::uint8_t n = plain.back();
    if (n < 1 || n > 8)
        Fail(TCfgFileErrorKind::eUnreadable, "Option data padding is invalid (wrong key or damaged file).");
    // n is at most 8 and the plain text is at least 8 bytes long, so the loop stays inside the
    // data.
    for (std::size_t i = plain.size() - n; i < plain.size(); ++i)
        if (plain[i] != n)
            Fail(TCfgFileErrorKind::eUnreadable, "Option data padding is invalid (wrong key or damaged file).");
    plain.resize(plain.size() - n);
    return plain;
}

// ---- file -------------------------------------------------------------------------

void gWriteConfigOptionsFile(const std::filesystem::path& aFile, const std::vector<TCfgPropData>& aRecords,
                             const std::string& aKey)
{
    const Bytes cipher = gEncipherOptionData(gEncodePropRecords(aRecords), aKey);
    // Write beside the target, then replace it, so that a failed write never
    // leaves a half-written option file behind.
    std::filesystem::path tmp = aFile;
    // The temporary name is the target with .tmp appended, e.g. options.dat.tmp.
    tmp += ".tmp";
    {
        // trunc empties any temporary left over from an earlier failed write.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            Fail(TCfgFileErrorKind::eInvalidInput, "Cannot create " + tmp.string());
        out.write(reinterpret_cast<const char*>(cipher.data()), static_cast<std::streamsize>(cipher.size()));
        out.close();
        // Closing flushes the data, so checking the stream after close catches a failed write or
        // flush.
        if (!out)
            Fail(TCfgFileErrorKind::eInvalidInput, "Cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, aFile, ec);
    if (ec) {
        // On a failed rename the temporary is removed, and the old file stays as it was.
        std::filesystem::remove(tmp, ec);
        Fail(TCfgFileErrorKind::eInvalidInput, "Cannot replace " + aFile.string());
    }
}

std::vector<TCfgPropData> gReadConfigOptionsFile(const std::filesystem::path& aFile, const std::string& aKey)
{
    std::error_code ec;
    // A missing path, a directory and a status error all count as a missing file.
    if (!std::filesystem::is_regular_file(aFile, ec))
        Fail(TCfgFileErrorKind::eFileMissing, "Option data file not found: " + aFile.string());
    const auto size = std::filesystem::file_size(aFile, ec);
    if (ec)
        Fail(TCfgFileErrorKind::eUnreadable, "Cannot read option data file: " + aFile.string());
    // An empty file gets its own kind, so callers can tell it apart from a damaged one.
    if (size == 0)
        Fail(TCfgFileErrorKind::eFileEmpty, "Option data file is empty: " + aFile.string());
    // The shipped file is a few dozen records; anything near this bound is not ours.
    constexpr std::uintmax_t kMaxFileSize = 64u * 1024u * 1024u;
    if (size > kMaxFileSize)
        Fail(TCfgFileErrorKind::eUnreadable, "Option data file is too large: " + aFile.string());

    std::ifstream in(aFile, std::ios::binary);
    if (!in)
        Fail(TCfgFileErrorKind::eFileMissing, "Cannot open option data file: " + aFile.string());
    Bytes data(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A short read, e.g. from a file that shrank after its size was taken, is reported as
    // unreadable.
    if (static_cast<std::uintmax_t>(in.gcount()) != size)
        Fail(TCfgFileErrorKind::eUnreadable, "Cannot read option data file: " + aFile.string());
    // Deciphering checks the padding, and decoding checks the count and length, before any record
    // is built.
    return gDecodePropRecords(gDecipherOptionData(data, aKey));
}

} // namespace kvcfg
