#include "PXSystem.h"

#include "ApplicationScene.h"
#include "FlowDocument.h"
#include "KDNodeGroup.h"
#include "PXBodies.h"
#include "PXBody.h"
#include "PXDomFile.h"
#include "PXGroup.h"
#include "PXEntity.h"
#include "PXLink.h"
#include "PXInteractionView.h"
#include "PXLog.h"
#include "PXMemoryGroupCommands.h"
#include "PXMakefileText.h"
#include "PXNode.h"
#include "PXProject.h"
#include "PXPrompt.h"
#include "PXSettings.h"
#include "PXSourcePages.h"
#include "PXSystemMetamodel.h"
#include "PXXmlFile.h"
#include "TopologyScene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    m_topologyScene = new TopologyScene(this);
    m_applicationScene = new ApplicationScene(this);
    m_metamodel = new PXSystemMetamodel(this);
    m_tracking = std::make_unique<PXBodies>(this);
}

PXSystem::~PXSystem()
{
    delete m_metamodel;
    qDeleteAll(m_bodies);
    // The entities go with the system; their properties need no clearing.
    for (KDMemoryGroup *group : qAsConst(m_memoryGroups))
        group->members().clear();
    qDeleteAll(m_memoryGroups);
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
    if (!PXDomFile::parseOrReport(path, document))
        return false;
    if (!readRoot(document.documentElement(), rtosDirOverride))
        return false;
    if (!isValid() || !namesAreSafeForPaths())
        return false;
    m_systemFilePath = path;
    if (!rtosDirOverride.isNull() && !saveSystem(true))
        return false;
    scanSourceFiles();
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
        } else if (tag == QLatin1String("netLink")) {
            readLink(child);
        } else if (tag == QLatin1String("nodeGroup")) {
            if (!readNodeGroup(child))
                return false;
        } else if (tag == QLatin1String("bodies") || tag == QLatin1String("entryPoints")) {
            if (!loadBodies(child))
                return false;
        } else if (tag == QLatin1String("memoryGroups") || tag == QLatin1String("groups")) {
            if (!loadMemoryGroups(child))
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
        m_nodes.removeLast();
        delete node;
        return false;
    }
    m_nodeIndex.insert(node, node->fullName());
    connect(node, &PXObject::updated, this, [this, node] { nodeUpdate(node); });
    emit nodeAdded(node);
    return true;
}

void PXSystem::addNodeGroup(KDNodeGroup *nodeGroup)
{
    if (m_nodeGroups.contains(nodeGroup))
        return;
    m_nodeGroups.append(nodeGroup);
    watchNodeGroup(nodeGroup);
    emit nodeGroupAdded(nodeGroup);
}

bool PXSystem::namesAreSafeForPaths() const
{
    QStringList names;
    for (const PXNode *node : m_nodes)
        names << node->value(QStringLiteral("name"));
    for (const KDNodeGroup *group : m_nodeGroups)
        names << group->value(QStringLiteral("name"));
    for (const PXEntity *entity : m_entities)
        names << entity->value(QStringLiteral("name"));
    for (const QString &name : qAsConst(names)) {
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."))) {
            PXLog::critical(QStringLiteral("The name %1 cannot be used: the names of nodes, node groups and entities "
                                           "become folder and file names of the project.").arg(name));
            return false;
        }
    }
    return true;
}

bool PXSystem::readNodeGroup(const QDomElement &element)
{
    auto *group = new KDNodeGroup(this);
    if (!group->load(element)) {
        delete group;
        return false;
    }
    m_nodeGroups.append(group);
    watchNodeGroup(group);
    emit nodeGroupAdded(group);
    return true;
}

void PXSystem::readLink(const QDomElement &element)
{
    auto *link = new PXLink(this);
    if (link->load(element))
        addLink(link);
    else
        delete link;
}

PXLink *PXSystem::linkAtPort(const PXLinkPort *port) const
{
    for (PXLink *link : m_links) {
        if (link->sourcePort() == port || link->targetPort() == port)
            return link;
    }
    return nullptr;
}

QList<PXLink *> PXSystem::linksAt(const PXNode *node) const
{
    QList<PXLink *> found;
    for (const PXLinkPort *port : node->linkPorts()) {
        PXLink *link = linkAtPort(port);
        if (link && !found.contains(link))
            found.append(link);
    }
    return found;
}

