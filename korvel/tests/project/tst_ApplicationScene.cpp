/*
 * Drives the application diagram as a user would: inserting entities, drawing interactions, using
 * the context menu, deleting, selecting and reading back stored positions. A test opens a system
 * in a fresh fixture, prepares the answers its prompts will give, acts on the scene and compares
 * the recorded calls, the entities and the links. Two histories stay apart: insertion and deletion
 * go on the system's undo stack, while a drawn interaction is an edit in the source editor. Its
 * arrow appears when the changed text is parsed, so tests pass that text back before they look for
 * the link.
 */
#include "ApplicationFixture.h"
#include "DiagramTestSupport.h"
#include "editor/SourceAnalysis.h"
#include "project/PXNode.h"
#include "project/scenes/TopologyNode.h"
#include "project/PXSystemMetamodel.h"

#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

namespace {

const QString dispatcherText = "void Dispatcher_main(void)\n{\n    for (;;) {\n    }\n}\n";
// One call in each direction, so that a parse yields two links: a put into Commands and a get from
// Replies.
const QString dispatcherCalling = "void Dispatcher_main(void)\n{\n    L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);\n"
                                  "    L1_GetPacket(Replies, L1_INFINITE_TIMEOUT);\n    for (;;) {\n    }\n}\n";

// An entity type of our own with an Ada body template, in a copy of the sample installation.
const QByteArray relayEntity = R"(<?xml version="1.0"?>
<metamodel version="1.6">
    <entity name="relay" svgFileName="task.svg" iconFileName="task.png" help="task.html">
        <attribute name="name" type="string" regexp="[A-Za-z][A-Za-z0-9_]*" unique="entityName"/>
        <language_bindings>
            <language_templates displayText="Ada" language="Ada">
                <file_templates>
                    <file_template location="Source/Ada" name="relay body" extension="adb" prefix="relay">-- %1
package body %2_%3 is
end %2_%3;
</file_template>
                </file_templates>
            </language_templates>
        </language_bindings>
    </entity>
</metamodel>
)";

// An interaction that only Ada can write, in a copy of the sample installation.
const QByteArray signalEntity = R"(<?xml version="1.0"?>
<metamodel version="1.6">
    <entity name="signal" svgFileName="task.svg" iconFileName="task.png" help="task.html">
        <attribute name="name" type="string" regexp="[A-Za-z][A-Za-z0-9_]*" unique="entityName"/>
        <language_bindings>
            <language_templates displayText="Ada" language="Ada">
                <interactions fileExtension="adb" statementClosure=");" interactionTemplate="L1.${Interaction}(${EntityName}">
                    <interaction name="L1_Signal" subject="task" object="task" service="put"/>
                </interactions>
            </language_templates>
        </language_bindings>
    </entity>
</metamodel>
)";

// The sorter's Ada body: an empty line among its declarations and one among its statements.
const QString sorterText = "-- The sorter.\n"
                           "procedure Sorter_Main (Arguments : L1.Task_Arguments) is\n"
                           "   Count : Integer := 0;\n"
                           "\n"
                           "begin\n"
                           "   Count := Count + 1;\n"
                           "\n"
                           "   Count := Count + 2;\n"
                           "end Sorter_Main;\n";

// The lines of the text with a line put in at the (0-based) line given.
QString withLine(const QString &text, int at, const QString &line)
{
    // The new line goes above the one that has the given number, so 2 puts it between the opening
    // brace and the loop of dispatcherText. The final line break splits off an empty last entry,
    // which join turns back into that line break.
    QStringList lines = text.split('\n');
    lines.insert(at, line);
    return lines.join('\n');
}

// Whether GNAT reads the text, as the unit Sorter_Main, without a syntax
// error; true where GNAT is not installed.
bool adaSyntaxHolds(const QString &text)
{
    if (QStandardPaths::findExecutable("gnat").isEmpty())
        return true;
    QTemporaryDir folder;
    QFile unit(folder.filePath("sorter_main.adb"));
    if (!unit.open(QIODevice::WriteOnly) || unit.write(text.toUtf8()) < 0)
        return false;
    // Closed before the compiler starts, so that the whole text has left the buffer and is on the
    // disk.
    unit.close();
    QProcess compiler;
    compiler.setWorkingDirectory(folder.path());
    // The option -gnats stops after the syntax check, so the package L1 that the text names need
    // not exist in the folder.
    compiler.start("gcc", {"-c", "-gnats", "sorter_main.adb"});
    // A compiler that cannot be started or runs for more than a minute counts as a failure, unlike
    // an installation without GNAT.
    if (!compiler.waitForFinished(60000))
        return false;
    if (compiler.exitCode() != 0)
        qWarning("%s", compiler.readAllStandardError().constData());
    return compiler.exitCode() == 0;
}

// Keeps the order of the list, so a comparison with this text also checks where an entity stands
// among the others.
QString names(const QList<PXEntity *> &entities)
{
    QStringList found;
    for (const PXEntity *entity : entities)
        found << entity->value("name");
    return found.join(QLatin1Char(','));
}

} // namespace

// The application scene: insertion, the interaction menu, the context menu,
// deletion, selection and help, with the undo commands, and the position file.
class TestApplicationScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void insertableTypesFollowTheMetamodel();
    void cancelledInsertionLeavesNothing();
    void insertionIsUndoable();
    void createEntityMakesAdaFilesOnlyWhereDue_data();
    void createEntityMakesAdaFilesOnlyWhereDue();
    void interactionMenuIsSortedAndOneSided_data();
    void interactionMenuIsSortedAndOneSided();
    void chosenInteractionIsWrittenAndDrawnAfterTheParse();
    void callIsWrittenInTheBodysLanguage_data();
    void callIsWrittenInTheBodysLanguage();
    void contextMenu_data();
    void contextMenu();
    void contextMenuEntriesAct();
    void deleteWithNothingSelectedPushesNothing();
    void deletionIsUndoableWithItsLinks();
    void selectObjectSelectsOnlyEntities();
    void clicksReportEntitiesAndNotLinks();
    void mapRoundTrip();
    void mapPlacement_data();
    void mapPlacement();
    void farOffPlacesAreToldOnceAndReplaced();
    void manyEntitiesWithoutFileStayApart();
    void drawnInteractionIsAnEditOfItsSource();

