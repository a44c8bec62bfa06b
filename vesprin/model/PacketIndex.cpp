#include "model/PacketIndex.h"

#include "model/EventStore.h"
#include "model/IdDecoding.h"
#include "model/TraceTables.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The keys are sorted with counting sorts, which never compare keys. The high half of a
// key holds a node ID, and a trace names few nodes: ranking those present makes a key
// (its node's rank times 2^16 plus its low half) out of a few times 2^16 values. Its
// upper bits take the events to buckets, written in as many streams as a cache
// holds, and its low 8 bits order each bucket, small enough to sort within a cache.
// With many node IDs, two passes over 16-bit halves do, low half first.
constexpr int halfBits = 16;
constexpr quint32 halfValues = quint32(1) << halfBits;
constexpr quint32 fewNodeIds = 16;
constexpr int fineBits = 8;
constexpr quint32 fineValues = quint32(1) << fineBits;

quint32 lowHalf(quint32 key)
{
    return key & (halfValues - 1);
}

quint32 highHalf(quint32 key)
{
    return key >> halfBits;
}

// Turns counts per bucket into the position where each bucket's run starts.
void countsToStarts(std::vector<quint32>& counts)
{
    quint32 start = 0;
    for (quint32& count : counts) {
        const quint32 size = count;
        count = start;
        start += size;
    }
}

} // namespace

void PacketIndex::note(quint32 key, qint32 type, std::optional<qint64> time)
{
    const quint32 sender = highHalf(key);
    const quint32 number = lowHalf(key);
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    if (senderNumbers.empty())
        senderNumbers.assign(halfValues, {none, 0, none, 0, std::nullopt, 0});
    SenderNumbers& numbers = senderNumbers[sender];
    qint64 counted = number;
    if (numbers.highest != none) {
        const quint32 ahead = lowHalf(number - quint32(numbers.highest));
        const qint64 behind = qint64(numbersPerRound - ahead);
        counted = numbers.highest + ahead;
        if (ahead >= numbersPerRound - roundsBehind && !heardNothingFor(numbers, ahead, time))
            counted = numbers.highest - behind;
    }
    const bool packetEvent = type != SYNC_MARKER;
    if (packetEvent && (numbers.highest == none || counted > numbers.highest)) {
        if (time && numbers.first == none)
            numbers.first = counted, numbers.firstTime = *time;
        else if (time && *time > numbers.highestTime)
            ++numbers.laterSteps;
        numbers.highest = counted;
        numbers.highestTime = time.value_or(0);
    }
    if (time)
        numbers.lastTime = time;
    rounds.push_back(static_cast<qint32>(roundOf(counted)));
    nodeIdsPresent[sender] = true;
    ++count;
}

bool PacketIndex::heardNothingFor(const SenderNumbers& numbers, quint32 ahead, std::optional<qint64> time)
{
    if (!time || !numbers.lastTime || !paceKnown(numbers) || *time <= *numbers.lastTime)
        return false;
    const double pace = double(numbers.highestTime - numbers.firstTime) / double(numbers.highest - numbers.first);
    return double(*time - *numbers.lastTime) > pace * double(ahead) / 2;
}

bool PacketIndex::paceKnown(const SenderNumbers& numbers)
{
    // The pace of a few numbers tells nothing: a node that counts slowly gives them one
    // time, and the transfer times of a few packets may differ by more than it took to
    // send them. Many steps forward at later times tell it within a tick or a transfer
    // time, and so do numbers that span a quarter round.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    return numbers.first != none
        && (numbers.highest - numbers.first >= roundsBehind
            || (numbers.laterSteps >= fewestPaceSteps && numbers.highestTime > numbers.firstTime));
}

// Calls visit(key, event index, round) for each indexed event, from the newest to the
// oldest.
template <typename Visit>
void PacketIndex::forEachIndexed(const QVector<IdDecoding>& decodings, Visit visit) const
{
    int decoding = decodings.size() - 1;
    size_t noted = count;
    for (int i = store->size() - 1; i >= 0; --i) {
        while (decoding > 0 && decodings[decoding].firstEvent > i)
            --decoding;
        const StoredEvent& event = store->at(i);
        if (isIndexedPacketEvent(event.type))
            visit(packetKey(decodings[decoding].nodeIdOf(event.param1), event.param2), i, rounds[--noted]);
    }
}

// A stable counting sort of the events into buckets, newest first within each.
template <typename Bucket>
bool PacketIndex::scatter(const QVector<IdDecoding>& decodings, size_t buckets, Bucket bucketOf, Entries* sorted)
{
    std::vector<quint32> starts(buckets, 0);
    forEachIndexed(decodings, [&](quint32 key, int, qint32) { ++starts[bucketOf(key)]; });
    countsToStarts(starts);
    *sorted = LargeBlocks::allocateArray<Entry>(count);
    if (!*sorted)
        return false;
    Entry* target = sorted->get();
    forEachIndexed(decodings,
                   [&](quint32 key, int index, qint32 round) { target[starts[bucketOf(key)]++] = {key, index, round}; });
    return true;
}

