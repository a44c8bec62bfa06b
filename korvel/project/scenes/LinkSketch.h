#pragma once

#include <QHash>
#include <QLineF>
#include <QRectF>
#include <QVector>

class DiagramLink;
class QPainter;

// Far out, the links of a diagram as bare strokes that a scene draws in one go
// under its nodes: a straight link as one line, a curved one as a few. Each link
// has its strokes redone as it changes, so a repaint after a change goes through
// no link.
class LinkSketch
{
public:
    // The link's strokes as it is now: none while it is hidden for another link,
    // not shown, or missing an end.
    void update(const DiagramLink *link);
    void remove(const DiagramLink *link);
    // Thin and without antialiasing, the strokes that meet the area (in scene coordinates).
    void draw(QPainter *painter, const QRectF &area) const;

    // How many lines each curved link is drawn with.
    static constexpr int curveSegments = 8;

private:
    struct Slot
    {
        bool curved = false;
        int index = 0;
    };
    // The links' strokes side by side, a curved link's in curveSegments lines in a
    // row, with the link of each slot.
    struct Strokes
    {
        QVector<QLineF> lines;
        QVector<const DiagramLink *> owners;
    };
    Strokes &strokes(bool curved) { return curved ? m_curves : m_straight; }
    void changed() { m_drawnArea = QRectF(); }

    QHash<const DiagramLink *, Slot> m_slots;
    Strokes m_straight;
    Strokes m_curves;
    // The lines last drawn, in the order drawn, and the area they were picked for:
    // kept while no link changes and the area stays.
    mutable QVector<QLineF> m_drawn;
    mutable QRectF m_drawnArea;
};
