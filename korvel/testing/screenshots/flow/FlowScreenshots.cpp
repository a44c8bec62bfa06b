// Writes pictures of the flow-chart view into the folder given as the only
// argument (run under a display, e.g. Xvfb, by scripts/screenshots.sh):
//   korvel-flow-chart.png       the sample chart of the source page, the
//                               outer condition selected
//   korvel-flow-chart-drag.png  the last action dragged onto the tail arrow of
//                               the condition's left branch: its place stays
//                               open and the arrow that takes it is red
#include "editor/widgets/flow/ConditionalBlock.h"
#include "editor/widgets/flow/FlowLink.h"
#include "editor/widgets/flow/FlowScene.h"
#include "editor/widgets/flow/FlowThread.h"
#include "editor/widgets/flow/FlowView.h"
#include "editor/widgets/flow/FunctionBlock.h"
#include "editor/widgets/flow/SampleChart.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>

#include <cstdio>

namespace {

void sendMouse(QGraphicsView &view, QEvent::Type type, QPointF scenePos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    const QPoint at = view.mapFromScene(scenePos);
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
    QApplication::processEvents();
}

bool save(QGraphicsView &view, const QString &file)
{
    if (view.grab().save(file))
        return true;
    std::fprintf(stderr, "korvel_flow_screenshots: cannot write %s\n", qPrintable(file));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel_flow_screenshots <output folder>\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    FlowScene scene;
    buildSampleChart(&scene);
    FlowView view(&scene);
    view.setWindowTitle(QStringLiteral("Flow chart"));
    view.resize(scene.itemsBoundingRect().size().toSize() + QSize(24, 24));
    view.show();
    QApplication::processEvents();

    auto *function = static_cast<FunctionBlock *>(scene.root()->at(0));
    FlowThread *body = function->body();
    auto *condition = static_cast<ConditionalBlock *>(body->at(1));
    int failures = 0;

    condition->setSelected(true);
    QApplication::processEvents();
    failures += !save(view, folder + QStringLiteral("/korvel-flow-chart.png"));

    Block *last = body->at(2);
    const QPointF from = last->sceneBoundingRect().center();
    FlowLink *target = condition->left()->tail();
    const QPointF to = target->mapToScene(QPointF(6, target->linkLength() * 0.6));
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(view, QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    failures += !save(view, folder + QStringLiteral("/korvel-flow-chart-drag.png"));
    sendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    return failures ? 1 : 0;
}
