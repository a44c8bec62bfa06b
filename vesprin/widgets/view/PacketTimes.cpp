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
    markStretches(quint32(node->id));
}

namespace {

// How many packets of a sender the time per number is measured over.
constexpr size_t spanOfATimePerNumber = 32;

} // namespace

void PacketTimes::markStretches(quint32 ownId)
{
    for (size_t first = 0; first < list.size();) {
        size_t end = first + 1;
        while (end < list.size() && list[end].sender == list[first].sender)
            ++end;
        const double perNumber = medianTimePerNumber(first, end);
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

// Over spans of several packets: packets that reach the node out of order by a little
// make the steps between neighbours (all the more those that go forward) tell more time
// than the sender takes. 0 when no span tells.
double PacketTimes::medianTimePerNumber(size_t first, size_t end) const
{
    std::vector<double> perNumber;
    const size_t span = std::min(spanOfATimePerNumber, end - first - 1);
    for (size_t i = first + span; span > 0 && i < end; ++i) {
        const qint64 numbers = list[i].number - list[i - span].number;
        const qint64 time = list[i].positiveTime - list[i - span].positiveTime;
        if (numbers > 0 && time > 0)
            perNumber.push_back(double(time) / double(numbers));
    }
    if (perNumber.empty())
        return 0;
    const auto middle = perNumber.begin() + std::ptrdiff_t(perNumber.size() / 2);
    std::nth_element(perNumber.begin(), middle, perNumber.end());
    return *middle;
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
