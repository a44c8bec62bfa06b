#include "link/vehiclelink.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray packetOf(const QVector<qint32> &fields)
{
    QByteArray packet(4 * fields.size(), '\0');
    for (int i = 0; i < fields.size(); ++i)
        qToLittleEndian<qint32>(fields[i], packet.data() + 4 * i);
    return packet;
}

// A peer socket connected to one of the link's ports, accepted by the link.
std::unique_ptr<QTcpSocket> connectPeer(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

} // namespace

class VehicleLinkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void decodesStatePackets_data();
    void decodesStatePackets();
    void encodesSteeringValues_data();
    void encodesSteeringValues();
    void listensOnTheLoopbackAddressOnly();
    void reportsABusyPort_data();
    void reportsABusyPort();
    void connectedOnlyWithBothPeers();
    void takesAPacketOnlyWhenComplete();
    void takesEveryCompletePacketThatArrived();
    void sendsSteeringOnlyToAConnectedPeer();
    void replacedStatePeerLeavingKeepsTheLivePeer();
    void replacedSteeringPeerLeavingKeepsTheLivePeer();
    void ignoresBytesOnTheSteeringPort();

private:
    void waitForStatus(bool connected);
    std::unique_ptr<VehicleLink> m_link;
    std::unique_ptr<QSignalSpy> m_status;
    std::unique_ptr<QSignalSpy> m_states;
};

void VehicleLinkTest::initTestCase()
{
    qRegisterMetaType<VehicleState>();
}

void VehicleLinkTest::init()
{
    m_link = std::make_unique<VehicleLink>(LinkPorts{0, 0});
    m_link->startServers();
    m_status = std::make_unique<QSignalSpy>(m_link.get(), &VehicleLink::connectionStatusChanged);
    m_states = std::make_unique<QSignalSpy>(m_link.get(), &VehicleLink::stateReceived);
}

void VehicleLinkTest::waitForStatus(bool connected)
{
    QTRY_VERIFY(!m_status->isEmpty() && m_status->constLast().at(0).toBool() == connected);
}

void VehicleLinkTest::decodesStatePackets_data()
{
    QTest::addColumn<QVector<qint32>>("fields");
    QTest::addColumn<VehicleState>("state");
    QTest::newRow("45 degrees, 1234 ms")
        << QVector<qint32>{0x2D00, 512, 1280, 64, 307, 1234}
        << VehicleState{45.0, 2.0, 5.0, 0.25, 1.19921875, 1234};
    QTest::newRow("negative fields") << QVector<qint32>{-256, -1, -2560, 0, 0, -5}
                                     << VehicleState{-1.0, -1.0 / 256, -10.0, 0, 0, -5};
    QTest::newRow("extremes") << QVector<qint32>{INT32_MIN, INT32_MAX, 0, 1, 0, INT32_MAX}
                              << VehicleState{-8388608.0, 8388607.99609375, 0, 1.0 / 256, 0, INT32_MAX};
}

void VehicleLinkTest::decodesStatePackets()
{
    QFETCH(QVector<qint32>, fields);
    QFETCH(VehicleState, state);
    const VehicleState decoded = VehicleState::fromPacket(packetOf(fields));
    QCOMPARE(decoded.angle, state.angle);
    QCOMPARE(decoded.distance, state.distance);
    QCOMPARE(decoded.speed, state.speed);
    QCOMPARE(decoded.radius, state.radius);
    QCOMPARE(decoded.pendulumLength, state.pendulumLength);
    QCOMPARE(decoded.timeMs, state.timeMs);
}

void VehicleLinkTest::encodesSteeringValues_data()
{
    QTest::addColumn<int>("sliderValue");
    QTest::addColumn<QByteArray>("packet");
    QTest::newRow("full left") << 0 << QByteArray::fromHex("e7ffffff");
    QTest::newRow("full right") << 50 << QByteArray::fromHex("19000000");
    QTest::newRow("straight ahead") << 25 << QByteArray::fromHex("00000000");
}

void VehicleLinkTest::encodesSteeringValues()
{
    QFETCH(int, sliderValue);
    QFETCH(QByteArray, packet);
    QCOMPARE(steeringPacket(sliderValue), packet);
}

