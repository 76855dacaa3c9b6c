#include "src/engineering/Module.h"

#include "src/common/KVGlobalFunc.h"
#include "src/engineering/ModuleLibraryFile.h"

namespace {

enum TField { efName, efVersion, efManufacturer, efDescription, efInstance, efOutput, efParameters, efCount };

} // namespace

TModule::TModule()
{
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
    bool changed = FOwnChanged;
    for (int i = 0; i < FParameters.Count() && !changed; ++i) {
        const TModuleParameter *p = FParameters.Items(i);
        changed = p->IsNew() ? !p->IsDeleted() : p->IsChanged();
    }
    FIsChanged = changed;
}

QString TModule::AsINIString() const
{
    if (FName.trimmed().isEmpty())
        return {};
    const QString separator = QStringLiteral(";\t");
    QString version = FVersion + QLatin1Char('/') + FSignatur;
    if (FVersion.isEmpty() && FSignatur.isEmpty() && !FUnsplitVersion.isEmpty())
        version = FUnsplitVersion;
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

    const QStringList raw = gNormalizeModuleLine(aLine).split(QLatin1Char(';'));
    QString fields[efCount];
    for (int i = 0; i < efCount && i < raw.size(); ++i)
        fields[i] = raw.at(i).trimmed();

    SetName(fields[efName]);
    const QStringList version = fields[efVersion].split(QLatin1Char('/'));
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

    FParameters.Clear();
    if (!fields[efParameters].isEmpty()) {
        for (const QString &item : fields[efParameters].split(QLatin1Char(','))) {
            const QStringList pair = item.split(QLatin1Char(':'));
            if (pair.size() == 2)
                FParameters.AddParamterAsString(pair.at(0).trimmed(), pair.at(1).trimmed(), false);
        }
    }
}
