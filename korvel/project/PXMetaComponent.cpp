/*
 * Reads a component type from its definition, then uses it to fill entities from system XML and to
 * write them back. Loading the definition gathers attributes, code templates and language
 * bindings. Loading an entity matches its saved properties against those attributes and gives
 * defaults to the rest; saving writes properties and source files first and the code templates
 * last, with their placeholders replaced. The base class supplies the handling of attributes and
 * properties.
 */
#include "project/PXMetaComponent.h"

#include "project/PXDomFile.h"
#include "project/PXEntity.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaComponentTemplate.h"

PXMetaComponent::PXMetaComponent(PXSystemMetamodel *metamodel)
    : PXMetaEntity(metamodel)
{
}

PXMetaComponent::~PXMetaComponent()
{
    qDeleteAll(m_templates);
}

bool PXMetaComponent::load(const QDomElement &element)
{
    setType(element.attribute(QStringLiteral("name")));
    readPictures(element);
    // A versionDefine without a version is ignored; a version without a versionDefine gets "0x0".
    m_hasVersion = element.hasAttribute(QStringLiteral("version"));
    if (m_hasVersion) {
        m_componentVersion = element.attribute(QStringLiteral("version"));
        m_versionDefine = element.attribute(QStringLiteral("versionDefine"), QStringLiteral("0x0"));
    }
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("attribute")) {
            readAttribute(child);
        } else if (tag == QLatin1String("code")) {
            readCode(child);
        } else if (tag == QLatin1String("language_bindings")) {
            if (!loadLanguageBindings(child))
                return false;
        } else {
            return rejectChild(child);
        }
        // Comes after readAttribute, because the rule wraps an attribute that has to be stored
        // already.
        applyUniqueRule(child);
    }
    return checkNameRule();
}

void PXMetaComponent::readCode(const QDomElement &code)
{
    auto *codeTemplate = new PXMetaComponentTemplate;
    codeTemplate->load(code);
    const QString key = code.attribute(QStringLiteral("name"));
    // A later template replaces an earlier one of the same name. For a new name value() gives
    // null, and deleting null does nothing.
    delete m_templates.value(key);
    m_templates.insert(key, codeTemplate);
}

void PXMetaComponent::loadSystemXml(PXEntity *entity, const QDomElement &element)
{
    // Names still waiting for a value: each property element takes its own off the list, and those
    // left at the end get defaults.
    QStringList remaining = readCommonStart(entity, element);
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString name = child.attribute(QStringLiteral("name"));
        if (child.tagName() == QLatin1String("sourceFile")) {
            // Read back as the writer writes them.
            entity->addSourceFile(child.attribute(QStringLiteral("value")));
        } else if (child.tagName() == QLatin1String("property")) {
            remaining.removeOne(name);
            // A saved property that the type does not define is skipped without failing the load.
            if (attributes().contains(name))
                addPropertyFrom(entity, name, child);
        }
    }
    addDefaultProperties(entity, remaining);
    // Saved properties were added before the defaults, so the definition's order has to be set
    // explicitly.
    entity->setPropertyOrder(attributeOrder());
}

void PXMetaComponent::saveSystemXml(PXEntity *entity, QDomElement &element)
{
    element.setAttribute(QStringLiteral("name"), entity->value(QStringLiteral("name")));
    if (m_hasVersion) {
        element.setAttribute(QStringLiteral("version"), m_componentVersion);
        element.setAttribute(QStringLiteral("versionDefine"), m_versionDefine);
    }
    appendProperties(entity, element);
    QDomDocument document = element.ownerDocument();
    for (const QString &file : entity->sourceFiles()) {
        QDomElement sourceFile = document.createElement(QStringLiteral("sourceFile"));
        sourceFile.setAttribute(QStringLiteral("value"), file);
        element.appendChild(sourceFile);
    }
    QStringList names = m_templates.keys();
    // QHash has no fixed key order; sorting gives the templates the same sequence on every save.
    names.sort();
    for (const QString &name : qAsConst(names)) {
        appendCopiesOfChildren(element, m_templates.value(name)->element);
        // Works on the element that received the copies, so the stored template keeps its
        // placeholders for the next entity.
        replacePlaceholders(entity, element);
    }
}
