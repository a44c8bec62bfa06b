// Trace items and tables: task roles and colours, hubs, projects and their removal
// signals, and the matching of declared services.
#include "model/Hub.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Task.h"
#include "model/TraceTables.h"

#include <QSignalSpy>
#include <QTreeWidgetItem>
#include <QtTest>

// Builds tasks, hubs and projects directly and checks what they derive from their constructor
// arguments; the project tests fill them with nodes read from sample traces. Each table-driven
// slot takes its rows from the _data slot of the same name, and a row holds both the input and the
// expected result. The tree item of a task or hub comes from makeTreeItem, so checks that go
// through treeItem follow that call. The slots share only the built-in tables and make their own
// items, so none relies on another having run.
class TraceItemsTests : public QObject
{
    Q_OBJECT

private slots:
    void roleFromName_data();
    void roleFromName();
    void kernelIsWhiteOthersLight();
    void remoteHubIsNotInTree();
    void rowsShareTheIconOfTheirKind();
    void serviceMatching_data();
    void serviceMatching();
    void eventTable();
    void projectRemovesNodesWithSignals();
    void removeNullNode();
    void nodeById();

private:
    // FIXTURES_DIR has to be a quoted string, as the compiler joins it to the literal after it.
    QString samplePath(const QString& name) const { return QString(FIXTURES_DIR "/traces/sample/") + name; }
    TraceTables tables = TraceTables::builtIn();
};

void TraceItemsTests::roleFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::newRow("Kernel Task") << "Kernel Task" << int(Task::KERNEL);
    QTest::newRow("MyIdleLoop") << "MyIdleLoop" << int(Task::IDLE);
    QTest::newRow("Tx Task 2") << "Tx Task 2" << int(Task::TX_TASK);
    QTest::newRow("RX TASK") << "RX TASK" << int(Task::RX_TASK);
    // Without the space the key is not found, so the task counts as a user task.
    QTest::newRow("TxTask") << "TxTask" << int(Task::USER_TASK);
    // Two keys fit this name, and idle goes before the receiving task.
    QTest::newRow("idle rx task") << "idle rx task" << int(Task::IDLE);
    QTest::newRow("[unknown]") << "[unknown]" << int(Task::USER_TASK);
    // U+212A folds to a plain k, so a comparison of ASCII letters alone would miss it. The literal
    // is in two pieces because the e of "ernel" would otherwise be read as another hex digit of
    // \xAA.
    QTest::newRow("Kelvin sign") << QString::fromUtf8("\xE2\x84\xAA" "ernel") << int(Task::KERNEL);
    QTest::newRow("non-Latin name") << QString::fromUtf8("\xD0\xBF\xD1\x80\xD0\xBE\xD1\x86\xD0\xB5\xD1\x81\xD1\x81") << int(Task::USER_TASK);
    QTest::newRow("key at the end") << "My RX TASK" << int(Task::RX_TASK);
}

void TraceItemsTests::roleFromName()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QCOMPARE(int(Task::roleFromName(name)), role);
    const bool qtFinds = name.contains(QLatin1String("kernel"), Qt::CaseInsensitive);
    QCOMPARE(role == Task::KERNEL, qtFinds); // the same folding as Qt's
    // The request value in place of a role makes the constructor work the role out from the name,
    // which must agree with the static function.
    const Task task(1, 0, name, nullptr, Task::roleFromNameRequest, Qt::black);
    QCOMPARE(int(task.role), role);
}

void TraceItemsTests::kernelIsWhiteOthersLight()
{
    // Black stands for "no colour given": the kernel then turns white and other tasks get a light
    // colour, while the red given further down is kept even for a kernel.
    Task kernel(0, 0, "KERNEL", nullptr, Task::roleFromNameRequest, Qt::black);
    QCOMPARE(kernel.color, QColor(Qt::white));
    QCOMPARE(kernel.makeTreeItem()->text(0), QString("KERNEL"));
    QCOMPARE(kernel.treeItem->data(0, TracerItem::categoryRole).toInt(), int(TracerItem::TASK));
    for (int i = 0; i < 50; ++i) {
        const Task other(i, 0, "[unknown]", nullptr, Task::roleFromNameRequest, Qt::black);
        for (int channel : {other.color.red(), other.color.green(), other.color.blue()})
            QVERIFY(channel >= 191 && channel <= 255);
        QCOMPARE(other.color.alpha(), 255);
    }
    const Task given(1, 0, "Kernel", nullptr, Task::roleFromNameRequest, Qt::red);
    QCOMPARE(given.color, QColor(Qt::red));
}

