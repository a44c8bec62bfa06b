/*
 * Edits a topology scene as a user would: a mode is set, a click or drag in a real view starts the
 * insertion, and a scripted dialog accepts or cancels it. The answer must be set before the mouse
 * event, since the dialog is asked while that event is handled. Each outcome is then compared in
 * the model, the diagram items and the undo stack, and where it matters in folders, files and
 * saved bytes. Several tests go back and forth through undo and redo and expect the same objects
 * or the same bytes again.
 */
#include "DiagramTestSupport.h"
#include "TopologyFixture.h"
#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXLinkPort.h"
#include "project/PXProject.h"
#include "project/scenes/DeleteNodeGroup.h"
#include "project/scenes/TopologyLink.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

// The topology diagram: insertions through the creation dialogs, deletion with
// its refusals, the fan of parallel links and the selection.
class TestTopologyScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void insertNodeMakesFoldersFileAndIncludePaths();
    void cancelledInsertionLeavesNothing();
    void existingSourceFileKeepsItsCode();
    void undoAndRedoOfAnInsertedNode();
    void nodeGroupInsertion();
    void cancelledNodeGroupLeavesNothing();
    void undoneNodeGroupSavesTheBytesOfBefore();
    void deletionOfAPartlyUndoneGroupIsUndoneExactly();
    void linkInsertionThroughAView_data();
    void linkInsertionThroughAView();
    void cancelledLinkReleasesItsPorts();
    void parallelLinksFanOut();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteTakesTheNodesLinksAlong();
    void deleteWithNothingSelected();
    void selectObject();
    void doubleClickShowsTheProperties();
    void itemsFollowTheModel();

private:
    // Inserts something only if an insertion mode was set before. The position is in scene
    // coordinates.
    void insertWithClick(const QPointF &at);
    QStringList stackTexts() const;
    // Saves the system and gives the bytes of its description and its two position files.
    QList<QByteArray> savedFiles() const;

    std::unique_ptr<TopologyFixture> m_fixture;
    // Shows the fixture's scene. Being declared after the fixture, it is also destroyed before it.
    std::unique_ptr<QGraphicsView> m_view;
    PXSystem *m_system = nullptr;
    TopologyScene *m_scene = nullptr;
};

void TestTopologyScene::init()
{
    // QSignalSpy stores signal arguments as QVariant. Without the registered type the spies on
    // objectSelected could not give back the object pointer.
    qRegisterMetaType<PXObject *>("PXObject*");
    m_fixture = std::make_unique<TopologyFixture>();
    // The tests click by coordinates and count on A, B and C standing at x = 0, 200 and 400 with y
    // = 0, and on the one link using port p0 at both of its ends.
    QVERIFY(m_fixture->open(TopologyFixture::node("A") + TopologyFixture::node("B") + TopologyFixture::node("C")
                            + TopologyFixture::link("A", "p0", "B", "p0")));
    m_system = m_fixture->system;
    m_scene = m_fixture->scene;
    m_view = std::make_unique<QGraphicsView>();
    showUnscaled(m_view.get(), m_scene);
    // With a fixed rectangle the view does not scroll or recentre when items are added, so the
    // coordinates of later clicks still hit what they are meant to.
    m_view->setSceneRect(-100, -100, 800, 600);
}

void TestTopologyScene::cleanup()
{
    // The view goes first because it still refers to the scene that the fixture takes down.
    m_view.reset();
    m_fixture.reset();
}

void TestTopologyScene::insertWithClick(const QPointF &at)
{
    click(m_view.get(), Qt::LeftButton, at);
}

// Lists the oldest command first. Undone commands are included until a new push drops them, so
// this shows the stack's contents and not what is currently applied.
QStringList TestTopologyScene::stackTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_system->undoStack()->count(); ++i)
        texts << m_system->undoStack()->text(i);
    return texts;
}

