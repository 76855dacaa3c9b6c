/*
 * Implements the shared behaviour of the option store: metadata read from the enciphered option
 * data file, text conversion and checking of property values, persistence in the registry, and
 * grouping for the options dialog. Load calls LoadMetadata to fill FPropDataList and then
 * ReadProperties to take each value from the registry or its default; the name-based calls depend
 * on that metadata. FStoredValues keeps the text last read or written per property so
 * WriteChangedProperties can skip unchanged ones, and FAutoSavePropties decides whether
 * SetPropertyByName writes at once. Resource texts, the equality test and dialog building come
 * from callbacks set from outside.
 */
#include "qelconfigmanager/src/QELConfigMgrAbs.h"

#include "qelconfigmanager/src/KVConfigOptionsFile.h"
#include "platform/os/KVError.h"
#include "platform/os/KVProgramInfo.h"
#include "platform/os/KVRegistry.h"
#include "platform/os/KVUserNotice.h"

#include <QLocale>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// Catalog numbers (of the store's resource texts) of the hints a value that
// does not fit gets.
constexpr int cHintBoolean = 163;
constexpr int cHintInteger = 160;
constexpr int cHintNumber = 161;
// The range hint receives MinValue and MaxValue as its two arguments in rangeHint.
constexpr int cHintRange = 162;

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string &aText) { return QString::fromStdString(aText); }

