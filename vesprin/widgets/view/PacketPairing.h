#pragma once

#include "widgets/view/PacketTimes.h"
#include "widgets/view/RoundMatch.h"

#include <QtGlobal>

// Which packets of two nodes a and b are one packet, as their clock alignment pairs them
// (RoundMatch::pairs): the packets it bounds the offset of the clocks with are the
// packets the arrows of a view join. A packet of a stretch that the alignment left
// unpaired is one packet with none of the other node's. Where a node lists no packet of
// the sender (its packet events carry no notifications, so that nothing aligns by them),
// the packet key and the round each node counts pair the two nodes' packets, as the trace
// format numbers packets.
class PacketPairing
{
public:
    // Both must outlive the pairing.
    PacketPairing(const PacketTimes& a, const PacketTimes& b);
    // The pairing whose shifts fit the offset of the clocks given (the amount to add to
    // b's times to put them on a's time line), see RoundMatch.
    PacketPairing(const PacketTimes& a, const PacketTimes& b, double offset);

    const RoundMatch& match() const { return roundMatch; }
    // The round, on the other node, of the packet that is one with a packet of a (fromA)
    // or of b (as PacketTimes::find gives it, with its key and round); false where the
    // alignment pairs it with none.
    bool partnerRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                      qint32* partner) const;

private:
    const PacketTimes& a;
    const PacketTimes& b;
    RoundMatch roundMatch;
};
