/*
 * Stores definitions by name and wraps those marked unique. For one element, store has to come
 * before applyUniqueRule, which does nothing when the name is not found.
 */
#include "project/PXMetaAttributeTable.h"

#include "project/PXMetaAttribute.h"

PXMetaAttributeTable::~PXMetaAttributeTable()
{
    qDeleteAll(m_attributes);
}

void PXMetaAttributeTable::store(const QString &name, PXAbstractMetaAttribute *attribute)
{
    delete m_attributes.value(name);
    m_attributes.insert(name, attribute);
    m_order.append(name);
}

void PXMetaAttributeTable::applyUniqueRule(const QDomElement &definition)
{
    const QString unique = QStringLiteral("unique");
    if (!definition.hasAttribute(unique))
        return;
    const QString registryName = definition.attribute(unique);
    const QString name = definition.attribute(QStringLiteral("name"));
    auto found = m_attributes.find(name);
    if (found == m_attributes.end())
        return;
    // The wrapper takes over the old pointer and fills its slot, so the destructor still deletes
    // each object once.
    found.value() = new PXUniqueMetaAttribute(registryName, found.value());
    m_uniqueAttributes.append(qMakePair(registryName, name));
}
