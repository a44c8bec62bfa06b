/*
 * Turns the definition of an entity type into a table of attributes, and uses that table to
 * create, read and write entities of the type. load accepts two forms, entity and metaEntity, and
 * records the choice in m_isMetaEntity, which later decides how loadSystemXml and saveSystemXml
 * lay out the XML. Reading an entity starts with readCommonStart, then fills properties from the
 * element and gives missing ones their defaults. The definition must be loaded first, because
 * properties are created through the table. Source files come from the language bindings the
 * definition declared.
 */
#include "project/PXMetaEntity.h"

#include "project/PXDomFile.h"
#include "project/PXEntity.h"
#include "project/PXLanguageTemplates.h"
#include "project/PXLog.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaInteraction.h"
#include "project/PXProperty.h"
#include "project/PXSystemMetamodel.h"

PXMetaEntity::PXMetaEntity(PXSystemMetamodel *metamodel)
    : m_metamodel(metamodel)
{
}

PXMetaEntity::~PXMetaEntity()
{
    // Frees the templates created in loadLanguageBindings. The meta-model is only pointed at and
    // is not deleted here.
    qDeleteAll(m_languageBindings);
}

bool PXMetaEntity::rejectChild(const QDomElement &child)
{
    // The result is false in every case, so a loader can log an unknown tag and give up in one
    // return statement.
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
    // This form keeps the type in its name attribute, whereas a metaEntity has type and name
    // apart. m_name and m_version are not set here.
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
        // Runs once the child's attribute is in the table. Binding elements pass through here as
        // well.
        applyUniqueRule(child);
    }
    // Can be judged only after the whole list is read, since the name attribute may come last.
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
        // The first section that fails ends the load, and what earlier sections stored stays in
        // the object.
        if (!loaded)
            return false;
    }
    return checkNameRule();
}

void PXMetaEntity::readPictures(const QDomElement &element)
{
    m_svgPath = element.attribute(QStringLiteral("svgPath"), QStringLiteral("Default.svg"));
    // The value just read serves as the fallback, so svgFileName beats svgPath, which beats
    // Default.svg: with svgPath a.svg and svgFileName b.svg the result is b.svg. A fallback
    // applies only when the attribute is absent; one that is present but empty wins. The icon is
    // chosen in the same way.
    m_svgPath = element.attribute(QStringLiteral("svgFileName"), m_svgPath);
    m_iconPath = element.attribute(QStringLiteral("iconPath"), QStringLiteral("default.png"));
    m_iconPath = element.attribute(QStringLiteral("iconFileName"), m_iconPath);
    m_help = element.attribute(QStringLiteral("help"));
}

void PXMetaEntity::readAttribute(const QDomElement &definition)
{
    // A type other than integer, enum or node, a missing one included, gives a string attribute.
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
    // An entry point is stored as an attribute too, so it gets a property and is read and saved
    // like the others. m_entryPoints only records which names are entry points.
    m_attributes.store(name, new PXEntryPointMetaAttribute(definition));
    m_entryPoints.append(name);
}

void PXMetaEntity::applyUniqueRule(const QDomElement &definition)
{
    m_attributes.applyUniqueRule(definition);
}

bool PXMetaEntity::checkNameRule() const
{
    // Saving and file creation ask an entity for its name value, so a type that does not define
    // this attribute is refused.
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
    // Kept as a template: saveMetaEntityElement copies its children into the saved element and
    // fills the placeholders there, so the markers stay in place here for the next entity.
    m_codeGenerator = PXDomFile::deepCopy(element, m_codeGeneratorDocument);
    return true;
}

bool PXMetaEntity::loadInteractions(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("interaction"))
            return rejectChild(child);
        // The result does not matter to the loop: an interaction that is not filed, for instance
        // one with neither a task nor an interrupt routine on either side, does not keep the
        // following ones from being read.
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
        // QMap::insert would overwrite the pointer without freeing it, so an earlier binding for
        // the same language is deleted first and the last one wins. For a new language value()
        // returns null, and deleting null does nothing.
        delete m_languageBindings.value(templates->language());
        m_languageBindings.insert(templates->language(), templates);
    }
    return true;
}

// --- entity elements of the system description ------------------------------

namespace {
const QString nameKey = QStringLiteral("name");
const QString nodeKey = QStringLiteral("node");

QString attributeOrNull(const QDomElement &element, const QString &name)
{
    // An absent attribute becomes a null string, the same value addDefaultProperties hands to
    // createProperty.
    return element.hasAttribute(name) ? element.attribute(name) : QString();
}
} // namespace

