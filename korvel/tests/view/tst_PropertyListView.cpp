/*
 * Drives the Properties dock of a real main window with keys, clicks and combo box signals, and
 * checks the objects, the header and the undo stack behind it. A test selects an object in the
 * window, opens an editor in the tree and types or chooses, which changes the object at once. The
 * edit is settled when the focus leaves the editor, when commitPendingEdit() or the dock's undo()
 * is called, or when the window goes; it then becomes an undo step or, if the check refuses it, is
 * taken back. Because of that last case the window has to be destroyed before the fixture that
 * holds the system.
 */
#include "workbench/ElidedLabel.h"
#include "workbench/MainWindow.h"
#include "workbench/MainWindowFilePage.h"
#include "PropertyTestSupport.h"
#include "workbench/TabDockWidget.h"
#include "WorkbenchRecorder.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/FlowTextEdit.h"
#include "project/PXBody.h"
#include "project/PXGroup.h"
#include "project/PXLink.h"
#include "project/PXProject.h"
#include "project/editors/EntryPointEditor.h"
#include "project/editors/GroupMembershipEditor.h"
#include "project/editors/LinkPortEditor.h"
#include "view/Properties/PropertyDelegate.h"
#include "view/Properties/PropertyListModel.h"
#include "view/Properties/PropertyListView.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

// The Properties dock in a main window, over a system opened beside it: what it
// shows, the edits typed into it and their undo steps, the validity check that
// only the dock makes, and the property editors at work in it.
class TestPropertyListView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void showingObjects();
    void activation();
    void typedEditIsOneUndoStep();
    void invalidEditIsRevertedInTheDock();
    void valueTypedOverItselfChangesNothing_data();
    void valueTypedOverItselfChangesNothing();
    void refusedLinkPortIsToldAfterTheCommit();
    void clickingANameEditsItsValue();
    void undoAndRedo();
    void editorCombos_data();
    void editorCombos();
    void linkPortToggle();
    void newEntryPointMakesFileBodyAndPage();
    void newMemoryGroupIsAnUndoableChange();
    void choiceThenNewMemoryGroup();
    void objectThatGoesAwayEmptiesTheDock();
    void longNamesSizeNoWindow_data();
    void longNamesSizeNoWindow();
    void aWindowClosedDuringAnInvalidEditTakesItBack();
    void aPageTakingTheFocusBackWhileAListClosesShowsNothing();

private:
    // Finds a tool button inside the editor by its exact text, such as "+" or "<"; null when the
    // editor has none.
    QToolButton *button(QWidget *editor, const QString &text) const;

    // Declared before the window, because members are destroyed in reverse order and the window
    // needs the system until it is gone.
    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
    // This pointer and the three after it lead into the window or the fixture and are set anew by
    // init().
    PropertyListView *m_view = nullptr;
    PropertyTreeView *m_tree = nullptr;
    PXSystem *m_system = nullptr;
    QUndoStack *m_stack = nullptr;
};

void TestPropertyListView::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(twoNodeSystem()));
    m_system = m_fixture->system;
    m_stack = m_system->undoStack();
    m_window = std::make_unique<MainWindow>();
    // Source files open on the program's own source page.
    for (const QString &suffix : MainWindow::sourceSuffixes())
        m_window->setPageFactory(suffix, FlowChart::create);
    m_view = PropertyListView::install(m_window.get());
    m_tree = m_view->tree();
    m_window->show();
    m_window->showDock(m_window->dock(MainWindow::PropertiesDock));
    // Edits settle when the focus moves, and focus events need an active window, so no test starts
    // before the window is active.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestPropertyListView::cleanup()
{
    // An edit still open is taken back while the window is destroyed, which writes to an object of
    // the system. Resetting the fixture first would leave that write without its object.
    m_window.reset();
    m_fixture.reset();
}

