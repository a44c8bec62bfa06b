/*
 * Holds the model of a project (nodes, links, entities, bodies and their groups) and announces its
 * changes through signals. Adding a node, link, entity or node group connects to its updated
 * signal, and the update handlers then keep the name indexes, the drawn interactions and the
 * memory group membership in step with its values. The removals of these items signal while the
 * item is still in place, and return its former position so that it can be put back there.
 * Functions found in parsed sources come in through functionAdded() and functionRemoved() and go
 * on to the tracking object. The undo stack tells whether there is anything to save, and a
 * successful write marks it clean.
 */
#include "project/PXSystem.h"

#include "editor/FlowDocument.h"
#include "project/KDNodeGroup.h"
#include "project/PXBodies.h"
#include "project/PXBody.h"
#include "project/PXCallRenames.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXHelpCollection.h"
#include "project/PXInteractionView.h"
#include "project/PXLink.h"
#include "project/PXListPlace.h"
#include "project/PXLog.h"
#include "project/PXMemoryGroupCommands.h"
#include "project/PXNameRules.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSourceTrash.h"
#include "project/PXSystemSave.h"
#include "project/PXSourceWatcher.h"
#include "project/PXSystemFile.h"
#include "project/PXSystemMetamodel.h"
#include "project/PXWorkbench.h"
#include "project/PXXmlLayout.h"
#include "project/scenes/ApplicationScene.h"
#include "project/scenes/DiagramPositions.h"
#include "project/scenes/TopologyScene.h"

#include <QDir>
#include <QUndoStack>

namespace {

// The position files of the diagrams are named after the system description.
const QString topologyMapSuffix = QStringLiteral(".topology.map");
const QString applicationMapSuffix = QStringLiteral(".application.map");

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
    // The cast is unchecked: the candidate has to be a node, as lookup() returns.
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
    // Both pointers name the same scene object, so clearing interactions through the view clears
    // them in the application diagram.
    m_interactionView = m_applicationScene;
    m_metamodel = new PXSystemMetamodel(this);
    m_tracking = std::make_unique<PXBodies>(this);
    m_helpCollection = std::make_unique<PXHelpCollection>(this);
    m_sourceWatcher = std::make_unique<PXSourceWatcher>(this);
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
    // The sets of values in use belong to the parent object; a system without a PXObject as its
    // parent has none and returns null.
    auto *owner = qobject_cast<PXObject *>(parent());
    return owner ? owner->uniqueValues(attribute) : nullptr;
}

QHelpEngineCore *PXSystem::helpEngine() const
{
    return m_helpCollection->engine();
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
    // With the project in /p, the value "rtos" gives "/p/rtos", while an absolute path is returned
    // as it stands.
    return QDir::isRelativePath(rtosDir) ? projectDirectory() + QLatin1Char('/') + rtosDir : rtosDir;
}

void PXSystem::setDocumentLayout(std::unique_ptr<PXXmlLayout> layout)
{
    m_documentLayout = std::move(layout);
}

bool PXSystem::isModified() const
{
    // The undo stack alone decides, so a change made without a command on it does not count as a
    // modification.
    return !m_undoStack->isClean();
}

bool PXSystem::load(const QString &path, const QString &rtosDirOverride)
{
    if (!PXSystemFile(this).read(path, rtosDirOverride))
        return false;
    reportLeftOut();
    // Set before the forced save below, which writes to this path.
    m_systemFilePath = path;
    // The folder read is on disk; one that replaced it is still to be saved.
    m_describedRtosDir = rtosDirOverride.isNull() ? rtosDirValue() : QString();
    const QStringList farOffNodes = m_topologyScene->loadMap(path + topologyMapSuffix);
    reportFarOffPlaces(farOffNodes, m_applicationScene->loadMap(path + applicationMapSuffix));
    // Forced, because on a clean undo stack saveSystem() would return without writing the replaced
    // folder. When the write fails, load() fails as well, before any source is scanned.
    if (!rtosDirOverride.isNull() && !saveSystem(true))
        return false;
    m_sourceWatcher->scanBodies();
    return true;
}

