#pragma once

#include "project/scenes/DiagramScene.h"

class KDNodeGroup;
class PXLink;
class PXNode;
class PXObject;
class PXSystem;
class TopologyLink;
class TopologyNode;

// The diagram of the nodes, the member nodes of node groups and the net links of
// one system. It turns clicks and drags into model edits: it inserts a node of a
// platform, a node group of a type or a link through their creation dialogs,
// deletes the selection, reports the object picked and selects the item of an
// object picked elsewhere. Insertions and deletions are undo commands on the
// system's stack; parallel links between two nodes fan out.
class TopologyScene : public DiagramScene
{
    Q_OBJECT
public:
    explicit TopologyScene(PXSystem *system);

    // Also remembers the mode to choose the type of the next drawn link.
    void setMode(int mode) override;
    void contextHelp();

    // Makes the item of every node, placed as the position file says, and the
    // items of every link; then fits the scene rectangle to them. Gives the names
    // of the nodes whose places were too far out and that took a default place.
    QStringList loadMap(const QString &path);
    // The position file's text: the position of every node item.
    QByteArray mapText() const;
    // Writes the position file; false when it could not be replaced (the user
    // has been told).
    bool saveMap(const QString &path) const;

    // Makes the item of a link between the items of its end nodes, bound to it,
    // not yet in the scene.
    TopologyLink *createLinkItem(PXLink *link) const;
    // Makes and adds the items of every link of the system that has none, then
    // spreads every set of parallel links.
    void addLinkItems();
    // Gives every link between the two nodes its curve offset.
    void spreadLinks(PXNode *a, PXNode *b);
    void spreadLinks(TopologyLink *item);

    QUndoStack *undoStack() override;
    void nodeClicked(DiagramNode *node, const QPoint &screenPos) override;
    void nodeContextMenu(DiagramNode *node, QGraphicsSceneMouseEvent *event) override;
    void linkClicked(DiagramLink *link, const QPoint &screenPos) override;
    void nothingClicked() override;
    void insertNodeAt(const QPointF &scenePos, const QPoint &screenPos) override;
    void insertLinkBetween(DiagramNode *source, DiagramNode *target, const QPoint &screenPos) override;

    PXSystem *system() const { return m_system; }

public slots:
    void deleteSelected();
    void selectObject(PXObject *object);
    // Puts the scene into insertion of a node of the platform, or of a node group of the type.
    void setPlatformMode(const QString &platform);
    void setMetaNodeGroupMode(const QString &type);

signals:
    // The model object the user picked in the diagram; null for empty ground.
    void objectSelected(PXObject *object);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private slots:
    void updateNode(PXNode *node);
    void updateLink(PXLink *link);

private:
    void insertNodeFromPlatform(const QPointF &scenePos);
    void insertNodeGroup(const QPointF &scenePos);
    // Pushes the commands that put the group's members and internal links into the diagram.
    void insertGroupItems(KDNodeGroup *group, QPointF pos);
    // Gives a new node or group its source folder and file, its include folder and paths.
    void createSources(class KDAbstractNode *element, const QString &folderName, const QString &includeFolder,
                       const class PXPlatform *definition);
    void pushInsertLink(PXLink *link);
    // The offsets of a set of links between two nodes, in the system's link order.
    static void spreadParallelLinks(const QList<PXLink *> &links);

    int m_linkMode = Selection;
    PXSystem *m_system;
    QString m_platformName;
    QString m_nodeGroupType;
};
