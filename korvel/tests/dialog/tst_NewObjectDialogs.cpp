#include "PropertyTestSupport.h"
#include "dialog/DialogPrompt.h"
#include "dialog/NewObjectDialogs.h"
#include "project/KDNodeGroup.h"
#include "project/PXLink.h"
#include "view/Properties/PropertyDelegate.h"
#include "view/Properties/PropertyListModel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

enum Kind { Entity, Node, NodeGroup, Link };

} // namespace

Q_DECLARE_METATYPE(Kind)

// The four dialogs in which the diagrams fill in a new entity, node, node group
// or net link: their looks, Finish following the object's validity, every edit
// kept on the dialog's own stack, and the prompt that runs them.
class TestNewObjectDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looks_data();
    void looks();
    void finishFollowsValidity_data();
    void finishFollowsValidity();
    void validObjectOpensWithFinishEnabled();
    void cancelKeepsTheEdits();
    void promptRunsTheDialogs_data();
    void promptRunsTheDialogs();
    void tooLongNameKeepsFinishOff_data();
    void tooLongNameKeepsFinishOff();
    void refusedLinkPortLeavesTheDialogOpen();

private:
    // A new object of the kind, not yet in the design; owned by the test.
    PXObject *makeObject(Kind kind);
    std::unique_ptr<NewObjectDialog> makeDialog(Kind kind, PXObject *object);
    // Releases and deletes the objects made, as a diagram discards them.
    void discardObjects();

    std::unique_ptr<EditorFixture> m_fixture;
    PXSystem *m_system = nullptr;
    QList<PXObject *> m_made;
};

void TestNewObjectDialogs::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(systemWithGroup()));
    m_system = m_fixture->system;
}

void TestNewObjectDialogs::cleanup()
{
    discardObjects();
    m_fixture.reset();
}

PXObject *TestNewObjectDialogs::makeObject(Kind kind)
{
    PXObject *made = nullptr;
    switch (kind) {
    case Entity: {
        // Placed on a node, as the application diagram makes it.
        auto *entity = new PXEntity(m_system);
        entity->setType("task");
        entity->setValue("node", "Gateway");
        made = entity;
        break;
    }
    case Node: {
        auto *node = new PXNode(m_system);
        node->setType("posix32");
        made = node;
        break;
    }
    case NodeGroup: {
        auto *group = new KDNodeGroup(m_system);
        group->setMetaModelId("dualboard");
        made = group;
        break;
    }
    case Link: {
        auto *link = new PXLink(m_system);
        link->init();
        made = link;
        break;
    }
    }
    m_made << made;
    return made;
}

std::unique_ptr<NewObjectDialog> TestNewObjectDialogs::makeDialog(Kind kind, PXObject *object)
{
    switch (kind) {
    case Entity:
        return std::make_unique<NewEntityDialog>(static_cast<PXEntity *>(object), nullptr);
    case Node:
        return std::make_unique<NewNodeDialog>(static_cast<PXNode *>(object), nullptr);
    case NodeGroup:
        return std::make_unique<NewNodeGroupDialog>(static_cast<KDNodeGroup *>(object), nullptr);
    case Link:
        return std::make_unique<NewLinkDialog>(static_cast<PXLink *>(object), nullptr);
    }
    return nullptr;
}

void TestNewObjectDialogs::discardObjects()
{
    for (PXObject *object : qAsConst(m_made)) {
        if (auto *group = dynamic_cast<KDNodeGroup *>(object)) {
            for (PXNode *member : group->nodes())
                m_system->removeNode(member);
        }
        object->releaseUniqueProperties();
        delete object;
    }
    m_made.clear();
}

void TestNewObjectDialogs::looks_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("okText");
    QTest::newRow("entity") << Entity << "New task" << "Finish";
    QTest::newRow("node") << Node << "New posix32 node" << "Finish";
    QTest::newRow("node group") << NodeGroup << "New dualboard nodeGroup" << "Finish";
    QTest::newRow("net link") << Link << "" << "OK";
}