private:
    // Gives null for an unknown name, which the tests use to check that an entity is gone.
    PXEntity *entity(const QString &name) const { return m_fixture->system->entity(name); }
    ApplicationNode *item(const QString &name) const { return m_fixture->item(name); }

    std::unique_ptr<ApplicationFixture> m_fixture;
};

void TestApplicationScene::init()
{
    // QSignalSpy stores signal arguments as QVariant and needs the pointer type registered to read
    // them back.
    qRegisterMetaType<PXObject *>();
    m_fixture = std::make_unique<ApplicationFixture>();
}

void TestApplicationScene::cleanup()
{
    // Prompts are not checked here, since many of these tests cause them on purpose.
    m_fixture.reset();
}

void TestApplicationScene::insertableTypesFollowTheMetamodel()
{
    QVERIFY(m_fixture->open());
    // The three hub types share the kind "hub" in the meta-model's list of types.
    QCOMPARE(m_fixture->system->metamodel()->entityTypes.count("hub"), 3);
    // Hubs are offered under the names of their own types, so the shared kind "hub" does not
    // appear in the list.
    QCOMPARE(m_fixture->scene->insertableTypes(),
             (QStringList{"Fifo", "Port", "Semaphore", "task", "InterruptServiceRoutine"}));
    // In the other direction, interactionType turns the own type of a hub back into the shared
    // kind, while a task keeps its type.
    QCOMPARE(m_fixture->scene->interactionType(entity("Commands")), QString("hub"));
    QCOMPARE(m_fixture->scene->interactionType(entity("Relay")), QString("task"));
}

void TestApplicationScene::cancelledInsertionLeavesNothing()
{
    QVERIFY(m_fixture->open());
    ApplicationScene *scene = m_fixture->scene;
    // Counted before the attempt, so that an item left behind by the cancelled insertion would
    // show up.
    const int items = scene->items().size();
    scene->setEntityMode("task");
    QCOMPARE(scene->mode(), int(DiagramScene::Insertion));
    scene->insertNodeAt(QPointF(10, 10), QPoint());
    // No answer was prepared, so the dialog counts as cancelled.
    QCOMPARE(m_fixture->prompt.calls, QStringList{"newEntity|task"});
    QCOMPARE(m_fixture->system->entities().size(), 5);
    QCOMPARE(scene->items().size(), items);
    QCOMPARE(m_fixture->system->undoStack()->count(), 0);
    // The name the dialog was given is free again.
    m_fixture->prompt.dialogAnswer = [](PXObject *object) {
        // The answer sets a name and then cancels, so the name is already taken at the moment the
        // new entity is dropped.
        object->setValue("name", "Blinker");
        return false;
    };
    scene->insertNodeAt(QPointF(10, 10), QPoint());
    QCOMPARE(m_fixture->system->entities().size(), 5);
    QVERIFY(!m_fixture->system->isNameUsed("Blinker"));
}

void TestApplicationScene::insertionIsUndoable()
{
    QVERIFY(m_fixture->open());
    ApplicationScene *scene = m_fixture->scene;
    // Installed before the insertion, so that the last signal it holds after the undo is the one
    // the undo sent.
    QSignalSpy picked(scene, &ApplicationScene::objectSelected);
    m_fixture->prompt.dialogAnswer = [](PXObject *object) {
        object->setValue("name", "Blinker");
        object->setValue("node", "Gateway");
        return true;
    };
    scene->setEntityMode("Fifo");
    scene->insertNodeAt(QPointF(120, -35.5), QPoint());
    QCOMPARE(m_fixture->prompt.calls, QStringList{"newEntity|Fifo"});
    PXEntity *blinker = entity("Blinker");
    QVERIFY(blinker);
    QCOMPARE(blinker->type(), QString("Fifo"));
    // The pointer is kept to show that redo brings back this very item, not a new one made in its
    // place.
    ApplicationNode *inserted = blinker->diagramItem();
    QCOMPARE(inserted->scene(), scene);
    QCOMPARE(inserted->pos(), QPointF(120, -35.5));
    QUndoStack *stack = m_fixture->system->undoStack();
    QCOMPARE(stack->undoText(), QString("insert entity"));
    // No Ada node, no files.
    QVERIFY(blinker->sourceFiles().isEmpty());

    stack->undo();
    // Undo takes the entity out of the system and its item out of the scene, but destroys neither;
    // the comparisons after redo depend on that.
    QVERIFY(!m_fixture->system->entities().contains(blinker));
    QCOMPARE(inserted->scene(), nullptr);
    QVERIFY(!picked.isEmpty());
    // The last selection reported is null, so that a listener does not go on showing an entity
    // that has left the system.
    QCOMPARE(picked.last().first().value<PXObject *>(), nullptr);
    stack->redo();
    QCOMPARE(m_fixture->system->entities().last(), blinker);
    QCOMPARE(blinker->diagramItem(), inserted);
    QCOMPARE(inserted->scene(), scene);
    QCOMPARE(inserted->pos(), QPointF(120, -35.5));
    // Undone and then dropped from the stack, the command frees what it made.
    stack->undo();
    stack->clear();
    QVERIFY(!entity("Blinker"));
}

