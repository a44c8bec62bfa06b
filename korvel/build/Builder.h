#pragma once

#include "build/OutputLineBuffer.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

class BuildProcess;
class PXProject;

// Runs make in the project folder for Build, Run and Clean: a queue of command
// lines worked off one after another on one process, started without a shell.
// Everything the process prints is passed on in whole lines, standard output
// and standard error each on its own; the end of the work is told in the same
// stream. The four can-signals drive the build actions.
//
// Each command runs in a process group of its own: Stop (cancelBuild) and
// stopNow (when its project closes) end the whole group, the programs make
// started included, and empty the queue. Every command ends with one line that
// says how: succeeded, failed with its exit code, failed to start, or stopped
// and by what.
class Builder : public QObject
{
    Q_OBJECT
public:
    explicit Builder(PXProject *project);
    ~Builder() override;

    // Queue "<make> all", "<make> -C Output run" or "<make> clean" and start.
    void build();
    void run();
    void clean();

    // The command line of the command running last, as the end messages quote it.
    QString currentCommand() const { return m_command; }
    // Whether a command runs or waits: from build(), run() or clean() until the
    // line that tells the end.
    bool isWorking() const { return m_working; }
    // Ends the command that runs, and everything it started, before returning;
    // its end is told as stopped for the cause ("because the project was closed").
    void stopNow(const QString &cause);

signals:
    void output(QString message);
    void canBuild(bool f);
    void canStop(bool f);
    void canCancel(bool f);

public slots:
    void cancelBuild();

private slots:
    void processQueue(int exitCode);
    void readyRead();

private:
    void enqueue(const QString &arguments);
    void start();
    void startNext();
    void commandFinished(int exitCode);
    void startFailed(QProcess::ProcessError error);
    // Passes on the unfinished last lines of both channels.
    void flushOutput();
    // Empties the queue, tells the end and goes back to idle.
    void finish(const QString &message);

    BuildProcess *m_process;
    QStringList m_queue;
    QString m_command;
    bool m_run = false;
    bool m_working = false;
    // Why the command that runs is being stopped; empty while it is not.
    QString m_stopCause;
    OutputLineBuffer m_standardOutput;
    OutputLineBuffer m_standardError;
};
