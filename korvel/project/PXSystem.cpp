#include "PXSystem.h"

#include "PXBodies.h"
#include "PXBody.h"
#include "PXDomFile.h"
#include "PXEntity.h"
#include "PXInteractionView.h"
#include "PXMemoryGroups.h"
#include "PXMemoryGroupCommands.h"
#include "PXSourceDocument.h"
#include "PXSourcePages.h"
#include "PXLog.h"
#include "PXMakefileText.h"
#include "PXNode.h"
#include "PXProject.h"
#include "PXPrompt.h"
#include "PXSettings.h"
#include "PXSystemMetamodel.h"
#include "PXXmlFile.h"

#include <QDir>
#include <QFile>
#include <QHelpEngine>
#include <QUndoStack>

namespace {

const QStringList acceptedVersions{QStringLiteral("2.0.0"), QStringLiteral("1.8.0"), QStringLiteral("1.6.0"),
                                   QStringLiteral("1.4.2"), QStringLiteral("1.4.1"), QStringLiteral("1.4")};
const QString writtenVersion = QStringLiteral("1.8.0");
// Where the RTOS is looked for when a document names no folder.
const QString defaultRtosDir = QStringLiteral("/opt/Korvel/RTOS");

} // namespace

QStringList PXSystem::NodeReferenceProvider::names()
{
    QStringList result;
    for (const PXNode *node : m_system->nodes())
        result << node->fullName();
    return result;
}

QObject *PXSystem::NodeReferenceProvider::lookup(const QString &name)
{
    return m_system->node(name);
}

QString PXSystem::NodeReferenceProvider::displayName(QObject *candidate)
{
    return static_cast<PXNode *>(candidate)->fullName();
}

PXSystem::PXSystem(QObject *parent)
    : PXObject(parent)
{
    addProperty(QStringLiteral("rtosDir"), new PXDirPathProperty(this, QLatin1String(""), QRegExp(QStringLiteral(".+"))));
    addProperty(QStringLiteral("systemVersion"),
                new PXStringProperty(this, QLatin1String(""), QRegExp(QStringLiteral("^$|.+")), false));
    m_undoStack = new QUndoStack(this);
    m_metamodel = new PXSystemMetamodel(this);
    m_memoryGroups = std::make_unique<PXMemoryGroups>(this);
    m_bodies = std::make_unique<PXBodies>(this);
}

PXSystem::~PXSystem()
{
    delete m_metamodel;
}

QSet<QString> *PXSystem::uniqueValues(const QString &attribute)
{
    auto *owner = qobject_cast<PXObject *>(parent());
    return owner ? owner->uniqueValues(attribute) : nullptr;
}

PXProject *PXSystem::project() const
{
    return dynamic_cast<PXProject *>(parent());
}

QString PXSystem::rtosDirValue() const
{
    return value(QStringLiteral("rtosDir"));
}

QString PXSystem::projectDirectory() const
{
    return project() ? project()->projectDirectory() : QString();
}

QString PXSystem::resolvedRtosDir() const
{
    const QString rtosDir = rtosDirValue();
    return QDir::isRelativePath(rtosDir) ? projectDirectory() + QLatin1Char('/') + rtosDir : rtosDir;
}

bool PXSystem::isModified() const
{
    return !m_undoStack->isClean();
}

bool PXSystem::load(const QString &path, const QString &rtosDirOverride)
{
    QDomDocument document;
    const PXDomFile::ParseResult parsed = PXDomFile::parse(path, document);
    if (!parsed.ok) {
        PXLog::critical(QStringLiteral("Parse error at line %1, column %2:\n%3")
                            .arg(parsed.line).arg(parsed.column).arg(parsed.message));
        return false;
    }
    if (!readRoot(document.documentElement(), rtosDirOverride))
        return false;
    if (!isValid())
        return false;
    m_systemFilePath = path;
    if (!rtosDirOverride.isNull())
        return saveSystem(true);
    return true;
}

