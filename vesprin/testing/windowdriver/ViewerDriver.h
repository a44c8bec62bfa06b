#pragma once

#include "widgets/ViewerPrompt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class DialogDismisser;
class EventChart;
class NodeViewWindow;
class RandomActionDriver;
class TracerWindow;
class Viewer;

// The prompt of a driven viewer: the real boxes, menus and colour dialog, which the
// driver's dismisser closes; the file dialog answers with the files the driver chose
// for the command, and shows the real dialog (cancelled by the dismisser) when none.
class DriverPrompt : public MessageBoxPrompt
{
public:
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                              const QString& filter) override;

    QStringList nextFiles;
};

// Drives the trace viewer's windows by actions drawn from a seed, as a user and the
// world around the program would: trace files opened (good, refused and broken ones),
// changed, cut short and deleted on disk, items chosen in the item tree and the node
// views, every command and shortcut, the mouse on the charts, the settings dialog,
// files handed over by later starts, the program closed and started again. At the end
// the program is asked to close as a user closing its main window does, and whatever it
// left behind is a failure: a window still shown, a child process, a new file, a
// dialog that would not close. On an X server with a window manager the program is
// closed as the desktop asks: Alt+F4 through the window manager, or the window
// manager's close request, as the title bar's close button sends it.
class ViewerDriver
{
public:
    struct Options {
        quint64 seed = 1;
        int steps = 200;
        QString fixturesDir;     // the shared fixtures: traces/ is copied into the run's folder
        QString vesprinProgram;  // started as a second instance now and then; none when empty
        std::function<void(const QString&)> onLog; // each log line as it is written
    };
    struct Outcome {
        QStringList failures; // empty when the run passed
        QString log;
        int actions = 0;
        int desktopCloses = 0; // the closes that went through the window manager
    };

    explicit ViewerDriver(const Options& options);
    ~ViewerDriver();

    Outcome run();

private:
    void prepareFiles();
    void addActions();
    void log(const QString& line);
    void fail(const QString& failure);

    void startViewer(const QStringList& files);
    // Closes the main window as its user does, checks that the program would end, ends
    // it and checks what it left.
    void closeViewer();
    // Asks the window manager to close the main window until it has closed, each time
    // Alt+F4 (to the main window made active, or to whatever window is) or the close
    // request sent to the main window; false when it stays.
    bool closeThroughDesktop(TracerWindow* main);

    QString anyTraceFile();
    QStringList someTraceFiles();
    TracerWindow* window() const;
    QList<NodeViewWindow*> views() const;
    NodeViewWindow* anyView();
    EventChart* anyChart();

    void openThroughDialog(const QStringList& files);
    void chooseTreeItem(bool byMouse);
    void closeByKeys();
    void pressTreeKey();
    void doubleClickTreeItem();
    void contextMenuOnTree();
    void pickFromPopUp();
    void triggerCommand();
    void pressShortcut();
    void openRecent(bool project);
    void selectInEventList();
    void pickNodeInView();
    void closeNodeInView();
    void scrollEventList();
    void activateView();
    void mouseOnChart();
    void useSettingsDialog();
    void changeFileOnDisk();
    void forwardFromSecondStart();
    void startSecondInstance();

    Options options;
    QTemporaryDir folder;
    QDir traces;
    QString runtimeFolder;
    QString tempFolder;
    QSet<QString> runtimeBefore;
    QStringList traceFiles;
    QHash<QString, QByteArray> originals;
    QByteArray savedPath;
    QByteArray savedTemp;
    QByteArray savedRuntime;
    DriverPrompt prompt;
    std::unique_ptr<RandomActionDriver> driver;
    std::unique_ptr<DialogDismisser> dismisser;
    std::unique_ptr<Viewer> viewer;
    QStringList failures;
    QStringList lines;
    int step = 0;
    QElapsedTimer clock; // since the run began: each action's log line tells when it began
    bool mouseHeld = false;
    bool desktop = false; // a window manager closes the program
    int desktopCloses = 0;
};
