#include "widgets/view/PacketPairing.h"

#include "model/PacketIndex.h"
#include "widgets/view/OffsetWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Whether the node's listed packets of the packet's sender lie within a round of its
// number either way: the node's numbers of the sender passed that number in no other
// round, where it would have logged the key again.
bool passesNoOtherRound(const PacketTimes& times, const PacketTimes::Packet& packet)
{
    struct BySender {
        bool operator()(const PacketTimes::Packet& p, quint32 s) const { return p.sender < s; }
        bool operator()(quint32 s, const PacketTimes::Packet& p) const { return s < p.sender; }
    };
    const auto [first, end] = std::equal_range(times.packets().begin(), times.packets().end(), packet.sender, BySender());
    constexpr qint64 round = PacketIndex::numbersPerRound;
    return first == end || (packet.number - first->number < round && (end - 1)->number - packet.number < round);
}

} // namespace

PacketPairing::PacketPairing(const PacketTimes& a, const PacketTimes& b, std::shared_ptr<const RoundMatch> match,
                             qint64 placedOffset, bool unplaced)
    : a(a)
    , b(b)
    , match(std::move(match))
    , placedOffset(placedOffset)
    , unplaced(unplaced)
{
    if (unplaced) {
        const bool loneKeysTell = loneKeysOffset(&this->placedOffset);
        onMatchLine = !loneKeysTell && this->match->hasLine() && matchSpansARound();
        countersTell = loneKeysTell || onMatchLine;
    }
}

// Whether the packets that the match pairs span a round of their sender or more, on the
// node with fewer packets, for some sender: packets within one round pair with the other
// node's packets of any round alike, and their line may lie rounds off.
bool PacketPairing::matchSpansARound() const
{
    const bool fromA = a.packets().size() <= b.packets().size();
    const PacketTimes& own = fromA ? a : b;
    const std::vector<PacketTimes::Packet>& packets = own.packets();
    for (size_t first = 0; first < packets.size();) {
        size_t end = first + 1;
        while (end < packets.size() && packets[end].sender == packets[first].sender)
            ++end;
        const quint32 sender = packets[first].sender;
        const double round = std::max(a.timePerNumber(sender), b.timePerNumber(sender)) * PacketIndex::numbersPerRound;
        double earliest = std::numeric_limits<double>::infinity();
        double latest = -earliest;
        for (size_t i = first; i < end; ++i) {
            const PacketTimes::Packet& packet = packets[i];
            const quint32 key = PacketIndex::packetKey(qint32(sender), qint32(packet.number));
            qint32 partner = 0;
            if (pairedRound(fromA, packet, key, qint32(PacketIndex::roundOf(packet.number)), match->shiftsOf(packet, fromA),
                            &partner)) {
                earliest = std::min(earliest, double(packet.positiveTime));
                latest = std::max(latest, double(packet.positiveTime));
            }
        }
        if (round > 0 && latest - earliest >= round)
            return true;
        first = end;
    }
    return false;
}

// The rule of docs/design/vesprin-packet-arrows.md: the packet's candidate on the other
// node, where the packet is that one's candidate in turn.
bool PacketPairing::partnerRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                                 qint32* partner) const
{
    qint32 found = 0;
    qint32 back = 0;
    PacketTimes::Packet other;
    if (!candidateRound(fromA, packet, key, round, &found) || !(fromA ? b : a).find(key, found, &other)
        || !candidateRound(!fromA, other, key, found, &back) || back != round)
        return false;
    *partner = found;
    return true;
}

// The pair's matched rounds where they give a partner, else the nearest use of the key
// where it is plainly the nearest.
bool PacketPairing::candidateRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32 round,
                                   qint32* partner) const
{
    const std::vector<qint32> shifts = match->shiftsOf(packet, fromA);
    if (unplaced && loneRound(fromA, packet, key))
        return !shifts.empty() && pairedRound(fromA, packet, key, round, shifts, partner);
    if (unplaced)
        return countersTell && nearestRound(fromA, packet, key, partner);
    return (!shifts.empty() && pairedRound(fromA, packet, key, round, shifts, partner))
        || nearestRound(fromA, packet, key, partner);
}

