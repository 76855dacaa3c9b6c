#include "qelconfigmanager/src/KVConfigMgr.h"

#include "src/Configurator/KVRegistry.h"
#include "src/common/KVSingleton.h"

namespace {
TKVSingleton<TKVConfigMgr> gCfgMgrInstance("gCfgMgr");
}

QString TKVConfigMgr::RootPath() { return gOptionsKeyPath(); }

bool TKVConfigMgr::GetHideStartupSplash() const
{
    return gReadRegBoolAt(gOptionsKeyPath(), QStringLiteral("Startup"), QStringLiteral("HideStartupSplash"), false,
                          false);
}

void TKVConfigMgr::SetHideStartupSplash(bool aValue)
{
    gWriteRegBoolAt(gOptionsKeyPath(), QStringLiteral("Startup"), QStringLiteral("HideStartupSplash"), aValue);
}

TKVConfigMgr &gCfgMgr() { return gCfgMgrInstance.Get(); }
void gFinalizeCfgMgr() { gCfgMgrInstance.Finalize(); }
