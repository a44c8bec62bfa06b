// The Nodes dock's model: the tree it builds from a system, every change of the
// system followed row by row, and no row outliving its entity.
#include "DiagramTestSupport.h"
#include "ViewTestSupport.h"

#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/scenes/TopologyScene.h"
#include "view/NodesModel.h"

#include <QAbstractItemModelTester>
#include <QGraphicsView>
#include <QIcon>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

const QStringList emptyFolders = {"Files", "Libraries", "ZQ-Libraries", "Include Paths", "Library Paths", "CFLAGS"};

// The six folder lines of a row at that depth, each followed by its entries.
QStringList folderLines(int depth, const QHash<QString, QStringList> &entries = {})
{
    QStringList lines;
    for (const QString &folder : emptyFolders) {
        lines << QString(depth * 2, ' ') + folder;
        for (const QString &entry : entries.value(folder))
            lines << QString(depth * 2 + 2, ' ') + entry;
    }
    return lines;
}

// The full names of the nodes shown under the group's row, in row order.
QStringList memberRows(const NodesModel &model, const KDNodeGroup *group)
{
    QStringList names;
    for (const NodesModel::Row *child : model.ownerRow(group)->children) {
        if (child->fields.node)
            names << child->fields.node->fullName();
    }
    return names;
}

QStringList fullNames(const QList<PXNode *> &nodes)
{
    QStringList names;
    for (const PXNode *node : nodes)
        names << node->fullName();
    return names;
}

} // namespace

class TestNodesModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptySystem();
    void fixtureTree();
    void sampleProjectTree();
    void shownNamesAndIcons();
    void entityNames();
    void followsScriptedChanges();
    void settingSignalsWithoutRows();
    void entityRowNeverOutlivesItsEntity();
    void entityRowMovesToANodeThatAppears();
    void nodeGroupComesBackWithItsMembers();
    void groupRowsFollowUndoneMembers_data();
    void groupRowsFollowUndoneMembers();
    void settingRowsKeepTheListsPlaces_data();
    void settingRowsKeepTheListsPlaces();

private:
    PXNode *addNode(const QString &name);
    PXEntity *addEntity(const QString &name, const QString &node);

    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<SystemFixture> m_fixture;
    PXSystem *m_system = nullptr;
};

void TestNodesModel::init()
{
    m_prompt = std::make_unique<PromptRecorder>();
    m_fixture = std::make_unique<SystemFixture>();
    PXProject *project = m_fixture->open(nodesFixture);
    QVERIFY(project);
    m_system = project->system();
}

void TestNodesModel::cleanup()
{
    m_fixture.reset();
    QCOMPARE(m_prompt->calls, QStringList());
}

PXNode *TestNodesModel::addNode(const QString &name)
{
    auto *node = new PXNode(m_system);
    node->setType("posix32");
    node->setValue("name", name);
    m_system->addNode(node);
    return node;
}

PXEntity *TestNodesModel::addEntity(const QString &name, const QString &node)
{
    auto *entity = new PXEntity(m_system);
    entity->setType("task");
    entity->setValue("name", name);
    entity->setValue("node", node);
    m_system->addEntity(entity);
    return entity;
}

void TestNodesModel::emptySystem()
{
    SystemFixture fixture;
    PXProject *project = fixture.open(R"(<system rtosDir="@RTOS@" version="1.8.0"/>)");
    QVERIFY(project);
    NodesModel model(project->system());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 1);
    QVERIFY(!model.index(0, 0).isValid());
}

