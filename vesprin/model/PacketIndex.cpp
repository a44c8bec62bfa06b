#include "model/PacketIndex.h"

#include "model/EventStore.h"
#include "model/IdDecoding.h"
#include "model/TraceTables.h"

#include <algorithm>

namespace {

// The keys are sorted with counting sorts over 16-bit halves. The high half holds a
// node ID, and a trace names few nodes: the ranks of those present, times 2^16, plus
// the low half, order the keys in one pass over the events. With many node IDs, two
// passes do: by the low half, then, keeping that order, by the high one.
constexpr int halfBits = 16;
constexpr quint32 halfValues = quint32(1) << halfBits;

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

// Calls visit(key, event index) for each indexed event, from the newest to the oldest.
template <typename Visit>
void PacketIndex::forEachIndexed(const QVector<IdDecoding>& decodings, Visit visit) const
{
    int decoding = decodings.size() - 1;
    for (int i = store->size() - 1; i >= 0; --i) {
        while (decoding > 0 && decodings[decoding].firstEvent > i)
            --decoding;
        const StoredEvent& event = store->at(i);
        if (isIndexedPacketEvent(event.type))
            visit(packetKey(decodings[decoding].nodeIdOf(event.param1), event.param2), i);
    }
}

bool PacketIndex::build(const EventStore& events, const QVector<IdDecoding>& decodings)
{
    store = &events;
    count = 0;
    std::vector<quint32> highRanks(halfValues, 0);
    forEachIndexed(decodings, [&](quint32 key, int) {
        highRanks[highHalf(key)] = 1;
        ++count;
    });
    if (count == 0)
        return true;
    quint32 highs = 0;
    for (quint32& rank : highRanks)
        rank = rank ? highs++ : 0;
    const bool onePass = highs <= std::max<size_t>(4, count / halfValues);
    const auto firstBucket = [&](quint32 key) { return onePass ? (highRanks[highHalf(key)] << halfBits) | lowHalf(key) : lowHalf(key); };
    std::vector<quint32> starts(onePass ? size_t(highs) << halfBits : halfValues, 0);
    forEachIndexed(decodings, [&](quint32 key, int) { ++starts[firstBucket(key)]; });
    countsToStarts(starts);

    // Walking the events backwards puts the newest first within a key.
    Entries sorted = LargeBlocks::allocateArray<Entry>(count);
    if (!sorted)
        return false;
    forEachIndexed(decodings, [&](quint32 key, int index) { sorted[starts[firstBucket(key)]++] = {key, index}; });
    if (onePass) {
        entries = std::move(sorted);
        return true;
    }
    entries = LargeBlocks::allocateArray<Entry>(count);
    if (!entries)
        return false;
    std::fill(starts.begin(), starts.end(), 0);
    for (size_t i = 0; i < count; ++i)
        ++starts[highHalf(sorted[i].key)];
    countsToStarts(starts);
    for (size_t i = 0; i < count; ++i)
        entries[starts[highHalf(sorted[i].key)]++] = sorted[i];
    return true;
}

std::pair<const PacketIndex::Entry*, const PacketIndex::Entry*> PacketIndex::range(quint32 key) const
{
    const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    return std::equal_range(entries.get(), entries.get() + (entries ? count : 0), Entry{key, 0}, byKey);
}

QVector<PacketEventRef> PacketIndex::values(quint32 key) const
{
    QVector<PacketEventRef> refs;
    const auto found = range(key);
    for (const Entry* it = found.first; it != found.second; ++it) {
        const StoredEvent& event = store->at(it->eventIndex);
        refs.append({it->eventIndex, static_cast<quint16>(quint32(event.param2) >> 16), event.type});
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
