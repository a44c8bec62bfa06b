// Packet routes: the previous and next hops of a packet's events across nodes.
#include "model/PacketRoute.h"

#include <QtTest>

// Builds small packet journeys by hand, constructs a PacketRoute from pointers to their events and
// checks which event it gives as either end, as the router before or after a hop, and as an
// arrow's target. Each slot makes its own entries and route, so the tests share no state and can
// run in any order. Lookups by hop come first, then duplicates, ignored events and notifications,
// and last the arrows drawn from them.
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
    void notificationArrowsPassEveryRouterBackwards_data();
    void notificationArrowsPassEveryRouterBackwards();

private:
    // Types used below: 4 sending, 5 routing, 6 receiving, the same numbers negated for their
    // notifications, and 3 for a sync marker.
    static PacketRouteEntry entry(int index, quint16 hop, int type, int node) { return {index, hop, type, node}; }
    // The route hands these same pointers back, so the vector must outlive it and must not grow
    // while it is in use.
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
    // With true the hop itself is excluded: below hop 2 lies hop 1, on node 2, while below hop 1
    // no router is left.
    QCOMPARE(route.routing(2, true)->nodeId, 2);
    QVERIFY(!route.routing(1, true));
    // No router has hop 3, so false falls back to the nearest lower one, hop 2 on node 3.
    QCOMPARE(route.routing(3, false)->nodeId, 3);
    QCOMPARE(route.routing(1, false)->eventIndex, 20);
}

void PacketRouteTests::noRoutingEvents()
{
    QVector<PacketRouteEntry> entries{entry(1, 0, 4, 1), entry(2, 1, 6, 2)};
    const PacketRoute route(pointers(entries));
    // 70000 lies beyond the 16 bits of an entry's hop; the lookup takes it and must still find
    // nothing.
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
    // From hop 7 both forms fall back over the gap to hop 3; the flag matters only when an entry
    // has exactly the hop asked for.
    QCOMPARE(route.routing(7, false)->eventIndex, 5);
    QCOMPARE(route.routing(7, true)->eventIndex, 5);
    QVERIFY(!route.nextRouting(3));
    // The next router need not be at the following hop: from 0 the search passes the absent hops 1
    // and 2.
    QCOMPARE(route.nextRouting(0)->eventIndex, 5);
}

void PacketRouteTests::laterDuplicateWins()
{
    // Both routers have hop 1 and both senders hop 0; position in the list decides, so nodes 3 and
    // 5 replace 2 and 1.
    QVector<PacketRouteEntry> entries{entry(1, 1, 5, 2), entry(2, 1, 5, 3), entry(3, 0, 4, 1), entry(4, 0, 4, 5)};
    const PacketRoute route(pointers(entries));
    QCOMPARE(route.routingMap.size(), 1);
    QCOMPARE(route.routing(1, false)->nodeId, 3);
    QCOMPARE(route.sending->nodeId, 5);
}

void PacketRouteTests::syncMarkerIsIgnored()
{
    // The marker shares hop 0 and node 1 with the sending event and follows it, so it would
    // replace that event if it were taken for one.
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
    // Routers exist at hops 1 and 2, but only as notifications, which the lookup for routing
    // events must not return.
    QVERIFY(!route.nextRouting(0));
    QCOMPARE(route.nextRoutingNotification(0)->eventIndex, 2);
    QCOMPARE(route.nextRoutingNotification(1)->eventIndex, 3);
    QCOMPARE(route.routingNotification(2, true)->eventIndex, 2);
    QCOMPARE(route.routingNotification(9, false)->eventIndex, 3);
}

void PacketRouteTests::notificationArrowsPassEveryRouterBackwards_data()
{
    QTest::addColumn<bool>("fromReceiver"); // the notifications count their hops from the receiver
    QTest::addColumn<int>("event");    // index of the notification asked for its arrows
    QTest::addColumn<int>("from");     // the event its arrow from the previous hop leaves, -1 for none
    QTest::addColumn<int>("to");       // the event its arrow to the next hop reaches, -1 for none
    // The expected events are the same for both ways of counting; only the hops stored in the
    // entries differ.
    for (const bool fromReceiver : {false, true}) {
        const char* hops = fromReceiver ? "hops from the receiver" : "hops from the sender";
        QTest::addRow("the receiver's to the last router, %s", hops) << fromReceiver << 4 << -1 << 3;
        QTest::addRow("the last router's from the receiver, to the first, %s", hops) << fromReceiver << 3 << 4 << 2;
        QTest::addRow("the first router's from the last, to the sender, %s", hops) << fromReceiver << 2 << 3 << 1;
        QTest::addRow("the sender's from the first router, %s", hops) << fromReceiver << 1 << 2 << -1;
    }
}

// A packet sent on node 1 over the routers 2 (hop 1) and 3 (hop 2) to node 4: its
// notifications travel back from the receiver over each router to the sender, whether
// they carry the hops of the events or count them from the receiver.
void PacketRouteTests::notificationArrowsPassEveryRouterBackwards()
{
    QFETCH(bool, fromReceiver);
    QFETCH(int, event);
    QFETCH(int, from);
    QFETCH(int, to);
    // Counted from the receiver, hops 0, 1, 2, 3 become 3, 2, 1, 0, so the routers' order by hop
    // is reversed while their path stays the same.
    const auto hop = [fromReceiver](quint16 fromSender) { return quint16(fromReceiver ? 3 - fromSender : fromSender); };
    QVector<PacketRouteEntry> entries{entry(1, hop(0), -4, 1), entry(2, hop(1), -5, 2), entry(3, hop(2), -5, 3),
                                      entry(4, hop(3), -6, 4)};
    const PacketRoute route(pointers(entries));
    // Event indexes start at 1 and follow the list, so event 3 is entries[2].
    const PacketRouteEntry& own = entries[event - 1];
    // Stays -1 when no arrow goes that way, which is how the rows mark a missing one.
    int arrowFrom = -1;
    int arrowTo = -1;
    for (const PacketArrow& arrow : route.arrows(own.type, own.hop, own.nodeId)) {
        QVERIFY(!arrow.sameNode);
        (arrow.forward ? arrowTo : arrowFrom) = arrow.target.eventIndex;
    }
    QCOMPARE(arrowFrom, from);
    QCOMPARE(arrowTo, to);
}

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(PacketRouteTests)
#include "PacketRouteTests.moc"