void TraceItemsTests::remoteHubIsNotInTree()
{
    // The last argument decides the category: false makes a hub of another node, which answers
    // null instead of a tree item, true one of the node's own.
    Hub remote(3, "", nullptr, 2, Qt::black, false);
    QCOMPARE(remote.category, TracerItem::REMOTE_HUB);
    QVERIFY(!remote.makeTreeItem());
    QVERIFY(remote.color != QColor(Qt::black));
    Hub own(1, "Commands", nullptr, 5, Qt::black, true);
    QCOMPARE(own.category, TracerItem::HUB);
    // The stored number itself is pinned here, so renumbering the categories fails this check.
    QCOMPARE(own.makeTreeItem()->data(0, TracerItem::categoryRole).toInt(), 7);
    QCOMPARE(own.makeTreeItem(), own.treeItem.data()); // made once
}

// Every row answers its kind's one icon: building an icon per row opened and probed
// the image each time.
void TraceItemsTests::rowsShareTheIconOfTheirKind()
{
    Task first(1, 0, "first", nullptr, Task::roleFromNameRequest, Qt::black);
    Task second(2, 0, "second", nullptr, Task::roleFromNameRequest, Qt::black);
    Hub hub(1, "hub", nullptr, 5, Qt::black, true);
    const auto iconOf = [](NodeItem& item) { return item.makeTreeItem()->icon(0); };
    // Copies of one QIcon share a cache key, while icons built separately have different ones,
    // even from the same image.
    QCOMPARE(iconOf(first).cacheKey(), iconOf(second).cacheKey());
    QCOMPARE(iconOf(first).cacheKey(), TracerItem::categoryIcon(TracerItem::TASK).cacheKey());
    QCOMPARE(iconOf(hub).cacheKey(), TracerItem::categoryIcon(TracerItem::HUB).cacheKey());
    QVERIFY(iconOf(hub).cacheKey() != iconOf(first).cacheKey());
    // The row holds an untyped address, which readers of the row cast to TracerItem and then to
    // Task. It must therefore equal the address of the Task itself.
    QCOMPARE(first.treeItem->data(0, TracerItem::itemRole).value<void*>(), static_cast<const void*>(&first));
    QCOMPARE(first.treeItem->type(), 0);
    // Declared before the project so that it is destroyed after it: the project takes its row off
    // the root as it goes.
    QTreeWidgetItem root;
    const Project project("/folder", &root);
    QCOMPARE(project.treeItem->icon(0).cacheKey(), TracerItem::categoryIcon(TracerItem::PROJECT).cacheKey());
}

void TraceItemsTests::serviceMatching_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("taskTarget");
    QTest::newRow("Start_Task") << "Start_Task" << 0 << "SRV_START_TASK.png" << true;
    QTest::newRow("empty") << "" << 255 << "SRV_OTHER.png" << true;
    QTest::newRow("IOCTL_HUB") << "IOCTL_HUB" << 10 << "SRV_SEND_TO_HUB.png" << false;
    // Looking similar is not enough: this name fits no entry and falls back to kind 255, whereas
    // l1_send_to_hub gives kind 8 in spite of its prefix and lower case.
    QTest::newRow("L1_SendPacketToHub") << "L1_SendPacketToHub" << 255 << "SRV_OTHER.png" << true;
    QTest::newRow("l1_send_to_hub") << "l1_send_to_hub" << 8 << "SRV_SEND_TO_HUB.png" << false;
    // The name also ends in RETURN, which by itself gives kind 7; the stop kind has to win.
    QTest::newRow("STOP_TASK_AND_RETURN") << "STOP_TASK_AND_RETURN" << 3 << "SRV_STOP_TASK.png" << true;
    QTest::newRow("PUT_TO_HUB") << "PUT_TO_HUB" << 8 << "SRV_SEND_TO_HUB.png" << false;
    QTest::newRow("GET_FROM_HUB") << "L1_GET_FROM_HUB" << 9 << "SRV_RECEIVE_FROM_HUB.png" << false;
    QTest::newRow("RETURN") << "L1_Return" << 7 << "SRV_RETURN.png" << true;
}

