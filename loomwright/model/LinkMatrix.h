#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class Trunk;

// Which trunk leads from the node with id s to the node with id t, for N nodes;
// stored sparsely, so its size grows with the links and not with N squared.
class LinkMatrix
{
public:
    void resize(int nodeCount);
    int size() const { return static_cast<int>(m_neighbours.size()); }

    Trunk* get(int source, int target) const;
    void set(int source, int target, Trunk* trunk);
    // The ids t with an entry [source][t], in ascending order.
    const std::vector<int>& neighbours(int source) const;

private:
    static uint64_t key(int source, int target);

    std::unordered_map<uint64_t, Trunk*> m_entries;
    mutable std::vector<std::vector<int>> m_neighbours;
    mutable std::vector<bool> m_sorted;
};
