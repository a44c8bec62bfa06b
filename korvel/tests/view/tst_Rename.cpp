#include "PromptRecorder.h"
#include "PropertyTestSupport.h"
#include "SystemFixture.h"
#include "project/KDNodeGroup.h"
#include "project/PXGroup.h"
#include "project/PXLink.h"
#include "project/PXBody.h"
#include "project/PXProject.h"
#include "project/scenes/ApplicationNode.h"
#include "project/scenes/TopologyNode.h"
#include "editor/FlowDocument.h"
#include "view/Properties/PropertyListModel.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

// Renames typed into the Properties dock on the hand-written harbour project:
// whatever names the renamed object follows it in the same undo step, in the
// model, in the calls of the bodies' code and in the files a save writes (only
// the lines that name it change), and undo gives back the project as it was read.
class TestRename : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void renames_data();
    void renames();
    void saveRefusesAReferenceToNothing();
    void undoAndRedoRewriteExactlyTheRenamedCalls_data();
    void undoAndRedoRewriteExactlyTheRenamedCalls();

private:
    PXProject *open();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::vector<std::unique_ptr<PXProject>> m_projects;
};

namespace {

const QStringList savedFiles{"Configuration/harbour.system", "Configuration/harbour.system.topology.map",
                             "Configuration/harbour.system.application.map"};

// A file's lines, so that a failed comparison names the first line that differs.
QStringList linesOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split('\n');
}

QString place(const QGraphicsItem *item)
{
    return item ? QString("(%1, %2)").arg(item->pos().x()).arg(item->pos().y()) : QString("nowhere");
}

// The model object by object: the nodes with their places and the entities on
// them, the node groups with their members, the links, the memory groups.
QStringList snapshot(const PXSystem *system)
{
    QStringList lines;
    for (const PXNode *node : system->nodes()) {
        lines << "node " + node->fullName() + " at " + place(node->diagramItem());
        for (const PXEntity *entity : system->entitiesOn(node->fullName()))
            lines << QString("  %1 %2 on %3 in %4 at %5, called %6 times, %7 arrows")
                         .arg(entity->type(), entity->value("name"), entity->value("node"), entity->value("memoryGroup"),
                              place(entity->diagramItem()))
                         .arg(system->interactionCount(entity->value("name")))
                         .arg(entity->diagramItem() ? entity->diagramItem()->links().size() : 0);
    }
    for (const KDNodeGroup *group : system->nodeGroups()) {
        QStringList members;
        for (const PXNode *node : group->nodes())
            members << node->fullName();
        members.sort();
        lines << "nodeGroup " + group->value("name") + ": " + members.join(' ');
    }
    for (const PXLink *link : system->links())
        lines << "link " + link->value("endPoint1") + " -> " + link->value("endPoint2") + " " + link->value("type");
    for (const KDMemoryGroup *group : system->memoryGroups())
        lines << "memoryGroup " + group->name() + ": " + memberNames(group).join(' ');
    lines << QString("%1 entities").arg(system->entities().size());
    return lines;
}

QStringList renamed(QStringList lines, const QStringList &renames)
{
    for (const QString &rename : renames) {
        const QRegularExpression word("\\b" + rename.section('=', 0, 0) + "\\b");
        for (QString &line : lines)
            line.replace(word, rename.section('=', 1));
    }
    return lines;
}

// A file as a save writes it after the rename: the attribute values that name
// the object (or, for a node group, its members; for the trace component, its
// flusher task) and the position lines.
QByteArray renamed(const QByteArray &bytes, const QStringList &renames)
{
    QString text = QString::fromUtf8(bytes);
    for (const QString &rename : renames) {
        const QString from = rename.section('=', 0, 0);
        const QString to = rename.section('=', 1);
        text.replace(QRegularExpression("\"" + from + "(?=[\":]|_Flusher\")"), "\"" + to);
        text.replace(QRegularExpression("^" + from + ":", QRegularExpression::MultilineOption), to + ":");
    }
    return text.toUtf8();
}