void TestApplicationScene::createEntityMakesAdaFilesOnlyWhereDue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("adaNode");
    QTest::addColumn<bool>("files");
    // Files need two things at once: an Ada node in the system and an Ada template for the type.
    // The relay entity brings a template and gets files with such a node, while a task gets none
    // even then.
    QTest::newRow("relay with an Ada node") << "relay" << true << true;
    QTest::newRow("relay without") << "relay" << false << false;
    QTest::newRow("task with an Ada node") << "task" << true << false;
}

void TestApplicationScene::createEntityMakesAdaFilesOnlyWhereDue()
{
    QFETCH(QString, type);
    QFETCH(bool, adaNode);
    QFETCH(bool, files);
    QTemporaryDir installation;
    // The extra entity type goes into a copy of the installation, so the sample shared with other
    // tests stays unchanged.
    QVERIFY(SystemFixture::copyTree(SAMPLE_RTOS_DIR, installation.path()));
    SystemFixture::writeAll(installation.filePath("share/metamodel/relay.entity"), relayEntity);
    QVERIFY(m_fixture->open(ApplicationFixture::systemText("", installation.path().toUtf8())));
    // Raises the count of Ada nodes directly, so the description needs no Ada node of its own.
    if (adaNode)
        m_fixture->system->incrementAdaNodes();
    m_fixture->prompt.dialogAnswer = [](PXObject *object) {
        object->setValue("name", "Pump");
        return true;
    };
    m_fixture->scene->setEntityMode(type);
    m_fixture->scene->insertNodeAt(QPointF(), QPoint());
    PXEntity *pump = entity("Pump");
    QVERIFY(pump);
    QCOMPARE(!pump->sourceFiles().isEmpty(), files);
    for (const QString &file : pump->sourceFiles()) {
        QVERIFY2(file.endsWith(".adb"), qPrintable(file));
        QVERIFY(QFile::exists(m_fixture->files.path(file)));
    }
    // Undo deletes no file; redo leaves the files as they are.
    const QStringList made = pump->sourceFiles();
    // The marker replaces the generated text. If redo wrote the file from its template again, the
    // marker would be gone.
    if (files)
        SystemFixture::writeAll(m_fixture->files.path(made.first()), "-- mine\n");
    m_fixture->system->undoStack()->undo();
    m_fixture->system->undoStack()->redo();
    if (files)
        QCOMPARE(SystemFixture::readAll(m_fixture->files.path(made.first())), QByteArray("-- mine\n"));
}

void TestApplicationScene::interactionMenuIsSortedAndOneSided_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("menu");
    // The expected text is the recorded menu: the word "menu", a bar, then the entries in the
    // order shown, parted by commas.
    QTest::newRow("task to hub") << "Dispatcher" << "Commands" << "menu|L1_PutPacket,L1_SendToPort";
    // The same two entities offer other interactions when the drag goes the other way: puts
    // towards the hub, a get away from it.
    QTest::newRow("hub to task") << "Commands" << "Dispatcher" << "menu|L1_GetPacket";
    QTest::newRow("routine to hub") << "Alarm" << "Replies" << "menu|L1_RaiseEvent";
    QTest::newRow("task to task") << "Dispatcher" << "Relay" << "menu|L1_WaitTask";
    // An empty text means that no menu opens at all, not that an empty one does.
    QTest::newRow("hub to hub") << "Commands" << "Replies" << "";
}

void TestApplicationScene::interactionMenuIsSortedAndOneSided()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, menu);
    QVERIFY(m_fixture->open());
    // No choice is prepared, so the menu is dismissed and no source page may be opened.
    m_fixture->scene->insertLinkBetween(item(from), item(to), QPoint());
    QCOMPARE(m_fixture->prompt.calls, menu.isEmpty() ? QStringList() : QStringList{menu});
    QCOMPARE(m_fixture->workbench.opened, QStringList());
}

void TestApplicationScene::chosenInteractionIsWrittenAndDrawnAfterTheParse()
{
    QVERIFY(m_fixture->open());
    // The system's analysis and the editor get the same text, so the place found in one fits the
    // other.
    m_fixture->parseDispatcher(dispatcherText);
    m_fixture->workbench.editor.setPlainText(dispatcherText);
    m_fixture->prompt.menuChoices << "L1_PutPacket";
    m_fixture->scene->insertLinkBetween(item("Dispatcher"), item("Commands"), QPoint());
    const QString written = m_fixture->workbench.editor.toPlainText();
    // Written once, in the form of the body's language.
    QCOMPARE(written.count("L1_PutPacket"), 1);
    // The call has a line of its own directly before the loop, with the loop's indentation.
    QVERIFY(written.contains("    L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);\n    for"));
    QCOMPARE(m_fixture->workbench.opened.size(), 1);
    // Nothing is drawn until the source is parsed again, and nothing goes on the diagram's stack.
    QCOMPARE(m_fixture->links("Dispatcher"), QStringList());
    QCOMPARE(m_fixture->system->undoStack()->count(), 0);
    // Parsing the edited text is what makes the arrow; the insertion itself added no link.
    m_fixture->parseDispatcher(written);
    QCOMPARE(m_fixture->links("Dispatcher"), QStringList{"Dispatcher>Commands:L1_PutPacket"});

    // A "get" is written into the body of the entity the drag went to.
    m_fixture->prompt.menuChoices << "L1_GetPacket";
    // The drag starts at the hub, but a hub has no body to write into, so the call goes into
    // Dispatcher's.
    m_fixture->scene->insertLinkBetween(item("Replies"), item("Dispatcher"), QPoint());
    QVERIFY(m_fixture->workbench.editor.toPlainText().contains("L1_GetPacket(Replies"));
    QCOMPARE(m_fixture->prompt.calls, (QStringList{"menu|L1_PutPacket,L1_SendToPort", "menu|L1_GetPacket"}));
}