void PXSystem::addLink(PXLink *link)
{
    if (m_links.contains(link))
        return;
    connect(link, &PXObject::updated, this, [this, link] { linkUpdate(link); });
    link->markPortsUsed();
    m_links.append(link);
    emit linkAdded(link);
}

void PXSystem::removeLink(PXLink *link)
{
    emit linkRemoved(link);
    disconnect(link, &PXObject::updated, this, nullptr);
    link->releasePorts();
    m_links.removeAll(link);
}

void PXSystem::linkUpdate(PXLink *link)
{
    emit linkChanged(link);
}

PXNode *PXSystem::node(const QString &fullName) const
{
    return m_nodeIndex.find(fullName);
}

PXEntity *PXSystem::entity(const QString &name) const
{
    return m_entityIndex.find(name);
}

void PXSystem::addNode(PXNode *node)
{
    if (m_nodeIndex.contains(node))
        return;
    connect(node, &PXObject::updated, this, [this, node] { nodeUpdate(node); });
    m_nodes.append(node);
    m_nodeIndex.insert(node, node->fullName());
    emit nodeAdded(node);
}

void PXSystem::removeNode(PXNode *node)
{
    if (!m_nodeIndex.contains(node))
        return;
    emit nodeRemoved(node);
    disconnect(node, &PXObject::updated, this, nullptr);
    m_nodes.removeOne(node);
    m_nodeIndex.remove(node);
    node->releaseUniqueProperties();
}

QList<PXEntity *> PXSystem::entitiesOn(const QString &nodeFullName) const
{
    if (m_entitiesBySavedNode)
        return m_entitiesBySavedNode->value(nodeFullName);
    QList<PXEntity *> found;
    for (PXEntity *entity : m_entities) {
        if (entity->value(QStringLiteral("node")) == nodeFullName)
            found.append(entity);
    }
    return found;
}

void PXSystem::reindexNodes(KDNodeGroup *group)
{
    // Members out of the model (a group coming back before its nodes) stay out of the index.
    for (PXNode *node : group->nodes()) {
        if (m_nodeIndex.contains(node))
            m_nodeIndex.rekey(node, node->fullName());
    }
}

void PXSystem::watchNodeGroup(KDNodeGroup *group)
{
    reindexNodes(group);
    connect(group, &PXObject::updated, this, [this, group] { nodeGroupUpdate(group); });
}

void PXSystem::nodeGroupUpdate(KDNodeGroup *nodeGroup)
{
    reindexNodes(nodeGroup);
    emit nodeGroupChanged(nodeGroup);
}

void PXSystem::removeNodeGroup(KDNodeGroup *nodeGroup)
{
    if (!m_nodeGroups.contains(nodeGroup))
        return;
    emit nodeGroupRemoved(nodeGroup);
    disconnect(nodeGroup, &PXObject::updated, this, nullptr);
    m_nodeGroups.removeAll(nodeGroup);
    nodeGroup->releaseUniqueProperties();
}

void PXSystem::addEntity(PXEntity *entity)
{
    if (m_entityIndex.contains(entity))
        return;
    connect(entity, &PXObject::updated, this, [this, entity] { entityUpdate(entity); });
    m_entities.append(entity);
    m_entityIndex.insert(entity, entity->value(QStringLiteral("name")));
    m_tracking->registerEntity(entity);
    const QString group = entity->value(QStringLiteral("memoryGroup"));
    if (!group.isEmpty())
        addGroupMember(group, entity->value(QStringLiteral("name")));
    m_tracking->drawOutgoingInteractions(entity);
    m_tracking->drawIncomingInteractions(entity);
    emit entityAdded(entity);
}

void PXSystem::removeEntity(PXEntity *entity)
{
    if (!m_entityIndex.contains(entity))
        return;
    emit entityRemoved(entity);
    m_tracking->unregisterEntity(entity);
    const QString group = entity->value(QStringLiteral("memoryGroup"));
    if (!group.isEmpty())
        removeGroupMember(group, entity->value(QStringLiteral("name")));
    if (m_interactionView)
        m_interactionView->clearInteractions(entity);
    disconnect(entity, &PXObject::updated, this, nullptr);
    m_entities.removeAll(entity);
    m_entityIndex.remove(entity);
    entity->releaseUniqueProperties();
}

