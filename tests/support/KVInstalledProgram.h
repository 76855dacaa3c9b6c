#pragma once

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "src/common/KVGlobalFunc.h"
#include "src/project/KVAccessRights.h"
#include "src/settings/KVMessages.h"
#include "tests/support/KVTestEnv.h"

// For the life of the object the program runs from the built installation
// tree (its text libraries, start pages, option data) with the shipped
// option defaults and no rights; afterwards all of that is put back.
class TInstalledProgram {
public:
    TInstalledProgram()
    {
        gSetProgramFolder(kvtest::InstalledProgramDir());
        gUnloadLibraries();
        gCfgMgr() = TKVConfigMgr();
    }
    ~TInstalledProgram()
    {
        gCfgMgr() = TKVConfigMgr();
        gSetCurrentRights(0);
        gSetProgramFolder(QString());
        gUnloadLibraries();
    }
    TInstalledProgram(const TInstalledProgram &) = delete;
    TInstalledProgram &operator=(const TInstalledProgram &) = delete;
};