void TestApplicationScene::callIsWrittenInTheBodysLanguage_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("interaction");
    // The subject's body source as it is, and the line the user's cursor
    // stands on in its page: -1 when no page shows it.
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("cursorLine");
    // The source afterwards; null when it stays as it is and the user is told.
    QTest::addColumn<QString>("written");
    // The arrow that the next parse draws.
    QTest::addColumn<QString>("link");

    const QString dispatcherWithCall =
        withLine(dispatcherText, 2, "    L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);");
    const QString dispatcherWithEmptyLine = withLine(dispatcherText, 2, "");
    // Indented by three spaces, like the statements of sorterText that it is put among.
    const QString putInAda = "   L1.L1_PutPacket(Commands, L1.INFINITE_TIMEOUT);";
    const QString put = "Sorter>Commands:L1_PutPacket";
    // C: its form goes before the loop, wherever the cursor stands.
    QTest::newRow("C, form, page closed") << "Dispatcher" << "Commands" << "L1_PutPacket" << dispatcherText << -1
                                          << dispatcherWithCall << "Dispatcher>Commands:L1_PutPacket";
    QTest::newRow("C, form, cursor on an empty line")
        << "Dispatcher" << "Commands" << "L1_PutPacket" << dispatcherWithEmptyLine << 2
        << withLine(dispatcherWithEmptyLine, 3, "    L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);")
        << "Dispatcher>Commands:L1_PutPacket";
    // Declared only outside the language forms: C's own call, at the end of the entry point.
    QTest::newRow("C, declared without a form")
        << "Replies" << "Dispatcher" << "L1_GetPacket" << dispatcherText << -1
        << withLine(dispatcherText, 4, "    L1_GetPacket(Replies);") << "Replies>Dispatcher:L1_GetPacket";
    // L1_Signal is declared in signal.entity with an Ada form alone. The null text for the result
    // says that the C source stays as it is and a warning appears.
    QTest::newRow("C, only an Ada form") << "Dispatcher" << "Relay" << "L1_Signal" << dispatcherText << -1
                                         << QString() << QString();
    // Ada: its form goes after the last statement, or on the empty line the cursor stands on among the statements.
    QTest::newRow("Ada, form, page closed") << "Sorter" << "Commands" << "L1_PutPacket" << sorterText << -1
                                            << withLine(sorterText, 8, putInAda) << put;
    QTest::newRow("Ada, form, cursor on a statement") << "Sorter" << "Commands" << "L1_PutPacket" << sorterText << 5
                                                      << withLine(sorterText, 8, putInAda) << put;
    QTest::newRow("Ada, form, cursor on an empty line among the declarations")
        << "Sorter" << "Commands" << "L1_PutPacket" << sorterText << 3 << withLine(sorterText, 8, putInAda) << put;
    QTest::newRow("Ada, form, cursor on an empty line among the statements")
        << "Sorter" << "Commands" << "L1_PutPacket" << sorterText << 6 << withLine(sorterText, 6, putInAda) << put;
    QTest::newRow("Ada, form, exception handlers")
        << "Sorter" << "Commands" << "L1_PutPacket"
        << QString(sorterText).replace("end Sorter_Main;", "exception\n   when others =>\n      null;\nend Sorter_Main;")
        << -1
        << withLine(QString(sorterText).replace("end Sorter_Main;",
                                                "exception\n   when others =>\n      null;\nend Sorter_Main;"),
                    8, putInAda)
        << put;
    // The only statement shares its line with "begin", so no statement's line gives an indentation
    // to copy; the expected call is indented by four spaces.
    QTest::newRow("Ada, form, statements on the line of begin")
        << "Sorter" << "Commands" << "L1_PutPacket"
        << "procedure Sorter_Main (Arguments : L1.Task_Arguments) is\nbegin Count := 1;\nend Sorter_Main;\n" << -1
        << "procedure Sorter_Main (Arguments : L1.Task_Arguments) is\nbegin Count := 1;\n"
           "    L1.L1_PutPacket(Commands, L1.INFINITE_TIMEOUT);\nend Sorter_Main;\n"
        << put;
    // The statement and the "end" share one line, so no new line fits between them and the source
    // is left alone.
    QTest::newRow("Ada, form, no line of its own")
        << "Sorter" << "Commands" << "L1_PutPacket"
        << "procedure Sorter_Main (Arguments : L1.Task_Arguments) is\nbegin Count := 1; end Sorter_Main;\n" << -1
        << QString() << QString();
    // Without an Ada form the call is refused, although the cursor is on a usable line. C differs
    // here: the same interaction is written there as a plain call.
    QTest::newRow("Ada, declared without a form") << "Replies" << "Sorter" << "L1_GetPacket" << sorterText << 6
                                                  << QString() << QString();
    // Ada with a loop: before the first loop of the statements, where the call runs.
    const QString head = "procedure Sorter_Main (Arguments : L1.Task_Arguments) is\n   Count : Integer := 0;\nbegin\n";
    // This loop has no exit, so a call placed after it would not be reached.
    const QString loop = "   loop\n      Count := Count + 1;\n\n   end loop;\n";
    QTest::newRow("Ada, form, a loop") << "Sorter" << "Commands" << "L1_PutPacket"
                                       << head + "   Count := 1;\n" + loop + "end Sorter_Main;\n" << -1
                                       << head + "   Count := 1;\n" + putInAda + "\n" + loop + "end Sorter_Main;\n"
                                       << put;
    QTest::newRow("Ada, form, a loop, cursor on an empty line among its statements")
        << "Sorter" << "Commands" << "L1_PutPacket" << head + loop + "end Sorter_Main;\n" << 5
        << withLine(head + loop + "end Sorter_Main;\n", 5, "      L1.L1_PutPacket(Commands, L1.INFINITE_TIMEOUT);")
        << put;
    // The name "Main :" is part of the loop statement, so the call has to go above the whole line
    // and not between the name and the loop.
    const QString named = "   Main : loop\n      Count := Count + 1;\n   end loop Main;\n";
    QTest::newRow("Ada, form, a named loop")
        << "Sorter" << "Commands" << "L1_PutPacket" << head + named + "end Sorter_Main;\n" << -1
        << head + putInAda + "\n" + named + "end Sorter_Main;\n" << put;
    const QString block = "   declare\n      Step : Integer := 1;\n   begin\n      for I in 1 .. 3 loop\n"
                          "         Count := Count + Step;\n      end loop;\n   end;\n";
    QTest::newRow("Ada, form, a for loop in a block")
        << "Sorter" << "Commands" << "L1_PutPacket" << head + block + loop + "end Sorter_Main;\n" << -1
        << withLine(head + block + loop + "end Sorter_Main;\n", 6, "      L1.L1_PutPacket(Commands, L1.INFINITE_TIMEOUT);")
        << put;
    // The loop starts on the line of the statement before it, so there is no line break ahead of
    // it at which a call could be put in.
    QTest::newRow("Ada, form, a while loop after the last statement's line")
        << "Sorter" << "Commands" << "L1_PutPacket"
        << head + "   Count := 1; while Count < 3 loop\n      Count := Count + 1;\n   end loop;\nend Sorter_Main;\n"
        << -1 << QString() << QString();
}

