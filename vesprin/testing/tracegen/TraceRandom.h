#pragma once

#include <QtGlobal>

#include <cmath>

// The random numbers of the trace generators: a xorshift generator, so that the same
// seed gives the same traces on every machine. Each draw is a separate call, in a fixed
// order, never two in one expression.
class TraceRandom
{
public:
    explicit TraceRandom(quint32 state)
        : state(state)
    {
    }

    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Uniform in [low, high].
    qint64 between(qint64 low, qint64 high)
    {
        const quint64 upper = next();
        const quint64 wide = (upper << 32) | next();
        return low + qint64(wide % quint64(high - low + 1));
    }

    // Exponentially distributed with this mean.
    qint64 exponential(qint64 mean)
    {
        const double uniform = (double(next()) + 1.0) / 4294967296.0;
        return qint64(-double(mean) * std::log(uniform));
    }

private:
    quint32 state;
};