QToolButton *TestPropertyListView::button(QWidget *editor, const QString &text) const
{
    for (QToolButton *candidate : editor->findChildren<QToolButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void TestPropertyListView::layout()
{
    QCOMPARE(m_window->dock(MainWindow::PropertiesDock)->widget(), m_view);
    QLayout *layout = m_view->layout();
    QCOMPARE(layout->spacing(), 0);
    // With no spacing and no margins the header and the tree fill the dock from edge to edge; the
    // header brings its own margins.
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(layout->itemAt(0)->widget(), m_view->header());
    QCOMPARE(layout->itemAt(1)->widget(), m_tree);
    QVERIFY(m_view->header()->autoFillBackground());
    QCOMPARE(m_view->header()->contentsMargins(), QMargins(5, 2, 5, 2));
    QCOMPARE(m_tree->frameShape(), QFrame::Box);
    QCOMPARE(m_tree->frameShadow(), QFrame::Plain);
    // A plain box is drawn in the palette's WindowText colour, which the tree sets to the active
    // Dark colour for an inactive window.
    QCOMPARE(m_tree->palette().color(QPalette::Inactive, QPalette::WindowText),
             m_tree->palette().color(QPalette::Active, QPalette::Dark));
    // Focus given to the view lands in the tree, which is where the editors open.
    QCOMPARE(m_view->focusProxy(), m_tree);
    // CurrentChanged makes moving to a cell enough to open its editor. The two other triggers
    // reopen it in a cell that is already the current one.
    QCOMPARE(m_tree->editTriggers(), QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                                         | QAbstractItemView::SelectedClicked);
    QVERIFY(qobject_cast<PropertyDelegate *>(m_tree->itemDelegateForColumn(1)));
    // Names are not edited, so their column keeps the tree's own delegate.
    QVERIFY(!m_tree->itemDelegateForColumn(0));
}

void TestPropertyListView::showingObjects()
{
    // Before the first selection the tree has no model at all, not an empty one; selecting nothing
    // brings back the same state at the end of the test.
    QVERIFY(!m_tree->model());
    QVERIFY(m_view->header()->isHidden());
    PXNode *gateway = m_system->node("Gateway");
    m_window->selectObject(gateway);
    QCOMPARE(m_view->object(), gateway);
    // The selection made in the window has to reach both the view and the model that it builds for
    // the tree.
    QCOMPARE(m_tree->propertyModel()->object(), gateway);
    QCOMPARE(m_view->header()->text(), QString("<b>Gateway</b> posix32 node"));
    QVERIFY(m_view->header()->isVisible());
    // Names are shown whole, beside the values; a flat list shows no branches.
    QCOMPARE(cutTexts(m_tree, {0}).join(", "), QString());
    QVERIFY(!m_tree->rootIsDecorated());
    // The system tells nothing about itself: no header.
    m_window->selectObject(m_system);
    QCOMPARE(m_tree->propertyModel()->object(), m_system);
    QVERIFY(m_view->header()->isHidden());
    m_window->selectObject(m_system->entity("Logger"));
    QCOMPARE(m_view->header()->text(), QString("<b>Logger</b> task"));
    QVERIFY(propertyRow(m_tree->model(), "memoryGroup") >= 0);
    QCOMPARE(cutTexts(m_tree, {0}).join(", "), QString());
    m_window->selectObject(nullptr);
    QVERIFY(!m_tree->model());
    QVERIFY(!m_view->object());
    QVERIFY(m_view->header()->isHidden());
}

void TestPropertyListView::activation()
{
    // Every action is switched on first, so the ones found off below were switched off when the
    // dock became the active view, and Undo and Redo were left on by it.
    for (int which = 0; which < MainWindow::ActionCount; ++which)
        m_window->action(MainWindow::Action(which))->setEnabled(true);
    m_window->selectObject(m_system->node("Gateway"));
    // Focus in the tree is what makes the dock the window's active view.
    m_tree->setFocus();
    QCOMPARE(m_window->activeView(), m_view);
    for (MainWindow::Action off : {MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::Save,
                                   MainWindow::Delete, MainWindow::SelectAll})
        QVERIFY(!m_window->action(off)->isEnabled());
    QVERIFY(m_window->action(MainWindow::Undo)->isEnabled());
    QVERIFY(m_window->action(MainWindow::Redo)->isEnabled());
}

void TestPropertyListView::typedEditIsOneUndoStep()
{
    PXNode *gateway = m_system->node("Gateway");
    m_window->selectObject(gateway);
    // typeInto() leaves the editor open, so the name is already in the node while the stack is
    // still empty.
    QVERIFY(typeInto(m_tree, "name", "North"));
    QCOMPARE(gateway->value("name"), QString("North"));
    QCOMPARE(m_stack->count(), 0);
    // The header follows the name as it is typed.
    QCOMPARE(m_view->header()->text(), QString("<b>North</b> posix32 node"));
    // Tab leaves the editor, which settles the edit.
    QTest::keyClick(openEditorOf(m_tree), Qt::Key_Tab);
    QCOMPARE(m_stack->count(), 1);
    QVERIFY(!m_tree->propertyModel()->hasPendingEdit());
    // Called on the stack and not through the dock: the header has to follow a change that no
    // editor made.
    m_stack->undo();
    QCOMPARE(gateway->value("name"), QString("Gateway"));
    QCOMPARE(m_view->header()->text(), QString("<b>Gateway</b> posix32 node"));
}

void TestPropertyListView::invalidEditIsRevertedInTheDock()
{
    PXNode *gateway = m_system->node("Gateway");
    m_window->selectObject(gateway);
    // Monitor is the name of the other node. It goes into the node as it is typed, since the check
    // waits until the edit is settled.
    QVERIFY(typeInto(m_tree, "name", "Monitor"));
    QCOMPARE(gateway->value("name"), QString("Monitor"));
    // Closes the editor and settles the edit with the check: the name is taken, so the node goes
    // back to Gateway and no step is left behind.
    m_view->commitPendingEdit();
    QVERIFY(!openEditorOf(m_tree));
    QCOMPARE(gateway->value("name"), QString("Gateway"));
    QCOMPARE(m_stack->count(), 0);
}

void TestPropertyListView::valueTypedOverItselfChangesNothing_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("typed");
    // What the property holds before the typing and has to hold after it.
    QTest::addColumn<QString>("value");
    QTest::newRow("name") << "name" << "Gateway" << "Gateway";
    // The path editor turns backslashes into slashes: the field ends where it began.
    QTest::newRow("path the field filters") << "compiler" << "\\usr\\bin\\gcc" << "/usr/bin/gcc";
}

// Typing a value over itself passes through other values, but the edit ends
// where it began: nothing is modified and no undo step is pushed.
void TestPropertyListView::valueTypedOverItselfChangesNothing()
{
    QFETCH(QString, property);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    PXNode *gateway = m_system->node("Gateway");
    // Checks the premise: the property starts at the very value that the typing is to end at.
    QCOMPARE(gateway->value(property), value);
    m_window->selectObject(gateway);
    QVERIFY(typeInto(m_tree, property, typed));
    QTest::keyClick(openEditorOf(m_tree), Qt::Key_Tab);
    QVERIFY(!m_tree->propertyModel()->hasPendingEdit());
    QCOMPARE(gateway->value(property), value);
    QCOMPARE(m_stack->count(), 0);
    QVERIFY(m_stack->isClean());
    // Looked at beside the stack, because the values passed through while typing did reach the
    // node and could have left the system marked as modified.
    QVERIFY(!m_system->isModified());
    QCOMPARE(m_fixture->prompt.calls, QStringList());
}

// A link port that another link holds is refused when the editor closes; the
// box that says so comes once the settling has returned, and the edit is taken
// back.
void TestPropertyListView::refusedLinkPortIsToldAfterTheCommit()
{
    auto *second = new PXLink(m_system);
    second->init();
    // Neither port is in use, so the link is valid as it is added. The edit below then moves its
    // second end to a port that is taken.
    second->setValue("endPoint1", "Relay:free");
    second->setValue("endPoint2", "Gateway:spare");
    second->setValue("type", "bidirectional");
    QVERIFY(second->isValid());
    m_system->addLink(second);
    m_window->selectObject(second);
    auto *editor = qobject_cast<LinkPortEditor *>(openEditor(m_tree, "endPoint2"));
    QVERIFY(editor);
    // The second combo box of the editor lists the ports, the first one the nodes.
    QComboBox *ports = editor->findChildren<QComboBox *>().at(1);
    // The list offers toMonitor although a link holds it: the refusal comes with the settling, not
    // with the choice.
    QCOMPARE(comboItems(ports), (QStringList{"toMonitor", "spare"}));
    // Return on the chosen entry, as in the combo's popup.
    ports->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which stands for a choice by the user, so the
    // test emits it.
    emit ports->activated(0);
    QCOMPARE(second->value("endPoint2"), QString("Gateway:toMonitor"));
    QTest::keyClick(openEditorOf(m_tree), Qt::Key_Tab);
    // The edit has been settled by now and its value is back, but the box has not been shown yet.
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    QCOMPARE(second->value("endPoint2"), QString("Gateway:spare"));
    QCOMPARE(m_stack->count(), 0);
    // QTRY_COMPARE runs the event loop until the box has come; a plain comparison would still find
    // no call.
    QTRY_COMPARE(m_fixture->prompt.calls, QStringList{"critical|Error|Link Port Gateway:toMonitor is already in use"});
}

void TestPropertyListView::clickingANameEditsItsValue()
{
    m_window->selectObject(m_system->node("Gateway"));
    const int row = propertyRow(m_tree->model(), "rxPacketPoolSize");
    const QRect name = m_tree->visualRect(m_tree->model()->index(row, 0));
    // The click lands in column 0, whose buddy is the value, so the editor has to open in column 1
    // of the same row.
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
    QCOMPARE(openEditorOf(m_tree), m_tree->indexWidget(m_tree->model()->index(row, 1)));
    // A name cannot be selected, so after the click the selection is empty or lies in the value
    // column.
    QVERIFY(m_tree->selectionModel()->selectedIndexes().isEmpty()
            || m_tree->selectionModel()->selectedIndexes().first().column() == 1);
}

void TestPropertyListView::undoAndRedo()
{
    // Nothing shown: nothing to undo.
    m_stack->push(new QUndoCommand(QStringLiteral("other")));
    // The dock undoes on the stack of the object it shows. With none shown, the command pushed
    // above stays done and the index stays 1.
    m_view->undo();
    QCOMPARE(m_stack->index(), 1);
    PXNode *gateway = m_system->node("Gateway");
    m_window->selectObject(gateway);
    QVERIFY(typeInto(m_tree, "name", "North"));
    // Undo settles the open edit first, then undoes it.
    m_view->undo();
    QCOMPARE(gateway->value("name"), QString("Gateway"));
    // Settling pushed the edit as the second command and the undo took back that one alone: the
    // index went from 1 to 2 and back to 1.
    QCOMPARE(m_stack->index(), 1);
    m_view->redo();
    QCOMPARE(gateway->value("name"), QString("North"));
}

void TestPropertyListView::editorCombos_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("items");
    // The text that the combo box shows when the editor opens, before anything is chosen.
    QTest::addColumn<QString>("current");
    QTest::newRow("entry point") << "Logger" << "entrypoint" << QStringList{"DispatcherBody", "LoggerBody"}
                                 << "LoggerBody";
    QTest::newRow("task in a group") << "Dispatcher" << "memoryGroup" << QStringList{"Isolated", "A", "B"} << "A";
    // An entity in no group shows a word in the place of a group's name: Isolated for a task,
    // Shared for a hub. That word is also the first entry, which leads back out of a group.
    QTest::newRow("task alone") << "Logger" << "memoryGroup" << QStringList{"Isolated", "A", "B"} << "Isolated";
    QTest::newRow("hub") << "Commands" << "memoryGroup" << QStringList{"Shared", "A", "B"} << "Shared";
}

