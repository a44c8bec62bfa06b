// Writes a PNG of every window of the trace viewer, opened on the bundled sample
// traces, into the folder given:
//
//   vesprin_screenshots <folder>
//
// Meant to run under a virtual X server with a fresh home folder (scripts/screenshots.sh).
#include "model/Node.h"
#include "model/Project.h"
#include "model/Task.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "widgets/ItemTree.h"
#include "widgets/SettingsWindow.h"
#include "widgets/SmartMenu.h"
#include "widgets/TraceFileReceiver.h"
#include "widgets/TracerWindow.h"
#include "widgets/Viewer.h"
#include "widgets/ViewerPrompt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPoint>
#include <QStackedWidget>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Saves pictures of widgets as PNG files in one folder, which the constructor creates along with
// any parents it lacks.
class Camera
{
public:
    explicit Camera(const QString& folder)
        : folder(folder)
    {
        QDir().mkpath(folder);
    }

    // Returns false when the file cannot be written, and prints the path of each picture that was.
    bool take(QWidget* widget, const QString& name)
    {
        // Handling events can post further ones, such as layout requests and repaints, so the
        // queue is run several times before the widget is grabbed.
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

// Searches the tree at every depth for the exact text and gives the first match, or null when
// there is none.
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

// Takes three pictures of the one window, so each step starts from the state the step before it
// left.
bool takeMainWindow(Viewer& viewer, Camera& camera)
{
    TracerWindow* window = viewer.window();
    window->itemTree()->expandAll();
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "[1] controller"));
    bool ok = camera.take(window, "vesprin-main-window");

    window->action(TracerWindow::MenuModeMenusAndToolbars)->trigger();
    window->itemTree()->setCurrentItem(itemNamed(window->itemTree(), "Steering"));
    // take() stands before ok, so an earlier failure does not short-circuit this picture away.
    ok = camera.take(window, "vesprin-main-window-menus-and-toolbars") && ok;
    // Without this the event picture below would still show menus and toolbars.
    window->action(TracerWindow::MenuModeTabs)->trigger();

    // An event chosen in a view: the packet that node 1 sends.
    Node* controller = viewer.tracer().projects().begin().value()->nodeById(1);
    // Takes for granted that the sample of node 1 holds a packet-sending event.
    const int sending = firstEventOfType(*controller, SYNC_PACKET_SENDING);
    // The event is shown through the task that its record names, which becomes the current item.
    Task* current = controller->tasks.value(controller->record(sending).taskId).data();
    viewer.tracer().setCurrentTracerItem(current, TracerItem::TASK_EVENT, sending, sending);
    return camera.take(window, "vesprin-event-properties") && ok;
}

bool takeSettings(Viewer& viewer, Camera& camera)
{
    viewer.window()->action(TracerWindow::Settings)->trigger();
    // The dialog is looked up among the window's children, so the action has to return while the
    // dialog is still open.
    auto* dialog = viewer.window()->findChild<SettingsWindow*>();
    bool ok = true;
    for (const char* page : {"Files", "EventChart Look", "EventChart Display"}) {
        dialog->pageTree()->expandAll();
        dialog->pageTree()->setCurrentItem(itemNamed(dialog->pageTree(), page));
        // The page title becomes part of the file name: "EventChart Look" gives
        // vesprin-settings-eventchart-look.
        ok = camera.take(dialog, QString("vesprin-settings-%1").arg(QString(page).toLower().replace(' ', '-'))) && ok;
    }
    dialog->close();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Tested after QApplication is built, since that removes Qt's own options, such as -platform,
    // from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    // Comes before the viewer is built, so that its windows find their icons and settings
    // description.
    initVesprinResources();
    Camera camera(QString::fromLocal8Bit(argv[1]));
    ConsolePrompt prompt;
    Viewer viewer(prompt, TraceFileReceiver::defaultSocketPath());
    const QString samples = QString(FIXTURES_DIR) + "/traces/sample/";
    if (!viewer.init({"Vesprin", samples + "node1.trace", samples + "node2.trace", samples + "node3.trace"}))
        return 1;
    viewer.window()->resize(1180, 720);
    // Both results are stored before they are combined, so a failed window picture does not keep
    // the settings pictures from being taken.
    const bool windowTaken = takeMainWindow(viewer, camera);
    const bool settingsTaken = takeSettings(viewer, camera);
    return windowTaken && settingsTaken ? 0 : 1;
}