bool PacketIndex::build(const EventStore& events, const QVector<IdDecoding>& decodings)
{
    store = &events;
    if (count == 0)
        return true;
    std::vector<quint32> ranks(halfValues, 0);
    quint32 nodeIds = 0;
    for (quint32 high = 0; high < halfValues; ++high)
        ranks[high] = nodeIdsPresent[high] ? nodeIds++ : 0;
    nodeIdsPresent = std::vector<bool>();
    senderNumbers = std::vector<SenderNumbers>();
    if (nodeIds <= fewNodeIds) {
        const auto coarse = [&](quint32 key) { return ((ranks[highHalf(key)] << halfBits) | lowHalf(key)) >> fineBits; };
        const bool built = scatter(decodings, size_t(nodeIds) << (halfBits - fineBits), coarse, &entries);
        rounds = std::vector<qint32>();
        if (!built)
            return false;
        sortBuckets();
        giveNotificationsTheRoundOfTheirEvent();
        return true;
    }
    Entries byLow;
    const bool scattered = scatter(decodings, halfValues, lowHalf, &byLow);
    rounds = std::vector<qint32>();
    if (!scattered)
        return false;
    entries = LargeBlocks::allocateArray<Entry>(count);
    if (!entries)
        return false;
    std::vector<quint32> starts(halfValues, 0);
    for (size_t i = 0; i < count; ++i)
        ++starts[highHalf(byLow[i].key)];
    countsToStarts(starts);
    for (size_t i = 0; i < count; ++i)
        entries[starts[highHalf(byLow[i].key)]++] = byLow[i];
    giveNotificationsTheRoundOfTheirEvent();
    return true;
}

// The events of each key lie newest first: walked from the oldest, a notification takes
// the round of the key's latest event of its kind that no notification followed yet.
void PacketIndex::giveNotificationsTheRoundOfTheirEvent()
{
    for (size_t start = 0; start < count;) {
        size_t end = start + 1;
        while (end < count && entries[end].key == entries[start].key)
            ++end;
        qint32 unnotifiedType = 0;
        qint32 unnotifiedRound = 0;
        for (size_t i = end; i-- > start;) {
            const qint32 type = store->at(entries[i].eventIndex).type;
            if (type < 0 && type == -unnotifiedType) {
                entries[i].round = unnotifiedRound;
                unnotifiedType = 0;
            } else if (type > 0 && type != SYNC_MARKER) {
                unnotifiedType = type;
                unnotifiedRound = entries[i].round;
            }
        }
        start = end;
    }
}

// Orders each run of entries with equal upper key bits by the low 8 bits, stably.
void PacketIndex::sortBuckets()
{
    std::vector<Entry> bucket;
    for (size_t start = 0; start < count;) {
        const quint32 upper = entries[start].key >> fineBits;
        size_t end = start + 1;
        while (end < count && entries[end].key >> fineBits == upper)
            ++end;
        if (end - start > 1) {
            bucket.assign(entries.get() + start, entries.get() + end);
            std::array<quint32, fineValues + 1> starts{};
            for (const Entry& entry : bucket)
                ++starts[(entry.key & (fineValues - 1)) + 1];
            for (quint32 i = 1; i <= fineValues; ++i)
                starts[i] += starts[i - 1];
            for (const Entry& entry : bucket)
                entries[start + starts[entry.key & (fineValues - 1)]++] = entry;
        }
        start = end;
    }
}

std::pair<const PacketIndex::Entry*, const PacketIndex::Entry*> PacketIndex::range(quint32 key) const
{
    const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    return std::equal_range(entries.get(), entries.get() + (entries ? count : 0), Entry{key, 0, 0}, byKey);
}

PacketEventRef PacketIndex::refOf(const Entry& entry) const
{
    const StoredEvent& event = store->at(entry.eventIndex);
    return {entry.eventIndex, static_cast<quint16>(quint32(event.param2) >> 16), event.type, entry.round};
}

QVector<PacketEventRef> PacketIndex::values(quint32 key) const
{
    QVector<PacketEventRef> refs;
    const auto found = range(key);
    for (const Entry* it = found.first; it != found.second; ++it)
        refs.append(refOf(*it));
    return refs;
}

QVector<PacketEventRef> PacketIndex::values(quint32 key, qint32 round) const
{
    QVector<PacketEventRef> refs;
    const auto found = range(key);
    for (const Entry* it = found.first; it != found.second; ++it) {
        if (it->round == round)
            refs.append(refOf(*it));
    }
    return refs;
}

bool PacketIndex::contains(quint32 key) const
{
    const auto found = range(key);
    return found.first != found.second;
}

QVector<quint32> PacketIndex::keys() const
{
    QVector<quint32> result;
    for (size_t i = 0; entries && i < count; ++i) {
        if (result.isEmpty() || result.last() != entries[i].key)
            result.append(entries[i].key);
    }
    return result;
}
