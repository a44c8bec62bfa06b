#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>
#include <QtGlobal>

// A trace set of nodes on a chain (or a star, or a ring) whose clocks are known, to check
// how well the viewer puts their traces on one time line. Each node boots at its own
// time, runs its clock with its own drift, reads it through a counter of its own rate and
// traces its own window of the true time; packets travel along the chain in both
// directions (or one), routed by the nodes between sender and receiver (on a star, by
// node 1; on a ring, the shorter way round), and take at least the link latency over
// every link. Runs of bad counter values may replace the readings of some events. A node
// may log its packet events without their notifications. The same options give the same
// bytes.
class ClockedChain
{
public:
    struct Clock {
        qint64 bootNs = 0;          // the clock's reading at true time 0
        double driftPpm = 0;        // how much faster than true time it runs, in millionths
        quint32 counterHz = 1000000000; // rate of the low counter; the high one counts seconds
        qint64 traceStartNs = 0;    // the node's trace window, in true time
        qint64 traceEndNs = 2000000000;
        // The low counter runs free through 2^32 and the high one stays 0.
        bool freeRunning = false;
    };

    // What a bad counter value reads instead of the clock.
    enum BadKind { AllOnesHigh, RandomHigh, RandomLow, RandomBoth, RisingHigh, Zero, badKinds };

    // A run of events of one node whose counters read bad values.
    struct BadRun {
        int node;
        double at;   // where its first event stands among the node's, 0 to 1
        int length;
        BadKind kind;
        bool besideWrap; // moved to stand just before or after a wrap of the low counter
    };

    // A stretch of true time in which a node logs no packet that passes it (the packets
    // still travel on).
    struct Deafness {
        int node;
        qint64 fromNs;
        qint64 toNs;
    };

    struct Options {
        QVector<Clock> clocks; // one per node, in chain order; the node IDs are 1, 2, ...
        qint64 packetCount = 100;
        bool bothDirections = true; // false: packets travel only toward higher IDs
        qint64 linkLatencyNs = 40000; // the least time a packet takes over one link
        qint64 latencySpreadNs = 30000; // the mean of the time it takes beyond that
        qint64 switchesPerMs = 4; // task switches each node logs besides the packets
        // How long after the start of its window each node logs its first task switch: its
        // trace opens with the packet events before it.
        qint64 firstSwitchAfterNs = 0;
        quint32 seed = 1;
        // How far a sender's 16-bit packet number moves on from one packet to the next
        // (more than 1: packets to nodes outside the set take numbers in between), so
        // that the numbers wrap after 65,536 / numberStride packets. Number 0 is skipped.
        quint32 numberStride = 1;
        // Packets also leave while nodes on their way do not trace (each node's trace
        // holds only what happens in its window), so that nodes whose windows start at
        // different times meet a sender's numbers in different rounds.
        bool untracedPackets = false;
        bool star = false; // packets between other nodes pass node 1, and only node 1
        // The last node links back to the first: packets take the shorter way round (the
        // one toward higher IDs where both ways are as long).
        bool ring = false;
        // The nodes (0-based) that log packet events without their notifications.
        QVector<int> withoutNotifications;
        // How often each node sends, relative to the others (empty: all alike).
        QVector<double> sendShares;
        // The number of each node's first packet (empty: 1).
        QVector<quint32> firstNumbers;
        QVector<Deafness> deafness;
        QVector<BadRun> badRuns;
    };

    // One event of a node's trace as the generator wrote it.
    struct Logged {
        qint64 trueNs;
        bool bad; // its counters read a bad value
        qint64 packet; // of a packet event, the packet (one number per packet made); else -1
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

    // A random member of the family of sets that the alignment must place: 2 to 8 nodes
    // on a chain or a star, packets one way or both, durations from milliseconds to
    // several wraps of the packet numbers and of the low counters, windows that start in
    // different rounds, senders of different rates, nodes deaf for stretches, and runs
    // of 1 to `longestBadRun` bad counter values anywhere (on packet events and beside
    // wraps too).
    static Options family(quint32 seed, int longestBadRun);

