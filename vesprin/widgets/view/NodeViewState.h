#pragma once

#include <QSharedPointer>

class EventListModel;
class Node;

// What a node view keeps per node, shared with its chart: the rows its event list shows,
// the events the chart painted last, and the selected events (-1 for none).
struct NodeViewState {
    int firstListRow = 0;
    int lastListRow = 0;
    int chartFirst = 0;
    int chartLast = 0;
    int selectionFirst = 0;
    int selectionLast = 0;
    Node* node = nullptr;
    QSharedPointer<EventListModel> eventModel; // the node's event list, while the node is viewed

    // The state of a node as it enters a view: its list at the top, nothing painted or
    // selected yet, no list model.
    static NodeViewState entering(Node* node)
    {
        NodeViewState state;
        state.chartFirst = -1;
        state.selectionFirst = state.selectionLast = -1;
        state.node = node;
        return state;
    }
};
