/*
 * Shows a scene with a zoom control, and chooses for each repaint how the scene is drawn. Both
 * buttons only move the slider, whose valueChanged signal reaches scaleTo(), the one place that
 * sets the scale and the transform. Each repaint compares that transform with the thresholds of
 * DiagramLink to decide about the background picture and the far-out painting. During a drag, the
 * mouse handlers use the same scale to hold the pointer inside the view and to enlarge the scene
 * rectangle.
 */
#include "diagram/DiagramView.h"

#include "project/scenes/DiagramLink.h"
#include "project/scenes/DiagramScene.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

namespace {

// With auto-repeat, a held button emits clicked again every 33 ms, about 30 slider steps a second,
// so going from the middle to either end (25 steps) takes less than a second.
QToolButton *zoomButton(const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(icon));
    button->setAutoRepeat(true);
    button->setAutoRepeatInterval(33);
    button->setAutoRepeatDelay(0);
    return button;
}

} // namespace

DiagramView::DiagramView(QWidget *parent)
    : QGraphicsView(parent)
    , m_zoomInButton(zoomButton(QStringLiteral(":/icons/zoomin.svg"), this))
    , m_zoomSlider(new QSlider(Qt::Horizontal, this))
    , m_zoomOutButton(zoomButton(QStringLiteral(":/icons/zoomout.svg"), this))
    , m_scaleToolBar(new QToolBar(tr("Scale"), this))
{
    Q_INIT_RESOURCE(diagram);
    m_zoomInButton->setToolTip(tr("Zoom in"));
    m_zoomOutButton->setToolTip(tr("Zoom out"));
    m_zoomSlider->setRange(0, 50);
    m_zoomSlider->setSingleStep(1);
    m_zoomSlider->setMaximumWidth(160);
    // Set before valueChanged is connected, so scaleTo() does not run for it; 25 stands for scale
    // 1.0, which m_scale and the view's transform already have.
    m_zoomSlider->setValue(25);
    m_scaleToolBar->setIconSize(QSize(16, 16));
    m_scaleToolBar->addWidget(m_zoomInButton);
    m_scaleToolBar->addWidget(m_zoomSlider);
    m_scaleToolBar->addWidget(m_zoomOutButton);
    connect(m_zoomInButton, &QToolButton::clicked, this, &DiagramView::scaleUp);
    connect(m_zoomSlider, &QSlider::valueChanged, this, &DiagramView::scaleTo);
    connect(m_zoomOutButton, &QToolButton::clicked, this, &DiagramView::scaleDown);
}

void DiagramView::scaleTo(int value)
{
    // Larger values mean a smaller picture: 0 gives 50/25 = 2.0, 25 gives 50/50 = 1.0 and 50 gives
    // 50/75, about 0.67. With the slider's range of 0 to 50 the divisor cannot reach zero.
    m_scale = 50.0 / (value + 25);
    setTransform(QTransform::fromScale(m_scale, m_scale));
}

void DiagramView::scaleUp()
{
    // Zooming in lowers the value. At 0 the slider clamps it and emits no change, so a button held
    // at the end does nothing.
    m_zoomSlider->setValue(m_zoomSlider->value() - 1);
}

void DiagramView::showScene(QGraphicsScene *shown, QPainter::RenderHints hints)
{
    setCacheMode(CacheBackground);
    setDragMode(NoDrag);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(hints);
    setScene(shown);
}

void DiagramView::scaleDown()
{
    m_zoomSlider->setValue(m_zoomSlider->value() + 1);
}

void DiagramView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (QGraphicsScene *shown = scene())
        shown->setSceneRect(shown->itemsBoundingRect().united(mapToScene(rect()).boundingRect()));
}

void DiagramView::drawBackground(QPainter *painter, const QRectF &rect)
{
    if (cacheMode() & CacheBackground)
        painter->fillRect(rect, viewport()->palette().brush(viewport()->backgroundRole()));
    QGraphicsView::drawBackground(painter, rect);
}

void DiagramView::paintEvent(QPaintEvent *event)
{
    auto *diagram = qobject_cast<DiagramScene *>(scene());
    const QTransform transform = viewportTransform();
    m_farOut = diagram && !DiagramLink::isDetailed(transform);
    // Decided before any painting, because the base class consults the cache mode while it paints
    // the background.
    keepBackground(!diagram || !DiagramLink::isSketched(transform));
    if (diagram)
        diagram->beginRepaint();
    if (m_farOut)
        paintFarOut(event);
    else
        QGraphicsView::paintEvent(event);
    if (!diagram)
        return;
    diagram->endRepaint();
    // update() only schedules a repaint, so the remaining labels come with a later paint event and
    // not by recursion into this one.
    if (diagram->labelsLeftForLater())
        viewport()->update();
}

