// Packet index: keys ascending, the events of one key newest first, whatever the
// mix of node IDs, packet numbers and repeated keys.
#include "model/EventStore.h"
#include "model/IdDecoding.h"
#include "model/PacketIndex.h"
#include "model/TraceTables.h"

#include <QtTest>

#include <algorithm>
#include <climits>
#include <optional>

Q_DECLARE_METATYPE(QVector<quint32>)

class PacketIndexTests : public QObject
{
    Q_OBJECT

private slots:
    void ordersLikeASortByKeyThenNewestFirst_data();
    void ordersLikeASortByKeyThenNewestFirst();
    void roundsOfWrappingNumbers_data();
    void roundsOfWrappingNumbers();
};

namespace {

struct Expected {
    quint32 key;
    int eventIndex;
};

// Keys from a fixed pseudo-random sequence: some node IDs, many packets, repeats.
QVector<quint32> scatteredKeys(int count, int nodeIds)
{
    QVector<quint32> keys;
    quint32 state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        keys << PacketIndex::packetKey(int((state >> 24) % quint32(nodeIds)) * 97, int(state >> 8));
    }
    return keys;
}

} // namespace

void PacketIndexTests::ordersLikeASortByKeyThenNewestFirst_data()
{
    QTest::addColumn<QVector<quint32>>("keys");
    QTest::newRow("none") << QVector<quint32>{};
    QTest::newRow("one") << QVector<quint32>{0x10007};
    QTest::newRow("one node, repeated keys") << QVector<quint32>{0x10003, 0x10001, 0x10003, 0x10002, 0x10001, 0x10003};
    QTest::newRow("same packet on several nodes")
        << QVector<quint32>{0x30005, 0x10005, 0x20005, 0x10005, 0x30004, 0x20005};
    QTest::newRow("extreme halves")
        << QVector<quint32>{0xFFFFFFFF, 0, 0xFFFF0000, 0xFFFF, 0, 0xFFFFFFFF, 0x1FFFF, 0x10000};
    QTest::newRow("five nodes") << scatteredKeys(300000, 5);
    QTest::newRow("many nodes") << scatteredKeys(100000, 60);
}

void PacketIndexTests::ordersLikeASortByKeyThenNewestFirst()
{
    QFETCH(QVector<quint32>, keys);
    // Every other event is indexed; the others are task switches the index skips. The
    // key's node ID is that of the first parameter, 8 bits up.
    EventStore store;
    PacketIndex index;
    QVector<Expected> expected;
    for (int i = 0; i < keys.size(); ++i) {
        StoredEvent skipped{};
        skipped.type = L1_TASK_SWITCH;
        skipped.param1 = 0x7700;
        QVERIFY(store.append(skipped));
        StoredEvent packet{};
        packet.type = i % 2 ? SYNC_PACKET_ROUTING : SYNC_MARKER;
        packet.param1 = qint32((keys[i] >> 16) << 8 | 0x12);
        packet.param2 = qint32((quint32(i % 7) << 16) | (keys[i] & 0xFFFF));
        QVERIFY(store.append(packet));
        index.note(keys[i], packet.type, 0);
        expected.push_back({keys[i], store.size() - 1});
    }
    QVERIFY(index.build(store, {IdDecoding()}));

    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        return a.key != b.key ? a.key < b.key : a.eventIndex > b.eventIndex;
    });
    QVector<quint32> expectedKeys;
    for (const Expected& entry : expected) {
        if (expectedKeys.isEmpty() || expectedKeys.last() != entry.key)
            expectedKeys << entry.key;
    }
    QCOMPARE(index.keys(), expectedKeys);

    int position = 0;
    for (quint32 key : expectedKeys) {
        QVERIFY(index.contains(key));
        for (const PacketEventRef& ref : index.values(key)) {
            QCOMPARE(ref.eventIndex, expected[position].eventIndex);
            const StoredEvent& event = store.at(ref.eventIndex);
            QCOMPARE(int(ref.hop), int(quint32(event.param2) >> 16));
            QCOMPARE(ref.type, event.type);
            ++position;
        }
    }
    QCOMPARE(position, expected.size());
    QVERIFY(!index.contains(0x7FFF1234));
}