QList<QByteArray> TestTopologyScene::savedFiles() const
{
    // A failed save gives an empty list. Two such lists would compare equal, so a caller should
    // check for the three entries once before comparing.
    if (!m_system->saveSystem(true))
        return {};
    const QString system = "Configuration/sample.system";
    return {m_fixture->fileText(system), m_fixture->fileText(system + ".topology.map"),
            m_fixture->fileText(system + ".application.map")};
}

void TestTopologyScene::insertNodeMakesFoldersFileAndIncludePaths()
{
    QSignalSpy reset(m_scene, &DiagramScene::resetInstrument);
    QStringList added;
    connect(m_system, &PXSystem::includePathAdded, this, [&](KDAbstractNode *, QString path) { added << path; });
    // Calling by name goes through the meta-object, which reaches a slot whatever its access. On
    // the same thread it has finished before the next line runs.
    QMetaObject::invokeMethod(m_scene, "setPlatformMode", Q_ARG(QString, "posix32"));
    QCOMPARE(m_scene->mode(), int(DiagramScene::Insertion));
    // Only the name is given, and the folders, the source file and the first include path below
    // are all derived from it.
    m_fixture->acceptWith("alpha");
    insertWithClick({250, 150});

    QCOMPARE(m_fixture->prompt.calls, QStringList{"newNode|posix32"});
    PXNode *alpha = m_system->node("alpha");
    QVERIFY(alpha);
    QCOMPARE(alpha->name(), QString("alpha"));
    QCOMPARE(alpha->diagramItem()->pos(), QPointF(250, 150));
    QCOMPARE(alpha->diagramItem()->scene(), m_scene);
    QCOMPARE(stackTexts(), QStringList{"insert node"});
    // One finished insertion resets the tool exactly once.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(alpha->files(), QStringList{"Source/alpha/alpha.c"});
    // The node's own folder comes before the common one, so its headers are found first. The
    // signals must report the two paths in the same order.
    const QStringList includes{"${RTOS_PROJECT_DIR}/Include/Nodes/alpha", "${RTOS_PROJECT_DIR}/Include"};
    QCOMPARE(alpha->includePaths(), includes);
    QCOMPARE(added, includes);
    QVERIFY(QFileInfo(m_fixture->path("Include/Nodes/alpha")).isDir());
    QCOMPARE(m_fixture->fileText("Source/alpha/alpha.c"),
             QByteArray("/* Main file of a Linux node. */\n#include <L1_api.h>\n"));
    QCOMPARE(m_fixture->workbench.opened, QStringList{m_fixture->path("Source/alpha/alpha.c") + "|current|"});
    // Undoing the insertion leaves the folders and the file.
    m_system->undoStack()->undo();
    QVERIFY(QFile::exists(m_fixture->path("Source/alpha/alpha.c")));
}

void TestTopologyScene::cancelledInsertionLeavesNothing()
{
    // Counted before the click, so an item made for the dialog and left in the scene would show up
    // in the comparison.
    const int items = m_scene->items().size();
    QMetaObject::invokeMethod(m_scene, "setPlatformMode", Q_ARG(QString, "posix32"));
    // The node gets its name before the dialog is turned down, so the name has already been
    // claimed when the cancel has to give it back.
    m_fixture->prompt.dialogAnswer = [](PXObject *node) {
        node->setValue("name", "alpha");
        return false;
    };
    insertWithClick({250, 150});
    QCOMPARE(m_system->nodes().size(), 3);
    QCOMPARE(m_scene->items().size(), items);
    QCOMPARE(m_system->undoStack()->count(), 0);
    // Folders are to be made only after the dialog was accepted, so neither the source nor the
    // include folder may exist.
    QVERIFY(!QFileInfo::exists(m_fixture->path("Source/alpha")));
    QVERIFY(!QFileInfo::exists(m_fixture->path("Include")));
    QVERIFY(m_fixture->workbench.opened.isEmpty());
    // The name is free again.
    QVERIFY(!m_system->project()->uniqueValues("nodeName")->contains("alpha"));
}

