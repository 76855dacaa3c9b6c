#pragma once

#include "qelconfigmanager/src/PropertyObject.h"
#include "qelconfigmanager/src/TCfgPropData.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The notifications of an options store. A QObject cannot be copied, so the
// store keeps it beside its values: every store object has its own, and
// assigning another store's values keeps the listeners.
class TQELConfigEvents : public QObject {
    Q_OBJECT
signals:
    // An option changed (set by name, read from the registry, or the
    // metadata loaded): FOnPropertyChange.
    void PropertyChanged(const QString &aName);
};

// One group box of an options dialog page and its options, sorted.
struct TCfgGUIGroup {
    QString Name; // "NoneSubGroupItems" for the options without a group
    std::vector<TCfgPropData> Items;
};

// The generic options store: reads and writes any published property by
// name, keeps it in the registry under FRegistryRootPath + section, knows
// each option's metadata (the option data file) and groups it for the
// options dialog.
//
// A default-constructed store holds the defaults and touches neither the
// registry nor a file; Load() reads the metadata and then every option.
// Values are checked against their kind and limits before they are taken:
// a stored value that does not fit is replaced by the default, which is
// written back; SetPropertyByName refuses it.
class TQELConfigMgrAbs : public TPropertyObject {
    Q_GADGET
public:
    TQELConfigMgrAbs();

    static inline const QString cNoneSubGroup = QStringLiteral("NoneSubGroupItems");

    // Metadata, then (when reading is allowed) every option from the registry.
    void Load();
    void ReadProperties();
    void WriteProperties();
    // Writes only the options whose value differs from the one last read or
    // written by this object: what another running instance stored since is
    // not overwritten with a value this one never changed.
    void WriteChangedProperties();

    QString GetPropertyByName(const QString &aName) const;
    // Sets the option from its text and (automatic saving on) writes it to
    // the registry at once, then tells the listeners. A text of the wrong
    // kind or outside the limits raises EKVError with the hint for the user.
    void SetPropertyByName(const QString &aName, const QString &aValue);
    // Whether aValue would be taken for the option; else the hint says why.
    bool CheckPropertyValue(const QString &aName, const QString &aValue, QString *aHint = nullptr) const;

    // Metadata lookups. An unknown name shows "Error, unknown propertyname:"
    // and gives "-1", true or cfgUnknown.
    QString GetDefaultValue(const QString &aName) const;
    bool GetIsSecret(const QString &aName) const;
    QString GetDescription(const QString &aName) const;
    QString GetMinValue(const QString &aName) const;
    QString GetMaxValue(const QString &aName) const;
    TCfgPropValueType GetPropType(const QString &aName) const;

    std::vector<TCfgPropData> GetPropDataListAll() const;
    std::vector<TCfgPropData> GetPropDataListNoneSecret() const;

    // Registry access under the root path; aSection is appended with "\".
    QString GetStringFromReg(const QString &aKey, const QString &aSection, bool aWriteDefault,
                             const QString &aDefault) const;
    void SetStringToReg(const QString &aKey, const QString &aSection, const QString &aValue) const;
    int GetIntFromReg(const QString &aKey, const QString &aSection, bool aWriteDefault, int aDefault) const;
    void SetIntToReg(const QString &aKey, const QString &aSection, int aValue) const;
    double GetFloatFromReg(const QString &aKey, const QString &aSection, bool aWriteDefault, double aDefault) const;
    void SetFloatToReg(const QString &aKey, const QString &aSection, double aValue) const;
    bool GetBoolFromReg(const QString &aKey, const QString &aSection, bool aWriteDefault, bool aDefault) const;
    void SetBoolToReg(const QString &aKey, const QString &aSection, bool aValue) const;
    // A list as the values "0", "1", ... (at most FMaxListItems) of the
    // sub-key aKey; writing deletes the old numbered values first.
    QStringList GetStringListFromReg(const QString &aKey, const QString &aSection) const;
    void SetStringListToReg(const QString &aKey, const QString &aSection, const QStringList &aValues) const;

    // Groups the shown options per page (pages in order of first appearance,
    // options by OrderID, groups in order of first appearance with the
    // ungrouped ones first) and hands each page to FOnGUIAddMainGroup.
    void DoBuildGUI() const;

    // Catalog text aNumber of the store's resource texts (FOnGetStringFromResource).
    virtual QString GetResourceString(int aNumber, const QVariantList &aArgs = {}) const;

    TQELConfigEvents &Events() const { return *FEvents.Object; }
    // False until Load() has read the metadata.
    bool IsLoaded() const { return FLoaded; }

    // Fields of the store (public, as its derived classes and dialog use them).
    std::vector<TCfgPropData> FPropDataList;
    QStringList FIgnoredProperties;
    int FMaxListItems = 100;
    QString FRegistryRootPath;
    QString FFilenameExcelConfig;
    QString FFilenameDataConfig;
    bool FImportXLSAndCreateData = false;
    bool FAllowReadProperties = true;
    bool FAutoSavePropties = true;
    bool FShowSecureOptions = false;
    bool FWriteSecureOptions = false;
    int FDefaultSidebarWidth = -1;
    std::function<void(const QString &aPage, const std::vector<TCfgGUIGroup> &aGroups)> FOnGUIAddMainGroup;
    std::function<bool(const QString &aName)> FOnIsPropertyEqual;
    std::function<QString(int aNumber, const QVariantList &aArgs)> FOnGetStringFromResource;

protected:
    virtual void InitConfigNames() {}
    virtual void InitDefaultValues() {}
    virtual void DoPropertyChange(const QString &aName);
    virtual QString GetPropertySection(const QString &aName) const;
    // The key the option data file is enciphered under.
    virtual std::string OptionFileKey() const = 0;

private:
    void LoadMetadata();
    void UseDummyMetadata();
    const TCfgPropData *Find(const QString &aName) const;
    const TCfgPropData *FindOrReport(const QString &aName) const;
    bool IsIgnored(const QString &aName) const { return FIgnoredProperties.contains(aName); }
    bool IsHiddenUnwritten(const TCfgPropData &aRecord) const;
    // The option's value parsed from aText; invalid, with aHint, when it does not fit.
    QVariant ParseValue(const QString &aName, const QString &aText, QString *aHint) const;
    QString ValueText(const QVariant &aValue) const;
    QString DefaultText(const TCfgPropData &aRecord) const;
    void WriteProperty(const TCfgPropData &aRecord);
    void ReadProperty(const TCfgPropData &aRecord);

    // Identity, not value: a copy gets notifications of its own, an
    // assignment keeps the listeners of the object assigned to.
    struct TEventsHolder {
        std::unique_ptr<TQELConfigEvents> Object = std::make_unique<TQELConfigEvents>();
        TEventsHolder() = default;
        TEventsHolder(const TEventsHolder &) : TEventsHolder() {}
        TEventsHolder &operator=(const TEventsHolder &) { return *this; }
    };
    TEventsHolder FEvents;
    // The text of each option as last read from or written to the registry.
    QHash<QString, QString> FStoredValues;
    bool FLoaded = false;
};