// One indexed event of the rounds table: its sender, its packet number, whether it is a
// SYNC_MARKER, and its time (ns; none before the trace's first timed record).
struct NumberedEvent {
    int sender;
    int number;
    bool marker;
    std::optional<qint64> time = 0;
    bool notification = false;
};
Q_DECLARE_METATYPE(QVector<NumberedEvent>)
Q_DECLARE_METATYPE(QVector<qint32>)

namespace {

// A node that hears sender 1 for a short while only: packets 64 numbers apart, 1,000 ns
// apart (15.6 ns per number), over `steps` steps forward, far less than a quarter round
// of numbers; then, after `silence` ns, a number 6,024 behind the highest. At that pace,
// it is 59,512 ahead, half of which takes 465 µs.
QVector<NumberedEvent> heardBrieflyThen(int steps, qint64 silence)
{
    QVector<NumberedEvent> events;
    for (int i = 0; i <= steps; ++i)
        events.append({1, 10000 + 64 * i, false, 1000 * qint64(i)});
    events.append({1, 10000 + 64 * steps - 6024, false, 1000 * qint64(steps) + silence});
    return events;
}

// Round 0 for the brief stretch, then the given round for the last event.
QVector<qint32> roundsThen(int steps, qint32 last)
{
    QVector<qint32> rounds(steps + 1, 0);
    rounds.append(last);
    return rounds;
}

} // namespace

void PacketIndexTests::roundsOfWrappingNumbers_data()
{
    QTest::addColumn<QVector<NumberedEvent>>("events");
    QTest::addColumn<QVector<qint32>>("rounds");
    QTest::newRow("in order across two wraps")
        << QVector<NumberedEvent>{{1, 65000, false}, {1, 65535, false}, {1, 3, false}, {1, 40000, false},
                                  {1, 65530, false}, {1, 5, false}}
        << QVector<qint32>{0, 0, 1, 1, 1, 2};
    QTest::newRow("a late event behind a wrap")
        << QVector<NumberedEvent>{{1, 65530, false}, {1, 2, false}, {1, 65531, false}, {1, 3, false}}
        << QVector<qint32>{0, 1, 0, 1};
    QTest::newRow("a late event before the first") << QVector<NumberedEvent>{{1, 3, false}, {1, 65535, false}}
                                                   << QVector<qint32>{0, -1};
    // A node that sees a sender's packets rarely: steps of more than half a round.
    QTest::newRow("sparse numbers")
        << QVector<NumberedEvent>{{1, 100, false}, {1, 40000, false}, {1, 10000, false}, {1, 50000, false},
                                  {1, 20000, false}}
        << QVector<qint32>{0, 0, 1, 1, 2};
    QTest::newRow("two senders each on their own")
        << QVector<NumberedEvent>{{1, 60000, false}, {2, 5, false}, {1, 100, false}, {2, 6, false}}
        << QVector<qint32>{0, 0, 1, 0};
    // A marker takes the round of its number but moves the sender's numbers on: the
    // packet after it is still in round 0.
    QTest::newRow("a marker does not move the numbers on")
        << QVector<NumberedEvent>{{1, 100, false}, {1, 40000, true}, {1, 200, false}}
        << QVector<qint32>{0, 0, 0};
    // A sender that takes 1 ns per number; 25000 lies 5,000 numbers behind the highest
    // (30000) or 60,536 ahead of it. Soon after, it is a late event; after most of a
    // round's time with nothing heard of the sender, the next round's (the node heard
    // nothing for a while), where the quarter-round rule alone would have put it behind.
    QTest::newRow("a number a little behind, soon after")
        << QVector<NumberedEvent>{{1, 10000, false, 0}, {1, 30000, false, 20000}, {1, 25000, false, 20100}}
        << QVector<qint32>{0, 0, 0};
    QTest::newRow("a number a little behind, after most of a round")
        << QVector<NumberedEvent>{{1, 10000, false, 0}, {1, 30000, false, 20000}, {1, 25000, false, 80000}}
        << QVector<qint32>{0, 0, 1};
    // The time counts from the sender's last event of any kind: a notification of the
    // highest packet 40,000 ns after it leaves the next event a late one.
    QTest::newRow("a late event after a late notification")
        << QVector<NumberedEvent>{{1, 10000, false, 0}, {1, 30000, false, 20000}, {1, 30000, false, 60000},
                                  {1, 25000, false, 61000}}
        << QVector<qint32>{0, 0, 0, 0};
    // A pace of a few numbers at one time tells nothing: a node counting at 32 kHz gives
    // the first packets one tick.
    QTest::newRow("a pace of a few numbers in one tick")
        << QVector<NumberedEvent>{{1, 20000, false, 0}, {1, 30000, false, 0}, {1, 25000, false, 100}}
        << QVector<qint32>{0, 0, 0};
    // Many steps forward tell the pace, however few numbers they span: a receiver that
    // heard a sender for a moment before a long deaf stretch.
    QTest::newRow("heard briefly, then soon after") << heardBrieflyThen(16, 1000) << roundsThen(16, 0);
    QTest::newRow("heard briefly, then after most of a round") << heardBrieflyThen(16, 600000) << roundsThen(16, 1);
    QTest::newRow("too few steps to tell a pace") << heardBrieflyThen(15, 600000) << roundsThen(15, 0);
    // Packets logged before the trace's first timed record (which the reader stands at 0)
    // span a quarter round but tell no pace, and no silence lies between them and the
    // first timed event: a notification a little behind the highest, then the next
    // packet, stay in round 0.
    QTest::newRow("numbers before the first timed record")
        << QVector<NumberedEvent>{{1, 10000, false, std::nullopt}, {1, 30000, false, std::nullopt},
                                  {1, 29226, false, 4718000}, {1, 30774, false, 4719000}}
        << QVector<qint32>{0, 0, 0, 0};
    // A sender that numbers three flows apart: counted on as one sequence its numbers leap
    // ahead into rounds 1 and 2, and the notification of packet 100 comes after them. It
    // takes the round of its packet's event; a second notification of the key, of its
    // event none, counts on.
    QTest::newRow("a notification after other flows moved the numbers on")
        << QVector<NumberedEvent>{{1, 100, false, 0}, {1, 40000, false, 10}, {1, 20000, false, 20},
                                  {1, 100, false, 30, true}, {1, 100, false, 40, true}}
        << QVector<qint32>{0, 0, 1, 0, 2};
}