// A source after the rename: the names of the calls' targets, nothing else.
QByteArray renamedCalls(QByteArray bytes, const QStringList &renames)
{
    for (const QString &rename : renames) {
        const QByteArray from = rename.section('=', 0, 0).toUtf8();
        bytes.replace("Packet(" + from + ",", "Packet(" + rename.section('=', 1).toUtf8() + ",");
    }
    return bytes;
}

PXObject *find(PXSystem *system, const QString &kind, const QString &name)
{
    if (kind == "node")
        return system->node(name);
    if (kind == "nodeGroup") {
        for (KDNodeGroup *group : system->nodeGroups()) {
            if (group->value("name") == name)
                return group;
        }
        return nullptr;
    }
    return system->entity(name);
}

} // namespace

void TestRename::init()
{
    m_projects.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<PromptRecorder>();
    QVERIFY(SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/harbour", m_dir->path()));
}

PXProject *TestRename::open()
{
    m_projects.push_back(std::make_unique<PXProject>());
    return m_projects.back()->load(m_dir->filePath("harbour.tnx")) ? m_projects.back().get() : nullptr;
}

void TestRename::renames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    // What the rename changes wherever it is named, as "old=new".
    QTest::addColumn<QStringList>("renames");
    // A task whose priority is edited after the rename.
    QTest::addColumn<QString>("task");
    // The sources whose calls name the renamed entity.
    QTest::addColumn<QStringList>("sources");
    // Tasks, hubs and a component with a task of its own run on the Dock; two
    // of them are in a memory group; links join it to two nodes.
    QTest::newRow("node") << "node" << "Dock" << "Wharf" << QStringList{"Dock=Wharf"} << "Mooring"
                          << QStringList();
    // Members with a task, a hub and links inside the group and out of it.
    QTest::newRow("node group") << "nodeGroup" << "Locks" << "Weirs" << QStringList{"Locks=Weirs"} << "Sluice"
                                << QStringList();
    // A member of the group: its name is shared with the group type's node template.
    QTest::newRow("node group member") << "node" << "Locks:cpu0" << "core0"
                                       << QStringList{"cpu0=core0", "Locks:cpu0=Locks:core0"} << "Sluice" << QStringList();
    QTest::newRow("task") << "entity" << "Mooring" << "Docking" << QStringList{"Mooring=Docking"} << "Docking"
                          << QStringList();
    QTest::newRow("hub of a group member") << "entity" << "Levels" << "Depths" << QStringList{"Levels=Depths"}
                                           << "Sluice" << QStringList{"Source/Locks/sluice.c"};
    // Called by two bodies; the name in a comment stays.
    QTest::newRow("hub called by two bodies")
        << "entity" << "Orders" << "Requests" << QStringList{"Orders=Requests"} << "Schedule"
        << QStringList{"Source/Dock/mooring.c", "Source/Harbourmaster/schedule.c"};
    // Typed, the name passes through the name of the hub Orders, whose calls stay its own.
    QTest::newRow("hub typed through a taken name")
        << "entity" << "Levels" << "Orders2" << QStringList{"Levels=Orders2"} << "Sluice"
        << QStringList{"Source/Locks/sluice.c"};
    QTest::newRow("component") << "entity" << "DockTrace" << "QuayTrace" << QStringList{"DockTrace=QuayTrace"}
                               << "Berthing" << QStringList();
}