    // Members of the family that once went wrong (a round is `65536 / numberStride`
    // packets of a sender):
    // - two nodes over 2 s, runs of two to five bad values: all-ones high counters on a
    //   packet event and its notification, random values, values that copy the spacing;
    static Options runsOfBadValues(quint32 seed = 1);
    // - two nodes over 10 s whose low counters run free at 1 GHz (two wraps), a bad high
    //   counter just before and just after each wrap;
    static Options badValuesBesideWraps(quint32 seed = 1);
    // - eight nodes on a chain over 25 s, packets both ways, every sender's numbers
    //   wrapping once or more;
    static Options wrappedChainOfEight(qint64 packetCount, quint32 numberStride, quint32 seed = 1);
    // The same with as many nodes as given.
    static Options wrappedChain(int nodeCount, qint64 packetCount, quint32 numberStride, quint32 seed = 1);
    // - node 1 sends to node 2 over 33 s, which hears it only from 10 to 12 s and from
    //   30 to 32 s, more than a round apart.
    static Options stretchesFarApart(qint64 packetCount, quint32 numberStride, quint32 seed = 1);
    // - the same two nodes over `seconds`, node 2 hearing node 1 only in the stretches
    //   given (from, to, in ns of true time).
    static Options stretchesHeard(qint64 packetCount, qint64 seconds, const QVector<QPair<qint64, qint64>>& heard,
                                  quint32 numberStride = 1, quint32 seed = 1);
    // A ring of four nodes over `seconds`, packets both ways with numbers that move on by
    // `numberStride`, each node deaf for a third of the time, node i from i sixths on.
    static Options deafRing(qint64 packetCount, qint64 seconds, quint32 numberStride, quint32 seed = 1);
    // The options with each node's notifications left out at random (a draw of its own
    // per node, from the seed), or with every node's left out where `share` is 1: 0 to 1,
    // the chance that a node leaves them out.
    static Options withoutNotificationsAtRandom(Options options, double share, quint32 seed);

    explicit ClockedChain(const Options& options);

    int nodeCount() const { return documents.size(); }
    // The trace document of node `node` (0-based, ID node + 1).
    QByteArray trace(int node) const { return documents.value(node); }
    // Writes node1.trace .. nodeN.trace into the folder; the paths, empty on failure.
    QStringList write(const QString& folder) const;
    // The time the node's trace gives to an instant of true time, in nanoseconds after
    // the node's first event whose counters are not bad (the first event stands at the
    // start of its window).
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
    // The node's events in the order of its trace.
    const QVector<Logged>& logged(int node) const { return events[node]; }

    // How far the reader and the view put the node's events that are not bad from where
    // their own clock and the nodes that traced at the same instants put them, in
    // nanoseconds (the drift that one constant per node must leave included; -1 when the
    // records do not match the events written). The reader's records are given in file
    // order by their relTs, type and, for a task switch, the task it switches to: the
    // switches to task 0 that the reader adds before packet events are not the
    // generator's, whose tasks are 1 to 4.
    struct Record {
        qint64 relTs;
        int type;
        int task;
    };
    qint64 eventError(const QVector<qint64>& displacements, int node, const QVector<Record>& records) const;
    // How far apart one constant per node must leave the node and the others that trace
    // with it at the ends of their common time, as their clocks drift apart (ns).
    qint64 driftFloor(int node) const;

private:
    double localNs(int node, qint64 trueNs) const;
    // The true time of the node's first event whose counters are not bad, from which its
    // trace's relative times count.
    qint64 originNs(int node) const;

    Options options;
    QVector<QByteArray> documents;
    QVector<QVector<Logged>> events;
    qint64 packets = 0;
    QVector<int> wraps;
};
