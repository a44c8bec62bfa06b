#include "widgets/TraceFileReceiver.h"

#include "widgets/ForwardingFrame.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// The rendezvous of the running viewer and the later starts, in the runtime folder.
const char* const socketName = "Oskarel_Tracefile_Receiver_Window";
constexpr int connectTimeoutMs = 2000;
} // namespace

TraceFileReceiver::TraceFileReceiver(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , path(socketPath)
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, &TraceFileReceiver::on_newConnection);
}

TraceFileReceiver::~TraceFileReceiver()
{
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

void TraceFileReceiver::on_newConnection()
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        arriving.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            complete(socket);
            socket->deleteLater();
        });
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
        complete(socket);
}

// A frame ends when it is full or when its sender closes the connection.
void TraceFileReceiver::complete(QLocalSocket* socket)
{
    const auto frame = arriving.find(socket);
    if (frame == arriving.end())
        return;
    frames.enqueue({socket, *frame});
    arriving.erase(frame);
    handleFrames();
}

// Opening a file may show a box whose event loop completes further frames; they wait
// in the queue until the one in hand has been acknowledged.
void TraceFileReceiver::handleFrames()
{
    if (handling)
        return;
    handling = true;
    while (!frames.isEmpty()) {
        const Frame frame = frames.dequeue();
        if (const auto tracePath = ForwardingFrame::decode(frame.bytes))
            emit addNodeFromReceiver(*tracePath);
        if (frame.sender && frame.sender->state() == QLocalSocket::ConnectedState) {
            frame.sender->write(&acknowledgement, 1);
            frame.sender->flush();
            frame.sender->disconnectFromServer();
        }
    }
    handling = false;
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
    // The running viewer answers once it has opened the file or shown why not; it may
    // take as long as the user leaves a box open. A viewer that ends first closes
    // the connection, which ends the wait as well.
    while (socket.bytesAvailable() == 0 && socket.waitForReadyRead(-1)) {
    }
    return true;
}