// Drawn from one entity to another, an interaction is written into the
// subject's body in the form of the body's language, in a place where that
// language takes a statement; a language without a form for it, or a body
// without such a place, changes nothing, opens no page and tells the user.
void TestApplicationScene::callIsWrittenInTheBodysLanguage()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, interaction);
    QFETCH(QString, source);
    QFETCH(int, cursorLine);
    QFETCH(QString, written);
    QFETCH(QString, link);
    QTemporaryDir installation;
    QVERIFY(SystemFixture::copyTree(SAMPLE_RTOS_DIR, installation.path()));
    SystemFixture::writeAll(installation.filePath("share/metamodel/signal.entity"), signalEntity);
    // A row that names Sorter at either end is about the Ada body; the others are about
    // Dispatcher's C body.
    const QString file = from == "Sorter" || to == "Sorter" ? "Source/Gateway/sorter.adb" : "Source/Gateway/dispatcher.c";
    m_fixture->files.writeFile(file, source.toUtf8());
    QByteArray system = ApplicationFixture::systemText(ApplicationFixture::defaultEntities()
                                                           + "<task name=\"Sorter\"><entrypoint value=\"SorterBody\"/></task>",
                                                       installation.path().toUtf8());
    // Adds the body that the entry point of the Sorter task refers to, with its one source file.
    system.replace("</bodies>", "<body name=\"SorterBody\" entryPoint=\"Sorter_Main\" type=\"entrypoint\"><sourceFiles>"
                                "<sourceFile value=\"Source/Gateway/sorter.adb\"/></sourceFiles></body></bodies>");
    QVERIFY(m_fixture->open(system));
    const QString path = m_fixture->files.path(file);
    FlowDocument *document = m_fixture->system->watchSourceFile(path, from == "Sorter" || to == "Sorter" ? "SorterBody" : "DispatcherBody");
    QVERIFY(document);
    // Called before the drag, so that the interaction meets an analysis that has settled.
    document->settleAnalysis();
    // The page that the workbench opens, or shows already with the user's cursor.
    QPlainTextEdit &page = m_fixture->workbench.editor;
    // Filling the page leaves its document unmodified, so the flag checked later reports the
    // inserted call alone.
    page.setPlainText(source);
    // With -1 the path is not listed as shown, so the workbench has no editor to offer for it
    // until the page is opened.
    if (cursorLine >= 0) {
        m_fixture->workbench.shown << path;
        page.setTextCursor(QTextCursor(page.document()->findBlockByNumber(cursorLine)));
    }

    m_fixture->prompt.menuChoices << interaction;
    m_fixture->scene->insertLinkBetween(item(from), item(to), QPoint());
    // With the menu out of the way, whatever is left in the list is a message to the user.
    m_fixture->prompt.calls.removeFirst();  // the menu
    QCOMPARE(page.toPlainText(), written.isNull() ? source : written);
    QCOMPARE(page.document()->isModified(), !written.isNull());
    // An edit of the source alone: nothing on the diagram's history.
    QCOMPARE(m_fixture->system->undoStack()->count(), 0);
    // The file on the disk keeps its old text, as the call exists in the page and has not been
    // saved.
    QCOMPARE(SystemFixture::readAll(path), source.toUtf8());
    if (written.isNull()) {
        QCOMPARE(m_fixture->prompt.calls,
                 QStringList{"warning|Korvel|Could not find the place where to insert the interaction."});
        // The refusal must come before the page is opened; otherwise a page would come up with
        // nothing changed in it.
        QCOMPARE(m_fixture->workbench.opened, QStringList());
        return;
    }
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    // The page is opened and made current even when it was already shown, and no body name is
    // passed along.
    QCOMPARE(m_fixture->workbench.opened, QStringList{path + "|current|"});
    // A statement of the language: the source parses as a whole.
    SourceAnalysis check(file);
    // The new analysis starts empty, so an edit at 0 that removes 0 characters loads the whole
    // text.
    check.edit(0, 0, written);
    QVERIFY(check.parse());
    if (file.endsWith(".adb"))
        QVERIFY(adaSyntaxHolds(written));
    // The watched document gets the changed text as well, since the links of the diagram are drawn
    // from its parse.
    document->setPlainText(written);
    document->parse();
    // The links are looked up at the entity whose body holds the call. For an arrow out of Replies
    // that is the end of the drag, otherwise its start.
    const QString subject = link.section('>', 0, 0) == "Replies" ? to : from;
    QVERIFY2(m_fixture->links(subject).contains(link), qPrintable(m_fixture->links(subject).join(' ')));
}

