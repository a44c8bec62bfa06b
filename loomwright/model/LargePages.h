#pragma once

#include <cstddef>
#include <utility>

// Memory for large tables that are filled once, from the system directly: a block
// of 2 MB or more is asked for with huge pages where the system has them (Linux),
// so that filling it costs one page fault per 2 MB instead of one per 4 KB, which
// on a virtual machine costs about as much as reading the headers whose names fill
// it. Smaller blocks come from the heap, so that a small table takes no huge page.
// A block's bytes are zero when it is given: the system's fresh pages are, so a
// large table is not written twice.
namespace largePages {

void* allocateZeroed(std::size_t bytes);
// `bytes` as given to `allocateZeroed`.
void release(void* block, std::size_t bytes);

// A table of a fixed number of `T`, a type whose objects may be bytes of zero, all
// zero when it is made.
template <class T>
class Table
{
public:
    Table() = default;
    explicit Table(std::size_t size)
        : m_data(static_cast<T*>(allocateZeroed(size * sizeof(T))))
        , m_size(size)
    {
    }
    ~Table()
    {
        if (m_data)
            release(m_data, m_size * sizeof(T));
    }
    Table(Table&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
    {
    }
    Table& operator=(Table&& other) noexcept
    {
        swap(other);
        return *this;
    }

    void swap(Table& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
    }

    T& operator[](std::size_t index) { return m_data[index]; }
    const T& operator[](std::size_t index) const { return m_data[index]; }
    T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace largePages