// The group first with its members, then the free nodes; under each node its six
// folders and then its entities; equal entries give equal rows; no LDFLAGS.
void TestNodesModel::fixtureTree()
{
    NodesModel model(m_system);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList expected = QStringList{"Board", "  cpu0"} + folderLines(2, {{"CFLAGS", {"-mthumb"}}})
        + QStringList{"    Sampler", "  cpu1"} + folderLines(2)
        + folderLines(1, {{"Libraries", {"board"}}, {"CFLAGS", {"-DBOARD"}}}) + QStringList{"Gateway"}
        + folderLines(1, {{"Files", {"Source/Gateway/Gateway.c", "Source/Gateway/extra.c"}},
                          {"Libraries", {"m", "pthread", "m"}},
                          {"ZQ-Libraries", {"L1_Trace"}},
                          {"Include Paths", {"include"}},
                          {"Library Paths", {"/opt/lib"}},
                          {"CFLAGS", {"-O2", "-g"}}})
        + QStringList{"  Dispatcher", "  Router", "Monitor"} + folderLines(1) + QStringList{"  Logger"};
    QCOMPARE(treeLines(&model), expected);
    // A folder without entries has no expander.
    QVERIFY(!model.hasChildren(findRow(&model, QStringList{"Monitor", "Files"})));
    QVERIFY(model.hasChildren(findRow(&model, QStringList{"Gateway", "Files"})));
    for (const QModelIndex &index : {findRow(&model, {"Gateway"}), findRow(&model, {"Gateway", "Libraries", "m"})})
        QCOMPARE(model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Real input of our own fixtures that no test here wrote: the staged sample.
void TestNodesModel::sampleProjectTree()
{
    QTemporaryDir copy;
    PXProject project;
    QVERIFY(project.load(copySampleProject(copy)));
    NodesModel model(project.system());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList top;
    for (int row = 0; row < model.rowCount(); ++row)
        top << model.index(row, 0).data().toString();
    QCOMPARE(top, (QStringList{"Board", "Gateway", "Monitor"}));
    const QStringList cpu1 = treeLines(&model, findRow(&model, {"Board", "cpu1"}));
    QCOMPARE(cpu1, folderLines(0) + QStringList({"Controller", "Samples"}));
    const QStringList gateway = treeLines(&model, findRow(&model, {"Gateway"}));
    QCOMPARE(gateway, folderLines(0, {{"Files", {"Source/Gateway/Gateway.c"}}, {"CFLAGS", {"-O2"}}})
                          + QStringList({"Dispatcher", "Commands"}));
    QCOMPARE(model.entityNames(project.system()->node("Board:cpu0")), (QStringList{"Sampler", "AdcIsr"}));
}

void TestNodesModel::shownNamesAndIcons()
{
    NodesModel model(m_system);
    const QModelIndex group = findRow(&model, {"Board"});
    const QModelIndex node = findRow(&model, {"Board", "cpu0"});
    const QModelIndex entity = findRow(&model, {"Gateway", "Dispatcher"});
    const QModelIndex folder = findRow(&model, {"Gateway", "Libraries"});
    const QModelIndex setting = findRow(&model, {"Gateway", "Libraries", "pthread"});
    for (const QModelIndex &index : {group, node, entity})
        QVERIFY2(!index.data(Qt::DecorationRole).value<QIcon>().isNull(), qPrintable(index.data().toString()));
    for (const QModelIndex &index : {folder, setting}) {
        QVERIFY(index.data(Qt::DecorationRole).canConvert<QIcon>());
        QVERIFY(index.data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    QVERIFY(!node.data(Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    // Shown names are read when asked; the stored full name is not.
    m_system->node("Board:cpu0")->setValue("name", "core0");
    QCOMPARE(node.data().toString(), QString("core0"));
    QCOMPARE(NodesModel::row(node)->text, QString("Board:cpu0"));
}

void TestNodesModel::entityNames()
{
    NodesModel model(m_system);
    QCOMPARE(model.entityNames(m_system->node("Gateway")), (QStringList{"Dispatcher", "Router"}));
    QCOMPARE(model.entityNames(m_system->node("Board:cpu1")), QStringList());
    auto *stray = new PXNode(m_system);
    stray->setType("posix32");
    QCOMPARE(model.entityNames(stray), QStringList());
    QCOMPARE(model.entityNames(nullptr), QStringList());
}

// One change at a time, each announced as the rows it touches and nothing else,
// with Qt's model tester watching every step.
void TestNodesModel::followsScriptedChanges()
{
    NodesModel model(m_system);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    PXNode *gateway = m_system->node("Gateway");
    PXNode *monitor = m_system->node("Monitor");
    KDNodeGroup *board = m_system->nodeGroups().first();

    PXNode *extra = addNode("Extra");
    QCOMPARE(log.take(), QStringList{"+ <top> 3-3"});
    QCOMPARE(treeLines(&model, model.index(3, 0)), folderLines(0));

    PXEntity *blink = addEntity("Blink", "Extra");
    QCOMPARE(log.take(), QStringList{"+ Extra 6-6"});
    blink->setValue("name", "Blinker");
    QCOMPARE(log.take(), QStringList{"~ Blinker"});
    blink->setValue("node", "Monitor");
    QCOMPARE(log.take(), (QStringList{"- Extra 6-6", "+ Monitor 7-7"}));
    QCOMPARE(model.entityNames(monitor), (QStringList{"Logger", "Blinker"}));
    // A node value that names no node leaves the row where it is.
    blink->setValue("node", "Ghost");
    QCOMPARE(log.take(), QStringList());
    m_system->removeEntity(blink);
    QCOMPARE(log.take(), QStringList{"- Monitor 7-7"});
    delete blink;

    gateway->addLib("dl");
    QCOMPARE(log.take(), QStringList{"+ Libraries 3-3"});
    emit m_system->libRemoved(gateway, "m");
    QCOMPARE(log.take(), QStringList{"- Libraries 0-0"});
    const QStringList libraries = treeLines(&model, findRow(&model, {"Gateway", "Libraries"}));
    QCOMPARE(libraries, (QStringList{"pthread", "m", "dl"}));
    gateway->removeQelLib("L1_Trace");
    gateway->addIncludePath("generated");
    gateway->removeLibraryPath("/opt/lib");
    gateway->addCFlag("-Wall");
    gateway->removeFile("Source/Gateway/Gateway.c");
    QCOMPARE(log.take(), (QStringList{"- ZQ-Libraries 0-0", "+ Include Paths 1-1", "- Library Paths 0-0",
                                      "+ CFLAGS 2-2", "- Files 0-0"}));
    gateway->addLdFlag("-lm");
    gateway->removeLdFlag("-lrt");
    gateway->removeCFlag("-nothere");
    QCOMPARE(log.take(), QStringList());

    board->addQelLib("L1_Board");
    m_system->node("Board:cpu1")->addFile("Source/Board/cpu1.c");
    QCOMPARE(log.take(), (QStringList{"+ ZQ-Libraries 0-0", "+ Files 0-0"}));
    const QStringList qelLibs = treeLines(&model, findRow(&model, {"Board", "ZQ-Libraries"}));
    QCOMPARE(qelLibs, QStringList{"L1_Board"});
    const QStringList files = treeLines(&model, findRow(&model, {"Board", "cpu1", "Files"}));
    QCOMPARE(files, QStringList{"Source/Board/cpu1.c"});

    monitor->setValue("name", "Watch");
    // The entity on the renamed node is told of its node's new name.
    QCOMPARE(log.take(), (QStringList{"~ Watch", "~ Logger"}));
    board->setValue("name", "Card");
    QCOMPARE(log.take().first(), QString("~ Card"));

    m_system->removeNode(extra);
    QCOMPARE(log.take(), QStringList{"- <top> 3-3"});
    m_system->addNode(extra);
    QCOMPARE(log.take(), QStringList{"+ <top> 3-3"});
    // Member nodes come and go with their group.
    emit m_system->nodeAdded(m_system->node("Card:cpu0"));
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(model.rowCount(), 4);
}

// Signals about owners and values that have no row change nothing.
void TestNodesModel::settingSignalsWithoutRows()
{
    NodesModel model(m_system);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    auto *stray = new PXNode(m_system);
    stray->setType("posix32");
    emit m_system->libAdded(stray, "x");
    emit m_system->libRemoved(nullptr, "x");
    emit m_system->cFlagRemoved(m_system->node("Gateway"), "-O3");
    emit m_system->nodeRemoved(stray);
    emit m_system->nodeChanged(stray);
    emit m_system->nodeGroupChanged(nullptr);
    emit m_system->entityRemoved(m_system->entity("Nobody"));
    QCOMPARE(log.take(), QStringList());
}

// Wherever an entity's row is, it leaves with the entity, and the entity is
// never read once it is gone (the sanitizer build watches every read).
void TestNodesModel::entityRowNeverOutlivesItsEntity()
{
    NodesModel model(m_system);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    PXEntity *router = m_system->entity("Router");
    router->setValue("node", "Ghost");
    QCOMPARE(model.entityNames(m_system->node("Gateway")), (QStringList{"Dispatcher", "Router"}));
    m_system->removeEntity(router);
    delete router;
    QCOMPARE(model.entityNames(m_system->node("Gateway")), QStringList{"Dispatcher"});
    treeLines(&model);

    // An entity on a node that leaves the system loses its row with the node's;
    // it gets none by a later change while the node is away.
    PXNode *monitor = m_system->node("Monitor");
    PXEntity *logger = m_system->entity("Logger");
    m_system->removeNode(monitor);
    logger->setValue("priority", "21");
    QVERIFY(!findRow(&model, QStringList{"Monitor"}).isValid());
    m_system->removeEntity(logger);
    delete logger;
    m_system->addNode(monitor);
    const QStringList monitorLines = treeLines(&model, findRow(&model, {"Monitor"}));
    QCOMPARE(monitorLines, folderLines(0));
    treeLines(&model);
}

// A node that appears takes the rows of the entities mapped to it, also from
// where an earlier change left them, so that no entity has two rows.
void TestNodesModel::entityRowMovesToANodeThatAppears()
{
    NodesModel model(m_system);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    m_system->entity("Router")->setValue("node", "Spare");
    QCOMPARE(log.take(), QStringList());
    addNode("Spare");
    QCOMPARE(log.take(), (QStringList{"- Gateway 7-7", "+ <top> 3-3"}));
    QCOMPARE(model.entityNames(m_system->node("Gateway")), QStringList{"Dispatcher"});
    QCOMPARE(model.entityNames(m_system->node("Spare")), QStringList{"Router"});
    m_system->entity("Router")->setValue("node", "Gateway");
    QCOMPARE(log.take(), (QStringList{"- Spare 6-6", "+ Gateway 7-7"}));
}

// Removing a group takes its member rows along; adding it again, as undoing
// its deletion does, gives it its row among the groups before the nodes, and
// each member that comes back after it its row among the members by name,
// entities included, as the model was built.
void TestNodesModel::nodeGroupComesBackWithItsMembers()
{
    NodesModel model(m_system);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    KDNodeGroup *board = m_system->nodeGroups().first();
    const QStringList boardLines = treeLines(&model, findRow(&model, {"Board"}));
    m_system->removeNodeGroup(board);
    for (PXNode *member : board->nodes())
        m_system->removeNode(member);
    QCOMPARE(log.take(), QStringList{"- <top> 0-0"});
    QCOMPARE(model.entityNames(board->nodes().value("cpu0")), QStringList());

    m_system->addNodeGroup(board);
    for (const char *member : {"cpu1", "cpu0"})
        m_system->addNode(board->nodes().value(member));
    QCOMPARE(log.take(), (QStringList{"+ <top> 0-0", "+ Board 0-0", "+ Board 0-0"}));
    QCOMPARE(model.index(0, 0).data().toString(), QString("Board"));
    QCOMPARE(treeLines(&model, model.index(0, 0)), boardLines);
    QCOMPARE(model.entityNames(board->nodes().value("cpu0")), QStringList{"Sampler"});
}

void TestNodesModel::groupRowsFollowUndoneMembers_data()
{
    // The insertion's steps: member cpu0, member cpu1, their link.
    QTest::addColumn<int>("undone");
    QTest::newRow("the link") << 1;
    QTest::newRow("the link and cpu1") << 2;
    QTest::newRow("every step") << 3;
}

// A group inserted from its type on the Topology page, some of its steps undone
// and then redone one by one: at each point the group's rows are the members
// that the system holds, in the model that followed every step as in a model
// built anew there.
void TestNodesModel::groupRowsFollowUndoneMembers()
{
    QFETCH(int, undone);
    NodesModel model(m_system);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TopologyScene *scene = m_system->topologyScene();
    QGraphicsView view;
    showUnscaled(&view, scene);
    m_prompt->dialogAnswer = [](PXObject *group) {
        group->setValue("name", "Tide");
        return true;
    };
    QMetaObject::invokeMethod(scene, "setMetaNodeGroupMode", Q_ARG(QString, "dualboard"));
    click(&view, Qt::LeftButton, {100, 300});
    QCOMPARE(m_prompt->calls, QStringList{"newNodeGroup|dualboard"});
    m_prompt->calls.clear();
    KDNodeGroup *tide = m_system->nodeGroups().last();
    QUndoStack *stack = m_system->undoStack();
    QCOMPARE(stack->count(), 3);

    QList<std::function<void()>> steps{[] {}};
    for (int i = 0; i < undone; ++i)
        steps << [stack] { stack->undo(); };
    for (int i = 0; i < undone; ++i)
        steps << [stack] { stack->redo(); };
    for (int step = 0; step < steps.size(); ++step) {
        steps.at(step)();
        NodesModel rebuilt(m_system);
        QAbstractItemModelTester rebuiltTester(&rebuilt, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(memberRows(rebuilt, tide), fullNames(tide->nodesInSystem()));
        QCOMPARE(treeLines(&model), treeLines(&rebuilt));
        if (step == undone)
            QCOMPARE(tide->nodesInSystem().size(), std::min(2, 3 - undone));
    }
    QCOMPARE(memberRows(model, tide), (QStringList{"Tide:cpu0", "Tide:cpu1"}));
}

void TestNodesModel::settingRowsKeepTheListsPlaces_data()
{
    // Gateway's libraries are m, pthread, m.
    QTest::addColumn<int>("place");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("last, equal to the first") << 2;
}

// An entry taken out at its place and put back there, as undo does, leaves and
// regains the row at that place, so that the folder shows the list as it is.
void TestNodesModel::settingRowsKeepTheListsPlaces()
{
    QFETCH(int, place);
    NodesModel model(m_system);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    PXNode *gateway = m_system->node("Gateway");
    const auto libs = KDAbstractNode::BuildSetting::Libs;
    const QString value = gateway->buildSetting(libs).at(place);
    const QString range = QStringLiteral("Libraries %1-%1").arg(place);
    auto rows = [&model] { return treeLines(&model, findRow(&model, {"Gateway", "Libraries"})); };

    gateway->removeBuildSettingAt(libs, place);
    QCOMPARE(log.take(), QStringList{"- " + range});
    QCOMPARE(rows(), gateway->buildSetting(libs));
    gateway->insertBuildSetting(libs, place, value);
    QCOMPARE(log.take(), QStringList{"+ " + range});
    QCOMPARE(rows(), (QStringList{"m", "pthread", "m"}));
    QCOMPARE(gateway->buildSetting(libs), rows());
}

QTEST_MAIN(TestNodesModel)
#include "tst_NodesModel.moc"