void TestNewObjectDialogs::looks()
{
    QFETCH(Kind, kind);
    QFETCH(QString, title);
    QFETCH(QString, okText);
    // The new node group's type is that of a group read from the system.
    PXObject *object = kind == NodeGroup ? m_system->nodeGroups().first() : makeObject(kind);
    std::unique_ptr<NewObjectDialog> dialog = makeDialog(kind, object);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->okButton()->text(), okText);
    QCOMPARE(dialog->buttonBox()->button(QDialogButtonBox::Cancel)->text(), QString("Cancel"));
    QCOMPARE(dialog->buttonBox()->orientation(), Qt::Horizontal);
    QLayout *layout = dialog->layout();
    if (kind == Link) {
        auto *label = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
        QVERIFY(label);
        QCOMPARE(label->text(), QString("<b>New NetLink</b>"));
        auto *line = qobject_cast<QFrame *>(layout->itemAt(1)->widget());
        QCOMPARE(line->frameShape(), QFrame::HLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
    }
    QCOMPARE(layout->itemAt(layout->count() - 2)->widget(), dialog->tree());
    QCOMPARE(layout->itemAt(layout->count() - 1)->widget(), dialog->buttonBox());
    QCOMPARE(dialog->tree()->editTriggers(), QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    QVERIFY(qobject_cast<PropertyDelegate *>(dialog->tree()->itemDelegateForColumn(1)));
    QCOMPARE(dialog->tree()->propertyModel()->object(), object);
    QCOMPARE(dialog->tree()->propertyModel()->undoStack(), dialog->undoStack());
}

void TestNewObjectDialogs::finishFollowsValidity_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("invalid");
    QTest::addColumn<QString>("valid");
    QTest::newRow("entity") << Entity << "name" << "Logger" << "Watcher";
    // Memory groups and entities share one set of names.
    QTest::newRow("entity named as a memory group") << Entity << "name" << "B" << "Watcher";
    QTest::newRow("node") << Node << "name" << "Gateway" << "Spare";
    QTest::newRow("node group") << NodeGroup << "name" << "Monitor" << "Board2";
}

void TestNewObjectDialogs::finishFollowsValidity()
{
    QFETCH(Kind, kind);
    QFETCH(QString, property);
    QFETCH(QString, invalid);
    QFETCH(QString, valid);
    PXObject *object = makeObject(kind);
    std::unique_ptr<NewObjectDialog> dialog = makeDialog(kind, object);
    dialog->show();
    QVERIFY(!object->isValid());
    QVERIFY(!dialog->okButton()->isEnabled());

    QVERIFY(typeInto(dialog->tree(), property, valid));
    QVERIFY(dialog->okButton()->isEnabled());
    QVERIFY(typeInto(dialog->tree(), property, invalid));
    QVERIFY(!dialog->okButton()->isEnabled());
    // Unlike the Properties dock, a dialog keeps an edit that leaves the object
    // invalid, on its own stack.
    QTest::keyClick(openEditorOf(dialog->tree()), Qt::Key_Tab);
    QCOMPARE(object->value(property), invalid);
    QVERIFY(!dialog->okButton()->isEnabled());
    QCOMPARE(dialog->undoStack()->count(), 1);
    QCOMPARE(m_system->undoStack()->count(), 0);
    QVERIFY(typeInto(dialog->tree(), property, valid));
    QVERIFY(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(object->value(property), valid);
}

void TestNewObjectDialogs::validObjectOpensWithFinishEnabled()
{
    auto *link = static_cast<PXLink *>(makeObject(Link));
    QVERIFY(!NewLinkDialog(link, nullptr).okButton()->isEnabled());
    link->setValue("endPoint1", "Gateway:spare");
    link->setValue("endPoint2", "Relay:free");
    QVERIFY(link->isValid());
    NewLinkDialog dialog(link, nullptr);
    QVERIFY(dialog.okButton()->isEnabled());
    // The button follows every change of a value, from wherever it comes.
    link->setValue("endPoint2", "Relay:nowhere");
    QVERIFY(!dialog.okButton()->isEnabled());
}

void TestNewObjectDialogs::cancelKeepsTheEdits()
{
    PXObject *node = makeObject(Node);
    NewNodeDialog dialog(static_cast<PXNode *>(node), nullptr);
    dialog.show();
    QVERIFY(typeInto(dialog.tree(), "name", "Spare"));
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(node->value("name"), QString("Spare"));
}

void TestNewObjectDialogs::promptRunsTheDialogs_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("finish");
    QTest::newRow("entity, finished") << Entity << true;
    QTest::newRow("entity, cancelled") << Entity << false;
    QTest::newRow("node, finished") << Node << true;
    QTest::newRow("node group, cancelled") << NodeGroup << false;
    QTest::newRow("net link, finished") << Link << true;
}

