#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// A trace set of nodes on a chain whose clocks are known, to check how well the viewer
// puts their traces on one time line. Each node boots at its own time, runs its clock
// with its own drift, reads it through a counter of its own rate and traces its own
// window of the true time; packets travel along the chain in both directions (or one),
// routed by the nodes between sender and receiver, and take at least the link latency
// over every link. The same options give the same bytes.
class ClockedChain
{
public:
    struct Clock {
        qint64 bootNs = 0;          // the clock's reading at true time 0
        double driftPpm = 0;        // how much faster than true time it runs, in millionths
        quint32 counterHz = 1000000000; // rate of the low counter; the high one counts seconds
        qint64 traceStartNs = 0;    // the node's trace window, in true time
        qint64 traceEndNs = 2000000000;
    };

    struct Options {
        QVector<Clock> clocks; // one per node, in chain order; the node IDs are 1, 2, ...
        qint64 packetCount = 100;
        bool bothDirections = true; // false: packets travel only toward higher IDs
        qint64 linkLatencyNs = 40000; // the least time a packet takes over one link
        qint64 latencySpreadNs = 30000; // the mean of the time it takes beyond that
        qint64 switchesPerMs = 4; // task switches each node logs besides the packets
        quint32 seed = 1;
        // How far a sender's 16-bit packet number moves on from one packet to the next
        // (more than 1: packets to nodes outside the set take numbers in between), so
        // that the numbers wrap after 65,536 / numberStride packets. Number 0 is skipped.
        quint32 numberStride = 1;
        // Packets also leave while nodes on their way do not trace (each node's trace
        // holds only what happens in its window), so that nodes whose windows start at
        // different times meet a sender's numbers in different rounds.
        bool untracedPackets = false;
    };

    // Four nodes over 2 s with different boot times, drifts of 10 to 60 ppm, counter
    // rates and trace windows.
    static Options fourNodes(qint64 packetCount, quint32 seed = 1);
    // The same four nodes whose windows start in different rounds of the senders'
    // numbers (at 0, 0.4 s, 0.9 s and 0.2 s): packets also leave while nodes on the way
    // do not trace, each sender's number moves on by `numberStride` per packet, and the
    // nodes log no task switches.
    static Options fourNodesInRounds(qint64 packetCount, quint32 numberStride, quint32 seed = 1);
    // Two nodes exchanging packets both ways over `seconds`, the second tracing (and
    // sending) only in its last quarter; every number is used, and no task switches are
    // logged.
    static Options wrappedPair(qint64 packetCount, qint64 seconds, quint32 seed = 1);

    explicit ClockedChain(const Options& options);

    int nodeCount() const { return documents.size(); }
    // The trace document of node `node` (0-based, ID node + 1).
    QByteArray trace(int node) const { return documents.value(node); }
    // Writes node1.trace .. nodeN.trace into the folder; the paths, empty on failure.
    QStringList write(const QString& folder) const;
    // The time the node's trace gives to an instant of true time, in nanoseconds after
    // the node's first event (which it logs at the start of its window).
    qint64 relativeTime(int node, qint64 trueNs) const;
    const Clock& clock(int node) const { return options.clocks[node]; }
    // How far the node's events, every node moved by its displacement (nanoseconds added
    // to its trace's times), lie at most from events that other nodes logged at the same
    // instant, over the time both traced.
    qint64 placementError(const QVector<qint64>& displacements, int node) const;
    // The packets that made it into the traces (into the sender's, at least).
    qint64 packetsWritten() const { return packets; }
    // How often the numbers of the node's own packets wrapped in its trace.
    int numberWraps(int node) const { return wraps.value(node); }

private:
    double localNs(int node, qint64 trueNs) const;

    Options options;
    QVector<QByteArray> documents;
    qint64 packets = 0;
    QVector<int> wraps;
};
