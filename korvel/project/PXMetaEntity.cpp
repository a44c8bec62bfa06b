#include "PXMetaEntity.h"

#include "PXDomFile.h"
#include "PXLanguageTemplates.h"
#include "PXLog.h"
#include "PXMetaAttribute.h"
#include "PXMetaInteraction.h"
#include "PXSystemMetamodel.h"

PXMetaEntity::PXMetaEntity(PXSystemMetamodel *metamodel)
    : m_metamodel(metamodel)
{
}

PXMetaEntity::~PXMetaEntity()
{
    qDeleteAll(m_languageBindings);
}

bool PXMetaEntity::rejectChild(const QDomElement &child)
{
    PXLog::warning(QStringLiteral("Unknown entity attribute %1").arg(child.tagName()));
    return false;
}

bool PXMetaEntity::load(const QDomElement &element)
{
    if (element.tagName() == QLatin1String("entity"))
        return loadEntityForm(element);
    if (element.tagName() == QLatin1String("metaEntity"))
        return loadMetaEntityForm(element);
    return false;
}

bool PXMetaEntity::loadEntityForm(const QDomElement &element)
{
    m_isMetaEntity = false;
    m_type = element.attribute(QStringLiteral("name"));
    readPictures(element);
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("attribute")) {
            readAttribute(child);
        } else if (tag == QLatin1String("function") || tag == QLatin1String("body")) {
            readEntryPoint(child);
        } else if (tag == QLatin1String("conversion_templates") || tag == QLatin1String("language_bindings")) {
            if (!loadLanguageBindings(child))
                return false;
        } else {
            return rejectChild(child);
        }
        applyUniqueRule(child);
    }
    return checkNameRule();
}

bool PXMetaEntity::loadMetaEntityForm(const QDomElement &element)
{
    m_isMetaEntity = true;
    m_type = element.attribute(QStringLiteral("type"));
    m_name = element.attribute(QStringLiteral("name"));
    m_version = element.attribute(QStringLiteral("version"));
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString tag = child.tagName();
        bool loaded = false;
        if (tag == QLatin1String("attributes"))
            loaded = loadAttributes(child);
        else if (tag == QLatin1String("designer"))
            loaded = loadDesigner(child);
        else if (tag == QLatin1String("codeGenerator"))
            loaded = loadCodeGenerator(child);
        else
            return rejectChild(child);
        if (!loaded)
            return false;
    }
    return checkNameRule();
}

void PXMetaEntity::readPictures(const QDomElement &element)
{
    m_svgPath = element.attribute(QStringLiteral("svgPath"), QStringLiteral("Default.svg"));
    m_svgPath = element.attribute(QStringLiteral("svgFileName"), m_svgPath);
    m_iconPath = element.attribute(QStringLiteral("iconPath"), QStringLiteral("default.png"));
    m_iconPath = element.attribute(QStringLiteral("iconFileName"), m_iconPath);
    m_help = element.attribute(QStringLiteral("help"));
}

void PXMetaEntity::readAttribute(const QDomElement &definition)
{
    const QString type = definition.attribute(QStringLiteral("type"));
    PXAbstractMetaAttribute *attribute = nullptr;
    if (type == QLatin1String("integer"))
        attribute = new PXIntMetaAttribute(definition);
    else if (type == QLatin1String("enum"))
        attribute = new PXEnumMetaAttribute(definition);
    else if (type == QLatin1String("node"))
        attribute = new PXReferenceMetaAttribute(m_metamodel->nodeReferenceProvider());
    else
        attribute = new PXStringMetaAttribute(definition);
    m_attributes.store(definition.attribute(QStringLiteral("name")), attribute);
}

void PXMetaEntity::readEntryPoint(const QDomElement &definition)
{
    const QString name = definition.attribute(QStringLiteral("name"));
    m_attributes.store(name, new PXEntryPointMetaAttribute(definition));
    m_entryPoints.append(name);
}

void PXMetaEntity::applyUniqueRule(const QDomElement &definition)
{
    m_attributes.applyUniqueRule(definition);
}

bool PXMetaEntity::checkNameRule() const
{
    if (m_attributes.contains(QStringLiteral("name")))
        return true;
    PXLog::warning(QStringLiteral("Entity %1 doesn`t contain Name attribute").arg(m_type));
    return false;
}

bool PXMetaEntity::loadAttributes(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() == QLatin1String("attribute"))
            readAttribute(child);
        else if (child.tagName() == QLatin1String("function"))
            readEntryPoint(child);
        else
            return rejectChild(child);
        applyUniqueRule(child);
    }
    return true;
}

bool PXMetaEntity::loadDesigner(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("applicationDiagram"))
            loadApplicationDiagram(child);
        else if (tag == QLatin1String("includeFile"))
            loadIncludeFile(child);
        else if (tag == QLatin1String("interactions"))
            loadInteractions(child);
        else
            return rejectChild(child);
    }
    return true;
}

bool PXMetaEntity::loadApplicationDiagram(const QDomElement &element)
{
    m_title = element.attribute(QStringLiteral("title"));
    readPictures(element);
    return true;
}

bool PXMetaEntity::loadIncludeFile(const QDomElement &element)
{
    const QString name = element.attribute(QStringLiteral("name"));
    if (!name.isEmpty())
        m_includeFiles.append(name);
    return true;
}

bool PXMetaEntity::loadCodeGenerator(const QDomElement &element)
{
    m_codeGenerator = PXDomFile::deepCopy(element, m_codeGeneratorDocument);
    return true;
}

bool PXMetaEntity::loadInteractions(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("interaction"))
            return rejectChild(child);
        PXMetaInteraction::load(m_metamodel, child);
    }
    return true;
}

bool PXMetaEntity::loadLanguageBindings(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString tag = child.tagName();
        if (tag != QLatin1String("language_templates") && tag != QLatin1String("language_binding"))
            return rejectChild(child);
        auto *templates = new PXLanguageTemplates(this);
        if (!templates->loadMetamodel(child)) {
            delete templates;
            return false;
        }
        delete m_languageBindings.value(templates->language());
        m_languageBindings.insert(templates->language(), templates);
    }
    return true;
}
