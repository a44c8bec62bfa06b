#pragma once

#include <QGraphicsItem>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <array>

class DiagramNode;
class DiagramScene;
class QuadraticCurve;

// The base of every link item of both diagrams: a quadratic curve between the
// outlines of two node items, bent to one side by a signed offset so that
// parallel links fan out, with an arrow head at the target (and at the source
// when bidirectional) and an optional label written along the curve. Link items
// sit at (0, 0), so their coordinates are scene coordinates.
class DiagramLink : public QGraphicsItem
{
public:
    // The type by which the scenes recognise link items, in both diagrams.
    enum { Type = UserType + 3 };

    DiagramLink();
    ~DiagramLink() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

    DiagramNode *source() const { return m_source; }
    DiagramNode *target() const { return m_target; }
    // Store the end only; the caller attaches the link with DiagramNode::addLink.
    void setSource(DiagramNode *node) { m_source = node; }
    void setTarget(DiagramNode *node) { m_target = node; }
    // Recomputes the curve from the current node positions; nothing while an end is missing.
    void updatePosition();

    // The triangle of an arrow head at tip, pointing away from from.
    static QPolygonF arrowHead(const QPointF &from, const QPointF &tip);

    // After changing the offset or the ends, the changer calls updatePosition().
    int curveOffset() const { return m_curveOffset; }
    void setCurveOffset(int offset) { m_curveOffset = offset; }
    bool isBidirectional() const { return m_bidirectional; }
    void setBidirectional(bool bidirectional);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    // How many links of the same label this item stands for; above 1 the label shows the count.
    unsigned count() const { return m_count; }
    void setCount(unsigned count);
    // A hidden link paints nothing; another item stands for it.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    // Set while one of the end nodes is held with the left button: the label is not drawn then.
    void setEndPressed(bool pressed);

    QPointF sourcePoint() const { return m_sourcePoint; }
    QPointF targetPoint() const { return m_targetPoint; }
    QPointF controlPoint() const { return m_controlPoint; }
    // The path the label is written along: beside the curve, always left to right.
    QPainterPath labelPath() const { return m_path; }
    // The curve as drawn.
    const QPainterPath &curve() const { return m_curve; }
    // The text shown along the curve: the label, with the count when above 1.
    QString labelText() const;

    // Below this scale of the painter the label and arrow heads would be too
    // small to read, and a link item draws only its selection.
    static constexpr qreal detailScale = 0.4;
    static bool isDetailed(const QPainter *painter);
    static bool isDetailed(const QTransform &transform);
    // Up to this scale a link's line is no more than a pixel wide: the scene draws
    // the lines of all links as one sketch (DiagramScene::drawBackground), and a
    // link item draws its line only while selected.
    static constexpr qreal sketchScale = 1.0;
    static bool isSketched(const QPainter *painter);
    static bool isSketched(const QTransform &transform);
    static QColor colour(bool selected);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    // The scene redraws the curves it draws as one path where this link was.
    void invalidateSimpleCurve();
    void paintLabel(QPainter *painter);
    // The scene as a diagram's; null outside one.
    DiagramScene *diagramScene() const;
    // The curve of the label path, measured.
    QuadraticCurve labelCurve() const;
    // Where the label's glyphs go, in the link's coordinates.
    QRectF labelArea(const QString &text) const;
    void renderLabel(const QRectF &area, const QTransform &world);

    int m_curveOffset = 0;
    QPainterPath m_path;
    // The start, control point and end of the label path.
    std::array<QPointF, 3> m_labelPoints;
    QPainterPath m_curve;
    // The views ask for it on every repaint: kept from the last updatePosition().
    QRectF m_bounds;
    QString m_label;
    bool m_bidirectional = false;
    qreal m_arrowSize = 10.0;
    DiagramNode *m_source = nullptr;
    DiagramNode *m_target = nullptr;
    QPointF m_sourcePoint;
    QPointF m_targetPoint;
    QPointF m_controlPoint;
    bool m_endPressed = false;
    // What the cached label image shows: text, selection, area and scale.
    struct LabelImageKey
    {
        QString text;
        bool selected = false;
        QRectF area;
        QTransform linear;
        bool operator==(const LabelImageKey &other) const
        {
            return text == other.text && selected == other.selected && area == other.area && linear == other.linear;
        }
    };
    LabelImageKey m_labelKey;
    // The label area of the current path and of that text; null until painted.
    QRectF m_labelArea;
    QString m_labelAreaText;
    QPixmap m_labelImage;
    unsigned m_count = 1;
    bool m_hidden = false;
};
