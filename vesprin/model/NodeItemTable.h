#pragma once

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Items made one after the other into blocks that grow up to a few thousand items:
// items never move, and a million of them take a few hundred allocations.
template <typename Item>
class ItemBlocks
{
public:
    ItemBlocks() = default;
    ItemBlocks(const ItemBlocks&) = delete;
    ItemBlocks& operator=(const ItemBlocks&) = delete;
    ~ItemBlocks()
    {
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
            for (size_t i = block->count; i > 0; --i)
                block->item(i - 1)->~Item();
        }
    }

    template <typename... Arguments>
    Item* emplace(Arguments&&... arguments)
    {
        if (blocks.empty() || blocks.back().count == blocks.back().capacity) {
            const size_t capacity = blocks.empty() ? 16 : std::min<size_t>(blocks.back().capacity * 2, 4096);
            blocks.push_back({std::make_unique<Storage[]>(capacity), capacity, 0});
        }
        Block& block = blocks.back();
        Item* item = new (block.item(block.count)) Item(std::forward<Arguments>(arguments)...);
        ++block.count;
        return item;
    }

    // Calls visit with every item, in the order they were made.
    template <typename Visit>
    void forEach(Visit visit)
    {
        for (Block& block : blocks) {
            for (size_t i = 0; i < block.count; ++i)
                visit(*block.item(i));
        }
    }

private:
    using Storage = std::aligned_storage_t<sizeof(Item), alignof(Item)>;
    struct Block {
        std::unique_ptr<Storage[]> storage;
        size_t capacity;
        size_t count;
        Item* item(size_t i) const { return std::launder(reinterpret_cast<Item*>(&storage[i])); }
    };
    std::vector<Block> blocks;
};

// The tasks or the hubs of a node. The items live in one store in the order they were
// made (the order of their rows in the item tree), are found by local ID through an
// open-addressing index and are listed by ascending ID. A million items cost the items
// themselves and a few pointers each: no allocation, map node or reference count per
// item.
template <typename Item>
class NodeItemTable
{
public:
    using const_iterator = typename std::vector<Item*>::const_iterator;

    NodeItemTable() = default;
    NodeItemTable(const NodeItemTable&) = delete;
    NodeItemTable& operator=(const NodeItemTable&) = delete;

    // The item with this local ID; null when there is none.
    Item* value(int id) const
    {
        if (cells.empty())
            return nullptr;
        for (size_t at = home(id);; at = (at + 1) & (cells.size() - 1)) {
            const Cell& cell = cells[at];
            if (cell.place == 0)
                return nullptr;
            if (cell.id == id)
                return byId[cell.place - 1];
        }
    }
    bool contains(int id) const { return value(id) != nullptr; }
    int size() const { return int(byId.size()); }
    bool isEmpty() const { return byId.empty(); }

    // Makes an item from the arguments of its constructor; its ID must have none yet.
    template <typename... Arguments>
    Item* add(Arguments&&... arguments)
    {
        Item* item = store.emplace(std::forward<Arguments>(arguments)...);
        const int id = item->id;
        Q_ASSERT(!contains(id));
        sorted = sorted && (byId.empty() || byId.back()->id < id);
        byId.push_back(item);
        if ((byId.size() + 1) * 4 > cells.size() * 3)
            rebuildIndex(std::max<size_t>(16, cells.size() * 2));
        else
            enter(id, byId.size());
        return item;
    }

    // Puts the ID list in ascending order after items came out of order; the reader
    // calls it once after its last item.
    void sortById()
    {
        if (sorted)
            return;
        std::sort(byId.begin(), byId.end(), [](const Item* a, const Item* b) { return a->id < b->id; });
        sorted = true;
        rebuildIndex(cells.size());
    }

    // The items by ascending ID.
    const_iterator begin() const { return byId.begin(); }
    const_iterator end() const { return byId.end(); }
    const std::vector<Item*>& byAscendingId() const { return byId; }

    // Calls visit with every item, in the order they were made.
    template <typename Visit>
    void forEachMade(Visit visit) { store.forEach(visit); }

private:
    struct Cell {
        int id = 0;
        quint32 place = 0; // 1 + the item's index in byId, 0 for a free cell
    };

    size_t home(int id) const { return (quint32(id) * 0x9E3779B1u) & (cells.size() - 1); }
    void enter(int id, size_t place)
    {
        size_t at = home(id);
        while (cells[at].place != 0)
            at = (at + 1) & (cells.size() - 1);
        cells[at] = {id, quint32(place)};
    }
    void rebuildIndex(size_t capacity)
    {
        cells.assign(capacity, Cell());
        for (size_t i = 0; i < byId.size(); ++i)
            enter(byId[i]->id, i + 1);
    }

    ItemBlocks<Item> store;
    std::vector<Item*> byId;
    std::vector<Cell> cells; // a power of two of them, at most three quarters taken
    bool sorted = true;
};
