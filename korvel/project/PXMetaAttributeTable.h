#pragma once

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class PXAbstractMetaAttribute;

// The meta-attributes of one meta-model type by attribute name, the order in which
// they were defined, and the (registry name, attribute name) pairs of the unique
// ones. Owns the meta-attributes.
class PXMetaAttributeTable
{
public:
    using UniquePair = QPair<QString, QString>;

    PXMetaAttributeTable() = default;
    ~PXMetaAttributeTable();
    PXMetaAttributeTable(const PXMetaAttributeTable &) = delete;
    PXMetaAttributeTable &operator=(const PXMetaAttributeTable &) = delete;

    // Keeps the meta-attribute under the name, destroying one stored there before,
    // and appends the name to the order.
    void store(const QString &name, PXAbstractMetaAttribute *attribute);
    // When the definition element carries a unique attribute, wraps the
    // meta-attribute stored under the element's name and records the pair.
    void applyUniqueRule(const QDomElement &definition);

    PXAbstractMetaAttribute *value(const QString &name) const { return m_attributes.value(name); }
    bool contains(const QString &name) const { return m_attributes.contains(name); }
    QList<QString> names() const { return m_attributes.keys(); }
    const QStringList &order() const { return m_order; }
    const QList<UniquePair> &uniqueAttributes() const { return m_uniqueAttributes; }

private:
    QHash<QString, PXAbstractMetaAttribute *> m_attributes;
    QStringList m_order;
    QList<UniquePair> m_uniqueAttributes;
};
