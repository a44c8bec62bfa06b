// The information tables of the property browser: the rows every item writes for its
// category, their cell styles, and the table of one event in each of its layouts.
#include "model/Hub.h"
#include "model/InfoTable.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Task.h"
#include "resources/VesprinResources.h"
#include "TraceTestSupport.h"

#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// Node 5 with tasks 0, 3 and a negative one, own hubs 7 and -4, and the services
// 1 (a hub service) and 2 (a task service); its events are given, their times in the
// high counter at 1 GHz over a low counter of seconds that stays 0, so that the counters
// tell steps of seconds.
QByteArray nodeFive(const QByteArray& events)
{
    return "<t>\n<node id=\"5\" name=\"five\"/>\n"
           "<tasks>\n<task id=\"0\" name=\"Kernel Task\"/>\n<task id=\"3\" name=\"Worker\"/>\n"
           "<task id=\"-2\" name=\"Ghost\"/>\n</tasks>\n"
           "<hubs>\n<hub id=\"7\" name=\"HubSeven\"/>\n<hub id=\"-4\" name=\"Below\"/>\n</hubs>\n"
           "<services>\n<service id=\"1\" name=\"L1_PUT_TO_HUB\"/>\n"
           "<service id=\"2\" name=\"L1_START_TASK\"/>\n</services>\n"
           "<trace lowCounterHz=\"1\" highCounterHz=\"1000000000\"/>\n"
        + events + "</t>\n";
}

// Node 2 "NodeB" with task 6 and hub 5 and the same hub service 1.
const QByteArray nodeTwo = "<t>\n<node id=\"2\" name=\"NodeB\"/>\n"
                           "<tasks>\n<task id=\"6\" name=\"Remote Worker\"/>\n</tasks>\n"
                           "<hubs>\n<hub id=\"5\" name=\"HubA\"/>\n</hubs>\n"
                           "<services>\n<service id=\"1\" name=\"L1_PUT_TO_HUB\"/>\n</services>\n"
                           "<trace lowCounterHz=\"0\" highCounterHz=\"1000000000\"/>\n"
                           + eventAt(0, 0, 0, 0x206) + "</t>\n";

// The rows of the table as "label=value".
QStringList rowsOf(const QTableWidget& table)
{
    // Needs an item in both cells of each row, as item() returns null for an empty cell. The list
    // keeps the table's order, so comparisons check the order of rows too.
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row)
        rows << table.item(row, 0)->text() + '=' + table.item(row, 1)->text();
    return rows;
}

} // namespace

class InfoTablesTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void projectTable();
    void nodeTables();
    void nodeWithoutEventsAndUnknownSource();
    void taskAndHubTables();
    void categoriesAnItemDoesNotShow();
    void categoryRowsShowTheSharedIcons();
    void eventRange_data();
    void eventRange();
    void cellStyles();
    void eventTable_data();
    void eventTable();
    void undecodedEventIsHighlighted();
    void eventIcons();
    void largeNumbersStayUnsigned();
    void nullTableIsLeftAlone();

private:
    // Opens node 5 with these events and node 2 beside it in one project.
    Node* openProject(const QByteArray& events);
    // nth counts from 0 among the events of that type.
    int indexOfType(int type, int nth = 0) const;

    // Declared before the project so that it is destroyed after it: the nodes are built with
    // files->tables.
    std::unique_ptr<TraceFiles> files;
    std::unique_ptr<Project> project;
    // Set by openProject. A test has to call that before reading it, since init drops the project
    // the earlier node was added to.
    Node* five = nullptr;
    // Column 0 holds the labels, column 1 the values; the rows come from showInfo.
    QTableWidget table{0, 2};
};

void InfoTablesTests::initTestCase()
{
    initVesprinResources();
}

// Qt Test calls this before each test function and each data row, so every case starts with no
// project, fresh files and a table without rows.
void InfoTablesTests::init()
{
    // The old project goes before the files its nodes were built from are replaced.
    project.reset();
    files = std::make_unique<TraceFiles>();
    table.clearContents();
    table.setRowCount(0);
}

Node* InfoTablesTests::openProject(const QByteArray& events)
{
    project = std::make_unique<Project>(files->folder.path(), nullptr);
    // The two nodes get different sources so that nodeTables can tell the Source texts apart.
    five = new Node(files->write(nodeFive(events), "five.trace"), project.get(), FROM_CMDLINE, files->tables);
    project->addNode(five);
    // Node 2 is there so that hubs and sender tasks of another node can be looked up by name; node
    // 3, which some events refer to, is left out on purpose.
    project->addNode(new Node(files->write(nodeTwo, "two.trace"), project.get(), FROM_RECEIVER, files->tables));
    return five;
}