void TestTopologyScene::existingSourceFileKeepsItsCode()
{
    // Written before the insertion, so the folder and file of the new node are there already. The
    // file is entered and opened as usual, but the starting text must not replace its contents.
    m_fixture->files.writeFile("Source/alpha/alpha.c", "int kept;\n");
    QMetaObject::invokeMethod(m_scene, "setPlatformMode", Q_ARG(QString, "posix32"));
    m_fixture->acceptWith("alpha");
    insertWithClick({250, 150});
    QCOMPARE(m_fixture->fileText("Source/alpha/alpha.c"), QByteArray("int kept;\n"));
    QCOMPARE(m_system->node("alpha")->files(), QStringList{"Source/alpha/alpha.c"});
    QCOMPARE(m_fixture->workbench.opened.size(), 1);
}

void TestTopologyScene::undoAndRedoOfAnInsertedNode()
{
    QMetaObject::invokeMethod(m_scene, "setPlatformMode", Q_ARG(QString, "posix32"));
    m_fixture->acceptWith("alpha");
    insertWithClick({250, 150});
    PXNode *alpha = m_system->node("alpha");
    TopologyNode *item = alpha->diagramItem();
    m_system->undoStack()->undo();
    // The node has left the system, but the object is still alive in the undone command. That is
    // why alpha and item can be used after the undo.
    QVERIFY(!m_system->nodes().contains(alpha));
    QCOMPARE(item->scene(), nullptr);
    m_system->undoStack()->redo();
    // Redo has to bring back the very same object. Commands further up a stack may hold pointers
    // to it, which a newly made node would leave dangling.
    QCOMPARE(m_system->node("alpha"), alpha);
    QCOMPARE(item->scene(), m_scene);
    QCOMPARE(item->pos(), QPointF(250, 150));
    // The name is taken again: a second alpha would not be valid.
    QVERIFY(alpha->isValid());
    QVERIFY(m_system->project()->uniqueValues("nodeName")->contains("alpha"));
    // Undone and dropped from the stack, the node and its item are freed.
    QSignalSpy destroyed(alpha, &QObject::destroyed);
    m_system->undoStack()->undo();
    // Pushing onto a stack with undone commands deletes those first. Deleting the insertion is
    // what frees alpha, so the pointer must not be used from here on.
    m_system->undoStack()->push(new QUndoCommand("other"));
    QCOMPARE(destroyed.count(), 1);
}

// One dialog yields three commands: two members and then the link between them. Undo runs
// backwards, so the link goes before the nodes it is attached to.
void TestTopologyScene::nodeGroupInsertion()
{
    const int nodes = m_system->nodes().size();
    const int links = m_system->links().size();
    QMetaObject::invokeMethod(m_scene, "setMetaNodeGroupMode", Q_ARG(QString, "dualboard"));
    m_fixture->acceptWith("rack");
    insertWithClick({100, 300});
    QCOMPARE(m_fixture->prompt.calls, QStringList{"newNodeGroup|dualboard"});
    QCOMPARE(stackTexts(), (QStringList{"insert node", "insert node", "insert TopologyLink"}));
    KDNodeGroup *rack = m_system->nodeGroups().last();
    QCOMPARE(rack->value("name"), QString("rack"));
    QCOMPARE(m_fixture->item("rack:cpu0")->pos(), QPointF(100, 300));
    // The members are laid out from the click position, the second one 100 to the right of the
    // first.
    QCOMPARE(m_fixture->item("rack:cpu1")->pos(), QPointF(200, 300));
    TopologyLink *internal = rack->links().first()->diagramItem();
    QVERIFY(internal && internal->scene() == m_scene);
    QCOMPARE(internal->sourceItem(), m_fixture->item("rack:cpu0"));
    QCOMPARE(rack->files(), QStringList{"Source/rack/rack.c"});
    QCOMPARE(rack->includePaths(),
             (QStringList{"${RTOS_PROJECT_DIR}/Include/NodeGroups/rack", "${RTOS_PROJECT_DIR}/Include"}));
    QVERIFY(QFileInfo(m_fixture->path("Include/NodeGroups/rack")).isDir());
    QVERIFY(m_fixture->fileText("Source/rack/rack.c").startsWith("/* Main file of a dual Cortex-M3 board. */"));
    // Undone one by one, the members and the link leave; the group stays.
    for (int i = 0; i < 3; ++i)
        m_system->undoStack()->undo();
    QCOMPARE(m_system->nodes().size(), nodes);
    QCOMPARE(m_system->links().size(), links);
    QCOMPARE(internal->scene(), nullptr);
    QVERIFY(m_system->nodeGroups().contains(rack));
}

