/*
 * Brings the trace viewer up and takes it down around one core. init() runs start() and turns an
 * exception into a message and a false result; start() builds the core's tables, then the
 * receiver, then the window that is given both. Teardown goes in reverse, so the window never
 * outlives the receiver it points to.
 */
#include "widgets/Viewer.h"

#include "model/Project.h"
#include "model/Tracer.h"
#include "widgets/TraceFileReceiver.h"
#include "widgets/TracerWindow.h"
#include "widgets/ViewerPrompt.h"

#include <QFileInfo>

#include <cstdio>

Viewer::Viewer(ViewerPrompt& prompt, const QString& socketPath)
    : prompt(prompt)
    , socketPath(socketPath)
    , core(new Tracer(prompt))
{
}

// The window goes first, with its views: it keeps its settings, and no view is left to
// follow the nodes that leave with their projects afterwards.
Viewer::~Viewer()
{
    mainWindow.reset();
    // values() is a copy, so removing projects does not disturb the loop.
    for (const auto& project : core->projects().values())
        core->removeProject(project.data());
    fileReceiver.reset();
}

bool Viewer::init(const QStringList& arguments)
{
    try {
        start(arguments);
        return true;
    } catch (const QString& error) {
        prompt.critical(error);
    } catch (...) {
        prompt.critical("Unexpected error during initialization.");
    }
    return false;
}

void Viewer::start(const QStringList& arguments)
{
    core->buildTables();
    fileReceiver.reset(new TraceFileReceiver(socketPath));
    // Failing to listen is no reason to stop: it is only told on standard error.
    if (!fileReceiver->listen())
        std::fprintf(stderr, "Vesprin: later starts cannot hand over files: %s\n", qPrintable(fileReceiver->errorString()));
    mainWindow.reset(new TracerWindow(*core, prompt, fileReceiver.get()));
    mainWindow->show();
    QStringList paths;
    for (int argument = 1; argument < arguments.size(); ++argument)
        paths << QFileInfo(arguments[argument]).absoluteFilePath();
    mainWindow->openTracefiles(paths, FROM_CMDLINE);
}
