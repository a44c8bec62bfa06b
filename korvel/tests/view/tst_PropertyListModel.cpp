/*
 * Runs the property list's model without a view, over a system of two nodes, and checks the table
 * it presents and how edits become undo steps. A test builds a model on one object and writes
 * through setValue(): the value reaches the object at once and the edit stays pending until
 * checkIsValid() or dontCheckIsValid() settles it, as a step on the undo stack or by taking it
 * back. The system, its node Gateway and its stack are opened anew by init() before each test
 * function and data row, so no test sees another's steps. The models are locals of the tests and
 * go before the system they show.
 */
#include "PropertyTestSupport.h"
#include "view/Properties/ChangeProperty.h"
#include "view/Properties/PropertyListModel.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

// The property list's model and its change command, driven as the delegate
// drives them: setData for every committed change, then one of the two settling
// slots when the editor closes.
class TestPropertyListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void table();
    void invalidIndexes();
    void headerAndFlags();
    void equalValueMakesNoCommand();
    void typedEditIsOneStep();
    void sameEditTwiceIsOneStep();
    void differentObjectsStaySeparate();
    void differentPropertiesStaySeparate();
    void settling_data();
    void settling();
    void anotherInvalidPropertyRevertsEveryEdit();
    void undoOfATakenValueKeepsTheValue();
    void editOfAnotherPropertyWhilePending();
    void valueChangedBesideThePendingEdit();
    void dialogStack();

private:
    // Commits the value to column 1 of the property's row and leaves the edit pending, so the
    // caller has to settle it. QVERIFY returns from this helper alone: a refused setData() marks
    // the test failed, but the caller runs on.
    void setValue(PropertyListModel &model, const QString &name, const QString &value);

    // Owns the system that the three pointers below lead into. They hold from init() to cleanup(),
    // which destroys it.
    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    PXNode *m_gateway = nullptr;
    QUndoStack *m_stack = nullptr;
};

// When the system does not open, QVERIFY returns before the pointers are set, and Qt Test then
// leaves out the test function.
void TestPropertyListModel::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(twoNodeSystem()));
    m_system = m_fixture->system;
    m_gateway = m_system->node("Gateway");
    m_stack = m_system->undoStack();
}

void TestPropertyListModel::cleanup()
{
    m_fixture.reset();
}

void TestPropertyListModel::setValue(PropertyListModel &model, const QString &name, const QString &value)
{
    QVERIFY(model.setData(model.index(propertyRow(&model, name), 1), value));
}

void TestPropertyListModel::table()
{
    PropertyListModel model(m_gateway);
    // The tester checks the structure of the model as it is constructed and again at the model's
    // signals, and reports a breach as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Pairs of a property's name and the property itself; row n of the model has to be pair n, in
    // the same order.
    const PXObject::PropertyList shown = m_gateway->propertyList();
    QCOMPARE(model.rowCount(), shown.size());
    QCOMPARE(model.columnCount(), 2);
    for (int row = 0; row < shown.size(); ++row) {
        const QModelIndex name = model.index(row, 0);
        const QModelIndex value = model.index(row, 1);
        QCOMPARE(name.data().toString(), shown.at(row).first);
        QCOMPARE(value.data(Qt::EditRole).toString(), shown.at(row).second->value());
        // Both cells of a row carry the property, so an index of either column leads to the same
        // object.
        QCOMPARE(name.internalPointer(), shown.at(row).second);
        QCOMPARE(value.internalPointer(), shown.at(row).second);
        QCOMPARE(name.data(Qt::FontRole).value<QFont>().weight(), 75);
        QCOMPARE(value.data(Qt::FontRole).value<QFont>().weight(), QFont().weight());
        QCOMPARE(value.data(Qt::SizeHintRole).toSize(), QSize(0, 20));
        QVERIFY(!value.data(Qt::ToolTipRole).isValid());
        // The list is flat: a row has no children.
        QCOMPARE(model.rowCount(name), 0);
    }
    // Values are read live.
    m_gateway->setValue("rxPacketPoolSize", "77");
    QCOMPARE(model.index(propertyRow(&model, "rxPacketPoolSize"), 1).data().toString(), QString("77"));
}

