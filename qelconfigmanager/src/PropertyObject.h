#pragma once

#include <QMetaObject>
#include <QStringList>
#include <QVariant>

// An object whose published properties are reached by name. The names, their
// order and their types come from the meta-object of the most derived class
// (a Q_GADGET whose Q_PROPERTY entries name plain MEMBER fields), so every
// property is one ordinary field the code reads directly, never a second copy
// of its value. A gadget stays copyable.
class TPropertyObject {
    Q_GADGET
public:
    TPropertyObject() = default;
    TPropertyObject(const TPropertyObject &) = default;
    TPropertyObject &operator=(const TPropertyObject &) = default;
    virtual ~TPropertyObject() = default;

    // The property's value; an invalid QVariant for an unknown name.
    virtual QVariant GetPropValue(const QString &aName) const;
    // Sets the property; false for an unknown name or a value of another type.
    virtual bool SetPropValue(const QString &aName, const QVariant &aValue);

    // Published property names in declaration order.
    QStringList PropertyNames() const;
    // The property's C++ type (QMetaType id); QMetaType::UnknownType when unknown.
    int PropertyTypeId(const QString &aName) const;
    // The class name as the meta-object knows it ("TKVConfigMgr").
    QString ClassName() const;

protected:
    // The most derived class's meta-object and this object as that class.
    virtual const QMetaObject &PropertyMeta() const { return staticMetaObject; }
    virtual void *PropertyGadget() { return this; }
    const void *PropertyGadget() const { return const_cast<TPropertyObject *>(this)->PropertyGadget(); }
};
