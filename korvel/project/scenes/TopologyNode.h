#pragma once

#include "project/PXNode.h"
#include "project/scenes/DiagramNode.h"
#include "project/scenes/NodePicture.h"

#include <QPointer>
#include <QRectF>

class BuildSettingEntries;
class QMenu;

// The item of one node of the topology diagram (a top-level node or a member of
// a node group): the picture of the node's platform with the node's full name
// below its centre, and the node's context menu of build settings, Delete, Help
// and Node Configuration. Its position is the centre of the picture.
class TopologyNode : public DiagramNode
{
    Q_OBJECT
public:
    TopologyNode();
    ~TopologyNode() override;

    QPointF outlinePoint(const QPointF &towards) const override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Binds the item to its node, once, before it enters a scene: the picture of
    // the node's platform, and the node's record of its item, which the item
    // clears again when it goes.
    void setNode(PXNode *node);
    PXNode *node() const { return m_node; }
    // Measures the label again after the node changed.
    void updateLabelRect();
    QMenu *menu() const { return m_menu; }
    QRectF labelRect() const { return m_labelRect; }
    QRectF pictureRect() const { return m_picture.rect(); }

    // Below this scale of the painter the label is drawn as a bar: it could not be read.
    static constexpr qreal detailScale = 0.4;

private slots:
    void addFile();
    void addLib();
    void addQelLib();
    void addLibraryPath();
    void addProjectRelativeLibraryPath();
    void addIncludePath();
    void addProjectRelativeIncludePath();
    void addCFlag();
    void configureNode();
    void deleteNode();
    void showHelp();

private:
    BuildSettingEntries entries() const;
    void paintLabel(QPainter *painter, const QStyleOptionGraphicsItem *option);
    void paintSimply(QPainter *painter, bool selected);

    QPointer<PXNode> m_node;
    // The label as last painted, so that a repaint after a change covers the old label too.
    QRectF m_paintedLabelRect;
    QRectF m_labelRect;
    NodePicture m_picture;
    QMenu *m_menu;
};