void TestPropertyListModel::invalidIndexes()
{
    PropertyListModel model(m_gateway);
    // The two rows tried, -1 and rowCount(), are the nearest ones outside the valid range on
    // either side.
    QVERIFY(!model.index(-1, 0).isValid());
    QVERIFY(!model.index(model.rowCount(), 1).isValid());
    QVERIFY(!model.parent(model.index(0, 1)).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
}

void TestPropertyListModel::headerAndFlags()
{
    PropertyListModel model(m_gateway);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Property"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Value"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(1, Qt::Horizontal, Qt::FontRole).isValid());
    const QModelIndex name = model.index(0, 0);
    const QModelIndex value = model.index(0, 1);
    // A name can be neither selected nor edited. Its buddy, checked below, is the value beside it,
    // so a view asked to edit the name opens the editor of the value instead.
    QCOMPARE(model.flags(name), Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(model.flags(value), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(model.buddy(name), value);
    QCOMPARE(model.buddy(value), value);
}

void TestPropertyListModel::equalValueMakesNoCommand()
{
    PropertyListModel model(m_gateway);
    // Catches a change that is announced without being one: writing the value already held must
    // not make the object emit updated().
    QSignalSpy updated(m_gateway, &PXObject::updated);
    setValue(model, "name", "Gateway");
    QVERIFY(!model.hasPendingEdit());
    // Nothing is pending here, so settling finds nothing to push.
    model.checkIsValid();
    QCOMPARE(m_stack->count(), 0);
    QCOMPARE(updated.size(), 0);
}

void TestPropertyListModel::typedEditIsOneStep()
{
    PropertyListModel model(m_gateway);
    int layouts = 0;
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&layouts] { ++layouts; });
    // Three commits in a row stand for three keystrokes in one open editor. They stay one pending
    // edit, which runs from Gateway to Gw2, and each of them announces a layout change.
    for (const char *typed : {"G", "Gw", "Gw2"}) {
        setValue(model, "name", typed);
        // Applied at once, but not on the stack while the editor is open.
        QCOMPARE(m_gateway->value("name"), QString(typed));
        QCOMPARE(m_stack->count(), 0);
    }
    QCOMPARE(layouts, 3);
    model.checkIsValid();
    QVERIFY(!model.hasPendingEdit());
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->text(0), QString("change property"));
    // The node keeps its name in step with the property once the edit is settled.
    QCOMPARE(m_gateway->name(), QString("Gw2"));
    // One undo goes back past Gw and G to the value from before the first commit.
    m_stack->undo();
    QCOMPARE(m_gateway->value("name"), QString("Gateway"));
    QCOMPARE(m_gateway->name(), QString("Gateway"));
    m_stack->redo();
    QCOMPARE(m_gateway->name(), QString("Gw2"));
}

void TestPropertyListModel::sameEditTwiceIsOneStep()
{
    PropertyListModel model(m_gateway);
    setValue(model, "rxPacketPoolSize", "16");
    model.checkIsValid();
    setValue(model, "rxPacketPoolSize", "32");
    model.checkIsValid();
    // Edits of the same property of the same object merge even when each was settled by itself: 8
    // to 16 and 16 to 32 leave one step, from 8 to 32.
    QCOMPARE(m_stack->count(), 1);
    m_stack->undo();
    QCOMPARE(m_gateway->value("rxPacketPoolSize"), QString("8"));
    m_stack->redo();
    QCOMPARE(m_gateway->value("rxPacketPoolSize"), QString("32"));
}

void TestPropertyListModel::differentObjectsStaySeparate()
{
    PXNode *monitor = m_system->node("Monitor");
    PropertyListModel gateway(m_gateway);
    setValue(gateway, "name", "North");
    gateway.checkIsValid();
    // The property is called name in both models, so it is the object that has to keep the two
    // commands apart.
    PropertyListModel other(monitor);
    setValue(other, "name", "South");
    other.checkIsValid();
    QCOMPARE(m_stack->count(), 2);
    m_stack->undo();
    QCOMPARE(monitor->value("name"), QString("Monitor"));
    QCOMPARE(m_gateway->value("name"), QString("North"));
    m_stack->undo();
    QCOMPARE(m_gateway->value("name"), QString("Gateway"));
}

