#pragma once

#include <QDockWidget>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QPropertyAnimation;
class TabDockWidgetTitle;
class TabMainWindow;

// A dock window of TabMainWindow. It never enters QMainWindow's dock machinery:
// while its area is in auto-hide mode it is a free child of the central widget
// that slides in over the pages from its edge and out again; while the area is
// pinned it is a tab of the area's tab widget. The user cannot close, move or
// float it.
class TabDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    TabDockWidget(const QString &title, TabMainWindow *mainWindow);

    int area() const { return m_area; }
    void setArea(int area) { m_area = area; }
    QRect shownGeometry() const { return m_shownGeometry; }
    QRect hiddenGeometry() const { return m_hiddenGeometry; }
    const QTimer &hideTimer() const { return m_hideTimer; }
    TabDockWidgetTitle *title() const { return m_title; }

    // Where the dock sits when slid in and where it slides to, from the main
    // window's docking rectangle and the dock's size hint; moves it to the former.
    void updateGeometries();
    // Slides the dock out one second from now, unless it is slid in again before.
    // While the dock is kept, the second starts only when the keep ends.
    void startHideTimer();
    // A kept dock does not slide out by itself (its tab still slides it out).
    void setKept(bool kept);
    void setAutoHideIcon(const QIcon &icon);

    // The length of one slide, in milliseconds.
    static constexpr int slideDuration = 150;
    static constexpr int hideDelay = 1000;

public slots:
    void slideIn();
    void slideOut();

private slots:
    void toggleAutoHide();

private:
    QPropertyAnimation *slide(const QRect &from, const QRect &to);

    TabMainWindow *m_mainWindow;
    TabDockWidgetTitle *m_title;
    QTimer m_hideTimer;
    QRect m_shownGeometry;
    QRect m_hiddenGeometry;
    int m_area = 0;
    bool m_kept = false;
    // A hide timer asked for while the dock was kept.
    bool m_hideWaiting = false;
    // The slide out under way, if any: a slide in turns it back.
    QPointer<QPropertyAnimation> m_slideOut;
};