void TestPropertyListView::editorCombos()
{
    QFETCH(QString, entity);
    QFETCH(QString, property);
    QFETCH(QStringList, items);
    QFETCH(QString, current);
    m_window->selectObject(m_system->entity(entity));
    QWidget *editor = openEditor(m_tree, property);
    QVERIFY(editor);
    auto *comboBox = editor->findChild<QComboBox *>();
    QStringList shown = comboItems(comboBox);
    if (property == "entrypoint")
        shown.sort(); // the bodies come in the body table's order
    // Memory groups are compared in the order shown, so the entry for no group has to stay first.
    QCOMPARE(shown, items);
    QCOMPARE(comboBox->currentText(), current);
}

void TestPropertyListView::linkPortToggle()
{
    PXLink *link = m_system->links().first();
    m_window->selectObject(link);
    auto *editor = qobject_cast<LinkPortEditor *>(openEditor(m_tree, "endPoint2"));
    QVERIFY(editor);
    const QList<QComboBox *> combos = editor->findChildren<QComboBox *>();
    QComboBox *nodes = combos.at(0);
    QComboBox *ports = combos.at(1);
    // The editor opens with the ports of the present node, here the one port of Monitor, and keeps
    // the nodes hidden until the toggle is clicked.
    QVERIFY(nodes->isHidden());
    QVERIFY(!ports->isHidden());
    QCOMPARE(comboItems(ports), QStringList{"toGateway"});
    QToolButton *toggle = button(editor, "<");
    QVERIFY(toggle);
    toggle->click();
    QVERIFY(!nodes->isHidden());
    QVERIFY(ports->isHidden());
    QCOMPARE(toggle->text(), QString(">"));
    QCOMPARE(comboItems(nodes), (QStringList{"Gateway", "Monitor", "Relay"}));
    // The focus went to the node combo box: the edit goes on.
    QCOMPARE(QApplication::focusWidget(), nodes);
    // Focus that moves between the parts of one editor must not count as leaving it, or the toggle
    // would settle the edit and close the editor under the user.
    QCOMPARE(openEditorOf(m_tree), editor);
    // Choosing a node goes back to the ports, now those of that node.
    nodes->setCurrentIndex(2);
    // Entry 2 is Relay. The signal is emitted by hand, since setting the index does not send it.
    emit nodes->activated(2);
    QVERIFY(nodes->isHidden());
    QVERIFY(!ports->isHidden());
    QCOMPARE(toggle->text(), QString("<"));
    QCOMPARE(comboItems(ports), QStringList{"free"});
    QCOMPARE(openEditorOf(m_tree), editor);
    // Choosing a node only changes which ports are offered next; the undo stack has no step so
    // far.
    QCOMPARE(m_stack->count(), 0);
    // Choosing a port commits the end.
    ports->setCurrentIndex(0);
    emit ports->activated(0);
    QCOMPARE(link->value("endPoint2"), QString("Relay:free"));
    m_view->commitPendingEdit();
    QCOMPARE(m_stack->count(), 1);
    // The link has to lead to the node that its end now names, not just hold the new text.
    QCOMPARE(link->targetNode(), m_system->node("Relay"));
    m_stack->undo();
    QCOMPARE(link->value("endPoint2"), QString("Monitor:toGateway"));
}