void PXSystem::reportLeftOut()
{
    if (m_leftOut.isEmpty())
        return;
    PXPrompt::instance()->warning(QStringLiteral("Korvel"),
                                  QStringLiteral("These parts of the system description could not be read and are left "
                                                 "out; saving the system removes them from its file:\n%1")
                                      .arg(m_leftOut.join(QLatin1Char('\n'))));
    // Emptied once shown, so that a later load reports only its own losses.
    m_leftOut.clear();
}

void PXSystem::reportFarOffPlaces(const QStringList &nodes, const QStringList &entities)
{
    QStringList lines;
    if (!nodes.isEmpty())
        lines << QStringLiteral("Topology diagram: ") + nodes.join(QStringLiteral(", "));
    if (!entities.isEmpty())
        lines << QStringLiteral("Application diagram: ") + entities.join(QStringLiteral(", "));
    if (lines.isEmpty())
        return;
    PXPrompt::instance()->warning(QStringLiteral("Korvel"),
                                  QStringLiteral("The saved places of these items lie too far out to be shown (beyond "
                                                 "%1 either way); they stand at default places now, which the next "
                                                 "save keeps:\n%2")
                                      .arg(QString::number(DiagramPositions::farLimit, 'f', 0), lines.join(QLatin1Char('\n'))));
}

void PXSystem::addNodeGroup(KDNodeGroup *nodeGroup, int place)
{
    if (m_nodeGroups.contains(nodeGroup))
        return;
    insertAtPlace(m_nodeGroups, place, nodeGroup);
    // The members get their new index keys before the signal goes out, so a listener can already
    // look them up by their full names.
    watchNodeGroup(nodeGroup);
    emit nodeGroupAdded(nodeGroup);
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
        // A link that joins two ports of this node turns up once for each port and is listed only
        // once.
        if (link && !found.contains(link))
            found.append(link);
    }
    return found;
}

void PXSystem::addLink(PXLink *link, int place)
{
    if (m_linkSet.contains(link))
        return;
    connect(link, &PXObject::updated, this, [this, link] { linkUpdate(link); });
    link->markPortsUsed();
    insertAtPlace(m_links, place, link);
    m_linkSet.insert(link);
    emit linkAdded(link);
}

