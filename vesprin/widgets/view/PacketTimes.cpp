#include "widgets/view/PacketTimes.h"

#include "model/Node.h"
#include "model/TraceTables.h"

#include <algorithm>
#include <optional>
#include <vector>

PacketTimes::PacketTimes(const Node* node, Timing timing)
    : node(node)
{
    if (!node)
        return;
    ownId = quint32(node->id);
    // A packet has an event of each sign, where the node logs notifications.
    list.reserve(size_t(node->packetIndex.size()) / 2);
    // The events of the key's round being walked: the index gives a key's events newest
    // first, so its rounds descend.
    bool started = false;
    quint32 key = 0;
    qint32 round = 0;
    std::vector<PacketEventRef> inRound;
    // A time the trace does not know bounds nothing: that of an event before the trace's
    // first timed record (the reader stands it at 0), or one that the reader put for an
    // event it set aside.
    const auto putTime = [&](const PacketEventRef& ref) {
        return (timing == TimedOnly && !node->onTimeLine(ref.eventIndex))
            || std::binary_search(node->setAsideRecords.begin(), node->setAsideRecords.end(), ref.eventIndex);
    };
    const auto finishPacket = [&] {
        const bool marked = std::any_of(inRound.begin(), inRound.end(),
                                        [](const PacketEventRef& ref) { return ref.type == SYNC_MARKER; });
        const OnePacket packet = onePacketOf(inRound.data(), inRound.data() + inRound.size());
        if (started && !marked && packet.positive && !putTime(*packet.positive)
            && !(packet.notification && putTime(*packet.notification))) {
            const PacketEventRef& notification = packet.notification ? *packet.notification : *packet.positive;
            list.push_back({key >> 16, senderTaskOf(*packet.positive),
                            qint64(round) * PacketIndex::numbersPerRound + (key & 0xFFFF),
                            packet.positive->type, packet.positive->hop, bool(packet.notification),
                            counterTime(packet.positive->eventIndex), counterTime(notification.eventIndex), 0});
        }
    };
    node->packetIndex.forEach([&](quint32 refKey, const PacketEventRef& ref) {
        if (!started || refKey != key || ref.round != round) {
            finishPacket();
            started = true;
            key = refKey;
            round = ref.round;
            inRound.clear();
        }
        inRound.push_back(ref);
    });
    finishPacket();
    std::sort(list.begin(), list.end(), [](const Packet& a, const Packet& b) {
        return a.sender != b.sender ? a.sender < b.sender : a.number < b.number;
    });
    markStretches(node->clock.tickNanoseconds());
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

void PacketTimes::markStretches(double tick)
{
    for (size_t first = 0; first < list.size();) {
        size_t end = first + 1;
        while (end < list.size() && list[end].sender == list[first].sender)
            ++end;
        senderRanges.insert(list[first].sender, {first, end});
        const double perNumber = medianTimePerNumber(first, end, tick);
        if (list[first].sender == ownId)
            measureOwnPace(first, end);
        if (perNumber > 0) {
            perNumberOfSender.insert(list[first].sender, perNumber);
            markGaps(first, end);
        }
        measureStretches(first, end);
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
void PacketTimes::markGaps(size_t first, size_t end)
{
    qint32 stretch = 0;
    for (size_t i = first + 1; i < end; ++i) {
        if (gapBetween(list[i - 1], list[i]))
            ++stretch;
        list[i].stretch = stretch;
    }
}

// The span of each stretch among the sender's packets [first, end), which lie in number
// order: the packets of a stretch follow one another there, not always in time.
void PacketTimes::measureStretches(size_t first, size_t end)
{
    for (size_t i = first; i < end;) {
        std::pair<double, double> span(double(list[i].positiveTime), double(list[i].positiveTime));
        size_t next = i + 1;
        for (; next < end && list[next].stretch == list[i].stretch; ++next) {
            span.first = std::min(span.first, double(list[next].positiveTime));
            span.second = std::max(span.second, double(list[next].positiveTime));
        }
        spanOfStretch.emplace(std::make_pair(list[i].sender, list[i].stretch), span);
        i = next;
    }
}

// Of the node's own packets [first, end): the smallest step of their numbers, their times
// in order, the time a round of its numbers takes at the median time from one of them to
// the next (0 for fewer than two), and the silences among them.
void PacketTimes::measureOwnPace(size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i) {
        const qint64 step = i > first ? list[i].number - list[i - 1].number : 0;
        if (step > 0 && (ownStep == 0 || step < ownStep))
            ownStep = step;
        ownTimes.push_back(list[i].positiveTime);
    }
    std::sort(ownTimes.begin(), ownTimes.end());
    std::vector<double> apart;
    for (size_t i = 1; i < ownTimes.size(); ++i)
        apart.push_back(double(ownTimes[i] - ownTimes[i - 1]));
    if (apart.empty() || ownStep <= 0)
        return;
    ownRound = median(&apart) * double(PacketIndex::numbersPerRound) / double(ownStep);
    for (size_t i = 1; i < ownTimes.size() && ownRound > 0; ++i) {
        if (double(ownTimes[i] - ownTimes[i - 1]) >= ownRound / 2)
            ownSilences.push_back(ownTimes[i - 1]);
    }
}

// Whether the node's numbers moved on by more than a step from one of its own packets to
// the other, and somewhere between their times it logged none of its own packets for half
// a round of its numbers or more (without a measure of that round, all the time between
// them). A packet whose notification alone it logged was sent in a silence, but shows the
// later time of its notification: the node may have logged packets it sent after it,
// once the silence was over, before that time.
bool PacketTimes::silentBetween(const Packet& earlier, const Packet& later) const
{
    const qint64 from = std::min(earlier.positiveTime, later.positiveTime);
    const qint64 to = std::max(earlier.positiveTime, later.positiveTime);
    const double half = ownRound / 2;
    if (later.number - earlier.number <= ownStep || double(to - from) < half)
        return false;
    // The own packets logged between the two: [next, end).
    const auto next = std::upper_bound(ownTimes.begin(), ownTimes.end(), from);
    const auto end = std::lower_bound(next, ownTimes.end(), to);
    if (next == end)
        return true;
    if (half <= 0)
        return false;
    if (double(*next - from) >= half || double(to - *(end - 1)) >= half)
        return true;
    const auto silence = std::lower_bound(ownSilences.begin(), ownSilences.end(), *next);
    return silence != ownSilences.end() && *silence < *(end - 1);
}

bool PacketTimes::gapBetween(const Packet& earlier, const Packet& later) const
{
    const double perNumber = perNumberOfSender.value(earlier.sender);
    // A node numbers its own packets and logs each one it sends while it logs packet
    // events: where its numbers move on by a step, however slowly it sends, it missed
    // none of their rounds. Only a silence, in which it sent on without logging any of
    // them, hides rounds of its own numbers.
    if (perNumber <= 0 || (earlier.sender == ownId && !silentBetween(earlier, later)))
        return false;
    const double time = double(later.positiveTime - earlier.positiveTime);
    return time - perNumber * double(later.number - earlier.number) > perNumber * double(PacketIndex::numbersPerRound / 2);
}

std::pair<size_t, size_t> PacketTimes::senderRange(quint32 sender) const
{
    return senderRanges.value(sender, {0, 0});
}

bool PacketTimes::find(quint32 key, qint32 round, Packet* packet) const
{
    const quint32 sender = key >> 16;
    const qint64 number = qint64(round) * PacketIndex::numbersPerRound + (key & 0xFFFF);
    const auto range = senderRange(sender);
    const auto first = list.begin() + std::ptrdiff_t(range.first);
    const auto end = list.begin() + std::ptrdiff_t(range.second);
    const auto listed = std::lower_bound(first, end, number, [](const Packet& p, qint64 n) { return p.number < n; });
    if (listed != end && listed->number == number) {
        *packet = *listed;
        return true;
    }
    if (!node)
        return false;
    const QVector<PacketEventRef> inRound = node->packetIndex.values(key, round);
    if (!packetOf(key, round, inRound.constData(), inRound.constData() + inRound.size(), packet))
        return false;
    packet->stretch = stretchOf(*packet);
    return true;
}

std::vector<PacketTimes::Round> PacketTimes::rounds(quint32 key) const
{
    std::vector<Round> found;
    const QVector<PacketEventRef> events = node ? node->packetIndex.values(key) : QVector<PacketEventRef>();
    for (auto first = events.constBegin(); first != events.constEnd();) {
        const auto end = std::find_if(first, events.constEnd(),
                                      [&](const PacketEventRef& ref) { return ref.round != first->round; });
        Packet packet;
        if (packetOf(key, first->round, first, end, &packet))
            found.push_back({first->round, packet});
        first = end;
    }
    return found;
}

bool PacketTimes::packetOf(quint32 key, qint32 round, const PacketEventRef* newest, const PacketEventRef* end,
                           Packet* packet) const
{
    const OnePacket found = onePacketOf(newest, end);
    if (!found.positive && !found.notification)
        return false;
    const PacketEventRef& shown = found.positive ? *found.positive : *found.notification;
    const PacketEventRef& notification = found.notification ? *found.notification : shown;
    *packet = {key >> 16, senderTaskOf(shown), qint64(round) * PacketIndex::numbersPerRound + (key & 0xFFFF),
               found.positive ? shown.type : -shown.type, shown.hop, bool(found.notification),
               counterTime(shown.eventIndex), counterTime(notification.eventIndex), -1};
    return true;
}

qint32 PacketTimes::senderTaskOf(const PacketEventRef& ref) const
{
    return node->decodingAt(ref.eventIndex).localId(node->events.at(ref.eventIndex).param1);
}

qint64 PacketTimes::counterTime(int eventIndex) const
{
    return static_cast<qint64>(node->events.at(eventIndex).ts - node->events.at(0).ts);
}

QVector<PacketEventRef> PacketTimes::events(quint32 key, qint32 round) const
{
    QVector<PacketEventRef> inRound = node ? node->packetIndex.values(key, round) : QVector<PacketEventRef>();
    const OnePacket packet = onePacketOf(inRound.constData(), inRound.constData() + inRound.size());
    const auto ofThePacket = [&packet](const PacketEventRef& ref) {
        return (packet.positive && ref.eventIndex == packet.positive->eventIndex)
            || (packet.notification && ref.eventIndex == packet.notification->eventIndex);
    };
    inRound.erase(std::remove_if(inRound.begin(), inRound.end(), [&](const PacketEventRef& ref) { return !ofThePacket(ref); }),
                  inRound.end());
    return inRound;
}

PacketTimes::OnePacket PacketTimes::onePacketOf(const PacketEventRef* newest, const PacketEventRef* end)
{
    OnePacket packet;
    for (const PacketEventRef* ref = end; ref != newest;) {
        --ref;
        if (ref->type > 0 && ref->type != SYNC_MARKER) {
            packet.positive = *ref;
            break;
        }
    }
    for (const PacketEventRef* ref = end; ref != newest;) {
        --ref;
        if (ref->type < 0 && (packet.positive ? ref->type == -packet.positive->type : !packet.notification)) {
            packet.notification = *ref;
            break;
        }
    }
    return packet;
}

// The stretch of the listed packets of the sender that the packet lies in: with the one
// before it, unless a gap lies between them; else with the one after it, unless a gap
// lies between those.
qint32 PacketTimes::stretchOf(const Packet& unlisted) const
{
    const auto range = senderRange(unlisted.sender);
    const auto first = list.begin() + std::ptrdiff_t(range.first);
    const auto end = list.begin() + std::ptrdiff_t(range.second);
    const auto after = std::lower_bound(first, end, unlisted.number,
                                        [](const Packet& p, qint64 number) { return p.number < number; });
    if (after != first && !gapBetween(*(after - 1), unlisted))
        return (after - 1)->stretch;
    if (after != end && !gapBetween(unlisted, *after))
        return after->stretch;
    return -1;
}
