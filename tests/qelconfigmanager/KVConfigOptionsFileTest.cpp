// The option data file: the shipped file, the cipher, padding, and damaged files.
#include "KVConfigOptionsFile.h"
#include "KVConfigOptionsSource.h"

#include "tests/support/KVTestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace kvcfg;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Turns each pair of hex digits into one byte, so "4EF9" gives {0x4E, 0xF9}; an odd trailing digit
// is dropped, an empty string gives no bytes, and a non-hex pair makes std::stoul throw.
Bytes FromHex(const std::string& aHex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < aHex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(aHex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string BytesAsString(const Bytes& aBytes)
{
    return std::string(aBytes.begin(), aBytes.end());
}

// Builds one fully filled record, with non-ASCII text in the sub-group and description, so the
// encoder's Latin-1 conversion is exercised. IsSecret is true only for odd aOrder.
TCfgPropData Record(const std::string& aName, int aOrder)
{
    TCfgPropData r;
    r.PropertyName = aName;
    r.ValueType = TCfgPropValueType::cfgInt;
    r.GUIKind = TCfgGUIKind::ckNumValue;
    r.DefaultValue = "42";
    r.GUIMainGroup = "Allgemein";
    r.GUIMainGroupMsgID = "100";
    r.GUISubGroup = "Größe";
    r.GUISubGroupMsgID = "-1";
    r.IsSecret = aOrder % 2 == 1;
    r.GroupID = -7;
    r.OrderID = aOrder;
    r.MinValue = "-1";
    r.MaxValue = "10000";
    r.Description = "Höhe in Pixeln, 95 % des Bildschirms";
    r.DescriptionMsgID = "155";
    return r;
}

void WriteBytes(const std::filesystem::path& aFile, const Bytes& aBytes)
{
    // Truncating means each case in the damaged-file test replaces the previous file completely,
    // so an empty vector leaves a zero-byte file.
    std::ofstream out(aFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

// The real file key comes from the build, so these tests use the same key as the shipped file.
const std::string kKey = KV_TEST_OPTION_FILE_KEY;

} // namespace

// The shipped file lists every published option in declaration order with
// its documented default, and deciphers to exactly the records of its source.
TEST(KVConfigOptionsFile, ShippedFileMatchesSourceAndOptionDefaults)
{
    const std::filesystem::path dat = (kvtest::InstalledProgramDir() + "KV_ConfigOptions.dat").toStdString();
    const std::filesystem::path tsv =
        (kvtest::SourceDir() + "resources/config/KV_ConfigOptions.tsv").toStdString();

    const std::vector<TCfgPropData> fromFile = gReadConfigOptionsFile(dat, kKey);
    const std::vector<TCfgPropData> fromSource = gReadConfigOptionsSource(tsv);
    // Compares whole records, so every field of the shipped file must match the parsed source, not
    // just names and defaults.
    EXPECT_EQ(fromFile, fromSource);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ChangeMarksWhenLocked", "false"},
        {"CheckTableIdentifierOnLoad", "true"},
        {"EnableWebCheckOnStartup", "true"},
        {"EnableHeadingProtection", "true"},
        {"EnableFixTopValueRow", "true"},
        {"EnableGenerationSafetyFunctions", "true"},
        {"AllowInsertQColBMColWithButton", "true"},
        {"SaveAndRestoreFormProperty", "true"},
        {"RestoreDefaultFormProperty", "false"},
        {"AutoSizeRows", "false"},
        {"TitleLineSize", "33"},
        {"DefaultFont", "Arial"},
        {"DefaultContentFont", "Arial"},
        {"DefaultFontSize", "10"},
        {"DefaultFontContentSize", "10"},
        {"DefaultFontOffset", "0"},
        {"DefaultFontContentOffset", "0"},
        {"InlineEditorDefaultWidth", "600"},
        {"InlineEditorAutoOpenClose", "true"},
        {"InlineEditorEnableDirectEditOnClick", "false"},
        {"ResetFixedCellColorOnLoad", "true"},
        {"EnableModulManager", "true"},
        {"AutoCreateKVIniFile", "true"},
        {"UseCustomMessageDgl", "true"},
        {"MessageBoxMaximumWidth", "-1"},
        {"MessageBoxMaximumHeight", "-1"},
        {"EnableTimeRecortForLoadingSavingXLS", "false"},
    };
    // Asserted rather than expected, so the indexed loop below cannot read past the end of
    // fromFile.
    ASSERT_EQ(fromFile.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(fromFile[i].PropertyName, expected[i].first);
        EXPECT_EQ(fromFile[i].DefaultValue, expected[i].second);
        // The default decides the expected type: "false" for ChangeMarksWhenLocked must be
        // cfgBool, while "33" for TitleLineSize or "Arial" for DefaultFont must not be.
        const bool isBool = expected[i].second == "true" || expected[i].second == "false";
        EXPECT_EQ(fromFile[i].ValueType == TCfgPropValueType::cfgBool, isBool);
        // Every option names its page, group and description in the catalog.
        EXPECT_NE(fromFile[i].GUIMainGroupMsgID, "");
        EXPECT_NE(fromFile[i].GUISubGroupMsgID, "");
        EXPECT_NE(fromFile[i].DescriptionMsgID, "");
    }
}

// Standard Blowfish vectors: an 8-byte key, and the 11-byte key length the
// option file uses (the key schedule must take exactly the bytes given).
TEST(KVConfigOptionsFile, BlowfishMatchesStandardVectors)
{
    // The third key has 22 hex digits, which gives the 11 raw bytes the comment above refers to.
    struct Case {
        std::string key, plain, cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"F0E1D2C3B4A5968778695A", "FEDCBA9876543210", "3A833C9AFFC537F6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Bytes out = gEncipherOptionData(FromHex(c.plain), BytesAsString(FromHex(c.key)));
        // 8 plain bytes are a multiple of 8, so a full 8-byte padding block follows: 8 + 8 = 16.
        ASSERT_EQ(out.size(), 16u);  // one data block plus a full padding block
        // Only the first block is compared with the published result; the padding block that
        // follows is not checked here.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), FromHex(c.cipher));
    }
}

// Plain data whose length is a multiple of 8 gets a whole block of eight
// bytes of value 8; reading removes it again. Other lengths get 1..7 bytes.
TEST(KVConfigOptionsFile, PaddingAlwaysAddsOneToEightBytes)
{
    // Empty input still gets padded, so the result is exactly one enciphered block of eight 8s,
    // which is used below as the reference for every full padding block.
    const Bytes padBlockOnly = gEncipherOptionData(Bytes{}, kKey);  // E(08 08 08 08 08 08 08 08)
    ASSERT_EQ(padBlockOnly.size(), 8u);
    for (std::size_t len : {0u, 1u, 7u, 8u, 13u, 16u, 23u}) {
        SCOPED_TRACE(len);
        Bytes plain(len);
        for (std::size_t i = 0; i < len; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 37 + 1);
        const Bytes cipher = gEncipherOptionData(plain, kKey);
        // For example, len 13 gives (1 + 1) * 8 = 16 with 3 padding bytes, and len 16 gives 24
        // with a full 8-byte block.
        EXPECT_EQ(cipher.size(), (len / 8 + 1) * 8);
        if (len % 8 == 0) {
            // The last block equals padBlockOnly whatever data comes before it, so each block must
            // be enciphered on its own, without depending on earlier blocks.
            EXPECT_EQ(Bytes(cipher.end() - 8, cipher.end()), padBlockOnly);
        }
        EXPECT_EQ(gDecipherOptionData(cipher, kKey), plain);
    }
}

// Four records make a plain length (4 + 4 * 2827 = 11312) that is a multiple
// of 8: the written file carries the extra block and reads back unchanged.
TEST(KVConfigOptionsFile, RecordsRoundTripThroughFileWithFullPaddingBlock)
{
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("KV_ConfigOptions.dat").toStdString();
    std::vector<TCfgPropData> records;
    for (int i = 0; i < 4; ++i)
        records.push_back(Record("Option" + std::to_string(i), i));
    // 255 is the most a one-byte length prefix can count.
    records[2].Description = std::string(255, 'x');  // longest short string
    // The extreme int32 values check that sign and all four bytes survive the round trip.
    records[3].GroupID = INT_MIN;
    records[3].OrderID = INT_MAX;

    const Bytes plain = gEncodePropRecords(records);
    ASSERT_EQ(plain.size(), 11312u);
    ASSERT_EQ(plain.size() % 8, 0u);
    gWriteConfigOptionsFile(file, records, kKey);
    // 11312 plain bytes plus one full padding block: 11312 + 8 = 11320.
    EXPECT_EQ(std::filesystem::file_size(file), 11320u);
    EXPECT_EQ(gReadConfigOptionsFile(file, kKey), records);
}

// Field layout: count, then each field at its fixed offset in the record.
TEST(KVConfigOptionsFile, PlainLayoutPlacesFieldsAtFixedOffsets)
{
    TCfgPropData r = Record("TitleLineSize", 3);
    // Four distinct bytes make the byte order visible at offset 1795.
    r.GroupID = 0x01020304;
    const Bytes plain = gEncodePropRecords({r});
    ASSERT_EQ(plain.size(), 4u + kCfgPropRecordSize);
    // The record count is a little-endian int32 at the start of the plain data.
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 4), (Bytes{1, 0, 0, 0}));
    const std::uint8_t* rec = plain.data() + 4;
    EXPECT_EQ(rec[0], 13);  // length byte of "TitleLineSize"
    EXPECT_EQ(std::memcmp(rec + 1, "TitleLineSize", 13), 0);
    EXPECT_EQ(rec[512], 3);   // ValueType cfgInt
    EXPECT_EQ(rec[513], 2);   // GUIKind ckNumValue
    // GUISubGroup "Größe" in Latin-1 at 514 + 4 * 256.
    const std::uint8_t* sub = rec + 514 + 3 * 256;
    // The length counts Latin-1 bytes: "Größe" is 5 bytes here, not the 7 bytes of its UTF-8 form.
    EXPECT_EQ(sub[0], 5);
    EXPECT_EQ(Bytes(sub + 1, sub + 6), (Bytes{'G', 'r', 0xF6, 0xDF, 'e'}));
    // Record was built with order 3, and 3 % 2 == 1 makes IsSecret true.
    EXPECT_EQ(rec[1794], 1);  // IsSecret
    EXPECT_EQ(Bytes(rec + 1795, rec + 1799), (Bytes{4, 3, 2, 1}));  // GroupID little-endian
}

