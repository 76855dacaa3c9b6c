/*
 * Keeps one module as a line of a module library file. AsINIString joins the name, the version and
 * signature, the manufacturer, the description, the instance and the output with a semicolon and a
 * tab, then appends "name: value" parameters, and SetAsINIString parses such a line back through
 * the same setters. A setter that changes a value marks the module changed and calls OnChange; a
 * parameter change instead recomputes the flag from the module's own change and its parameters.
 * FirstTextNotReadBack writes the line, looks for characters the format refuses, then parses the
 * line into a second module and reports the first field that comes back different.
 */
#include "src/engineering/Module.h"

#include "src/common/KVGlobalFunc.h"
#include "src/engineering/ModuleLibraryFile.h"

namespace {

// TField indexes the semicolon-separated fields of a line: parameters are the seventh field and
// efCount is the array size, so fields beyond it are ignored.
enum TField { efName, efVersion, efManufacturer, efDescription, efInstance, efOutput, efParameters, efCount };

} // namespace

// Returns the first character the field cannot hold, or a null QChar when every character fits.
// ';' is refused everywhere as the field separator, '/' in version and signature because the
// writer joins them with it, and ',' and ':' in parameters as their separators. Example: the
// version "1/2" returns '/'.
QChar gRefusedModuleCharacter(TModuleText aField, const QString &aText)
{
    QString refused = QStringLiteral(";");
    if (aField == TModuleText::Version || aField == TModuleText::Signatur)
        refused += QLatin1Char('/');
    if (aField == TModuleText::ParameterName || aField == TModuleText::ParameterValue)
        refused += QStringLiteral(",:");
    for (const QChar c : aText) {
        // Control characters include the tab, which the reader turns into a
        // blank, and the line breaks; a byte order mark is dropped by the
        // reader at the start of a line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFEFF || refused.contains(c))
            return c;
    }
    return {};
}

QString gModuleTextCaption(TModuleText aField)
{
    // The captions are fixed strings; a value outside the switch yields an empty caption.
    switch (aField) {
    case TModuleText::Name: return QStringLiteral("Name");
    case TModuleText::Version: return QStringLiteral("Version");
    case TModuleText::Signatur: return QStringLiteral("Signatur");
    case TModuleText::Manufacturer: return QStringLiteral("Hersteller");
    case TModuleText::Description: return QStringLiteral("Beschreibung");
    case TModuleText::Instance: return QStringLiteral("Instanzname");
    case TModuleText::Output: return QStringLiteral("Ausgang");
    case TModuleText::ParameterName: return QStringLiteral("Parameter: Name");
    case TModuleText::ParameterValue: return QStringLiteral("Parameter: Wert");
    }
    return {};
}

TModule::TModule()
{
    // Each added parameter has its OnChange wired to ParameterChanged. Adding a parameter sets the
    // changed flag directly, without a recompute, while clearing the list recomputes it.
    FParameters.OnAdded = [this](TModuleParameter *aItem) {
        aItem->OnChange = [this](TModuleParameter *) { ParameterChanged(); };
        FIsChanged = true;
        if (OnChange)
            OnChange(this);
    };
    FParameters.OnCleared = [this] { ParameterChanged(); };
}

void TModule::SetText(QString &aField, const QString &aValue)
{
    // Setting an equal text changes no flag and raises no OnChange.
    if (aField == aValue)
        return;
    aField = aValue;
    PropertyChanged();
}

void TModule::SetIsDeleted(bool aDeleted)
{
    if (aDeleted == FIsDeleted)
        return;
    FIsDeleted = aDeleted;
    PropertyChanged();
}

void TModule::SetIsChanged(bool aChanged)
{
    // Both flags are set without OnChange, and the parameters' own flags stay as they are, so a
    // later RecomputeChanged may set FIsChanged again.
    FIsChanged = aChanged;
    FOwnChanged = aChanged;
}

void TModule::PropertyChanged()
{
    FOwnChanged = true;
    FIsChanged = true;
    if (OnChange)
        OnChange(this);
}

void TModule::ParameterChanged()
{
    RecomputeChanged();
    if (OnChange)
        OnChange(this);
}

void TModule::RecomputeChanged()
{
    // The module counts as changed when it changed itself, or when a parameter is new and not
    // deleted, or is old and changed. A new parameter deleted before saving does not count, and
    // the loop stops at the first hit.
    bool changed = FOwnChanged;
    for (int i = 0; i < FParameters.Count() && !changed; ++i) {
        const TModuleParameter *p = FParameters.Items(i);
        changed = p->IsNew() ? !p->IsDeleted() : p->IsChanged();
    }
    FIsChanged = changed;
}

QString TModule::AsINIString() const
{
    // A module without a name writes an empty line, and FirstTextNotReadBack takes that to mean
    // there is nothing to check.
    if (FName.trimmed().isEmpty())
        return {};
    const QString separator = QStringLiteral(";\t");
    QString version = FVersion + QLatin1Char('/') + FSignatur;
    // A version that did not split on reading is written back unchanged: a line read as "1.0"
    // writes "1.0" rather than "/".
    if (FVersion.isEmpty() && FSignatur.isEmpty() && !FUnsplitVersion.isEmpty())
        version = FUnsplitVersion;
    // Example: "Mod;\t1/2;\tMaker;\tText;\tI1;\tO1;\tP: 5,Q: 6". Deleted and nameless parameters
    // are skipped.
    QString line = FName + separator + version + separator + FManufacturer + separator + FDescription + separator +
                   FInstance + separator + FOutput + QLatin1Char(';');
    bool first = true;
    for (int i = 0; i < FParameters.Count(); ++i) {
        const TModuleParameter *p = FParameters.Items(i);
        if (p->IsDeleted() || p->Name().isEmpty())
            continue;
        line += first ? QLatin1Char('\t') : QLatin1Char(',');
        line += p->Name() + QStringLiteral(": ") + p->Value();
        first = false;
    }
    return line;
}

