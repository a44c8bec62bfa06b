/*
 * Keeps the properties of a model object in a hash that owns them by name and in an ordered list
 * of the displayed ones, which points to the same objects. addProperty and setPropertyOrder keep
 * the two in step, and the destructor deletes through the hash alone. Writes through setValue
 * announce themselves with updated(), while unknown names and unchanged values pass silently.
 */
#include "project/PXObject.h"

#include "project/PXProperty.h"

PXObject::PXObject(QObject *parent)
    : QObject(parent)
{
}

PXObject::~PXObject()
{
    qDeleteAll(m_properties);
}

bool PXObject::isValid()
{
    for (PXAbstractProperty *property : qAsConst(m_properties)) {
        if (!property->isValid())
            return false;
    }
    const PXAbstractProperty *name = property(QStringLiteral("name"));
    return !name || isValidName(name->value());
}

bool PXObject::isValidName(const QString &) const
{
    return true;
}

QString PXObject::nameRefusal(const QString &) const
{
    return QString();
}

void PXObject::syncFromProperties()
{
}

QString PXObject::toolTip()
{
    return QString();
}

PXAbstractProperty *PXObject::property(const QString &name) const
{
    return m_properties.value(name);
}

QString PXObject::value(const QString &name) const
{
    PXAbstractProperty *found = property(name);
    return found ? found->value() : QString();
}

void PXObject::setValue(const QString &name, const QString &value)
{
    PXAbstractProperty *found = property(name);
    if (!found || found->value() == value)
        return;
    found->setValue(value);
    emit updated();
}

bool PXObject::isValidValue(const QString &name, const QString &value) const
{
    PXAbstractProperty *found = property(name);
    return found && found->isValid(value) && (name != QLatin1String("name") || isValidName(value));
}

int PXObject::placeByValue(const QString &) const
{
    return -1;
}

void PXObject::restoreValue(const QString &name, const QString &value, int)
{
    setValue(name, value);
}

void PXObject::addProperty(const QString &name, PXAbstractProperty *property)
{
    // A name is added once; a second property of that name takes the place of the first.
    if (PXAbstractProperty *earlier = m_properties.value(name)) {
        // The list entry goes before the property is deleted; otherwise the displayed list would
        // keep a dangling pointer.
        m_displayed.removeAll(qMakePair(name, earlier));
        delete earlier;
    }
    m_properties.insert(name, property);
    if (!property->isHidden())
        m_displayed.append(qMakePair(name, property));
}

void PXObject::setPropertyOrder(const QStringList &names)
{
    m_displayed.clear();
    QStringList remaining = names;
    // These leading properties come first even when they are hidden or absent from the names
    // given. With node, name and priority present, the order name, node, priority becomes node,
    // name, priority. A property that is neither leading nor named stays in the hash but is no
    // longer displayed.
    for (const char *leading : {"node", "memoryGroup", "deviceDriver"}) {
        const QString name = QString::fromLatin1(leading);
        if (PXAbstractProperty *found = property(name)) {
            m_displayed.append(qMakePair(name, found));
            remaining.removeOne(name);
        }
    }
    for (const QString &name : qAsConst(remaining)) {
        PXAbstractProperty *found = property(name);
        if (found && !found->isHidden())
            m_displayed.append(qMakePair(name, found));
    }
}

PXObject::PropertyHash PXObject::propertyHash() const
{
    return m_properties;
}

PXObject::PropertyList PXObject::propertyList() const
{
    return m_displayed;
}

void PXObject::copyProperties(PXObject *target) const
{
    target->setParent(parent());
    for (auto it = m_properties.cbegin(); it != m_properties.cend(); ++it) {
        // The clone is handed to the target before it is added there. Copies arrive in hash order,
        // so the target's display order is arbitrary until setPropertyOrder is called on it.
        PXAbstractProperty *copy = it.value()->clone();
        copy->setOwner(target);
        target->addProperty(it.key(), copy);
    }
}

void PXObject::update()
{
    emit updated();
}

void PXObject::releaseUniqueProperties()
{
    for (PXAbstractProperty *candidate : qAsConst(m_properties)) {
        if (auto *unique = dynamic_cast<PXUniqueProperty *>(candidate))
            unique->releaseValue();
    }
}

void PXObject::registerUniqueProperties()
{
    for (PXAbstractProperty *candidate : qAsConst(m_properties)) {
        if (auto *unique = dynamic_cast<PXUniqueProperty *>(candidate))
            unique->registerValue();
    }
}