void PXMetaEntity::createProperties(PXEntity *entity)
{
    entity->addProperty(nodeKey, new PXReferenceProperty(entity, m_metamodel->nodeReferenceProvider()));
    entity->addProperty(QStringLiteral("memoryGroup"), new PXGroupMembershipProperty(entity, QLatin1String("")));
    // Covers the name attribute as well, since a new entity has no element to take it from.
    for (const QString &name : m_attributes.order())
        entity->addProperty(name, m_attributes.value(name)->createProperty(entity, QString()));
    entity->setPropertyOrder(m_attributes.order());
}

QStringList PXMetaEntity::readCommonStart(PXEntity *entity, const QDomElement &element) const
{
    QStringList remaining = m_attributes.names();
    // Name is handled apart because it stands in an attribute of the entity's element, not in a
    // child, so the callers must not look for it again.
    remaining.removeAll(nameKey);
    if (const PXAbstractMetaAttribute *name = m_attributes.value(nameKey))
        entity->addProperty(nameKey, name->createProperty(entity, attributeOrNull(element, nameKey)));
    // The node comes from the enclosing element, even when the entity carries a node attribute of
    // its own: inside an element named N1 the reference is to N1. If the parent is not an element,
    // toElement gives a null one and the node name is null.
    const QString nodeName = attributeOrNull(element.parentNode().toElement(), nameKey);
    entity->addProperty(nodeKey, new PXReferenceProperty(entity, m_metamodel->nodeReferenceProvider(), nodeName));
    // Saving walks the defined attributes, so this group is not written unless the definition
    // itself declares memoryGroup.
    entity->addProperty(QStringLiteral("memoryGroup"), new PXGroupMembershipProperty(entity, QStringLiteral("Isolated")));
    return remaining;
}

void PXMetaEntity::addPropertyFrom(PXEntity *entity, const QString &name, const QDomElement &element) const
{
    // The name must be in the table, as the result of the lookup is used directly. The two loaders
    // below make sure of that before they call.
    entity->addProperty(name, m_attributes.value(name)->createPropertyFromElement(entity, element));
}

void PXMetaEntity::addDefaultProperties(PXEntity *entity, const QStringList &names) const
{
    for (const QString &name : names)
        entity->addProperty(name, m_attributes.value(name)->createProperty(entity, QString()));
}

void PXMetaEntity::loadSystemXml(PXEntity *entity, const QDomElement &element)
{
    if (m_isMetaEntity)
        loadMetaEntityElement(entity, element);
    else
        loadEntityElement(entity, element);
    entity->setPropertyOrder(m_attributes.order());
}

void PXMetaEntity::loadEntityElement(PXEntity *entity, const QDomElement &element)
{
    QStringList remaining = readCommonStart(entity, element);
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        const QString tag = child.tagName();
        // A lone sourceFile child and a sourceFiles group are both read, while saving writes the
        // group.
        if (tag == QLatin1String("sourceFile")) {
            entity->addSourceFile(child.attribute(QStringLiteral("value")));
        } else if (tag == QLatin1String("sourceFiles")) {
            for (const QDomElement &file : PXDomFile::childElements(child)) {
                if (file.tagName() == QLatin1String("sourceFile"))
                    entity->addSourceFile(file.attribute(QStringLiteral("value")));
            }
        } else if (remaining.removeOne(tag)) {
            // A name is struck off when its first child is met, so repeated and unknown tags are
            // skipped. With priority and stackSize defined and only priority in the element,
            // priority is read here and stackSize gets its default after the loop.
            addPropertyFrom(entity, tag, child);
        }
    }
    addDefaultProperties(entity, remaining);
}

void PXMetaEntity::loadMetaEntityElement(PXEntity *entity, const QDomElement &element)
{
    readCommonStart(entity, element);
    for (const QDomElement &properties : PXDomFile::childElements(element)) {
        if (properties.tagName() != QLatin1String("properties"))
            continue;
        QStringList remaining = m_attributes.names();
        remaining.removeAll(nameKey);
        for (const QDomElement &property : PXDomFile::childElements(properties)) {
            // In this form the attribute is named by the property's name attribute, not by its
            // tag. Names the definition does not have are skipped.
            const QString name = property.attribute(nameKey);
            if (property.tagName() != QLatin1String("property") || !m_attributes.contains(name))
                continue;
            remaining.removeOne(name);
            addPropertyFrom(entity, name, property);
        }
        addDefaultProperties(entity, remaining);
        entity->setPropertyOrder(m_attributes.order());
    }
}

QStringList PXMetaEntity::writtenAttributeNames() const
{
    QStringList names = m_attributes.order();
    names.removeDuplicates();
    // Name and node are left out because saveMetaEntityElement writes them as attributes of the
    // entity's element itself.
    names.removeAll(nameKey);
    names.removeAll(nodeKey);
    return names;
}

