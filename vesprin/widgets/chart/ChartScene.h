#pragma once

#include "widgets/chart/ChartFrame.h"
#include "widgets/view/NodeViewState.h"

#include <QHash>
#include <QRect>
#include <QString>

class Node;
class Tracer;
class ViewItem;
class ViewNode;
class PacketArrowCache;
class ViewRoot;
struct ChartIcons;
struct ChartLook;

// Everything one paint of the event chart reads: the frame, the rows, the look and the
// pictures.
struct ChartScene {
    ChartFrame frame;
    ViewRoot* root = nullptr;
    const Tracer* tracer = nullptr;
    const ChartLook* look = nullptr;
    const ChartIcons* icons = nullptr;
    PacketArrowCache* arrowCache = nullptr;
    QHash<QString, NodeViewState>* nodeStates = nullptr;
    QString projectText;
    bool verticalLines = true;
    qint64 axisEnd = 0;
    QSize canvas;
    int chartWidth = 0;

    // The rectangle of an item's rows in painted coordinates: the whole axis for the root,
    // the nodes and the groups, the node's span for a task or hub; the canvas for none.
    QRect itemRect(const ViewItem* item) const;
    // The node of a node, group, task or hub row.
    static ViewNode* viewNodeOf(const ViewItem* item);
    // The node's state, created with zeros when the view has none.
    NodeViewState& stateOf(const Node& node) const;
    int bottom(const ViewItem& item) const { return frame.top(item) + frame.rowHeight; }
};
