/*
 * Reaches the fields of the most derived gadget by name through its meta-object. Each method finds
 * the property index with indexOfProperty on PropertyMeta() and reads or writes through
 * PropertyGadget(), so a derived class only overrides those two to expose its own Q_PROPERTY
 * fields.
 */
#include "qelconfigmanager/src/PropertyObject.h"

#include <QMetaProperty>

QVariant TPropertyObject::GetPropValue(const QString &aName) const
{
    const QMetaObject &mo = PropertyMeta();
    // The name is converted to Latin-1 and looked up case-sensitively; -1 means no such property.
    const int i = mo.indexOfProperty(aName.toLatin1().constData());
    if (i < 0)
        return {};
    return mo.property(i).readOnGadget(PropertyGadget());
}

bool TPropertyObject::SetPropValue(const QString &aName, const QVariant &aValue)
{
    const QMetaObject &mo = PropertyMeta();
    const int i = mo.indexOfProperty(aName.toLatin1().constData());
    if (i < 0)
        return false;
    // The type check also refuses an int QVariant for a double property, not only text.
    const QMetaProperty p = mo.property(i);
    // Only a value of the property's own type: no silent conversion of a text
    // into a number or a boolean.
    if (aValue.metaType() != p.metaType())
        return false;
    return p.writeOnGadget(PropertyGadget(), aValue);
}

QStringList TPropertyObject::PropertyNames() const
{
    QStringList names;
    const QMetaObject &mo = PropertyMeta();
    for (int i = 0; i < mo.propertyCount(); ++i)
        names << QString::fromLatin1(mo.property(i).name());
    return names;
}

int TPropertyObject::PropertyTypeId(const QString &aName) const
{
    const QMetaObject &mo = PropertyMeta();
    const int i = mo.indexOfProperty(aName.toLatin1().constData());
    // The QMetaType id is what the store's ParseValue and WriteProperty switch on.
    return i < 0 ? QMetaType::UnknownType : mo.property(i).metaType().id();
}

QString TPropertyObject::ClassName() const { return QString::fromLatin1(PropertyMeta().className()); }
