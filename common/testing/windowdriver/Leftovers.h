#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

// What a program's windows left behind once they were closed: windows still shown,
// processes still running, files that were not there before.
namespace Leftovers {

// The top-level widgets still visible, each by class and title, apart from `except`.
QStringList visibleWindows(const QList<const QWidget*>& except = {});
// The processes whose parent is this process.
QList<qint64> childProcesses();
// The paths, relative to `folder`, of every file, folder and link under it.
QSet<QString> entriesUnder(const QString& folder);
// The entries under `folder` that are not among `before`, sorted.
QStringList newEntries(const QString& folder, const QSet<QString>& before);

// A TCP socket this process holds open.
struct TcpSocket {
    quint16 localPort = 0;
    quint16 remotePort = 0;
    bool listening = false;
    // "listening on 3030" or "connected from 3030 to 40112".
    QString describe() const;
};
// The TCP sockets, IPv4 and IPv6, that this process holds open.
QList<TcpSocket> tcpSockets();

} // namespace Leftovers
