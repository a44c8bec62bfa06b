// Packet routes: the previous and next hops of a packet's events across nodes.
#include "model/PacketRoute.h"

#include <QtTest>

class PacketRouteTests : public QObject
{
    Q_OBJECT

private slots:
    void fourNodeExample();
    void noRoutingEvents();
    void singleRoutingEntry();
    void laterDuplicateWins();
    void syncMarkerIsIgnored();
    void notificationsHaveTheirOwnMap();

private:
    static PacketRouteEntry entry(int index, quint16 hop, int type, int node) { return {index, hop, type, node}; }
    static QList<PacketRouteEntry*> pointers(QVector<PacketRouteEntry>& entries)
    {
        QList<PacketRouteEntry*> list;
        for (auto& e : entries)
            list << &e;
        return list;
    }
};

void PacketRouteTests::fourNodeExample()
{
    QVector<PacketRouteEntry> entries{entry(10, 0, 4, 1), entry(20, 1, 5, 2), entry(30, 2, 5, 3), entry(40, 3, 6, 4)};
    const PacketRoute route(pointers(entries));
    QCOMPARE(route.sending, &entries[0]);
    QCOMPARE(route.receiving, &entries[3]);
    QCOMPARE(route.nextRouting(0)->nodeId, 2);
    QCOMPARE(route.nextRouting(1)->nodeId, 3);
    QVERIFY(!route.nextRouting(2));
    QCOMPARE(route.routing(2, true)->nodeId, 2);
    QVERIFY(!route.routing(1, true));
    QCOMPARE(route.routing(3, false)->nodeId, 3);
    QCOMPARE(route.routing(1, false)->eventIndex, 20);
}

void PacketRouteTests::noRoutingEvents()
{
    QVector<PacketRouteEntry> entries{entry(1, 0, 4, 1), entry(2, 1, 6, 2)};
    const PacketRoute route(pointers(entries));
    for (quint32 hop : {0u, 1u, 7u, 70000u}) {
        QVERIFY(!route.routing(hop, false));
        QVERIFY(!route.routing(hop, true));
        QVERIFY(!route.nextRouting(hop));
    }
    const PacketRoute empty({});
    QVERIFY(!empty.sending && !empty.receiving && !empty.sendingNotification && !empty.receivingNotification);
}

void PacketRouteTests::singleRoutingEntry()
{
    QVector<PacketRouteEntry> entries{entry(5, 3, 5, 2)};
    const PacketRoute route(pointers(entries));
    QCOMPARE(route.routing(3, false)->eventIndex, 5);
    QVERIFY(!route.routing(3, true));
    QCOMPARE(route.routing(7, false)->eventIndex, 5);
    QCOMPARE(route.routing(7, true)->eventIndex, 5);
    QVERIFY(!route.nextRouting(3));
    QCOMPARE(route.nextRouting(0)->eventIndex, 5);
}

void PacketRouteTests::laterDuplicateWins()
{
    QVector<PacketRouteEntry> entries{entry(1, 1, 5, 2), entry(2, 1, 5, 3), entry(3, 0, 4, 1), entry(4, 0, 4, 5)};
    const PacketRoute route(pointers(entries));
    QCOMPARE(route.routingMap.size(), 1);
    QCOMPARE(route.routing(1, false)->nodeId, 3);
    QCOMPARE(route.sending->nodeId, 5);
}

void PacketRouteTests::syncMarkerIsIgnored()
{
    QVector<PacketRouteEntry> with{entry(1, 0, 4, 1), entry(2, 0, 3, 1), entry(3, 1, 5, 2), entry(4, 2, 6, 3)};
    QVector<PacketRouteEntry> without{entry(1, 0, 4, 1), entry(3, 1, 5, 2), entry(4, 2, 6, 3)};
    const PacketRoute a(pointers(with));
    const PacketRoute b(pointers(without));
    QCOMPARE(a.sending->eventIndex, b.sending->eventIndex);
    QCOMPARE(a.receiving->eventIndex, b.receiving->eventIndex);
    QCOMPARE(a.routingMap.keys(), b.routingMap.keys());
    QCOMPARE(a.routingNotificationMap.size(), 0);
}

void PacketRouteTests::notificationsHaveTheirOwnMap()
{
    QVector<PacketRouteEntry> entries{entry(1, 0, -4, 1), entry(2, 1, -5, 2), entry(3, 2, -5, 3), entry(4, 3, -6, 4)};
    const PacketRoute route(pointers(entries));
    QCOMPARE(route.sendingNotification->eventIndex, 1);
    QCOMPARE(route.receivingNotification->eventIndex, 4);
    QVERIFY(!route.nextRouting(0));
    QCOMPARE(route.nextRoutingNotification(0)->eventIndex, 2);
    QCOMPARE(route.nextRoutingNotification(1)->eventIndex, 3);
    QCOMPARE(route.routingNotification(2, true)->eventIndex, 2);
    QCOMPARE(route.routingNotification(9, false)->eventIndex, 3);
}

QTEST_MAIN(PacketRouteTests)
#include "PacketRouteTests.moc"