// Whether the packet's node holds the key in this one round, the other node holds one
// packet of the key that can be one with it, and neither node's numbers of the sender
// passed the number in another round: a node that logged only some of the sender's
// packets over several rounds holds many a key once, of any round.
bool PacketPairing::loneRound(bool fromA, const PacketTimes::Packet& packet, quint32 key) const
{
    if (!passesNoOtherRound(fromA ? a : b, packet) || (fromA ? a : b).rounds(key).size() != 1)
        return false;
    int candidates = 0;
    bool alone = false;
    for (const PacketTimes::Round& candidate : (fromA ? b : a).rounds(key)) {
        if (fromA ? PacketTimes::canBeOnePacket(packet, candidate.packet)
                  : PacketTimes::canBeOnePacket(candidate.packet, packet)) {
            ++candidates;
            alone = passesNoOtherRound(fromA ? b : a, candidate.packet);
        }
    }
    return candidates == 1 && alone;
}

// The offset of b's counters against a's that the packets joined by their lone keys tell:
// the middle of the window their bounds leave, or its one bound where they bound it one
// way only; false where they join none or their bounds cross. The node with fewer
// packets is asked.
bool PacketPairing::loneKeysOffset(qint64* offset) const
{
    const bool fromA = a.packets().size() <= b.packets().size();
    OffsetWindow window;
    for (const PacketTimes::Packet& packet : (fromA ? a : b).packets()) {
        const quint32 key = PacketIndex::packetKey(qint32(packet.sender), qint32(packet.number));
        const qint32 round = qint32(PacketIndex::roundOf(packet.number));
        qint32 partner = 0;
        PacketTimes::Packet other;
        if (!loneRound(fromA, packet, key)
            || !pairedRound(fromA, packet, key, round, match->shiftsOf(packet, fromA), &partner)
            || !(fromA ? b : a).find(key, partner, &other))
            continue;
        const PacketTimes::Packet& inA = fromA ? packet : other;
        const PacketTimes::Packet& inB = fromA ? other : packet;
        const double bound = double(inA.positiveTime) - double(inB.positiveTime);
        if (PacketTimes::firstOfTwo(inA, inB))
            window.low = std::max(window.low, bound);
        else
            window.high = std::min(window.high, bound);
    }
    if (window.crossed() || (!std::isfinite(window.low) && !std::isfinite(window.high)))
        return false;
    *offset = qint64(window.bothWays() ? window.low / 2 + window.high / 2
                                       : std::isfinite(window.low) ? window.low : window.high);
    return true;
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

double PacketPairing::offsetAt(double bTime) const
{
    return onMatchLine ? match->lineAt(bTime) : double(placedOffset);
}

bool PacketPairing::nearestRound(bool fromA, const PacketTimes::Packet& packet, quint32 key, qint32* partner) const
{
    const PacketTimes& other = fromA ? b : a;
    constexpr double none = std::numeric_limits<double>::infinity();
    double nearest = none;
    double next = none;
    qint32 nearestRound = 0;
    for (const PacketTimes::Round& candidate : other.rounds(key)) {
        if (!(fromA ? PacketTimes::canBeOnePacket(packet, candidate.packet)
                    : PacketTimes::canBeOnePacket(candidate.packet, packet)))
            continue;
        // The other node's time on the packet's node's time line.
        const double bTime = double(fromA ? candidate.packet.positiveTime : packet.positiveTime);
        const double toOwnLine = fromA ? offsetAt(bTime) : -offsetAt(bTime);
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
    // round must be. Where each node holds the key once, no use of it competes but one
    // that neither node logged, a round or more away: as the node that measures the round
    // longer tells it, for a node that numbers several flows of the sender apart meets
    // their numbers out of turn and measures it far too short.
    const bool onceEach = next == none && (fromA ? a : b).rounds(key).size() == 1;
    double round = none;
    for (const double perNumber : {a.timePerNumber(packet.sender), b.timePerNumber(packet.sender)}) {
        const double measured = perNumber * PacketIndex::numbersPerRound;
        if (perNumber > 0)
            round = round == none ? measured : onceEach ? std::max(round, measured) : std::min(round, measured);
    }
    const bool clear = round == none ? next == none : nearest + clearMarginOfRound * round <= std::min(next, round - nearest);
    if (clear)
        *partner = nearestRound;
    return clear;
}
