#include "EditorTestSupport.h"
#include "ModelTestSupport.h"
#include "project/PXEntity.h"
#include "project/PXGroup.h"
#include "project/PXMemoryGroupCommands.h"
#include "project/PXModelCommands.h"
#include "project/PXSystem.h"
#include "view/Properties/ChangeProperty.h"
#include "view/Properties/PropertyListModel.h"

#include <QRandomGenerator>
#include <QUndoStack>
#include <QtTest>

namespace {

// A quay of four members of Dock in this order, a crane in no group, a tower
// whose pilot is in Yard and whose radio is in no group.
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
</system>
)";

// The harbour as a file of before the names of no group were refused: groups
// named Isolated and Shared, each with one member.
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
    void newEntityJoinsNoGroupNamedLikeNone();
    void randomEditsUndoToTheSavedBytes_data();
    void randomEditsUndoToTheSavedBytes();

private:
    bool open(const QByteArray &system);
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
};

void TestMembershipEdits::init()
{
    m_fixture = std::make_unique<EditorFixture>();
}

void TestMembershipEdits::cleanup()
{
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    m_fixture.reset();
}

bool TestMembershipEdits::open(const QByteArray &system)
{
    if (!m_fixture->open(system))
        return false;
    m_system = m_fixture->system;
    return true;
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
    QVERIFY(open(harbourWithGroupsNamedLikeNone()));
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

void TestMembershipEdits::newEntityJoinsNoGroupNamedLikeNone()
{
    QVERIFY(open(harbourWithGroupsNamedLikeNone()));
    for (const QString &like : {QStringLiteral("Crane"), QStringLiteral("Radio")}) {
        auto *entity = new PXEntity(m_system);
        entity->setType(m_system->entity(like)->type());
        entity->setValue("name", "Like" + like);
        entity->setValue("node", "Quay");
        // As the creation dialog's editor sets it when the user picks no group.
        entity->setValue("memoryGroup", entity->ungroupedMemoryGroup());
        m_system->undoStack()->push(new InsertEntity(m_system, entity));
        QCOMPARE(entity->value("memoryGroup"), entity->ungroupedMemoryGroup());
    }
    QCOMPARE(memberNames(m_system->memoryGroup("Isolated")), QStringList{"Ledger"});
    QCOMPARE(memberNames(m_system->memoryGroup("Shared")), QStringList{"Manifest"});
}

bool TestMembershipEdits::randomEdit(QRandomGenerator &random, int serial)
{
    const QList<PXEntity *> &entities = m_system->entities();
    PXEntity *entity = entities.at(int(random.bounded(entities.size())));
    const QString name = entity->value("name");
    const QStringList groups = m_system->memoryGroups().keys();
    QUndoStack *stack = m_system->undoStack();
    switch (random.bounded(6)) {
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
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 62u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestMembershipEdits::randomEditsUndoToTheSavedBytes()
{
    QFETCH(quint32, seed);
    QVERIFY(open(harbour));
    QRandomGenerator random(seed);
    // The saved bytes after each step, the first before any.
    QList<QList<QByteArray>> saved{savedFiles()};
    QUndoStack *stack = m_system->undoStack();
    for (int serial = 0; stack->count() < 24; ++serial) {
        if (!randomEdit(random, serial))
            continue;
        QCOMPARE(stack->count(), saved.size());
        saved.append(savedFiles());
    }
    // Each undo gives the bytes of the step before, each redo those of the step.
    for (int step = saved.size() - 1; step > 0; --step) {
        stack->undo();
        QVERIFY2(savedFiles() == saved.at(step - 1), qPrintable("undo of " + stack->text(step - 1)));
    }
    for (int step = 1; step < saved.size(); ++step) {
        stack->redo();
        QVERIFY2(savedFiles() == saved.at(step), qPrintable("redo of " + stack->text(step - 1)));
    }
}

QTEST_MAIN(TestMembershipEdits)
#include "tst_MembershipEdits.moc"
