/*
 * Connects an entity to its meta entity, which is looked up by type name in the metamodel of the
 * parent system on each use. Without a PXSystem as parent or with an unknown type the lookup gives
 * null, and creating properties, loading and saving their values then do nothing, while creating
 * files gives false. Loading may also move source files from the entity to bodies of the system.
 * Components follow the same path but take their type from another attribute.
 */
#include "project/PXEntity.h"

#include "project/PXBody.h"
#include "project/PXFileNameLimit.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaEntity.h"
#include "project/PXNameRules.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

PXEntity::PXEntity(QObject *parent)
    : PXObject(parent)
{
}

PXMetaEntity *PXEntity::metaEntity(const QString &name) const
{
    auto *system = dynamic_cast<PXSystem *>(parent());
    return system ? system->metamodel()->metaEntities.value(name) : nullptr;
}

bool PXEntity::isValidName(const QString &name) const
{
    // Memory groups and entities share one set of names.
    auto *system = dynamic_cast<PXSystem *>(parent());
    // Outside a system no memory group can clash, so only the identifier and length checks remain.
    return PXNameRules::isIdentifier(name) && !(system && system->memoryGroup(name)) && nameRefusal(name).isEmpty();
}

QString PXEntity::nameRefusal(const QString &name) const
{
    // The limit depends on the current type, so the type should be set before a name is checked.
    // An unknown type yields no file names and therefore no refusal.
    const QList<PXFileNameLimit::FileName> fileNames = PXFileNameLimit::entityFileNames(metaEntity(m_type));
    return PXFileNameLimit::refusal(QStringLiteral("entity"), name, fileNames);
}

QString PXEntity::toolTip()
{
    return QStringLiteral("<b>%1</b> %2").arg(value(QStringLiteral("name")).toHtmlEscaped(), m_type);
}

QSet<QString> *PXEntity::uniqueValues(const QString &attribute)
{
    // The set belongs to the parent, so entities under one parent share it; null means there is no
    // set to check against.
    auto *owner = dynamic_cast<PXObject *>(parent());
    return owner ? owner->uniqueValues(attribute) : nullptr;
}

void PXEntity::setType(const QString &type)
{
    m_type = type;
    if (PXMetaEntity *meta = metaEntity(type))
        meta->createProperties(this);
}

bool PXEntity::load(const QDomElement &element)
{
    m_type = element.attribute(QStringLiteral("type"));
    // An element without a type attribute is typed by its tag: <task name="A"/> gives the type
    // "task".
    if (m_type.isEmpty())
        m_type = element.tagName();
    if (PXMetaEntity *meta = metaEntity(m_type))
        meta->loadSystemXml(this, element);
    if (m_type == QLatin1String("task") || m_type == QLatin1String("InterruptServiceRoutine"))
        loadEntryPoints();
    return true;
}

void PXEntity::loadEntryPoints()
{
    auto *system = dynamic_cast<PXSystem *>(parent());
    // Without source files there is nothing to hand over, and no body is made.
    if (m_sourceFiles.isEmpty() || !system)
        return;
    const PropertyHash properties = propertyHash();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        auto *entryPoint = dynamic_cast<PXEntryPointProperty *>(it.value());
        if (!entryPoint || !entryPoint->metaAttribute()
            || entryPoint->metaAttribute()->fileTemplateType() != QLatin1String("entrypoint"))
            continue;
        auto *body = new PXBody(system);
        body->setName(entryPoint->value());
        body->setEntryPoint(entryPoint->value());
        body->setType(entryPoint->metaAttribute()->fileTemplateType());
        // Iterates over a copy because the loop takes each file out of m_sourceFiles. The first
        // matching entry point thus receives all the files, and a body made for a later one gets
        // none.
        const QStringList files = m_sourceFiles;
        for (const QString &file : files) {
            body->addSourceFile(file);
            m_sourceFiles.removeOne(file);
            system->removeSourceFile(file);
        }
        // A body of that name exists already: it takes the files instead of being
        // replaced, so that none is lost.
        if (!system->addBody(body)) {
            PXBody *existing = system->body(body->name());
            for (const QString &file : body->sourceFiles())
                existing->addSourceFile(file);
            // The refused body was not taken over by the system, so it is deleted here, after its
            // files have been copied.
            delete body;
        }
    }
}

void PXEntity::save(QDomElement &element)
{
    if (PXMetaEntity *meta = metaEntity(m_type))
        meta->saveSystemXml(this, element);
}

void PXEntity::addSourceFile(const QString &file)
{
    m_sourceFiles.append(file);
}

bool PXEntity::createFiles(const QString &language)
{
    PXMetaEntity *meta = metaEntity(m_type);
    return meta && meta->createFiles(this, language);
}

QString PXEntity::ungroupedMemoryGroup() const
{
    return m_type == QLatin1String("task") ? QStringLiteral("Isolated") : QStringLiteral("Shared");
}

bool PXEntity::isUngroupedValue(const QString &memoryGroup)
{
    return memoryGroup == QLatin1String("Isolated") || memoryGroup == QLatin1String("Shared");
}

int PXEntity::placeByValue(const QString &name) const
{
    const auto *system = dynamic_cast<const PXSystem *>(parent());
    const QString entityName = value(QStringLiteral("name"));
    // A member position counts only while the system knows this very object under its name;
    // otherwise the base class answers.
    if (name != QLatin1String("memoryGroup") || !system || system->entity(entityName) != this)
        return PXObject::placeByValue(name);
    return system->memberPosition(value(name), entityName);
}

void PXEntity::restoreValue(const QString &name, const QString &value, int place)
{
    auto *system = dynamic_cast<PXSystem *>(parent());
    // Returning to the group restores the position among the members as well. With a negative
    // place, or when the system cannot put the entity back, only the plain value is restored.
    if (name == QLatin1String("memoryGroup") && place >= 0 && system
        && system->returnToGroup(value, this->value(QStringLiteral("name")), place))
        return;
    PXObject::restoreValue(name, value, place);
}

bool PXEntity::createEntryPointFile(const QString &language, PXBody *body)
{
    PXMetaEntity *meta = metaEntity(m_type);
    // False without a body or a known type, before the meta entity is asked.
    return body && meta && meta->createEntryPointFile(this, language, body);
}

bool PXComponent::load(const QDomElement &element)
{
    const QString componentType = element.attribute(QStringLiteral("componentType"));
    if (PXMetaEntity *meta = metaEntity(componentType))
        meta->loadSystemXml(this, element);
    setTypeName(componentType);
    return true;
}

void PXComponent::save(QDomElement &element)
{
    // The type is read from the element, not from the type stored by load(), so the caller must
    // set componentType on it before saving.
    if (PXMetaEntity *meta = metaEntity(element.attribute(QStringLiteral("componentType"))))
        meta->saveSystemXml(this, element);
}
