#include "widgets/view/PacketTimes.h"

#include "model/Node.h"
#include "model/TraceTables.h"

#include <algorithm>
#include <optional>
#include <vector>

PacketTimes::PacketTimes(const Node* node)
{
    if (!node)
        return;
    // A packet has an event of each sign.
    list.reserve(size_t(node->packetIndex.size()) / 2);
    // The slots of the packet being walked: the index gives a key's events newest first,
    // so its rounds descend and the oldest event of each sign is the one that stays.
    bool started = false;
    quint32 key = 0;
    qint32 round = 0;
    bool marked = false;
    std::optional<PacketEventRef> positive;
    std::optional<PacketEventRef> negative;
    // A time that the reader put for a glitch bounds nothing.
    const auto putTime = [&](const PacketEventRef& ref) {
        return std::binary_search(node->glitchRecords.begin(), node->glitchRecords.end(), ref.eventIndex);
    };
    const auto finishPacket = [&] {
        if (started && !marked && positive && negative && !putTime(*positive) && !putTime(*negative)) {
            list.push_back({key >> 16, qint64(round) * PacketIndex::numbersPerRound + (key & 0xFFFF), positive->type,
                            positive->hop, node->relTs(positive->eventIndex), node->relTs(negative->eventIndex), 0});
        }
    };
    node->packetIndex.forEach([&](quint32 refKey, const PacketEventRef& ref) {
        if (!started || refKey != key || ref.round != round) {
            finishPacket();
            started = true;
            key = refKey;
            round = ref.round;
            marked = false;
            positive.reset();
            negative.reset();
        }
        if (ref.type == SYNC_MARKER)
            marked = true;
        else if (ref.type > 0)
            positive = ref;
        else if (ref.type < 0)
            negative = ref;
    });
    finishPacket();
    std::sort(list.begin(), list.end(), [](const Packet& a, const Packet& b) {
        return a.sender != b.sender ? a.sender < b.sender : a.number < b.number;
    });
    markStretches(quint32(node->id), node->clock.tickNanoseconds());
}

namespace {

// How many packets of a sender the time per number is measured over first, and how many
// ticks of the node's clock such a span takes, at least, as a rule: a clock that counts
// slowly gives a few packets one time, and over too few ticks the time of a span is a
// tick too long or too short, and often none at all.
constexpr size_t fewestPacketsPerSpan = 32;
constexpr double fewestTicksPerSpan = 32;
// A span takes at most this share of the sender's packets, so that one gap among them
// spoils at most that share of the spans.
constexpr size_t longestSpanShare = 4;

double median(std::vector<double>* values)
{
    const auto middle = values->begin() + std::ptrdiff_t(values->size() / 2);
    std::nth_element(values->begin(), middle, values->end());
    return *middle;
}

} // namespace

void PacketTimes::markStretches(quint32 ownId, double tick)
{
    for (size_t first = 0; first < list.size();) {
        size_t end = first + 1;
        while (end < list.size() && list[end].sender == list[first].sender)
            ++end;
        const double perNumber = medianTimePerNumber(first, end, tick);
        if (perNumber > 0) {
            perNumberOfSender.insert(list[first].sender, perNumber);
            // A node numbers its own packets and logs each one it sends: it misses none
            // of their rounds, however slowly it sends.
            if (list[first].sender != ownId)
                markGaps(first, end, perNumber);
        }
        first = end;
    }
}

// Over spans of several packets, the median: packets that reach the node out of order by
// a little make the time of a short span run back as often as on too far, and leaving
// out either biases the rest. The spans grow until they take enough ticks (ns) of the
// node's clock, but stay short enough that a gap spoils few of them. 0 when no span
// tells.
double PacketTimes::medianTimePerNumber(size_t first, size_t end, double tick) const
{
    if (end - first < 2)
        return 0;
    const size_t longest = std::max<size_t>(1, (end - first) / longestSpanShare);
    for (size_t span = std::min(fewestPacketsPerSpan, longest);; span = std::min(2 * span, longest)) {
        std::vector<double> perNumber;
        std::vector<double> times;
        for (size_t i = first + span; i < end; ++i) {
            const qint64 time = list[i].positiveTime - list[i - span].positiveTime;
            perNumber.push_back(double(time) / double(list[i].number - list[i - span].number));
            times.push_back(double(time));
        }
        if (span == longest || median(&times) >= fewestTicksPerSpan * tick)
            return std::max(0.0, median(&perNumber));
    }
}

// Begins a new stretch of the sender's packets [first, end) after every gap that could
// hold half a round more than the numbers say.
void PacketTimes::markGaps(size_t first, size_t end, double perNumber)
{
    const double halfRound = perNumber * double(PacketIndex::numbersPerRound / 2);
    qint32 stretch = 0;
    for (size_t i = first + 1; i < end; ++i) {
        const double time = double(list[i].positiveTime - list[i - 1].positiveTime);
        if (time - perNumber * double(list[i].number - list[i - 1].number) > halfRound)
            ++stretch;
        list[i].stretch = stretch;
    }
}
