/*
 * Opens the dialog on one of three nodes of the test system and works its two part pages: Gateway
 * has three link ports and two devices, Monitor a single linked port, Bare nothing at all.
 * dialogFor() builds the dialog and keeps it in m_dialog. The tests then press the page's buttons
 * or write to its property model, and compare chooser, caption and tree with the node's own lists.
 * Where it matters what was recorded, they look into the dialog's stack. The last test needs no
 * dialog and drives the two list models directly.
 */
#include "NodeDialogTestSupport.h"
#include "dialog/NodePartsModel.h"
#include "project/PXProperty.h"
#include "view/Properties/PropertyListModel.h"

#include <QAbstractItemModelTester>
#include <QGridLayout>
#include <QPushButton>
#include <QLabel>
#include <QUndoStack>
#include <QtTest>

// The Link Ports and Device Drivers pages of the node configuration dialog: the
// chooser and its model, "+" with the platform's types, "-", the refusals to
// remove a part still in use, and the lock while the part last changed is
// invalid.
class TestNodeParts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void nodeWithoutParts();
    void plusMenusOfferThePlatformsTypes();
    void addingTheFirstPartFillsThePage_data();
    void addingTheFirstPartFillsThePage();
    void choosingShowsThePart();
    void minusWithNothingChosenDoesNothing();
    void removingTheLastPartEmptiesThePage();
    void linkPortInUseIsNotRemoved_data();
    void linkPortInUseIsNotRemoved();
    void deviceInUseIsNotRemoved();
    void lockWhileInvalid();
    void invalidAtOpeningIsNotLocked();
    void renamingUpdatesTheChooser();
    void removedPartComesBackAtTheEnd();
    void removedNameIsTakenAgainWhenThePortComesBack();
    void modelFollowsTheNode();

private:
    NodeConfigurationDialog *dialogFor(const QString &node);

    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    // Declared after m_fixture, so that it is also destroyed first when the test object goes.
    std::unique_ptr<NodeConfigurationDialog> m_dialog;
};

void TestNodeParts::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(nodePartsSystem()));
    m_system = m_fixture->system;
}

void TestNodeParts::cleanup()
{
    // The dialog goes before the fixture, because it works on a node of the system the fixture has
    // opened.
    m_dialog.reset();
    m_fixture.reset();
}

// The dialog stays owned by m_dialog. The returned pointer is good until the next call or
// cleanup(), and a second call in one test destroys the first dialog.
NodeConfigurationDialog *TestNodeParts::dialogFor(const QString &node)
{
    m_dialog = std::make_unique<NodeConfigurationDialog>(m_system->node(node), nullptr);
    return m_dialog.get();
}