void PXMetaEntity::appendProperties(PXEntity *entity, QDomElement &element) const
{
    QDomDocument document = element.ownerDocument();
    for (const QString &name : writtenAttributeNames()) {
        QDomElement property = document.createElement(QStringLiteral("property"));
        property.setAttribute(nameKey, name);
        property.setAttribute(QStringLiteral("value"), entity->value(name));
        element.appendChild(property);
    }
}

void PXMetaEntity::appendCopiesOfChildren(QDomElement &target, const QDomElement &source)
{
    QDomDocument document = target.ownerDocument();
    // importNode makes a deep copy that belongs to the target document; appending the source node
    // itself would move it out of the template. A null source has no first child, so a type
    // without a codeGenerator adds nothing.
    for (QDomNode child = source.firstChild(); !child.isNull(); child = child.nextSibling())
        target.appendChild(document.importNode(child, true));
}

void PXMetaEntity::replacePlaceholders(PXEntity *entity, QDomElement element) const
{
    // Element handles share the nodes of the tree, so changes made through these copies reach the
    // document.
    for (QDomElement child : PXDomFile::childElements(element))
        replacePlaceholders(entity, child);
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr attribute = attributes.item(i).toAttr();
        QString text = attribute.value();
        // Names are tried in definition order, on text that earlier names may already have
        // changed. For an entity named T1 the value %name%_stack becomes T1_stack. Only attribute
        // values are handled, not text nodes, and a marker without a matching attribute stays as
        // it is.
        for (const QString &name : m_attributes.order()) {
            const QString placeholder = QLatin1Char('%') + name + QLatin1Char('%');
            if (text.contains(placeholder))
                text.replace(placeholder, entity->value(name));
        }
        attribute.setValue(text);
    }
}

void PXMetaEntity::saveSystemXml(PXEntity *entity, QDomElement &element)
{
    if (m_isMetaEntity)
        saveMetaEntityElement(entity, element);
    else
        saveEntityElement(entity, element);
}

void PXMetaEntity::saveEntityElement(PXEntity *entity, QDomElement &nodeElement)
{
    QDomDocument document = nodeElement.ownerDocument();
    QDomElement element = document.createElement(m_type);
    nodeElement.appendChild(element);
    element.setAttribute(nameKey, entity->value(nameKey));
    QStringList names = m_attributes.order();
    // Name is already written as an attribute of the element, and node is implied by the parent
    // element, from which readCommonStart takes it back.
    names.removeAll(nameKey);
    names.removeAll(nodeKey);
    for (const QString &name : qAsConst(names)) {
        QDomElement child = document.createElement(name);
        child.setAttribute(QStringLiteral("value"), entity->value(name));
        element.appendChild(child);
    }
    // Avoids an empty sourceFiles group. Output that does not depend on source files has to go
    // above this return.
    if (entity->sourceFiles().isEmpty())
        return;
    QDomElement files = document.createElement(QStringLiteral("sourceFiles"));
    for (const QString &file : entity->sourceFiles()) {
        QDomElement sourceFile = document.createElement(QStringLiteral("sourceFile"));
        sourceFile.setAttribute(QStringLiteral("value"), file);
        files.appendChild(sourceFile);
    }
    element.appendChild(files);
}

void PXMetaEntity::saveMetaEntityElement(PXEntity *entity, QDomElement &nodeElement)
{
    QDomDocument document = nodeElement.ownerDocument();
    // The tag is the definition's type, and the type attribute holds the definition's name: type
    // task, name Basic and version 2 give a task element with type Basic and version 2.
    QDomElement element = document.createElement(m_type);
    element.setAttribute(nameKey, entity->value(nameKey));
    element.setAttribute(nodeKey, entity->value(nodeKey));
    element.setAttribute(QStringLiteral("type"), m_name);
    element.setAttribute(QStringLiteral("version"), m_version);
    QDomElement properties = document.createElement(QStringLiteral("properties"));
    appendProperties(entity, properties);
    element.appendChild(properties);
    appendCopiesOfChildren(element, m_codeGenerator);
    // Must follow the copying, since the markers arrive with the generator's children. The
    // properties group is part of the element by now, so markers in property values are replaced
    // as well.
    replacePlaceholders(entity, element);
    nodeElement.appendChild(element);
}

bool PXMetaEntity::createFiles(PXEntity *entity, const QString &language)
{
    // A language without a binding gives null, and the result is then false with no template
    // called.
    PXLanguageTemplates *templates = m_languageBindings.value(language);
    return templates && templates->createFiles(entity, entity->value(nameKey));
}

bool PXMetaEntity::createEntryPointFile(PXEntity *entity, const QString &language, PXBody *body)
{
    PXLanguageTemplates *templates = m_languageBindings.value(language);
    return templates && templates->createEntryPointFile(entity, body);
}
