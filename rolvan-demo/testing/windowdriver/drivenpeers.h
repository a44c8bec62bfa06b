#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <QVector>

#include <memory>

// A peer the driver plays on one of the demo's ports: a socket in this process that
// keeps what it sent and what it received, and whether the demo is taken to listen to
// it, which is so from its connection until a newer peer on its port connects or it
// goes.
class DrivenPeer {
public:
    DrivenPeer(const QString &name, quint16 port);

    const QString &name() const { return m_name; }
    QTcpSocket &socket() { return *m_socket; }
    bool isConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

    // Connects and waits until the connection is made or refused.
    bool connectToDemo();
    void send(const QByteArray &bytes);
    // Reads all that has arrived.
    void receive();

    const QByteArray &sent() const { return m_sent; }
    const QByteArray &received() const { return m_received; }

    bool remembered = false;
    // A steering peer that never reads what it is sent.
    bool neverReads = false;
    // The steering values the demo sent while it listened to this peer.
    QVector<qint32> steeringExpected;

private:
    QString m_name;
    quint16 m_port;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_sent;
    QByteArray m_received;
};
