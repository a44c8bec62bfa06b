#pragma once

#include "project/scenes/DiagramLink.h"
#include "project/scenes/DiagramNode.h"
#include "project/scenes/DiagramScene.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QUndoStack>

#include <cmath>

// The pairs of node items of the scene whose bounding rectangles meet, as
// "i/j" by their places in the list of items.
inline QStringList overlappingNodes(const QGraphicsScene *scene)
{
    QList<QRectF> shapes;
    for (const QGraphicsItem *item : scene->items()) {
        if (item->type() == DiagramNode::Type)
            shapes << item->sceneBoundingRect();
    }
    QStringList pairs;
    for (int i = 0; i < shapes.size(); ++i) {
        for (int j = i + 1; j < shapes.size(); ++j) {
            if (shapes.at(i).intersects(shapes.at(j)))
                pairs << QStringLiteral("%1/%2").arg(i).arg(j);
        }
    }
    return pairs;
}

// A round node of radius 10 for the diagram bases.
class RoundNode : public DiagramNode
{
public:
    QPointF outlinePoint(const QPointF &towards) const override
    {
        const qreal distance = std::hypot(towards.x(), towards.y());
        return distance == 0 ? QPointF() : towards * (10 / distance);
    }
    QRectF boundingRect() const override { return QRectF(-10, -10, 20, 20); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->drawEllipse(boundingRect());
    }
};

// A diagram scene that records what the base asks of its diagram.
class RecordingScene : public DiagramScene
{
public:
    QUndoStack stack;
    QStringList calls;

    RecordingScene()
        : DiagramScene(nullptr)
    {
    }

    RoundNode *addNode(const QPointF &pos)
    {
        auto *node = new RoundNode;
        node->setPos(pos);
        addItem(node);
        return node;
    }
    DiagramLink *addLink(DiagramNode *source, DiagramNode *target)
    {
        auto *link = new DiagramLink;
        link->setSource(source);
        link->setTarget(target);
        source->addLink(link);
        target->addLink(link);
        addItem(link);
        link->updatePosition();
        return link;
    }

    QUndoStack *undoStack() override { return &stack; }
    void nodeClicked(DiagramNode *node, const QPoint &) override { calls << "nodeClicked " + name(node); }
    void nodeContextMenu(DiagramNode *node, QGraphicsSceneMouseEvent *) override
    {
        calls << "nodeContextMenu " + name(node);
    }
    void linkClicked(DiagramLink *, const QPoint &) override { calls << "linkClicked"; }
    void nothingClicked() override { calls << "nothingClicked"; }
    void insertNodeAt(const QPointF &scenePos, const QPoint &) override
    {
        calls << QStringLiteral("insertNodeAt %1,%2").arg(scenePos.x()).arg(scenePos.y());
    }
    void insertLinkBetween(DiagramNode *source, DiagramNode *target, const QPoint &) override
    {
        calls << "insertLinkBetween " + name(source) + " " + name(target);
    }

private:
    static QString name(const QGraphicsItem *item) { return item->data(0).toString(); }
};

// Sends a mouse event with its buttons to the view's viewport, at a point of the scene.
inline void sendMouse(QGraphicsView *view, QEvent::Type type, const QPointF &scenePos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint pos = view->mapFromScene(scenePos);
    QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(view->viewport(), &event);
}

// A press, moves in steps and a release with the one button.
inline void dragWith(QGraphicsView *view, Qt::MouseButton button, const QPointF &from, const QPointF &to, int steps = 4)
{
    sendMouse(view, QEvent::MouseButtonPress, from, button, button);
    for (int i = 1; i <= steps; ++i)
        sendMouse(view, QEvent::MouseMove, from + (to - from) * (qreal(i) / steps), Qt::NoButton, button);
    sendMouse(view, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

inline void click(QGraphicsView *view, Qt::MouseButton button, const QPointF &at)
{
    sendMouse(view, QEvent::MouseButtonPress, at, button, button);
    sendMouse(view, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// A view of the scene at scale 1 whose scene coordinates equal the viewport's.
inline void showUnscaled(QGraphicsView *view, QGraphicsScene *scene)
{
    view->setScene(scene);
    view->setSceneRect(0, 0, 800, 600);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->resize(800, 600);
    view->show();
}

// The number of pixels of the image that are not fully transparent.
inline int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) != 0;
    }
    return count;
}
