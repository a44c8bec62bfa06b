/*
 * Reads typed field definitions out of a platform element, then uses them to fill instances and to
 * write them back. loadStructure() has to run before finishLoad(): it strips the definitions it
 * understands, and what remains becomes the template. After that, createDefinedProperties() serves
 * new instances, while loadFields() and saveFields() move values between an instance and its
 * element. Names and their order come from one attribute table in both directions.
 */
#include "project/PXMetaStructure.h"

#include "project/PXDomFile.h"
#include "project/PXLog.h"
#include "project/PXMetaAttribute.h"
#include "project/PXNodePart.h"

PXMetaStructure::PXMetaStructure(PXPlatform *platform)
    : m_platform(platform)
{
}

bool PXMetaStructure::loadStructure(const QDomElement &element, const QString &wrongTagMessage)
{
    m_name = element.attribute(QStringLiteral("name"));
    QDomElement structure = element.firstChildElement(QStringLiteral("structure"));
    for (const QDomElement &definition : PXDomFile::childElements(structure)) {
        const QString tag = definition.tagName();
        const QString name = definition.attribute(QStringLiteral("name"));
        const QString type = definition.attribute(QStringLiteral("type"));
        if (tag == QLatin1String("attribute")) {
            if (type == QLatin1String("integer"))
                m_attributes.store(name, new PXIntMetaAttribute(definition));
            else if (type == QLatin1String("enum"))
                m_attributes.store(name, new PXEnumMetaAttribute(definition));
            else
                m_attributes.store(name, new PXStringMetaAttribute(definition));
        } else if (tag == QLatin1String("function")) {
            m_attributes.store(name, new PXEntryPointMetaAttribute(definition));
        } else {
            PXLog::critical(wrongTagMessage.arg(tag));
            return false;
        }
        m_fieldTypes.insert(name, type);
        m_attributes.applyUniqueRule(definition);
        // QDomElement is a handle to shared nodes, so this changes the caller's element too,
        // although it is passed as const. Without it the definitions would end up in the template.
        structure.removeChild(definition);
    }
    return true;
}

bool PXMetaStructure::finishLoad(const QDomElement &element)
{
    // loadFields() uses the name definition without checking that it exists, so a type lacking one
    // is refused here.
    if (!m_attributes.contains(QStringLiteral("name"))) {
        PXLog::critical(QStringLiteral("Entity %1 doesn`t contain Name attribute").arg(m_name));
        return false;
    }
    m_templateElement = PXDomFile::deepCopy(element, m_templateDocument);
    return true;
}

void PXMetaStructure::createDefinedProperties(PXNodePart *instance) const
{
    QDomDocument document;
    // Each instance gets its own copy, so changing one structure leaves the template and other
    // instances alone.
    const QDomElement structure = PXDomFile::deepCopy(m_templateElement, document);
    instance->setStructure(structure, document);
    for (const QString &name : m_attributes.order())
        instance->addProperty(name, m_attributes.value(name)->createProperty(instance, QString()));
    instance->setPropertyOrder(m_attributes.order());
}

void PXMetaStructure::loadFields(PXObject *instance, QDomElement &element) const
{
    const QString nameKey = QStringLiteral("name");
    QStringList pending = m_attributes.names();
    // The name is an attribute of the element itself, not a field, so it is handled apart.
    pending.removeAll(nameKey);
    const QString name = element.hasAttribute(nameKey) ? element.attribute(nameKey) : QString();
    instance->addProperty(nameKey, m_attributes.value(nameKey)->createProperty(instance, name));
    QDomElement structure = element.firstChildElement(QStringLiteral("structure"));
    for (const QDomElement &field : PXDomFile::childElements(structure)) {
        const QString fieldName = field.attribute(nameKey);
        // A field whose name is not pending, such as an undefined one or name itself, stays in the
        // element and makes no property.
        if (!pending.removeOne(fieldName))
            continue;
        const QString value = field.hasAttribute(QStringLiteral("value")) ? field.attribute(QStringLiteral("value")) : QString();
        instance->addProperty(fieldName, m_attributes.value(fieldName)->createProperty(instance, value));
        structure.removeChild(field);
    }
    // What is left had no field in the element and gets a null value. Sorting fixes the order in
    // which these are added; setPropertyOrder() then puts the definition order in place.
    pending.sort();
    for (const QString &fieldName : qAsConst(pending))
        instance->addProperty(fieldName, m_attributes.value(fieldName)->createProperty(instance, QString()));
    instance->setPropertyOrder(m_attributes.order());
}

void PXMetaStructure::saveFields(const PXObject *instance, QDomElement &element) const
{
    element.setAttribute(QStringLiteral("name"), instance->value(QStringLiteral("name")));
    QDomElement structure = element.firstChildElement(QStringLiteral("structure"));
    if (structure.isNull())
        return;
    QDomDocument document = element.ownerDocument();
    // In definition order, so that unchanged data is written the same way each time.
    QStringList names = m_attributes.order();
    // A name standing in the order twice would otherwise be written as two fields.
    names.removeDuplicates();
    names.removeAll(QStringLiteral("name"));
    for (const QString &name : qAsConst(names)) {
        QDomElement field = document.createElement(QStringLiteral("field"));
        field.setAttribute(QStringLiteral("name"), name);
        field.setAttribute(QStringLiteral("type"), m_fieldTypes.value(name));
        field.setAttribute(QStringLiteral("value"), instance->value(name));
        // Fields go after whatever the structure already holds, which is kept.
        structure.appendChild(field);
    }
}
