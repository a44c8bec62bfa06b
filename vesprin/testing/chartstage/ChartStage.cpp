/*
 * Sets up a chart over given nodes without a window, filling the view's rows and the per-file
 * states first because the chart is handed pointers to both.
 */
#include "chartstage/ChartStage.h"

#include "model/Node.h"
#include "widgets/view/ViewNode.h"

ChartStage::ChartStage(ViewerPrompt& prompt)
    : root(prompt)
{
}

EventChart& ChartStage::chartOver(Tracer& tracer, const QList<Node*>& nodes, const QString& projectText)
{
    for (Node* node : nodes) {
        root.addNode(node);
        NodeViewState entered = NodeViewState::entering(node);
        entered.lastListRow = node->eventCount();
        nodeStates.insert(node->fileName, entered);
    }
    // The list must not be empty.
    root.setCurrentNode(nodes.first());
    chart.reset(new EventChart(tracer, &root, &nodeStates, projectText));
    return *chart;
}

ViewNode& ChartStage::viewNode(int row) const
{
    return *static_cast<ViewNode*>(root.child(row));
}

NodeViewState& ChartStage::state(const Node* node)
{
    // An unknown file name gets a new default state inserted.
    return nodeStates[node->fileName];
}