void TestPropertyListModel::differentPropertiesStaySeparate()
{
    PropertyListModel model(m_gateway);
    setValue(model, "rxPacketPoolSize", "16");
    model.checkIsValid();
    setValue(model, "kernelPacketPoolSize", "2");
    model.checkIsValid();
    // The first property again, but the command on top of the stack is now that of
    // kernelPacketPoolSize, and QUndoStack offers a new command for merging to the top one alone.
    // So 16 to 20 is a third step.
    setValue(model, "rxPacketPoolSize", "20");
    model.checkIsValid();
    QCOMPARE(m_stack->count(), 3);
    // No merge into the command at the clean state.
    m_stack->setClean();
    // Merging 20 to 24 into the step marked clean would leave no place on the stack where the
    // value is the 20 that was marked.
    setValue(model, "rxPacketPoolSize", "24");
    model.checkIsValid();
    QCOMPARE(m_stack->count(), 4);
}

void TestPropertyListModel::settling_data()
{
    // The node Gateway, or the task Logger; the system also has the task
    // Dispatcher, the hub Commands and the memory groups A and B.
    QTest::addColumn<QString>("object");
    // True settles with checkIsValid(), as the dock does, false with dontCheckIsValid(), as a
    // dialog does.
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("value");
    // The name after settling. Where it is the old one, the edit was taken back and steps is 0.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("steps");
    QTest::newRow("dock, valid") << "Gateway" << true << "Hub1" << "Hub1" << 1;
    QTest::newRow("dock, invalid") << "Gateway" << true << "9lives" << "Gateway" << 0;
    QTest::newRow("dock, taken name") << "Gateway" << true << "Monitor" << "Gateway" << 0;
    QTest::newRow("dialog, valid") << "Gateway" << false << "Hub1" << "Hub1" << 1;
    // The same name that the row "dock, invalid" loses stays here and makes a step, since settling
    // without the check takes it as it is.
    QTest::newRow("dialog, invalid") << "Gateway" << false << "9lives" << "9lives" << 1;
    // Entities and memory groups share one set of names; nodes have their own.
    QTest::newRow("dock, entity, taken name") << "Logger" << true << "Commands" << "Logger" << 0;
    QTest::newRow("dock, entity, name of a memory group") << "Logger" << true << "B" << "Logger" << 0;
    // Names are compared with their case, so b does not collide with the group B.
    QTest::newRow("dock, entity, group name in another case") << "Logger" << true << "b" << "b" << 1;
    QTest::newRow("dock, node, name of a memory group") << "Gateway" << true << "A" << "A" << 1;
    QTest::newRow("dialog, entity, name of a memory group") << "Logger" << false << "A" << "A" << 1;
}

void TestPropertyListModel::settling()
{
    QFETCH(QString, object);
    QFETCH(bool, checked);
    QFETCH(QString, value);
    QFETCH(QString, kept);
    QFETCH(int, steps);
    PXNode *node = m_system->node(object);
    // The cast gives both branches of the conditional one type. The node is kept beside it because
    // name() is compared below for nodes.
    PXObject *named = node ? static_cast<PXObject *>(node) : m_system->entity(object);
    PropertyListModel model(named);
    setValue(model, "name", value);
    // Whatever was typed is in the object before settling, an invalid or a taken name too.
    QCOMPARE(named->value("name"), value);
    checked ? model.checkIsValid() : model.dontCheckIsValid();
    QVERIFY(!model.hasPendingEdit());
    QCOMPARE(named->value("name"), kept);
    if (node)
        QCOMPARE(node->name(), kept);
    // Lookup by name has to follow the settling: the kept name leads back to this very object.
    QVERIFY(m_system->entity(kept) == named || m_system->node(kept) == named);
    QCOMPARE(m_stack->count(), steps);
    // A refused name is refused alike, whatever holds it: nothing is told.
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    // Nothing pending: settling again does nothing.
    model.checkIsValid();
    model.dontCheckIsValid();
    QCOMPARE(m_stack->count(), steps);
}

