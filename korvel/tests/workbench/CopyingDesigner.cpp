// The designer as a user runs it, for the tests that end it in the middle of a
// Save Project As: it starts with the project given, answers the Save Project As
// wizard with the second argument, the project file of the copy, and runs the
// command; exit code 0 when the copy is then the open project. Linked with the
// stop points of the writes, it stops itself where the test's environment says
// (STOP_AT_TEMPORARY and the like); with STOP_IN_WIZARD set it stops while the
// wizard is open, with STOP_WHEN_OPEN once the copy is open.
#include "KorvelMain.h"
#include "dialog/DialogPrompt.h"
#include "project/PXProject.h"
#include "workbench/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// A designer that waits for a message box no test answers ends instead of hanging.
const unsigned int longestRunSeconds = 120;

void stopWhen(const char *variable)
{
    if (std::getenv(variable))
        std::raise(SIGSTOP);
}

// The designer's prompt with the wizard answered.
class AnsweringPrompt : public DialogPrompt
{
public:
    explicit AnsweringPrompt(const QString &copyPath)
        : m_copyPath(copyPath)
    {
    }

    QString saveProjectAs(const QString &) override
    {
        stopWhen("STOP_IN_WIZARD");
        return m_copyPath;
    }

private:
    QString m_copyPath;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s project.tnx copy.tnx\n", argv[0]);
        return 2;
    }
    ::alarm(longestRunSeconds);
    const QString copyPath = QString::fromLocal8Bit(argv[2]);
    AnsweringPrompt prompt(copyPath);
    // The designer takes its one argument as the project to open.
    int designerArguments = 2;
    return korvelMain(designerArguments, argv, [&prompt, copyPath](MainWindow &window) {
        PXPrompt::install(&prompt);
        window.action(MainWindow::SaveProjectAs)->trigger();
        const bool copied =
            window.project() && window.project()->projectDirectory() == QFileInfo(copyPath).absolutePath();
        stopWhen("STOP_WHEN_OPEN");
        QTimer::singleShot(0, [copied] { QApplication::exit(copied ? 0 : 1); });
    });
}
