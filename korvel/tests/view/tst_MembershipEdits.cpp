#include "EditorTestSupport.h"
#include "ModelTestSupport.h"
#include "ShownState.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXMemoryGroupCommands.h"
#include "project/PXModelCommands.h"
#include "project/PXSystem.h"
#include "view/Properties/ChangeProperty.h"
#include "view/Properties/PropertyListModel.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUndoStack>
#include <QtTest>

namespace {

// A quay of four members of Dock in this order, a crane in no group, a tower
// whose pilot is in Yard and whose radio is in no group. Berth puts packets to
// Manifest, Ledger gets them from Manifest and puts them to Radio, and Pilot
// puts two kinds to Manifest, one of them twice (harbourSources).
const QByteArray harbour = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Quay" type="posix32">
        <task name="Berth"><entrypoint value="BerthBody"/><priority value="10"/></task>
        <task name="Ledger"><entrypoint value="LedgerBody"/><priority value="11"/></task>
        <hub name="Manifest" type="Port" version="1.0"><properties/></hub>
        <task name="DockTrace"><entrypoint value="DockTraceBody"/><priority value="12"/></task>
        <task name="Crane"><entrypoint value="CraneBody"/><priority value="13"/></task>
    </node>
    <node name="Tower" type="posix32">
        <task name="Pilot"><entrypoint value="PilotBody"/><priority value="20"/></task>
        <hub name="Radio" type="Port" version="1.0"><properties/></hub>
    </node>
    <memoryGroups>
        <memoryGroup name="Dock">
            <member name="Berth"/>
            <member name="Ledger"/>
            <member name="Manifest"/>
            <member name="DockTrace"/>
        </memoryGroup>
        <memoryGroup name="Yard">
            <member name="Pilot"/>
        </memoryGroup>
    </memoryGroups>
    <bodies>
        <body name="BerthBody" entryPoint="Berth_main" type="entrypoint">
            <sourceFiles><sourceFile value="Source/Quay/berth.c"/></sourceFiles>
        </body>
        <body name="LedgerBody" entryPoint="Ledger_main" type="entrypoint">
            <sourceFiles><sourceFile value="Source/Quay/ledger.c"/></sourceFiles>
        </body>
        <body name="PilotBody" entryPoint="Pilot_main" type="entrypoint">
            <sourceFiles><sourceFile value="Source/Tower/pilot.c"/></sourceFiles>
        </body>
    </bodies>
</system>
)";

const QMap<QString, QByteArray> harbourSources{
    {"Source/Quay/berth.c", "void Berth_main(void)\n{\n    L1_PutPacket(Manifest, L1_INFINITE_TIMEOUT);\n}\n"},
    {"Source/Quay/ledger.c", "void Ledger_main(void)\n{\n    L1_GetPacket(Manifest, L1_INFINITE_TIMEOUT);\n"
                             "    L1_PutPacket(Radio, L1_INFINITE_TIMEOUT);\n}\n"},
    {"Source/Tower/pilot.c", "void Pilot_main(void)\n{\n    L1_PutPacket(Manifest, 1);\n    L1_PutPacket(Manifest, 2);\n"
                             "    L1_GetPacket(Manifest, 3);\n}\n"}};

// The harbour as another tool may write it: groups named Isolated and Shared,
// the values of an entity in no group, each with one member.
QByteArray harbourWithGroupsNamedLikeNone()
{
    return QByteArray(harbour).replace("    </memoryGroups>", R"(        <memoryGroup name="Isolated">
            <member name="Ledger"/>
        </memoryGroup>
        <memoryGroup name="Shared">
            <member name="Manifest"/>
        </memoryGroup>
    </memoryGroups>)");
}

const QStringList dockMembers{"Berth", "Ledger", "Manifest", "DockTrace"};

} // namespace

