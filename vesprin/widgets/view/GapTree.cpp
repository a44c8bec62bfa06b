#include "widgets/view/GapTree.h"

#include <algorithm>

void GapTree::append(float gap)
{
    if (levels.empty())
        levels.emplace_back();
    levels[0].push_back(gap);
}

void GapTree::finish()
{
    while (!levels.empty() && levels.back().size() > 1) {
        const std::vector<float>& finer = levels.back();
        std::vector<float> wider((finer.size() + 1) / 2);
        for (std::size_t i = 0; i < wider.size(); ++i)
            wider[i] = 2 * i + 1 < finer.size() ? std::max(finer[2 * i], finer[2 * i + 1]) : finer[2 * i];
        levels.push_back(std::move(wider));
    }
}

// Up while the gaps passed are narrower (from a left half to the pair above it), then
// down into the first half that holds a gap wide enough.
std::size_t GapTree::firstAtLeast(std::size_t from, float width) const
{
    if (levels.empty())
        return 0;
    const std::size_t count = levels[0].size();
    std::size_t index = from;
    std::size_t level = 0;
    for (;;) {
        if (index >= levels[level].size())
            return count;
        if (levels[level][index] >= width)
            break;
        ++index;
        while (index % 2 == 0 && level + 1 < levels.size()) {
            index /= 2;
            ++level;
        }
    }
    while (level > 0) {
        --level;
        index *= 2;
        if (levels[level][index] < width)
            ++index;
    }
    return index;
}
