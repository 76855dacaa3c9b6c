/*
 * Keeps the program's options object in a lazily built singleton. The first gCfgMgr() constructs a
 * TKVConfigMgr and then calls Load on it. The other functions replace, drop or finalise that
 * single instance.
 */
#include "qelconfigmanager/src/KVConfigMgr.h"

#include "platform/os/KVInstallSettings.h"
#include "platform/os/KVRegistry.h"
#include "platform/os/KVSingleton.h"
#include "platform/os/KVUserNotice.h"

namespace {
TKVSingleton<TKVConfigMgr> gCfgMgrInstance("gCfgMgr", [](TKVConfigMgr &aStore) { aStore.Load(); });
} // namespace

TKVConfigMgr::TKVConfigMgr() { InitConfigNames(); }

QString TKVConfigMgr::RootPath() { return gOptionsKeyPath(); }

void TKVConfigMgr::InitConfigNames()
{
    FRegistryRootPath = RootPath();
    FFilenameExcelConfig = QStringLiteral("KV_ConfigOptions.xls");
    FFilenameDataConfig = QStringLiteral("KV_ConfigOptions.dat");
    FAllowReadProperties = true;
    FDefaultSidebarWidth = 120;
    FImportXLSAndCreateData = false;
    FShowSecureOptions = false;
    FWriteSecureOptions = false;
}

void TKVConfigMgr::InitDefaultValues()
{
    // A freshly constructed object carries the member initializers, so each property is reset to
    // its declared default.
    const TKVConfigMgr defaults;
    for (const QString &name : PropertyNames())
        SetPropValue(name, defaults.GetPropValue(name));
}

QString TKVConfigMgr::GetResourceString(int aNumber, const QVariantList &aArgs) const
{
    return gNoticeText(aNumber, 60000, aArgs);
}

std::string TKVConfigMgr::OptionFileKey() const { return gOptionFileKey().toStdString(); }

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

const TKVConfigMgr *gCfgMgrIfReady() { return gCfgMgrInstance.Ready(); }

// A default object has read nothing, so at the end it has nothing to write.
void gUseDefaultOptions()
{
    // An existing object is overwritten by assignment, so it keeps its address, and references
    // already taken see the defaults.
    if (gCfgMgrInstance.Exists())
        gCfgMgr() = TKVConfigMgr();
    else
        gCfgMgrInstance.Install(std::make_unique<TKVConfigMgr>());
}

void gForgetCfgMgr()
{
    // Installing nullptr drops the object without writing, unlike gFinalizeCfgMgr.
    gCfgMgrInstance.Install(nullptr);
}

void gFinalizeCfgMgr()
{
    // Writes only when the store was fully built; an object that is unbuilt or still building is
    // finalised without a write.
    if (TKVConfigMgr *store = gCfgMgrInstance.Ready(); store)
        store->WriteChangedProperties();
    gCfgMgrInstance.Finalize();
}