void TestRename::renames()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QStringList, renames);
    QFETCH(QString, task);
    QFETCH(QStringList, sources);
    PXProject *project = open();
    QVERIFY(project);
    PXSystem *system = project->system();
    parseSources(system);
    QHash<QString, QByteArray> originalSources;
    for (const QString &file : sources)
        originalSources.insert(file, SystemFixture::readAll(m_dir->filePath(file)));
    // The first save writes the position files; they then name every object.
    QVERIFY(system->saveSystem(true));
    QHash<QString, QByteArray> original;
    for (const QString &file : savedFiles)
        original.insert(file, SystemFixture::readAll(m_dir->filePath(file)));
    const QStringList before = snapshot(system);
    const QStringList after = renamed(before, renames);
    QVERIFY(before != after);

    PXObject *object = find(system, kind, name);
    QVERIFY(object);
    // As read, so that undo can give its name back.
    QVERIFY(object->isValid());
    QHash<QObject *, QString> namesBefore;
    for (PXNode *node : system->nodes())
        namesBefore.insert(node, node->fullName());
    for (PXEntity *entity : system->entities())
        namesBefore.insert(entity, entity->value("name") + " on " + entity->value("node"));
    QSet<QObject *> told;
    QObject listener;
    connect(system, &PXSystem::nodeChanged, &listener, [&told](PXNode *node) { told.insert(node); });
    connect(system, &PXSystem::entityChanged, &listener, [&told](PXEntity *entity) { told.insert(entity); });
    PropertyListModel dock(object);
    for (int length = 1; length <= typed.size(); ++length)
        QVERIFY(dock.setData(dock.index(propertyRow(&dock, "name"), 1), typed.left(length)));
    dock.checkIsValid();
    QCOMPARE(system->undoStack()->count(), 1);
    QCOMPARE(snapshot(system), after);
    // Every node and entity whose name or node changed told the docks and diagrams.
    for (PXNode *node : system->nodes())
        QVERIFY2(node->fullName() == namesBefore.value(node) || told.contains(node), qPrintable(node->fullName()));
    for (PXEntity *entity : system->entities()) {
        const QString now = entity->value("name") + " on " + entity->value("node");
        QVERIFY2(now == namesBefore.value(entity) || told.contains(entity), qPrintable(now));
    }

    // A later edit of a task on the renamed node holds: its node is valid.
    PropertyListModel edit(system->entity(task));
    QVERIFY(edit.setData(edit.index(propertyRow(&edit, "priority"), 1), "55"));
    edit.checkIsValid();
    QCOMPARE(system->entity(task)->value("priority"), QString("55"));
    system->undoStack()->undo();

    QVERIFY(system->saveSystem(false));
    for (const QString &file : savedFiles)
        QCOMPARE(linesOf(SystemFixture::readAll(m_dir->filePath(file))), linesOf(renamed(original.value(file), renames)));
    for (const QString &file : sources) {
        QVERIFY(originalSources.value(file) != renamedCalls(originalSources.value(file), renames));
        QCOMPARE(linesOf(SystemFixture::readAll(m_dir->filePath(file))),
                 linesOf(renamedCalls(originalSources.value(file), renames)));
    }
    PXProject *reopened = open();
    QVERIFY(reopened);
    parseSources(reopened->system());
    QCOMPARE(snapshot(reopened->system()), after);
    m_projects.pop_back();

    system->undoStack()->undo();
    QCOMPARE(snapshot(system), before);
    QVERIFY(system->saveSystem(false));
    for (const QString &file : savedFiles)
        QCOMPARE(SystemFixture::readAll(m_dir->filePath(file)), original.value(file));
    for (const QString &file : sources)
        QCOMPARE(SystemFixture::readAll(m_dir->filePath(file)), originalSources.value(file));
    QCOMPARE(m_prompt->calls, QStringList());
}

void TestRename::saveRefusesAReferenceToNothing()
{
    PXProject *project = open();
    QVERIFY(project);
    PXSystem *system = project->system();
    const QByteArray read = SystemFixture::readAll(m_dir->filePath(savedFiles.first()));
    system->entity("Hoist")->setValue("node", "Nowhere");
    QVERIFY(!system->saveSystem(true));
    QCOMPARE(m_prompt->calls, QStringList("critical|Korvel|The system was not saved: these parts of it refer to "
                                          "objects that do not exist.\nthe entity Hoist on the node Nowhere, which "
                                          "does not exist"));
    QCOMPARE(SystemFixture::readAll(m_dir->filePath(savedFiles.first())), read);
}

