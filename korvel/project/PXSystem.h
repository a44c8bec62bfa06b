#pragma once

#include "project/PXEntityPlace.h"
#include "project/PXKnownFiles.h"
#include "project/PXMetamodelOwner.h"
#include "project/PXNameIndex.h"
#include "project/PXObject.h"
#include "project/PXProperty.h"
#include "project/PXSystemSave.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class KDAbstractNode;
class KDMemoryGroup;
class PXBodies;
class KDNodeGroup;
class PXBody;
class PXHelpCollection;
class PXInteractionView;
class PXSourceWatcher;
struct FunctionDefinitionInfo;
struct PXMetaInteraction;
class PXEntity;
class PXLink;
class PXLinkPort;
class PXNode;
class PXProject;
class PXSystemMetamodel;
class PXXmlLayout;
class QHelpEngineCore;
class QUndoStack;
class ApplicationScene;
class FlowDocument;
class TopologyScene;

// The in-memory root of one system description: the registry of its nodes, node
// groups, links, entities, bodies and memory groups with their change signals,
// its RTOS folder and version, the meta-model of that folder, the one undo stack
// of the model and the two diagram scenes. Its document is read and written by
// PXSystemFile, its source files watched by PXSourceWatcher.
class PXSystem : public PXObject, public PXMetamodelOwner
{
    Q_OBJECT
public:
    // The nodes of the system by full name, the candidates of node references.
    class NodeReferenceProvider : public PXAbstractReferenceProvider
    {
    public:
        explicit NodeReferenceProvider(PXSystem *system) : m_system(system) {}
        QStringList names() override;
        QObject *lookup(const QString &name) override;
        QString displayName(QObject *candidate) override;

    private:
        PXSystem *m_system;
    };

    explicit PXSystem(QObject *parent);
    ~PXSystem() override;

    QSet<QString> *uniqueValues(const QString &attribute) override;

    // Reads the document at path; a non-null override replaces its rtosDir and is
    // written back at once.
    bool load(const QString &path, const QString &rtosDirOverride = QString());
    // Writes the document, its two position files and, when the project has
    // none or the RTOS folder changes, environment.mk to path, all or none of
    // them (PXSystemSave); false
    // when they cannot be written (reported), or when files that were changed
    // outside since the system read or wrote them are not to be overwritten
    // (asked).
    bool save(const QString &path);
    // Save As: saves to path in the project's new folder, a copy of
    // copiedFolder, with the sources that the model edited and no page shows
    // written to their copies there.
    bool saveCopy(const QString &path, const QString &copiedFolder);
    // Saves to the document's own path when there are changes or when forced,
    // the modified sources that no editor shows with it, and then empties the
    // trash folder of the files that no undo command holds.
    bool saveSystem(bool force);
    // Writes environment.mk when the project folder has none.
    bool writeEnvironment();
    // Whether the system names another RTOS folder than its description on disk
    // (a folder chosen when it failed to load, or in the project settings, and
    // not yet saved): its save writes environment.mk anew for that folder.
    bool changesRtosDir() const { return rtosDirValue() != m_describedRtosDir; }
    // The path of environment.mk, in the project folder.
    QString environmentPath() const;

    bool isModified() const;

