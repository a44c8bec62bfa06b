#pragma once

#include <QtGlobal>

#include <cmath>

// The random source of the family draws: splitmix64, so that a family and a seed give
// the same member on every machine and library.
class TruthRandom
{
public:
    explicit TruthRandom(quint64 seed)
        : state(seed)
    {
    }

    quint64 next()
    {
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [0, n); 0 when n is 0.
    quint64 below(quint64 n) { return n == 0 ? 0 : static_cast<quint64>((static_cast<unsigned __int128>(next()) * n) >> 64); }
    // Uniform in [low, high], both included.
    qint64 between(qint64 low, qint64 high) { return low + static_cast<qint64>(below(static_cast<quint64>(high - low) + 1)); }
    // Uniform on a logarithmic scale in [low, high).
    double logUniform(double low, double high) { return low * std::exp(unit() * std::log(high / low)); }
    bool chance(double probability) { return unit() < probability; }

private:
    quint64 state;
};
