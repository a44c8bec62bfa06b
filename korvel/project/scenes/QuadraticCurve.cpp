/*
 * Measures the curve once, as running sums of chord lengths, so that a distance can later be
 * turned into a parameter by a table search.
 */
#include "project/scenes/QuadraticCurve.h"

#include <QLineF>

#include <algorithm>

QuadraticCurve::QuadraticCurve(const QPointF &start, const QPointF &control, const QPointF &end)
    : m_start(start)
    , m_control(control)
    , m_end(end)
{
    QPointF from = start;
    for (int i = 1; i <= chords; ++i) {
        const QPointF to = pointAt(qreal(i) / chords);
        // The first entry stays 0 and the sums never fall, as the binary search in
        // percentAtLength() needs.
        m_lengths[size_t(i)] = m_lengths[size_t(i - 1)] + QLineF(from, to).length();
        from = to;
    }
}

QPointF QuadraticCurve::pointAt(qreal t) const
{
    const qreal s = 1 - t;
    return s * s * m_start + 2 * s * t * m_control + t * t * m_end;
}

qreal QuadraticCurve::angleAt(qreal t) const
{
    // Half the derivative, which is enough as only its direction counts.
    QPointF direction = (1 - t) * (m_control - m_start) + t * (m_end - m_control);
    // Where the control point lies on an end, the direction there is that of the chord.
    if (direction.isNull())
        direction = m_end - m_start;
    return QLineF(QPointF(), direction).angle();
}

qreal QuadraticCurve::percentAtLength(qreal distance) const
{
    if (!(distance > 0) || length() <= 0)
        return 0;
    if (distance >= length())
        return 1;
    // The first chord that ends beyond the distance holds it.
    const auto end = std::upper_bound(m_lengths.begin() + 1, m_lengths.end(), distance);
    const int chord = int(end - m_lengths.begin()) - 1;
    const qreal start = m_lengths[size_t(chord)];
    // The found end lies beyond the distance, so the divisor is above zero. With chord 3 running
    // from 30 to 40, a distance of 35 gives 3.5 / 32.
    const qreal within = (distance - start) / (*end - start);
    return (chord + within) / chords;
}