    const QList<PXNode *> &nodes() const { return m_nodes; }
    const QList<PXEntity *> &entities() const { return m_entities; }
    const QList<PXLink *> &links() const { return m_links; }
    const QList<KDNodeGroup *> &nodeGroups() const { return m_nodeGroups; }
    bool hasNode(const PXNode *node) const { return m_nodeIndex.contains(const_cast<PXNode *>(node)); }
    bool hasLink(const PXLink *link) const { return m_linkSet.contains(link); }
    // The first link with the port at either end, or null.
    PXLink *linkAtPort(const PXLinkPort *port) const;
    // The links at the node's ports, each once, in the order of its ports.
    QList<PXLink *> linksAt(const PXNode *node) const;
    // The add operations append the object, or put it at the place that its
    // removal gave; the remove operations give the place the object had. (The
    // one-argument forms are for the description's reader, which takes them by
    // address.)
    void addLink(PXLink *link, int place = -1);
    void addNodeGroup(KDNodeGroup *nodeGroup) { addNodeGroup(nodeGroup, -1); }
    void addNodeGroup(KDNodeGroup *nodeGroup, int place);
    // Takes the group out of the model; its member nodes and internal links stay.
    int removeNodeGroup(KDNodeGroup *nodeGroup);
    int removeLink(PXLink *link);
    // The first node whose full name is the text, or null.
    PXNode *node(const QString &fullName) const;
    // The first entity whose name is the text, or null.
    PXEntity *entity(const QString &name) const;
    void addNode(PXNode *node) { addNode(node, -1); }
    void addNode(PXNode *node, int place);
    // Appends the entity, joining the group its memoryGroup value names; with
    // the place it had when it was removed, it goes back there instead.
    void addEntity(PXEntity *entity, const PXEntityPlace &place = PXEntityPlace());
    // Take the object out of the model (the caller keeps it, for undo) and give
    // its unique values back; adding it again registers them anew.
    int removeNode(PXNode *node);
    // The entities that run on the node of that full name, in model order.
    QList<PXEntity *> entitiesOn(const QString &nodeFullName) const;
    // Takes the entity out of its memory group too, and tells where it stood.
    PXEntityPlace removeEntity(PXEntity *entity);
    // While a save runs, entitiesOn answers from an index of the entities by the
    // full name of their node instead of looking at every entity.
    void setEntitiesIndexedByNode(bool indexed);
    bool hasBody(const QString &name) const { return m_bodies.contains(name); }
    PXBody *body(const QString &name) const { return m_bodies.value(name); }
    bool addBody(PXBody *body);
    const QHash<QString, PXBody *> &bodies() const { return m_bodies; }
    // The names of the bodies in the order they were added (read, for a loaded system).
    const QStringList &bodyNames() const { return m_bodyNames; }
    const QMap<QString, KDMemoryGroup *> &memoryGroups() const { return m_memoryGroups; }
    // Takes the file out of every body and closes the document watched under that name.
    void removeSourceFile(const QString &file);
    KDMemoryGroup *memoryGroup(const QString &name) const { return m_memoryGroups.value(name); }
    bool addMemoryGroup(const QString &name);
    // Takes a group read from the document; false when one of its name is there.
    bool addMemoryGroup(KDMemoryGroup *group);
    bool removeMemoryGroup(const QString &name);
    // Appends the entity to the group's members, or puts it at the position given.
    bool addGroupMember(const QString &groupName, const QString &entityName, int position = -1);
    // The entity's position among the group's members; -1 when it is none of them.
    int memberPosition(const QString &groupName, const QString &entityName) const;
    bool removeGroupMember(const QString &groupName, const QString &entityName);
    // Takes the entity out of the group it is in and puts it into the named one
    // at the position, where it stood before (undo); false when no such group or
    // entity exists, the entity then being in no group.
    bool returnToGroup(const QString &groupName, const QString &entityName, int position);
    bool isNameUsed(const QString &name) const;
    // Whether a new memory group may take the name: one that no entity or group
    // has, and not a value that shows an entity in no group.
    bool isFreeMemoryGroupName(const QString &name) const;
    void incrementAdaNodes() { ++m_adaNodes; }
    void decrementAdaNodes() { --m_adaNodes; }
    bool hasAdaNodes() const { return m_adaNodes != 0; }
    QUndoStack *undoStack() const { return m_undoStack; }
    TopologyScene *topologyScene() const { return m_topologyScene; }
    ApplicationScene *applicationScene() const { return m_applicationScene; }
    PXSystemMetamodel *metamodel() const { return m_metamodel; }
    QString systemFilePath() const { return m_systemFilePath; }
    // The system description and its position files as last read or written.
    PXKnownFiles *knownFiles() { return &m_knownFiles; }
    // The files that a save to path writes: the document, its two position
    // files and, when absent, environment.mk.
    QStringList filesOfSave(const QString &path) const;
    // The text of the document as last read or written, whose form a save keeps;
    // null while there is none.
    const PXXmlLayout *documentLayout() const { return m_documentLayout.get(); }
    void setDocumentLayout(std::unique_ptr<PXXmlLayout> layout);
    PXHelpCollection *helpCollection() const { return m_helpCollection.get(); }
    QHelpEngineCore *helpEngine() const;
    PXProject *project() const;

