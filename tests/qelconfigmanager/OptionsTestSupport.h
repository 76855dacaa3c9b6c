#pragma once

#include "qelconfigmanager/src/KVConfigMgr.h"
#include "qelconfigmanager/src/KVConfigOptionsFile.h"
#include "platform/os/KVRegistry.h"
#include "src/common/KVGlobalFunc.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <QString>

// Helpers of the options store tests: the registry values of the options
// and program folders of the tests' own.
namespace kvopt {

// The stored text of option aName ("" when absent).
inline QString Stored(const QString &aName, const QString &aSection = QStringLiteral("Options"))
{
    return gReadRegStringAt(gOptionsKeyPath(), aSection, aName, QString(), false);
}
inline bool IsStored(const QString &aName, const QString &aSection = QStringLiteral("Options"))
{
    return gRegValueExistsAt(gOptionsKeyPath(), aSection, aName);
}
inline void Store(const QString &aName, const QString &aValue)
{
    gWriteRegStringAt(gOptionsKeyPath(), QStringLiteral("Options"), aName, aValue);
}

// The key the test data files are enciphered under.
inline const std::string cTestKey = "t3st-k3y";

// Writes the installation settings with the test key into the program folder.
inline void WriteInstallSettings(const QString &aProgramFolder, const std::string &aKey = cTestKey)
{
    QFile f(aProgramFolder + QStringLiteral("KALVORA_Install.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Secrets]\nOptionFileKey=" + QByteArray::fromStdString(aKey) + "\n");
}

// One option record as the data file carries it.
inline TCfgPropData Record(const std::string &aName, TCfgPropValueType aType, const std::string &aDefault,
                           const std::string &aMin = {}, const std::string &aMax = {})
{
    TCfgPropData r;
    r.PropertyName = aName;
    r.ValueType = aType;
    r.GUIKind = aType == TCfgPropValueType::cfgBool ? TCfgGUIKind::ckBool : TCfgGUIKind::ckNumValue;
    r.DefaultValue = aDefault;
    r.GUIMainGroup = "Seite";
    r.MinValue = aMin;
    r.MaxValue = aMax;
    r.Description = "Beschreibung";
    return r;
}

// While it lives, gCfgMgr() is the store built afresh on its next use, as at
// a program start; afterwards the process is back to the shipped defaults.
class TFreshOptionsStore {
public:
    TFreshOptionsStore() { gForgetCfgMgr(); }
    ~TFreshOptionsStore() { gUseDefaultOptions(); }
    TFreshOptionsStore(const TFreshOptionsStore &) = delete;
    TFreshOptionsStore &operator=(const TFreshOptionsStore &) = delete;
};

} // namespace kvopt