// What an edit of the model changes in the memory groups, and what its undo
// changes back, judged by the member lists and the bytes of the saved files.
class TestMembershipEdits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void undoOfAGroupChangeRestoresThePlace_data();
    void undoOfAGroupChangeRestoresThePlace();
    void otherEditsLeaveTheMembership_data();
    void otherEditsLeaveTheMembership();
    void groupsNamedLikeNoneAreRefused();
    void randomEditsUndoToTheSavedBytes_data();
    void randomEditsUndoToTheSavedBytes();
    void undoneDeletionsDrawTheArrowsOfAFreshLoad_data();
    void undoneDeletionsDrawTheArrowsOfAFreshLoad();

private:
    // Opens the system with the harbour's sources beside it.
    bool open(const QByteArray &system);
    // What the diagrams and docks of the project as saved show when it is
    // opened anew; empty when it does not open.
    QStringList freshlyLoaded() const;
    // Whether the diagrams and docks show what a fresh load of the project as
    // last saved shows; the lines that differ go to the log when not.
    bool showsAsFreshlyLoaded(const QString &step) const;
    // The interaction arrows of the application diagram, as shown.
    QStringList arrows() const;
    void deleteEntities(const QStringList &names) const;
    // Saves the system and gives the bytes of its description and its two
    // position files; empty when the save fails.
    QList<QByteArray> savedFiles() const;
    // Edits the property as the Properties dock does: the edit is applied, then
    // settled onto the undo stack.
    void edit(PXObject *object, const QString &name, const QString &value) const;
    // One edit drawn at random; false when the one drawn has nothing to act on.
    bool randomEdit(QRandomGenerator &random, int serial);

    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    std::unique_ptr<ShownState> m_shown;
};

void TestMembershipEdits::init()
{
    m_fixture = std::make_unique<EditorFixture>();
}

void TestMembershipEdits::cleanup()
{
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    m_shown.reset();
    m_fixture.reset();
}

bool TestMembershipEdits::open(const QByteArray &system)
{
    for (auto source = harbourSources.cbegin(); source != harbourSources.cend(); ++source)
        m_fixture->project.writeFile(source.key(), source.value());
    if (!m_fixture->open(system))
        return false;
    m_system = m_fixture->system;
    m_shown = std::make_unique<ShownState>(m_system);
    return true;
}

QStringList TestMembershipEdits::freshlyLoaded() const
{
    PXProject fresh;
    if (!fresh.load(m_fixture->project.path("sample.tnx")))
        return {};
    return ShownState(fresh.system()).lines();
}

bool TestMembershipEdits::showsAsFreshlyLoaded(const QString &step) const
{
    const QStringList shown = m_shown->lines();
    const QStringList fresh = freshlyLoaded();
    if (shown == fresh)
        return true;
    for (const QString &line : shown) {
        if (!fresh.contains(line))
            qWarning().noquote() << step << "shows only here:" << line;
    }
    for (const QString &line : fresh) {
        if (!shown.contains(line))
            qWarning().noquote() << step << "shows only when loaded:" << line;
    }
    for (int i = 0; i < std::min(shown.size(), fresh.size()); ++i) {
        if (shown.at(i) != fresh.at(i)) {
            qWarning().noquote() << step << "shows in another order, first" << shown.at(i) << "where a load shows"
                                 << fresh.at(i);
            break;
        }
    }
    return false;
}

QStringList TestMembershipEdits::arrows() const
{
    return m_shown->lines().filter(QRegularExpression("^application: link"));
}

void TestMembershipEdits::deleteEntities(const QStringList &names) const
{
    m_system->applicationScene()->clearSelection();
    for (const QString &name : names)
        m_system->entity(name)->diagramItem()->setSelected(true);
    m_system->applicationScene()->deleteSelected();
}

QList<QByteArray> TestMembershipEdits::savedFiles() const
{
    if (!m_system->saveSystem(true))
        return {};
    const QString path = m_fixture->project.path("Configuration/sample.system");
    return {SystemFixture::readAll(path), SystemFixture::readAll(path + ".topology.map"),
            SystemFixture::readAll(path + ".application.map")};
}

