#include "model/PacketIndex.h"

#include "model/EventStore.h"

#include <algorithm>

namespace {

// The keys are sorted by their two 16-bit halves, low half first, each with a
// counting sort that keeps the order of equal halves.
constexpr int halfBits = 16;
constexpr quint32 halfValues = quint32(1) << halfBits;

quint32 half(quint32 key, int shift)
{
    return (key >> shift) & (halfValues - 1);
}

// Turns counts per half value into the position where each value's run starts.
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

void PacketIndex::add(quint32 key, int eventIndex)
{
    if (recorded.empty() || recorded.back().size() == chunkSize) {
        recorded.emplace_back();
        recorded.back().reserve(chunkSize);
    }
    recorded.back().push_back({key, eventIndex});
}

void PacketIndex::finish(const EventStore& events)
{
    store = &events;
    std::vector<quint32> lowStarts(halfValues, 0);
    std::vector<quint32> highStarts(halfValues, 0);
    size_t count = 0;
    for (const Entries& chunk : recorded) {
        count += chunk.size();
        for (const Entry& entry : chunk) {
            ++lowStarts[half(entry.key, 0)];
            ++highStarts[half(entry.key, halfBits)];
        }
    }
    const bool oneHigh = count == 0 || highStarts[half(recorded.front().front().key, halfBits)] == count;
    countsToStarts(lowStarts);
    countsToStarts(highStarts);

    // By the low half, walking the recorded entries backwards: newest first.
    Entries byLow(count);
    for (auto chunk = recorded.rbegin(); chunk != recorded.rend(); ++chunk) {
        for (auto entry = chunk->rbegin(); entry != chunk->rend(); ++entry)
            byLow[lowStarts[half(entry->key, 0)]++] = *entry;
        Entries().swap(*chunk);
    }
    recorded.clear();
    if (oneHigh) {
        entries = std::move(byLow);
        return;
    }
    // By the high half, keeping the order of the first pass within equal halves.
    entries.resize(count);
    for (const Entry& entry : byLow)
        entries[highStarts[half(entry.key, halfBits)]++] = entry;
}

std::pair<PacketIndex::Entries::const_iterator, PacketIndex::Entries::const_iterator>
PacketIndex::range(quint32 key) const
{
    const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    return std::equal_range(entries.begin(), entries.end(), Entry{key, 0}, byKey);
}

PacketEventRef PacketIndex::refOf(const Entry& entry) const
{
    const StoredEvent& event = store->at(entry.eventIndex);
    return {entry.eventIndex, static_cast<quint16>(quint32(event.param2) >> 16), event.type};
}

QVector<PacketEventRef> PacketIndex::values(quint32 key) const
{
    QVector<PacketEventRef> refs;
    const auto found = range(key);
    for (auto it = found.first; it != found.second; ++it)
        refs.append(refOf(*it));
    return refs;
}

void PacketIndex::forEach(const std::function<void(quint32 key, const PacketEventRef& ref)>& visit) const
{
    for (const Entry& entry : entries)
        visit(entry.key, refOf(entry));
}

bool PacketIndex::contains(quint32 key) const
{
    const auto found = range(key);
    return found.first != found.second;
}

QVector<quint32> PacketIndex::keys() const
{
    QVector<quint32> result;
    for (const Entry& entry : entries) {
        if (result.isEmpty() || result.last() != entry.key)
            result.append(entry.key);
    }
    return result;
}