void TraceItemsTests::serviceMatching()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, icon);
    QFETCH(bool, taskTarget);
    const ServiceInfo service = tables.matchService(0x18003, name);
    // Only the low 16 bits of the ID are kept, as a signed number: 0x18003 becomes 0x8003, which
    // is 32771 - 65536 = -32765.
    QCOMPARE(service.id, qint16(-32765));
    QCOMPARE(service.kind, kind);
    QCOMPARE(service.name, name);
    QCOMPARE(service.iconPath, ":/services/resources/" + icon);
    QCOMPARE(service.taskTarget, taskTarget);
}

void TraceItemsTests::eventTable()
{
    QCOMPARE(tables.systemEvents.size(), 14);
    QCOMPARE(tables.eventInfo(-5).name, QString("SYNC_PACKET_ROUTING_NOTIFICATION"));
    QCOMPARE(tables.eventInfo(255).iconPath, QString(":/sysevents/resources/sys_isr.png"));
    // A type without an entry answers an empty description rather than failing; with idInParam2
    // false, its second parameter is not split into IDs.
    const SystemEventInfo unknown = tables.eventInfo(7);
    QVERIFY(unknown.name.isEmpty() && unknown.iconPath.isEmpty() && !unknown.idInParam2);
    QCOMPARE(tables.serviceTable.size(), 14);
    // The index is a position in the table, not the kind: PUT_TO_HUB stands at 9 but matches as
    // kind 8.
    QCOMPARE(tables.serviceTable[9].name, QString("PUT_TO_HUB"));
}

void TraceItemsTests::projectRemovesNodesWithSignals()
{
    QTreeWidgetItem root;
    // On the heap, so that the test can delete it while the root and the recorded order still
    // exist.
    auto* project = new Project("/folder", &root);
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(project->treeItem->data(0, TracerItem::categoryRole).toInt(), int(TracerItem::PROJECT));
    for (const char* name : {"node1.trace", "node2.trace", "node3.trace"})
        project->addNode(new Node(samplePath(name), project, FROM_TRACER, tables));
    QCOMPARE(project->treeItem->childCount(), 3);

    QStringList order;
    connect(project, &Project::projectUnderRemoving, this, [&] { order << "project"; });
    // The node can still be read during this signal; the one after the removal carries just the
    // file name.
    connect(project, &Project::nodeUnderRemoving, this, [&](Node* node) { order << "under " + node->fileName; });
    connect(project, &Project::nodeWasRemoved, this, [&](const QString& name) { order << "removed " + name; });
    delete project;
    // One signal for the project and two for each of the three nodes: 1 + 3 * 2 = 7.
    QCOMPARE(order.size(), 7);
    QCOMPARE(order.first(), QString("project"));
    // Each node's two signals must be adjacent, but the order among the nodes is left open. mid(6)
    // cuts off "under ", leaving the file name.
    for (int i = 1; i < 7; i += 2)
        QCOMPARE(order[i + 1], "removed " + order[i].mid(6));
    QCOMPARE(root.childCount(), 0);
}

void TraceItemsTests::removeNullNode()
{
    // A project without a root item still has a tree item of its own, which the last check uses.
    Project project("/folder", nullptr);
    Node* node = new Node(samplePath("node2.trace"), &project, FROM_TRACER, tables);
    project.addNode(node);
    QSignalSpy under(&project, &Project::nodeUnderRemoving);
    // The return value is 0 on success; null gives 1 and sends no signal.
    QCOMPARE(project.removeNode(nullptr), 1);
    QCOMPARE(under.count(), 0);
    QSignalSpy removed(&project, &Project::nodeWasRemoved);
    QCOMPARE(project.removeNode(node), 0);
    QCOMPARE(removed.count(), 1);
    // The name comes from the signal's argument, as the node pointer must not be used once the
    // node is removed.
    QCOMPARE(removed.first().first().toString(), QString("node2.trace"));
    QCOMPARE(project.treeItem->childCount(), 0);
}

void TraceItemsTests::nodeById()
{
    Project project("/folder", nullptr);
    project.addNode(new Node(samplePath("node3.trace"), &project, FROM_TRACER, tables));
    QVERIFY(project.containsNode("node3.trace"));
    // The ID and the name come from the trace's contents, while containsNode goes by the file
    // name. An ID that is not there gives null.
    QCOMPARE(project.nodeById(3)->name, QString("display"));
    QVERIFY(!project.nodeById(4));
    QVERIFY(!project.containsNodeId(4));
}

// Supplies the application object that pixmaps and icons need. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TraceItemsTests)
#include "TraceItemsTests.moc"