bool PXSystem::readRoot(const QDomElement &root, const QString &rtosDirOverride)
{
    if (root.tagName() != QLatin1String("system")) {
        PXLog::critical(QStringLiteral("The file is not an system xml file."));
        return false;
    }
    if (!acceptedVersions.contains(root.attribute(QStringLiteral("version"), QStringLiteral("1.3")))) {
        PXLog::critical(QStringLiteral("Project is for a different version of Korvel."));
        return false;
    }
    const QString rtosDir = rtosDirOverride.isNull()
        ? root.attribute(QStringLiteral("rtosDir"), defaultRtosDir) : rtosDirOverride;
    if (!PXMakefileText::isSafe(rtosDir)) {
        PXLog::critical(QStringLiteral("The RTOS folder %1 cannot be used: it holds one of $ # ; ' \" "
                                       "or a line break, which would change the build's commands.").arg(rtosDir));
        return false;
    }
    setValue(QStringLiteral("rtosDir"), rtosDir);
    setValue(QStringLiteral("systemVersion"), root.attribute(QStringLiteral("systemVersion")));
    if (!m_metamodel->load(resolvedRtosDir()))
        return false;
    openHelpCollection();
    for (const QDomElement &child : PXDomFile::childElements(root)) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("node")) {
            if (!readNode(child))
                return false;
        } else if (tag == QLatin1String("bodies") || tag == QLatin1String("entryPoints")) {
            if (!m_bodies->load(child))
                return false;
        } else if (tag == QLatin1String("memoryGroups") || tag == QLatin1String("groups")) {
            if (!m_memoryGroups->load(child))
                return false;
        } else {
            PXLog::critical(QStringLiteral("Unknown tag %1").arg(child.tagName()));
            return false;
        }
    }
    return true;
}

bool PXSystem::readNode(const QDomElement &element)
{
    auto *node = new PXNode(this);
    m_nodes.append(node);
    if (!node->load(element)) {
        m_nodes.removeAll(node);
        delete node;
        return false;
    }
    connect(node, &PXObject::updated, this, &PXSystem::nodeUpdate);
    emit nodeAdded(node);
    return true;
}

PXNode *PXSystem::node(const QString &fullName) const
{
    for (PXNode *candidate : m_nodes) {
        if (candidate->fullName() == fullName)
            return candidate;
    }
    return nullptr;
}

PXEntity *PXSystem::entity(const QString &name) const
{
    for (PXEntity *candidate : m_entities) {
        if (candidate->value(QStringLiteral("name")) == name)
            return candidate;
    }
    return nullptr;
}

void PXSystem::addNode(PXNode *node)
{
    if (m_nodes.contains(node))
        return;
    connect(node, &PXObject::updated, this, &PXSystem::nodeUpdate);
    m_nodes.append(node);
    emit nodeAdded(node);
}

void PXSystem::addEntity(PXEntity *entity)
{
    connect(entity, &PXObject::updated, this, &PXSystem::entityUpdate);
    m_entities.append(entity);
    m_bodies->registerEntity(entity);
    const QString group = entity->value(QStringLiteral("memoryGroup"));
    if (!group.isEmpty())
        addGroupMember(group, entity->value(QStringLiteral("name")));
    m_bodies->drawOutgoingInteractions(entity);
    m_bodies->drawIncomingInteractions(entity);
    emit entityAdded(entity);
}

void PXSystem::nodeUpdate()
{
    emit nodeChanged(static_cast<PXNode *>(sender()));
}

void PXSystem::entityUpdate()
{
    auto *entity = static_cast<PXEntity *>(sender());
    m_bodies->unregisterEntity(entity);
    if (m_interactionView)
        m_interactionView->clearInteractions(entity);
    m_bodies->registerEntity(entity);
    m_bodies->drawOutgoingInteractions(entity);
    m_bodies->drawIncomingInteractions(entity);
    m_memoryGroups->sync(entity);
    emit entityChanged(entity);
}

void PXSystem::openHelpCollection()
{
    const QString collection = resolvedRtosDir() + QStringLiteral("/share/doc/RTOS.qhc");
    // Opening a collection that does not exist would create it in the installation.
    if (!QFile::exists(collection))
        return;
    m_helpEngine = new QHelpEngine(collection, this);
    m_helpEngine->setupData();
}

bool PXSystem::save(const QString &path)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("system"));
    const QString systemVersion = value(QStringLiteral("systemVersion"));
    if (!systemVersion.isEmpty())
        root.setAttribute(QStringLiteral("systemVersion"), systemVersion);
    root.setAttribute(QStringLiteral("rtosDir"), rtosDirValue());
    root.setAttribute(QStringLiteral("version"), writtenVersion);
    document.appendChild(root);
    for (PXNode *node : qAsConst(m_nodes)) {
        QDomElement element = document.createElement(QStringLiteral("node"));
        node->save(element);
        root.appendChild(element);
    }
    root.appendChild(m_bodies->save(document));
    root.appendChild(m_memoryGroups->save(document));

    QString error;
    if (!PXXmlFile::replace(path, PXXmlFile::serialize(document), &error)) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QStringLiteral("Could not save %1:\n%2").arg(path, error));
        return false;
    }
    m_undoStack->setClean();
    return writeEnvironment();
}

