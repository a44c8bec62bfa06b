#pragma once

#include <QStringList>

#include <memory>

class TraceFileReceiver;
class Tracer;
class TracerWindow;
class ViewerPrompt;

// The running trace viewer: its core, the receiver of files from later starts and the
// main window. init() starts it the way the program does; the destructor closes the
// window, with its views, before the projects.
class Viewer
{
public:
    // The receiver listens on socketPath; an empty path leaves later starts without one.
    Viewer(ViewerPrompt& prompt, const QString& socketPath);
    ~Viewer();

    // Builds the tables, the receiver and the window, shows the window and starts to load
    // every argument after the program's name as a trace file, all of them together
    // (TraceLoad). False after an error, which has been shown.
    bool init(const QStringList& arguments);

    Tracer& tracer() const { return *core; }
    TracerWindow* window() const { return mainWindow.get(); }
    TraceFileReceiver* receiver() const { return fileReceiver.get(); }

private:
    void start(const QStringList& arguments);

    ViewerPrompt& prompt;
    QString socketPath;
    std::unique_ptr<Tracer> core;
    std::unique_ptr<TraceFileReceiver> fileReceiver;
    std::unique_ptr<TracerWindow> mainWindow;
};
