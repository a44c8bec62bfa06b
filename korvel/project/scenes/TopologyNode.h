#pragma once

#include "project/scenes/DiagramNode.h"

#include <QPixmap>
#include <QRectF>
#include <QTransform>

#include <memory>

class BuildSettingEntries;
class PXNode;
class QMenu;
class QSvgRenderer;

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
    // the node's platform, and the node's record of its item.
    void setNode(PXNode *node);
    PXNode *node() const { return m_node; }
    // Measures the label again after the node changed.
    void updateLabelRect();
    QMenu *menu() const { return m_menu; }
    QRectF labelRect() const { return m_labelRect; }
    QRectF pictureRect() const { return m_pictureRect; }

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
    void paintPicture(QPainter *painter, bool selected);
    // The picture at the scale, from the process's pixmap cache, which shares it
    // among the items of one type; rendered there when it is missing.
    QPixmap cachedPicture(const QTransform &linear, bool selected) const;
    void paintSimply(QPainter *painter, bool selected);

    PXNode *m_node = nullptr;
    // The label as last painted, so that a repaint after a change covers the old label too.
    QRectF m_paintedLabelRect;
    QRectF m_labelRect;
    QRectF m_pictureRect;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QPixmap m_picture;
    QTransform m_pictureTransform;
    bool m_pictureSelected = false;
    QMenu *m_menu;
};
