#pragma once

#include <QGraphicsView>
#include <QPainter>

class QSlider;
class QToolBar;
class QToolButton;

// The view in which a diagram page shows its scene: a zoom control of two
// repeating buttons and a slider (from 2.0 down to two thirds), a scene
// rectangle that always covers the items and the visible area, and edge
// scrolling while a node is dragged against the border of the view.
class DiagramView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit DiagramView(QWidget *parent = nullptr);

    // The "Scale" tool bar with the zoom control, which the page hands to the main window.
    QToolBar *scaleToolBar() const { return m_scaleToolBar; }
    QSlider *zoomSlider() const { return m_zoomSlider; }
    QToolButton *zoomInButton() const { return m_zoomInButton; }
    QToolButton *zoomOutButton() const { return m_zoomOutButton; }
    double scale() const { return m_scale; }
    // Shows the scene as a diagram page does: on a cached background, without a
    // frame, the view itself never dragged; the page adds its render hints.
    void showScene(QGraphicsScene *scene, QPainter::RenderHints hints);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Far out, where links are bare lines and nodes too small to read, the view
    // paints the scene in two passes of its own (the links' sketch with the
    // background, then the nodes) instead of visiting every item. Up to natural
    // size, where the scene keeps the links' sketch itself, the view keeps no
    // background picture. A repaint that left labels to render asks for another.
    void paintEvent(QPaintEvent *event) override;
    // A background kept as a picture is cleared where it is drawn anew, so that
    // nothing the scene drew there before stays behind.
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private slots:
    void scaleTo(int value);
    void scaleUp();
    void scaleDown();

private:
    // The point the pointer may reach while a node is dragged: as close to each
    // border as the node's extent on that side lets it.
    QPoint allowedPointerPosition(const QPoint &pos, qreal left, qreal right, qreal top, qreal bottom) const;
    void paintFarOut(QPaintEvent *event);
    // Whether the view keeps its background as a picture, as the page set it.
    void keepBackground(bool kept);

    bool m_dragging = false;
    QToolButton *m_zoomInButton;
    QSlider *m_zoomSlider;
    QToolButton *m_zoomOutButton;
    QToolBar *m_scaleToolBar;
    double m_scale = 1.0;
    bool m_farOut = false;
    bool m_backgroundKept = true;
    CacheMode m_pageCacheMode = CacheNone;
};
