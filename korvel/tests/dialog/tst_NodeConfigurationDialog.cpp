/*
 * Opens the node configuration dialog on the Gateway node of a small test system and compares the
 * node, the dialog's own stack and the system's stack before and after it closes. The system is
 * opened anew for every test function and data row, so a test may rename or remove what it likes.
 * changeSeveral() makes one mixed set of edits, which the cancel test lets the dialog undo and the
 * OK test undoes and redoes from the system's stack. The last test reaches the dialog through the
 * installed prompt instead of building it.
 */
#include "NodeDialogTestSupport.h"
#include "dialog/DialogPrompt.h"
#include "view/Properties/PropertyDelegate.h"
#include "view/Properties/PropertyListModel.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>
#include <QtTest>

// The node configuration dialog records every change on a stack of its own:
// OK hands the recording to the system's stack as one step, or nothing when
// nothing was recorded; Cancel, Escape or closing the window undo it and leave
// the system's stack alone. OK follows the validity of the node and of the
// device and link port last changed.
class TestNodeConfigurationDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looks();
    void okWithoutChangesPushesNothing();
    void cancelRestoresEverything_data();
    void cancelRestoresEverything();
    void okIsOneStep();
    void addedAndRemovedAgainIsStillAStep();
    void okFollowsValidity();
    void invalidAtOpeningLeavesOkEnabled();
    void promptRunsTheDialog();

private:
    // Renames the node, adds a link port "fresh" with port number 6000, removes
    // "spare", adds a UART device and removes uart0.
    void changeSeveral(NodeConfigurationDialog &dialog);

    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    PXNode *m_gateway = nullptr;
    QUndoStack *m_stack = nullptr;
};

void TestNodeConfigurationDialog::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(nodePartsSystem()));
    m_system = m_fixture->system;
    // The node is looked up once and kept by pointer, so the tests can go on reading it after it
    // has been renamed to "Hub".
    m_gateway = m_system->node("Gateway");
    m_stack = m_system->undoStack();
}

void TestNodeConfigurationDialog::cleanup()
{
    // The three plain pointers are not cleared here. They stay unusable until init() sets them
    // again.
    m_fixture.reset();
}

// A check that fails in here returns from this helper only. The calling test is marked as failed
// but runs on.
void TestNodeConfigurationDialog::changeSeveral(NodeConfigurationDialog &dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Activation can take a few turns of the event loop. Without the wait the editors opened below
    // might not get the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(typeInto(dialog.propertyTree(), "name", "Hub"));
    dialog.tabs()->setCurrentWidget(dialog.linkPortsPage());
    LinkPortsWidget *ports = dialog.linkPortsPage();
    QVERIFY(addThroughMenu(ports, "tcp"));
    QVERIFY(typeInto(ports->tree(), "name", "fresh"));
    QVERIFY(spinTo(ports->tree(), "portNumber", 6000));
    choose(ports, "spare");
    // The ports were toMonitor, spare, extra; adding "fresh" puts it last, and taking out "spare"
    // leaves toMonitor, extra, fresh.
    ports->removeButton()->click();
    EditDevicesDialog *devices = dialog.devicesPage();
    QVERIFY(addThroughMenu(devices, "UART"));
    QVERIFY(typeInto(devices->tree(), "name", "uart1"));
    choose(devices, "uart0");
    devices->removeButton()->click();
    // The edits are already in the node while the dialog is still open. OK and Cancel only decide
    // what becomes of the recording.
    QCOMPARE(m_gateway->value("name"), QString("Hub"));
    QCOMPARE(linkPortNames(m_gateway), (QStringList{"toMonitor", "extra", "fresh"}));
    QCOMPARE(deviceNames(m_gateway), (QStringList{"net0", "uart1"}));
}

