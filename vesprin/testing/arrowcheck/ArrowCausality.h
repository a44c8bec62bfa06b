#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class Node;
class ViewRoot;

// Holds the packet arrows of a view against what the view itself shows, knowing nothing
// of the true packets: the records' packet keys and hops, where the view draws each
// record (its node's displacement plus its time on the node's time line) and the ticks
// of the nodes' counters. A packet leaves each node on its way before it reaches the
// next, and a hop takes at most `hopBoundNs`; so in a view that places its nodes right
//  - no arrow runs from the later hop back to an earlier time, by more than the two
//    nodes' ticks;
//  - none takes longer than the bound per hop it spans plus the two ticks;
//  - none joins two packet keys (or two sending tasks), an event and a notification, or
//    two records of one hop;
//  - none passes a viewed node that logged the packet at a hop between, within the
//    arrow's time;
//  - every record on its node's time line whose packet the view shows at a later hop
//    within that bound either way (the lowest such hop) has an arrow to its key at a
//    later hop up to that one, unless a record of its key without a time of its own
//    lies at a hop between.
// Records before their trace's first timed record have no time of their own: arrows to
// them are judged only by their keys and hops. Where two clocks drift apart, a view that
// moves each node by one constant cannot keep every arrow within the bound: the caller
// may give the slack two nodes' arrows have (0 without one).
class ArrowCausality
{
public:
    // One viewed node, in view order.
    struct Viewed {
        const Node* node = nullptr;
        qint64 displacement = 0; // ns the view adds to the node's times
        double tickNs = 1.0;     // a tick of the node's finest counter
    };
    // One drawn arrow between two records (row in the view, index in the node's records).
    struct Arrow {
        int rowA = 0;
        int indexA = 0;
        int rowB = 0;
        int indexB = 0;

        // The same arrow with the smaller end first.
        Arrow normalized() const;
        bool operator<(const Arrow& other) const;
        bool operator==(const Arrow& other) const;
    };

    struct Counts {
        qint64 views = 0;
        qint64 arrows = 0;     // distinct drawn arrows between two viewed nodes
        qint64 timed = 0;      // of those, both ends on their traces' time lines
        qint64 backwards = 0;  // the later hop drawn before the earlier one by more than the two ticks
        qint64 tooLong = 0;    // longer than the bound per hop spanned plus the two ticks
        qint64 twoPackets = 0; // joining two packet keys, an event and a notification, one hop twice
        qint64 skipping = 0;   // passing a viewed node that logged the packet at a hop between
        qint64 hopsJudged = 0; // timed records whose packet the view shows at a later hop within the bound
        qint64 missing = 0;    // of those, without an arrow to the lowest such hop
        qint64 sameNode = 0;   // arrows with both ends on one node (a receiving event and its notification)

        qint64 wrong() const { return backwards + tooLong + twoPackets + skipping + missing; }
        bool right() const { return wrong() == 0; }
        void add(const Counts& other);
        QString summary() const;
    };

    // `slackNs` (rows a, b) gives ns more that arrows between the two rows may be off; none: 0.
    explicit ArrowCausality(std::vector<Viewed> viewed, double hopBoundNs = 1e6,
                            std::function<double(int, int)> slackNs = {});

    Counts check(const std::vector<Arrow>& drawn) const;

    // The viewed nodes of a view with their displacements, and their ticks (by row).
    static std::vector<Viewed> viewedOf(const ViewRoot& root, const std::vector<double>& tickNs);
    // Every arrow that the view draws for the packet events of its nodes, once.
    static std::vector<Arrow> drawnArrows(const ViewRoot& root);

private:
    // One packet record of a viewed node.
    struct Record {
        // The packet key, with the sending task above it: events that name two sending
        // tasks are two packets whatever their key.
        quint64 key = 0;
        bool notification = false;
        quint16 hop = 0;
        int row = 0;
        int index = 0;
        qint64 at = 0; // where the view draws it, ns
        bool timed = false;
    };
    using Group = std::pair<std::vector<Record>::const_iterator, std::vector<Record>::const_iterator>;

    const Record* recordAt(int row, int index) const;
    Group groupOf(const Record& record) const;
    double tolerance(const Record& a, const Record& b) const;
    void judgeArrow(const Record& a, const Record& b, Counts& counts) const;
    bool passesViewedHop(const Record& early, const Record& late) const;
    const Record* nextHop(const Record& record) const;
    bool untimedBetween(const Record& early, const Record& late) const;

    std::vector<Viewed> viewed;
    double hopBound;
    std::function<double(int, int)> slack;
    double widestTolerance = 0.0;
    std::vector<Record> records;              // by key, kind and drawn time
    std::vector<Record> untimed;              // the records without a time of their own, by key and kind
    std::vector<std::vector<qint32>> recordOf; // per row and record index, its place in `records`; -1 for none
};
