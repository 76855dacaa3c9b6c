#pragma once

#include "TCfgPropData.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The option data file "KV_ConfigOptions.dat": option metadata records,
// stored enciphered.
//
// Plain form: int32 record count (little-endian), then the records of
// kCfgPropRecordSize bytes each, fields back to back: short strings are one
// length byte and 255 bytes of Latin-1 text; enums and IsSecret are one byte;
// GroupID and OrderID are int32 little-endian.
// Stored form: the plain bytes padded with n bytes of value n
// (n = 8 - length % 8, so 1..8 bytes), enciphered with Blowfish in ECB mode
// under the installation's option-file key.
namespace kvcfg {

inline constexpr std::size_t kCfgShortStringSize = 256;
inline constexpr std::size_t kCfgPropRecordSize = 2827;

// What went wrong with an option data file; the options store words its
// messages by kind.
enum class TCfgFileErrorKind {
    eFileMissing,   // no such file / cannot be opened
    eFileEmpty,     // zero bytes
    eUnreadable,    // cannot be read, deciphered or decoded
    eNoRecords,     // record count below 1
    eInvalidInput,  // a record or key that cannot be written
};

class TCfgFileError : public std::runtime_error {
public:
    TCfgFileError(TCfgFileErrorKind aKind, const std::string& aWhat)
        : std::runtime_error(aWhat), FKind(aKind) {}
    TCfgFileErrorKind Kind() const { return FKind; }

private:
    TCfgFileErrorKind FKind;
};

// Records <-> plain bytes. Encoding throws eInvalidInput for a text that is
// not representable in Latin-1 or longer than 255 bytes; decoding throws
// eUnreadable or eNoRecords for bytes that are not a sound record list.
std::vector<std::uint8_t> gEncodePropRecords(const std::vector<TCfgPropData>& aRecords);
std::vector<TCfgPropData> gDecodePropRecords(std::span<const std::uint8_t> aPlain);

// Padding plus Blowfish-ECB. The key is 1..56 bytes.
std::vector<std::uint8_t> gEncipherOptionData(std::span<const std::uint8_t> aPlain,
                                              const std::string& aKey);
// Deciphers and removes the padding; a length that is not a positive multiple
// of 8 or a padding that is not n bytes of value n (1..8) throws eUnreadable.
std::vector<std::uint8_t> gDecipherOptionData(std::span<const std::uint8_t> aCipher,
                                              const std::string& aKey);

// Whole file. Reading reports every fault as TCfgFileError.
void gWriteConfigOptionsFile(const std::filesystem::path& aFile,
                             const std::vector<TCfgPropData>& aRecords,
                             const std::string& aKey);
std::vector<TCfgPropData> gReadConfigOptionsFile(const std::filesystem::path& aFile,
                                                 const std::string& aKey);

} // namespace kvcfg