void PXSystem::nodeUpdate(PXNode *node)
{
    m_nodeIndex.rekey(node, node->fullName());
    emit nodeChanged(node);
}

void PXSystem::entityUpdate(PXEntity *entity)
{
    m_entityIndex.rekey(entity, entity->value(QStringLiteral("name")));
    m_tracking->unregisterEntity(entity);
    if (m_interactionView)
        m_interactionView->clearInteractions(entity);
    m_tracking->registerEntity(entity);
    m_tracking->drawOutgoingInteractions(entity);
    m_tracking->drawIncomingInteractions(entity);
    syncMembership(entity);
    emit entityChanged(entity);
}

bool PXSystem::loadBodies(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("body") && child.tagName() != QLatin1String("entryPoint"))
            return false;
        auto *body = new PXBody(this);
        if (!body->load(child)) {
            delete body;
            return false;
        }
        if (!addBody(body)) {
            PXLog::critical(QStringLiteral("The entry point %1 is listed twice.").arg(body->name()));
            delete body;
            return false;
        }
    }
    return true;
}

QDomElement PXSystem::saveBodies(QDomDocument &document) const
{
    QDomElement bodies = document.createElement(QStringLiteral("bodies"));
    QStringList names = m_bodies.keys();
    names.sort();
    for (const QString &name : qAsConst(names))
        bodies.appendChild(m_bodies.value(name)->save(document));
    return bodies;
}

bool PXSystem::addBody(PXBody *body)
{
    if (!body || m_bodies.contains(body->name()))
        return false;
    m_bodies.insert(body->name(), body);
    emit bodyAdded(body);
    return true;
}

void PXSystem::removeSourceFile(const QString &file)
{
    for (PXBody *body : qAsConst(m_bodies))
        body->removeSourceFile(file);
    // Its definitions report their removal as it goes.
    delete m_sourceDocuments.take(file).data();
}

bool PXSystem::loadMemoryGroups(const QDomElement &element)
{
    for (const QDomElement &child : PXDomFile::childElements(element)) {
        if (child.tagName() != QLatin1String("memoryGroup") && child.tagName() != QLatin1String("group"))
            return false;
        auto *group = new KDMemoryGroup(this);
        if (!group->load(child)) {
            delete group;
            return false;
        }
        if (m_memoryGroups.contains(group->name())) {
            // Deleting either one would clear the memoryGroup property of the other's members.
            PXLog::critical(QStringLiteral("The memory group %1 is listed twice.").arg(group->name()));
            group->members().clear();
            delete group;
            return false;
        }
        m_memoryGroups.insert(group->name(), group);
        emit groupAdded(group->name());
    }
    return true;
}

QDomElement PXSystem::saveMemoryGroups(QDomDocument &document) const
{
    QDomElement groups = document.createElement(QStringLiteral("memoryGroups"));
    for (const KDMemoryGroup *group : m_memoryGroups)
        groups.appendChild(group->save(document));
    return groups;
}

bool PXSystem::addMemoryGroup(const QString &name)
{
    if (m_memoryGroups.contains(name))
        return false;
    m_memoryGroups.insert(name, new KDMemoryGroup(this, name));
    emit groupAdded(name);
    return true;
}

bool PXSystem::removeMemoryGroup(const QString &name)
{
    KDMemoryGroup *group = m_memoryGroups.take(name);
    if (!group)
        return false;
    emit groupRemoved(name);
    delete group;
    return true;
}

bool PXSystem::addGroupMember(const QString &groupName, const QString &entityName)
{
    KDMemoryGroup *group = m_memoryGroups.value(groupName);
    PXEntity *member = entity(entityName);
    if (!group || !member)
        return false;
    if (group->members().contains(member))
        return true;
    group->members().append(member);
    member->setValue(QStringLiteral("memoryGroup"), groupName);
    emit groupMemberAdded(groupName, entityName);
    return true;
}

bool PXSystem::removeGroupMember(const QString &groupName, const QString &entityName)
{
    KDMemoryGroup *group = m_memoryGroups.value(groupName);
    PXEntity *member = entity(entityName);
    if (!group || !member)
        return false;
    if (group->members().contains(member)) {
        member->setValue(QStringLiteral("memoryGroup"), QLatin1String(""));
        group->members().removeAll(member);
    }
    member->setValue(QStringLiteral("memoryGroup"), member->ungroupedMemoryGroup());
    emit groupMemberRemoved(groupName, entityName);
    return true;
}