    QString rtosDirValue() const override;
    QString projectDirectory() const override;
    PXAbstractReferenceProvider *nodeReferenceProvider() override { return &m_nodeReferenceProvider; }
    // The RTOS folder as a path usable from here: a relative one is taken
    // relative to the project folder.
    QString resolvedRtosDir() const;

    // What the bodies' code calls: the interaction arrows and the insertion of
    // calls. The call is an edit of the source alone; false when none was
    // written (the user has been told why).
    bool insertInteraction(PXEntity *subject, const PXMetaInteraction *interaction, PXEntity *object);
    // The parsed document of the file at path, made on the first call for a
    // file that exists and shared by every path that names the same file; it
    // reports the functions of its file to the body it was first watched for,
    // and holds the file's text. Null when the file does not exist.
    FlowDocument *watchSourceFile(const QString &path, const QString &bodyName);
    // The same for an editor that shows the document at once: a document made
    // now holds its text back until the editor takes it.
    FlowDocument *watchSourceFileToShow(const QString &path, const QString &bodyName);
    // After a failed load: whether the RTOS folder is what failed (none named,
    // refused, its meta-model unreadable, or a node or node-group type it does
    // not define), which another folder may mend.
    bool rtosDirMayMend() const { return m_rtosDirMayMend; }
    void noteRtosDirMayMend() { m_rtosDirMayMend = true; }
    // Notes a part of the document that a load could not read and leaves out;
    // the load tells the user about all of them before anything is saved.
    void noteLeftOut(const QString &description) { m_leftOut.append(description); }
    // How many (body, call) pairs of the bodies' code call the entity of that name.
    int interactionCount(const QString &calledName) const;
    void emitBodyAddedSourceFile(PXBody *body, const QString &file) { emit bodyAddedSourceFile(body, file); }
    void emitBodyRemovedSourceFile(PXBody *body, const QString &file) { emit bodyRemovedSourceFile(body, file); }
    // Where interaction arrows are drawn: the application scene unless another view
    // is set (not owned); null for none.
    PXInteractionView *interactionView() const { return m_interactionView; }
    void setInteractionView(PXInteractionView *view) { m_interactionView = view; }

public slots:
    // What the document's parse found or lost, for the body it was watched for.
    void functionAdded(FlowDocument *document, const FunctionDefinitionInfo &function);
    void functionRemoved(FlowDocument *document, const QString &name);
    void showBody(const QString &name);
    void removeEntityFromGroup(const QString &entityName);

signals:
    void nodeAdded(PXNode *o);
    void nodeRemoved(PXNode *o);
    void nodeChanged(PXNode *o);
    void nodeGroupAdded(KDNodeGroup *nodeGroup);
    void nodeGroupRemoved(KDNodeGroup *nodeGroup);
    void nodeGroupChanged(KDNodeGroup *nodeGroup);
    void entityAdded(PXEntity *e);
    void entityRemoved(PXEntity *e);
    void linkAdded(PXLink *o);
    void bodyAdded(PXBody *body);
    void bodyAddedSourceFile(PXBody *body, QString fileName);
    void bodyRemoved(PXBody *body);
    void bodyChanged(PXBody *body);
    void bodyRemovedSourceFile(PXBody *body, QString fileName);
    void functionAddedToBody(PXBody *body, QString file);
    void functionRemovedFromBody(PXBody *body, QString file);
    void groupChanged(QString name);
    void groupAdded(QString name);
    void groupRemoved(QString name);
    void groupMemberAdded(QString groupName, QString entityName);
    void groupMemberRemoved(QString groupName, QString entityName);
    void linkRemoved(PXLink *o);
    void linkChanged(PXLink *o);
    void entityChanged(PXEntity *e);
    void fileAdded(KDAbstractNode *n, QString f);
    void fileRemoved(KDAbstractNode *n, QString f);
    void libAdded(KDAbstractNode *n, QString f);
    void libRemoved(KDAbstractNode *n, QString f);
    void qelLibAdded(KDAbstractNode *n, QString f);
    void qelLibRemoved(KDAbstractNode *n, QString f);
    void libraryPathAdded(KDAbstractNode *n, QString f);
    void libraryPathRemoved(KDAbstractNode *n, QString f);
    void includePathAdded(KDAbstractNode *n, QString f);
    void includePathRemoved(KDAbstractNode *n, QString f);
    void cFlagAdded(KDAbstractNode *n, QString f);
    void cFlagRemoved(KDAbstractNode *n, QString f);
    void ldFlagAdded(KDAbstractNode *n, QString f);
    void ldFlagRemoved(KDAbstractNode *n, QString f);

private:
    // Each object's updates reach the system through a functor that names it:
    // sender() would cost a scan of all the system's connections.
    void nodeUpdate(PXNode *node);
    void nodeGroupUpdate(KDNodeGroup *nodeGroup);
    void entityUpdate(PXEntity *entity);
    // A renamed entity takes along the interaction calls of the bodies' code
    // that name it, in every watched source; the change that renamed it keeps
    // their places (PXCallRenames), so that its undo and redo rewrite exactly those.
    void carryCallsOf(PXEntity *entity);
    void carryCalls(PXEntity *entity, const QString &from, const QString &to);
    void linkUpdate(PXLink *link);
    // Brings the group member lists in line with the entity's memoryGroup value,
    // when that changed: any other edit leaves the entity's membership alone.
    void syncMembership(PXEntity *entity);
    // Whether an entity with this memoryGroup value joins a group by it: the
    // value names one, and is not a value that shows an entity in no group.
    bool joinsByValue(const QString &memoryGroup) const;
    // Indexes the group's nodes under their full names, which hold the group's
    // name; gives the nodes whose full names changed.
    QList<PXNode *> reindexNodes(KDNodeGroup *group);
    // Lets the entities on a renamed node announce the change of their node value.
    void announceEntitiesOn(PXNode *node);
    void watchNodeGroup(KDNodeGroup *group);
    void reportLeftOut();
    // Writes the system to path with the sources as one save (PXSystemSave);
    // once written, the system is as saved.
    bool writeSave(const QString &path, const PXSystemSave::Options &options);
    // One message naming the nodes and entities whose diagram places were too far
    // out to be used.
    static void reportFarOffPlaces(const QStringList &nodes, const QStringList &entities);

