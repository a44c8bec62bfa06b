/*
 * Slides a dock in over the pages and out again by animating its geometry between two rectangles,
 * which updateGeometries derives from the main window's docking rectangle and the size hint.
 * startHideTimer leads to slideOut after a delay; a kept dock only notes the request, and setKept
 * starts the timer when the keep ends. slideIn calls off both a waiting timer and a slide under
 * way. The title bar's button goes through toggleAutoHide to the main window with m_area, so the
 * area must be set first.
 */
#include "workbench/TabDockWidget.h"

#include "workbench/TabDockWidgetTitle.h"
#include "workbench/TabMainWindow.h"

#include <QPropertyAnimation>

TabDockWidget::TabDockWidget(const QString &title, TabMainWindow *mainWindow)
    : QDockWidget(title, mainWindow->centralWidget())
    , m_mainWindow(mainWindow)
    , m_title(new TabDockWidgetTitle(this))
{
    // Slid in, the dock lies over the pages: nothing of them may show through.
    setAutoFillBackground(true);
    setTitleBarWidget(m_title);
    connect(m_title, &TabDockWidgetTitle::toggleAutoHide, this, &TabDockWidget::toggleAutoHide);
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &TabDockWidget::slideOut);
}

// Both rectangles are in the central widget's coordinates and have the same size, so a slide moves
// the dock without resizing it. With a docking rectangle ending at x = 799 and a hint width of
// 200, a right dock is shown from 599 to 799 and hidden from 799 to 999.
void TabDockWidget::updateGeometries()
{
    const QRect docking = m_mainWindow->dockingRect();
    const QSize hint = sizeHint();
    const int right = docking.right();
    const int bottom = docking.bottom();
    m_shownGeometry = docking;
    switch (m_area) {
    case Qt::LeftDockWidgetArea:
        m_shownGeometry.setRight(hint.width());
        m_hiddenGeometry = QRect(QPoint(-hint.width(), 0), QPoint(0, bottom));
        break;
    case Qt::RightDockWidgetArea:
        m_shownGeometry.setLeft(right - hint.width());
        m_hiddenGeometry = QRect(QPoint(right, 0), QPoint(right + hint.width(), bottom));
        break;
    case Qt::BottomDockWidgetArea:
        m_shownGeometry.setTop(bottom - hint.height());
        m_hiddenGeometry = QRect(QPoint(0, bottom), QPoint(right, bottom + hint.height()));
        break;
    default:
        break;
    }
    setGeometry(m_shownGeometry);
}

void TabDockWidget::startHideTimer()
{
    // Either notes the request or clears an old note, so a later setKept(false) does not start the
    // timer twice.
    m_hideWaiting = m_kept;
    if (!m_kept)
        m_hideTimer.start(hideDelay);
}

void TabDockWidget::setKept(bool kept)
{
    // Set before startHideTimer is called, which would otherwise only note the request again.
    m_kept = kept;
    if (!kept && m_hideWaiting)
        startHideTimer();
}

void TabDockWidget::setAutoHideIcon(const QIcon &icon)
{
    m_title->setAutoHideIcon(icon);
}

void TabDockWidget::slideIn()
{
    m_hideTimer.stop();
    m_hideWaiting = false;
    QRect from = m_hiddenGeometry;
    if (m_slideOut) {
        // Turned back where it is on its way out.
        from = geometry();
        // Stopped before its end, the animation does not emit finished, so the hide connected in
        // slideOut does not run.
        m_slideOut->stop();
    } else if (isVisible()) {
        return;
    } else {
        // Computed afresh, as the window may have been resized while the dock was hidden.
        updateGeometries();
        from = m_hiddenGeometry;
    }
    setVisible(true);
    raise();
    slide(from, m_shownGeometry);
    setFocus(Qt::OtherFocusReason);
    // Keeps mouse events the dock ignores from reaching the central widget beneath it.
    setAttribute(Qt::WA_NoMousePropagation, true);
}

void TabDockWidget::slideOut()
{
    if (!isVisible() || m_slideOut)
        return;
    m_slideOut = slide(m_shownGeometry, m_hiddenGeometry);
    // The dock stays visible until the slide ends, which lets slideIn tell a dock on its way out
    // from a hidden one.
    connect(m_slideOut, &QPropertyAnimation::finished, this, &QWidget::hide);
    setAttribute(Qt::WA_NoMousePropagation, false);
}

QPropertyAnimation *TabDockWidget::slide(const QRect &from, const QRect &to)
{
    // Owned by the dock too, so that a slide under way goes when the dock goes.
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(slideDuration);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The animation deletes itself once stopped; m_slideOut is a QPointer and turns null with it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void TabDockWidget::toggleAutoHide()
{
    m_mainWindow->toggleAutoHide(m_area);
}