void TModule::SetAsINIString(const QString &aLine)
{
    const QString trimmed = aLine.trimmed();
    if (trimmed.isEmpty())
        throw EKVError(QStringLiteral("Error in TModule.SetAsIniString! Empty Value!"));
    if (trimmed.startsWith(QLatin1Char(';')))
        throw EKVError(QStringLiteral("Error in TModule.SetAsIniString! Value is a comment!"));

    // Missing fields stay empty and fields past the seventh are ignored; the tab after each ';'
    // falls away when each field is trimmed.
    const QStringList raw = gNormalizeModuleLine(aLine).split(QLatin1Char(';'));
    QString fields[efCount];
    for (int i = 0; i < efCount && i < raw.size(); ++i)
        fields[i] = raw.at(i).trimmed();

    SetName(fields[efName]);
    const QStringList version = fields[efVersion].split(QLatin1Char('/'));
    // Exactly one '/' is needed: "1/2" gives version "1" and signature "2", while "1.0" or "1/2/3"
    // leaves both empty and keeps the text in FUnsplitVersion.
    if (version.size() == 2) {
        SetVersion(version.at(0).trimmed());
        SetSignatur(version.at(1).trimmed());
        FUnsplitVersion.clear();
    } else {
        SetVersion(QString());
        SetSignatur(QString());
        FUnsplitVersion = fields[efVersion];
    }
    SetManufacturer(fields[efManufacturer]);
    SetDescription(fields[efDescription]);
    SetInstance(fields[efInstance]);
    SetOutput(fields[efOutput]);

    // Clearing the list fires OnCleared. Items that do not have exactly one ':' are dropped
    // without notice, so "T: 1:2" is lost.
    FParameters.Clear();
    if (!fields[efParameters].isEmpty()) {
        for (const QString &item : fields[efParameters].split(QLatin1Char(','))) {
            const QStringList pair = item.split(QLatin1Char(':'));
            if (pair.size() == 2)
                FParameters.AddParamterAsString(pair.at(0).trimmed(), pair.at(1).trimmed(), false);
        }
    }
}

// Returns nullopt when the module has no name or when writing and reading back changes nothing.
std::optional<TModuleText> TModule::FirstTextNotReadBack() const
{
    const QString line = AsINIString();
    if (line.isEmpty())
        return std::nullopt;
    // A line break would end the line in the file: the characters the
    // format cannot carry are looked for first, the parse below finds the rest.
    const std::pair<TModuleText, QString> texts[] = {
        {TModuleText::Name, FName},         {TModuleText::Version, FVersion},
        {TModuleText::Signatur, FSignatur}, {TModuleText::Manufacturer, FManufacturer},
        {TModuleText::Description, FDescription}, {TModuleText::Instance, FInstance},
        {TModuleText::Output, FOutput}};
    // Texts are checked before parameters, and the first refused field wins.
    for (const auto &[field, text] : texts)
        if (!gRefusedModuleCharacter(field, text).isNull())
            return field;
    for (int i = 0; i < FParameters.Count(); ++i) {
        const TModuleParameter *p = FParameters.Items(i);
        if (p->IsDeleted() || p->Name().isEmpty())
            continue;
        if (!gRefusedModuleCharacter(TModuleText::ParameterName, p->Name()).isNull())
            return TModuleText::ParameterName;
        if (!gRefusedModuleCharacter(TModuleText::ParameterValue, p->Value()).isNull())
            return TModuleText::ParameterValue;
    }

    TModule back;
    try {
        back.SetAsINIString(line);
    } catch (const EKVError &) {
        // A parse error is reported as a name problem.
        return TModuleText::Name;
    }
    // The written side is trimmed because the reader trims every field, so blanks at the ends of a
    // text do not count as a difference.
    const auto differs = [](const QString &aWritten, const QString &aRead) { return aWritten.trimmed() != aRead; };
    if (differs(FName, back.Name()))
        return TModuleText::Name;
    if (differs(FVersion, back.Version()))
        return TModuleText::Version;
    if (differs(FSignatur, back.Signatur()))
        return TModuleText::Signatur;
    if (differs(FManufacturer, back.Manufacturer()))
        return TModuleText::Manufacturer;
    if (differs(FDescription, back.Description()))
        return TModuleText::Description;
    if (differs(FInstance, back.Instance()))
        return TModuleText::Instance;
    if (differs(FOutput, back.Output()))
        return TModuleText::Output;
    // Parameters are compared in order, counting only the written ones. A parameter missing on the
    // read side, or one left over there, is reported as a name problem.
    int read = 0;
    for (int i = 0; i < FParameters.Count(); ++i) {
        const TModuleParameter *p = FParameters.Items(i);
        if (p->IsDeleted() || p->Name().isEmpty())
            continue;
        if (read >= back.Parameters().Count() || differs(p->Name(), back.Parameters().Items(read)->Name()))
            return TModuleText::ParameterName;
        if (differs(p->Value(), back.Parameters().Items(read)->Value()))
            return TModuleText::ParameterValue;
        ++read;
    }
    if (read != back.Parameters().Count())
        return TModuleText::ParameterName;
    return std::nullopt;
}