int InfoTablesTests::indexOfType(int type, int nth) const
{
    for (int index = 0; index < five->eventCount(); ++index) {
        // nth is lowered only on a match, because && stops at a different type: nth 2 passes over
        // two matches and returns the third. Tests search this way because loading can insert task
        // switches, which shift an event from the position it was written at.
        if (five->record(index).type == type && nth-- == 0)
            return index;
    }
    qFatal("no event of type %d", type);
    return -1;
}

void InfoTablesTests::projectTable()
{
    openProject(eventAt(0, 0, 0, 0x503));
    project->showInfo(TracerItem::PROJECT, &table, 0, 0);
    QCOMPARE(rowsOf(table), (QStringList{"Category=PROJECT", "Path=" + files->folder.path(), "Nodes=2"}));
    // The count follows the nodes open at the moment of the call.
    project->removeNode(project->nodeById(2));
    // The project answers the NODE category with its own table as well, where row 2 is the node
    // count.
    project->showInfo(TracerItem::NODE, &table, 0, 0);
    QCOMPARE(table.item(2, 1)->text(), QString("1"));
}

void InfoTablesTests::nodeTables()
{
    // Four events are written but five are counted, as a switch to the kernel is inserted ahead of
    // the packets. The sequence numbers come in the order 3, 9, 4, so the expected range 3 - 9 is
    // lowest to highest, not first to last.
    openProject(eventAt(0, 0, 0, 0x503) + eventAt(4, 100, 0x503, 0x50003) + eventAt(6, 200, 0x206, 0x9)
                + eventAt(3, 300, 0x503, 0x4));
    five->showInfo(TracerItem::NODE, &table, 0, 0);
    QCOMPARE(rowsOf(table), (QStringList{"Category=NODE", "Trace File=five.trace", "Source=FROM_CMDLINE",
                                         "Name=five", "ID=5", "Tasks=3", "Hubs=2", "Events=5",
                                         "SyncMarkes=3 [3 - 9]"}));
    five->showInfo(TracerItem::TASKS, &table, 0, 0);
    QCOMPARE(rowsOf(table), (QStringList{"Category=TASKS", "Tasks=3"}));
    five->showInfo(TracerItem::HUBS, &table, 0, 0);
    QCOMPARE(rowsOf(table), (QStringList{"Category=HUBS", "Hubs=2"}));
    project->nodeById(2)->showInfo(TracerItem::NODE, &table, 0, 0);
    QCOMPARE(table.item(2, 1)->text(), QString("FROM_RECEIVER"));
}

void InfoTablesTests::nodeWithoutEventsAndUnknownSource()
{
    openProject(QByteArray());
    // A source without a name leaves its cell empty.
    five->source = static_cast<TraceSource>(3);
    five->showInfo(TracerItem::NODE, &table, 0, 0);
    QCOMPARE(table.item(2, 1)->text(), QString());
    QCOMPARE(table.item(7, 1)->text(), QString("0"));
    // With no markers the range falls back to zeros.
    QCOMPARE(table.item(8, 1)->text(), QString("0 [0 - 0]"));
}

void InfoTablesTests::taskAndHubTables()
{
    openProject(eventAt(0, 0, 0, 0x503));
    five->tasks.value(3)->showInfo(TracerItem::TASK, &table, 0, 0);
    QCOMPARE(rowsOf(table), (QStringList{"Category=TASK", "Name=Worker", "ID=3", "Task Role=USER_TASK"}));
    five->tasks.value(0)->showInfo(TracerItem::TASK, &table, 0, 0);
    QCOMPARE(table.item(3, 1)->text(), QString("KERNEL"));
    five->tasks.value(-2)->showInfo(TracerItem::TASK, &table, 0, 0);
    // A task with a negative ID shows a question mark, unlike the hub below.
    QCOMPARE(table.item(2, 1)->text(), QString("?"));
    // A hub shows its one table whatever the category, and a negative ID as it is.
    five->hubs.value(-4)->showInfo(TracerItem::TASK_EVENT, &table, 0, 0);
    QCOMPARE(rowsOf(table), (QStringList{"Category=HUB", "Name=Below", "ID=-4"}));
}

