// Writes a PNG of every window of the trace viewer, opened on the bundled sample
// traces, into the folder given:
//
//   vesprin_screenshots <folder>
//
// Meant to run under a virtual X server with a fresh home folder (scripts/screenshots.sh).
#include "chartstage/ChartStage.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Task.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "tracegen/ClockedChain.h"
#include "tracegen/SyntheticTrace.h"
#include "widgets/InformationBox.h"
#include "widgets/ItemTree.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/SettingsWindow.h"
#include "widgets/SmartMenu.h"
#include "widgets/TraceFileReceiver.h"
#include "widgets/TraceLoad.h"
#include "widgets/TracerWindow.h"
#include "widgets/Viewer.h"
#include "widgets/ViewerPrompt.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/EventChart.h"
#include "widgets/view/ViewNode.h"
#include "widgets/view/ViewRoot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QScrollArea>
#include <QTableView>
#include <QPoint>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

class Camera
{
public:
    explicit Camera(const QString& folder)
        : folder(folder)
    {
        QDir().mkpath(folder);
    }

    bool take(QWidget* widget, const QString& name)
    {
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
        const QString path = QDir(folder).filePath(name + ".png");
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }

private:
    QString folder;
};

QTreeWidgetItem* itemNamed(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The index of the first event of the node of this type, -1 when there is none.
int firstEventOfType(const Node& node, int type)
{
    for (int index = 0; index < node.eventCount(); ++index) {
        if (node.record(index).type == type)
            return index;
    }
    return -1;
}

bool takeMainWindow(Viewer& viewer, Camera& camera)
{
    TracerWindow* window = viewer.window();
    window->itemTree()->expandAll();
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "[1] controller"));
    bool ok = camera.take(window, "vesprin-main-window");

    window->action(TracerWindow::MenuModeMenusAndToolbars)->trigger();
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "Steering"));
    ok = camera.take(window, "vesprin-main-window-menus-and-toolbars") && ok;
    window->action(TracerWindow::MenuModeTabs)->trigger();

    // An event chosen in a view: the packet that node 1 sends.
    Node* controller = viewer.tracer().projects().begin().value()->nodeById(1);
    const int sending = firstEventOfType(*controller, SYNC_PACKET_SENDING);
    Task* current = controller->tasks.value(controller->record(sending).taskId);
    viewer.tracer().setCurrentTracerItem(current, TracerItem::TASK_EVENT, sending, sending);
    return camera.take(window, "vesprin-event-properties") && ok;
}

bool takeSettings(Viewer& viewer, Camera& camera)
{
    viewer.window()->action(TracerWindow::Settings)->trigger();
    auto* dialog = viewer.window()->findChild<SettingsWindow*>();
    bool ok = true;
    for (const char* page : {"Files", "EventChart Look", "EventChart Display"}) {
        dialog->pageTree()->expandAll();
        dialog->pageTree()->setCurrentItem(itemNamed(dialog->pageTree(), page));
        ok = camera.take(dialog, QString("vesprin-settings-%1").arg(QString(page).toLower().replace(' ', '-'))) && ok;
    }
    dialog->close();
    return ok;
}

// The event chart of the nodes of one project, as a node view holds it.
class ChartWindow
{
public:
    ChartWindow(Tracer& tracer, ViewerPrompt& prompt, const QList<Node*>& nodes, const QString& projectText)
        : stage(prompt)
    {
        EventChart& chart = stage.chartOver(tracer, nodes, projectText);
        chart.setWindowTitle("Event chart");
        chart.resize(1180, 30 + 18 * (stage.root.visibleDescendantCount() + 2));
        chart.show();
        QApplication::processEvents();
        while (chart.zoomOut()) {
        }
    }

    // Zooms in until the axis shows at most `span` nanoseconds, with the event of the node
    // in the middle.
    void centerOn(int nodeRow, int event, double span)
    {
        EventChart& chart = widget();
        while (chart.viewport()->width() / chart.scale() > span && chart.zoomIn()) {
        }
        const ChartFrame frame = chart.scene().frame;
        const qint64 x = frame.contentX(frame.axisPosition(stage.viewNode(nodeRow), event));
        chart.setHorizontalValue(x - (chart.viewport()->width() - frame.header) / 2);
    }

    NodeViewState& state(Node* node) { return stage.state(node); }
    EventChart& widget() { return *stage.chart; }

private:
    ChartStage stage;
};

// The sample project's three nodes, fitted and then zoomed in on the packet that goes
// from node 1 through node 2 to node 3, with the packet's sending event selected.
bool takeSampleCharts(Viewer& viewer, ViewerPrompt& prompt, Camera& camera)
{
    const auto project = viewer.tracer().projects().begin().value();
    QList<Node*> nodes;
    for (int id = 1; id <= 3; ++id)
        nodes << project->nodeById(id);
    ChartWindow window(viewer.tracer(), prompt, nodes, project->folder);
    bool ok = camera.take(&window.widget(), "vesprin-event-chart-fitted");
    // The kernel's bar in which node 1 sends the packet.
    const int sending = firstEventOfType(*nodes[0], SYNC_PACKET_SENDING);
    window.state(nodes[0]).selectionFirst = window.state(nodes[0]).selectionLast = sending - 1;
    window.centerOn(0, sending, 150000);
    return camera.take(&window.widget(), "vesprin-event-chart-zoomed") && ok;
}

