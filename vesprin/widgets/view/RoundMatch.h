#pragma once

#include "widgets/view/PacketTimes.h"

#include <QHash>
#include <QtGlobal>

#include <map>
#include <tuple>
#include <vector>

// Which packets of two nodes are the same packets. A packet is known by its sender and
// its 16-bit number, which repeats every 65,536 packets; each node counts the rounds of a
// sender's numbers from the first one in its own trace, and two traces that start in
// different rounds count them apart by a whole number of rounds (the shift). A node
// cannot count a round it did not see, so the shift holds only stretch by stretch (see
// PacketTimes): it is found for each pair of stretches, one on each node, in which both
// hold packets of the sender. Each shift pairs packets whose send and receive times
// bound the offset of the two clocks: a lower bound where the first node saw the packet
// first, an upper one where the second did. A wrong shift pairs packets a whole round of
// the sender apart, and its bounds stray from the others' by about that time, or from
// one another by how unevenly the sender sent.
//
// For every pair of stretches, each shift under which the nodes share packets is tried
// on samples (at most `samplesPerShift` per sender and shift, spread over the shared
// numbers), however few packets it pairs: where one node traced only part of the other's
// time (a node traced late), the right shift pairs only the packets of the time both
// traced, and shifts whole rounds off, which slide one trace over more of the other, pair
// more by their numbers. A pair of stretches fits an offset as loosely as the bounds of
// its best shift lie from it on average, where a shift that does not agree (a lower bound
// above the offset, an upper bound below it, a few strays aside) pays 32 times over for
// how far its bounds lie beyond it; the drift of the clocks (the slope of the shift whose
// bounds tell it most surely: closest to a line over the longest time) is taken out
// first. The offset chosen is the one that the packets tell most surely: each pair of
// stretches that lies together in time there tells for it as many times over as it holds
// packets, each by the logarithm of how many times tighter than half a round of the
// sender it fits (fits tighter than a millisecond telling no more), and against it where
// it fits looser; a pair of stretches that the offset puts apart in time tells nothing
// there. A shift that pairs fewer than half as many packets as the pair's best one
// counts at an offset only where it pairs enough packets to tell a trend and fits the
// offset tighter than the pair's shifts fit by chance (the median of how loosely each
// but the tightest fits where its bounds lie, at most half a round of the sender), and
// there the pair tells only with twice that shift's packets and by how many times tighter
// than chance it fits: a few packets at the edge of two stretches fit any shift about as
// tightly, and only a shift whose bounds fit far tighter than the shifts a round off
// tells the round.
// Every pair of stretches gets the shift that fits that offset best by the same measure, where it does not agree only if it lies much
// closer than a round of the sender; a pair of stretches that matches no shift is left
// out (its packets pair under none), and the rest align.
class RoundMatch
{
public:
    static constexpr int samplesPerShift = 256;
    // Clocks that run apart by more than this share of the time are not taken for clocks.
    static constexpr double steepestDrift = 0.01;

    // A sender and one of its stretches on each node.
    struct Stretches {
        quint32 sender;
        qint32 inA;
        qint32 inB;
        bool operator==(const Stretches& other) const
        {
            return sender == other.sender && inA == other.inA && inB == other.inB;
        }
        bool operator<(const Stretches& other) const
        {
            return std::tie(sender, inA, inB) < std::tie(other.sender, other.inA, other.inB);
        }
    };

    RoundMatch(const PacketTimes& a, const PacketTimes& b);
    // The match whose shifts fit an offset given (the amount to add to b's times to put
    // them on a's time line, as the placement of the nodes found it) instead of the one
    // the pairs of stretches fit best.
    RoundMatch(const PacketTimes& a, const PacketTimes& b, double givenOffset);

    // Per pair of stretches that agree with the offset: a packet of round r in b is the
    // packet of the same number in round r + shift in a. False for the others.
    bool shiftOf(const Stretches& stretches, qint32* shift) const;
    // The shifts that the sender's pairs of stretches take, each once.
    std::vector<qint32> shiftsOf(quint32 sender) const;
    // The shifts of the pairs of stretches that hold the packet's stretch, each once: its
    // stretch on a where fromA, else on b.
    std::vector<qint32> shiftsOf(const PacketTimes::Packet& packet, bool fromA) const;
    // Whether a packet of a and one of b are one packet: the shift of their stretches
    // moves b's number onto a's, they can be one packet (PacketTimes::canBeOnePacket) and
    // they fit the offset line (fitsLine). The clock alignment bounds the offset with the
    // packets it pairs, and the packet arrows join them.
    bool pairs(const PacketTimes::Packet& a, const PacketTimes::Packet& b) const;
    // Whether a packet of a and one of b, paired under their stretches' shift, agree with
    // the offset line: a bound that lies half a round of the sender or more from it,
    // beyond it or short of it, joins two packets a round apart (a round that one node
    // counted short within a stretch, or packets of the sender that never passed both
    // nodes, paired by their numbers), not one packet; one packet's bound lies the time
    // it took from one node to the other short of the line. True without a line.
    bool fitsLine(const PacketTimes::Packet& a, const PacketTimes::Packet& b) const;
    // Whether the nodes share any packet; then the offset line the match agrees with.
    bool hasLine() const { return lineKnown; }
    // The offset (the amount to add to b's times to put them on a's time line) that the
    // match agrees with, at a time of b's trace.
    double lineAt(double bTime) const { return lineOffset + drift * (bTime - referenceTime); }
    // How many packets the pairs of stretches hold, and how badly, per packet, they fit
    // the line (ns, see the class comment): the right shifts' bounds lie within the
    // transfer times of the packets, a wrong shift's a round of its sender away or beyond
    // the line. 0 without a line.
    double packets() const { return sharedPackets; }
    double misfitPerPacket() const { return lineMisfit; }

private:
    RoundMatch(const PacketTimes& a, const PacketTimes& b, const double* givenOffset);

    std::map<Stretches, qint32> stretchShifts;
    QHash<quint32, double> roundTimes; // of each shared sender, as the slower node sees it
    bool lineKnown = false;
    double lineOffset = 0;
    double drift = 0;
    double referenceTime = 0;
    double sharedPackets = 0;
    double lineMisfit = 0;
};