void InfoTablesTests::categoriesAnItemDoesNotShow()
{
    openProject(eventAt(0, 0, 0, 0x503) + eventAt(0, 10, 0, 0x500));
    // A node shows a range of events but not a single one, and a task the reverse, so TASK_EVENT
    // is refused here and TASK_EVENT_RANGE in the loop after it.
    for (auto category : {TracerItem::TASK, TracerItem::HUB, TracerItem::TASK_EVENT, TracerItem::NO_CATEGORY}) {
        five->showInfo(category, &table, 0, 0);
        QCOMPARE(table.rowCount(), 0);
    }
    for (auto category : {TracerItem::NODE, TracerItem::TASK_EVENT_RANGE, TracerItem::HUB}) {
        five->tasks.value(3)->showInfo(category, &table, 0, 0);
        QCOMPARE(table.rowCount(), 0);
    }
}

void InfoTablesTests::categoryRowsShowTheSharedIcons()
{
    openProject(eventAt(0, 0, 0, 0x503) + eventAt(0, 10, 0, 0x500));
    const struct {
        TracerItem* item;
        TracerItem::TracerItemCategory category;
    } cases[] = {{project.get(), TracerItem::PROJECT}, {five, TracerItem::NODE}, {five, TracerItem::TASKS},
                 {five, TracerItem::HUBS}, {five, TracerItem::TASK_EVENT_RANGE},
                 {five->tasks.value(3), TracerItem::TASK}, {five->hubs.value(-4), TracerItem::HUB}};
    for (const auto& entry : cases) {
        // 0 and 1 are the first and last event, which only the range entry needs; that is why two
        // events are loaded.
        entry.item->showInfo(entry.category, &table, 0, 1);
        const QIcon icon = table.item(0, 1)->icon();
        QVERIFY2(!icon.isNull(), table.item(0, 1)->text().toLatin1());
        // Equal cache keys mean the cell holds a copy of the shared icon; one loaded separately
        // would have its own key, even with the same picture.
        QCOMPARE(icon.cacheKey(), TracerItem::categoryIcon(entry.category).cacheKey());
    }
}

// A selection lasts from its first event to the event following its last one, or to the last event
// itself when nothing follows.
void InfoTablesTests::eventRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("rows");
    // Events at 0, 100, 250 and 3,000,000,000 ns.
    QTest::newRow("one event, up to the next") << 1 << 1
        << QStringList{"Category=TASK_EVENT_RANGE", "Selected=1", "Total duration=150 ns"};
    QTest::newRow("the last event alone") << 3 << 3
        << QStringList{"Category=TASK_EVENT_RANGE", "Selected=1", "Total duration=0 ns"};
    QTest::newRow("ending with the last event") << 0 << 3
        << QStringList{"Category=TASK_EVENT_RANGE", "Selected=4", "Total duration=3000000000 ns"};
    // Events 1 and 2 last until event 3: 3000000000 - 100 = 2999999900, which a signed 32-bit
    // number could not hold.
    QTest::newRow("longer than 2^31 ns") << 1 << 2
        << QStringList{"Category=TASK_EVENT_RANGE", "Selected=2", "Total duration=2999999900 ns"};
}

void InfoTablesTests::eventRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, rows);
    openProject(eventAt(0, 0, 0, 0x503) + eventAt(0, 100, 0, 0x500) + eventAt(0, 250, 0, 0x503)
                + eventAt(0, 3000000000u, 0, 0x500));
    five->showInfo(TracerItem::TASK_EVENT_RANGE, &table, first, last);
    QCOMPARE(rowsOf(table), rows);
}