void TestPropertyListView::newEntryPointMakesFileBodyAndPage()
{
    const QString file = m_fixture->project.path("Source/Gateway/Watcher.c");
    // The answer that the recorder gives in place of the dialog: the name, the file, its first
    // text and the language.
    m_fixture->prompt.entryPointAnswer = PXNewEntryPoint{"Watcher", file, "/* Watcher */\n", "C"};
    PXEntity *logger = m_system->entity("Logger");
    m_window->selectObject(logger);
    QWidget *editor = openEditor(m_tree, "entrypoint");
    QVERIFY(editor);
    // The click runs the dialog and all that follows from it before it returns, so the results can
    // be checked without waiting.
    button(editor, "+")->click();

    QCOMPARE(m_fixture->prompt.calls, QStringList{"newEntryPoint|New Entrypoint"});
    QCOMPARE(logger->value("entrypoint"), QString("Watcher"));
    QVERIFY(QFile::exists(file));
    PXBody *body = m_system->body("Watcher");
    QVERIFY(body);
    QCOMPARE(body->type(), QString("entrypoint"));
    // The body keeps the path relative to the project's folder, though the answer gave the path
    // that project.path() made of it.
    QCOMPARE(body->sourceFiles().first(), QString("Source/Gateway/Watcher.c"));
    // The C language template added its own file, which opened too.
    QCOMPARE(body->sourceFiles().size(), 2);
    // Pages are looked up by canonical path, so a link on the way to the project's folder does not
    // hide the page.
    auto *page = qobject_cast<FlowChart *>(m_window->filePage(QFileInfo(file).canonicalFilePath()));
    QVERIFY(page);
    QCOMPARE(page->codeEditor()->toPlainText(), QString("/* Watcher */\n"));
    const QString templateFile = m_fixture->project.path(body->sourceFiles().last());
    QVERIFY(m_window->filePage(QFileInfo(templateFile).canonicalFilePath()));

    // The new page took the focus, which settled the edit.
    QVERIFY(!openEditorOf(m_tree));
    // The new file, the body and the pages add no steps of their own: the single step is the
    // change of the property.
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->text(0), QString("change property"));
}

