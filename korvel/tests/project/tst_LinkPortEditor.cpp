/*
 * Checks a two-combo editor that picks a node and one of its link ports, and the property that
 * creates, fills and reads that editor. init() opens a small system, adds a group with two member
 * nodes and builds a fresh editor on it; the tests then drive the editor through its setters or
 * through its child widgets. Choosing a node refills the port combo without a sync(), while
 * activating a port emits one. cleanup() checks that no prompt came up and then drops the fixture.
 */
#include "EditorTestSupport.h"
#include "project/KDNodeGroup.h"
#include "project/editors/LinkPortEditor.h"
#include "project/PXLinkPortProperty.h"
#include "project/PXSystem.h"

#include <QComboBox>
#include <QLayout>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Three top-level nodes (one without link ports); the test adds a node group.
const QByteArray nodes = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <deviceDriver type="TCP" name="net0">
            <linkPort type="tcp" name="toMonitor"/>
            <linkPort type="tcp" name="toBoard"/>
        </deviceDriver>
    </node>
    <node name="Monitor" type="posix32">
        <deviceDriver type="TCP" name="net0"><linkPort type="tcp" name="toGateway"/></deviceDriver>
    </node>
    <node name="Lonely" type="posix32"/>
</system>
)";

} // namespace

class TestLinkPortEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void setNodeAndLinkPort_data();
    void setNodeAndLinkPort();
    void toggleSwitchesBetweenTheCombos();
    void choosingANodeShowsItsPorts();
    void activatingALinkPortSyncs();
    void propertyMakesFillsAndReadsTheEditor_data();
    void propertyMakesFillsAndReadsTheEditor();

private:
    // findChildren() lists children in the order they were added, so index 0 is the node combo and
    // index 1 the port combo. Another combo created before them would shift both accessors;
    // construction() ties each to its place in the layout.
    QComboBox *nodeComboBox() const { return m_editor->findChildren<QComboBox *>().at(0); }
    QComboBox *linkPortComboBox() const { return m_editor->findChildren<QComboBox *>().at(1); }
    QToolButton *toggle() const { return m_editor->findChild<QToolButton *>(); }

    // Holds the system and the parent widget that m_system and m_editor depend on; both pointers
    // are set anew by init() for each test.
    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    LinkPortEditor *m_editor = nullptr;
};

void TestLinkPortEditor::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(nodes));
    m_system = m_fixture->system;
    // The "dualboard" group named G brings the members cpu0 and cpu1, offered as "G:cpu0" and
    // "G:cpu1". It is added before the editor is built, so that the node combo lists them from the
    // start.
    auto *group = new KDNodeGroup(m_system);
    group->setMetaModelId("dualboard");
    group->setValue("name", "G");
    m_system->addNodeGroup(group);
    m_editor = new LinkPortEditor(m_system, &m_fixture->parent);
}

void TestLinkPortEditor::cleanup()
{
    // The prompt recorder belongs to the fixture, so it has to be read before reset() destroys it.
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    m_fixture.reset();
}

void TestLinkPortEditor::construction()
{
    QStringList expected{"Gateway", "Monitor", "Lonely", "G:cpu0", "G:cpu1"};
    QStringList offered = comboItems(nodeComboBox());
    // The group's members come in the order of its member table.
    std::sort(offered.begin() + 3, offered.end());
    QCOMPARE(offered, expected);
    // isHidden() tells whether the widget itself was hidden, so these checks hold even if the
    // parent widget is never shown.
    QVERIFY(nodeComboBox()->isHidden());
    QVERIFY(!linkPortComboBox()->isHidden());
    QCOMPARE(toggle()->text(), QString("<"));
    QCOMPARE(m_editor->focusProxy(), linkPortComboBox());
    auto *layout = m_editor->layout();
    QCOMPARE(layout->itemAt(0)->widget(), nodeComboBox());
    QCOMPARE(layout->itemAt(1)->widget(), toggle());
    QCOMPARE(layout->itemAt(2)->widget(), linkPortComboBox());
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(layout->spacing(), 0);
}

void TestLinkPortEditor::setNodeAndLinkPort_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("nodeName");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("portName");
    QTest::newRow("node and port") << "Gateway" << "toBoard" << "Gateway" << QStringList{"toMonitor", "toBoard"}
                                   << "toBoard";
    QTest::newRow("member of a group") << "G:cpu1" << "toMonitor" << "G:cpu1" << QStringList{"toPeer", "toMonitor"}
                                       << "toMonitor";
    // "toBoard" is a port of Gateway, not of Monitor: the node is still selected and its ports
    // listed, but no port is chosen.
    QTest::newRow("unknown port") << "Monitor" << "toBoard" << "Monitor" << QStringList{"toGateway"} << "";
    QTest::newRow("node without ports") << "Lonely" << "toBoard" << "Lonely" << QStringList() << "";
    QTest::newRow("unknown node") << "Nowhere" << "toBoard" << "" << QStringList() << "";
    // A group member is found only by its qualified name, "G:cpu0"; the bare "cpu0" counts as an
    // unknown node.
    QTest::newRow("member name alone") << "cpu0" << "toPeer" << "" << QStringList() << "";
}

