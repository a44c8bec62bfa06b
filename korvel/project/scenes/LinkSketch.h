#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <array>

class DiagramLink;
class QPainter;

// Where a link's line is a pixel wide or less, the lines of all links of a
// diagram as one sketch that the scene draws under its nodes: a straight link as
// one line, a curved one as a few joined. Each link has its strokes redone as it
// changes, so a repaint after a change goes through no link.
class LinkSketch
{
public:
    // The link's strokes as it is now: none while it is hidden for another link,
    // not shown, or missing an end.
    void update(const DiagramLink *link);
    void remove(const DiagramLink *link);
    // Antialiased, one pixel wide, the strokes that meet the area (in scene coordinates).
    void draw(QPainter *painter, const QRectF &area) const;

    // How many lines each curved link is drawn with.
    static constexpr int curveSegments = 8;

private:
    struct Stroke
    {
        std::array<QPointF, curveSegments + 1> points;
        int count = 0;
        QRectF bounds;
    };

    QHash<const DiagramLink *, int> m_slots;
    QVector<Stroke> m_strokes;
    QVector<const DiagramLink *> m_owners;
    // A picture of that size, in memory kept for the next repaints, that the
    // strokes are drawn into before it goes onto the painter's device.
    QImage layer(const QSize &size) const;
    mutable QImage m_layerMemory;
};
