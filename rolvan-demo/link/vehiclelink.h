#pragma once

#include "link/vehiclestate.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

// The two local ports of the link; 0 lets the system choose (used by tests).
struct LinkPorts {
    quint16 input = 3030;
    quint16 output = 3040;
};

// The TCP link with the vehicle's peer. The demo is the server on the loopback
// address: the peer sends 24-byte state packets to the input port and receives the
// 4-byte steering values from the output port. A newer peer on a port replaces the
// older one, whose data is then ignored.
class VehicleLink : public QObject {
    Q_OBJECT
public:
    explicit VehicleLink(LinkPorts ports, QObject *parent = nullptr);

    // Starts listening on both ports; throws the failure text as a QString.
    void startServers();

    // The ports actually listened on (0 while not listening).
    quint16 inputPort() const;
    quint16 outputPort() const;

signals:
    void stateReceived(const VehicleState &state);
    // True while both an input and an output peer are connected.
    void connectionStatusChanged(bool connected);

public slots:
    // Sends the steering value of the slider to the output peer, if there is one.
    void sendAngle(int sliderValue);

private slots:
    void on_newInputConnection();
    void on_newOutputConnection();
    void on_readyRead();

private:
    void on_inputDisconnect(QTcpSocket *socket);
    void on_outputDisconnect(QTcpSocket *socket);
    QTcpSocket *takeConnection(QTcpServer *server, QPointer<QTcpSocket> &remembered);
    static void ignoreIncoming(QTcpSocket *socket);

    QHostAddress m_hostAddress{QHostAddress::LocalHost};
    LinkPorts m_ports;
    QTcpServer *m_inputServer;
    QTcpServer *m_outputServer;
    QPointer<QTcpSocket> m_inputSocket;
    QPointer<QTcpSocket> m_outputSocket;
};