// Case-insensitive after trimming, so " TRUE " gives true; nullopt lets callers tell an invalid
// text from "false".
std::optional<bool> ParseBool(const QString &aText)
{
    const QString t = aText.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// The C locale makes "1.5" valid and "1,5" invalid whatever the user's locale; an empty text gives
// nullopt, which inLimits reads as no bound.
std::optional<double> ParseNumber(const QString &aText)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(aText.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// The ignored-name list starts with Caption.
TQELConfigMgrAbs::TQELConfigMgrAbs() : FIgnoredProperties{QStringLiteral("Caption")} {}

// Metadata must come first: ReadProperties walks FPropDataList.
void TQELConfigMgrAbs::Load()
{
    LoadMetadata();
    if (FAllowReadProperties)
        ReadProperties();
}

// ---- metadata ---------------------------------------------------------------

void TQELConfigMgrAbs::LoadMetadata()
{
    // Auto-save is off while the list is rebuilt and is turned back on at the end, also after a
    // failed read.
    FAutoSavePropties = false;
    FPropDataList.clear();
    const QString file = gResolveProgramPath(FFilenameDataConfig);
    std::vector<TCfgPropData> records;
    // Only a missing file falls back to dummy metadata; an empty, recordless or unreadable file
    // leaves records empty after the notice, so the list stays empty. Exceptions of other types
    // propagate.
    try {
        records = kvcfg::gReadConfigOptionsFile(file.toStdString(), OptionFileKey());
    } catch (const kvcfg::TCfgFileError &e) {
        switch (e.Kind()) {
        case kvcfg::TCfgFileErrorKind::eFileMissing:
            gNoticeError(QStringLiteral("Configfile not found! Filename: ") + file);
            UseDummyMetadata();
            break;
        case kvcfg::TCfgFileErrorKind::eFileEmpty:
            gNoticeError(QStringLiteral("Error Configfile empty, no data found? Filename: ") + file);
            break;
        case kvcfg::TCfgFileErrorKind::eNoRecords:
            gNoticeError(QStringLiteral("Error on reading Configfile. StreamRead empty!"));
            break;
        default:
            gNoticeError(QStringLiteral("Error on reading Configfile! Filename: ") + file);
            break;
        }
    }
    const QStringList names = PropertyNames();
    for (TCfgPropData &r : records) {
        const QString name = Q(r.PropertyName);
        // Find searches the records accepted so far, so the first record with a name wins and
        // later ones are reported and dropped.
        if (Find(name)) {
            gNoticeError(QStringLiteral("Error, duplicate entry \"%1\"").arg(name));
            continue;
        }
        // A record must name a published property that is not ignored.
        if (!names.contains(name) || IsIgnored(name)) {
            gNoticeError(QStringLiteral("Error, unknown propertyname: \"%1\"").arg(name));
            continue;
        }
        // A catalog number stands in for the German text of the file.
        const auto translate = [this](const std::string &aMsgID, std::string &aText) {
            bool ok = false;
            const int number = Q(aMsgID).trimmed().toInt(&ok);
            if (!ok || number == -1)
                return;
            if (const QString text = GetResourceString(number); !text.isEmpty())
                aText = text.toStdString();
        };
        translate(r.GUIMainGroupMsgID, r.GUIMainGroup);
        translate(r.GUISubGroupMsgID, r.GUISubGroup);
        translate(r.DescriptionMsgID, r.Description);
        FPropDataList.push_back(std::move(r));
    }
    FLoaded = true;
    // Change notices go out only after the whole list is built.
    for (const TCfgPropData &r : FPropDataList)
        DoPropertyChange(Q(r.PropertyName));
    FAutoSavePropties = true;
}

void TQELConfigMgrAbs::UseDummyMetadata()
{
    // One record per published, non-ignored property, typed by its C++ type; anything other than
    // bool, int or double becomes a text option, and bool keeps the default GUIKind.
    for (const QString &name : PropertyNames()) {
        if (IsIgnored(name))
            continue;
        TCfgPropData r;
        r.PropertyName = name.toStdString();
        switch (PropertyTypeId(name)) {
        case QMetaType::Bool: r.ValueType = TCfgPropValueType::cfgBool; break;
        case QMetaType::Int: r.ValueType = TCfgPropValueType::cfgInt; r.GUIKind = TCfgGUIKind::ckNumValue; break;
        case QMetaType::Double: r.ValueType = TCfgPropValueType::cfgFloat; r.GUIKind = TCfgGUIKind::ckNumValue; break;
        default: r.ValueType = TCfgPropValueType::cfgString; r.GUIKind = TCfgGUIKind::ckText; break;
        }
        r.Description = "DummyData";
        FPropDataList.push_back(std::move(r));
    }
}

// Linear, case-sensitive search; nullptr when absent.
const TCfgPropData *TQELConfigMgrAbs::Find(const QString &aName) const
{
    const std::string name = aName.toStdString();
    const auto it = std::find_if(FPropDataList.begin(), FPropDataList.end(),
                                 [&](const TCfgPropData &r) { return r.PropertyName == name; });
    return it == FPropDataList.end() ? nullptr : &*it;
}

// The getters below report an unknown name and then fall back: "-1" as default, secret true, empty
// texts, cfgUnknown.
const TCfgPropData *TQELConfigMgrAbs::FindOrReport(const QString &aName) const
{
    const TCfgPropData *r = Find(aName);
    if (!r)
        gNoticeError(QStringLiteral("Error, unknown propertyname: \"%1\"").arg(aName));
    return r;
}

QString TQELConfigMgrAbs::GetDefaultValue(const QString &aName) const
{
    const TCfgPropData *r = FindOrReport(aName);
    return r ? Q(r->DefaultValue) : QStringLiteral("-1");
}

bool TQELConfigMgrAbs::GetIsSecret(const QString &aName) const
{
    const TCfgPropData *r = FindOrReport(aName);
    // An unknown name counts as secret.
    return r ? r->IsSecret : true;
}

QString TQELConfigMgrAbs::GetDescription(const QString &aName) const
{
    const TCfgPropData *r = FindOrReport(aName);
    return r ? Q(r->Description) : QString();
}

QString TQELConfigMgrAbs::GetMinValue(const QString &aName) const
{
    const TCfgPropData *r = FindOrReport(aName);
    return r ? Q(r->MinValue) : QString();
}

QString TQELConfigMgrAbs::GetMaxValue(const QString &aName) const
{
    const TCfgPropData *r = FindOrReport(aName);
    return r ? Q(r->MaxValue) : QString();
}

TCfgPropValueType TQELConfigMgrAbs::GetPropType(const QString &aName) const
{
    const TCfgPropData *r = FindOrReport(aName);
    return r ? r->ValueType : TCfgPropValueType::cfgUnknown;
}

std::vector<TCfgPropData> TQELConfigMgrAbs::GetPropDataListAll() const
{
    // A copy with Value filled from the current property; GetPropertyByName throws for a name the
    // gadget does not have.
    std::vector<TCfgPropData> all = FPropDataList;
    for (TCfgPropData &r : all)
        r.Value = GetPropertyByName(Q(r.PropertyName)).toStdString();
    return all;
}

std::vector<TCfgPropData> TQELConfigMgrAbs::GetPropDataListNoneSecret() const
{
    std::vector<TCfgPropData> shown;
    for (const TCfgPropData &r : GetPropDataListAll())
        if (!r.IsSecret)
            shown.push_back(r);
    return shown;
}

// ---- values -------------------------------------------------------------------

QVariant TQELConfigMgrAbs::ParseValue(const QString &aName, const QString &aText, QString *aHint) const
{
    // The conversion is chosen by the property's C++ type, not by the record's ValueType; a
    // failure gives an invalid QVariant and sets the hint if one was asked for.
    const auto fail = [&](const QString &aWhy) {
        if (aHint)
            *aHint = aWhy;
        return QVariant();
    };
    const TCfgPropData *r = Find(aName);
    // Bounds are parsed from MinValue/MaxValue on each call; an empty or non-numeric bound, or no
    // record, means no bound. With MinValue "1" and MaxValue "10", "10" passes and "11" fails.
    const auto inLimits = [&](double aValue) {
        const auto lo = r ? ParseNumber(Q(r->MinValue)) : std::nullopt;
        const auto hi = r ? ParseNumber(Q(r->MaxValue)) : std::nullopt;
        return !(lo && aValue < *lo) && !(hi && aValue > *hi);
    };
    // Only called after inLimits failed, which needs a parsed bound and thus a record, so r is not
    // null there.
    const auto rangeHint = [&] {
        return GetResourceString(cHintRange, {Q(r->MinValue), Q(r->MaxValue)});
    };
    switch (PropertyTypeId(aName)) {
    case QMetaType::Bool:
        if (const auto b = ParseBool(aText))
            return QVariant(*b);
        return fail(GetResourceString(cHintBoolean));
    case QMetaType::Int: {
        bool ok = false;
        // Trimmed base-10 text; overflow or trailing text makes ok false.
        const int v = aText.trimmed().toInt(&ok, 10);
        if (!ok)
            return fail(GetResourceString(cHintInteger));
        if (!inLimits(v))
            return fail(rangeHint());
        return QVariant(v);
    }
    case QMetaType::Double: {
        const auto v = ParseNumber(aText);
        if (!v)
            return fail(GetResourceString(cHintNumber));
        if (!inLimits(*v))
            return fail(rangeHint());
        return QVariant(*v);
    }
    // Text is kept as given: no trimming, no bounds.
    case QMetaType::QString:
        return QVariant(aText);
    // An unknown name throws instead of giving a hint.
    case QMetaType::UnknownType:
        throw EKVError(QStringLiteral("Error, unknown propertyname: \"%1\"").arg(aName));
    default:
        throw EKVError(QStringLiteral("Error, unknow enumeration type in \"SetPropertyByName\""));
    }
}

// The canonical texts stored in the registry and in FStoredValues: "True"/"False", and doubles
// with six decimals, so 2.5 becomes "2.500000".
QString TQELConfigMgrAbs::ValueText(const QVariant &aValue) const
{
    switch (aValue.metaType().id()) {
    case QMetaType::Bool: return aValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int: return QString::number(aValue.toInt());
    case QMetaType::Double: return QString::asprintf("%.6f", aValue.toDouble());
    case QMetaType::QString: return aValue.toString();
    default: throw EKVError(QStringLiteral("Error, unknow enumeration type in \"GetPropertyByName\""));
    }
}

QString TQELConfigMgrAbs::GetPropertyByName(const QString &aName) const
{
    const QVariant v = GetPropValue(aName);
    if (!v.isValid())
        throw EKVError(QStringLiteral("Error, unknown propertyname: \"%1\"").arg(aName));
    return ValueText(v);
}

bool TQELConfigMgrAbs::CheckPropertyValue(const QString &aName, const QString &aValue, QString *aHint) const
{
    return ParseValue(aName, aValue, aHint).isValid();
}

void TQELConfigMgrAbs::SetPropertyByName(const QString &aName, const QString &aValue)
{
    QString hint;
    // Nothing changes if the text fails; the thrown message is the hint.
    const QVariant v = ParseValue(aName, aValue, &hint);
    if (!v.isValid())
        throw EKVError(hint);
    // The type always matches because ParseValue built the variant from the property's own type.
    SetPropValue(aName, v);
    if (FAutoSavePropties)
        if (const TCfgPropData *r = Find(aName))
            WriteProperty(*r);
    DoPropertyChange(aName);
}

QString TQELConfigMgrAbs::DefaultText(const TCfgPropData &aRecord) const
{
    const QString name = Q(aRecord.PropertyName);
    const QString given = Q(aRecord.DefaultValue);
    // An empty default means the property's current value.
    if (given.isEmpty())
        return GetPropertyByName(name);
    // A default the file gives that does not fit its kind is a fault of the
    // shipped data, not of the user.
    if (PropertyTypeId(name) == QMetaType::Bool && !ParseBool(given))
        throw EKVError(QStringLiteral("\"%1\" is not a Boolean.").arg(given));
    QString hint;
    const QVariant v = ParseValue(name, given, &hint);
    if (!v.isValid())
        throw EKVError(QStringLiteral("\"%1\": %2").arg(given, hint));
    return ValueText(v);
}

// ---- registry -------------------------------------------------------------------

QString TQELConfigMgrAbs::GetPropertySection(const QString &) const { return QStringLiteral("Options"); }

// Without a callback every resource text is empty, so translations keep the file texts.
QString TQELConfigMgrAbs::GetResourceString(int aNumber, const QVariantList &aArgs) const
{
    return FOnGetStringFromResource ? FOnGetStringFromResource(aNumber, aArgs) : QString();
}

void TQELConfigMgrAbs::DoPropertyChange(const QString &aName)
{
    // When the equality callback says true, no signal goes out.
    if (FOnIsPropertyEqual && FOnIsPropertyEqual(aName))
        return;
    emit FEvents.Object->PropertyChanged(aName);
}

bool TQELConfigMgrAbs::IsHiddenUnwritten(const TCfgPropData &aRecord) const
{
    // A secret is skipped unless secure writing is on or the registry already holds it, so
    // existing secret values stay updated but new ones are not created.
    return aRecord.IsSecret && !FWriteSecureOptions &&
           !gRegValueExistsAt(FRegistryRootPath, GetPropertySection(Q(aRecord.PropertyName)),
                              Q(aRecord.PropertyName));
}

void TQELConfigMgrAbs::WriteProperty(const TCfgPropData &aRecord)
{
    const QString name = Q(aRecord.PropertyName);
    if (IsHiddenUnwritten(aRecord))
        return;
    const QString section = GetPropertySection(name);
    const QVariant v = GetPropValue(name);
    bool written = false;
    // Bool and int use native registry types; double and string are stored as ValueText.
    switch (v.metaType().id()) {
    case QMetaType::Bool: written = gWriteRegBoolAt(FRegistryRootPath, section, name, v.toBool()); break;
    case QMetaType::Int: written = gWriteRegIntAt(FRegistryRootPath, section, name, v.toInt()); break;
    case QMetaType::Double:
    case QMetaType::QString: written = gWriteRegStringAt(FRegistryRootPath, section, name, ValueText(v)); break;
    default: throw EKVError(QStringLiteral("Error, unknow enumeration type in \"SetPropertyByName\""));
    }
    // On a failed write FStoredValues keeps the old text, so WriteChangedProperties tries again.
    if (written)
        FStoredValues.insert(name, ValueText(v));
}

void TQELConfigMgrAbs::ReadProperty(const TCfgPropData &aRecord)
{
    const QString name = Q(aRecord.PropertyName);
    const QString section = GetPropertySection(name);
    // DefaultText and ParseValue can throw; ReadProperties catches that per property.
    const QString defaultText = DefaultText(aRecord);
    QString hint;
    QVariant value = ParseValue(name, defaultText, &hint);
    // The default is written back when the registry has no value or an invalid one.
    bool writeBack = true;
    if (gRegValueExistsAt(FRegistryRootPath, section, name)) {
        const QString stored = gReadRegStringAt(FRegistryRootPath, section, name, defaultText, false);
        const QVariant v = ParseValue(name, stored, &hint);
        if (v.isValid()) {
            value = v;
            writeBack = false;
        } else {
            // Never take a value that does not fit: the default replaces it in
            // the registry as well, so the user is told once.
            gNoticeError(QStringLiteral("Error reading Property, ClassName: %1, PropertyName %2 ErrorMsg: %3")
                             .arg(ClassName(), name, QStringLiteral("\"%1\": %2").arg(stored, hint)));
        }
    }
    SetPropValue(name, value);
    // Recording the text as read keeps WriteChangedProperties from rewriting an unchanged value.
    FStoredValues.insert(name, ValueText(value));
    if (writeBack)
        WriteProperty(aRecord);
}

void TQELConfigMgrAbs::ReadProperties()
{
    if (!FAllowReadProperties)
        return;
    // Auto-save is held off during reading and restored afterwards.
    const bool autoSave = FAutoSavePropties;
    FAutoSavePropties = false;
    for (const TCfgPropData &r : FPropDataList) {
        const QString name = Q(r.PropertyName);
        if (IsIgnored(name))
            continue;
        // One bad property is reported and does not stop the rest.
        try {
            ReadProperty(r);
        } catch (const std::exception &e) {
            gNoticeError(QStringLiteral("Error reading Property, ClassName: %1, PropertyName %2 ErrorMsg: %3")
                             .arg(ClassName(), name, QString::fromUtf8(e.what())));
        }
    }
    FAutoSavePropties = autoSave;
    // Signals follow only after every value is read, so handlers see the full state.
    for (const TCfgPropData &r : FPropDataList)
        DoPropertyChange(Q(r.PropertyName));
}

void TQELConfigMgrAbs::WriteProperties()
{
    // Writes every non-ignored property regardless of change.
    for (const TCfgPropData &r : FPropDataList) {
        const QString name = Q(r.PropertyName);
        if (IsIgnored(name))
            continue;
        try {
            WriteProperty(r);
        } catch (const std::exception &e) {
            gNoticeError(QStringLiteral("Error writing Property, ClassName: %1, PropertyName %2 ErrorMsg: %3")
                             .arg(ClassName(), name, QString::fromUtf8(e.what())));
        }
    }
}

void TQELConfigMgrAbs::WriteChangedProperties()
{
    for (const TCfgPropData &r : FPropDataList) {
        const QString name = Q(r.PropertyName);
        const auto last = FStoredValues.constFind(name);
        // A property with no stored text, never read or written successfully, is skipped; the
        // comparison uses ValueText forms.
        if (IsIgnored(name) || last == FStoredValues.constEnd())
            continue;
        try {
            if (GetPropertyByName(name) != *last)
                WriteProperty(r);
        } catch (const std::exception &e) {
            gNoticeError(QStringLiteral("Error writing Property, ClassName: %1, PropertyName %2 ErrorMsg: %3")
                             .arg(ClassName(), name, QString::fromUtf8(e.what())));
        }
    }
}

QString TQELConfigMgrAbs::GetStringFromReg(const QString &aKey, const QString &aSection, bool aWriteDefault,
                                           const QString &aDefault) const
{
    return gReadRegStringAt(FRegistryRootPath, aSection, aKey, aDefault, aWriteDefault);
}

void TQELConfigMgrAbs::SetStringToReg(const QString &aKey, const QString &aSection, const QString &aValue) const
{
    gWriteRegStringAt(FRegistryRootPath, aSection, aKey, aValue);
}

int TQELConfigMgrAbs::GetIntFromReg(const QString &aKey, const QString &aSection, bool aWriteDefault,
                                    int aDefault) const
{
    return gReadRegIntAt(FRegistryRootPath, aSection, aKey, aDefault, aWriteDefault);
}

void TQELConfigMgrAbs::SetIntToReg(const QString &aKey, const QString &aSection, int aValue) const
{
    gWriteRegIntAt(FRegistryRootPath, aSection, aKey, aValue);
}

double TQELConfigMgrAbs::GetFloatFromReg(const QString &aKey, const QString &aSection, bool aWriteDefault,
                                         double aDefault) const
{
    // Floats are stored as six-decimal text, so 0.1 becomes "0.100000"; unparseable text gives a
    // notice and the default.
    const QString defaultText = QString::asprintf("%.6f", aDefault);
    const QString text = gReadRegStringAt(FRegistryRootPath, aSection, aKey, defaultText, aWriteDefault);
    if (const auto v = ParseNumber(text))
        return *v;
    gNoticeError(QStringLiteral("Error reading Registry, ClassName: %1 ErrorMsg: %2")
                     .arg(ClassName(), QStringLiteral("\"%1\" is not a floating point value").arg(text)));
    return aDefault;
}

void TQELConfigMgrAbs::SetFloatToReg(const QString &aKey, const QString &aSection, double aValue) const
{
    gWriteRegStringAt(FRegistryRootPath, aSection, aKey, QString::asprintf("%.6f", aValue));
}

bool TQELConfigMgrAbs::GetBoolFromReg(const QString &aKey, const QString &aSection, bool aWriteDefault,
                                      bool aDefault) const
{
    return gReadRegBoolAt(FRegistryRootPath, aSection, aKey, aDefault, aWriteDefault);
}

void TQELConfigMgrAbs::SetBoolToReg(const QString &aKey, const QString &aSection, bool aValue) const
{
    gWriteRegBoolAt(FRegistryRootPath, aSection, aKey, aValue);
}

namespace {
QString ListSection(const QString &aSection, const QString &aKey)
{
    // A list lives in its own subkey, "Section\Key" or just the key, with values named "0", "1"
    // and so on.
    return aSection.isEmpty() ? aKey : aSection + QLatin1Char('\\') + aKey;
}
} // namespace

QStringList TQELConfigMgrAbs::GetStringListFromReg(const QString &aKey, const QString &aSection) const
{
    QStringList list;
    const QString section = ListSection(aSection, aKey);
    // Reading stops at the first missing index or at FMaxListItems, so a gap ends the list.
    for (int i = 0; i < FMaxListItems && gRegValueExistsAt(FRegistryRootPath, section, QString::number(i)); ++i)
        list << gReadRegStringAt(FRegistryRootPath, section, QString::number(i), QString(), false);
    return list;
}

void TQELConfigMgrAbs::SetStringListToReg(const QString &aKey, const QString &aSection,
                                          const QStringList &aValues) const
{
    const QString section = ListSection(aSection, aKey);
    // Every possible slot is deleted first so a shorter list leaves no stale items; values beyond
    // FMaxListItems are dropped.
    for (int i = 0; i < FMaxListItems; ++i)
        gDeleteRegValueAt(FRegistryRootPath, section, QString::number(i));
    for (int i = 0; i < std::min<int>(FMaxListItems, aValues.size()); ++i)
        gWriteRegStringAt(FRegistryRootPath, section, QString::number(i), aValues[i]);
}

// ---- dialog -------------------------------------------------------------------------

void TQELConfigMgrAbs::DoBuildGUI() const
{
    // Builds nothing without the callback; secrets appear only with FShowSecureOptions. Pages and
    // subgroups follow first appearance, items within a page are stably sorted by OrderID so ties
    // keep file order, and records with no subgroup go to cNoneSubGroup, placed first and removed
    // if it stays empty.
    if (!FOnGUIAddMainGroup)
        return;
    const std::vector<TCfgPropData> records = FShowSecureOptions ? GetPropDataListAll() : GetPropDataListNoneSecret();
    QStringList pages;
    for (const TCfgPropData &r : records)
        if (!pages.contains(Q(r.GUIMainGroup)))
            pages << Q(r.GUIMainGroup);
    for (const QString &page : pages) {
        std::vector<TCfgPropData> items;
        std::copy_if(records.begin(), records.end(), std::back_inserter(items),
                     [&](const TCfgPropData &r) { return Q(r.GUIMainGroup) == page; });
        std::stable_sort(items.begin(), items.end(),
                         [](const TCfgPropData &a, const TCfgPropData &b) { return a.OrderID < b.OrderID; });
        std::vector<TCfgGUIGroup> groups{{cNoneSubGroup, {}}};
        for (const TCfgPropData &r : items) {
            const QString name = r.GUISubGroup.empty() ? cNoneSubGroup : Q(r.GUISubGroup);
            auto g = std::find_if(groups.begin(), groups.end(), [&](const TCfgGUIGroup &x) { return x.Name == name; });
            if (g == groups.end())
                g = groups.insert(groups.end(), TCfgGUIGroup{name, {}});
            g->Items.push_back(r);
        }
        if (groups.front().Items.empty())
            groups.erase(groups.begin());
        FOnGUIAddMainGroup(page, groups);
    }
}