void TestMembershipEdits::edit(PXObject *object, const QString &name, const QString &value) const
{
    PropertyListModel model(object);
    int row = 0;
    while (row < model.rowCount() && model.index(row, 0).data().toString() != name)
        ++row;
    QVERIFY2(row < model.rowCount(), qPrintable(name));
    QVERIFY(model.setData(model.index(row, 1), value));
    model.checkIsValid();
}

void TestMembershipEdits::undoOfAGroupChangeRestoresThePlace_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("dockAfter");
    QTest::newRow("first to another group") << "Berth" << "Yard"
                                            << QStringList{"Ledger", "Manifest", "DockTrace"};
    QTest::newRow("middle hub to another group") << "Manifest" << "Yard"
                                                 << QStringList{"Berth", "Ledger", "DockTrace"};
    QTest::newRow("first to no group") << "Berth" << "Isolated" << QStringList{"Ledger", "Manifest", "DockTrace"};
    QTest::newRow("hub to no group") << "Manifest" << "Shared" << QStringList{"Berth", "Ledger", "DockTrace"};
    QTest::newRow("into the group") << "Crane" << "Dock" << (dockMembers + QStringList{"Crane"});
}

void TestMembershipEdits::undoOfAGroupChangeRestoresThePlace()
{
    QFETCH(QString, entity);
    QFETCH(QString, group);
    QFETCH(QStringList, dockAfter);
    QVERIFY(open(harbour));
    const QList<QByteArray> before = savedFiles();
    QCOMPARE(before.size(), 3);
    edit(m_system->entity(entity), "memoryGroup", group);
    QCOMPARE(m_system->undoStack()->count(), 1);
    QCOMPARE(memberNames(m_system->memoryGroup("Dock")), dockAfter);
    const QList<QByteArray> changed = savedFiles();

    m_system->undoStack()->undo();
    QCOMPARE(memberNames(m_system->memoryGroup("Dock")), dockMembers);
    QCOMPARE(savedFiles(), before);
    m_system->undoStack()->redo();
    QCOMPARE(savedFiles(), changed);
}

void TestMembershipEdits::otherEditsLeaveTheMembership_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::newRow("priority of a task in no group") << "Crane" << "priority" << "30";
    QTest::newRow("node of a task in no group") << "Crane" << "node" << "Tower";
    QTest::newRow("node of a hub in no group") << "Radio" << "node" << "Quay";
    QTest::newRow("priority of a member") << "Ledger" << "priority" << "31";
    QTest::newRow("node of a member") << "Manifest" << "node" << "Tower";
}

void TestMembershipEdits::otherEditsLeaveTheMembership()
{
    QFETCH(QString, entity);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QVERIFY(open(harbour));
    const QList<QByteArray> before = savedFiles();
    QCOMPARE(before.size(), 3);
    QMap<QString, QStringList> members;
    for (const KDMemoryGroup *group : m_system->memoryGroups())
        members.insert(group->name(), memberNames(group));
    PXEntity *edited = m_system->entity(entity);
    const QString memoryGroup = edited->value("memoryGroup");

    edit(edited, property, value);
    QCOMPARE(edited->value(property), value);
    QCOMPARE(edited->value("memoryGroup"), memoryGroup);
    for (const KDMemoryGroup *group : m_system->memoryGroups())
        QCOMPARE(memberNames(group), members.value(group->name()));
    const QList<QByteArray> changed = savedFiles();
    QVERIFY(changed.at(0).contains(value.toUtf8()));

    m_system->undoStack()->undo();
    QCOMPARE(savedFiles(), before);
    m_system->undoStack()->redo();
    QCOMPARE(savedFiles(), changed);
}