void TestApplicationScene::contextMenu_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("menu");
    // The first entry appears for an entry point that names a body. The rows below show that NULL,
    // an empty value and an entity without the property all leave it out.
    QTest::newRow("task with its body") << "Dispatcher" << "menu|Open entrypoint: DispatcherBody,Delete,Help";
    QTest::newRow("body NULL") << "Relay" << "menu|Delete,Help";
    QTest::newRow("body empty") << "Alarm" << "menu|Delete,Help";
    QTest::newRow("no body property") << "Commands" << "menu|Delete,Help";
}

void TestApplicationScene::contextMenu()
{
    QFETCH(QString, entity);
    QFETCH(QString, menu);
    QVERIFY(m_fixture->open());
    QGraphicsView view;
    showUnscaled(&view, m_fixture->scene);
    // Moved to a known point, so that the click lands on this item.
    item(entity)->setPos(400, 300);
    click(&view, Qt::RightButton, QPointF(400, 300));
    QCOMPARE(m_fixture->prompt.calls, QStringList{menu});
}

void TestApplicationScene::contextMenuEntriesAct()
{
    QVERIFY(m_fixture->open());
    QGraphicsView view;
    showUnscaled(&view, m_fixture->scene);
    item("Dispatcher")->setPos(400, 300);
    // The page's answer to the pick selects the item before the menu acts on the selection.
    connect(m_fixture->scene, &ApplicationScene::objectSelected, m_fixture->scene, &ApplicationScene::selectObject);
    // The three clicks use up the choices in this order. Delete has to be last, as it takes away
    // the item that the clicks need.
    m_fixture->prompt.menuChoices << "Open entrypoint: DispatcherBody" << "Help" << "Delete";
    for (int i = 0; i < 3; ++i)
        click(&view, Qt::RightButton, QPointF(400, 300));
    // The body leads to its source file, opened under its full path in the project folder.
    QCOMPARE(m_fixture->workbench.opened,
             QStringList{m_fixture->system->projectDirectory() + "/Source/Gateway/dispatcher.c|current|"});
    QCOMPARE(m_fixture->workbench.help, QStringList{"task.html|task.html"});
    QVERIFY(!entity("Dispatcher"));
    QCOMPARE(m_fixture->system->undoStack()->undoText(), QString("Delete"));
}

void TestApplicationScene::deleteWithNothingSelectedPushesNothing()
{
    QVERIFY(m_fixture->open());
    QSignalSpy picked(m_fixture->scene, &ApplicationScene::objectSelected);
    m_fixture->scene->deleteSelected();
    QCOMPARE(m_fixture->system->undoStack()->count(), 0);
    QCOMPARE(m_fixture->system->entities().size(), 5);
    // The scene reports the selection once even when it had nothing to delete.
    QCOMPARE(picked.size(), 1);
    // Help with nothing selected shows nothing.
    m_fixture->scene->contextHelp();
    QCOMPARE(m_fixture->workbench.help, QStringList());
}

void TestApplicationScene::deletionIsUndoableWithItsLinks()
{
    QVERIFY(m_fixture->open());
    m_fixture->parseDispatcher(dispatcherCalling);
    QCOMPARE(m_fixture->links("Dispatcher"),
             (QStringList{"Dispatcher>Commands:L1_PutPacket", "Replies>Dispatcher:L1_GetPacket"}));
    // Selected in another order than that of the system's list (Dispatcher, Relay, Alarm,
    // Commands, Replies), so undo cannot get the order right by adding them back as they were
    // selected.
    item("Commands")->setSelected(true);
    item("Dispatcher")->setSelected(true);
    item("Relay")->setSelected(true);
    m_fixture->scene->deleteSelected();
    QCOMPARE(names(m_fixture->system->entities()), QString("Alarm,Replies"));
    QCOMPARE(m_fixture->scene->linkItems().size(), 0);
    // Replies stays, but its link to the deleted Dispatcher must go from its own list too.
    QCOMPARE(m_fixture->links("Replies"), QStringList());

    // Back where they were, whatever the order they were selected in.
    m_fixture->system->undoStack()->undo();
    QCOMPARE(names(m_fixture->system->entities()), QString("Dispatcher,Relay,Alarm,Commands,Replies"));
    for (const QString name : {"Commands", "Dispatcher", "Relay"}) {
        QCOMPARE(item(name)->scene(), m_fixture->scene);
        QVERIFY(!item(name)->isSelected());
    }
    // The system derives the links of the returning entities again.
    QStringList links = m_fixture->links("Dispatcher");
    // The order in which the links are made again is not part of the test, so they are sorted
    // before the comparison.
    links.sort();
    QCOMPARE(links, (QStringList{"Dispatcher>Commands:L1_PutPacket", "Replies>Dispatcher:L1_GetPacket"}));
    // Redo has to work after the links were derived anew, and removes the same three entities.
    m_fixture->system->undoStack()->redo();
    QCOMPARE(names(m_fixture->system->entities()), QString("Alarm,Replies"));
}

