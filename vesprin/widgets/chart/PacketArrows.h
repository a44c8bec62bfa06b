#pragma once

#include <QLineF>
#include <QVector>

struct ChartScene;
struct PacketArrow;
struct TraceEvent;
class ViewNode;

// The arrows between the events of one packet on the nodes of a view: from each packet
// event to the packet's next hop, and from its previous hop, wherever the route shows
// them; a receiving event is also joined to its notification on the same node. The
// arrows become line segments (shaft and head strokes) that the chart strokes at once.
class PacketArrows
{
public:
    explicit PacketArrows(const ChartScene& scene);

    // The arrows of one packet event of a node; none for other events.
    void addArrows(const ViewNode& own, int eventIndex, const TraceEvent& event);
    const QVector<QLineF>& lines() const { return segments; }
    int arrowCount() const { return shafts; }

private:
    void addArrow(const ViewNode& own, int eventIndex, const PacketArrow& arrow);
    void addSegment(QLineF line, bool withHead);

    const ChartScene& scene;
    QVector<QLineF> segments;
    int shafts = 0;
};