int PXSystem::removeLink(PXLink *link)
{
    // Read before the list changes, since the caller can hand it to addLink() to restore the old
    // order.
    const int place = int(m_links.indexOf(link));
    emit linkRemoved(link);
    disconnect(link, &PXObject::updated, this, nullptr);
    link->releasePorts();
    m_links.removeAll(link);
    m_linkSet.remove(link);
    return place;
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

void PXSystem::addNode(PXNode *node, int place)
{
    if (m_nodeIndex.contains(node))
        return;
    connect(node, &PXObject::updated, this, [this, node] { nodeUpdate(node); });
    insertAtPlace(m_nodes, place, node);
    // The index stores the full name as it is now and does not follow it by itself; nodeUpdate()
    // and reindexNodes() have to rekey the node when the name changes.
    m_nodeIndex.insert(node, node->fullName());
    emit nodeAdded(node);
}

int PXSystem::removeNode(PXNode *node)
{
    if (!m_nodeIndex.contains(node))
        return -1;
    const int place = int(m_nodes.indexOf(node));
    emit nodeRemoved(node);
    disconnect(node, &PXObject::updated, this, nullptr);
    m_nodes.removeOne(node);
    m_nodeIndex.remove(node);
    node->releaseUniqueProperties();
    return place;
}

// Trades a pass over all entities in each entitiesOn() call for one pass here. The hash is a
// snapshot that adding, removing or changing an entity does not touch, so it suits a stretch of
// work in which the node values stay put. Passing false drops it, and lookups go by the live
// values again.
void PXSystem::setEntitiesIndexedByNode(bool indexed)
{
    if (!indexed) {
        m_entitiesBySavedNode.reset();
        return;
    }
    m_entitiesBySavedNode = std::make_unique<QHash<QString, QList<PXEntity *>>>();
    for (PXEntity *entity : qAsConst(m_entities))
        (*m_entitiesBySavedNode)[entity->value(QStringLiteral("node"))].append(entity);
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

QList<PXNode *> PXSystem::reindexNodes(KDNodeGroup *group)
{
    QList<PXNode *> renamed;
    // Members out of the model (a group coming back before its nodes) stay out of the index.
    for (PXNode *node : group->nodes()) {
        // The key still holds the old name, which is how a rename is noticed. Only nodes whose
        // name really changed are returned, so the caller announces no others.
        if (m_nodeIndex.contains(node) && m_nodeIndex.key(node) != node->fullName()) {
            m_nodeIndex.rekey(node, node->fullName());
            renamed.append(node);
        }
    }
    return renamed;
}

void PXSystem::announceEntitiesOn(PXNode *node)
{
    // Their node values follow the node's name: whatever shows them shows it anew.
    for (PXEntity *entity : entitiesOn(node->fullName()))
        entity->update();
}

void PXSystem::watchNodeGroup(KDNodeGroup *group)
{
    // Name changes of the group do not reach the index while it is not followed, so its members
    // are brought up to date once before the connection is made.
    reindexNodes(group);
    connect(group, &PXObject::updated, this, [this, group] { nodeGroupUpdate(group); });
}

void PXSystem::nodeGroupUpdate(KDNodeGroup *nodeGroup)
{
    // All members are rekeyed before the first signal, so listeners never meet a mix of old and
    // new names in the index.
    const QList<PXNode *> renamed = reindexNodes(nodeGroup);
    emit nodeGroupChanged(nodeGroup);
    // The members' full names hold the group's name.
    for (PXNode *node : renamed) {
        emit nodeChanged(node);
        announceEntitiesOn(node);
    }
}

int PXSystem::removeNodeGroup(KDNodeGroup *nodeGroup)
{
    const int place = int(m_nodeGroups.indexOf(nodeGroup));
    if (place < 0)
        return -1;
    emit nodeGroupRemoved(nodeGroup);
    disconnect(nodeGroup, &PXObject::updated, this, nullptr);
    m_nodeGroups.removeAll(nodeGroup);
    nodeGroup->releaseUniqueProperties();
    return place;
}

void PXSystem::addEntity(PXEntity *entity, const PXEntityPlace &place)
{
    if (m_entityIndex.contains(entity))
        return;
    // Leaving its group reset the value: it names the group again before anything sees it.
    if (m_memoryGroups.contains(place.memoryGroup))
        entity->setValue(QStringLiteral("memoryGroup"), place.memoryGroup);
    // Connected only after the value above is set, so that this change does not run entityUpdate()
    // on an entity that is not registered yet.
    connect(entity, &PXObject::updated, this, [this, entity] { entityUpdate(entity); });
    insertAtPlace(m_entities, place.index, entity);
    m_entityIndex.insert(entity, entity->value(QStringLiteral("name")));
    m_callTargetNames.insert(entity, entity->value(QStringLiteral("name")));
    m_tracking->registerEntity(entity);
    const QString group = entity->value(QStringLiteral("memoryGroup"));
    // Noted before the entity joins below: an update raised by joining then finds the value
    // already followed, and syncMembership() returns at once.
    m_followedMemoryGroups.insert(entity, group);
    // An entity that was member 2 of group g and still names g goes back to index 2, while one
    // that merely names an existing group joins with -1. A former member skips joinsByValue(), so
    // its membership returns even if the group's name would read as an ungrouped value.
    const bool wasMember = !place.memoryGroup.isEmpty() && group == place.memoryGroup;
    if (wasMember || joinsByValue(group))
        addGroupMember(group, entity->value(QStringLiteral("name")), wasMember ? place.memberIndex : -1);
    m_tracking->drawOutgoingInteractions(entity);
    m_tracking->drawIncomingInteractions(entity);
    emit entityAdded(entity);
}

PXEntityPlace PXSystem::removeEntity(PXEntity *entity)
{
    if (!m_entityIndex.contains(entity))
        return PXEntityPlace();
    const QString name = entity->value(QStringLiteral("name"));
    const QString group = entity->value(QStringLiteral("memoryGroup"));
    const int memberIndex = memberPosition(group, name);
    // Taken before the steps below reset the group value. Entity 4 of the list, being member 1 of
    // g, gives {4, g, 1}; one that is in no group gets a member index of -1 and no group name.
    const PXEntityPlace place{int(m_entities.indexOf(entity)), memberIndex >= 0 ? group : QString(), memberIndex};
    emit entityRemoved(entity);
    // Leaving the group changes the entity: an entity on its way out is no
    // longer followed, or its update would register it and draw its arrows again.
    disconnect(entity, &PXObject::updated, this, nullptr);
    m_tracking->unregisterEntity(entity);
    // removeGroupMember() looks the entity up by name, so this has to come before the entity
    // leaves the index.
    if (!group.isEmpty())
        removeGroupMember(group, name);
    if (m_interactionView)
        m_interactionView->clearInteractions(entity);
    m_entities.removeAll(entity);
    m_entityIndex.remove(entity);
    m_callTargetNames.remove(entity);
    m_followedMemoryGroups.remove(entity);
    entity->releaseUniqueProperties();
    return place;
}

void PXSystem::nodeUpdate(PXNode *node)
{
    // Compared before rekey() overwrites the old name, which is the only trace of the rename here.
    const bool renamed = m_nodeIndex.key(node) != node->fullName();
    m_nodeIndex.rekey(node, node->fullName());
    emit nodeChanged(node);
    if (renamed)
        announceEntitiesOn(node);
}

// Any change of an entity is handled as a full replacement: its registration and interactions are
// dropped and built anew from its present values. The index is rekeyed first because
// carryCallsOf() asks it who holds the new name. Membership is settled before the signal, so
// listeners see the entity in its final group.
void PXSystem::entityUpdate(PXEntity *entity)
{
    m_entityIndex.rekey(entity, entity->value(QStringLiteral("name")));
    // Before the arrows are drawn anew from the index that the edited sources fill.
    carryCallsOf(entity);
    m_tracking->unregisterEntity(entity);
    if (m_interactionView)
        m_interactionView->clearInteractions(entity);
    m_tracking->registerEntity(entity);
    m_tracking->drawOutgoingInteractions(entity);
    m_tracking->drawIncomingInteractions(entity);
    syncMembership(entity);
    emit entityChanged(entity);
}

// Moves the calls in the sources along with a renamed entity. The name they use is kept apart from
// the entity's own name, as the two can differ for a while. Say A is renamed to B, which another
// entity holds, and then to Bx: at B nothing moves and the calls stay with A, and at Bx they go
// straight from A to Bx.
void PXSystem::carryCallsOf(PXEntity *entity)
{
    const QString name = entity->value(QStringLiteral("name"));
    const QString calledAs = m_callTargetNames.value(entity, name);
    // A name that another entity holds, taken for a moment while a name is
    // typed, takes no calls: they wait for a name that reaches this entity.
    if (calledAs == name || m_entityIndex.find(name) != entity)
        return;
    // Calls of a name that another entity took since are that one's.
    if (!m_entityIndex.find(calledAs))
        carryCalls(entity, calledAs, name);
    // Noted even when no calls were carried, so that the next rename starts from this name and
    // leaves the other entity's calls alone.
    m_callTargetNames.insert(entity, name);
}

void PXSystem::carryCalls(PXEntity *entity, const QString &from, const QString &to)
{
    // A rename that no change records (none of the user's) is carried all the same.
    PXCallRenames unrecorded;
    PXCallRenames *record = PXCallRenames::current() ? PXCallRenames::current() : &unrecorded;
    const PXCallRenames::Direction direction = PXCallRenames::currentDirection();
    // Only the first forward rename of an entity within a record collects its call places; later
    // ones, and those in another direction, work from what the record holds.
    if (!record->holds(entity) && direction == PXCallRenames::Forward) {
        // The analyses have to match the texts before the places are collected, or the places
        // could belong to an earlier state of a source.
        m_sourceWatcher->settleAnalyses();
        record->keep(entity, m_tracking->interactionCallPlaces(from, entity->type()), from);
    }
    record->carry(entity, from, to, direction);
}

// Once added, the body belongs to the system, which deletes it in its destructor. After false it
// is still the caller's: it was null, or its name is taken.
bool PXSystem::addBody(PXBody *body)
{
    if (!body || m_bodies.contains(body->name()))
        return false;
    m_bodies.insert(body->name(), body);
    m_bodyNames.append(body->name());
    emit bodyAdded(body);
    return true;
}

void PXSystem::removeSourceFile(const QString &file)
{
    for (PXBody *body : qAsConst(m_bodies))
        body->removeSourceFile(file);
    // Its definitions report their removal as it goes.
    m_sourceWatcher->close(file);
}

bool PXSystem::addMemoryGroup(const QString &name)
{
    if (m_memoryGroups.contains(name))
        return false;
    m_memoryGroups.insert(name, new KDMemoryGroup(this, name));
    emit groupAdded(name);
    return true;
}

// Takes over a ready-made group, which removeMemoryGroup() or the destructor later deletes; after
// false it stays with the caller. Only the names of groups are compared here, whereas isNameUsed()
// covers entities too.
bool PXSystem::addMemoryGroup(KDMemoryGroup *group)
{
    if (m_memoryGroups.contains(group->name()))
        return false;
    m_memoryGroups.insert(group->name(), group);
    emit groupAdded(group->name());
    return true;
}

bool PXSystem::removeMemoryGroup(const QString &name)
{
    // Out of the map before the signal and the deletion, so whatever these set off no longer finds
    // the group. The pointer stays valid until the listeners are done.
    KDMemoryGroup *group = m_memoryGroups.take(name);
    if (!group)
        return false;
    emit groupRemoved(name);
    delete group;
    return true;
}

bool PXSystem::addGroupMember(const QString &groupName, const QString &entityName, int position)
{
    KDMemoryGroup *group = m_memoryGroups.value(groupName);
    PXEntity *member = entity(entityName);
    if (!group || !member)
        return false;
    // An entity already in the group counts as success, but it is not moved to the position and no
    // signal is sent.
    if (group->members().contains(member))
        return true;
    // Listed before its value is set: an update raised by the new value then finds the entity in
    // the group and does not add it a second time.
    insertAtPlace(group->members(), position, member);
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
    // Only leaving the list depends on membership. An entity that is not in it still gets its
    // ungrouped value, and the removal is still announced.
    if (group->members().contains(member)) {
        member->setValue(QStringLiteral("memoryGroup"), QLatin1String(""));
        group->members().removeAll(member);
    }
    member->setValue(QStringLiteral("memoryGroup"), member->ungroupedMemoryGroup());
    emit groupMemberRemoved(groupName, entityName);
    return true;
}

int PXSystem::memberPosition(const QString &groupName, const QString &entityName) const
{
    const KDMemoryGroup *group = m_memoryGroups.value(groupName);
    const PXEntity *member = entity(entityName);
    // Gives -1 for an unknown group, an unknown entity and an entity outside the group alike. The
    // cast only matches the list's element type; nothing is changed through it.
    return group && member ? int(group->members().indexOf(const_cast<PXEntity *>(member))) : -1;
}

bool PXSystem::returnToGroup(const QString &groupName, const QString &entityName, int position)
{
    PXEntity *member = entity(entityName);
    if (!member || !m_memoryGroups.contains(groupName))
        return false;
    // Out of the other group first: joining from there would append it.
    const QString current = member->value(QStringLiteral("memoryGroup"));
    if (current != groupName)
        removeGroupMember(current, entityName);
    return addGroupMember(groupName, entityName, position);
}

bool PXSystem::isNameUsed(const QString &name) const
{
    // Entities and memory groups share one set of names, so a name held by either is taken.
    return entity(name) || m_memoryGroups.contains(name);
}

bool PXSystem::isFreeMemoryGroupName(const QString &name) const
{
    return PXNameRules::memoryGroupRefusal(this, name).isEmpty();
}

bool PXSystem::joinsByValue(const QString &memoryGroup) const
{
    return !PXEntity::isUngroupedValue(memoryGroup) && m_memoryGroups.contains(memoryGroup);
}

// Makes the group lists follow a memoryGroup value that was set directly. When it changes from a
// to b, leaving a resets the value to an ungrouped one, and joining b then writes b back; this is
// why the wanted name is copied at the start.
void PXSystem::syncMembership(PXEntity *entity)
{
    const QString wanted = entity->value(QStringLiteral("memoryGroup"));
    const auto followed = m_followedMemoryGroups.find(entity);
    if (followed != m_followedMemoryGroups.end() && followed.value() == wanted)
        return;
    // Noted before the lists change, so that a nested update with the same value stops at the
    // check above and does not repeat the work.
    m_followedMemoryGroups.insert(entity, wanted);
    const QString name = entity->value(QStringLiteral("name"));
    // Iterating over a copy keeps the iterators valid when a nested update adds or removes groups.
    const QMap<QString, KDMemoryGroup *> groups = m_memoryGroups;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // A nested update may have removed the group since the copy was taken.
        if (it.key() != wanted && m_memoryGroups.value(it.key()) == it.value() && it.value()->members().contains(entity))
            removeGroupMember(it.key(), name);
    }
    if (joinsByValue(wanted) && !m_memoryGroups.value(wanted)->members().contains(entity))
        addGroupMember(wanted, name);
}

bool PXSystem::save(const QString &path)
{
    return writeSave(path, PXSystemSave::Options());
}

bool PXSystem::saveCopy(const QString &path, const QString &copiedFolder)
{
    PXSystemSave::Options options;
    // Documents with unsaved edits that no editor shows are handed over as well, as no page would
    // save them.
    options.sources = m_sourceWatcher->unshownModifiedDocuments();
    options.copiedFolder = copiedFolder;
    return writeSave(path, options);
}

bool PXSystem::writeSave(const QString &path, const PXSystemSave::Options &options)
{
    if (!PXSystemSave(this, path, options).write())
        return false;
    // Reached only after a successful write. A failed one leaves the noted folder and the undo
    // stack as they were, so the system still counts as modified.
    m_describedRtosDir = rtosDirValue();
    m_undoStack->setClean();
    return true;
}

QStringList PXSystem::filesOfSave(const QString &path) const
{
    // The suffixes follow the whole file name, as in load(): demo.sys goes with
    // demo.sys.topology.map and demo.sys.application.map.
    return {path, path + topologyMapSuffix, path + applicationMapSuffix, environmentPath()};
}

bool PXSystem::saveSystem(bool force)
{
    if (!force && m_undoStack->isClean())
        return true;
    // With the sources that a rename edited without a page to show them.
    PXSystemSave::Options options;
    options.sources = m_sourceWatcher->unshownModifiedDocuments();
    if (!writeSave(m_systemFilePath, options))
        return false;
    // This deletes trash files that no command holds, so it must wait until the write has
    // succeeded: the description on disk may still have their nodes until then.
    PXSourceTrash(this).keepHeld(m_undoStack);
    return true;
}

QString PXSystem::environmentPath() const
{
    return projectDirectory() + QStringLiteral("/environment.mk");
}

bool PXSystem::writeEnvironment()
{
    return PXSystemFile(this).writeEnvironment();
}

void PXSystem::removeEntityFromGroup(const QString &entityName)
{
    const PXEntity *member = entity(entityName);
    if (!member)
        return;
    // push() carries out the command at once and takes ownership of it, so the member leaves its
    // group here and the user can undo it.
    m_undoStack->push(new MemoryGroupRemoveMember(this, member->value(QStringLiteral("memoryGroup")), entityName));
}

bool PXSystem::insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object)
{
    return m_tracking->insertInteraction(subject, interaction, object);
}

