#pragma once

#include <cstddef>
#include <vector>

// The gaps between a row of runs, with the widest of every two, four, eight ... of them:
// finds the next gap at least so wide in as many steps as the row's length has bits.
class GapTree
{
public:
    // Appends the gap before the next run.
    void append(float gap);
    // Builds the wider levels once every gap is in.
    void finish();
    // The index of the first gap from `from` on that is at least `width`; the number of
    // gaps when there is none.
    std::size_t firstAtLeast(std::size_t from, float width) const;

private:
    std::vector<std::vector<float>> levels; // levels[0] the gaps; levels[k] the widest of 2^k
};