void TestApplicationScene::selectObjectSelectsOnlyEntities()
{
    QVERIFY(m_fixture->open());
    ApplicationScene *scene = m_fixture->scene;
    QSignalSpy picked(scene, &ApplicationScene::objectSelected);
    QSignalSpy selected(scene, &DiagramScene::selectedChanged);
    scene->selectObject(entity("Relay"));
    QCOMPARE(scene->selectedItems(), QList<QGraphicsItem *>{item("Relay")});
    scene->selectObject(entity("Commands"));
    QCOMPARE(scene->selectedItems(), QList<QGraphicsItem *>{item("Commands")});
    // A node is a valid object but has no item on this diagram, so choosing it clears the
    // selection just as null does.
    scene->selectObject(m_fixture->system->node("Gateway"));
    QVERIFY(scene->selectedItems().isEmpty());
    scene->selectObject(entity("Commands"));
    scene->selectObject(nullptr);
    QVERIFY(scene->selectedItems().isEmpty());
    // Selecting from code reports nothing. A listener that answers objectSelected with
    // selectObject, as contextMenuEntriesAct connects it, would otherwise set off another report.
    QCOMPARE(picked.size(), 0);
    QCOMPARE(selected.size(), 0);
}

void TestApplicationScene::clicksReportEntitiesAndNotLinks()
{
    QVERIFY(m_fixture->open());
    ApplicationScene *scene = m_fixture->scene;
    QGraphicsView view;
    showUnscaled(&view, scene);
    // With the ends at x = 200 and x = 600 on the same height, a single straight link passes
    // through (400, 300), where the first click goes.
    item("Dispatcher")->setPos(200, 300);
    item("Commands")->setPos(600, 300);
    // The other three are moved out of the way, so that the click on the link meets no entity.
    for (const QString name : {"Relay", "Alarm", "Replies"})
        item(name)->setPos(400, 100);
    scene->addInteraction(entity("Commands"), "L1_PutPacket", entity("Dispatcher"));
    QSignalSpy picked(scene, &ApplicationScene::objectSelected);

    // A press on the link selects and reports nothing.
    click(&view, Qt::LeftButton, QPointF(400, 300));
    QVERIFY(scene->selectedItems().isEmpty());
    QVERIFY(picked.isEmpty());

    // A double click reports the entity and brings the Properties dock forward.
    sendMouse(&view, QEvent::MouseButtonPress, QPointF(200, 300), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseButtonRelease, QPointF(200, 300), Qt::LeftButton, Qt::NoButton);
    sendMouse(&view, QEvent::MouseButtonDblClick, QPointF(200, 300), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&view, QEvent::MouseButtonRelease, QPointF(200, 300), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(picked.size(), 2);
    QCOMPARE(picked.last().first().value<PXObject *>(), entity("Dispatcher"));
    QCOMPARE(m_fixture->workbench.propertiesShown, 1);

    // Help for the selected entity's type.
    scene->contextHelp();
    QCOMPARE(m_fixture->workbench.help, QStringList{"task.html|task.html"});
}

void TestApplicationScene::mapRoundTrip()
{
    QVERIFY(m_fixture->open());
    item("Dispatcher")->setPos(120, -35.5);
    item("Commands")->setPos(1e6, 0.25);
    const QString map = m_fixture->system->systemFilePath() + ".application.map";
    QVERIFY(m_fixture->scene->saveMap(map));
    const QByteArray saved = SystemFixture::readAll(map);
    // Each entity has one line of name, x and y parted by colons. Large numbers are written with
    // an exponent: 1000000 becomes 1e+06.
    QVERIFY(saved.startsWith("Dispatcher:120:-35.5\n"));
    QVERIFY(saved.contains("\nCommands:1e+06:0.25\n"));
    QCOMPARE(saved.count('\n'), 5);

    // The system writes it with its description and reads it when it opens.
    QVERIFY(m_fixture->system->saveSystem(true));
    QCOMPARE(SystemFixture::readAll(map), saved);
    const QByteArray text = m_fixture->files.systemText();
    // Closing and reopening writes the description again but not the map, so the positions found
    // afterwards were read from the file.
    m_fixture->files.close();
    QVERIFY(m_fixture->open(text));
    QCOMPARE(item("Dispatcher")->pos(), QPointF(120, -35.5));
    QCOMPARE(m_fixture->scene->sceneRect(), m_fixture->scene->itemsBoundingRect());
    QVERIFY(m_fixture->system->saveSystem(true));
    // Saving what was read gives the same bytes, so repeated opening and saving does not shift an
    // entity.
    QCOMPARE(SystemFixture::readAll(map), saved);
}

void TestApplicationScene::mapPlacement_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QString>("placed");
    // The i-th of the n entities without a line, on the circle.
    const auto circle = [](int i, int n) {
        // The step uses 6.28, not the full circle. For the third of three the sine is about
        // -0.86496, which rounds to -86; a full circle would give -87.
        return QStringLiteral("%1,%2").arg(qRound(100 * std::cos(i * 6.28 / n))).arg(qRound(100 * std::sin(i * 6.28 / n)));
    };
    QTest::newRow("no file: 2.0933 rad apart") << QByteArray() << "100,0 -50,87 -50,-86";
    // Entities with a line are not counted on the circle: B is placed by the file, so A and C
    // become the first and second of two.
    QTest::newRow("first line wins") << QByteArray("B:1000:2000\nB:30:40\n")
                                     << QStringLiteral("%1 1000,2000 %2").arg(circle(0, 2), circle(1, 2));
    QTest::newRow("further fields ignored") << QByteArray("C:500:600:7\n")
                                            << QStringLiteral("%1 %2 500,600").arg(circle(0, 2), circle(1, 2));
    QTest::newRow("a colon in the name never matches")
        << QByteArray("Gateway:A:3:4\nGateway:B:1:2\n") << QStringList{circle(0, 3), circle(1, 3), circle(2, 3)}.join(' ');
    // A coordinate that is no number counts as 0 while the other one is kept, so A is placed at
    // 0,700. The unknown name, the empty line and the line without coordinates are passed over.
    QTest::newRow("unknown names and bad numbers") << QByteArray("Z:1:1\nA:nan-ish:700\n\nshort\n")
                                                     << QStringLiteral("0,700 %1 %2").arg(circle(0, 2), circle(1, 2));
}

