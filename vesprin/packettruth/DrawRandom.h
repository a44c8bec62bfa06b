#pragma once

#include <QtGlobal>

#include <cmath>
#include <random>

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
    bool chance(double probability) { return unit() < probability; }
    // Exponentially distributed with the given mean.
    double exponential(double mean) { return -mean * std::log(1.0 - unit()); }
    quint64 next() { return engine(); }

private:
    std::mt19937_64 engine;
};