void TestPropertyListView::newMemoryGroupIsAnUndoableChange()
{
    m_fixture->prompt.groupAnswer = "C";
    PXEntity *logger = m_system->entity("Logger");
    m_window->selectObject(logger);
    QWidget *editor = openEditor(m_tree, "memoryGroup");
    button(editor, "+")->click();
    // The click has already made the group and moved Logger into it, before the edit is settled.
    QCOMPARE(memberNames(m_system->memoryGroup("C")), QStringList{"Logger"});
    QCOMPARE(qobject_cast<GroupMembershipEditor *>(editor)->value(), QString("C"));
    m_view->commitPendingEdit();
    // Making the group and moving Logger into it are one step, so the single undo below removes
    // the group and returns Logger to Isolated.
    QCOMPARE(m_stack->count(), 1);
    QCOMPARE(m_stack->text(0), QString("new memory group"));
    QVERIFY(m_system->isModified());
    // Closing the project asks to save it.
    QVERIFY(!m_system->project()->maybeSave());
    QCOMPARE(m_fixture->prompt.calls.last(),
             QString("question|Korvel|The system has been modified.\nDo you want to save your changes?"));
    m_stack->undo();
    QVERIFY(!m_system->memoryGroup("C"));
    QCOMPARE(logger->value("memoryGroup"), QString("Isolated"));
    m_stack->redo();
    // Redo has to bring the group back together with its member, not as an empty group.
    QCOMPARE(memberNames(m_system->memoryGroup("C")), QStringList{"Logger"});
}

