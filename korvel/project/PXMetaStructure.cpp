#include "PXMetaStructure.h"

#include "PXDomFile.h"
#include "PXLog.h"
#include "PXMetaAttribute.h"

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
        structure.removeChild(definition);
    }
    return true;
}

bool PXMetaStructure::finishLoad(const QDomElement &element)
{
    if (!m_attributes.contains(QStringLiteral("name"))) {
        PXLog::critical(QStringLiteral("Entity %1 doesn`t contain Name attribute").arg(m_name));
        return false;
    }
    m_templateElement = PXDomFile::deepCopy(element, m_templateDocument);
    return true;
}
