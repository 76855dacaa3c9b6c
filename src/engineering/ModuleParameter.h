#pragma once

#include <QString>
#include <functional>

// One named parameter of a function block template, e.g. "DiscrepancyTime: 50".
// Changing its name or value to a different text, or toggling its removal
// mark, marks it changed and notifies its owner.
class TModuleParameter {
public:
    TModuleParameter(const QString &aName, const QString &aValue, bool aIsNew);

    QString Name() const { return FName; }
    void SetName(const QString &aName);
    QString Value() const { return FValue; }
    void SetValue(const QString &aValue);
    bool IsDeleted() const { return FIsDeleted; }
    void SetIsDeleted(bool aDeleted);
    bool IsChanged() const { return FIsChanged; }
    void SetIsChanged(bool aChanged) { FIsChanged = aChanged; }
    // Created in the manager, not read from the file.
    bool IsNew() const { return FIsNew; }
    void SetIsNew(bool aNew) { FIsNew = aNew; }

    std::function<void(TModuleParameter *aSender)> OnChange;

private:
    void Changed();

    QString FName;
    QString FValue;
    bool FIsDeleted = false;
    bool FIsChanged = false;
    bool FIsNew = false;
};