int PXSystem::interactionCount(const QString &calledName) const
{
    return m_tracking->interactionCount(calledName);
}

FlowDocument *PXSystem::watchSourceFile(const QString &path, const QString &bodyName)
{
    // watch() ignores the filling for a file already watched, and scanBodies() leaves texts held
    // back, so the text is filled explicitly afterwards.
    FlowDocument *document = m_sourceWatcher->watch(path, bodyName);
    if (document)
        document->fillText();
    return document;
}

FlowDocument *PXSystem::watchSourceFileToShow(const QString &path, const QString &bodyName)
{
    // The filling applies only if this call makes the document; one already watched is returned as
    // it is.
    return m_sourceWatcher->watch(path, bodyName, FlowDocument::FillWhenShown);
}

void PXSystem::functionAdded(FlowDocument *document, const FunctionDefinitionInfo &function)
{
    m_tracking->functionAdded(document, function);
}

void PXSystem::functionRemoved(FlowDocument *document, const QString &name)
{
    m_tracking->functionRemoved(document, name);
}

void PXSystem::showBody(const QString &name)
{
    const PXBody *shown = body(name);
    if (!shown) {
        PXLog::warning(QStringLiteral("The Entry-Point does not exist"));
        return;
    }
    // Without a workbench nothing can show the files, so the call ends quietly, unlike the case of
    // an unknown body, which is logged.
    PXWorkbench *workbench = PXWorkbench::instance();
    if (!workbench)
        return;
    for (const QString &file : shown->sourceFiles())
        workbench->openFile(projectDirectory() + QLatin1Char('/') + file, true, QString());
}
