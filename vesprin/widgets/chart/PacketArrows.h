#pragma once

#include <QHash>
#include <QLineF>
#include <QVector>

class QColor;
class QPainter;
class QRect;
struct ChartScene;
struct PacketArrow;
struct TraceEvent;
class ViewNode;

// The arrows between the events of one packet on the nodes of a view: from each packet
// event to the packet's next hop, and from its previous hop, wherever the route shows
// them; a receiving event is also joined to its notification on the same node. An
// arrow whose ends fall on the pixels of an arrow already taken is left out, so a
// repaint strokes each arrow that the screen can tell apart once; the arrows are
// stroked together when the paint ends.
class PacketArrows
{
public:
    explicit PacketArrows(const ChartScene& scene);

    // The arrows of one packet event of a node as the view gives them; none for other events.
    void addArrows(const ViewNode& own, int eventIndex, const TraceEvent& event);
    // One arrow of a node's event, with the time (relTs) of the event it joins. Repeats
    // are found among the arrows of the events in the same pixel column of the same node,
    // so that a node's arrows added in event order leave every repeat out.
    void addArrow(const ViewNode& own, int eventIndex, const PacketArrow& arrow, qint64 targetTime);

    // The segments of the arrows taken, arrow by arrow: the shaft, cut to the painted
    // range, then the head's two strokes when it has one.
    QVector<QLineF> lines() const;
    // The shafts alone.
    QVector<QLineF> shaftLines() const;
    int arrowCount() const { return shafts.size(); }
    // Strokes them all in the colour. Many arrows of the same shape (an opaque colour
    // given) are painted pixel for pixel as their strokes would paint them, at a
    // fraction of the cost.
    void stroke(QPainter& painter, const QColor& color) const;

private:
    struct Shaft {
        QLineF line;
        bool head;
    };
    // An arrow of the present pixel column, before it is cut.
    struct Taken {
        int yo;
        qint64 xt;
        int yt;
        bool forward;
        bool operator==(const Taken& other) const
        {
            return yo == other.yo && xt == other.xt && yt == other.yt && forward == other.forward;
        }
    };

    // Where the arrows of an event of one node to one other node (or the same) end:
    // the rows of the two nodes and their order, found once per paint.
    struct Ends {
        const ViewNode* own;
        int targetId;
        const ViewNode* target;
        int yo[2]; // leaving the node's rows upwards, and (to the same node) downwards
        int yt;
    };

    const Ends* endsOf(const ViewNode& own, int targetId);
    void addShaft(QLineF line, bool withHead);
    // The shape of an arrow between whole pixels: how far it runs, and whether it has a head.
    struct Shape {
        int dx;
        int dy;
        bool head;
        bool operator==(const Shape& other) const { return dx == other.dx && dy == other.dy && head == other.head; }
        friend uint qHash(const Shape& shape, uint seed = 0)
        {
            return ::qHash(qint64(shape.dx) * 1000003 + shape.dy * 2 + (shape.head ? 1 : 0), seed);
        }
    };

    void setIntoImage(QPainter& painter, const QColor& color, const QHash<Shape, QVector<int>>& byShape,
                      QVector<int>* stroked) const;

    const ChartScene& scene;
    QVector<Shaft> shafts;
    QVector<Ends> ends;
    const ViewNode* columnNode = nullptr;
    qint64 columnX = 0;
    QVector<Taken> columnArrows;
};
