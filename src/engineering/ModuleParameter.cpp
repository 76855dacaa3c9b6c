/*
 * A parameter records its own changes and passes each one to its owner through OnChange.
 */
#include "src/engineering/ModuleParameter.h"

TModuleParameter::TModuleParameter(const QString &aName, const QString &aValue, bool aIsNew)
    : FName(aName), FValue(aValue), FIsNew(aIsNew)
{
}

void TModuleParameter::SetName(const QString &aName)
{
    // An equal text neither marks the parameter changed nor notifies its owner.
    if (aName == FName)
        return;
    FName = aName;
    Changed();
}

void TModuleParameter::SetValue(const QString &aValue)
{
    if (aValue == FValue)
        return;
    FValue = aValue;
    Changed();
}

void TModuleParameter::SetIsDeleted(bool aDeleted)
{
    if (aDeleted == FIsDeleted)
        return;
    FIsDeleted = aDeleted;
    Changed();
}

void TModuleParameter::Changed()
{
    FIsChanged = true;
    if (OnChange)
        OnChange(this);
}