void TestPropertyListModel::anotherInvalidPropertyRevertsEveryEdit()
{
    PropertyListModel model(m_gateway);
    // Written past the model, so the object is invalid through a value that no pending edit made.
    m_gateway->setValue("rxPacketPoolSize", "many");
    setValue(model, "kernelPacketPoolSize", "2");
    model.checkIsValid();
    // The 2 was fine by itself, but the check looks at the whole object: rxPacketPoolSize still
    // holds many, so the edit is taken back to 4.
    QCOMPARE(m_gateway->value("kernelPacketPoolSize"), QString("4"));
    setValue(model, "rxPacketPoolSize", "12");
    model.checkIsValid();
    // This edit removes the invalid value itself, the object passes the check and the 12 is kept
    // as the first step.
    QCOMPARE(m_gateway->value("rxPacketPoolSize"), QString("12"));
    QCOMPARE(m_stack->count(), 1);
    // The value from before is invalid: undo keeps the valid one.
    QTest::ignoreMessage(QtWarningMsg, "Can`t undo this operation");
    m_stack->undo();
    QCOMPARE(m_gateway->value("rxPacketPoolSize"), QString("12"));
}

void TestPropertyListModel::undoOfATakenValueKeepsTheValue()
{
    PXNode *monitor = m_system->node("Monitor");
    PropertyListModel model(m_gateway);
    setValue(model, "name", "North");
    model.checkIsValid();
    // Another node takes the old name meanwhile.
    monitor->setValue("name", "Gateway");
    // ignoreMessage() has to stand before the undo that warns; it also fails the test when the
    // warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "Can`t undo this operation");
    m_stack->undo();
    QCOMPARE(m_gateway->value("name"), QString("North"));
    // The stack has moved back although the value stayed, so the command counts as undone.
    QCOMPARE(m_stack->index(), 0);
    // Edits that lead back to the value they started from undo without a word.
    setValue(model, "rxPacketPoolSize", "9");
    setValue(model, "rxPacketPoolSize", "8");
    model.checkIsValid();
    m_stack->undo();
    QCOMPARE(m_gateway->value("rxPacketPoolSize"), QString("8"));
}

void TestPropertyListModel::editOfAnotherPropertyWhilePending()
{
    PropertyListModel model(m_gateway);
    setValue(model, "rxPacketPoolSize", "16");
    setValue(model, "kernelPacketPoolSize", "2");
    // The first edit was settled as it stood; the second is pending.
    QCOMPARE(m_stack->count(), 1);
    QVERIFY(model.hasPendingEdit());
    model.checkIsValid();
    QCOMPARE(m_stack->count(), 2);
    // The steps go back in reverse order: kernelPacketPoolSize from 2 to 4, then rxPacketPoolSize
    // from 16 to 8.
    m_stack->undo();
    m_stack->undo();
    QCOMPARE(m_gateway->value("rxPacketPoolSize"), QString("8"));
    QCOMPARE(m_gateway->value("kernelPacketPoolSize"), QString("4"));
}

void TestPropertyListModel::valueChangedBesideThePendingEdit()
{
    PXEntity *logger = m_system->entity("Logger");
    PropertyListModel model(logger);
    setValue(model, "memoryGroup", "A");
    // Something else moves the entity on while the edit is pending.
    logger->setValue("memoryGroup", "B");
    // This commit equals what the entity holds by now, yet the edit it belongs to began at
    // Isolated and is still a change.
    setValue(model, "memoryGroup", "B");
    model.checkIsValid();
    QCOMPARE(logger->value("memoryGroup"), QString("B"));
    // Undo returns to Isolated, where the pending edit began, and not to A or to the B that was
    // set beside it.
    m_stack->undo();
    QCOMPARE(logger->value("memoryGroup"), QString("Isolated"));
}

void TestPropertyListModel::dialogStack()
{
    QUndoStack own;
    // A model given a stack pushes its steps there, which keeps a dialog's edits out of the
    // system's undo history. The stack is declared first so that it outlives the model.
    PropertyListModel model(m_gateway, &own);
    QCOMPARE(model.undoStack(), &own);
    setValue(model, "name", "North");
    model.dontCheckIsValid();
    QCOMPARE(own.count(), 1);
    QCOMPARE(m_stack->count(), 0);
    // The dock's model finds the system's stack, for the system itself too.
    QCOMPARE(PropertyListModel(m_gateway).undoStack(), m_stack);
    QCOMPARE(PropertyListModel(m_system).undoStack(), m_stack);
}

QTEST_MAIN(TestPropertyListModel)
#include "tst_PropertyListModel.moc"
