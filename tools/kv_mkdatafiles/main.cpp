// kv_mkdatafiles: builds the data archive "datafiles.zip" that the
// configurator unpacks into a user's working folder.
//
//   kv_mkdatafiles --out FILE ENTRY=SOURCE...
//
// Each ENTRY (a name inside the archive, '/' separated) gets the bytes of
// the file SOURCE. The entries are stored in the order given with fixed
// time stamps, so equal input gives an equal archive, byte for byte.
#include "platform/workbook/KVXlsError.h"
#include "platform/workbook/KVZipEntryName.h"
#include "platform/workbook/KVZipPackage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

int Fail(const std::string &aText)
{
    std::fprintf(stderr, "kv_mkdatafiles: %s\n", aText.c_str());
    return 2;
}

bool ReadFile(const std::string &aPath, std::string &aBytes)
{
    std::ifstream in(aPath, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    aBytes = s.str();
    return !in.bad();
}

} // namespace

int main(int argc, char **argv)
{
    std::string out;
    TZipPackage package;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--out" && i + 1 < argc) {
                out = argv[++i];
                continue;
            }
            const std::size_t eq = arg.find('=');
            if (eq == std::string::npos || eq == 0)
                return Fail("usage: kv_mkdatafiles --out FILE ENTRY=SOURCE...");
            const std::string entry = arg.substr(0, eq);
            // The archive is held to the rules it is unpacked by.
            if (gZipNameFault(entry, true) != eznOk)
                return Fail("unfit entry name \"" + entry + "\"");
            if (package.Contains(entry))
                return Fail("entry \"" + entry + "\" given twice");
            std::string bytes;
            if (!ReadFile(arg.substr(eq + 1), bytes))
                return Fail("cannot read \"" + arg.substr(eq + 1) + "\"");
            package.Set(entry, std::move(bytes));
        }
        if (out.empty() || package.Names().empty())
            return Fail("usage: kv_mkdatafiles --out FILE ENTRY=SOURCE...");
        const std::string bytes = package.SaveToBytes();
        const std::string temporary = out + ".part";
        {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file.write(bytes.data(), std::streamsize(bytes.size()));
            if (!file)
                return Fail("cannot write \"" + temporary + "\"");
        }
        if (std::rename(temporary.c_str(), out.c_str()) != 0)
            return Fail("cannot write \"" + out + "\"");
    } catch (const EXlsError &e) {
        return Fail(e.what());
    }
    return 0;
}