void TestLinkPortEditor::setNodeAndLinkPort()
{
    QFETCH(QString, node);
    QFETCH(QString, port);
    QFETCH(QString, nodeName);
    QFETCH(QStringList, ports);
    QFETCH(QString, portName);
    // Starts from a valid selection, so that rows with an unknown node or port prove the old node,
    // port list and port are dropped rather than left standing.
    m_editor->setNode("Gateway");
    m_editor->setLinkPort("toMonitor");
    m_editor->setNode(node);
    m_editor->setLinkPort(port);
    QCOMPARE(m_editor->nodeName(), nodeName);
    QCOMPARE(comboItems(linkPortComboBox()), ports);
    QCOMPARE(m_editor->linkPortName(), portName);
}

void TestLinkPortEditor::toggleSwitchesBetweenTheCombos()
{
    QSignalSpy synced(m_editor, &LinkPortEditor::sync);
    toggle()->click();
    QVERIFY(!nodeComboBox()->isHidden());
    QVERIFY(linkPortComboBox()->isHidden());
    QCOMPARE(toggle()->text(), QString(">"));
    toggle()->click();
    QVERIFY(nodeComboBox()->isHidden());
    QVERIFY(!linkPortComboBox()->isHidden());
    QCOMPARE(toggle()->text(), QString("<"));
    toggle()->click();
    QVERIFY(!nodeComboBox()->isHidden());
    QCOMPARE(toggle()->text(), QString(">"));
    QCOMPARE(synced.size(), 0);
}

void TestLinkPortEditor::choosingANodeShowsItsPorts()
{
    m_editor->setNode("Gateway");
    QSignalSpy synced(m_editor, &LinkPortEditor::sync);
    toggle()->click();
    const int member = nodeComboBox()->findText("G:cpu0");
    nodeComboBox()->setCurrentIndex(member);
    // setCurrentIndex() does not emit activated(), which QComboBox reserves for a choice by the
    // user, so the test emits it itself.
    emit nodeComboBox()->activated(member);
    QVERIFY(nodeComboBox()->isHidden());
    QVERIFY(!linkPortComboBox()->isHidden());
    QCOMPARE(toggle()->text(), QString("<"));
    QCOMPARE(comboItems(linkPortComboBox()), (QStringList{"toGateway", "toPeer"}));
    QCOMPARE(m_editor->nodeName(), QString("G:cpu0"));
    QCOMPARE(synced.size(), 0);
}

void TestLinkPortEditor::activatingALinkPortSyncs()
{
    m_editor->setNode("Gateway");
    QSignalSpy synced(m_editor, &LinkPortEditor::sync);
    // Index 1 is "toBoard", the second port in Gateway's list.
    linkPortComboBox()->setCurrentIndex(1);
    emit linkPortComboBox()->activated(1);
    QCOMPARE(synced.size(), 1);
    QCOMPARE(m_editor->linkPortName(), QString("toBoard"));
}

void TestLinkPortEditor::propertyMakesFillsAndReadsTheEditor_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("edited");
    QTest::newRow("top-level node") << "Monitor:toGateway" << "Monitor:toGateway";
    // The value has two colons: "G:cpu1" is the node and "toMonitor" the port, so the port is what
    // follows the last colon.
    QTest::newRow("member of a group") << "G:cpu1:toMonitor" << "G:cpu1:toMonitor";
    QTest::newRow("node without ports") << "Lonely:gone" << "Lonely:";
    // Neither part can be selected, so both read back empty and only the separator remains.
    QTest::newRow("unknown node") << "Nowhere:toPeer" << ":";
}

void TestLinkPortEditor::propertyMakesFillsAndReadsTheEditor()
{
    QFETCH(QString, value);
    QFETCH(QString, edited);
    PXLinkPortProperty property(m_system, m_system);
    property.setValue(value);
    SyncCounter counter;
    auto *editor = qobject_cast<LinkPortEditor *>(property.createEditor(&m_fixture->parent, &counter, SLOT(sync())));
    QVERIFY(editor);
    QCOMPARE(editor->parent(), &m_fixture->parent);
    property.setEditorData(editor);
    QCOMPARE(property.editorValue(editor), edited);
    // Emitted by hand to show that createEditor() connected the editor's sync() to the receiver
    // and slot it was given.
    emit editor->sync();
    QCOMPARE(counter.count, 1);
}

QTEST_MAIN(TestLinkPortEditor)
#include "tst_LinkPortEditor.moc"