void TestRename::undoAndRedoRewriteExactlyTheRenamedCalls_data()
{
    // What the source holds beside its interaction calls on Manifest, which
    // the rename to Freight changes; nothing of it may change, forward or back.
    QTest::addColumn<QString>("helpers");
    QTest::addColumn<QString>("statements");
    QTest::newRow("the new name as a local variable")
        << "" << "{ int Freight = 1; Freight_release(Freight); }";
    QTest::newRow("the new name as a parameter") << "static void stow(int Freight) { Freight_release(Freight); }"
                                                 << "stow(2);";
    QTest::newRow("the new name as a function") << "static int Freight(int n) { return n; }"
                                                << "log_call(Freight, Freight(3));";
    QTest::newRow("the new name in a comment") << "" << "/* L1_PutPacket(Freight, L1_INFINITE_TIMEOUT); */";
    QTest::newRow("the new name in a string") << "" << "puts(\"L1_PutPacket(Freight, 1)\");";
    // A call of an interaction on a hub that did not exist is none of the rename's.
    QTest::newRow("an interaction call that named the new name")
        << "" << "L1_GetPacket(Freight, L1_INFINITE_TIMEOUT);";
    // Calls that are no interactions keep the old name too.
    QTest::newRow("the old name in a call of the user's") << "" << "note(Manifest, 4);";
    QTest::newRow("the old name as a local variable")
        << "" << "{ int Manifest = 5; Manifest_count(Manifest); }";
    QTest::newRow("all of them")
        << "static void stow(int Freight) { Freight_release(Freight); }\nstatic int Freight(int n) { return n; }"
        << "{ int Freight = 1; Freight_release(Freight); }\n        log_call(Freight, Freight(3));\n"
           "        puts(\"L1_PutPacket(Freight, 1)\"); /* L1_PutPacket(Freight, 1); */\n"
           "        L1_GetPacket(Freight, L1_INFINITE_TIMEOUT);\n        note(Manifest, 4);";
}

// Rename hub Manifest to Freight in the Properties dock, then undo and redo it,
// saving each time: only the interaction call on Manifest changes.
void TestRename::undoAndRedoRewriteExactlyTheRenamedCalls()
{
    QFETCH(QString, helpers);
    QFETCH(QString, statements);
    const QString source = m_dir->filePath("Source/Dock/mooring.c");
    const QByteArray original = QString("/* Mooring: books ships into berths. */\n#include <L1_api.h>\n\n%1\n\n"
                                        "void Mooring_main(L1_TaskArguments arguments)\n{\n    (void)arguments;\n"
                                        "    for (;;) {\n        L1_GetPacket(Orders, L1_INFINITE_TIMEOUT);\n"
                                        "        L1_PutPacket(Manifest, L1_INFINITE_TIMEOUT);\n        %2\n"
                                        "        L1_PutPacket(Manifest, 0);\n    }\n}\n")
                                    .arg(helpers, statements)
                                    .toUtf8();
    SystemFixture::writeAll(source, original);
    QByteArray renamedBytes = original;
    renamedBytes.replace("L1_PutPacket(Manifest,", "L1_PutPacket(Freight,");
    PXProject *project = open();
    QVERIFY(project);
    PXSystem *system = project->system();
    parseSources(system);
    PXObject *hub = system->entity("Manifest");
    QVERIFY(hub);
    PropertyListModel dock(hub);
    for (int length = 1; length <= 7; ++length)
        QVERIFY(dock.setData(dock.index(propertyRow(&dock, "name"), 1), QString("Freight").left(length)));
    dock.checkIsValid();
    QCOMPARE(system->undoStack()->count(), 1);

    QVERIFY(system->saveSystem(false));
    QCOMPARE(linesOf(SystemFixture::readAll(source)), linesOf(renamedBytes));
    system->undoStack()->undo();
    QCOMPARE(hub->value("name"), QString("Manifest"));
    QVERIFY(system->saveSystem(false));
    QCOMPARE(linesOf(SystemFixture::readAll(source)), linesOf(original));
    system->undoStack()->redo();
    QVERIFY(system->saveSystem(false));
    QCOMPARE(SystemFixture::readAll(source), renamedBytes);
    QCOMPARE(m_prompt->calls, QStringList());
}

QTEST_MAIN(TestRename)
#include "tst_Rename.moc"