void TestNewObjectDialogs::promptRunsTheDialogs()
{
    QFETCH(Kind, kind);
    QFETCH(bool, finish);
    PXObject *object = makeObject(kind);
    if (kind == Link) {
        object->setValue("endPoint1", "Gateway:spare");
        object->setValue("endPoint2", "Relay:free");
    } else {
        object->setValue("name", "Fresh");
    }
    DialogPrompt dialogs;
    PXPrompt::install(&dialogs);
    QString title;
    driveNextModal<NewObjectDialog>([&](NewObjectDialog *dialog) {
        title = dialog->windowTitle();
        if (finish)
            dialog->okButton()->click();
        else
            dialog->reject();
    });
    bool accepted = false;
    switch (kind) {
    case Entity:
        accepted = dialogs.newEntity(static_cast<PXEntity *>(object));
        break;
    case Node:
        accepted = dialogs.newNode(static_cast<PXNode *>(object));
        break;
    case NodeGroup:
        accepted = dialogs.newNodeGroup(static_cast<KDNodeGroup *>(object));
        break;
    case Link:
        accepted = dialogs.newLink(static_cast<PXLink *>(object));
        break;
    }
    PXPrompt::install(&m_fixture->prompt);
    QCOMPARE(accepted, finish);
    QCOMPARE(title.isEmpty(), kind == Link);
}

// A name whose longest file name would not fit keeps Finish off; the dialog
// keeps the name, and says why once the edit is settled.
void TestNewObjectDialogs::tooLongNameKeepsFinishOff_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    // The longest: .<name>.c.korvel-save-XXXXXX beside the template's source,
    // for a node and a node group; .task_<name>.ads.korvel-save-XXXXXX for a task.
    QTest::newRow("node, 255 bytes") << Node << 233 << true;
    QTest::newRow("node, 256 bytes") << Node << 234 << false;
    QTest::newRow("node group, 255 bytes") << NodeGroup << 233 << true;
    QTest::newRow("node group, 256 bytes") << NodeGroup << 234 << false;
    QTest::newRow("entity, 255 bytes") << Entity << 226 << true;
    QTest::newRow("entity, 256 bytes") << Entity << 227 << false;
}

void TestNewObjectDialogs::tooLongNameKeepsFinishOff()
{
    QFETCH(Kind, kind);
    QFETCH(int, length);
    QFETCH(bool, fits);
    PXObject *object = makeObject(kind);
    std::unique_ptr<NewObjectDialog> dialog = makeDialog(kind, object);
    dialog->show();
    const QString name = "N" + QString(length - 1, 'x');
    QVERIFY(typeInto(dialog->tree(), "name", name));
    QCOMPARE(dialog->okButton()->isEnabled(), fits);
    QTest::keyClick(openEditorOf(dialog->tree()), Qt::Key_Tab);
    QCOMPARE(object->value("name"), name);
    QCOMPARE(dialog->okButton()->isEnabled(), fits);
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    if (fits) {
        QTest::qWait(0);
        QCOMPARE(m_fixture->prompt.calls, QStringList());
    } else {
        QTRY_COMPARE(m_fixture->prompt.calls.size(), 1);
        const QString kindName = kind == Entity ? "entity" : kind == Node ? "node" : "node group";
        QVERIFY2(m_fixture->prompt.calls.first().startsWith("warning|Korvel|The " + kindName + " name "),
                 qPrintable(m_fixture->prompt.calls.first()));
    }
    // Closed before it goes, as the diagrams' dialogs are when their event loop ends.
    dialog->reject();
}

// Choosing for an end a link port that another link holds: the refusal's box
// is not run inside the commit of the choice (where the editor would be
// destroyed under the commit) but once it has returned; answered, it leaves the
// dialog open with the refused port and OK off.
void TestNewObjectDialogs::refusedLinkPortLeavesTheDialogOpen()
{
    DialogPrompt boxes;
    PXPrompt::install(&boxes);
    auto *link = static_cast<PXLink *>(makeObject(Link));
    link->setValue("endPoint1", "Gateway:");
    link->setValue("endPoint2", "Relay:free");
    NewLinkDialog dialog(link, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget *editor = openEditor(dialog.tree(), "endPoint1");
    QVERIFY(editor);
    QComboBox *ports = editor->findChildren<QComboBox *>().at(1);
    QCOMPARE(comboItems(ports), (QStringList{"toMonitor", "spare"}));

    bool choosing = false;
    QStringList answered;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            answered << QString(choosing ? "inside|" : "after|") + box->text();
            // The box takes the focus, as a window manager gives it, before Return answers it.
            QApplication::setActiveWindow(box);
            QCoreApplication::processEvents();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answer.start(10);
    choosing = true;
    // The first port chosen with the keyboard: the combo box is activated
    // while it handles the key, as by Return in its popup.
    QTest::keyClick(ports, Qt::Key_Down);
    choosing = false;
    QTRY_COMPARE(answered, QStringList{"after|Link Port Gateway:toMonitor is already in use"});
    PXPrompt::install(&m_fixture->prompt);
    QVERIFY(dialog.isVisible());
    QCOMPARE(link->value("endPoint1"), QString("Gateway:toMonitor"));
    QVERIFY(!dialog.okButton()->isEnabled());
}

QTEST_MAIN(TestNewObjectDialogs)
#include "tst_NewObjectDialogs.moc"