void DiagramView::keepBackground(bool kept)
{
    // Acts only on a change of state: a second call with false would otherwise store CacheNone as
    // the page's mode and lose the real one.
    if (kept == m_backgroundKept)
        return;
    m_backgroundKept = kept;
    // Where the scene draws the links' sketch with the background, it keeps that
    // picture itself: a picture of the view's would be made anew at every zoom
    // (a costly first touch of fresh memory) and cleared wherever a link moves.
    if (!kept) {
        m_pageCacheMode = cacheMode();
        setCacheMode(CacheNone);
    } else {
        setCacheMode(m_pageCacheMode);
    }
}

void DiagramView::paintFarOut(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class opens its own on the viewport,
        // as a widget allows one active painter at a time.
        QPainter painter(viewport());
        painter.setRenderHints(renderHints());
        painter.setClipRegion(event->region());
        const QTransform toViewport = viewportTransform();
        painter.setWorldTransform(toViewport);
        // The exposed rectangle taken back to scene coordinates, with one unit more on each side
        // so that items touching its edge are included.
        const QRectF area = toViewport.inverted().mapRect(QRectF(event->rect())).adjusted(-1, -1, 1, 1);
        // The viewport has filled itself with its background already.
        QGraphicsView::drawBackground(&painter, area);
        // The cast needs no check, since m_farOut is set only when paintEvent() has found a
        // DiagramScene.
        static_cast<DiagramScene *>(scene())->drawItemsFarOut(&painter, area, viewport());
        drawForeground(&painter, area);
    }
    // The view's own repaint of nothing, which readies it for the next changes.
    QPaintEvent nothing{QRegion()};
    QGraphicsView::paintEvent(&nothing);
}

void DiagramView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && itemAt(event->pos()))
        m_dragging = true;
    QGraphicsView::mousePressEvent(event);
}

void DiagramView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QGraphicsView::mouseReleaseEvent(event);
}

QPoint DiagramView::allowedPointerPosition(const QPoint &pos, qreal left, qreal right, qreal top, qreal bottom) const
{
    const int w = width();
    const int h = height();
    QPoint allowed = pos;
    // The right and bottom limits are tested first and win where the view is too small for both
    // margins. With a width of 800 and a right margin of 60, a pointer at x = 790 is brought back
    // to 740.
    if (pos.x() > w - right)
        allowed.setX(int(w - right));
    else if (left > pos.x())
        allowed.setX(int(left));
    if (pos.y() > h - bottom)
        allowed.setY(int(h - bottom));
    else if (top > pos.y())
        allowed.setY(int(top));
    return allowed;
}

void DiagramView::mouseMoveEvent(QMouseEvent *event)
{
    auto *diagram = qobject_cast<DiagramScene *>(scene());
    if (m_dragging && diagram) {
        qreal left, right, top, bottom;
        diagram->grabMargins(&left, &right, &top, &bottom);
        // The margins come in scene units and are scaled to pixels to compare with the pointer.
        // The view's width and height include the scroll bars, so their thickness is added on the
        // right and at the bottom.
        left *= m_scale;
        right = right * m_scale + verticalScrollBar()->width();
        top *= m_scale;
        bottom = bottom * m_scale + horizontalScrollBar()->height();
        const QPoint allowed = allowedPointerPosition(event->pos(), left, right, top, bottom);
        if (allowed != event->pos()) {
            const QPointF corner = mapToScene(allowed);
            // Reaches twice each margin from the corner: with left 30 and right 50 it runs from 60
            // before the corner to 100 after it.
            const QRectF needed(corner.x() - 2 * left, corner.y() - 2 * top, 2 * (left + right), 2 * (top + bottom));
            // The scene rectangle grows first, because ensureVisible() cannot scroll beyond it.
            diagram->setSceneRect(diagram->sceneRect().united(needed));
            ensureVisible(needed, 0, 0);
            QCursor::setPos(mapToGlobal(allowed));
        }
    }
    QGraphicsView::mouseMoveEvent(event);
}
