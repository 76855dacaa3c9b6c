// kv_mkconfigoptions: writes the enciphered option data file from its
// readable tab-separated source.
//
//   kv_mkconfigoptions --key <option-file key> <source.tsv> <KV_ConfigOptions.dat>
//
// The key is an installation setting and is passed in by the build; it is
// never part of this program.
#include "KVConfigOptionsFile.h"
#include "KVConfigOptionsSource.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: kv_mkconfigoptions --key <key> <source.tsv> <output.dat>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string key;
    bool haveKey = false;
    std::string source;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            key = argv[++i];
            haveKey = true;
        } else if (source.empty()) {
            source = argv[i];
        } else if (output.empty()) {
            output = argv[i];
        } else {
            return Usage();
        }
    }
    if (!haveKey || source.empty() || output.empty())
        return Usage();

    try {
        const auto records = kvcfg::gReadConfigOptionsSource(source);
        kvcfg::gWriteConfigOptionsFile(output, records, key);
        // Read the result back: a file the program cannot read must fail the build.
        if (kvcfg::gReadConfigOptionsFile(output, key) != records) {
            std::cerr << "kv_mkconfigoptions: " << output << " does not read back to its source\n";
            return 1;
        }
        std::cout << "kv_mkconfigoptions: " << records.size() << " options written to " << output << "\n";
    } catch (const std::exception& e) {
        std::cerr << "kv_mkconfigoptions: " << source << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
