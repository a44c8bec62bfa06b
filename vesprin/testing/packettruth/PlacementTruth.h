#pragma once

#include "packettruth/PacketSystem.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

class Node;
class PacketTruth;

// How one viewed node was placed against where it belongs.
struct NodePlacement {
    int node = 0;            // index in the system
    bool related = false;    // it shares packets whose times both traces know with another viewed node
    double offNs = 0.0;      // its displacement less the one that puts it in line with the others
    double allowedNs = 0.0;  // how far it may be off
    bool off = false;
    qint64 ownTimesWrong = 0; // its records whose own times read more than a tick off
    qint32 firstWrongRecord = -1;
    qint64 firstWrongBy = 0;  // ns read less ns true
};

// The placement of every node of one view.
struct ViewPlacement {
    std::vector<NodePlacement> nodes; // in view order

    int relatedCount() const;
    int offCount() const;
    int ownTimesWrongCount() const; // nodes with an own time read wrong
    double worstOffNs() const;      // of the nodes off, the largest |offNs|; 0 when none is
    bool right() const { return offCount() == 0 && ownTimesWrongCount() == 0; }
    QString summary() const;
    // One line per node: its placement against its allowance.
    QString details(const PacketSystem& system) const;

    // Per two viewed nodes that share timed packets, one from the other: how long the view
    // draws the packets taking, against how long they took.
    QStringList transits;
};

// Where each node of a member belongs on a view's time axis, from the true times that
// the generator knows.
//
// A node's record lies on its own time line at its counters' time less that of its
// trace's first record (records up to its first one without sync have no time of their
// own there). A view draws it shifted by the node's displacement. Placed right, a true
// moment falls at one place of the axis on every node: disp(k) + line(k, t) - t is one
// constant C for all nodes k of the view that packets relate. Two viewed nodes are
// related where both traces know the times of a packet's events (each after its trace's
// first record without sync); a node related to none is not judged, and each group of
// related nodes gets its own C.
//
// One constant per node cannot follow drift: the lines are compared at the middle t* of
// the span of the group's shared packets, and a node may be off by
//   max(0.5 ms, its counter's tick)
//   + half the one-way bound its packets give (per related node, the smallest true
//     transit of their shared packets, the larger direction where both go)
//   + half its drift against any related node times the distance from t* to the
//     farthest of its shared packets,
// so that two nodes are in line within 1 ms plus what their packets and drift leave
// open. C is the point that the most nodes' allowances hold; the nodes it leaves out are
// off, by their distance from the middle of what the others allow.
class PlacementTruth
{
public:
    // The records of one node's trace as written: the clock in ns when each was made,
    // and the first that is not a sync record (-1 for none).
    struct NodeRecords {
        std::vector<quint64> recordNs;
        qint32 firstPlain = -1;
    };

    PlacementTruth(const PacketSystem& system, const PacketTruth& packets, std::vector<NodeRecords> records);

    // Whether the record has a time of its own on its node's time line: it follows the
    // trace's first plain record (a trace of packet events only has none).
    bool timed(int node, qint32 record) const
    {
        return records[node].firstPlain >= 0 && record > records[node].firstPlain;
    }
    // How the node's records after its first plain record read on the node's line
    // (relTs): the number more than a tick (and 2 ns) off, and the first of them.
    NodePlacement ownTimesOf(int node, const Node& read) const;
    // The placement of a view of these nodes (indices, in view order) whose nodes the
    // view shifts by these displacements (ns, in view order), the nodes as read (indices
    // as in the system).
    ViewPlacement placementOf(const std::vector<int>& view, const std::vector<qint64>& displacements,
                              const std::vector<Node*>& read) const;

private:
    // One viewed node that a packet reached: its position in the view, and its earliest
    // timed event of the packet.
    struct Reached {
        int position;
        quint16 hop;
        double at;
        qint32 record;
    };
    struct Relations;
    // Calls `shared` with each packet's reached nodes where they are two or more.
    void forEachSharedPacket(const std::vector<int>& view,
                             const std::function<void(const std::vector<Reached>&)>& shared) const;
    Relations relate(const std::vector<int>& view) const;
    QStringList transitsOf(const std::vector<int>& view, const std::vector<qint64>& displacements,
                           const std::vector<Node*>& read) const;
    double lineAt(int node, double t) const;

    const PacketSystem& system;
    const PacketTruth& packets;
    std::vector<NodeRecords> records;
};
