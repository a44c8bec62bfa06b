#pragma once

#include "OwnerPermissions.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// What the function gives when run by a process to which the owner's permission
// bits apply, as they do to a plain user: in a child process that holds none of the
// superuser's capabilities.
inline QString obeyingPermissionBits(const std::function<QString()> &run)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QString("no pipe: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QByteArray report = "could not drop the superuser's capabilities";
        if (obeyPermissionBits() == 0)
            report = run().toUtf8();
        const bool sent = ::write(channel[1], report.constData(), size_t(report.size())) == report.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno != EINTR)
            break;
        if (count > 0)
            report.append(buffer, int(count));
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QString("the child failed: ") + report;
    return QString::fromUtf8(report);
}