bool PXSystem::saveSystem(bool force)
{
    if (!force && m_undoStack->isClean())
        return true;
    if (!save(m_systemFilePath))
        return false;
    emptyTrash();
    return true;
}

void PXSystem::emptyTrash() const
{
    QDir trash(projectDirectory() + QStringLiteral("/Source/.trash"));
    for (const QString &file : trash.entryList(QDir::Files | QDir::Hidden))
        trash.remove(file);
}

bool PXSystem::writeEnvironment()
{
    const QString path = projectDirectory() + QStringLiteral("/environment.mk");
    if (QFile::exists(path))
        return true;
    const QString rtosDir = rtosDirValue();
    const QString projectName = project() ? project()->fileName() : QString();
    if (!PXMakefileText::isSafe(rtosDir) || !PXMakefileText::isSafe(projectName)) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QStringLiteral("environment.mk was not written: the RTOS folder or the project "
                                                      "name holds one of $ # ; ' \" or a line break."));
        return false;
    }
    const QString text = QStringLiteral("RTOS_DIR=%1\nPROJECT_GEN=%1%2\nPROJECT_NAME=%3\n")
                             .arg(rtosDir, PXSettings::generatorPath(), projectName);
    QString error;
    if (!PXXmlFile::replace(path, text.toUtf8(), &error)) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QStringLiteral("Could not save %1:\n%2").arg(path, error));
        return false;
    }
    return true;
}

KDMemoryGroup *PXSystem::memoryGroup(const QString &name) const
{
    return m_memoryGroups->group(name);
}

const QMap<QString, KDMemoryGroup *> &PXSystem::memoryGroups() const
{
    return m_memoryGroups->groups();
}

bool PXSystem::addMemoryGroup(const QString &name)
{
    return m_memoryGroups->add(name);
}

bool PXSystem::removeMemoryGroup(const QString &name)
{
    return m_memoryGroups->remove(name);
}

bool PXSystem::addGroupMember(const QString &groupName, const QString &entityName)
{
    return m_memoryGroups->addMember(groupName, entityName);
}

bool PXSystem::removeGroupMember(const QString &groupName, const QString &entityName)
{
    return m_memoryGroups->removeMember(groupName, entityName);
}

bool PXSystem::isNameUsed(const QString &name) const
{
    return entity(name) || memoryGroup(name);
}

void PXSystem::removeEntityFromGroup(const QString &entityName)
{
    const PXEntity *member = entity(entityName);
    if (!member)
        return;
    m_undoStack->push(new MemoryGroupRemoveMember(this, member->value(QStringLiteral("memoryGroup")), entityName));
}

bool PXSystem::hasBody(const QString &name) const
{
    return m_bodies->body(name);
}

PXBody *PXSystem::body(const QString &name) const
{
    return m_bodies->body(name);
}

const QHash<QString, PXBody *> &PXSystem::bodies() const
{
    return m_bodies->bodies();
}

bool PXSystem::addBody(PXBody *body)
{
    return m_bodies->add(body);
}

void PXSystem::insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object)
{
    m_bodies->insertInteraction(subject, interaction, object);
}

int PXSystem::interactionCount(const QString &calledName) const
{
    return m_bodies->interactionCount(calledName);
}

void PXSystem::watchDocument(PXSourceDocument *document)
{
    connect(document, &PXSourceDocument::functionAdded, this, &PXSystem::functionAdded);
    connect(document, &PXSourceDocument::functionRemoved, this, &PXSystem::functionRemoved);
}

void PXSystem::functionAdded(const PXFunctionDefinition &function)
{
    if (auto *document = qobject_cast<PXSourceDocument *>(sender()))
        m_bodies->functionAdded(document, function);
}

void PXSystem::functionRemoved(const QString &name)
{
    if (auto *document = qobject_cast<PXSourceDocument *>(sender()))
        m_bodies->functionRemoved(document, name);
}

void PXSystem::showBody(const QString &name)
{
    const PXBody *shown = body(name);
    if (!shown) {
        PXLog::warning(QStringLiteral("The Entry-Point does not exist"));
        return;
    }
    if (!m_sourcePages)
        return;
    for (const QString &file : shown->sourceFiles())
        m_sourcePages->openFile(projectDirectory() + QLatin1Char('/') + file, true, QString());
}