void TestNodeConfigurationDialog::looks()
{
    NodeConfigurationDialog dialog(m_gateway, nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Configure Node: Gateway"));
    QCOMPARE(dialog.tabs()->count(), 3);
    QCOMPARE(dialog.tabs()->tabText(0), QString("Properties"));
    QCOMPARE(dialog.tabs()->tabText(1), QString("Device Drivers"));
    QCOMPARE(dialog.tabs()->tabText(2), QString("Link Ports"));
    QCOMPARE(dialog.tabs()->currentIndex(), 0);
    QCOMPARE(dialog.tabs()->widget(0), dialog.propertyTree());
    QCOMPARE(dialog.tabs()->widget(1), dialog.devicesPage());
    QCOMPARE(dialog.tabs()->widget(2), dialog.linkPortsPage());
    QCOMPARE(dialog.propertyTree()->frameShape(), QFrame::NoFrame);
    // A value opens for editing when its row becomes current, or on a click on an item already
    // selected.
    QCOMPARE(dialog.propertyTree()->editTriggers(), QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    // Column 1 holds the values. The lookup returns null unless a delegate was set for that very
    // column.
    QVERIFY(qobject_cast<PropertyDelegate *>(dialog.propertyTree()->itemDelegateForColumn(1)));
    // Edits made in the tree have to land on the dialog's stack; on any other, Cancel could not
    // take them back.
    QCOMPARE(dialog.propertyTree()->propertyModel()->undoStack(), dialog.undoStack());
    QVERIFY(dialog.okButton()->isEnabled());
    auto *box = dialog.findChild<QDialogButtonBox *>();
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

void TestNodeConfigurationDialog::okWithoutChangesPushesNothing()
{
    NodeConfigurationDialog dialog(m_gateway, nullptr);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_stack->count(), 0);
    // Even an empty step would make the stack unclean and the system look modified.
    QVERIFY(m_stack->isClean());
    // After accept() the dialog has no stack any more, so callers must expect null here.
    QVERIFY(!dialog.undoStack());
}

void TestNodeConfigurationDialog::cancelRestoresEverything_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("window closed") << 2;
}

void TestNodeConfigurationDialog::cancelRestoresEverything()
{
    QFETCH(int, way);
    // Port 1 is "spare", which changeSeveral() removes, so its number has to be read beforehand.
    const QString portNumber = m_gateway->linkPorts().at(1)->value("portNumber");
    NodeConfigurationDialog dialog(m_gateway, nullptr);
    changeSeveral(dialog);
    // The new port's and device's first names cannot come back: an empty name is
    // invalid, and the old device name uart0 is taken again.
    QTest::ignoreMessage(QtWarningMsg, "Can`t undo this operation");
    // One message for the port and one for the device. Both must arrive, since QtTest fails a test
    // whose ignored message never comes.
    QTest::ignoreMessage(QtWarningMsg, "Can`t undo this operation");
    switch (way) {
    case 0:
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        break;
    case 1:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case 2:
        // QDialog turns closing into a rejection only while it is visible, which changeSeveral()
        // has seen to.
        dialog.close();
        break;
    }
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_gateway->value("name"), QString("Gateway"));
    QCOMPARE(m_gateway->name(), QString("Gateway"));
    // The removed port and device are back, at the end of their lists.
    QCOMPARE(linkPortNames(m_gateway), (QStringList{"toMonitor", "extra", "spare"}));
    // "spare" is now last, and it must come back with its old port number, not just its name.
    QCOMPARE(m_gateway->linkPorts().last()->value("portNumber"), portNumber);
    QCOMPARE(deviceNames(m_gateway), (QStringList{"net0", "uart0"}));
    QCOMPARE(m_stack->count(), 0);
    QVERIFY(m_system->node("Gateway"));
}

void TestNodeConfigurationDialog::okIsOneStep()
{
    {
        // The inner block destroys the dialog before the system's stack is used, so undo and redo
        // have to work without it.
        NodeConfigurationDialog dialog(m_gateway, nullptr);
        changeSeveral(dialog);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->text(0), QString("configure node"));
    QVERIFY(!m_stack->isClean());
    QCOMPARE(m_gateway->name(), QString("Hub"));
    // Undoing the single step runs into the same two names that cannot come back as cancelling
    // does.
    QTest::ignoreMessage(QtWarningMsg, "Can`t undo this operation");
    QTest::ignoreMessage(QtWarningMsg, "Can`t undo this operation");
    m_stack->undo();
    QCOMPARE(m_gateway->value("name"), QString("Gateway"));
    QCOMPARE(linkPortNames(m_gateway), (QStringList{"toMonitor", "extra", "spare"}));
    QCOMPARE(deviceNames(m_gateway), (QStringList{"net0", "uart0"}));
    // Redo starts from toMonitor, extra, spare. "fresh" is appended and "spare" goes, which gives
    // the same order as before the undo.
    m_stack->redo();
    QCOMPARE(m_gateway->value("name"), QString("Hub"));
    QCOMPARE(linkPortNames(m_gateway), (QStringList{"toMonitor", "extra", "fresh"}));
    QCOMPARE(m_gateway->linkPort("fresh")->value("portNumber"), QString("6000"));
    QCOMPARE(deviceNames(m_gateway), (QStringList{"net0", "uart1"}));
}

