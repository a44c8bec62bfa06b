#include "build/BuildProcess.h"

#include "build/RunningBuildGroups.h"
#include "writes/TemporaryFiles.h"

#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

BuildProcess::BuildProcess(QObject *parent)
    : QProcess(parent)
{
    connect(this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BuildProcess::forgetEmptyGroup);
    connect(this, &QProcess::errorOccurred, this, &BuildProcess::forgetEmptyGroup);
}

BuildProcess::~BuildProcess()
{
    endGroupNow();
}

void BuildProcess::startInGroup(const QString &program, const QStringList &arguments)
{
    // A signal that ends the designer meanwhile ends the group once it is listed.
    m_starting = std::make_unique<TemporaryFileSignalsHeld>();
    start(program, arguments, QIODevice::ReadWrite);
    const qint64 leader = processId();
    if (leader > 0) {
        // The child makes itself the leader before it runs the program (below);
        // doing it here as well closes the gap until then.
        ::setpgid(pid_t(leader), pid_t(leader));
        setGroup(leader);
    }
    m_starting.reset();
}

void BuildProcess::setupChildProcess()
{
    // In the child, between fork and exec.
    ::setpgid(0, 0);
    if (m_starting)
        m_starting->releaseInChild();
}

void BuildProcess::setGroup(qint64 group)
{
    runningBuildGroups::unlist(m_listed);
    m_listed = group > 0 ? runningBuildGroups::list(pid_t(group)) : -1;
    m_group = group;
}

void BuildProcess::forgetEmptyGroup()
{
    // Once no process of it lives, its id may be given to another group.
    if (m_group > 0 && ::kill(-pid_t(m_group), 0) != 0 && errno == ESRCH)
        setGroup(0);
}

void BuildProcess::signalGroup(int signal)
{
    if (m_group <= 0)
        return;
    if (::kill(-pid_t(m_group), signal) != 0 && errno == ESRCH && state() != NotRunning)
        ::kill(pid_t(processId()), signal);
}

void BuildProcess::endGroup()
{
    signalGroup(SIGTERM);
    const qint64 group = m_group;
    QTimer::singleShot(graceMilliseconds, this, [this, group] {
        if (m_group == group)
            signalGroup(SIGKILL);
        forgetEmptyGroup();
    });
}

void BuildProcess::endGroupNow()
{
    if (m_group <= 0 && state() == NotRunning)
        return;
    signalGroup(SIGTERM);
    waitForFinished(graceMilliseconds);
    // Whatever is left of the group, the leader included when it did not end.
    signalGroup(SIGKILL);
    waitForFinished(-1);
    setGroup(0);
}
