#pragma once

#include "widgets/view/OffsetWindow.h"
#include "widgets/view/PacketTimes.h"
#include "widgets/view/RoundMatch.h"

#include <QVector>
#include <QtGlobal>

#include <memory>
#include <vector>

// How the clocks of the nodes of one view are put on one time line.
//
// The objective: every packet leaves each node on its way no later than it reaches the
// next, on the view's time line, with each node moved by one constant; a node departs from
// its trace's own times only on evidence, never against what the traces say. The rule:
// - A node's offset comes from packets whose times both traces know. Packet events before
//   a trace's first timed record (which the reader stands at 0) and events whose times
//   the reader set aside are no evidence (PacketTimes).
// - A pair of nodes speaks about its offset only through the packets the two share: one
//   sending task, one number, within one round of the sender's numbers, on the packet's way
//   (the node that saw it first logs the earlier type or the lower hop). Rounds are
//   matched stretch by stretch, and a pairing a round off is left out (RoundMatch).
// - Each shared packet bounds the offset from one side; the pair's offset lies between the
//   bounds of the two directions, at the middle of the time they span (PairBounds). A
//   node's counter rate bounds nothing by itself: a slow counter moves a bound by a tick.
// - A pair's offset never contradicts its packets where it need not: where the packets
//   the two share (either way, over any number of hops) bound it both ways and admit
//   constant offsets under which no packet arrives before it was sent (their window,
//   OffsetWindow), the pair's offset lies within it. Packets of one direction alone
//   bound nothing from the other side: such a pair keeps its drift line and guess of the
//   transfer time. Where the bounds cross, no constant offset keeps every packet after
//   its sending (clocks that drift apart over a long trace, packets paired wrongly): the
//   pair keeps the offset that its drift line gives at the middle of the time, and the
//   report tells by how much they cross.
// - The nodes are placed from the pairs, one at a time, by the pairs that agree, within
//   what the packets of those pairs admit (displacements), drifting clocks within the
//   range their offset takes while their packets pass; nodes that no chain of pairs
//   relates to one another are placed group by group, each group as if it were viewed
//   alone, and a node that shares no packet keeps its own times.
namespace ClockAlignment {

struct PairAlignment {
    // The amount in nanoseconds to add to b's times to put them on a's time line, at the
    // middle of the time the shared packets span; 0 when they share none.
    qint64 displacement = 0;
    // Which packets of a and b are one packet: those the displacement was found from.
    std::shared_ptr<const RoundMatch> match;
    // How far the displacement may be trusted against other pairs': the packets paired,
    // divided by how badly they fit it (see RoundMatch); 0 when they share none.
    double trust = 0;
    // What the packets paired admit of a constant displacement.
    OffsetWindow window;
};

// Aligns b's time line with a's from the packets that passed both: the packets are
// paired stretch by stretch (RoundMatch), and pairs whose bounds still contradict the
// others are left out.
PairAlignment alignPair(const PacketTimes& a, const PacketTimes& b);
// The displacement of alignPair alone.
qint64 pairDisplacement(const PacketTimes& a, const PacketTimes& b);

// One displacement per node from the matrix of pair displacements (entry [i][k] puts
// node k on node i's time line, 0 for no relation) and the trust of each pair
// (PairAlignment): the row of the largest entry is the reference, at 0. The nodes that
// chains of pairs relate to it are placed one at a time from a node of their best trusted
// pair: each node placed offers a way to every node it shares a pair with, and the node
// placed next is the one that the most ways put in one place (within a millisecond of one
// another), of as many ways the best trusted together, a way trusted less than a
// sixteenth of the best way to the node having no vote; it goes where they put it (their
// median by trust). So pairs whose packets were paired a round off place no node that
// more or better pairs place, the reference's own included. Then the nodes are moved as
// little as it takes into what the packets of their pairs admit (`windows`, entry [i][k]
// bounding entry [i][k] of the matrix), of the pairs that agree with the placement within
// a millisecond: no packet of those pairs arrives before it was sent, where their windows
// admit such displacements together. Where the bounds of a pair's two directions cross
// by more than a millisecond (clocks that drift apart), the pair admits every value
// between them, each one its offset takes while its packets pass; the nodes are placed
// a second time with such ranges, and that placement stands where more pairs agree with
// it (docs/design/vesprin-clock-alignment.md). The nodes that no chain
// relates to the reference are placed in the same way among themselves, group by group
// (the nodes chains relate to one another), each group as if it were viewed alone: no
// packet tells where one group lies against another. A node that shares no pair stays at
// 0.
// `components`, when given, tells each node's group, counted from 1 (the reference's);
// `placedByRanges` whether its group was placed by the ranges of drifting pairs.
using OffsetWindows = QVector<QVector<OffsetWindow>>;
QVector<qint64> displacements(const QVector<QVector<qint64>>& matrix, const QVector<QVector<double>>& trust,
                              std::vector<int>* components = nullptr, const OffsetWindows& windows = {},
                              std::vector<char>* placedByRanges = nullptr);

// The pairing of a pair's packets as the placement of its nodes leaves it: the pair's own
// where its displacement (or, for drifting clocks, the range between its crossing
// bounds) agrees with the placement's offset of the two (within the tolerance of the
// placement) and, where the nodes were placed by the ranges of drifting pairs
// (`placedByRanges`), its packets fit its line closer than a second on average; else the
// pairing whose shifts fit that offset, so that a pair that the other pairs outvoted, or
// one that a range brought into agreement whose own pairing joined some stretches rounds
// apart, pairs no packets a round apart.
std::shared_ptr<const RoundMatch> placedMatch(const PacketTimes& a, const PacketTimes& b, const PairAlignment& aligned,
                                              qint64 placedOffset, bool placedByRanges);

// a + b, held at the nearest end of the 64-bit range instead of overflowing.
qint64 saturatedSum(qint64 a, qint64 b);
// a - b, held at the nearest end of the 64-bit range instead of overflowing.
qint64 saturatedDifference(qint64 a, qint64 b);

} // namespace ClockAlignment
