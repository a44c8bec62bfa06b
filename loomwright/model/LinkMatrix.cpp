/*
 * Keeps the trunks in a hash map under a packed pair of ids, beside a list of targets per source
 * that is sorted only when it is next read. A resize must come first, since the other steps index
 * those lists by source without a check.
 */
#include "model/LinkMatrix.h"

#include <algorithm>

void LinkMatrix::resize(int nodeCount)
{
    m_entries.clear();
    m_neighbours.assign(nodeCount, {});
    m_sorted.assign(nodeCount, true);
}

uint64_t LinkMatrix::key(int source, int target)
{
    // The casts to 32 bits keep the sign of a negative target out of the source half; source 1 and
    // target 2 give 0x100000002.
    return (static_cast<uint64_t>(static_cast<uint32_t>(source)) << 32)
        | static_cast<uint32_t>(target);
}

Trunk* LinkMatrix::get(int source, int target) const
{
    auto it = m_entries.find(key(source, target));
    return it == m_entries.end() ? nullptr : it->second;
}

void LinkMatrix::set(int source, int target, Trunk* trunk)
{
    if (m_entries.emplace(key(source, target), trunk).second) {
        m_neighbours[source].push_back(target);
        m_sorted[source] = false;
    } else {
        // The pair is known already, so only the trunk changes and the target is not listed twice.
        m_entries[key(source, target)] = trunk;
    }
}

const std::vector<int>& LinkMatrix::neighbours(int source) const
{
    if (!m_sorted[source]) {
        std::sort(m_neighbours[source].begin(), m_neighbours[source].end());
        m_sorted[source] = true;
    }
    return m_neighbours[source];
}
