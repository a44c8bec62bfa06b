// Vesprin, the trace viewer. A start with a trace file while the viewer already runs
// hands the file to the running viewer and ends; otherwise it becomes the viewer and
// opens every trace file named on its command line.
#include "resources/VesprinResources.h"
#include "widgets/TraceFileReceiver.h"
#include "widgets/TracerWindow.h"
#include "widgets/Viewer.h"
#include "widgets/ViewerPrompt.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(TracerWindow::title);
    QApplication::setApplicationVersion(TracerWindow::version);
    initVesprinResources();
    const QString socketPath = TraceFileReceiver::defaultSocketPath();
    if (forwardToRunningInstance(application.arguments(), socketPath))
        return 0;
    MessageBoxPrompt prompt;
    Viewer viewer(prompt, socketPath);
    if (!viewer.init(application.arguments()))
        return 1;
    return application.exec();
}
