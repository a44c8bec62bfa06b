#include "DiagramTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>

namespace DiagramTiming {

namespace {

void sendMouse(QGraphicsView &view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, view.viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// Counts the paint events of the widget it filters.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

Spread spread(const std::vector<double> &samples)
{
    return {median(samples), *std::max_element(samples.begin(), samples.end())};
}

Spread fullRepaint(QGraphicsView &view)
{
    // The first full repaint at a scale fills what is kept for that scale (glyphs
    // at that size, pictures): the zoom step measures that, it is not counted here.
    view.resetCachedContent();
    view.viewport()->repaint();
    std::vector<double> samples;
    for (int i = 0; i < 11; ++i) {
        Stopwatch timer;
        view.resetCachedContent();
        view.viewport()->repaint();
        samples.push_back(timer.elapsed());
    }
    return spread(samples);
}

Spread repaintAfterChange(QGraphicsView &view, const std::function<void(int step)> &change)
{
    std::vector<double> samples;
    for (int step = 0; step < 11; ++step) {
        change(step);
        // What the change has repainted by itself is the drag step's measure.
        QApplication::processEvents();
        Stopwatch timer;
        view.viewport()->repaint();
        samples.push_back(timer.elapsed());
    }
    return spread(samples);
}

double sceneRender(QGraphicsScene *scene, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> samples;
    for (int i = 0; i < 9; ++i) {
        Stopwatch timer;
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        scene->render(&painter, QRectF(), scene->itemsBoundingRect());
        painter.end();
        samples.push_back(timer.elapsed());
    }
    return median(samples);
}

ZoomStep zoomStep(QGraphicsView &view, qreal scale)
{
    // As while the slider moves, the step follows a repaint: the caches are warm.
    view.viewport()->repaint();
    view.setTransform(QTransform::fromScale(scale, scale));
    ZoomStep step;
    Stopwatch first;
    view.viewport()->repaint();
    step.first = first.elapsed();
    // The view is still once a tenth of a second passes without a repaint.
    PaintCounter paints;
    view.viewport()->installEventFilter(&paints);
    QElapsedTimer still;
    still.start();
    while (still.elapsed() < 100) {
        const int before = paints.count;
        Stopwatch timer;
        QApplication::processEvents();
        if (paints.count == before) {
            QThread::usleep(200);
            continue;
        }
        step.lastFollowing = timer.elapsed();
        step.worstFollowing = std::max(step.worstFollowing, step.lastFollowing);
        ++step.following;
        still.restart();
    }
    view.viewport()->removeEventFilter(&paints);
    return step;
}

Spread dragStep(QGraphicsView &view, const QPoint &start)
{
    sendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    std::vector<double> samples;
    for (int step = 1; step <= 40; ++step) {
        Stopwatch timer;
        sendMouse(view, QEvent::MouseMove, start + QPoint(step % 20, step / 2), Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        samples.push_back(timer.elapsed());
    }
    sendMouse(view, QEvent::MouseButtonRelease, start + QPoint(20, 20), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    return spread(samples);
}

} // namespace DiagramTiming