bool PXSystem::isNameUsed(const QString &name) const
{
    return entity(name) || m_memoryGroups.contains(name);
}

void PXSystem::syncMembership(PXEntity *entity)
{
    const QString wanted = entity->value(QStringLiteral("memoryGroup"));
    const QString name = entity->value(QStringLiteral("name"));
    const QMap<QString, KDMemoryGroup *> groups = m_memoryGroups;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // A nested update may have removed the group since the copy was taken.
        if (it.key() != wanted && m_memoryGroups.value(it.key()) == it.value() && it.value()->members().contains(entity))
            removeGroupMember(it.key(), name);
    }
    KDMemoryGroup *target = m_memoryGroups.value(wanted);
    if (!wanted.isEmpty() && target && !target->members().contains(entity))
        addGroupMember(wanted, name);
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
    m_entitiesBySavedNode = std::make_unique<QHash<QString, QList<PXEntity *>>>();
    for (PXEntity *entity : qAsConst(m_entities))
        (*m_entitiesBySavedNode)[entity->value(QStringLiteral("node"))].append(entity);
    for (PXNode *node : qAsConst(m_nodes)) {
        if (node->nodeGroup())
            continue;
        QDomElement element = document.createElement(QStringLiteral("node"));
        node->save(element);
        root.appendChild(element);
    }
    for (KDNodeGroup *group : qAsConst(m_nodeGroups)) {
        QDomElement element = document.createElement(QStringLiteral("nodeGroup"));
        group->save(element);
        root.appendChild(element);
    }
    for (PXLink *link : qAsConst(m_links)) {
        if (link->nodeGroup())
            continue;
        QDomElement element = document.createElement(QStringLiteral("netLink"));
        link->save(element);
        root.appendChild(element);
    }
    root.appendChild(saveBodies(document));
    root.appendChild(saveMemoryGroups(document));
    m_entitiesBySavedNode.reset();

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

void PXSystem::removeEntityFromGroup(const QString &entityName)
{
    const PXEntity *member = entity(entityName);
    if (!member)
        return;
    m_undoStack->push(new MemoryGroupRemoveMember(this, member->value(QStringLiteral("memoryGroup")), entityName));
}

void PXSystem::insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object)
{
    m_tracking->insertInteraction(subject, interaction, object);
}

int PXSystem::interactionCount(const QString &calledName) const
{
    return m_tracking->interactionCount(calledName);
}

FlowDocument *PXSystem::watchSourceFile(const QString &path, const QString &bodyName)
{
    if (FlowDocument *watched = m_sourceDocuments.value(path))
        return watched;
    if (!QFileInfo::exists(path))
        return nullptr;
    auto *document = new FlowDocument(this, path, bodyName);
    connect(document, &FlowDocument::functionAdded, this, &PXSystem::functionAdded);
    connect(document, &FlowDocument::functionRemoved, this, &PXSystem::functionRemoved);
    m_sourceDocuments.insert(path, document);
    return document;
}

void PXSystem::scanSourceFiles()
{
    for (const PXBody *body : qAsConst(m_bodies)) {
        for (const QString &file : body->sourceFiles())
            watchSourceFile(projectDirectory() + QLatin1Char('/') + file, body->name());
    }
    // The events that the scans let run may change the registry.
    const QList<QPointer<FlowDocument>> documents = m_sourceDocuments.values();
    PXPrompt *prompt = PXPrompt::instance();
    prompt->beginProgress(QStringLiteral("Parsing..."), documents.size());
    for (FlowDocument *document : documents) {
        if (document) {
            document->setProcessEventsOnScan(true);
            document->documentLayout();
            document->setProcessEventsOnScan(false);
        }
        prompt->advanceProgress();
    }
    prompt->endProgress();
}

void PXSystem::functionAdded(const FunctionDefinitionInfo &function)
{
    if (auto *document = qobject_cast<FlowDocument *>(sender()))
        m_tracking->functionAdded(document, function);
}

void PXSystem::functionRemoved(const QString &name)
{
    if (auto *document = qobject_cast<FlowDocument *>(sender()))
        m_tracking->functionRemoved(document, name);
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