// A group named as an entity in no group would take its members out of every
// group when chosen: the open is refused, naming the file and the line.
void TestMembershipEdits::groupsNamedLikeNoneAreRefused()
{
    const QString file = QDir::toNativeSeparators(m_fixture->project.path("Configuration/sample.system"));
    const int line = harbourWithGroupsNamedLikeNone().left(harbourWithGroupsNamedLikeNone().indexOf("\"Isolated\""))
                         .count('\n') + 1;
    const QString why = QStringLiteral("%1, line %2: The memory group name \"Isolated\" cannot be used: it stands for "
                                       "an entity in no memory group.").arg(file).arg(line);
    QTest::ignoreMessage(QtCriticalMsg, qUtf8Printable(why));
    QVERIFY(!open(harbourWithGroupsNamedLikeNone()));
    QCOMPARE(m_fixture->prompt.projectFailure(), "critical|" + why);
    m_fixture->prompt.calls.clear();
}

bool TestMembershipEdits::randomEdit(QRandomGenerator &random, int serial)
{
    const QList<PXEntity *> &entities = m_system->entities();
    PXEntity *entity = entities.at(int(random.bounded(entities.size())));
    const QString name = entity->value("name");
    const QStringList groups = m_system->memoryGroups().keys();
    QUndoStack *stack = m_system->undoStack();
    switch (random.bounded(8)) {
    case 0: {
        const QStringList choices = groups + QStringList{entity->ungroupedMemoryGroup()};
        const QString group = choices.at(int(random.bounded(choices.size())));
        if (group == entity->value("memoryGroup"))
            return false;
        edit(entity, "memoryGroup", group);
        return true;
    }
    case 1:
        if (entity->type() != QLatin1String("task"))
            return false;
        edit(entity, "priority", QString::number(40 + serial));
        return true;
    case 2:
        edit(entity, "node", entity->value("node") == QLatin1String("Quay") ? "Tower" : "Quay");
        return true;
    case 3:
        if (m_system->memberPosition(entity->value("memoryGroup"), name) < 0)
            return false;
        m_system->removeEntityFromGroup(name);
        return true;
    case 4:
        stack->push(new NewMemoryGroup(m_system, QStringLiteral("Group%1").arg(serial), entity));
        return true;
    case 5:
        // The first part of the name stays, so that it tells what it was.
        edit(entity, "name", QStringLiteral("%1_%2").arg(name.section('_', 0, 0)).arg(serial));
        return true;
    case 6: {
        if (entities.size() < 3)
            return false;
        QStringList names{name};
        PXEntity *other = entities.at(int(random.bounded(entities.size())));
        if (other != entity && random.bounded(2))
            names << other->value("name");
        deleteEntities(names);
        return true;
    }
    default:
        if (groups.isEmpty())
            return false;
        stack->push(new RemoveMemoryGroup(m_system, groups.at(int(random.bounded(groups.size())))));
        return true;
    }
}

