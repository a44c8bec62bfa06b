#include "widgets/view/PacketPairing.h"


PacketPairing::PacketPairing(const PacketTimes& a, const PacketTimes& b)
    : a(a)
    , b(b)
    , roundMatch(a, b)
{
}

PacketPairing::PacketPairing(const PacketTimes& a, const PacketTimes& b, double offset)
    : a(a)
    , b(b)
    , roundMatch(a, b, offset)
{
}

bool PacketPairing::partnerRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                                 qint32* partner) const
{
    const PacketTimes& own = fromA ? a : b;
    const PacketTimes& other = fromA ? b : a;
    const quint32 sender = key >> 16;
    PacketTimes::Packet candidate;
    if (!own.holdsSender(sender) || !other.holdsSender(sender)) {
        *partner = round;
        return other.find(key, round, &candidate);
    }
    // A packet of round r on b is the packet of round r + shift on a.
    for (const qint32 shift : roundMatch.shiftsOf(packet, fromA)) {
        const qint32 otherRound = fromA ? round - shift : round + shift;
        if (other.find(key, otherRound, &candidate)
            && (fromA ? roundMatch.pairs(packet, candidate) : roundMatch.pairs(candidate, packet))) {
            *partner = otherRound;
            return true;
        }
    }
    return false;
}