void TestTopologyScene::cancelledNodeGroupLeavesNothing()
{
    QMetaObject::invokeMethod(m_scene, "setMetaNodeGroupMode", Q_ARG(QString, "dualboard"));
    // No dialog answer was set, and the test expects the fixture to take that as a cancel. The
    // group is then gone with its members and its internal link.
    insertWithClick({100, 300});
    QCOMPARE(m_system->nodes().size(), 3);
    QCOMPARE(m_system->links().size(), 1);
    QVERIFY(m_system->nodeGroups().isEmpty());
    QCOMPARE(m_system->undoStack()->count(), 0);
    QVERIFY(!QFileInfo::exists(m_fixture->path("Source")));
}

void TestTopologyScene::undoneNodeGroupSavesTheBytesOfBefore()
{
    const QList<QByteArray> before = savedFiles();
    // Makes sure that the save worked. Otherwise the comparisons further down could pass on empty
    // lists.
    QCOMPARE(before.size(), 3);
    QMetaObject::invokeMethod(m_scene, "setMetaNodeGroupMode", Q_ARG(QString, "dualboard"));
    m_fixture->acceptWith("Tide");
    insertWithClick({100, 300});
    const QList<QByteArray> inserted = savedFiles();
    // Inside the group's element a link end is written with the member's short name, whereas the
    // position file uses the full name with the group in front.
    QVERIFY(inserted.at(0).contains("<netLink source=\"cpu0\""));
    QVERIFY(inserted.at(1).contains("Tide:cpu1"));

    for (int i = 0; i < 3; ++i)
        m_system->undoStack()->undo();
    QList<QByteArray> undone = savedFiles();
    // The group stays, empty: the one difference from the bytes of before.
    const QRegularExpression groupElement("\\n *<nodeGroup name=\"Tide\".*</nodeGroup>",
                                          QRegularExpression::DotMatchesEverythingOption);
    const QString group = groupElement.match(QString::fromUtf8(undone.at(0))).captured();
    QVERIFY(group.contains("<nodes/>"));
    QVERIFY(group.contains("<netLinks/>"));
    QVERIFY(!group.contains("<node "));
    undone[0] = QString::fromUtf8(undone.at(0)).remove(group).toUtf8();
    QCOMPARE(undone, before);

    for (int i = 0; i < 3; ++i)
        m_system->undoStack()->redo();
    // Redo must restore names, positions and order so exactly that the three files are the same
    // byte for byte.
    QCOMPARE(savedFiles(), inserted);
    // Reopened after the undo, the group has no members.
    for (int i = 0; i < 3; ++i)
        m_system->undoStack()->undo();
    QVERIFY(m_system->saveSystem(true));
    const QByteArray saved = m_fixture->fileText("Configuration/sample.system");
    // Opening another system replaces the scene that the view shows, so the view is dropped first.
    // From here the test goes through the fixture, because m_system and m_scene were taken from
    // the earlier system.
    m_view.reset();
    QVERIFY(m_fixture->openSystem(saved));
    QCOMPARE(m_fixture->system->nodes().size(), 3);
    QCOMPARE(m_fixture->system->nodeGroups().size(), 1);
    QVERIFY(m_fixture->system->nodeGroups().first()->nodes().isEmpty());
}

