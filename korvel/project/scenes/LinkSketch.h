#pragma once

#include "project/scenes/SlotList.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <array>

class DiagramLink;
class QPainter;

// Where a link's line is a pixel wide or less, the lines of all links of a
// diagram as one sketch that the scene draws under its nodes: a straight link as
// one line, a curved one as a few joined. Each link has its strokes redone as it
// changes, so a repaint after a change goes through no link; a repaint with no
// zoom copies the picture drawn last, drawn anew only where links changed.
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

    SlotList<const DiagramLink *, Stroke> m_strokes;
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
    // (in the painter's logical coordinates); nothing drawn when no layer could be had.
    void drawLayer(const Look &look, const QRect &pixels, const QRectF &area) const;
    // Where the strokes changed since the layer was drawn with an otherwise equal
    // look, the layer drawn anew there; false when that cannot be done.
    bool redrawChanged(const Look &look) const;
    // The strokes that meet the area drawn into that part of the layer (in its pixels), cleared first.
    void drawInto(const QRect &part, const QRectF &area) const;
    // The strokes changed in those bounds.
    void changed(const QRectF &bounds);
    // From scene coordinates to the layer's pixels, as it is drawn.
    QTransform layerTransform() const;
    // Memory for a layer of that size, kept for the next repaints.
    bool reserveLayer(const QSize &size) const;
    // That part of the layer, as a picture of its own.
    QImage layerPart(const QRect &part) const;

    // Counts the changes of the strokes.
    quint64 m_version = 1;
    mutable QImage m_layerMemory;
    // What the layer shows, kept while nothing changes: a repaint of the same
    // view copies it.
    mutable Look m_drawnLook;
    mutable QRect m_drawnPixels;
    // Where strokes changed since then, in scene coordinates: one pass over the
    // strokes draws it anew, as the changes of a repaint lie together, around
    // what moved.
    mutable QRectF m_changed;
};