void TestNodeParts::layout()
{
    LinkPortsWidget *page = dialogFor("Gateway")->linkPortsPage();
    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    QVERIFY(grid);
    // An empty cell gives null instead of a crash, so a misplaced widget shows up as a failed
    // comparison.
    const auto at = [grid](int row, int column) {
        QLayoutItem *item = grid->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    };
    QCOMPARE(at(1, 1), page->chooser());
    QCOMPARE(at(1, 2), page->addButton());
    QCOMPARE(at(1, 3), page->removeButton());
    QCOMPARE(at(2, 1), page->caption());
    QCOMPARE(at(3, 1), page->tree());
    QCOMPARE(page->addButton()->text(), QString("+"));
    // The button has no action of its own; pressing it opens the menu of types straight away.
    QCOMPARE(page->addButton()->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(page->removeButton()->text(), QString("-"));
    QCOMPARE(page->tree()->editTriggers(), QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    for (const QAction *action : page->addButton()->menu()->actions())
        QVERIFY(action->shortcut().isEmpty());
}

void TestNodeParts::nodeWithoutParts()
{
    NodeConfigurationDialog *dialog = dialogFor("Bare");
    for (NodePartsPage *page : QList<NodePartsPage *>{dialog->linkPortsPage(), dialog->devicesPage()}) {
        QCOMPARE(page->chooser()->count(), 0);
        QVERIFY(page->caption()->text().isEmpty());
        // Without a part the tree has no model at all, not an empty one.
        QVERIFY(!page->tree()->model());
        QVERIFY(!page->currentPart());
    }
}

void TestNodeParts::plusMenusOfferThePlatformsTypes()
{
    NodeConfigurationDialog *dialog = dialogFor("Gateway");
    QStringList linkPortTypes = menuEntries(dialog->linkPortsPage());
    // Sorted, because the test does not depend on the order in which the types are offered.
    linkPortTypes.sort();
    QCOMPARE(linkPortTypes, (QStringList{"tcp", "uart"}));
    QStringList deviceTypes = menuEntries(dialog->devicesPage());
    deviceTypes.sort();
    QCOMPARE(deviceTypes, (QStringList{"TCP", "UART"}));
    // A node whose type has no platform gets empty menus.
    auto *stranger = new PXNode(m_system);
    stranger->setType("vax");
    // A local beside m_dialog, gone at the end of this function and so before cleanup() closes the
    // system.
    NodeConfigurationDialog strangerDialog(stranger, nullptr);
    QVERIFY(menuEntries(strangerDialog.linkPortsPage()).isEmpty());
    QVERIFY(menuEntries(strangerDialog.devicesPage()).isEmpty());
}

void TestNodeParts::addingTheFirstPartFillsThePage_data()
{
    QTest::addColumn<bool>("linkPorts");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("caption");
    // Link port types and device types are spelled differently, "uart" against "UART", and the
    // caption is the type followed by the kind of part.
    QTest::newRow("link port") << true << "uart" << "uart link port";
    QTest::newRow("device") << false << "UART" << "UART device driver";
}

void TestNodeParts::addingTheFirstPartFillsThePage()
{
    QFETCH(bool, linkPorts);
    QFETCH(QString, type);
    QFETCH(QString, caption);
    NodeConfigurationDialog *dialog = dialogFor("Bare");
    PXNode *bare = m_system->node("Bare");
    if (linkPorts) {
        // A link port needs a device to drive it.
        QVERIFY(addThroughMenu(dialog->devicesPage(), "UART"));
    }
    // The cast gives both branches the common base type, as the two page classes do not convert to
    // each other.
    NodePartsPage *page = linkPorts ? static_cast<NodePartsPage *>(dialog->linkPortsPage()) : dialog->devicesPage();
    QVERIFY(addThroughMenu(page, type));
    QCOMPARE(linkPorts ? bare->linkPorts().size() : bare->devices().size(), 1);
    PXNodePart *part = page->currentPart();
    QVERIFY(part);
    QCOMPARE(part->parent(), bare);
    QCOMPARE(part->type(), type);
    QCOMPARE(page->chooser()->count(), 1);
    QCOMPARE(page->chooser()->currentIndex(), 0);
    QCOMPARE(page->caption()->text(), caption);
    QCOMPARE(page->tree()->propertyModel()->object(), part);
    QCOMPARE(page->tree()->propertyModel()->undoStack(), dialog->undoStack());
    // Command 0 of the dialog's stack collects the edits as its children. The last child is the
    // newest edit: in the link port row the device was added before the port, so looking at the
    // first child would find the wrong one.
    const QUndoCommand *recording = dialog->undoStack()->command(0);
    QCOMPARE(recording->child(recording->childCount() - 1)->text(),
             linkPorts ? QString("add link port") : QString("add device driver"));
    // A device comes with its type's default name; a link port has to be named
    // and given its device before the page lets go.
    QCOMPARE(page->chooser()->isEnabled(), !linkPorts);
    if (linkPorts) {
        QVERIFY(typeInto(page->tree(), "name", "toBoard"));
        // The name alone is not enough, since the port still has no device.
        QVERIFY(!page->chooser()->isEnabled());
        PropertyListModel *model = page->tree()->propertyModel();
        // "uart0" is the default name the device added above was given.
        model->setData(model->index(propertyRow(model, "deviceDriver"), 1), "uart0");
        QVERIFY(page->chooser()->isEnabled());
        QCOMPARE(page->chooser()->currentText(), QString("toBoard"));
    } else {
        QCOMPARE(page->chooser()->currentText(), QString("uart0"));
    }
    QVERIFY(dialog->okButton()->isEnabled());
}

void TestNodeParts::choosingShowsThePart()
{
    LinkPortsWidget *page = dialogFor("Gateway")->linkPortsPage();
    // A page opens with the first part of the node chosen, here toMonitor.
    QCOMPARE(page->chooser()->currentText(), QString("toMonitor"));
    QCOMPARE(page->caption()->text(), QString("tcp link port"));
    choose(page, "extra");
    PXNode *gateway = m_system->node("Gateway");
    QCOMPARE(page->currentPart(), gateway->linkPort("extra"));
    QCOMPARE(page->tree()->propertyModel()->object(), gateway->linkPort("extra"));
    QVERIFY(propertyRow(page->tree()->model(), "deviceDriver") >= 0);
}

void TestNodeParts::minusWithNothingChosenDoesNothing()
{
    NodeConfigurationDialog *dialog = dialogFor("Bare");
    dialog->linkPortsPage()->removeButton()->click();
    dialog->devicesPage()->removeButton()->click();
    // The recording is there from the opening on, so "nothing happened" means that it has no
    // children, not that the stack is empty.
    QCOMPARE(dialog->undoStack()->command(0)->childCount(), 0);
    QVERIFY(dialog->okButton()->isEnabled());
}

void TestNodeParts::removingTheLastPartEmptiesThePage()
{
    NodeConfigurationDialog *dialog = dialogFor("Monitor");
    LinkPortsWidget *page = dialog->linkPortsPage();
    // Free the port first: its link goes.
    m_system->removeLink(m_system->links().first());
    // With the link gone the port is free, and being Monitor's only one it is already chosen.
    page->removeButton()->click();
    QCOMPARE(page->chooser()->count(), 0);
    QVERIFY(page->caption()->text().isEmpty());
    QVERIFY(!page->tree()->model());
    QVERIFY(!page->currentPart());
    // An emptied page must not stay locked, or no new part could be added to it.
    QVERIFY(page->chooser()->isEnabled());
    QVERIFY(dialog->okButton()->isEnabled());
    QVERIFY(m_system->node("Monitor")->linkPorts().isEmpty());
}

void TestNodeParts::linkPortInUseIsNotRemoved_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("message");
    // Both rows concern the same link, seen from either end. The message names the port to be
    // deleted first and the port it is connected to second.
    QTest::newRow("source end") << "Gateway"
                                << "Unable to delete Link Port Gateway:toMonitor, because it is still connected to Link "
                                   "Port Monitor:toGateway.\n\nDisconnect the Link Port completely to be able to delete it";
    QTest::newRow("target end") << "Monitor"
                                << "Unable to delete Link Port Monitor:toGateway, because it is still connected to Link "
                                   "Port Gateway:toMonitor.\n\nDisconnect the Link Port completely to be able to delete it";
}

void TestNodeParts::linkPortInUseIsNotRemoved()
{
    QFETCH(QString, node);
    QFETCH(QString, message);
    LinkPortsWidget *page = dialogFor(node)->linkPortsPage();
    PXNodePart *shown = page->currentPart();
    // The text has to match in full, and the test fails if the message does not arrive, so this
    // also checks that the refusal is reported.
    QTest::ignoreMessage(QtCriticalMsg, qPrintable(message));
    page->removeButton()->click();
    // At both ends the linked port is the first of its node, which is the one the page shows on
    // opening.
    QCOMPARE(m_system->node(node)->linkPorts().first(), shown);
    QCOMPARE(page->currentPart(), shown);
    QCOMPARE(page->tree()->propertyModel()->object(), shown);
    QVERIFY(!page->caption()->text().isEmpty());
    // A refused removal leaves nothing in the recording, so OK would have no step to hand on.
    QCOMPARE(m_dialog->undoStack()->command(0)->childCount(), 0);
}

void TestNodeParts::deviceInUseIsNotRemoved()
{
    NodeConfigurationDialog *dialog = dialogFor("Gateway");
    EditDevicesDialog *page = dialog->devicesPage();
    PXNode *gateway = m_system->node("Gateway");
    QCOMPARE(page->chooser()->currentText(), QString("net0"));
    QTest::ignoreMessage(QtWarningMsg, "Device driver is used");
    page->removeButton()->click();
    QCOMPARE(deviceNames(gateway), (QStringList{"net0", "uart0"}));
    // Once no link port names it, it goes.
    for (PXLinkPort *port : gateway->linkPorts())
        port->setValue("deviceDriver", "uart0");
    // All ports now name uart0, which leaves net0 unused. The same click that was refused above
    // succeeds.
    page->removeButton()->click();
    QCOMPARE(deviceNames(gateway), QStringList{"uart0"});
    QCOMPARE(page->chooser()->currentText(), QString("uart0"));
}

void TestNodeParts::lockWhileInvalid()
{
    NodeConfigurationDialog *dialog = dialogFor("Gateway");
    LinkPortsWidget *page = dialog->linkPortsPage();
    choose(page, "spare");
    PropertyListModel *model = page->tree()->propertyModel();
    // "extra" is the name of another port of this node, so the duplicate makes "spare" invalid.
    model->setData(model->index(propertyRow(model, "name"), 1), "extra");
    QVERIFY(!page->chooser()->isEnabled());
    QVERIFY(!page->addButton()->isEnabled());
    // "-" stays enabled during the lock, as removing the part is one of the two ways out of it.
    QVERIFY(page->removeButton()->isEnabled());
    QVERIFY(!dialog->okButton()->isEnabled());
    model->setData(model->index(propertyRow(model, "name"), 1), "spare2");
    QVERIFY(page->chooser()->isEnabled());
    QVERIFY(page->addButton()->isEnabled());
    QVERIFY(dialog->okButton()->isEnabled());
    // Removing an invalid part frees the page as well.
    model->setData(model->index(propertyRow(model, "name"), 1), "extra");
    // The removal goes through although the port is invalid, and the lock goes with it.
    page->removeButton()->click();
    QVERIFY(page->chooser()->isEnabled());
    QVERIFY(page->addButton()->isEnabled());
    QVERIFY(dialog->okButton()->isEnabled());
}

void TestNodeParts::invalidAtOpeningIsNotLocked()
{
    // Done before the dialog exists. The lock answers to changes of a part, so neither opening the
    // dialog nor choosing the invalid port sets it off.
    m_system->node("Gateway")->linkPort("spare")->setValue("portNumber", "many");
    NodeConfigurationDialog *dialog = dialogFor("Gateway");
    LinkPortsWidget *page = dialog->linkPortsPage();
    choose(page, "spare");
    QVERIFY(page->chooser()->isEnabled());
    QVERIFY(page->addButton()->isEnabled());
    QVERIFY(dialog->okButton()->isEnabled());
}

void TestNodeParts::renamingUpdatesTheChooser()
{
    LinkPortsWidget *page = dialogFor("Gateway")->linkPortsPage();
    choose(page, "extra");
    QVERIFY(typeInto(page->tree(), "name", "outside"));
    // The renamed port keeps its place as the third entry; only its text changes.
    QCOMPARE(comboItems(page->chooser()), (QStringList{"toMonitor", "spare", "outside"}));
}

void TestNodeParts::removedPartComesBackAtTheEnd()
{
    NodeConfigurationDialog *dialog = dialogFor("Gateway");
    LinkPortsWidget *page = dialog->linkPortsPage();
    choose(page, "spare");
    // "spare" is row 1 of toMonitor, spare, extra. Once it is gone, row 1 is "extra", and the page
    // moves on to that.
    page->removeButton()->click();
    // The part now at the removed row is shown.
    QCOMPARE(page->chooser()->currentText(), QString("extra"));
    QCOMPARE(page->caption()->text(), QString("tcp link port"));
    // Rejecting undoes the removal, which appends the port instead of putting it back at row 1.
    dialog->reject();
    QCOMPARE(linkPortNames(m_system->node("Gateway")), (QStringList{"toMonitor", "extra", "spare"}));
}

void TestNodeParts::removedNameIsTakenAgainWhenThePortComesBack()
{
    PXNode *gateway = m_system->node("Gateway");
    {
        NodeConfigurationDialog *dialog = dialogFor("Gateway");
        choose(dialog->linkPortsPage(), "spare");
        dialog->linkPortsPage()->removeButton()->click();
        // Accepting moves the removal to the system's stack, where the undo below finds it as the
        // last step.
        dialog->accept();
    }
    m_system->undoStack()->undo();
    // The port that came back has its own name again and must not be taken for a duplicate of
    // itself.
    QVERIFY(gateway->linkPort("spare")->isValid());
    // A new port cannot take the name of the one that came back.
    NodeConfigurationDialog *dialog = dialogFor("Gateway");
    LinkPortsWidget *page = dialog->linkPortsPage();
    QVERIFY(addThroughMenu(page, "tcp"));
    PropertyListModel *model = page->tree()->propertyModel();
    // The device is set first, so that the name is the only thing left that can make the new port
    // invalid.
    model->setData(model->index(propertyRow(model, "deviceDriver"), 1), "net0");
    model->setData(model->index(propertyRow(model, "name"), 1), "spare");
    // Asks the name property and not the whole port, to show that the name is what is refused.
    QVERIFY(!page->currentPart()->property("name")->isValid());
    QVERIFY(!dialog->okButton()->isEnabled());
    model->setData(model->index(propertyRow(model, "name"), 1), "spare2");
    // With a free name the whole port is valid, so nothing but the duplicate stood in the way.
    QVERIFY(page->currentPart()->isValid());
}

void TestNodeParts::modelFollowsTheNode()
{
    PXNode *gateway = m_system->node("Gateway");
    LinkPortsModel model(gateway);
    // The tester listens to the model's signals and checks its consistency at each change made
    // below. In this mode a violation counts as a failure of the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.index(1, 0).data().toString(), QString("spare"));
    // The index carries the part itself, so a view can get from a row to its object.
    QCOMPARE(model.index(1, 0).internalPointer(), gateway->linkPort("spare"));
    // Rows run from 0 to 2, so row 3 is the first one out of range.
    QVERIFY(!model.index(3, 0).isValid());
    QVERIFY(!model.index(1, 0).data(Qt::EditRole).isValid());
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    PXLinkPort *spare = gateway->linkPort("spare");
    // Removing takes the port out of the node without deleting it, which is why spare can still be
    // used and added again below.
    gateway->removeLinkPort(spare);
    QCOMPARE(model.rowCount(), 2);
    // -1 stands for a part that is not in the list.
    QCOMPARE(model.row(spare), -1);
    gateway->addLinkPort(spare);
    // Added again, the port goes to the end: it was row 1 and is now row 2, after toMonitor and
    // extra.
    QCOMPARE(model.row(spare), 2);
    spare->setValue("name", "renamed");
    // The name was changed on the port, not through the model, and the model has to give the new
    // one all the same.
    QCOMPARE(model.index(2, 0).data().toString(), QString("renamed"));

    DevicesModel devices(gateway);
    // The device list gets a tester of its own, as each one watches a single model.
    QAbstractItemModelTester deviceTester(&devices, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(devices.rowCount(), 2);
    QCOMPARE(devices.index(1, 0).data().toString(), QString("uart0"));
}

QTEST_MAIN(TestNodeParts)
#include "tst_NodeParts.moc"
