#pragma once

#include "widgets/view/PacketTimes.h"
#include "widgets/view/RoundMatch.h"

#include <QtGlobal>

#include <memory>

// Which packets of two nodes a and b are one packet: the packets that the packet arrows
// of a view join. The objective: an arrow joins two events of one packet, and where that
// cannot be told, there is no arrow, never one a round of the sender off. A packet is
// known by its key (sender and 16-bit number) and the round of the number; each node
// counts a sender's rounds on its own and cannot count a round it did not hear, so the
// rounds one node counts never decide alone. The rule:
// - where the clock alignment paired the stretch that holds the packet with stretches of
//   the other node (RoundMatch), its pairing decides: the packet of the round its shift
//   gives, if the two can be one packet and agree with the offset line;
// - anywhere else, the other node's packet of the key is, of those that can be one packet
//   with it, the one of the round nearest in time, on the time line on which the view places the two nodes (each node's times plus
//   the displacement the alignment gave it, its own times where it placed it nowhere),
//   where that round lies clearly nearer than the next one: by a quarter of the time the
//   sender takes for a round of its numbers, as the node that measures it shorter tells
//   it (PacketTimes::timePerNumber). The next round is the other node's next
//   nearest of the key, or, where it logged none as near, the one a round from the nearest.
//   Without a measure of that time (neither node logged the sender's numbers for long
//   enough to tell its pace) only a lone round of the key is nearest by any measure;
// - a packet event before its trace's first timed record lies where its counters put it;
// - two nodes that no packet relates in time pair their packets as their counters line
//   them up (see the constructor): by their lone keys, and by the round nearest in time
//   on the line that those tell.
class PacketPairing
{
public:
    static constexpr double clearMarginOfRound = 0.25;

    // Both must outlive the pairing. `placedOffset`: the amount to add to b's times to put
    // them on a's time line as the view places the two nodes. A pairing of two nodes that
    // no packet relates in time (`unplaced`), whose offset the view does not know, joins
    // a packet whose key is lone where the match pairs the two: each node holds the key
    // in one round, and neither node's numbers of the sender passed its number in another
    // round (a node that logged some of the sender's packets over several rounds holds
    // many a key once, of any round). The packets so joined bound the offset of the two
    // nodes' counters (the middle of their window, or its one bound where they bound it
    // one way only); on that line any other packet is one with the other node's packet of
    // the key in the round nearest in time, as above. Where they join none, or their
    // bounds cross, a key in several rounds joins nothing: the traces do not tell which
    // round is the other's.
    PacketPairing(const PacketTimes& a, const PacketTimes& b, std::shared_ptr<const RoundMatch> match,
                  qint64 placedOffset, bool unplaced = false);

    // The round, on the other node, of the packet that is one with a packet of a (fromA)
    // or of b (as PacketTimes::find gives it, with its key and round); false where none is.
    bool partnerRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                      qint32* partner) const;
    // The same for the packet of a's (fromA) or b's key in this round as the pairing's
    // packet times find it; false where the node holds none.
    bool partnerRound(bool fromA, quint32 key, qint32 round, qint32* partner) const;

private:
    bool pairedRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                     const std::vector<qint32>& shifts, qint32* partner) const;
    bool nearestRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32* partner) const;

    const PacketTimes& a;
    const PacketTimes& b;
    bool loneRound(bool fromA, const PacketTimes::Packet& packet, quint32 key) const;
    bool loneKeysOffset(qint64* offset) const;

    std::shared_ptr<const RoundMatch> match;
    // What puts b's times on a's line: the view's placement, or, `unplaced`, the offset of
    // the counters that the lone keys tell, where they tell one (countersTell).
    qint64 placedOffset;
    bool unplaced;
    bool countersTell = false;
};