void TestMembershipEdits::randomEditsUndoToTheSavedBytes_data()
{
    QTest::addColumn<quint32>("seed");
    // MEMBERSHIP_EDIT_SEEDS=n draws the seeds 1 to n instead, for a wider sweep.
    const quint32 sweep = qEnvironmentVariableIntValue("MEMBERSHIP_EDIT_SEEDS");
    QList<quint32> seeds{1u, 2u, 3u, 4u, 5u, 62u};
    if (sweep > 0) {
        seeds.clear();
        for (quint32 seed = 1; seed <= sweep; ++seed)
            seeds << seed;
    }
    for (quint32 seed : qAsConst(seeds))
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

// Random edits of groups, properties and names and random deletions, then
// every one undone and redone, twice: each undo gives the saved bytes of the
// step before, each redo those of the step, and after every edit and every
// step of the first round the diagrams and docks show what a fresh load of the
// project as saved shows.
void TestMembershipEdits::randomEditsUndoToTheSavedBytes()
{
    QFETCH(quint32, seed);
    QVERIFY(open(harbour));
    QRandomGenerator random(seed);
    // The saved bytes after each step, the first before any.
    QList<QList<QByteArray>> saved{savedFiles()};
    QVERIFY(showsAsFreshlyLoaded("opened"));
    QUndoStack *stack = m_system->undoStack();
    for (int serial = 0; stack->count() < 24; ++serial) {
        if (!randomEdit(random, serial))
            continue;
        QCOMPARE(stack->count(), saved.size());
        saved.append(savedFiles());
        const QString step = QStringLiteral("step %1, %2").arg(stack->count()).arg(stack->text(stack->count() - 1));
        QVERIFY2(showsAsFreshlyLoaded(step), qPrintable(step));
    }
    for (int round = 0; round < 2; ++round) {
        for (int step = saved.size() - 1; step > 0; --step) {
            stack->undo();
            const QString undone = QStringLiteral("undo of step %1, %2").arg(step).arg(stack->text(step - 1));
            QVERIFY2(savedFiles() == saved.at(step - 1), qPrintable(undone));
            QVERIFY2(round > 0 || showsAsFreshlyLoaded(undone), qPrintable(undone));
        }
        for (int step = 1; step < saved.size(); ++step) {
            stack->redo();
            const QString redone = QStringLiteral("redo of step %1, %2").arg(step).arg(stack->text(step - 1));
            QVERIFY2(savedFiles() == saved.at(step), qPrintable(redone));
            QVERIFY2(round > 0 || showsAsFreshlyLoaded(redone), qPrintable(redone));
        }
    }
}

void TestMembershipEdits::undoneDeletionsDrawTheArrowsOfAFreshLoad_data()
{
    // The edits in order: "delete:" entities or "rename:" an entity "=" its new name.
    QTest::addColumn<QStringList>("edits");
    QTest::newRow("the calling task, then the hub") << QStringList{"delete:Berth", "delete:Manifest"};
    QTest::newRow("the hub, then the calling task") << QStringList{"delete:Manifest", "delete:Berth"};
    QTest::newRow("the task, the hub renamed, then the hub")
        << QStringList{"delete:Berth", "rename:Manifest=Cargo", "delete:Cargo"};
    QTest::newRow("the hub renamed, the task, then the hub")
        << QStringList{"rename:Manifest=Cargo", "delete:Berth", "delete:Cargo"};
    QTest::newRow("both at once") << QStringList{"delete:Berth,Manifest"};
}

// Deleting a task whose body calls a hub and the hub, then undoing and redoing
// it all, twice: at every step the diagrams and docks show what a fresh load of
// the project as saved shows, and the undone project draws the arrows it drew.
void TestMembershipEdits::undoneDeletionsDrawTheArrowsOfAFreshLoad()
{
    QFETCH(QStringList, edits);
    QVERIFY(open(harbour));
    const QStringList arrowsBefore = arrows();
    QVERIFY(arrowsBefore.contains("application: link Berth > Manifest \"L1_PutPacket\" bowed by 0"));
    QVERIFY(arrowsBefore.contains("application: link Pilot > Manifest \"L1_PutPacket // 2\" bowed by 20"));
    QVERIFY(!savedFiles().isEmpty());
    QVERIFY(showsAsFreshlyLoaded("opened"));
    QUndoStack *stack = m_system->undoStack();
    for (const QString &edit : edits) {
        const QStringList names = edit.section(':', 1).split(',');
        if (edit.startsWith("delete:"))
            deleteEntities(names);
        else
            this->edit(m_system->entity(names.first().section('=', 0, 0)), "name", names.first().section('=', 1));
        QVERIFY(!savedFiles().isEmpty());
        QVERIFY2(showsAsFreshlyLoaded(edit), qPrintable(edit));
    }
    QCOMPARE(stack->count(), edits.size());
    for (int round = 0; round < 2; ++round) {
        while (stack->canUndo()) {
            const QString step = "undo of " + stack->undoText();
            stack->undo();
            QVERIFY(!savedFiles().isEmpty());
            QVERIFY2(showsAsFreshlyLoaded(step), qPrintable(step));
        }
        QCOMPARE(arrows(), arrowsBefore);
        while (stack->canRedo()) {
            const QString step = "redo of " + stack->redoText();
            stack->redo();
            QVERIFY(!savedFiles().isEmpty());
            QVERIFY2(showsAsFreshlyLoaded(step), qPrintable(step));
        }
    }
}

QTEST_MAIN(TestMembershipEdits)
#include "tst_MembershipEdits.moc"
