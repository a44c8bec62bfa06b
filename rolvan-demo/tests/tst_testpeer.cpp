#include "link/vehiclelink.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// The test peer shipped with the demo: it sends states and prints the steering values.
class TestPeerTest : public QObject {
    Q_OBJECT
private slots:
    void sendsStatesAndPrintsSteeringValues();
};

void TestPeerTest::sendsStatesAndPrintsSteeringValues()
{
    qRegisterMetaType<VehicleState>();
    VehicleLink link(LinkPorts{0, 0});
    link.startServers();
    QSignalSpy states(&link, &VehicleLink::stateReceived);
    QSignalSpy status(&link, &VehicleLink::connectionStatusChanged);

    QProcess peer;
    peer.start(QStringLiteral(TOOLCHAIN_BIN_DIR "/RolvanTestPeer"),
               {"--count=5", "--interval=20", "--linger=3000",
                QStringLiteral("--state-port=%1").arg(link.inputPort()),
                QStringLiteral("--steering-port=%1").arg(link.outputPort())});
    QVERIFY(peer.waitForStarted());
    QTRY_VERIFY(!status.isEmpty() && status.constLast().at(0).toBool());
    QTRY_COMPARE(states.size(), 5);
    const auto first = states.at(0).at(0).value<VehicleState>();
    const auto last = states.at(4).at(0).value<VehicleState>();
    QCOMPARE(first.timeMs, 0);
    QCOMPARE(last.timeMs, 80);
    QCOMPARE(last.radius, 0.25);
    QVERIFY(last.distance > first.distance);

    link.sendAngle(0);
    link.sendAngle(50);
    // The link writes through the event loop, which must run while the peer lingers.
    QTRY_VERIFY_WITH_TIMEOUT(peer.state() == QProcess::NotRunning, 10000);
    QCOMPARE(peer.exitCode(), 0);
    QCOMPARE(peer.readAllStandardOutput(), QByteArray("steering -25\nsteering 25\n"));
}

QTEST_GUILESS_MAIN(TestPeerTest)
#include "tst_testpeer.moc"