void VehicleLinkTest::listensOnTheLoopbackAddressOnly()
{
    const auto servers = m_link->findChildren<QTcpServer *>();
    QCOMPARE(servers.size(), 2);
    for (QTcpServer *server : servers)
        QCOMPARE(server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(m_link->inputPort() != 0);
    QVERIFY(m_link->outputPort() != 0);
}

void VehicleLinkTest::reportsABusyPort_data()
{
    QTest::addColumn<bool>("inputBusy");
    QTest::addColumn<QString>("message");
    QTest::newRow("input") << true << "Unable to start the TCP Input Server.";
    QTest::newRow("output") << false << "Unable to start the TCP Output Server.";
}

void VehicleLinkTest::reportsABusyPort()
{
    QFETCH(bool, inputBusy);
    QFETCH(QString, message);
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    const LinkPorts ports = inputBusy ? LinkPorts{occupant.serverPort(), 0} : LinkPorts{0, occupant.serverPort()};
    VehicleLink link(ports);
    try {
        link.startServers();
        QFAIL("a busy port was taken");
    } catch (const QString &text) {
        QCOMPARE(text, message);
    }
    if (inputBusy)
        QCOMPARE(link.outputPort(), quint16(0)); // the output server is not started
}

void VehicleLinkTest::connectedOnlyWithBothPeers()
{
    auto state = connectPeer(m_link->inputPort());
    QVERIFY(state);
    waitForStatus(false);
    auto steering = connectPeer(m_link->outputPort());
    QVERIFY(steering);
    waitForStatus(true);
    steering->disconnectFromHost();
    waitForStatus(false);
    steering = connectPeer(m_link->outputPort());
    waitForStatus(true);
    state->disconnectFromHost();
    waitForStatus(false);
}

void VehicleLinkTest::takesAPacketOnlyWhenComplete()
{
    auto peer = connectPeer(m_link->inputPort());
    QVERIFY(peer);
    waitForStatus(false);
    const QByteArray packet = packetOf({0x2D00, 0, 0, 64, 0, 1234});
    peer->write(packet.left(10));
    QVERIFY(peer->waitForBytesWritten(5000));
    QTest::qWait(100);
    QCOMPARE(m_states->size(), 0);
    peer->write(packet.mid(10));
    QTRY_COMPARE(m_states->size(), 1);
    const auto state = m_states->at(0).at(0).value<VehicleState>();
    QCOMPARE(state.angle, 45.0);
    QCOMPARE(state.timeMs, 1234);
}

void VehicleLinkTest::takesEveryCompletePacketThatArrived()
{
    auto peer = connectPeer(m_link->inputPort());
    QVERIFY(peer);
    peer->write(packetOf({256, 0, 0, 0, 0, 1}) + packetOf({512, 0, 0, 0, 0, 2}) + packetOf({768}));
    QTRY_COMPARE(m_states->size(), 2);
    QCOMPARE(m_states->at(0).at(0).value<VehicleState>().timeMs, 1);
    QCOMPARE(m_states->at(1).at(0).value<VehicleState>().timeMs, 2);
    peer->write(packetOf({0, 0, 0, 0, 3}));
    QTRY_COMPARE(m_states->size(), 3);
    QCOMPARE(m_states->at(2).at(0).value<VehicleState>().angle, 3.0);
    QCOMPARE(m_states->at(2).at(0).value<VehicleState>().timeMs, 3);
}

void VehicleLinkTest::sendsSteeringOnlyToAConnectedPeer()
{
    m_link->sendAngle(0); // nobody there: nothing is queued
    auto peer = connectPeer(m_link->outputPort());
    QVERIFY(peer);
    waitForStatus(false);
    m_link->sendAngle(50);
    m_link->sendAngle(0);
    QTRY_COMPARE(peer->bytesAvailable(), qint64(8));
    QCOMPARE(peer->readAll(), QByteArray::fromHex("19000000e7ffffff"));
    peer->disconnectFromHost();
    waitForStatus(false);
    m_link->sendAngle(30); // the peer is gone: ignored
}

void VehicleLinkTest::replacedStatePeerLeavingKeepsTheLivePeer()
{
    auto steering = connectPeer(m_link->outputPort());
    auto first = connectPeer(m_link->inputPort());
    waitForStatus(true);
    auto second = connectPeer(m_link->inputPort());
    QVERIFY(second);
    QTRY_COMPARE(m_status->size(), 3);
    first->write(packetOf({256, 0, 0, 0, 0, 1}));
    first->disconnectFromHost();
    QTest::qWait(200);
    QCOMPARE(m_states->size(), 0); // the replaced peer is no longer read
    QCOMPARE(m_status->constLast().at(0).toBool(), true);
    second->write(packetOf({512, 0, 0, 0, 0, 2}));
    QTRY_COMPARE(m_states->size(), 1);
    QCOMPARE(m_states->at(0).at(0).value<VehicleState>().timeMs, 2);
    second->disconnectFromHost();
    waitForStatus(false);
}

void VehicleLinkTest::replacedSteeringPeerLeavingKeepsTheLivePeer()
{
    auto state = connectPeer(m_link->inputPort());
    auto first = connectPeer(m_link->outputPort());
    waitForStatus(true);
    auto second = connectPeer(m_link->outputPort());
    QVERIFY(second);
    QTRY_COMPARE(m_status->size(), 3);
    first->disconnectFromHost();
    QTest::qWait(200);
    QCOMPARE(m_status->constLast().at(0).toBool(), true);
    m_link->sendAngle(50);
    QTRY_COMPARE(second->bytesAvailable(), qint64(4));
    QCOMPARE(second->readAll(), QByteArray::fromHex("19000000"));
}

void VehicleLinkTest::ignoresBytesOnTheSteeringPort()
{
    auto steering = connectPeer(m_link->outputPort());
    QVERIFY(steering);
    steering->write(packetOf({1, 2, 3, 4, 5, 6}));
    QTest::qWait(100);
    QCOMPARE(m_states->size(), 0);
    m_link->sendAngle(25);
    QTRY_COMPARE(steering->bytesAvailable(), qint64(4));
}

QTEST_GUILESS_MAIN(VehicleLinkTest)
#include "tst_vehiclelink.moc"
