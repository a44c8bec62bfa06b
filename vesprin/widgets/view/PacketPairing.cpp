#include "widgets/view/PacketPairing.h"

#include "model/PacketIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

PacketPairing::PacketPairing(const PacketTimes& a, const PacketTimes& b, std::shared_ptr<const RoundMatch> match,
                             qint64 placedOffset, bool unplaced)
    : a(a)
    , b(b)
    , match(std::move(match))
    , placedOffset(placedOffset)
    , unplaced(unplaced)
{
}

bool PacketPairing::partnerRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                                 qint32* partner) const
{
    const std::vector<qint32> shifts = match->shiftsOf(packet, fromA);
    if (unplaced)
        return !shifts.empty() && loneRound(fromA, packet, key) && pairedRound(fromA, packet, key, round, shifts, partner);
    return shifts.empty() ? nearestRound(fromA, packet, key, partner)
                          : pairedRound(fromA, packet, key, round, shifts, partner);
}

// Whether the packet's node holds the key in this one round, and the other node holds one
// packet of the key that can be one with it.
bool PacketPairing::loneRound(bool fromA, const PacketTimes::Packet& packet, quint32 key) const
{
    if ((fromA ? a : b).rounds(key).size() != 1)
        return false;
    int candidates = 0;
    for (const PacketTimes::Round& candidate : (fromA ? b : a).rounds(key)) {
        if (fromA ? PacketTimes::canBeOnePacket(packet, candidate.packet)
                  : PacketTimes::canBeOnePacket(candidate.packet, packet))
            ++candidates;
    }
    return candidates == 1;
}

bool PacketPairing::partnerRound(bool fromA, quint32 key, qint32 round, qint32* partner) const
{
    PacketTimes::Packet packet;
    return (fromA ? a : b).find(key, round, &packet) && partnerRound(fromA, packet, key, round, partner);
}

bool PacketPairing::pairedRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                                const std::vector<qint32>& shifts, qint32* partner) const
{
    const PacketTimes& other = fromA ? b : a;
    PacketTimes::Packet candidate;
    // A packet of round r on b is the packet of round r + shift on a.
    for (const qint32 shift : shifts) {
        const qint32 otherRound = fromA ? round - shift : round + shift;
        if (other.find(key, otherRound, &candidate)
            && (fromA ? match->pairs(packet, candidate) : match->pairs(candidate, packet))) {
            *partner = otherRound;
            return true;
        }
    }
    return false;
}

bool PacketPairing::nearestRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32* partner) const
{
    const PacketTimes& other = fromA ? b : a;
    constexpr double none = std::numeric_limits<double>::infinity();
    // The other node's times on the packet's node's time line.
    const double toOwnLine = fromA ? double(placedOffset) : -double(placedOffset);
    double nearest = none;
    double next = none;
    qint32 nearestRound = 0;
    for (const PacketTimes::Round& candidate : other.rounds(key)) {
        if (!(fromA ? PacketTimes::canBeOnePacket(packet, candidate.packet)
                    : PacketTimes::canBeOnePacket(candidate.packet, packet)))
            continue;
        const double distance = std::abs(double(candidate.packet.positiveTime) + toOwnLine - double(packet.positiveTime));
        if (distance < nearest) {
            next = nearest;
            nearest = distance;
            nearestRound = candidate.round;
        } else {
            next = std::min(next, distance);
        }
    }
    if (nearest == none)
        return false;
    // The sender's round as the node that measures it shorter tells it: the nearer a
    // round must be.
    double round = none;
    for (const double perNumber : {a.timePerNumber(packet.sender), b.timePerNumber(packet.sender)}) {
        if (perNumber > 0)
            round = std::min(round, perNumber * PacketIndex::numbersPerRound);
    }
    const bool clear = round == none ? next == none : nearest + clearMarginOfRound * round <= std::min(next, round - nearest);
    if (clear)
        *partner = nearestRound;
    return clear;
}