// The round of every event, as the index gives it back, and the events of one key and
// round alone.
void PacketIndexTests::roundsOfWrappingNumbers()
{
    QFETCH(QVector<NumberedEvent>, events);
    QFETCH(QVector<qint32>, rounds);
    EventStore store;
    PacketIndex index;
    for (const NumberedEvent& numbered : events) {
        StoredEvent event{};
        event.type = numbered.marker ? SYNC_MARKER
            : numbered.notification  ? SYNC_PACKET_RECEIVING_NOTIFICATION
                                     : SYNC_PACKET_RECEIVING;
        event.param1 = (numbered.sender << 8) | 2;
        event.param2 = (1 << 16) | numbered.number;
        QVERIFY(store.append(event));
        index.note(PacketIndex::packetKey(numbered.sender, event.param2), event.type, numbered.time);
    }
    QVERIFY(index.build(store, {IdDecoding()}));
    for (int i = 0; i < events.size(); ++i) {
        const quint32 key = PacketIndex::packetKey(events[i].sender, events[i].number);
        qint32 round = INT_MIN;
        for (const PacketEventRef& ref : index.values(key)) {
            if (ref.eventIndex == i)
                round = ref.round;
        }
        QCOMPARE(round, rounds[i]);
        const QVector<PacketEventRef> alone = index.values(key, round);
        QVERIFY(std::any_of(alone.begin(), alone.end(), [i](const PacketEventRef& ref) { return ref.eventIndex == i; }));
        QVERIFY(std::all_of(alone.begin(), alone.end(), [round](const PacketEventRef& ref) { return ref.round == round; }));
    }
}

QTEST_MAIN(PacketIndexTests)
#include "PacketIndexTests.moc"
