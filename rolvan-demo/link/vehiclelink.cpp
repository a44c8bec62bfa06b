/*
 * Runs two TCP servers, one that takes state packets in and one that sends steering values out,
 * and remembers at most one socket for each. startServers has to succeed before peers can connect.
 * A new connection goes through takeConnection, which retires the previous peer of that port;
 * arriving bytes then become stateReceived signals, and each change of peer is announced through
 * connectionStatusChanged.
 */
#include "link/vehiclelink.h"

#include <QTcpServer>
#include <QTcpSocket>

VehicleLink::VehicleLink(LinkPorts ports, QObject *parent)
    : QObject(parent)
    , m_ports(ports)
    , m_inputServer(new QTcpServer(this))
    , m_outputServer(new QTcpServer(this))
{
}

void VehicleLink::startServers()
{
    if (!m_inputServer->listen(m_hostAddress, m_ports.input))
        throw QStringLiteral("Unable to start the TCP Input Server.");
    if (!m_outputServer->listen(m_hostAddress, m_ports.output))
        throw QStringLiteral("Unable to start the TCP Output Server.");
    // New connections are reported from the event loop, so connecting the slots after listen()
    // misses no peer.
    connect(m_inputServer, &QTcpServer::newConnection, this, &VehicleLink::on_newInputConnection);
    connect(m_outputServer, &QTcpServer::newConnection, this, &VehicleLink::on_newOutputConnection);
}

quint16 VehicleLink::inputPort() const
{
    return m_inputServer->serverPort();
}

quint16 VehicleLink::outputPort() const
{
    return m_outputServer->serverPort();
}

void VehicleLink::on_newInputConnection()
{
    QTcpSocket *socket = takeConnection(m_inputServer, m_inputSocket);
    if (!socket)
        return;
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { on_inputDisconnect(socket); });
    connect(socket, &QTcpSocket::readyRead, this, &VehicleLink::on_readyRead);
    // The input side is now present, so the link is complete exactly when an output peer is
    // remembered too.
    emit connectionStatusChanged(!m_outputSocket.isNull());
}

void VehicleLink::on_newOutputConnection()
{
    QTcpSocket *socket = takeConnection(m_outputServer, m_outputSocket);
    if (!socket)
        return;
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { on_outputDisconnect(socket); });
    ignoreIncoming(socket);
    emit connectionStatusChanged(!m_inputSocket.isNull());
}

// Takes the server's next connection as the remembered socket of its port. The peer
// it replaces stays connected, but what it sends is dropped from now on.
QTcpSocket *VehicleLink::takeConnection(QTcpServer *server, QPointer<QTcpSocket> &remembered)
{
    if (!server->isListening())
        return nullptr;
    QTcpSocket *socket = server->nextPendingConnection();
    if (!socket)
        return nullptr;
    if (remembered) {
        // Removes the old socket's connections to this object, so its later data and disconnect no
        // longer reach the link. Its deleteLater connection has the socket itself as receiver and
        // survives.
        remembered->disconnect(this);
        ignoreIncoming(remembered);
    }
    remembered = socket;
    // The server owns the socket as its child; without this, closed sockets would stay until the
    // server is destroyed.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    return socket;
}

// Bytes nobody reads are dropped as they come, so they never pile up in memory.
void VehicleLink::ignoreIncoming(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
}

void VehicleLink::on_inputDisconnect(QTcpSocket *socket)
{
    // Only the remembered peer may clear the state; a replaced one must not end its successor's
    // link.
    if (socket != m_inputSocket)
        return;
    m_inputSocket = nullptr;
    emit connectionStatusChanged(false);
}

void VehicleLink::on_outputDisconnect(QTcpSocket *socket)
{
    if (socket != m_outputSocket)
        return;
    m_outputSocket = nullptr;
    emit connectionStatusChanged(false);
}

// Takes every complete packet that has arrived; a partial one waits for the rest.
void VehicleLink::on_readyRead()
{
    if (!m_inputSocket || !m_inputSocket->isValid())
        return;
    // The socket is tested again on each pass because a receiver of stateReceived may cause the
    // peer to go. With 60 bytes waiting, two packets are taken and 12 bytes stay buffered.
    while (m_inputSocket && m_inputSocket->bytesAvailable() >= VehicleState::packetSize)
        emit stateReceived(VehicleState::fromPacket(m_inputSocket->read(VehicleState::packetSize)));
}

void VehicleLink::sendAngle(int sliderValue)
{
    // Without an output peer the value is dropped, not queued for a later one.
    if (!m_outputServer->isListening() || !m_outputSocket || !m_outputSocket->isValid())
        return;
    m_outputSocket->write(steeringPacket(sliderValue));
}
