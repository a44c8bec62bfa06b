#pragma once

#include <QPointF>

#include <array>

// A quadratic Bézier curve with a table of the lengths of a few dozen chords
// along it: its points, directions and distances, as exact as a label's glyphs
// need, without QPainterPath's percent functions, which measure the whole path
// anew on every call. The parameter t runs from 0 at the start to 1 at the end,
// as QPainterPath's percentages do on a path of one curve.
class QuadraticCurve
{
public:
    QuadraticCurve(const QPointF &start, const QPointF &control, const QPointF &end);

    QPointF pointAt(qreal t) const;
    // The direction at t in degrees, counter-clockwise from the x axis as QLineF::angle counts.
    qreal angleAt(qreal t) const;
    qreal length() const { return m_lengths.back(); }
    // The parameter at that distance from the start, within 0 and 1.
    qreal percentAtLength(qreal distance) const;

private:
    static constexpr int chords = 32;
    QPointF m_start;
    QPointF m_control;
    QPointF m_end;
    // The distance along the chords to the start of each, and the whole length last.
    std::array<qreal, chords + 1> m_lengths{};
};
