#pragma once

#include <QtGlobal>

#include <cmath>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

// The random source of the packet systems: a 64-bit Mersenne twister whose values are
// turned into numbers here rather than by the standard distributions, so that a seed
// draws the same system with every standard library.
class DrawRandom
{
public:
    explicit DrawRandom(quint64 seed)
        : engine(seed)
    {
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(engine() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [low, high).
    double between(double low, double high) { return low + (high - low) * unit(); }
    // Uniform among low .. high, both included.
    int integer(int low, int high) { return low + static_cast<int>(unit() * (high - low + 1)); }
    // Uniform on a logarithmic scale in [low, high).
    double logBetween(double low, double high) { return std::exp(between(std::log(low), std::log(high))); }
    bool chance(double probability) { return unit() < probability; }
    // Exponentially distributed with the given mean.
    double exponential(double mean) { return -mean * std::log(1.0 - unit()); }
    quint64 next() { return engine(); }
    // The items in a random order.
    std::vector<int> shuffled(std::vector<int> items)
    {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[integer(0, static_cast<int>(i) - 1)]);
        return items;
    }
    // 0 to n - 1 in a random order.
    std::vector<int> order(int n)
    {
        std::vector<int> items(static_cast<size_t>(n));
        std::iota(items.begin(), items.end(), 0);
        return shuffled(std::move(items));
    }

private:
    std::mt19937_64 engine;
};