// Deleting a group must remember which members were present at that moment. Restoring everything
// the group was built with would bring back cpu1, which had already been undone.
void TestTopologyScene::deletionOfAPartlyUndoneGroupIsUndoneExactly()
{
    QMetaObject::invokeMethod(m_scene, "setMetaNodeGroupMode", Q_ARG(QString, "dualboard"));
    m_fixture->acceptWith("Tide");
    insertWithClick({100, 300});
    // The link and the second member are undone; the first member stays.
    m_system->undoStack()->undo();
    m_system->undoStack()->undo();
    const QList<QByteArray> before = savedFiles();
    m_scene->nothingClicked();
    // The push runs the deletion at once and drops the two undone insertions from the stack. The
    // undo below therefore takes back the deletion alone.
    m_system->undoStack()->push(new DeleteNodeGroup(m_scene, m_system->nodeGroups().last()));
    QVERIFY(!m_system->node("Tide:cpu0"));
    m_system->undoStack()->undo();
    QVERIFY(m_system->node("Tide:cpu0"));
    QVERIFY(!m_system->node("Tide:cpu1"));
    // Beyond the presence of the members, this also compares positions and the order of elements.
    QCOMPARE(savedFiles(), before);
}

void TestTopologyScene::linkInsertionThroughAView_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("bidirectional");
    // The two rows differ in the scene mode alone. The mode decides the type stored in the link
    // and whether its item counts as bidirectional.
    QTest::newRow("unidirectional tool") << 2 << "unidirectional" << false;
    QTest::newRow("bidirectional tool") << 3 << "bidirectional" << true;
}

void TestTopologyScene::linkInsertionThroughAView()
{
    QFETCH(int, mode);
    QFETCH(QString, type);
    QFETCH(bool, bidirectional);
    m_scene->setMode(mode);
    m_fixture->acceptWith(QString(), "B:p1", "C:p0");
    // The drag ends 3 below the centre of C, so an end need not hit a node exactly.
    dragWith(m_view.get(), Qt::LeftButton, {200, 0}, {400, 3});
    // The dialog opens with both nodes filled in from the drag and the ports left blank. The
    // accepted answer supplies p1 and p0.
    QCOMPARE(m_fixture->prompt.calls, QStringList{"newLink|B:|C:"});
    QCOMPARE(stackTexts(), QStringList{"insert TopologyLink"});
    PXLink *link = m_system->links().last();
    QCOMPARE(link->value("type"), type);
    QCOMPARE(link->sourceNode(), m_system->node("B"));
    QVERIFY(link->sourcePort()->isInUse());
    TopologyLink *item = link->diagramItem();
    QCOMPARE(item->isBidirectional(), bidirectional);
    QCOMPARE(item->sourceItem(), m_fixture->item("B"));
    QVERIFY(m_fixture->item("C")->links().contains(item));
    // No other link joins B and C, so this one stays straight.
    QCOMPARE(item->curveOffset(), 0);
    m_system->undoStack()->undo();
    // The undone command keeps the link alive, so its port can still be asked for. The port must
    // be free again, or no other link could take it.
    QVERIFY(!link->sourcePort()->isInUse());
    QVERIFY(!m_fixture->item("C")->links().contains(item));
}

void TestTopologyScene::cancelledLinkReleasesItsPorts()
{
    m_scene->setMode(DiagramScene::BidirectionalLink);
    PXLinkPort *port = m_system->node("B")->linkPort("p1");
    // The end point is set before the cancel, so the port may already be claimed at that moment
    // and has to be released again.
    m_fixture->prompt.dialogAnswer = [](PXObject *link) {
        link->setValue("endPoint1", "B:p1");
        return false;
    };
    dragWith(m_view.get(), Qt::LeftButton, {200, 0}, {400, 0});
    QVERIFY(!port->isInUse());
    QCOMPARE(m_system->links().size(), 1);
    QCOMPARE(m_system->undoStack()->count(), 0);
}

