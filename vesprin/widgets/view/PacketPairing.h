#pragma once

#include "widgets/view/PacketTimes.h"
#include "widgets/view/RoundMatch.h"

#include <QtGlobal>

#include <memory>

// Which packets of two nodes a and b are one packet: the packets that the packet arrows
// of a view join. The objective, the rule and what the traces cannot decide are stated in
// docs/design/vesprin-packet-arrows.md. In short: a packet's partner on the other node is
// the use of its key nearest in time, where it is plainly the nearest and the packet is in
// turn the nearest use of its partner's key; in time on the pair's matched rounds
// (RoundMatch) where they give one, else on the line the view places the two on, or, for
// two nodes that no packet relates in time, on the line their counters tell.
class PacketPairing
{
public:
    // By how much of the sender's round the nearest use of a key must lie nearer than the
    // next.
    static constexpr double clearMarginOfRound = 0.25;

    // Both must outlive the pairing. `placedOffset`: the amount to add to b's times to put
    // them on a's time line as the view places the two nodes. A pairing of two nodes that
    // no packet relates in time (`unplaced`), whose offset the view does not know, joins
    // a packet whose key is lone where the match pairs the two: each node holds the key
    // in one round, and neither node's numbers of the sender passed its number in another
    // round (a node that logged some of the sender's packets over several rounds holds
    // many a key once, of any round). The packets so joined bound the offset of the two
    // nodes' counters (the middle of their window, or its one bound where they bound it
    // one way only), or where they join none, the offset line of the match, where the
    // packets it pairs span a round of their sender (within a round they pair with any
    // round of the other node's alike); on that line
    // any other packet is one with the other node's use of the key nearest in time, as
    // above. Where neither tells an offset, a key in several rounds joins nothing: the
    // traces do not tell which round is the other's.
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
    bool candidateRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round, qint32* partner) const;
    bool pairedRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                     const std::vector<qint32>& shifts, qint32* partner) const;
    bool nearestRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32* partner) const;

    const PacketTimes& a;
    const PacketTimes& b;
    bool loneRound(bool fromA, const PacketTimes::Packet& packet, quint32 key) const;
    bool loneKeysOffset(qint64* offset) const;
    bool matchSpansARound() const;
    // The amount to add to b's time to put it on a's line.
    double offsetAt(double bTime) const;

    std::shared_ptr<const RoundMatch> match;
    // What puts b's times on a's line: the view's placement, or, `unplaced`, the offset of
    // the counters that the lone keys tell, where they tell one, else the match's offset
    // line (onMatchLine), where the two share packets (countersTell).
    qint64 placedOffset;
    bool unplaced;
    bool countersTell = false;
    bool onMatchLine = false;
};
