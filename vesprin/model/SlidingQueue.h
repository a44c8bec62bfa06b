#pragma once

#include <cstddef>
#include <vector>

// A queue that items enter at the back and leave at the front, held in one vector: the
// items that left are dropped only once they outnumber those still held, so that a queue
// of steady length allocates nothing and each item is moved at most once on average.
template <class T>
class SlidingQueue
{
public:
    bool empty() const { return first == items.size(); }
    size_t size() const { return items.size() - first; }
    T& operator[](size_t i) { return items[first + i]; }
    const T& operator[](size_t i) const { return items[first + i]; }
    T& back() { return items.back(); }
    const T& back() const { return items.back(); }

    void push_back(const T& item) { items.push_back(item); }
    // Drops the first `count` items (at most size()).
    void pop_front(size_t count = 1)
    {
        first += count;
        if (first == items.size()) {
            clear();
        } else if (first > items.size() - first) {
            items.erase(items.begin(), items.begin() + std::ptrdiff_t(first));
            first = 0;
        }
    }
    void clear()
    {
        items.clear();
        first = 0;
    }

private:
    std::vector<T> items;
    size_t first = 0;
};