// Parallel links are spread 40 apart and centred on the straight line. Two links get -20 and 20,
// three get -40, 0 and 40. Each change in their number moves the links that were there before, so
// undo and redo must recompute the whole fan.
void TestTopologyScene::parallelLinksFanOut()
{
    TopologyLink *first = m_system->links().first()->diagramItem();
    // Sets the mode on each call, so it does not depend on what the previous insertion left
    // behind. It relies on a new link being the last in the system's list.
    const auto drawLink = [&](const QPointF &from, const QPointF &to, const QString &end1, const QString &end2) {
        m_scene->setMode(DiagramScene::BidirectionalLink);
        m_fixture->acceptWith(QString(), end1, end2);
        dragWith(m_view.get(), Qt::LeftButton, from, to);
        return m_system->links().last()->diagramItem();
    };
    TopologyLink *second = drawLink({0, 0}, {200, 0}, "A:p1", "B:p1");
    QCOMPARE(first->curveOffset(), -20);
    QCOMPARE(second->curveOffset(), 20);
    // A negative product means that the control points lie on opposite sides of the line,
    // whichever side each one takes.
    QVERIFY(first->controlPoint().y() * second->controlPoint().y() < 0);
    // Undone, the first straightens; redone, they fan again.
    m_system->undoStack()->undo();
    QCOMPARE(first->curveOffset(), 0);
    // The midpoint between A at x = 0 and B at x = 200, so the link is straight.
    QCOMPARE(first->controlPoint(), QPointF(100, 0));
    m_system->undoStack()->redo();
    QCOMPARE(second->curveOffset(), 20);
    // Drawn the other way, a link gets the negated offset and bows to its own side.
    TopologyLink *third = drawLink({200, 0}, {0, 0}, "B:p2", "A:p2");
    QCOMPARE(first->curveOffset(), -40);
    QCOMPARE(second->curveOffset(), 0);
    // An offset is measured against the link's own direction. The third place in the fan is 40,
    // but this link runs from B to A, so it is stored as -40. That way the first and third link
    // share the value -40 and still bow to opposite sides, at y = 40 and y = -40.
    QCOMPARE(third->curveOffset(), -40);
    QCOMPARE(third->controlPoint(), QPointF(100, -40));
    QCOMPARE(first->controlPoint(), QPointF(100, 40));
}

void TestTopologyScene::deleteRefusals_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("messages");
    const QString group = "critical|Korvel|The Node \"Board:cpu0\" is part of the NodeGroup Board\n It can therefore not be deleted.";
    // One selected member blocks the deletion of the whole selection. Gateway has entities, yet a
    // single message is expected, so checking stops after the group refusal.
    QTest::newRow("member with others") << QStringList{"Gateway", "Board:cpu0", "Monitor"} << QStringList{group};
    // A member that also has entities gets the group message, because deleting the entities would
    // not make it deletable.
    QTest::newRow("member with entities") << QStringList{"Board:cpu0"} << QStringList{group};
    QTest::newRow("entities") << QStringList{"Gateway"}
                              << QStringList{"critical|Korvel|Following node(s) contain(s) entities:\n\n"
                                             "Gateway: Dispatcher, Commands\n\nDelete these entities first"};
    // The prefix "link " selects the first internal link of the first group. The text after it is
    // not read.
    QTest::newRow("internal link") << QStringList{"link Board:cpu0"}
                                   << QStringList{"critical|Korvel|Node Group internal links cannot be deleted"};
}

