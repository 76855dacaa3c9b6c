#pragma once

#include "src/engineering/ModuleParamterList.h"

#include <QString>
#include <functional>
#include <optional>

// The texts of a module template a user can type.
enum class TModuleText { Name, Version, Signatur, Manufacturer, Description, Instance, Output, ParameterName, ParameterValue };

// The line format has no quoting: ";" separates the fields, "/" version and
// signature, "," the parameters and ":" a parameter's name and value, and a
// line break ends the module. A text holding one of these where it would
// split its field reads back different (or vanishes), so it is refused at
// entry. Returns the first such character of aText, a null QChar when the
// text can be stored as it is.
QChar gRefusedModuleCharacter(TModuleText aField, const QString &aText);
// The caption of the field as the module manager labels it.
QString gModuleTextCaption(TModuleText aField);

// One function block template of the module library: one line of the file.
//
// Written form: name ";\t" version "/" signature ";\t" manufacturer ";\t"
// description ";\t" instance ";\t" output ";" and then the parameters, the
// first preceded by a tab, the others by ",", each as name ": " value.
class TModule {
public:
    TModule();
    TModule(const TModule &) = delete;
    TModule &operator=(const TModule &) = delete;

    QString Name() const { return FName; }
    void SetName(const QString &aValue) { SetText(FName, aValue); }
    QString Version() const { return FVersion; }
    void SetVersion(const QString &aValue) { SetText(FVersion, aValue); }
    QString Signatur() const { return FSignatur; }
    void SetSignatur(const QString &aValue) { SetText(FSignatur, aValue); }
    QString Manufacturer() const { return FManufacturer; }
    void SetManufacturer(const QString &aValue) { SetText(FManufacturer, aValue); }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &aValue) { SetText(FDescription, aValue); }
    QString Instance() const { return FInstance; }
    void SetInstance(const QString &aValue) { SetText(FInstance, aValue); }
    QString Output() const { return FOutput; }
    void SetOutput(const QString &aValue) { SetText(FOutput, aValue); }

    TModuleParameterList &Parameters() { return FParameters; }
    const TModuleParameterList &Parameters() const { return FParameters; }

    // Index of the module's line in the file; -1 for a module created in the
    // manager.
    int LineNumber() const { return FLineNumber; }
    void SetLineNumber(int aLine) { FLineNumber = aLine; }

    bool IsDeleted() const { return FIsDeleted; }
    void SetIsDeleted(bool aDeleted);
    bool IsChanged() const { return FIsChanged; }
    // Clearing the flag makes the current state the state "as read".
    void SetIsChanged(bool aChanged);
    bool IsNew() const { return FIsNew; }
    void SetIsNew(bool aNew) { FIsNew = aNew; }

    // The written form; empty when the trimmed name is empty.
    QString AsINIString() const;
    // Parses a module line. Throws EKVError for an empty line and for a
    // comment. Parameters read this way are not new.
    void SetAsINIString(const QString &aLine);
    // The first text whose written form reads back different (blanks at the
    // ends aside, which the reader trims); nothing when the module reads back
    // as it stands or is not written at all (empty name).
    std::optional<TModuleText> FirstTextNotReadBack() const;

    std::function<void(TModule *aSender)> OnChange;

private:
    void SetText(QString &aField, const QString &aValue);
    void PropertyChanged();
    void ParameterChanged();
    void RecomputeChanged();

    QString FName, FVersion, FSignatur, FManufacturer, FDescription, FInstance, FOutput;
    // The version field as read when it did not split into version and
    // signature; written back unchanged while both stay empty, so that a
    // plain version such as "2.1" survives an edit of another field.
    QString FUnsplitVersion;
    TModuleParameterList FParameters;
    int FLineNumber = -1;
    bool FIsDeleted = false;
    bool FIsChanged = false;
    bool FIsNew = true;
    // A property or the removal mark changed since the module was read or
    // created.
    bool FOwnChanged = false;
};