void TestPropertyListView::choiceThenNewMemoryGroup()
{
    m_fixture->prompt.groupAnswer = "C";
    PXEntity *logger = m_system->entity("Logger");
    m_window->selectObject(logger);
    QWidget *editor = openEditor(m_tree, "memoryGroup");
    auto *comboBox = editor->findChild<QComboBox *>();
    // Entry 1 is A, after Isolated.
    comboBox->setCurrentIndex(1);
    emit comboBox->activated(1);
    QCOMPARE(logger->value("memoryGroup"), QString("A"));
    // The choice of A is still pending when the group is made, so the new group has to take Logger
    // out of A and not out of Isolated.
    button(editor, "+")->click();
    m_view->commitPendingEdit();
    QCOMPARE(logger->value("memoryGroup"), QString("C"));
    QCOMPARE(memberNames(m_system->memoryGroup("C")), QStringList{"Logger"});
    QCOMPARE(memberNames(m_system->memoryGroup("A")), QStringList{"Dispatcher"});
    // Two undos lead back past the new group and past the choice of A. Group A then has to hold
    // Dispatcher alone, as it did at the start.
    m_stack->undo();
    m_stack->undo();
    QCOMPARE(logger->value("memoryGroup"), QString("Isolated"));
    QVERIFY(!m_system->memoryGroup("C"));
    QCOMPARE(memberNames(m_system->memoryGroup("A")), QStringList{"Dispatcher"});
}