void TestNodeConfigurationDialog::addedAndRemovedAgainIsStillAStep()
{
    NodeConfigurationDialog dialog(m_gateway, nullptr);
    LinkPortsWidget *ports = dialog.linkPortsPage();
    QVERIFY(addThroughMenu(ports, "tcp"));
    // The port just added is the one chosen, so "-" removes it and not one of the old three. The
    // node ends as it began, but the recording holds both edits and is therefore not empty.
    ports->removeButton()->click();
    dialog.accept();
    QCOMPARE(linkPortNames(m_gateway), (QStringList{"toMonitor", "spare", "extra"}));
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->text(0), QString("configure node"));
}

void TestNodeConfigurationDialog::okFollowsValidity()
{
    NodeConfigurationDialog dialog(m_gateway, nullptr);
    PropertyListModel *model = dialog.propertyTree()->propertyModel();
    const QModelIndex name = model->index(propertyRow(model, "name"), 1);
    // Another node of the system is already called "Monitor", and a duplicate name makes the node
    // invalid. "Hub" is free.
    model->setData(name, "Monitor");
    QVERIFY(!dialog.okButton()->isEnabled());
    model->setData(name, "Hub");
    QVERIFY(dialog.okButton()->isEnabled());
    // An invalid link port disables OK until it is removed.
    LinkPortsWidget *ports = dialog.linkPortsPage();
    // A new port starts with an empty name and so is invalid at once.
    QVERIFY(addThroughMenu(ports, "tcp"));
    QVERIFY(!dialog.okButton()->isEnabled());
    ports->removeButton()->click();
    QVERIFY(dialog.okButton()->isEnabled());
    // So does an invalid device, until it is corrected.
    EditDevicesDialog *devices = dialog.devicesPage();
    QVERIFY(addThroughMenu(devices, "TCP"));
    QVERIFY(!dialog.okButton()->isEnabled());
    PropertyListModel *deviceModel = devices->tree()->propertyModel();
    deviceModel->setData(deviceModel->index(propertyRow(deviceModel, "name"), 1), "net1");
    QVERIFY(dialog.okButton()->isEnabled());
    // An invalid node keeps OK disabled whatever its parts.
    model->setData(name, "Monitor");
    // Both parts are reported valid, yet OK stays disabled: it needs the node, the link port and
    // the device all to be valid.
    dialog.setLinkPortIsValid(true);
    dialog.setDeviceIsValid(true);
    QVERIFY(!dialog.okButton()->isEnabled());
}

void TestNodeConfigurationDialog::invalidAtOpeningLeavesOkEnabled()
{
    // Set before the dialog exists, so the dialog gets no change to react to.
    m_gateway->setValue("rxPacketPoolSize", "many");
    QVERIFY(!m_gateway->isValid());
    NodeConfigurationDialog dialog(m_gateway, nullptr);
    QVERIFY(dialog.okButton()->isEnabled());
    // Until the node next changes.
    m_gateway->setValue("kernelPacketPoolSize", "2");
    // The change was to another property, but the node is judged as a whole and still holds
    // "many".
    QVERIFY(!dialog.okButton()->isEnabled());
}

void TestNodeConfigurationDialog::promptRunsTheDialog()
{
    DialogPrompt dialogs;
    PXPrompt::install(&dialogs);
    QString title;
    // This has to be set up first, because configureNode() does not return until the dialog is
    // closed. If no dialog came up, title would stay empty and the comparison below would fail.
    driveNextModal<NodeConfigurationDialog>([&title](NodeConfigurationDialog *dialog) {
        title = dialog->windowTitle();
        typeInto(dialog->propertyTree(), "name", "Hub");
        dialog->okButton()->click();
    });
    dialogs.configureNode(m_gateway);
    // The fixture's prompt goes back before any check that could return early, as dialogs is a
    // local and must not stay installed after this function.
    PXPrompt::install(&m_fixture->prompt);
    QCOMPARE(title, QString("Configure Node: Gateway"));
    QCOMPARE(m_gateway->value("name"), QString("Hub"));
    QCOMPARE(m_stack->count(), 1);
}

QTEST_MAIN(TestNodeConfigurationDialog)
#include "tst_NodeConfigurationDialog.moc"
