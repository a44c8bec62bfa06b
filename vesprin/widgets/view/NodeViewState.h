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
};
