#include "PacketIndex.h"

#include <algorithm>

void PacketIndex::sortEntries()
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.eventIndex > b.eventIndex;
    });
}

std::pair<std::vector<PacketIndex::Entry>::const_iterator, std::vector<PacketIndex::Entry>::const_iterator>
PacketIndex::range(quint32 key) const
{
    const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    return std::equal_range(entries.begin(), entries.end(), Entry{key, 0}, byKey);
}

QVector<PacketEventRef> PacketIndex::values(quint32 key) const
{
    QVector<PacketEventRef> refs;
    const auto found = range(key);
    for (auto it = found.first; it != found.second; ++it) {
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
    for (const Entry& entry : entries) {
        if (result.isEmpty() || result.last() != entry.key)
            result.append(entry.key);
    }
    return result;
}
