// libFuzzer target: the module library "KALVORA_FB.ini". The manager's list
// loads it; every module line, written out and parsed again, must give the
// same line; the library written back must load the same modules; and the
// drop-down list of the module table is read from the same file.
#include "KVFuzzSupport.h"
#include "src/common/KVGlobalFunc.h"
#include "src/engineering/Module.h"
#include "src/engineering/ModuleLibraryFile.h"
#include "src/engineering/ModuleList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gFuzzAnswerMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize)
{
    const QString name =
        gFuzzFile(cModuleLibraryFileName, QByteArray(reinterpret_cast<const char *>(aData), qsizetype(aSize)));
    (void)gReadFBIniFile(gFuzzFolder(), false);

    TModuleList list;
    try {
        list.SetModulsIniFilename(name);
        list.LoadFromFile();
    } catch (const EKVError &) {
        return 0; // the reader's own error
    }
    QStringList written;
    for (int i = 0; i < list.Count(); ++i) {
        const QString line = list.Items(i)->AsINIString();
        written << line;
        if (line.isEmpty())
            continue;
        TModule again;
        again.SetAsINIString(line);
        if (again.AsINIString() != line)
            std::abort(); // a module line changed on its way through the file
    }
    try {
        list.WriteListToFile();
    } catch (const EKVError &) {
        return 0;
    }
    TModuleList reread;
    reread.SetModulsIniFilename(name);
    reread.LoadFromFile();
    if (reread.Count() != list.Count())
        std::abort(); // the written library holds other modules
    for (int i = 0; i < reread.Count(); ++i)
        if (reread.Items(i)->AsINIString() != written.at(i))
            std::abort();
    return 0;
}
