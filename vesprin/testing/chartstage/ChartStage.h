#pragma once

#include "widgets/chart/EventChart.h"
#include "widgets/view/NodeViewState.h"
#include "widgets/view/ViewRoot.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class Node;
class Tracer;
class ViewNode;
class ViewerPrompt;

// The chart half of a node view without its window: the view's rows and node states over
// some nodes, and an event chart that reads them as the node view's chart does.
class ChartStage
{
public:
    explicit ChartStage(ViewerPrompt& prompt);

    // Adds the nodes to the view, the first one current, each with the state a node gets
    // as it enters a view and a list that shows all its events; then creates the chart
    // over them (neither shown nor laid out yet).
    EventChart& chartOver(Tracer& tracer, const QList<Node*>& nodes, const QString& projectText);

    ViewNode& viewNode(int row) const;
    NodeViewState& state(const Node* node);

    ViewRoot root;
    QHash<QString, NodeViewState> nodeStates;
    std::unique_ptr<EventChart> chart;
};