void TestTopologyScene::deleteRefusals()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, messages);
    // Replaces the small system from init, which has neither groups nor entities. m_system and
    // m_scene have to follow, because they pointed into the previous fixture.
    m_fixture = std::make_unique<TopologyFixture>();
    QVERIFY(m_fixture->openSystem(TopologyFixture::sampleSystem()));
    m_system = m_fixture->system;
    m_scene = m_fixture->scene;
    for (const QString &name : selected) {
        if (name.startsWith("link ")) {
            KDNodeGroup *board = m_system->nodeGroups().first();
            board->links().first()->diagramItem()->setSelected(true);
        } else {
            m_fixture->item(name)->setSelected(true);
        }
    }
    const int nodes = m_system->nodes().size();
    m_scene->deleteSelected();
    QCOMPARE(m_fixture->prompt.calls, messages);
    // The node count covers the nodes that could have been deleted alone. A refusal must leave
    // those in place as well.
    QCOMPARE(m_system->nodes().size(), nodes);
    QCOMPARE(m_system->undoStack()->count(), 0);
}

void TestTopologyScene::deleteTakesTheNodesLinksAlong()
{
    // A and B carry entities and cannot be deleted. C and D are free, joined by two parallel
    // links, and a third link from A ends at C.
    QVERIFY(m_fixture->open(TopologyFixture::node("A", QString(TopologyFixture::task("t1") + TopologyFixture::task("t2")))
                            + TopologyFixture::node("B", TopologyFixture::task("t3")) + TopologyFixture::node("C")
                            + TopologyFixture::node("D") + TopologyFixture::link("C", "p0", "D", "p0")
                            + TopologyFixture::link("C", "p1", "D", "p1") + TopologyFixture::link("A", "p0", "C", "p2")));
    m_system = m_fixture->system;
    m_scene = m_fixture->scene;
    // Two nodes with entities: one line each.
    m_fixture->item("A")->setSelected(true);
    m_fixture->item("B")->setSelected(true);
    m_scene->deleteSelected();
    QCOMPARE(m_fixture->prompt.calls.size(), 1);
    const QString message = m_fixture->prompt.calls.first();
    QVERIFY2(message.contains("\nA: t1, t2\n") && message.contains("\nB: t3\n"), qPrintable(message));
    // The messages of the refused attempt are cleared, so they do not mix with what the next
    // deletion reports.
    m_fixture->prompt.calls.clear();

    m_scene->clearSelection();
    TopologyNode *c = m_fixture->item("C");
    TopologyNode *d = m_fixture->item("D");
    // A copy of the list. The node's own list shrinks during the deletion, while the items are
    // still needed for the checks afterwards.
    const QList<DiagramLink *> links = c->links();
    QCOMPARE(links.size(), 3);
    c->setSelected(true);
    d->setSelected(true);
    // This link is now reachable in three ways: by its own selection, from C and from D. It must
    // still be removed only once, or undo would insert it more than once.
    links.first()->setSelected(true);
    QSignalSpy objects(m_scene, &TopologyScene::objectSelected);
    m_scene->deleteSelected();
    // Deleting two nodes and three links changes the selection several times over, but listeners
    // are to hear of it once.
    QCOMPARE(objects.count(), 1);
    QCOMPARE(stackTexts(), QStringList{"Delete"});
    QCOMPARE(m_system->links().size(), 0);
    QCOMPARE(m_system->nodes().size(), 2);
    // A stays in the system, so the deleted link has to be taken off its list too.
    QVERIFY(m_fixture->item("A")->links().isEmpty());
    for (DiagramLink *link : links)
        QCOMPARE(link->scene(), nullptr);
    m_system->undoStack()->undo();
    QCOMPARE(m_system->links().size(), 3);
    QCOMPARE(c->scene(), m_scene);
    QCOMPARE(c->links().size(), 3);
    // Undo brings the items back unselected, although they were selected when they were deleted.
    QVERIFY(m_scene->selectedItems().isEmpty());
    // The two parallel links fan again.
    QCOMPARE(static_cast<DiagramLink *>(links.at(0))->curveOffset() + links.at(1)->curveOffset(), 0);
    // Offsets of 0 and 0 would also add up to 0. Only together with this check does the sum prove
    // a fan such as -20 and 20.
    QVERIFY(links.at(0)->curveOffset() != 0);
}

