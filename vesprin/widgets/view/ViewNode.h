#pragma once

#include "widgets/view/ViewItem.h"

#include <QSharedPointer>

#include <memory>

class EventSummary;
class Node;
class PacketTimes;

// The rows of one viewed node: the node row, its "Tasks" group (in the order of the
// tasks' priorities when the trace gave them, else of their ids) and its "Hubs" group.
// It holds how far the node's events are shifted on the view's time axis, and what the
// view derives once from the node's events: the packet times that align clocks and the
// summaries that the chart draws at coarse zoom.
class ViewNode : public ViewItem
{
public:
    ViewNode(int nodeId, Node* node, ViewItem* parent);
    ~ViewNode() override;

    ViewItem* child(int row) const override;
    ViewItem* childById(int id) const override { return child(id); }
    int childCount() const override { return 2; }
    QString text() const override;
    void addChild(const ViewItem&) override {}
    void removeChild(int) override {}

    // The index of the node's event at a position of the time axis (nanoseconds from the
    // node's first event, or a logarithmic position), with the node's displacement
    // already removed: the last event at or before it; -1 before the first event, after
    // the last one, and for a node without events.
    int eventIndexAt(qint64 position, bool logMode) const;

    const PacketTimes& packetTimes() const;
    // The node's packets with those before its trace's first timed record
    // (PacketTimes::CountersToo).
    const PacketTimes& packetCounterTimes() const;
    const EventSummary& summary(bool logMode) const;

    Node* node;
    qint64 displacement = 0;             // ns added to the node's times when drawn
    qint64 synchronizedDisplacement = 0; // what the last clock alignment gave
    QSharedPointer<ViewTaskTrain> tasks;
    QSharedPointer<ViewHubTrain> hubs;

private:
    mutable std::unique_ptr<PacketTimes> packets;
    mutable std::unique_ptr<PacketTimes> countedPackets;
    mutable std::unique_ptr<EventSummary> summaries[2];
};
