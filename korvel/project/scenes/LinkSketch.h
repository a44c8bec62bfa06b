#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <array>

class DiagramLink;
class QPainter;

// Where a link's line is a pixel wide or less, the lines of all links of a
// diagram as one sketch that the scene draws under its nodes: a straight link as
// one line, a curved one as a few joined. Each link has its strokes redone as it
// changes, so a repaint after a change goes through no link; a repaint with no
// change and no zoom copies the picture drawn last.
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
    // How the strokes are drawn: with that transform onto a device of that pixel
    // ratio, as the strokes were at that version.
    struct Look
    {
        QTransform transform;
        qreal ratio = 0;
        bool antialiased = false;
        quint64 version = 0;
        bool operator==(const Look &other) const
        {
            return transform == other.transform && ratio == other.ratio && antialiased == other.antialiased
                   && version == other.version;
        }
    };
    // The strokes that meet the area drawn into the layer for those device pixels
    // (in the painter's logical coordinates); false when no layer could be had.
    bool drawLayer(const Look &look, const QRect &pixels, const QRectF &area) const;
    // A picture of that size, in memory kept for the next repaints, that the
    // strokes are drawn into before it goes onto the painter's device.
    QImage layer(const QSize &size) const;

    // Counts the changes of the strokes.
    quint64 m_version = 1;
    mutable QImage m_layerMemory;
    // What the layer shows, kept while nothing changes: a repaint of the same
    // view copies it.
    mutable Look m_drawnLook;
    mutable QRect m_drawnPixels;
};