void TestTopologyScene::deleteWithNothingSelected()
{
    m_scene->deleteSelected();
    // Without a selection not even an empty command may be pushed, as it would give the user an
    // undo step that does nothing.
    QCOMPARE(m_system->undoStack()->count(), 0);
    QCOMPARE(m_system->nodes().size(), 3);
}

// A selection made by a call stays silent, while one made by a click is reported. A listener can
// thus set the selection without being called back for it.
void TestTopologyScene::selectObject()
{
    QSignalSpy objects(m_scene, &TopologyScene::objectSelected);
    QSignalSpy selected(m_scene, &DiagramScene::selectedChanged);
    m_scene->selectObject(m_system->node("B"));
    QCOMPARE(m_scene->selectedItems(), QList<QGraphicsItem *>{m_fixture->item("B")});
    m_scene->selectObject(m_system->links().first());
    // Given a link, the call clears the previous selection and selects nothing in its place. A
    // null object has the same effect.
    QVERIFY(m_scene->selectedItems().isEmpty());
    m_scene->selectObject(m_system->node("C"));
    m_scene->selectObject(nullptr);
    QVERIFY(m_scene->selectedItems().isEmpty());
    QCOMPARE(objects.count(), 0);
    QCOMPARE(selected.count(), 0);
    // A click reports the object.
    click(m_view.get(), Qt::LeftButton, {200, 0});
    QCOMPARE(objects.last().first().value<PXObject *>(), m_system->node("B"));
    // Halfway between A and B, clear of both pictures, so the click hits the link.
    click(m_view.get(), Qt::LeftButton, {100, 0});
    QCOMPARE(objects.last().first().value<PXObject *>(), m_system->links().first());
    // Nothing lies at this point, and the click is reported with a null object.
    click(m_view.get(), Qt::LeftButton, {100, 200});
    QCOMPARE(objects.last().first().value<PXObject *>(), nullptr);
}

void TestTopologyScene::doubleClickShowsTheProperties()
{
    QSignalSpy objects(m_scene, &TopologyScene::objectSelected);
    // The double click is sent without a press before it, so selecting the node and reporting it
    // must come from the double click itself.
    sendMouse(m_view.get(), QEvent::MouseButtonDblClick, {400, 0}, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(objects.last().first().value<PXObject *>(), m_system->node("C"));
    QVERIFY(m_fixture->item("C")->isSelected());
    QCOMPARE(m_fixture->workbench.propertiesShown, 1);
}

void TestTopologyScene::itemsFollowTheModel()
{
    TopologyNode *a = m_fixture->item("A");
    const qreal width = a->labelRect().width();
    // The change is made on the model alone. The item has to measure its label again and keep it
    // centred below the picture.
    m_system->node("A")->setValue("name", "Alphabetical");
    QVERIFY(a->labelRect().width() > width);
    QCOMPARE(a->labelRect().center(), QPointF(0, 20));
    PXLink *link = m_system->links().first();
    TopologyLink *item = link->diagramItem();
    QVERIFY(item->isBidirectional());
    link->setValue("type", "unidirectional");
    QVERIFY(!item->isBidirectional());
    // Moved to other ends, the item follows.
    link->setValue("endPoint2", "C:p0");
    QCOMPARE(item->targetItem(), m_fixture->item("C"));
    // Moving an end has two sides: C gains the link and B must let go of it. Otherwise B would
    // keep treating it as one of its own.
    QVERIFY(!m_fixture->item("B")->links().contains(item));
}

QTEST_MAIN(TestTopologyScene)
#include "tst_TopologyScene.moc"
