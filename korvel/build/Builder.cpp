/*
 * Turns build, run and clean requests into command lines that one process works off in turn. A
 * request joins the queue and starts the process if it is idle. When a command ends,
 * commandFinished passes on the remaining output, then reports a stop or lets processQueue report
 * the result or start the next command. A command that cannot be started goes to startFailed
 * instead. These paths end in finish, which empties the queue and sets the actions back.
 */
#include "build/Builder.h"

#include "build/BuildProcess.h"
#include "project/PXProject.h"
#include "project/PXSettings.h"

#include <QDir>
#include <QRegularExpression>

Builder::Builder(PXProject *project)
    : m_process(new BuildProcess(this))
{
    m_process->setWorkingDirectory(project->projectDirectory());
    connect(m_process, &QProcess::readyReadStandardOutput, this, &Builder::readyRead);
    connect(m_process, &QProcess::readyReadStandardError, this, &Builder::readyRead);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode) { commandFinished(exitCode); });
    connect(m_process, &QProcess::errorOccurred, this, &Builder::startFailed);
}

Builder::~Builder()
{
    // Nothing is told any more: the project that listened is going.
    m_process->disconnect(this);
    m_process->endGroupNow();
}

void Builder::build()
{
    enqueue(QStringLiteral(" all"));
}

void Builder::run()
{
    m_run = true;
    enqueue(QStringLiteral(" -C Output run"));
}

void Builder::clean()
{
    enqueue(QStringLiteral(" clean"));
}

void Builder::enqueue(const QString &arguments)
{
    // The arguments begin with a blank because they are joined straight onto the setting: "make"
    // and " all" give "make all".
    m_queue << PXSettings::instance()->make() + arguments;
    start();
}

void Builder::start()
{
    m_working = true;
    emit canBuild(false);
    emit canCancel(true);
    // A command that runs takes the next one from the queue when it ends.
    if (m_process->state() == QProcess::NotRunning)
        processQueue(0);
}

void Builder::processQueue(int exitCode)
{
    if (exitCode != 0) {
        finish(QStringLiteral("Build failed, exit code: %2 command: %1\n").arg(m_command).arg(exitCode));
        return;
    }
    if (m_queue.isEmpty()) {
        finish(QStringLiteral("Build succeeded\n"));
        return;
    }
    startNext();
}

void Builder::startNext()
{
    m_command = QDir::toNativeSeparators(m_queue.takeFirst());
    // The program and its arguments as the "Make" setting gives them; no shell
    // sees the line.
    QStringList arguments = QProcess::splitCommand(m_command);
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    m_process->startInGroup(program, arguments);
    if (m_process->state() == QProcess::NotRunning)
        return; // told by startFailed
    // After build() and then run(), the build starts with m_run still false; run() sets it while
    // the build works. Taking the run empties the queue, and only then does Stop replace Cancel.
    if (m_queue.isEmpty() && m_run) {
        emit canStop(true);
        emit canCancel(false);
        m_run = false;
    }
}

void Builder::commandFinished(int exitCode)
{
    // What arrived together with the end is read before the buffers are flushed, so the end
    // message follows the last output.
    readyRead();
    flushOutput();
    // Checked before the exit code, since a stopped command that still ended with 0 would
    // otherwise be told as succeeded.
    if (!m_stopCause.isEmpty()) {
        finish(QStringLiteral("Build stopped %1, command: %2\n").arg(m_stopCause, m_command));
        return;
    }
    processQueue(exitCode);
}

void Builder::startFailed(QProcess::ProcessError error)
{
    // A crash also raises finished(), so telling it here as well would report the same end twice.
    if (error != QProcess::FailedToStart)
        return;
    // finish() drops a run that still waits; with the flag left set, a later plain build would be
    // offered Stop instead of Cancel.
    m_run = false;
    // The system's reason, without the name of the call that gave it.
    static const QRegularExpression call(QStringLiteral("^exec\\w*: "));
    const QString reason = m_process->errorString().remove(call);
    finish(QStringLiteral("Failed to start: %1 (%2: %3)\n").arg(m_command, m_process->program(), reason));
}

void Builder::cancelBuild()
{
    m_queue.clear();
    if (m_process->state() == QProcess::NotRunning)
        return;
    // Set before the group is signalled: endGroup returns at once, and commandFinished reads the
    // cause when the process ends later.
    m_stopCause = QStringLiteral("by the user");
    m_process->endGroup();
}

void Builder::stopNow(const QString &cause)
{
    m_queue.clear();
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_stopCause = cause;
    // Its end arrives while this waits for it, and is told.
    m_process->endGroupNow();
}

void Builder::readyRead()
{
    const QString standardOutput = m_standardOutput.take(m_process->readAllStandardOutput());
    if (!standardOutput.isEmpty())
        emit output(standardOutput);
    const QString standardError = m_standardError.take(m_process->readAllStandardError());
    if (!standardError.isEmpty())
        emit output(standardError);
}

void Builder::flushOutput()
{
    for (OutputLineBuffer *channel : {&m_standardOutput, &m_standardError}) {
        const QString rest = channel->takeRest();
        if (!rest.isEmpty())
            emit output(rest);
    }
}

void Builder::finish(const QString &message)
{
    m_queue.clear();
    m_stopCause.clear();
    // Cleared before the signals go out, so a slot called directly by them already finds
    // isWorking() false.
    m_working = false;
    emit output(message);
    emit canBuild(true);
    emit canStop(false);
    emit canCancel(false);
}
