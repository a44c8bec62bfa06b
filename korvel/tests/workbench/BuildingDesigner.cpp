// The designer as a user runs it, for the tests that end it during a build: it
// starts with the project given, sets the make given as its "Make" setting and
// builds, and runs until a signal ends it; given a file as well, it quits
// through the application, as at a logout, once that file exists.
#include "KorvelMain.h"
#include "project/PXSettings.h"
#include "workbench/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// A designer that no test ends, ends by itself.
const unsigned int longestRunSeconds = 120;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s project.tnx make [quit-file]\n", argv[0]);
        return 2;
    }
    ::alarm(longestRunSeconds);
    const QString make = QString::fromLocal8Bit(argv[2]);
    const QString quitFile = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    // The designer takes its one argument as the project to open.
    int designerArguments = 2;
    return korvelMain(designerArguments, argv, [make, quitFile](MainWindow &window) {
        PXSettings::instance()->setMake(make);
        window.action(MainWindow::Build)->trigger();
        if (quitFile.isEmpty())
            return;
        auto *poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, [quitFile] {
            if (QFileInfo::exists(quitFile))
                QApplication::quit();
        });
        poll->start(20);
    });
}
