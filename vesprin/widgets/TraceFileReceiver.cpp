#include "widgets/TraceFileReceiver.h"

#include "widgets/ForwardingFrame.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {
// The rendezvous of the running viewer and the later starts, in the runtime folder.
const char* const socketName = "Oskarel_Tracefile_Receiver_Window";
constexpr int connectTimeoutMs = 2000;
// A running viewer answers as soon as the frame is complete; one that does not answer
// within this time is busy beyond help, and the path counts as handed over.
constexpr int answerTimeoutMs = 10000;
} // namespace

TraceFileReceiver::TraceFileReceiver(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , path(socketPath)
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.setMaxPendingConnections(maxConnections);
    connect(&server, &QLocalServer::newConnection, this, &TraceFileReceiver::serveConnections);
}

// The connections still arriving go with the server, after the frames they would be
// taken into: they tell this receiver nothing any more.
TraceFileReceiver::~TraceFileReceiver()
{
    for (QLocalSocket* socket : arriving.keys())
        socket->disconnect(this);
    server.close();
}

QString TraceFileReceiver::defaultSocketPath()
{
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtimeFolder.isEmpty() ? QString() : runtimeFolder + '/' + socketName;
}

bool TraceFileReceiver::listen()
{
    if (path.isEmpty()) {
        error = "The user has no runtime folder for the receiver's socket.";
        return false;
    }
    if (QFileInfo::exists(path)) {
        if (anotherInstanceServes()) {
            error = QString("Another running viewer serves '%1'.").arg(path);
            return false;
        }
        QLocalServer::removeServer(path);
    }
    if (!server.listen(path)) {
        error = server.errorString();
        return false;
    }
    return true;
}

bool TraceFileReceiver::anotherInstanceServes() const
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool served = probe.waitForConnected(connectTimeoutMs);
    probe.abort();
    return served;
}

// Takes the waiting connections while fewer than the most are served; the server stops
// accepting more once it holds as many waiting, and goes on when they are taken.
void TraceFileReceiver::serveConnections()
{
    while (arriving.size() < maxConnections && server.hasPendingConnections()) {
        QLocalSocket* socket = server.nextPendingConnection();
        arriving.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { take(socket); });
        QTimer::singleShot(frameTimeoutMs, socket, [this, socket] { close(socket); });
        readFrom(socket);
    }
}

// Takes what has arrived, never more than one frame; a full frame is complete.
void TraceFileReceiver::readFrom(QLocalSocket* socket)
{
    const auto frame = arriving.find(socket);
    if (frame == arriving.end())
        return;
    *frame += socket->read(ForwardingFrame::size - frame->size());
    if (frame->size() == ForwardingFrame::size)
        take(socket);
}

// A frame ends when it is full or when its sender closes the connection. Its path is
// acknowledged at once and announced later, from the event loop: announcing may open a
// box whose own event loop would otherwise run inside this socket's signal.
void TraceFileReceiver::take(QLocalSocket* socket)
{
    const auto frame = arriving.find(socket);
    if (frame == arriving.end())
        return;
    const std::optional<QString> tracePath = ForwardingFrame::decode(*frame);
    close(socket, tracePath.has_value());
    if (!tracePath)
        return;
    paths.enqueue(*tracePath);
    QMetaObject::invokeMethod(this, &TraceFileReceiver::announcePaths, Qt::QueuedConnection);
}

// The connection is no longer served; a connected sender gets the acknowledgement before
// it goes, when its path was taken.
void TraceFileReceiver::close(QLocalSocket* socket, bool taken)
{
    if (!arriving.remove(socket))
        return;
    socket->disconnect(this);
    if (taken && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(&acknowledgement, 1);
        socket->flush();
    }
    socket->disconnectFromServer();
    socket->deleteLater();
    serveConnections();
}

// Announcing a path may show a box whose event loop takes further frames; their paths
// wait in the queue until the one in hand has been announced.
void TraceFileReceiver::announcePaths()
{
    if (announcing)
        return;
    announcing = true;
    while (!paths.isEmpty())
        emit addNodeFromReceiver(paths.dequeue());
    announcing = false;
}

bool forwardToRunningInstance(const QStringList& arguments, const QString& socketPath)
{
    if (arguments.size() < 2 || socketPath.isEmpty())
        return false;
    const QByteArray frame = ForwardingFrame::encode(QFileInfo(arguments.at(1)).absoluteFilePath());
    if (frame.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(frame);
    socket.flush();
    // The running viewer answers once it has taken the path; a viewer that ends first
    // closes the connection, which ends the wait as well.
    while (socket.bytesAvailable() == 0 && socket.waitForReadyRead(answerTimeoutMs)) {
    }
    return true;
}
