#pragma once

#include "timetruth/TruthRandom.h"

#include <QString>

#include <vector>

// The ways in which the steps between a trace's events are drawn, every step shorter
// than the counters can tell (`limit` ticks); `period` is what a decrease of the
// counters counts (idle stretches span whole periods in steps under half of one).
class GapShapes
{
public:
    enum Shape { Uniform, Exponential, HeavyTail, Bursts, IdlePeriods, NearLimit, Dense, Mixed };
    static constexpr int shapeCount = 8;
    static QString name(Shape shape);

    GapShapes(TruthRandom& random, quint64 limit, quint64 period);

    // `count` steps of the shape.
    std::vector<quint64> draw(Shape shape, int count);
    // Short steps: up to a ten-thousandth to a millionth of the limit, at least 2 ticks.
    std::vector<quint64> dense(int count);
    // Steps each under half a period and under the limit, adding up to `span` ticks:
    // `steps` of them, or a few more than the fewest that can span it.
    std::vector<quint64> idleStretch(quint64 span, int steps = 0);

private:
    // One step under the limit.
    quint64 belowLimit(double ticks) const;
    void append(Shape shape, int count, std::vector<quint64>& gaps);
    quint64 idleLimit() const;

    TruthRandom& random;
    quint64 limit;
    quint64 period;
};
