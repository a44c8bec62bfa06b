#include "DiagramTiming.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <ctime>

namespace DiagramTiming {

namespace {

void sendMouse(QGraphicsView &view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, view.viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

} // namespace

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

double fullRepaint(QGraphicsView &view, double *cold)
{
    view.resetCachedContent();
    Stopwatch first;
    view.viewport()->repaint();
    *cold = first.elapsed();
    std::vector<double> samples;
    for (int i = 0; i < 9; ++i) {
        Stopwatch timer;
        view.viewport()->repaint();
        samples.push_back(timer.elapsed());
    }
    return median(samples);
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

double dragStep(QGraphicsView &view, const QPoint &start, double *worst)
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
    *worst = *std::max_element(samples.begin(), samples.end());
    return median(samples);
}

} // namespace DiagramTiming
