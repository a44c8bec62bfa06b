/*
 * Draws the lists of tick steps that lie between the events of a simulated trace, each list in one
 * chosen pattern. draw() hands an empty list to append(), which adds exactly the asked count and
 * calls itself for the mixed pattern. Scaled random steps are cut by belowLimit(), while idle
 * stretches keep to the tighter bound of idleLimit(). The generator is held by reference, so it
 * must outlive the object, and a change in the order of draws changes what follows.
 */
#include "timetruth/GapShapes.h"

#include <algorithm>
#include <cmath>

GapShapes::GapShapes(TruthRandom& random, quint64 limit, quint64 period)
    : random(random)
    , limit(limit)
    , period(period)
{
}

QString GapShapes::name(Shape shape)
{
    // Indexed by the enum value without a check, so the order must follow Shape.
    static const char* const names[shapeCount] = {"uniform", "exponential", "heavy-tail", "bursts",
                                                  "idle-periods", "near-limit", "dense", "mixed"};
    return names[shape];
}

quint64 GapShapes::belowLimit(double ticks) const
{
    // The negated comparison also turns NaN into 0. Large values stop at limit - 1, which needs a
    // limit of at least 1.
    if (!(ticks >= 0.0))
        return 0;
    return std::min(static_cast<quint64>(ticks), limit - 1);
}

quint64 GapShapes::idleLimit() const
{
    return std::min(limit, period / 2);
}

std::vector<quint64> GapShapes::draw(Shape shape, int count)
{
    std::vector<quint64> gaps;
    gaps.reserve(static_cast<size_t>(count));
    append(shape, count, gaps);
    return gaps;
}

std::vector<quint64> GapShapes::dense(int count)
{
    const double widest = std::max(2.0, static_cast<double>(limit) * std::pow(10.0, -random.unit() * 2.0 - 4.0));
    std::vector<quint64> gaps(static_cast<size_t>(std::max(0, count)));
    for (quint64& gap : gaps)
        gap = belowLimit(random.unit() * (widest + 1.0));
    return gaps;
}

std::vector<quint64> GapShapes::idleStretch(quint64 span, int steps)
{
    const quint64 widest = idleLimit() - 1;
    // Aims at a mean step below three quarters of the widest, so that the uneven weights cannot
    // push a step over it. With widest 100 and span 300 this gives 300 / 75 + 1 = 5 steps of 60 on
    // average, the largest below 60 * 1.1 / 0.9, about 73.
    const int fewest = static_cast<int>(static_cast<double>(span) / (0.75 * static_cast<double>(widest))) + 1;
    if (steps < fewest)
        steps = fewest + static_cast<int>(random.below(3));
    std::vector<double> weights(static_cast<size_t>(steps));
    double sum = 0.0;
    for (double& weight : weights) {
        weight = 0.9 + 0.2 * random.unit();
        sum += weight;
    }
    std::vector<quint64> gaps;
    quint64 placed = 0;
    for (int i = 0; i + 1 < steps; ++i) {
        gaps.push_back(static_cast<quint64>(static_cast<double>(span) * weights[i] / sum));
        placed += gaps.back();
    }
    // The last step takes what truncation left over, so the steps add up to the span exactly
    // unless the cap at widest cuts in.
    gaps.push_back(std::min(widest, span - placed));
    return gaps;
}

void GapShapes::append(Shape shape, int count, std::vector<quint64>& gaps)
{
    const double top = static_cast<double>(limit);
    switch (shape) {
    case Uniform: {
        const double widest = top * random.logUniform(1e-4, 1.0);
        for (int i = 0; i < count; ++i)
            gaps.push_back(belowLimit(random.unit() * widest));
        return;
    }
    case Exponential: {
        const double mean = top * random.logUniform(1e-4, 0.3);
        for (int i = 0; i < count; ++i) {
            // Too long a gap is drawn again rather than cut, which would pile steps up at limit -
            // 1; after 32 tries belowLimit() cuts it after all.
            double gap = top;
            for (int tries = 0; tries < 32 && gap >= top; ++tries)
                gap = -std::log1p(-random.unit()) * mean;
            gaps.push_back(belowLimit(gap));
        }
        return;
    }
    case HeavyTail: {
        const double alpha = 0.7 + 0.9 * random.unit();
        const double least = top * std::pow(10.0, -3.0 - 3.0 * random.unit());
        for (int i = 0; i < count; ++i) {
            double gap = top;
            for (int tries = 0; tries < 32 && gap >= top; ++tries)
                gap = least / std::pow(1.0 - random.unit(), 1.0 / alpha);
            gaps.push_back(belowLimit(gap));
        }
        return;
    }
    case Bursts: {
        const size_t end = gaps.size() + static_cast<size_t>(count);
        const int longest = static_cast<int>(random.between(2, 50));
        const double widest = top * random.logUniform(1e-3, 1.0);
        while (gaps.size() < end) {
            gaps.push_back(belowLimit(random.unit() * widest));
            const int burst = static_cast<int>(random.between(1, longest));
            for (int i = 1; i < burst && gaps.size() < end; ++i)
                gaps.push_back(random.below(3));
        }
        return;
    }
    case IdlePeriods: {
        const size_t end = gaps.size() + static_cast<size_t>(count);
        while (gaps.size() < end) {
            const std::vector<quint64> stretch = dense(static_cast<int>(random.between(5, 200)));
            gaps.insert(gaps.end(), stretch.begin(), stretch.end());
            const double periods = 1.0 + random.unit() * (random.chance(0.5) ? 0.1 : 3.0);
            const std::vector<quint64> idle = idleStretch(static_cast<quint64>(periods * static_cast<double>(period)));
            gaps.insert(gaps.end(), idle.begin(), idle.end());
        }
        // Stretches are added whole and may overshoot the count, so the last one can end in the
        // middle.
        gaps.resize(end);
        return;
    }
    case NearLimit: {
        const double share = random.unit() * 0.5;
        const std::vector<quint64> shortOnes = dense(count);
        for (int i = 0; i < count; ++i)
            gaps.push_back(random.chance(share) ? belowLimit(top * (0.9 + 0.1 * random.unit())) : shortOnes[i]);
        return;
    }
    case Dense: {
        const std::vector<quint64> shortOnes = dense(count);
        gaps.insert(gaps.end(), shortOnes.begin(), shortOnes.end());
        return;
    }
    case Mixed: {
        const size_t end = gaps.size() + static_cast<size_t>(count);
        while (gaps.size() < end) {
            // Draws from the shapes before Mixed, which must stay last in the enum: this keeps the
            // recursion one level deep.
            const Shape part = static_cast<Shape>(random.below(Mixed));
            const int length = static_cast<int>(std::min<quint64>(end - gaps.size(), random.between(20, 2000)));
            append(part, length, gaps);
        }
        return;
    }
    }
}