void TestPropertyListView::objectThatGoesAwayEmptiesTheDock()
{
    // The node is not added to the system, so the test owns it and deletes it itself.
    auto *node = new PXNode(m_system);
    node->setType("posix32");
    m_window->selectObject(node);
    QVERIFY(m_tree->model());
    node->releaseUniqueProperties();
    // Nothing is deselected beforehand: the dock has to notice by itself that its object goes, and
    // drop the model, the object and the header with it.
    delete node;
    QVERIFY(!m_tree->model());
    QVERIFY(!m_view->object());
    QVERIFY(m_view->header()->isHidden());
}

void TestPropertyListView::longNamesSizeNoWindow_data()
{
    QTest::addColumn<int>("length");
    // Whether the name passes the check and is still there after the edit is settled.
    QTest::addColumn<bool>("taken");
    // A node's name may have 233 bytes: its longest file name would have 255.
    QTest::newRow("refused") << 250 << false;
    QTest::newRow("taken") << 233 << true;
}

// A long name, typed into the dock whether it is refused or taken, widens
// neither the window nor the dock: the header elides it, whole in its tool
// tip. A page named after it elides its tab, and the other tabs stay whole.
void TestPropertyListView::longNamesSizeNoWindow()
{
    QFETCH(int, length);
    QFETCH(bool, taken);
    // An N and length - 1 times x, one byte each, so the length is also the count of bytes: 233
    // lies exactly at the limit and 250 beyond it.
    const QString name = "N" + QString(length - 1, 'x');
    m_window->resize(1280, 800);
    // The window system may apply the new size later, so the width that all later comparisons rest
    // on is waited for.
    QTRY_COMPARE(m_window->width(), 1280);
    PXNode *gateway = m_system->node("Gateway");
    m_window->selectObject(gateway);
    TabDockWidget *dock = m_window->dock(MainWindow::PropertiesDock);

    QVERIFY(typeInto(m_tree, "name", name));
    // A layout reacts to a longer text through posted events. Without handling them first, the
    // width below would be measured before anything could have widened the window.
    QCoreApplication::processEvents();
    ElidedLabel *header = m_view->header();
    const QString whole = "<b>" + name + "</b> posix32 node";
    QCOMPARE(header->fullText(), whole);
    QCOMPARE(header->toolTip(), whole);
    // text() is what the label shows at its present width, fullText() what it was given.
    QVERIFY(!header->text().contains(name));
    QVERIFY(header->text().contains(QChar(0x2026)));
    // The cut has to fall inside the name, so that the words after it stay readable. The message
    // gives the text and the width for a failure that depends on the font.
    QVERIFY2(header->text().contains("posix32 node"), qPrintable(header->text() + QString::number(header->width())));
    QCOMPARE(m_window->width(), 1280);
    // Slid in, the dock takes the width it asks for.
    QVERIFY(dock->sizeHint().width() < 1280 / 2);
    QTest::keyClick(openEditorOf(m_tree), Qt::Key_Tab);
    QTRY_COMPARE(gateway->value("name"), taken ? name : QString("Gateway"));
    QCoreApplication::processEvents();
    QCOMPARE(m_window->width(), 1280);
    // A refused name leaves the header at Gateway, which fits whole, so both texts are equal; a
    // name that was taken stays elided.
    QCOMPARE(header->text() == header->fullText(), !taken);

    m_fixture->project.writeFile("short.c", "int a;\n");
    // With the suffix the file name has 252 or 235 bytes, which is within 255 in both rows.
    m_fixture->project.writeFile(name + ".c", "int b;\n");
    QVERIFY(m_window->openFile(m_fixture->project.path("short.c")));
    QVERIFY(m_window->openFile(m_fixture->project.path(name + ".c")));
    QCoreApplication::processEvents();
    QTabWidget *tabs = m_window->pageTabs();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("short.c"));
    // A tab shown whole has no tool tip; the elided one carries the full file name in its own.
    QCOMPARE(tabs->tabToolTip(0), QString());
    // Wider than its text, so the long neighbour has not squeezed this tab.
    QVERIFY(tabs->tabBar()->tabRect(0).width() > tabs->tabBar()->fontMetrics().horizontalAdvance("short.c"));
    QVERIFY(tabs->tabText(1).contains(QChar(0x2026)));
    // The name is cut before its end, which keeps the suffix in sight.
    QVERIFY(tabs->tabText(1).endsWith(".c"));
    QCOMPARE(tabs->tabToolTip(1), name + ".c");
    QVERIFY(tabs->tabBar()->tabRect(1).width() < 1280 / 2);
    QCOMPARE(m_window->width(), 1280);
}