void TestApplicationScene::mapPlacement()
{
    QFETCH(QByteArray, map);
    QFETCH(QString, placed);
    // Written before the project opens, as the positions are read during the opening. With an
    // empty map no file is made at all.
    if (!map.isEmpty())
        m_fixture->files.writeFile("Configuration/sample.system.application.map", map);
    QVERIFY(m_fixture->open(ApplicationFixture::systemText("<task name=\"A\"/><task name=\"B\"/><task name=\"C\"/>")));
    QStringList found;
    // Rounded to whole units, as the places on the circle are fractions.
    for (const QString name : {"A", "B", "C"})
        found << QStringLiteral("%1,%2").arg(qRound(item(name)->x())).arg(qRound(item(name)->y()));
    QCOMPARE(found.join(' '), placed);
    QCOMPARE(m_fixture->scene->sceneRect(), m_fixture->scene->itemsBoundingRect());
}

void TestApplicationScene::farOffPlacesAreToldOnceAndReplaced()
{
    // Both diagrams get a bad place, to show that they share a single message instead of raising
    // one each.
    m_fixture->files.writeFile("Configuration/sample.system.topology.map", "Gateway:1e30:1e30\n");
    m_fixture->files.writeFile("Configuration/sample.system.application.map",
                               "Dispatcher:-3.4e38:0\nRelay:12:inf\nCommands:700:800\nReplies:2e6:-5\n");
    QVERIFY(m_fixture->open());
    QCOMPARE(m_fixture->prompt.calls.size(), 1);
    const QString told = m_fixture->prompt.calls.first();
    QVERIFY2(told.startsWith("warning|Korvel|"), qPrintable(told));
    // One bad coordinate is enough: Relay has a good x and an infinite y. The place 2e6 is
    // refused, while mapRoundTrip shows that 1e6 is kept.
    QVERIFY2(told.endsWith("\nTopology diagram: Gateway\nApplication diagram: Dispatcher, Relay, Replies"),
             qPrintable(told));
    QCOMPARE(item("Commands")->pos(), QPointF(700, 800));
    // Back among the others, where a view fitted to the diagram shows them all.
    const QRectF diagram = m_fixture->scene->sceneRect();
    // One item left far off would stretch this rectangle, and a view fitted to it would shrink the
    // others to nothing.
    QVERIFY(diagram.width() < 5000 && diagram.height() < 5000);
    QVERIFY(std::abs(m_fixture->system->node("Gateway")->diagramItem()->x()) < 1000);
    QCOMPARE(overlappingNodes(m_fixture->scene), QStringList());
}

void TestApplicationScene::manyEntitiesWithoutFileStayApart()
{
    QByteArray tasks;
    // Sixteen places on a circle of radius 100 would be about 39 apart, less than the 50 that an
    // entity's outline measures across, so the layout must give them more room.
    for (int i = 0; i < 16; ++i)
        tasks += QStringLiteral("<task name=\"Conveyor_belt_controller_%1\"/>").arg(i).toUtf8();
    QVERIFY(m_fixture->open(ApplicationFixture::systemText(tasks)));
    QCOMPARE(m_fixture->system->entities().size(), 16);
    QCOMPARE(overlappingNodes(m_fixture->scene), QStringList());
    QCOMPARE(m_fixture->prompt.calls, QStringList());
}

// The call is an edit of the source page, undone with that page's own undo;
// the diagram's history takes no step and its page stays clean.
void TestApplicationScene::drawnInteractionIsAnEditOfItsSource()
{
    QVERIFY(m_fixture->open());
    m_fixture->parseDispatcher(dispatcherText);
    QPlainTextEdit &editor = m_fixture->workbench.editor;
    editor.setPlainText(dispatcherText);
    QUndoStack *stack = m_fixture->system->undoStack();
    m_fixture->prompt.menuChoices << "L1_PutPacket";
    m_fixture->scene->insertLinkBetween(item("Dispatcher"), item("Commands"), QPoint());
    // Indented as the loop it goes before, in one step of the source's own history.
    const QString written = "void Dispatcher_main(void)\n{\n    L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);\n"
                            "    for (;;) {\n    }\n}\n";
    QCOMPARE(editor.toPlainText(), written);
    QCOMPARE(stack->count(), 0);
    QVERIFY(stack->isClean());
    // One undo takes away the line together with its indentation and line break, so the insertion
    // was a single step.
    editor.undo();
    QCOMPARE(editor.toPlainText(), dispatcherText);
    editor.redo();
    QCOMPARE(editor.toPlainText(), written);
    m_fixture->parseDispatcher(written);
    QCOMPARE(m_fixture->links("Dispatcher"), QStringList{"Dispatcher>Commands:L1_PutPacket"});
    // A later step of the diagram is undone alone.
    m_fixture->prompt.calls.clear();
    item("Relay")->setSelected(true);
    m_fixture->scene->deleteSelected();
    QCOMPARE(stack->count(), 1);
    stack->undo();
    // The diagram's undo brings back Relay and leaves the call in the source, as the two histories
    // do not touch each other.
    QCOMPARE(editor.toPlainText(), written);
    QCOMPARE(m_fixture->prompt.calls, QStringList());
}

// The tests create widgets and views, so they need the application object that this macro's main
// function sets up.
QTEST_MAIN(TestApplicationScene)
#include "tst_ApplicationScene.moc"
