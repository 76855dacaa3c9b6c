// libFuzzer target: the option data file. An even first byte feeds the rest
// to the record decoder as deciphered bytes; an odd one deciphers it under
// the installation key first (length and padding checks). Records that
// decode must encode and decode again to the same records.
#include "KVConfigOptionsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string cKey = KV_FUZZ_OPTION_FILE_KEY;

std::vector<TCfgPropData> SampleRecords()
{
    TCfgPropData a;
    a.PropertyName = "ShowGridLines";
    a.Value = "True";
    a.ValueType = TCfgPropValueType::cfgBool;
    a.GUIKind = TCfgGUIKind::ckBool;
    a.DefaultValue = "True";
    a.GUIMainGroup = "Tables";
    a.GUIMainGroupMsgID = "120";
    a.GUISubGroup = "View";
    a.GUISubGroupMsgID = "-1";
    a.GroupID = 2;
    a.OrderID = 10;
    a.Description = "Grid lines \xC3\xA4";
    a.DescriptionMsgID = "121";
    TCfgPropData b = a;
    b.PropertyName = "MaxUndo";
    b.ValueType = TCfgPropValueType::cfgInt;
    b.GUIKind = TCfgGUIKind::ckNumSlider;
    b.MinValue = "1";
    b.MaxValue = "999";
    b.IsSecret = true;
    b.OrderID = -1;
    return {a, b};
}

} // namespace

// KV_FUZZ_WRITE_BASE=<folder>: write a sound plain and enciphered record
// list, mode byte in front, as seeds; then stop.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *folder = std::getenv("KV_FUZZ_WRITE_BASE");
    if (!folder)
        return 0;
    const std::vector<std::uint8_t> plain = kvcfg::gEncodePropRecords(SampleRecords());
    const std::vector<std::uint8_t> cipher = kvcfg::gEncipherOptionData(plain, cKey);
    std::ofstream(std::string(folder) + "/plain", std::ios::binary).put(0).write(
        reinterpret_cast<const char *>(plain.data()), std::streamsize(plain.size()));
    std::ofstream(std::string(folder) + "/enciphered", std::ios::binary).put(1).write(
        reinterpret_cast<const char *>(cipher.data()), std::streamsize(cipher.size()));
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize)
{
    if (aSize < 1)
        return 0;
    const std::span<const std::uint8_t> rest(aData + 1, aSize - 1);
    std::vector<TCfgPropData> records;
    try {
        records = (aData[0] & 1) ? kvcfg::gDecodePropRecords(kvcfg::gDecipherOptionData(rest, cKey))
                                 : kvcfg::gDecodePropRecords(rest);
    } catch (const kvcfg::TCfgFileError &) {
        return 0; // the clear error for a damaged file
    }
    if (kvcfg::gDecodePropRecords(kvcfg::gEncodePropRecords(records)) != records)
        std::abort(); // decoded records did not survive writing
    return 0;
}