// The edit still open is taken back as the dock goes, after its header.
void TestPropertyListView::aWindowClosedDuringAnInvalidEditTakesItBack()
{
    PXNode *gateway = m_system->node("Gateway");
    m_window->selectObject(gateway);
    QVERIFY(typeInto(m_tree, "name", "Monitor"));
    QCOMPARE(gateway->value("name"), QString("Monitor"));
    // The editor is still open here, so destroying the window is what settles the edit. The
    // fixture lives on, which lets the node be read afterwards, and cleanup() then finds an empty
    // pointer to reset.
    m_window.reset();
    QCOMPARE(gateway->value("name"), QString("Gateway"));
    QCOMPARE(m_stack->count(), 0);
}

// One test body follows the macro. Its slot is declared in the class above, so it is run like the
// others.
QTEST_MAIN(TestPropertyListView)
#include "tst_PropertyListView.moc"

// A page that takes the focus shows nothing in the dock, which settles the open
// edit; closing a choice's list gives the focus back to that page, which shows
// nothing anew from inside that settling. The dock is empty afterwards, the
// edit settled.
void TestPropertyListView::aPageTakingTheFocusBackWhileAListClosesShowsNothing()
{
    QTemporaryDir dir;
    QFile notes(dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    // Opened before the object is selected, so that the page is there to take the focus while the
    // dock has an editor open.
    auto *page = qobject_cast<MainWindowFilePage *>(m_window->openFile(notes.fileName()));
    QVERIFY(page && page->editor());
    m_window->selectObject(m_system->entity("Logger"));
    QWidget *editor = openEditor(m_tree, "memoryGroup");
    QVERIFY(editor);
    auto *choice = editor->findChild<QComboBox *>();
    choice->showPopup();
    // Checks the premise: without an open list the focus would not come back to the page while the
    // edit is being settled.
    QVERIFY(QApplication::activePopupWidget());
    // As a click into the page does while the list is open.
    page->editor()->setFocus(Qt::MouseFocusReason);
    // Checked with no wait after setFocus(): the settling, the closing of the list and the
    // emptying of the dock have all happened within that one call.
    QVERIFY(!m_tree->model());
    QVERIFY(!m_view->object());
    QVERIFY(!QApplication::activePopupWidget());
    // Nothing was chosen in the list, so the settled edit leaves no step.
    QCOMPARE(m_stack->count(), 0);
}
