#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// Looks through text sixteen bytes at a time with the compiler's vector types (SSE2
// on x86-64, NEON on ARM), where a loop over single bytes is what megabytes of
// headers would spend most of their reading in: long names, long blanks and the
// rest of a line that is skipped.
namespace byteBlocks {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte of a block is read as its lowest");

using Block = unsigned char __attribute__((vector_size(16)));
// A block's lanes as a comparison gives them: all bits set where it holds.
using Lanes = decltype(std::declval<Block>() == std::declval<Block>());

inline Lanes is(Block block, unsigned char c)
{
    return block == c;
}

// The lanes of the bytes from `low` to `high`.
inline Lanes between(Block block, unsigned char low, unsigned char high)
{
    return block - low <= static_cast<unsigned char>(high - low);
}

// The first lane set, or 16.
inline std::size_t firstSet(Lanes lanes)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    if (halves[0] != 0)
        return static_cast<std::size_t>(__builtin_ctzll(halves[0])) / 8;
    if (halves[1] != 0)
        return 8 + static_cast<std::size_t>(__builtin_ctzll(halves[1])) / 8;
    return 16;
}

// The first byte from `p` on, before `end`, whose lane `test` sets in a block, or
// `end`. The last bytes are tested in a block filled up with `filler`, which `test`
// must set.
template <class Test>
const char* findFirst(const char* p, const char* end, Test test, char filler)
{
    Block block;
    for (; end - p >= 16; p += 16) {
        std::memcpy(&block, p, sizeof block);
        const std::size_t first = firstSet(test(block));
        if (first < 16)
            return p + first;
    }
    std::memset(&block, filler, sizeof block);
    std::memcpy(&block, p, static_cast<std::size_t>(end - p));
    return p + firstSet(test(block));
}

} // namespace byteBlocks
