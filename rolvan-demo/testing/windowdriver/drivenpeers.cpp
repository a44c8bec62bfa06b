/*
 * Exchanges bytes with the demo over a local socket and keeps a running record of both directions
 * for later comparison.
 */
#include "windowdriver/drivenpeers.h"

#include <QHostAddress>

DrivenPeer::DrivenPeer(const QString &name, quint16 port)
    : m_name(name)
    , m_port(port)
    , m_socket(std::make_unique<QTcpSocket>())
{
}

bool DrivenPeer::connectToDemo()
{
    m_socket->connectToHost(QHostAddress::LocalHost, m_port);
    return m_socket->waitForConnected(5000);
}

void DrivenPeer::send(const QByteArray &bytes)
{
    // The record grows whatever becomes of the write.
    m_sent += bytes;
    m_socket->write(bytes);
}

void DrivenPeer::receive()
{
    m_received += m_socket->readAll();
}
