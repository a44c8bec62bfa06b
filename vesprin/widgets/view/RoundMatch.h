#pragma once

#include "widgets/view/PacketTimes.h"

#include <QHash>
#include <QtGlobal>

// Which packets of two nodes are the same packets. A packet is known by its sender and
// its 16-bit number, which repeats every 65,536 packets; each node counts the rounds of a
// sender's numbers from the first one in its own trace, and two traces that start in
// different rounds count them apart by a whole number of rounds (the shift of that
// sender). Each shift pairs packets whose send and receive times bound the offset of
// the two clocks: a lower bound where the first node saw the packet first, an upper one
// where the second did. A wrong shift pairs packets a whole round of the sender apart,
// and its bounds stray from the others' by about that time, or from one another by how
// unevenly the sender sent.
//
// For every sender, each shift under which the nodes share packets is tried on at most
// `samplesPerShift` of them, spread over the shared numbers; shifts that pair far fewer
// packets than the best one are left out. The offset chosen is the one at which, sender
// by sender, a shift agrees with it (no lower bound above it, no upper bound below it, a
// few strays aside) and the bounds of the agreeing shifts lie closest to it on average,
// the drift of the clocks (the slope of the shift whose bounds lie closest to a line)
// taken out: it leaves
// the fewest senders without an agreeing shift, then the least room. Every sender gets
// the shift that agrees best at that offset (or, when none agrees, the nearest one).
class RoundMatch
{
public:
    static constexpr int samplesPerShift = 256;
    // Clocks that run apart by more than this share of the time are not taken for clocks.
    static constexpr double steepestDrift = 0.01;

    RoundMatch(const PacketTimes& a, const PacketTimes& b);

    // Per sender whose packets both nodes hold: a packet of round r in b is the packet
    // of the same number in round r + shift in a.
    const QHash<quint32, qint32>& shifts() const { return senderShifts; }
    // Whether the nodes share any packet; then the offset line the match agrees with.
    bool hasLine() const { return lineKnown; }
    // The offset (the amount to add to b's times to put them on a's time line) that the
    // match agrees with, at a time of b's trace.
    double lineAt(double bTime) const { return lineOffset + drift * (bTime - referenceTime); }

private:
    QHash<quint32, qint32> senderShifts;
    bool lineKnown = false;
    double lineOffset = 0;
    double drift = 0;
    double referenceTime = 0;
};