// A synthetic node of 400,000 events with 8 tasks, zoomed in on 20,000 of them: drawn
// from its summaries.
bool takeSyntheticChart(Viewer& viewer, ViewerPrompt& prompt, Camera& camera)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("node1.trace"));
    SyntheticTrace::Options options;
    options.eventCount = 400000;
    options.taskCount = 8;
    if (!file.open(QIODevice::WriteOnly) || !SyntheticTrace::write(file, options))
        return false;
    file.close();
    Node* node = viewer.tracer().openTracefile(file.fileName(), viewer.window()->projectsRoot(), FROM_CMDLINE);
    if (!node)
        return false;
    bool ok = false;
    {
        ChartWindow window(viewer.tracer(), prompt, {node}, node->folder);
        window.centerOn(0, node->eventCount() / 2, double(node->totalTime) / 20);
        ok = camera.take(&window.widget(), "vesprin-event-chart-synthetic");
    }
    viewer.tracer().removeProject(node->project);
    return ok;
}

// Four nodes on a chain whose packet numbers wrap every 128 packets and whose windows
// start in different rounds, zoomed in on a packet that node 1 sends late in its trace:
// its arrows join the events of the same packet, not of those that share its number.
bool takeWrappedChart(Viewer& viewer, ViewerPrompt& prompt, Camera& camera)
{
    QTemporaryDir folder;
    const ClockedChain chain(ClockedChain::fourNodesInRounds(6000, 512));
    QList<Node*> nodes;
    for (const QString& path : chain.write(folder.path())) {
        if (Node* node = viewer.tracer().openTracefile(path, viewer.window()->projectsRoot(), FROM_CMDLINE))
            nodes << node;
    }
    if (nodes.size() != chain.nodeCount())
        return false;
    bool ok = false;
    {
        ChartWindow window(viewer.tracer(), prompt, nodes, nodes.first()->folder);
        int sending = -1;
        for (int index = nodes[0]->eventCount() * 9 / 10; index < nodes[0]->eventCount() && sending < 0; ++index) {
            const TraceEvent event = nodes[0]->record(index);
            sending = event.type == SYNC_PACKET_SENDING ? index : -1;
        }
        window.centerOn(0, sending, 1500000);
        ok = camera.take(&window.widget(), "vesprin-event-chart-wrapped");
    }
    viewer.tracer().removeProject(nodes.first()->project);
    return ok;
}

// Two node views side by side (the sample project and node 2 apart), the event list of
// the first, and the task statistics of node 1.
bool takeNodeViews(Viewer& viewer, Camera& camera)
{
    TracerWindow* window = viewer.window();
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "[2] router"));
    window->action(TracerWindow::ViewNodeApart)->trigger();
    window->resize(2000, 760);
    window->viewArea()->setViewMode(QMdiArea::SubWindowView);
    window->viewArea()->tileSubWindows();
    const QList<NodeViewWindow*> views = window->nodeViews();
    if (views.size() != 2)
        return false;
    views.first()->eventList()->selectRow(3);
    bool ok = camera.take(window, "vesprin-node-views");
    ok = camera.take(views.first()->eventList(), "vesprin-event-list") && ok;
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "[1] controller"));
    ok = camera.take(window->taskStatsArea(), "vesprin-task-statistics") && ok;
    return ok;
}

void finishLoads(TracerWindow& window)
{
    while (window.traceLoad().isLoading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The main window while a synthetic node of 2,000,000 events loads, once a part of it is
// read; the load is cancelled afterwards.
bool takeLoading(Viewer& viewer, Camera& camera)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("node1.trace"));
    SyntheticTrace::Options options;
    options.eventCount = 2000000;
    if (!file.open(QIODevice::WriteOnly) || !SyntheticTrace::write(file, options))
        return false;
    file.close();
    TracerWindow* window = viewer.window();
    bool ok = false;
    bool taken = false;
    const QMetaObject::Connection shot =
        QObject::connect(&window->traceLoad(), &TraceLoad::progress, [&](qint64 bytesRead, qint64, const QString&) {
            if (!taken && bytesRead > 0) {
                taken = true;
                ok = camera.take(window, "vesprin-main-window-loading");
                window->traceLoad().cancel();
            }
        });
    window->openTracefiles({file.fileName()}, FROM_TRACER);
    finishLoads(*window);
    QObject::disconnect(shot);
    return ok;
}

// The clock-alignment report of a view of ten nodes: 45 pairs, more than the screen holds.
bool takeAlignmentBox(Camera& camera)
{
    QStringList pairs;
    for (int a = 1; a <= 10; ++a) {
        for (int b = a + 1; b <= 10; ++b)
            pairs << QString("[%1] node%1 / [%2] node%2\nreal displacement: %3 nsec\ncalc displacement: %4 nsec\n")
                         .arg(a)
                         .arg(b)
                         .arg(-1000 * a * b)
                         .arg(-900 * a * b);
    }
    InformationBox box(ViewRoot::syncInfoTitle, pairs.join('\n'));
    box.show();
    return camera.take(&box, "vesprin-alignment-box");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    initVesprinResources();
    Camera camera(QString::fromLocal8Bit(argv[1]));
    ConsolePrompt prompt;
    Viewer viewer(prompt, TraceFileReceiver::defaultSocketPath());
    const QString samples = QString(FIXTURES_DIR) + "/traces/sample/";
    if (!viewer.init({"Vesprin", samples + "node1.trace", samples + "node2.trace", samples + "node3.trace"}))
        return 1;
    finishLoads(*viewer.window());
    viewer.window()->resize(1180, 720);
    const bool windowTaken = takeMainWindow(viewer, camera) && takeLoading(viewer, camera) && takeAlignmentBox(camera);
    const bool settingsTaken = takeSettings(viewer, camera);
    const bool chartsTaken = takeSampleCharts(viewer, prompt, camera) && takeSyntheticChart(viewer, prompt, camera)
        && takeWrappedChart(viewer, prompt, camera);
    const bool viewsTaken = takeNodeViews(viewer, camera);
    return windowTaken && settingsTaken && chartsTaken && viewsTaken ? 0 : 1;
}
