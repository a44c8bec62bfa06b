/*
 * Takes snapshots of what the process still holds: its windows from Qt, its children and sockets
 * from /proc, and files from a walk of a folder. Nothing is kept between calls, so a caller
 * compares a snapshot from before with one from after, as newEntries() does for files. Sockets
 * need two sources: the descriptors tell which inodes are this process's, the kernel's tables tell
 * their ports and state.
 */
#include "windowdriver/Leftovers.h"

#include "windowdriver/DialogDismisser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace Leftovers {

QStringList visibleWindows(const QList<const QWidget*>& except)
{
    QStringList shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !except.contains(window))
            shown.append(DialogDismisser::describe(window));
    }
    return shown;
}

QList<qint64> childProcesses()
{
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open; it is passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // For "42 (a) b) S 7 ..." the last parenthesis ends the command, and skipping it and the
        // space leaves "S 7 ...": fields[0] is the state, fields[1] the parent. A child that has
        // ended but was not waited for still has its entry and is counted.
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == self)
            children.append(pid);
    }
    return children;
}

QSet<QString> entriesUnder(const QString& folder)
{
    QSet<QString> entries;
    const QDir root(folder);
    // System also lists links whose target is gone. Links to folders are listed but not walked
    // into.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries.insert(root.relativeFilePath(walk.next()));
    return entries;
}

QStringList newEntries(const QString& folder, const QSet<QString>& before)
{
    QStringList added;
    for (const QString& entry : entriesUnder(folder)) {
        if (!before.contains(entry))
            added.append(entry);
    }
    // A QSet has no fixed order; sorting makes the result comparable.
    std::sort(added.begin(), added.end());
    return added;
}

QString TcpSocket::describe() const
{
    return listening ? QStringLiteral("listening on %1").arg(localPort)
                     : QStringLiteral("connected from %1 to %2").arg(localPort).arg(remotePort);
}

namespace {

// The inodes of the sockets among this process's file descriptors.
QSet<QByteArray> socketInodes()
{
    QSet<QByteArray> inodes;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // Such a link names no real file, so it is listed only with QDir::System.
    for (const QString& entry : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        // A descriptor of a socket links to "socket:[<inode>]".
        const QByteArray target = QFile::symLinkTarget(descriptors.filePath(entry)).toLatin1();
        const int open = target.indexOf("socket:[");
        // Skips the 8 characters of "socket:[" and drops the closing bracket: "socket:[123]" has
        // 12 characters, so 12 - 0 - 9 = 3 are taken from position 8.
        if (open >= 0)
            inodes.insert(target.mid(open + 8, target.size() - open - 9));
    }
    return inodes;
}

// The port is the hexadecimal number after the last colon: "0100007F:0BD6" gives 3030.
quint16 portOf(const QByteArray& address)
{
    return quint16(address.mid(address.lastIndexOf(':') + 1).toUInt(nullptr, 16));
}

} // namespace

QList<TcpSocket> tcpSockets()
{
    const QSet<QByteArray> inodes = socketInodes();
    constexpr char listenState[] = "0A";
    QList<TcpSocket> sockets;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column names
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ..."
        for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The tables also list sockets of other processes; the inode, the tenth field, picks
            // out this one's. simplified() has removed the padding that would shift the fields.
            if (fields.size() < 10 || !inodes.contains(fields[9]))
                continue;
            sockets.append({portOf(fields[1]), portOf(fields[2]), fields[3] == listenState});
        }
    }
    return sockets;
}

} // namespace Leftovers