// A damaged or foreign file is an error of a known kind, never a crash.
TEST(KVConfigOptionsFile, DamagedFilesAreReportedAsErrors)
{
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("KV_ConfigOptions.dat").toStdString();
    const std::vector<TCfgPropData> one = {Record("AutoSizeRows", 1)};
    const Bytes good = gEncipherOptionData(gEncodePropRecords(one), kKey);

    // Re-enciphers valid plain data with only the count changed, so the reader sees correct
    // padding and must reject the count itself.
    auto withCount = [&](std::int32_t aCount) {
        Bytes plain = gEncodePropRecords(one);
        std::memcpy(plain.data(), &aCount, 4);  // the test machine is little-endian like the file
        return gEncipherOptionData(plain, kKey);
    };
    // Changes one plain byte and re-enciphers it, so only that field is invalid.
    auto withByte = [&](std::size_t aOffset, std::uint8_t aValue) {
        Bytes plain = gEncodePropRecords(one);
        plain[aOffset] = aValue;
        return gEncipherOptionData(plain, kKey);
    };
    // One block of plain data without valid padding, enciphered correctly.
    auto unpadded = [&](const Bytes& aBlock) {
        const Bytes c = gEncipherOptionData(aBlock, kKey);
        // The encipherer appends a padding block; keeping only the first 8 bytes makes aBlock the
        // last block, so its final byte is read as the padding length.
        return Bytes(c.begin(), c.begin() + 8);
    };

    struct Case {
        const char* what;
        Bytes data;
        std::string key;
        TCfgFileErrorKind kind;
    } cases[] = {
        {"empty file", {}, kKey, TCfgFileErrorKind::eFileEmpty},
        {"wrong key", good, "q_zu71605!-", TCfgFileErrorKind::eUnreadable},
        {"truncated by 3 bytes", Bytes(good.begin(), good.end() - 3), kKey, TCfgFileErrorKind::eUnreadable},
        {"truncated by one block", Bytes(good.begin(), good.end() - 8), kKey, TCfgFileErrorKind::eUnreadable},
        {"padding only, no count", gEncipherOptionData(Bytes{}, kKey), kKey, TCfgFileErrorKind::eUnreadable},
        {"count cut short", gEncipherOptionData(Bytes{1, 0}, kKey), kKey, TCfgFileErrorKind::eUnreadable},
        {"padding byte 0", unpadded({1, 2, 3, 4, 5, 6, 7, 0}), kKey, TCfgFileErrorKind::eUnreadable},
        {"padding byte 9", unpadded({9, 9, 9, 9, 9, 9, 9, 9}), kKey, TCfgFileErrorKind::eUnreadable},
        {"padding bytes differ", unpadded({1, 2, 3, 4, 5, 6, 2, 3}), kKey, TCfgFileErrorKind::eUnreadable},
        {"record count 0", withCount(0), kKey, TCfgFileErrorKind::eNoRecords},
        {"record count negative", withCount(-5), kKey, TCfgFileErrorKind::eNoRecords},
        {"record count too large", withCount(2), kKey, TCfgFileErrorKind::eUnreadable},
        {"record count huge", withCount(INT_MAX), kKey, TCfgFileErrorKind::eUnreadable},
        {"unknown value type", withByte(4 + 512, 6), kKey, TCfgFileErrorKind::eUnreadable},
        {"unknown editor kind", withByte(4 + 513, 8), kKey, TCfgFileErrorKind::eUnreadable},
        {"empty key", good, "", TCfgFileErrorKind::eUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, and the reader sees only this case's bytes.
        WriteBytes(file, c.data);
        try {
            gReadConfigOptionsFile(file, c.key);
            // Reached only when the read returns normally; an exception of another type escapes
            // the try and fails the test.
            ADD_FAILURE() << "no error reported";
        } catch (const TCfgFileError& e) {
            EXPECT_EQ(e.Kind(), c.kind) << e.what();
        }
    }

    try {
        gReadConfigOptionsFile(dir.filePath("missing.dat").toStdString(), kKey);
        ADD_FAILURE() << "no error for a missing file";
    } catch (const TCfgFileError& e) {
        EXPECT_EQ(e.Kind(), TCfgFileErrorKind::eFileMissing);
    }
}

// Texts that the 8-bit short strings cannot hold are refused when writing,
// instead of being cut or garbled in the shipped file.
TEST(KVConfigOptionsFile, UnrepresentableRecordsAreRefused)
{
    // True only for a TCfgFileError of kind eInvalidInput; a normal return or any other kind
    // counts as accepted.
    auto refused = [](const std::vector<TCfgPropData>& aRecords) {
        try {
            gEncodePropRecords(aRecords);
        } catch (const TCfgFileError& e) {
            return e.Kind() == TCfgFileErrorKind::eInvalidInput;
        }
        return false;
    };
    TCfgPropData tooLong = Record("A", 0);
    // 254 'x' plus "ä" is 256 bytes in UTF-8 but 255 in Latin-1, so the length limit is applied
    // after conversion.
    tooLong.Description = std::string(254, 'x') + "ä";  // 255 Latin-1 bytes: fits
    EXPECT_FALSE(refused({tooLong}));
    tooLong.Description += "x";  // 256
    EXPECT_TRUE(refused({tooLong}));
    TCfgPropData euro = Record("B", 0);
    // The euro sign has no Latin-1 byte, so it cannot be stored in the 8-bit strings.
    euro.Description = "Preis in €";
    EXPECT_TRUE(refused({euro}));
    TCfgPropData badUtf8 = Record("C", 0);
    // A lone UTF-8 lead byte with no continuation byte is invalid input, not a character to pass
    // through.
    badUtf8.Description = std::string("\xC3", 1);
    EXPECT_TRUE(refused({badUtf8}));
    // An empty record list is refused when writing, just as a read count of 0 is reported as
    // eNoRecords.
    EXPECT_TRUE(refused({}));
}

TEST(KVConfigOptionsSource, MalformedSourcesAreRejectedWithTheirLine)
{
    const std::string header =
        "PropertyName\tValueType\tGUIKind\tDefaultValue\tGUIMainGroup\tGUIMainGroupMsgID\tGUISubGroup\t"
        "GUISubGroupMsgID\tIsSecret\tGroupID\tOrderID\tMinValue\tMaxValue\tDescription\tDescriptionMsgID\n";
    // Fifteen tab-separated fields that match the header; MinValue and MaxValue are left empty,
    // which the parser accepts.
    const std::string good = "A\tcfgBool\tckBool\ttrue\tP\t100\tS\t110\t0\t1\t10\t\t\tD\t130\n";
    // The comment and blank lines before the header are skipped, and the good row still yields
    // exactly one record.
    EXPECT_EQ(gParseConfigOptionsSource("# comment\n\n" + header + good).size(), 1u);

    struct Case {
        const char* what;
        std::string text;
        const char* line;
    } cases[] = {
        {"duplicate name", header + good + good, "line 3"},
        {"boolean default yes", header + "A\tcfgBool\tckBool\tyes\tP\t100\tS\t110\t0\t1\t10\t\t\tD\t130\n", "line 2"},
        {"unknown value type", header + "A\tcfgText\tckBool\t\tP\t100\tS\t110\t0\t1\t10\t\t\tD\t130\n", "line 2"},
        {"missing field", header + "A\tcfgBool\tckBool\ttrue\tP\t100\tS\t110\t0\t1\t10\t\tD\t130\n", "line 2"},
        {"bad order", header + "A\tcfgBool\tckBool\ttrue\tP\t100\tS\t110\t0\t1\tten\t\t\tD\t130\n", "line 2"},
        {"bad message number", header + "A\tcfgBool\tckBool\ttrue\tP\tx\tS\t110\t0\t1\t10\t\t\tD\t130\n", "line 2"},
        {"missing column", "PropertyName\tValueType\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            gParseConfigOptionsSource(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const TCfgSourceError& e) {
            // Checks only that the message contains the line text, so the wording around it is
            // free.
            EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what();
        }
    }
}
