#pragma once

#include "model/TracerItem.h"

#include <QColor>
#include <QString>
#include <QWeakPointer>
#include <QVector>
#include <QWidget>

class Node;
class NodeViewWindow;
class Tracer;

// The share of run time each task of one node took: one row per task with its name, a
// bar of its colour and the percentage. It shows the node chosen last in the item tree
// or in a node view, and nothing once that node is destroyed: it repaints as its
// project lets the node go.
class TaskStatChart : public QWidget
{
    Q_OBJECT
public:
    // One drawn row.
    struct Row {
        int top = 0;
        int barLength = 0;
        QColor color;
        QString label;
        QString percent;
    };

    explicit TaskStatChart(Tracer& tracer, QWidget* parent = nullptr);

    Node* shownNode() const { return node.toStrongRef().data(); }
    // The rows for a chart of this width; tasks of 0 % take none.
    QVector<Row> rows(int width) const;

public slots:
    void on_curTracerItem_Changed(TracerItem* tracerItem, TracerItem::TracerItemCategory category, int data1,
                                  int data2);
    void on_curNode_Changed(Node* node, NodeViewWindow* view);
    void on_nodeWasRemoved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Guarded rather than told of the node's removal: a view may hand the chart a node
    // while the node's removal is being announced, after the chart heard of it.
    QWeakPointer<Node> node;
    QMetaObject::Connection removals; // from the shown node's project
};