void InfoTablesTests::cellStyles()
{
    openProject(eventAt(0, 0, 0, 0x503));
    five->showInfo(TracerItem::NODE, &table, 0, 0);
    for (int row = 0; row < table.rowCount(); ++row) {
        const QTableWidgetItem* label = table.item(row, 0);
        const QTableWidgetItem* value = table.item(row, 1);
        // Enabled alone means that cells can be neither selected nor edited.
        QCOMPARE(label->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        QCOMPARE(value->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        QCOMPARE(label->data(Qt::ForegroundRole).value<QBrush>(), QBrush(Qt::darkGray));
        // Values carry no colours of their own, which leaves the background free to single out
        // undecoded arguments. Only the category row has an icon here.
        QVERIFY(!value->data(Qt::ForegroundRole).isValid());
        QVERIFY(!value->data(Qt::BackgroundRole).isValid());
        QCOMPARE(value->data(Qt::DecorationRole).isValid(), row == 0);
    }
}

void InfoTablesTests::eventTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("taskId");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("task switch: no service row") << 0 << 0 << 3 << QStringList{
        "Category=TASK_EVENT", "Timestamp=0 ns", "Duration=100 ns", "Type=L1_TASK_SWITCH",
        "Task/Hub ID=[3] Worker", "Current Task=[3] Worker"};
    QTest::newRow("hub of the own node") << 1 << 0 << 3 << QStringList{
        "Category=TASK_EVENT", "Timestamp=100 ns", "Duration=100 ns", "Type=L1_SERVICE_REQUEST",
        "Service=L1_PUT_TO_HUB", "Task/Hub ID=[7] HubSeven", "Current Task=[3] Worker"};
    // The hub is given as 0x509, ID 9 on node 5. The ID is kept and the name stays empty.
    QTest::newRow("hub the own node lacks") << 1 << 1 << 3 << QStringList{
        "Category=TASK_EVENT", "Timestamp=200 ns", "Duration=100 ns", "Type=L1_SERVICE_REQUEST",
        "Service=L1_PUT_TO_HUB", "Task/Hub ID=[9] ", "Current Task=[3] Worker"};
    // 0x205 is hub 5 of node 2. The node is added only because it differs from the event's own.
    QTest::newRow("hub of another open node") << 1 << 2 << 3 << QStringList{
        "Category=TASK_EVENT", "Timestamp=300 ns", "Duration=100 ns", "Type=L1_SERVICE_REQUEST",
        "Service=L1_PUT_TO_HUB", "Task/Hub ID=[5] HubA   (Node: [2] NodeB )", "Current Task=[3] Worker"};
    // 0x305 points to node 3, which is not open, so both names are empty while both IDs remain.
    QTest::newRow("hub of a node not open") << 1 << 3 << 3 << QStringList{
        "Category=TASK_EVENT", "Timestamp=400 ns", "Duration=100 ns", "Type=L1_SERVICE_REQUEST",
        "Service=L1_PUT_TO_HUB", "Task/Hub ID=[5]    (Node: [3] )", "Current Task=[3] Worker"};
    // Service 9 is not in the node's list, so its name is empty and 0x503 is shown as task 3.
    QTest::newRow("service the node does not list") << 1 << 4 << 3 << QStringList{
        "Category=TASK_EVENT", "Timestamp=500 ns", "Duration=100 ns", "Type=L1_SERVICE_REQUEST",
        "Service=", "Task/Hub ID=[3] Worker", "Current Task=[3] Worker"};
    // The second argument 0x50003 splits into a low half, 3, and a high half, 5, shown in
    // parentheses. Senders name their node even when it is the event's own.
    QTest::newRow("packet sent by the own node") << 4 << 0 << 0 << QStringList{
        "Category=SYNC_MARKER", "Timestamp=600 ns", "Duration=0 ns", "Type=SYNC_PACKET_SENDING",
        "Sender Task=[3] Worker   (Node: [5] five )", "Sequence Number=3 (5)", "Current Task=[0] Kernel Task"};
    // 0x80000001 gives 1 and 32768; the high half must be read as unsigned, or it would come out
    // as -32768.
    QTest::newRow("packet of another node, top bit set") << 6 << 0 << 0 << QStringList{
        "Category=SYNC_MARKER", "Timestamp=700 ns", "Duration=0 ns", "Type=SYNC_PACKET_RECEIVING",
        "Sender Task=[6] Remote Worker   (Node: [2] NodeB )", "Sequence Number=1 (32768)",
        "Current Task=[0] Kernel Task"};
    // The first argument packs task 3 into the high half and 0x1234, which is 4660, into the low
    // half. The marker thus belongs to task 3 although the kernel is running around it.
    QTest::newRow("user marker") << 16 << 0 << 3 << QStringList{
        "Category=USER_MARKER", "Timestamp=800 ns", "Duration=0 ns", "User Defined Value 1=4660",
        "User Defined Value 2=-5", "Current Task=[3] Worker"};
    // Both arguments are shown as plain signed numbers. The duration runs to the late last switch:
    // 3000000000 - 900.
    QTest::newRow("type the table does not know") << 99 << 0 << 0 << QStringList{
        "Category=TASK_EVENT", "Timestamp=900 ns", "Duration=2999999100 ns", "Argument 1=17",
        "Argument 2=-1", "Current Task=[0] Kernel Task"};
}

// Node 5: a switch to task 3, hub requests, a sent and a received packet (each after an
// implicit switch to the kernel), a user marker, an unknown type and a late last switch.
void InfoTablesTests::eventTable()
{
    QFETCH(int, type);
    QFETCH(int, nth);
    QFETCH(int, taskId);
    QFETCH(QStringList, rows);
    // eventAt takes type, time and two arguments. Tasks and hubs are written as node and ID in one
    // byte each, so 0x507 is ID 7 on node 5. Changing a time here also changes the Duration rows
    // of this event and the one before it.
    openProject(eventAt(0, 0, 0, 0x503) + eventAt(1, 100, 1, 0x507) + eventAt(1, 200, 1, 0x509)
                + eventAt(1, 300, 1, 0x205) + eventAt(1, 400, 1, 0x305) + eventAt(1, 500, 9, 0x503)
                + eventAt(4, 600, 0x503, 0x50003) + eventAt(6, 700, 0x206, int(0x80000001u))
                + eventAt(16, 800, (3 << 16) | 0x1234, -5) + eventAt(99, 900, 17, -1)
                + eventAt(0, 3000000000u, 0, 0x503));
    const int index = indexOfType(type, nth);
    // Checked first because the table is asked from the task the event belongs to.
    QCOMPARE(five->record(index).taskId, taskId);
    five->tasks.value(taskId)->showInfo(TracerItem::TASK_EVENT, &table, index, index);
    QCOMPARE(rowsOf(table), rows);
}

void InfoTablesTests::undecodedEventIsHighlighted()
{
    openProject(eventAt(0, 0, 0, 0x500) + eventAt(99, 10, 17, -1));
    const int index = indexOfType(99);
    five->tasks.value(0)->showInfo(TracerItem::TASK_EVENT, &table, index, index);
    for (int row = 0; row < table.rowCount(); ++row) {
        // Rows 3 and 4 are the two arguments, after category, timestamp and duration. Only their
        // value cells are coloured; the labels stay plain.
        const bool argument = row == 3 || row == 4;
        const QVariant background = table.item(row, 1)->data(Qt::BackgroundRole);
        QCOMPARE(background.isValid(), argument);
        if (argument)
            QCOMPARE(background.value<QBrush>(), QBrush(QColor(0xFF, 0x55, 0x55)));
        QCOMPARE(table.item(row, 1)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        QVERIFY(!table.item(row, 0)->data(Qt::BackgroundRole).isValid());
    }
}

void InfoTablesTests::eventIcons()
{
    openProject(eventAt(0, 0, 0, 0x503) + eventAt(1, 100, 1, 0x507) + eventAt(1, 200, 9, 0x503)
                + eventAt(16, 300, (3 << 16) | 1, 2));
    // Reuses one table for all calls. The user marker has six rows after tables of seven, so
    // showInfo must also drop rows left from the call before.
    const auto iconsOf = [this](int type, int nth) {
        const int index = indexOfType(type, nth);
        five->tasks.value(five->record(index).taskId)->showInfo(TracerItem::TASK_EVENT, &table, index, index);
        QList<bool> icons;
        for (int row = 0; row < table.rowCount(); ++row)
            icons << !table.item(row, 1)->icon().isNull();
        return icons;
    };
    // Category, type and a listed service carry icons; an unlisted service has none.
    QCOMPARE(iconsOf(1, 0), (QList<bool>{true, false, false, true, true, false, false}));
    QCOMPARE(iconsOf(1, 1), (QList<bool>{true, false, false, true, false, false, false}));
    QCOMPARE(iconsOf(16, 0), (QList<bool>{true, false, false, false, false, false}));
}

void InfoTablesTests::largeNumbersStayUnsigned()
{
    // 2^63 is the first value that a signed 64-bit number would show as negative; the next line
    // takes the largest, 2^64 - 1.
    QCOMPARE(nanoseconds(quint64(1) << 63), QString("9223372036854775808 ns"));
    QCOMPARE(nanoseconds(~quint64(0)), QString("18446744073709551615 ns"));
}

void InfoTablesTests::nullTableIsLeftAlone()
{
    openProject(eventAt(0, 0, 0, 0x503));
    // Each kind of item has to return without using the null table.
    project->showInfo(TracerItem::PROJECT, nullptr, 0, 0);
    five->showInfo(TracerItem::NODE, nullptr, 0, 0);
    five->tasks.value(3)->showInfo(TracerItem::TASK_EVENT, nullptr, 0, 0);
    five->hubs.value(7)->showInfo(TracerItem::HUB, nullptr, 0, 0);
    QCOMPARE(table.rowCount(), 0);
}

QTEST_MAIN(InfoTablesTests)
#include "InfoTablesTests.moc"