    QUndoStack *m_undoStack;
    TopologyScene *m_topologyScene;
    ApplicationScene *m_applicationScene;
    PXSystemMetamodel *m_metamodel;
    NodeReferenceProvider m_nodeReferenceProvider{this};
    QList<PXNode *> m_nodes;
    QList<PXEntity *> m_entities;
    QList<PXLink *> m_links;
    // The same links, to tell in constant time whether the system holds one.
    QSet<const PXLink *> m_linkSet;
    QList<KDNodeGroup *> m_nodeGroups;
    PXNameIndex<PXNode> m_nodeIndex;
    PXNameIndex<PXEntity> m_entityIndex;
    // The name that the calls of each entity's interactions give it.
    QHash<PXEntity *, QString> m_callTargetNames;
    // The memoryGroup value of each entity that its membership last followed.
    QHash<PXEntity *, QString> m_followedMemoryGroups;
    // While a save runs: the entities by the full name of their node.
    std::unique_ptr<QHash<QString, QList<PXEntity *>>> m_entitiesBySavedNode;
    QHash<QString, PXBody *> m_bodies;
    QStringList m_bodyNames;
    QStringList m_leftOut;
    QMap<QString, KDMemoryGroup *> m_memoryGroups;
    int m_adaNodes = 0;
    bool m_rtosDirMayMend = false;
    QString m_systemFilePath;
    // The RTOS folder that the description on disk names, as last read or
    // written; null when a folder other than the one read replaced it.
    QString m_describedRtosDir;
    std::unique_ptr<PXHelpCollection> m_helpCollection;
    std::unique_ptr<PXBodies> m_tracking;
    PXInteractionView *m_interactionView = nullptr;
    std::unique_ptr<PXSourceWatcher> m_sourceWatcher;
    std::unique_ptr<PXXmlLayout> m_documentLayout;
    PXKnownFiles m_knownFiles;
};
