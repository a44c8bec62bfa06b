#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One seeded run of random actions on the designer's main window, over a copy of
// the sample project in a folder of its own: the menu commands and their
// shortcuts, the dialogs and wizards they open dismissed in every way (now and
// then filled in and finished), files opened and context menus shown from the
// docks, typing into the current page, files changed on disk behind the
// designer's back, builds and runs with a stand-in make that fails, waits or
// starts children when told, the project opened again, second starts of the
// designer. The run ends by closing the window as Alt+F4 does, answering its
// questions; it then tells whether the window closed, whether the event loop
// ended, and what was left behind: windows shown, child processes, temporary
// files of saves. On an X server with a window manager, Alt+F4 and the title
// bar's close button go through the window manager, as a user's do.
class MainWindowDriver
{
public:
    struct Settings
    {
        quint64 seed = 0;
        int steps = 200;
        // The designer program that second starts run; none without it.
        QString designerProgram;
        // Receives each line of the log as it is written, when set.
        std::function<void(const QString &)> logSink;
    };

    struct Outcome
    {
        // What went wrong; empty when the run passed.
        QStringList failures;
        int actions = 0;
        // The commands the stand-in make ran.
        int makeRuns = 0;
        // Dialogs, boxes and menus dismissed or answered.
        int dialogs = 0;
        // Closes that the window manager asked for and that closed the window.
        int desktopCloses = 0;
        // The seed and every action with what it did, for replaying a failure.
        QString log;

        bool passed() const { return failures.isEmpty(); }
    };

    // Runs the seed inside the application's event loop (QApplication::exec),
    // which closing the window must end. Needs the application, with no event
    // loop running.
    static Outcome run(const Settings &settings);
};
