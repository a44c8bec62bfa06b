/*
 * Checks how a system keeps the bodies of its tasks: reading and saving them, watching their
 * source files, indexing the functions found there, and drawing the calls those functions make as
 * arrows between entities. Most tests open the same small system and then either feed function
 * reports straight into a watched document through ParsedDocument or let a FlowDocument parse real
 * text. The system passes the reports to the document's body, and the results are read from the
 * body's records, from signals, and from the arrows that m_view records. Further tests insert a
 * call into a source through an editor page and analyse a large source while the event loop runs.
 * Tests that expect prompts must clear them before cleanup(), which fails on leftovers.
 */
#include "editor/FileWatch.h"
#include "editor/FlowDocument.h"
#include "PromptRecorder.h"
#include "WorkbenchRecorder.h"
#include "project/PXBody.h"
#include "project/PXEntity.h"
#include "project/PXInteractionView.h"
#include "project/PXMetaInteraction.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "SystemFixture.h"

#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <unistd.h>

namespace {

// Dispatcher and Relay share one body, so each call in that body yields two arrows. Lonely names a
// body that does not exist, and OnAbort has no source files and no task using it. The listed
// source files are not on disk until a test writes them.
const QByteArray withBodies = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <node name="Gateway" type="posix32">
        <task name="Dispatcher"><entrypoint value="DispatcherBody"/></task>
        <task name="Relay"><entrypoint value="DispatcherBody"/></task>
        <task name="Lonely"><entrypoint value="NoSuchBody"/></task>
        <hub name="Commands" type="Port" version="1.0"><properties/></hub>
        <hub name="Replies" type="Port" version="1.0"><properties/></hub>
    </node>
    <bodies>
        <body name="DispatcherBody" entryPoint="Dispatcher_main" type="entrypoint">
            <sourceFiles>
                <sourceFile value="Source/Gateway/dispatcher.c"/>
                <sourceFile value="Source/Gateway/helpers.c"/>
                <sourceFile value="Source/Gateway/more.c"/>
            </sourceFiles>
        </body>
        <body name="OnAbort" entryPoint="abort_main" type="abortHandler">
            <sourceFiles/>
        </body>
    </bodies>
</system>
)";

// Records the arrows as "called|call|calling", their removals as
// "remove|called|call|calling" and the clearings as "clear|entity".
class InteractionRecorder : public PXInteractionView
{
public:
    // Grows over a whole test; tests clear it to look only at what the next step draws.
    QStringList calls;
    void addInteraction(PXEntity *called, const QString &callName, PXEntity *calling) override
    {
        calls << QStringLiteral("%1|%2|%3").arg(called->value("name"), callName, calling->value("name"));
    }
    void removeInteraction(PXEntity *called, const QString &callName, PXEntity *calling) override
    {
        calls << QStringLiteral("remove|%1|%2|%3").arg(called->value("name"), callName, calling->value("name"));
    }
    void clearInteractions(PXEntity *entity) override { calls << "clear|" + entity->value("name"); }

    // The arrows the recorded calls leave standing, sorted, one entry per arrow.
    QStringList standing() const
    {
        // Replays the recorded calls in order. With two equal arrows added and one "remove"
        // recorded, one arrow is left, so the result also shows how many times an arrow was drawn.
        QStringList arrows;
        for (const QString &call : calls) {
            if (call.startsWith("remove|")) {
                // mid(7) cuts off "remove|" and leaves the text under which the arrow was added.
                // removeOne() takes away a single copy, because equal arrows stand for separate
                // calls.
                arrows.removeOne(call.mid(7));
            } else if (call.startsWith("clear|")) {
                // mid(6) cuts off "clear|", leaving the entity's name.
                const QString entity = call.mid(6);
                arrows.erase(std::remove_if(arrows.begin(), arrows.end(),
                                            [&](const QString &arrow) {
                                                // An arrow reads "called|call|calling", so the first
                                                // and last parts are its two ends. Clearing an
                                                // entity drops the arrows into it as well as those
                                                // out of it.
                                                const QStringList ends = arrow.split('|');
                                                return ends.first() == entity || ends.last() == entity;
                                            }),
                             arrows.end());
            } else {
                arrows << call;
            }
        }
        // Sorted so that tests can compare the arrows without depending on the order in which they
        // were drawn.
        arrows.sort();
        return arrows;
    }
};

// Pages that are one editor each, opened on the text given for their path.
class EditorPages : public WorkbenchRecorder
{
public:
    QHash<QString, QString> texts;
    QPlainTextEdit *openFile(const QString &path, bool makeCurrent, const QString &) override
    {
        // Recorded before the lookup, so a request for a path without a text still shows up in
        // opened, as showBody() relies on.
        opened << path + (makeCurrent ? "|current" : "");
        if (!texts.contains(path))
            return nullptr;
        // All paths share this one editor: opening another page replaces the text of the one
        // before.
        editor.setPlainText(texts.value(path));
        return &editor;
    }
};

// Makes a watched document report what its parses would report.
struct ParsedDocument
{
    // Not owned: the system is the parent of the documents it watches and deletes them.
    FlowDocument *document;

    // The node number becomes a pointer that serves only to tell definitions apart. Reporting a
    // name again with the same number updates that definition; another number adds a second one
    // beside it.
    void defines(const QString &name, const QList<QPair<QString, QString>> &calls, quintptr node = 0)
    {
        emit document->functionAdded(FunctionDefinitionInfo{name, calls, reinterpret_cast<ParseNode *>(node)});
    }
    // A loss carries only the name, so with several definitions of it in the document one report
    // takes away just one of them.
    void loses(const QString &name) { emit document->functionRemoved(name); }
};

// Each pair is the name of the call and the entity it is made on; the entity becomes the called
// end of the arrow.
const QList<QPair<QString, QString>> putToCommands{{"L1_PutPacket", "Commands"}};
const QList<QPair<QString, QString>> putToReplies{{"L1_PutPacket", "Replies"}};

} // namespace

class TestPXBody : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsAndSavesBodies();
    void readingFailures_data();
    void readingFailures();
    void addBodyRefusesATakenName();
    void watchSourceFileKeepsOneDocumentPerPath();
    void manySourcesTakeOneInotifyInstance();
    void functionsReachTheirBody();
    void repeatedParsesKeepTheIndexSize();
    void removedFunctionRemovesItsArrows();
    void arrowsStandAsIfDrawnAnew();
    void functionStaysWhileADefinitionRemains();
    void abortHandlerDrawsNothing();
    void removingASourceFileReportsItsFunctions();
    void removingASourceFileClosesItsDocument();
    void insertInteractionRefusals();
    void insertInteractionWritesTheCall();
    void cCallGoesIntoTheEntryPoint_data();
    void cCallGoesIntoTheEntryPoint();
    void showBody();
    void aLargeSourceIsAnalysedAfterTheLoad();
    void closingTheProjectEndsTheAnalysis();

private:
    PXSystem *open();
    ParsedDocument document(const QString &file, const QString &body = "DispatcherBody");
    const PXMetaInteraction *putPacketInC() const;
    // Writes a dispatcher.c of that many functions.
    void writeLargeSource(int functions);

    // Reset explicitly in cleanup(), while m_view, whose address the system was given, still
    // exists.
    std::unique_ptr<SystemFixture> m_fixture;
    std::unique_ptr<PromptRecorder> m_prompt;
    InteractionRecorder m_view;
    EditorPages m_pages;
    PXSystem *m_system = nullptr;
};

void TestPXBody::init()
{
    // Without the registration QSignalSpy could not record the PXBody* argument that
    // functionsReachTheirBody() reads back.
    qRegisterMetaType<PXBody *>("PXBody*");
    m_prompt = std::make_unique<PromptRecorder>();
    m_fixture = std::make_unique<SystemFixture>();
    // Qt Test runs all the test functions on one object, so plain members keep their contents from
    // the test before. The text in m_pages.editor is not reset here.
    m_view.calls.clear();
    m_pages.opened.clear();
    m_pages.texts.clear();
}

void TestPXBody::cleanup()
{
    // Closes the project before the prompts are compared, so that a prompt raised during closing
    // is counted too.
    m_fixture.reset();
    QCOMPARE(m_prompt->calls, QStringList());
}

// Opens the common system and attaches the recording view after the load, so the load itself draws
// nothing into m_view. Returns null if the load failed, which is why callers wrap it in QVERIFY.
PXSystem *TestPXBody::open()
{
    PXProject *project = m_fixture->open(withBodies);
    m_system = project ? project->system() : nullptr;
    if (m_system) {
        m_system->setInteractionView(&m_view);
    }
    return m_system;
}

// The watched document of an empty file.
ParsedDocument TestPXBody::document(const QString &file, const QString &body)
{
    // The file has to exist, since watchSourceFile() returns null for a missing one. Being empty,
    // it contributes no functions of its own, and the body sees just what the test reports.
    m_fixture->writeFile(file, QByteArray());
    return ParsedDocument{m_system->watchSourceFile(m_system->projectDirectory() + "/" + file, body)};
}

void TestPXBody::writeLargeSource(int functions)
{
    QByteArray text;
    // The names f0, f1 and so on are all different, so a source of 40000 functions must give
    // exactly 40000 definitions.
    for (int i = 0; i < functions; ++i)
        text += "int f" + QByteArray::number(i) + "(int a)\n{\n    return g(a, " + QByteArray::number(i) + ");\n}\n";
    m_fixture->writeFile("Source/Gateway/dispatcher.c", text);
}

const PXMetaInteraction *TestPXBody::putPacketInC() const
{
    // The metamodel can hold several interactions under one call name; the first one with an owner
    // is taken. The result is null if there is none, so insertInteractionRefusals() checks it
    // before use.
    for (const PXMetaInteraction *interaction : m_system->metamodel()->interactions.value("L1_PutPacket")) {
        if (interaction->owner)
            return interaction;
    }
    return nullptr;
}

void TestPXBody::loadsAndSavesBodies()
{
    QVERIFY(open());
    const PXBody *body = m_system->body("DispatcherBody");
    QVERIFY(body);
    QCOMPARE(body->entryPoint(), QString("Dispatcher_main"));
    QCOMPARE(body->type(), QString("entrypoint"));
    QCOMPARE(body->sourceFiles().size(), 3);
    QVERIFY(m_system->hasBody("OnAbort"));
    // None of the bodies' files exists: nothing to scan.
    QCOMPARE(m_prompt->progress, (QStringList{"begin|Parsing...|0", "end"}));
    QVERIFY(m_system->saveSystem(true));
    const QByteArray saved = m_fixture->systemText();
    // A body without source files still gets its empty element, with its attributes in this fixed
    // order.
    QVERIFY(saved.contains("        <body name=\"OnAbort\" entryPoint=\"abort_main\" type=\"abortHandler\">\n"
                           "            <sourceFiles/>\n"
                           "        </body>\n"));
    QVERIFY(saved.indexOf("DispatcherBody") < saved.indexOf("OnAbort"));
    // From here on m_system and body belong to the closed project and must not be used; the second
    // project is reached through the fixture.
    m_fixture->close();
    // Saving what was just read must reproduce the same bytes, so repeated loads and saves do not
    // alter the file.
    QVERIFY(m_fixture->open(saved)->system()->saveSystem(true));
    QCOMPARE(m_fixture->systemText(), saved);
}

void TestPXBody::readingFailures_data()
{
    QTest::addColumn<QByteArray>("bodies");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("loads");
    // The older form gives the entry point's function as "functionName"; it must come back from
    // entryPoint() as "B_main".
    QTest::newRow("older entry-point form") << QByteArray(
        "<entryPoints><entryPoint name=\"B\" functionName=\"B_main\" type=\"entrypoint\"/></entryPoints>")
                                            << QString() << true;
    // The message uses the element and attribute names of the older form: a missing "name" in
    // <body> is reported as "displayText" of <entryPoint>.
    QTest::newRow("no name") << QByteArray("<bodies><body entryPoint=\"e\" type=\"t\"/></bodies>")
                             << "<entryPoint> misses attribute displayText" << false;
    QTest::newRow("no entry point") << QByteArray("<bodies><body name=\"B\" type=\"t\"/></bodies>")
                                    << "<entryPoint> misses attribute functionName" << false;
    QTest::newRow("no type") << QByteArray("<bodies><body name=\"B\" entryPoint=\"e\"/></bodies>")
                             << "<entryPoint> misses attribute type" << false;
    QTest::newRow("empty source file")
        << QByteArray("<bodies><body name=\"B\" entryPoint=\"e\" type=\"t\"><sourceFiles><sourceFile value=\"\"/>"
                      "</sourceFiles></body></bodies>")
        << "<sourceFile> misses attribute value" << false;
    // An unknown child makes the load fail without a text of its own, so the recorded failure is
    // just "critical|".
    QTest::newRow("other child") << QByteArray("<bodies><body name=\"B\" entryPoint=\"e\" type=\"t\"><files/></body></bodies>")
                                 << QString() << false;
    QTest::newRow("name twice")
        << QByteArray("<bodies><body name=\"B\" entryPoint=\"e\" type=\"t\"/><body name=\"B\" entryPoint=\"f\" type=\"t\"/>"
                      "</bodies>")
        << "The entry point B is listed twice." << false;
}

void TestPXBody::readingFailures()
{
    QFETCH(QByteArray, bodies);
    QFETCH(QString, message);
    QFETCH(bool, loads);
    // ignoreMessage() also makes the test fail if the message never arrives, so the logged text is
    // checked along with the prompt.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, message.toUtf8());
    const QByteArray system = "<system rtosDir=\"@RTOS@\" version=\"1.8.0\">" + bodies + "</system>";
    PXProject *project = m_fixture->open(system);
    QCOMPARE(project != nullptr, loads);
    if (loads) {
        QCOMPARE(project->system()->body("B")->entryPoint(), QString("B_main"));
    } else {
        QCOMPARE(m_prompt->projectFailure(), "critical|" + message);
        // The failure prompt was expected; left in the list, it would make cleanup() fail.
        m_prompt->calls.clear();
    }
}

void TestPXBody::addBodyRefusesATakenName()
{
    QVERIFY(open());
    PXBody *registered = m_system->body("DispatcherBody");
    // A refused body stays with the caller, so the unique_ptr keeps it through the first attempt
    // and gives it up only for the call under the free name.
    auto body = std::make_unique<PXBody>(m_system);
    body->setName("DispatcherBody");
    QVERIFY(!m_system->addBody(body.get()));
    QVERIFY(!m_system->addBody(nullptr));
    QCOMPARE(m_system->body("DispatcherBody"), registered);
    QSignalSpy added(m_system, &PXSystem::bodyAdded);
    body->setName("Fresh");
    QVERIFY(m_system->addBody(body.release()));
    QCOMPARE(added.count(), 1);
}

void TestPXBody::watchSourceFileKeepsOneDocumentPerPath()
{
    QVERIFY(open());
    const QString path = m_system->projectDirectory() + "/Source/Gateway/dispatcher.c";
    // A missing file is not registered; a later call tries again.
    QVERIFY(!m_system->watchSourceFile(path, "DispatcherBody"));
    m_fixture->writeFile("Source/Gateway/dispatcher.c", "void Dispatcher_main(void) { }\n");
    FlowDocument *watched = m_system->watchSourceFile(path, "DispatcherBody");
    QVERIFY(watched);
    QCOMPARE(watched->parent(), m_system);
    QCOMPARE(watched->toPlainText(), QString("void Dispatcher_main(void) { }\n"));
    // The document keeps the body it was first watched for, and one pair of connections.
    QCOMPARE(m_system->watchSourceFile(path, QString()), watched);
    // The second call passed an empty body name; it must not detach the document from the body
    // whose functions it reports.
    QCOMPARE(watched->bodyName(), QString("DispatcherBody"));
    QSignalSpy added(m_system, &PXSystem::functionAddedToBody);
    watched->documentLayout();
    watched->parse();
    // One function gives one signal. Had the repeated watchSourceFile() call connected the
    // document again, the count would be 2.
    QCOMPARE(added.count(), 1);
    // Another spelling of the same file shares its document: two documents of
    // one file would each save over the other's edits.
    QCOMPARE(m_system->watchSourceFile(m_system->projectDirectory() + "/Source/./Gateway/../Gateway/dispatcher.c",
                                       QString()),
             watched);
    // A symbolic link to the folder gives a path that differs in its text even after "." and ".."
    // are resolved, so the system has to compare the real files.
    QVERIFY(QFile::link(m_system->projectDirectory() + "/Source", m_system->projectDirectory() + "/Linked"));
    QCOMPARE(m_system->watchSourceFile(m_system->projectDirectory() + "/Linked/Gateway/dispatcher.c", QString()),
             watched);
    // Closing it under either spelling closes the one document.
    QSignalSpy removed(m_system, &PXSystem::functionRemovedFromBody);
    // A QPointer turns null when its object is deleted, which shows that the document itself is
    // gone and not merely unregistered.
    QPointer<FlowDocument> closed = watched;
    m_system->removeSourceFile(m_system->projectDirectory() + "/Linked/Gateway/dispatcher.c");
    QCOMPARE(removed.count(), 1);
    QVERIFY(!closed);
}

namespace {
// The inotify instances the process holds open.
int inotifyInstances()
{
    int count = 0;
    const QDir descriptors("/proc/self/fd");
    // QDir::System lists entries that are neither regular files nor directories, as inotify
    // descriptors are.
    for (const QString &descriptor : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray link = QFile::encodeName(descriptors.filePath(descriptor));
        // readlink() does not terminate its result. The zeroed buffer and the byte held back
        // guarantee an end, and a longer target is cut to 63 characters and does not match. A
        // descriptor closed since the listing gives -1 and is skipped.
        if (::readlink(link.constData(), target, sizeof target - 1) > 0 && QByteArray(target) == "anon_inode:inotify")
            ++count;
    }
    return count;
}
} // namespace

// More source files than a user has inotify instances by default: all are
// watched through one, and a change to any of them is still read in.
void TestPXBody::manySourcesTakeOneInotifyInstance()
{
    const int files = 300;
    QByteArray sources;
    for (int i = 0; i < files; ++i) {
        const QByteArray name = "Source/many/unit" + QByteArray::number(i) + ".c";
        m_fixture->writeFile(name, "int unit" + QByteArray::number(i) + "(void) { return 0; }\n");
        sources += "<sourceFile value=\"" + name + "\"/>";
    }
    // Taken before the project opens, so instances the process already holds do not count; only
    // the difference is judged.
    const int before = inotifyInstances();
    // The empty <sourceFiles/> occurs only in OnAbort, so the generated files go to that body.
    // DispatcherBody's three files are missing on disk and not watched, hence exactly 300 watched
    // files.
    PXProject *project = m_fixture->open(QByteArray(withBodies).replace("<sourceFiles/>", "<sourceFiles>" + sources + "</sourceFiles>"));
    QVERIFY(project);
    m_system = project->system();
    QCOMPARE(FileWatch::watchedFileCount(), files);
    QVERIFY2(inotifyInstances() - before <= 1, qPrintable(QString::number(inotifyInstances() - before)));
    const QString changed = m_system->projectDirectory() + "/Source/many/unit150.c";
    FlowDocument *document = m_system->watchSourceFile(changed, QString());
    QVERIFY(document);
    m_fixture->writeFile("Source/many/unit150.c", "int changed(void) { return 1; }\n");
    // The change arrives through the event loop, so the test keeps processing events until the
    // text matches, for up to 5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(document->toPlainText(), QString("int changed(void) { return 1; }\n"), 5000);
}

void TestPXBody::functionsReachTheirBody()
{
    QVERIFY(open());
    QSignalSpy added(m_system, &PXSystem::functionAddedToBody);
    // The report runs from the document through the system to the body, and finishes within this
    // call: the checks that follow do not wait.
    document("Source/Gateway/dispatcher.c").defines("Dispatcher_main", putToCommands, 1);
    PXBody *body = m_system->body("DispatcherBody");
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().at(0).value<PXBody *>(), body);
    QCOMPARE(added.first().at(1).toString(), QString("Dispatcher_main"));
    const PXFunctionRecord *record = body->function("Dispatcher_main");
    QVERIFY(record);
    QCOMPARE(record->file, m_system->projectDirectory() + "/Source/Gateway/dispatcher.c");
    QCOMPARE(record->calls, putToCommands);
    // The new definition's calls are drawn from every entity the body serves;
    // nothing else is cleared or drawn again.
    QCOMPARE(m_view.calls, (QStringList{"Commands|L1_PutPacket|Dispatcher", "Commands|L1_PutPacket|Relay"}));

    // Documents without a body, or for a body that does not exist, record nothing.
    document("Source/other.c", QString()).defines("other", putToCommands);
    // "Ghost" names no body in the system, so there is nothing to record the function in and no
    // signal goes out.
    document("Source/ghost.c", "Ghost").defines("ghost", putToCommands);
    QCOMPARE(added.count(), 1);

    // An entity that joins later gets the arrows of its body's calls.
    m_view.calls.clear();
    auto *late = new PXEntity(m_system);
    late->setType("task");
    late->setValue("name", "Late");
    late->setValue("entrypoint", "DispatcherBody");
    // Type, name and entry point are set before the entity is added, so that adding it can already
    // find the body's calls and draw them.
    m_system->addEntity(late);
    QVERIFY(m_view.calls.contains("Commands|L1_PutPacket|Late"));
}

void TestPXBody::repeatedParsesKeepTheIndexSize()
{
    QVERIFY(open());
    ParsedDocument parsed = document("Source/Gateway/dispatcher.c");
    parsed.defines("Dispatcher_main", putToCommands, 1);
    parsed.defines("helper", putToCommands, 2);
    QCOMPARE(m_system->bodies().value("DispatcherBody")->functions().size(), 2);
    // The index counts a call on an entity once per body, not once per function: Dispatcher_main
    // and helper both put to Commands, yet the count is 1.
    QCOMPARE(m_system->interactionCount("Commands"), 1);
    for (int parse = 0; parse < 3; ++parse) {
        // A parse that finds the same definitions again, and one that rebuilds them.
        parsed.defines("Dispatcher_main", putToCommands, 1);
        // A rebuilt definition is lost and then reported under a new node, here 3, 4 and 5 in
        // turn. If the loss left its record behind, the sizes checked below would grow with each
        // pass.
        parsed.loses("helper");
        parsed.defines("helper", putToCommands, 3 + parse);
    }
    QCOMPARE(m_system->body("DispatcherBody")->functions().size(), 2);
    QCOMPARE(m_system->body("DispatcherBody")->definitions().size(), 2);
    // Both functions make the same call of the same body: one entry.
    QCOMPARE(m_system->interactionCount("Commands"), 1);
    parsed.defines("reply", putToReplies, 9);
    QCOMPARE(m_system->interactionCount("Commands"), 1);
    QCOMPARE(m_system->interactionCount("Replies"), 1);
    parsed.loses("reply");
    // The entry disappears with the last function making the call. The Commands entry was
    // unaffected by reply, whose only call is on Replies.
    QCOMPARE(m_system->interactionCount("Replies"), 0);
}

void TestPXBody::removedFunctionRemovesItsArrows()
{
    QVERIFY(open());
    ParsedDocument parsed = document("Source/Gateway/dispatcher.c");
    parsed.defines("Dispatcher_main", putToCommands, 1);
    parsed.defines("reply", putToReplies, 2);
    m_view.calls.clear();
    QSignalSpy removed(m_system, &PXSystem::functionRemovedFromBody);
    parsed.loses("Dispatcher_main");
    QCOMPARE(removed.count(), 1);
    QVERIFY(!m_system->body("DispatcherBody")->function("Dispatcher_main"));
    // The loss of one function removes one arrow for each task that uses the body; nothing is
    // cleared, and the arrows of reply are left alone.
    QCOMPARE(m_view.calls, (QStringList{"remove|Commands|L1_PutPacket|Dispatcher", "remove|Commands|L1_PutPacket|Relay"}));
    // Drawing the arrows into Commands anew finds no caller any more.
    m_view.calls.clear();
    // A changed value makes the system clear the entity and draw it again from the index. Only the
    // clearing is recorded, so the index no longer holds the lost call.
    m_system->entity("Commands")->setValue("memoryGroup", "Custom");
    QCOMPARE(m_view.calls, QStringList{"clear|Commands"});
}

// However the definitions came and went, the arrows left standing are those that
// drawing the entities anew from the body's code gives: one per call made.
void TestPXBody::arrowsStandAsIfDrawnAnew()
{
    QVERIFY(open());
    ParsedDocument parsed = document("Source/Gateway/dispatcher.c");
    const QList<QPair<QString, QString>> twiceToCommands{{"L1_PutPacket", "Commands"}, {"L1_PutPacket", "Commands"}};
    // Two equal calls in one function stand as two arrows per task, unlike in the index, which
    // counts them once.
    parsed.defines("Dispatcher_main", twiceToCommands, 1);
    parsed.defines("helper", putToCommands, 2);
    parsed.defines("reply", putToReplies, 3);
    // The same definition reported again with other calls, then one lost.
    parsed.defines("Dispatcher_main", putToReplies, 1);
    parsed.loses("helper");
    parsed.defines("helper", twiceToCommands, 4);
    // Commands is called twice by helper, and Replies once each by Dispatcher_main and reply. That
    // makes four calls, and with two tasks sharing the body, eight arrows.
    const QStringList expected{"Commands|L1_PutPacket|Dispatcher", "Commands|L1_PutPacket|Dispatcher",
                               "Commands|L1_PutPacket|Relay",      "Commands|L1_PutPacket|Relay",
                               "Replies|L1_PutPacket|Dispatcher",  "Replies|L1_PutPacket|Dispatcher",
                               "Replies|L1_PutPacket|Relay",       "Replies|L1_PutPacket|Relay"};
    QCOMPARE(m_view.standing(), expected);
    // Changed entities are cleared and drawn anew from the index.
    for (const char *name : {"Dispatcher", "Relay", "Commands", "Replies"})
        m_system->entity(name)->setValue("memoryGroup", "Custom");
    // Each of these arrows joins two changed entities and is cleared from both ends. A redraw that
    // added an arrow again from the second end without clearing it first would show here as a
    // duplicate.
    QCOMPARE(m_view.standing(), expected);
    parsed.loses("Dispatcher_main");
    parsed.loses("reply");
    parsed.loses("helper");
    QCOMPARE(m_view.standing(), QStringList());
    QCOMPARE(m_system->interactionCount("Commands"), 0);
    QCOMPARE(m_system->interactionCount("Replies"), 0);
}

void TestPXBody::functionStaysWhileADefinitionRemains()
{
    QVERIFY(open());
    ParsedDocument parsed = document("Source/Gateway/dispatcher.c");
    // Both branches of a conditional define the function.
    parsed.defines("Dispatcher_main", putToCommands, 1);
    parsed.defines("Dispatcher_main", putToReplies, 2);
    PXBody *body = m_system->body("DispatcherBody");
    // With two definitions of one name, function() returns the one reported last.
    QCOMPARE(body->function("Dispatcher_main")->calls, putToReplies);
    parsed.loses("Dispatcher_main");
    QVERIFY(body->function("Dispatcher_main"));
    // The first loss takes away one of the two definitions; function() finds nothing only after
    // the second.
    QCOMPARE(body->definitions().size(), 1);
    parsed.loses("Dispatcher_main");
    QVERIFY(!body->function("Dispatcher_main"));

    // The same name in another file of the body is another definition.
    parsed.defines("Dispatcher_main", putToCommands, 1);
    document("Source/Gateway/helpers.c").defines("Dispatcher_main", putToCommands, 1);
    // The loss comes from dispatcher.c and so concerns only that file's definition; the one in
    // helpers.c takes over as the record for the name.
    parsed.loses("Dispatcher_main");
    QCOMPARE(body->function("Dispatcher_main")->file, m_system->projectDirectory() + "/Source/Gateway/helpers.c");
}

void TestPXBody::abortHandlerDrawsNothing()
{
    QVERIFY(open());
    // Gives the abort handler a task that uses it. Without one, the empty list of arrows below
    // would prove nothing about the body's type.
    m_system->entity("Lonely")->setValue("entrypoint", "OnAbort");
    m_view.calls.clear();
    QSignalSpy added(m_system, &PXSystem::functionAddedToBody);
    document("Source/abort.c", "OnAbort").defines("abort_main", putToCommands, 1);
    QCOMPARE(added.count(), 1);
    // The function is recorded and signalled as for other bodies; only the drawing of its calls is
    // left out.
    QVERIFY(m_system->body("OnAbort")->function("abort_main"));
    QCOMPARE(m_view.calls, QStringList());
}

void TestPXBody::removingASourceFileReportsItsFunctions()
{
    QVERIFY(open());
    document("Source/Gateway/dispatcher.c").defines("Dispatcher_main", putToCommands, 1);
    document("Source/Gateway/helpers.c").defines("helper", putToCommands, 2);
    PXBody *body = m_system->body("DispatcherBody");
    QSignalSpy removed(m_system, &PXSystem::functionRemovedFromBody);
    QSignalSpy fileRemoved(m_system, &PXSystem::bodyRemovedSourceFile);
    // The body takes the path as it lists it, relative to the project, while
    // PXSystem::removeSourceFile() is given an absolute one elsewhere in these tests.
    QVERIFY(body->removeSourceFile("Source/Gateway/helpers.c"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(1).toString(), QString("helper"));
    QCOMPARE(fileRemoved.count(), 1);
    QCOMPARE(body->sourceFiles(), (QStringList{"Source/Gateway/dispatcher.c", "Source/Gateway/more.c"}));
    // The file is no longer listed, so the second removal returns false.
    QVERIFY(!body->removeSourceFile("Source/Gateway/helpers.c"));
    QSignalSpy fileAdded(m_system, &PXSystem::bodyAddedSourceFile);
    body->addSourceFile("Source/Gateway/helpers.c");
    QCOMPARE(fileAdded.count(), 1);
}

void TestPXBody::removingASourceFileClosesItsDocument()
{
    QVERIFY(open());
    const QString path = m_system->projectDirectory() + "/Source/Gateway/dispatcher.c";
    m_fixture->writeFile("Source/Gateway/dispatcher.c", "void Dispatcher_main(void) { }\n");
    // Held by a QPointer, because the removal below deletes the document.
    QPointer<FlowDocument> watched = m_system->watchSourceFile(path, "DispatcherBody");
    watched->documentLayout();
    watched->parse();
    QVERIFY(m_system->body("DispatcherBody")->function("Dispatcher_main"));
    QSignalSpy removed(m_system, &PXSystem::functionRemovedFromBody);
    m_system->removeSourceFile(path);
    QVERIFY(!watched);
    // The body learns of each function that goes with the document, so no record is left pointing
    // at a deleted one.
    QCOMPARE(removed.count(), 1);
    QVERIFY(!m_system->body("DispatcherBody")->function("Dispatcher_main"));
    // Watched again, the file gets a fresh document.
    FlowDocument *again = m_system->watchSourceFile(path, QString());
    QVERIFY(again);
    // A document that had survived would still name "DispatcherBody", as a watched document keeps
    // its first body; the empty name shows this one is new.
    QCOMPARE(again->bodyName(), QString());
}

void TestPXBody::insertInteractionRefusals()
{
    QVERIFY(open());
    const PXMetaInteraction *interaction = putPacketInC();
    QVERIFY(interaction);
    PXEntity *commands = m_system->entity("Commands");
    // The three calls fail at successive stages: Replies is a hub and has no body, Lonely names a
    // body that does not exist, and Dispatcher has its body but no source file on disk to hold the
    // call. The warnings are compared in that order.
    m_system->insertInteraction(m_system->entity("Replies"), interaction, commands);
    m_system->insertInteraction(m_system->entity("Lonely"), interaction, commands);
    m_system->insertInteraction(m_system->entity("Dispatcher"), interaction, commands);
    QCOMPARE(m_prompt->calls, (QStringList{"warning|Korvel|There is no body to add the interaction to.",
                                           "warning|Error inserting Interaction|The Task has no body!",
                                           "warning|Korvel|Could not find the place where to insert the interaction."}));
    m_prompt->calls.clear();
}

void TestPXBody::insertInteractionWritesTheCall()
{
    QVERIFY(open());
    const QString path = m_system->projectDirectory() + "/Source/Gateway/dispatcher.c";
    const QString text = "void Dispatcher_main(void)\n{\n    for (;;) {\n    }\n}\n";
    // The same text goes to the page, the disk and the watched document: the parse finds the place
    // in the document, and the call is then written into the page's editor.
    m_pages.texts.insert(path, text);
    m_fixture->writeFile("Source/Gateway/dispatcher.c", text.toUtf8());
    FlowDocument *parsed = m_system->watchSourceFile(path, "DispatcherBody");
    parsed->documentLayout();
    parsed->parse();
    m_system->insertInteraction(m_system->entity("Dispatcher"), putPacketInC(), m_system->entity("Commands"));
    QCOMPARE(m_prompt->calls, QStringList());
    QCOMPARE(m_pages.opened, QStringList{path + "|current"});
    // The call goes on a line of its own before the loop, with the loop's indentation, and takes
    // the called entity as its first argument.
    QVERIFY(m_pages.editor.toPlainText().contains("L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);\n    for"));
}

void TestPXBody::cCallGoesIntoTheEntryPoint_data()
{
    // The source with the line that the call takes marked "@" (indented as
    // the call); without a mark, the source has no place for the call.
    QTest::addColumn<QString>("layout");
    const QString head = "#include <L1_api.h>\n";
    // A decoy: a helper with its own "for" and its own call on Commands. Searching the text for
    // the first "for" would put the call here instead of in the entry point.
    const QString drain = "static void drain(void)\n{\n    for (int i = 0; i < 3; i++)\n"
                          "        L1_GetPacket(Commands, L1_NO_WAIT);\n}\n";
    const QString entry = "void Dispatcher_main(L1_TaskArguments arguments)\n{\n";
    QTest::newRow("the loop of the entry point")
        << head + entry + "    (void)arguments;\n    @\n    for (;;) {\n    }\n}\n";
    QTest::newRow("a prototype first, a helper with a loop between")
        << head + "void Dispatcher_main(L1_TaskArguments arguments);\n" + drain + entry
               + "    drain();\n    @\n    for (;;) {\n        (void)arguments;\n    }\n}\n";
    QTest::newRow("a helper with a loop before the entry point")
        << head + drain + entry + "    @\n    for (;;)\n        drain();\n}\n";
    QTest::newRow("a helper with a loop after the entry point")
        << head + "static void drain(void);\n" + entry + "    @\n    for (;;)\n        drain();\n}\n" + drain;
    QTest::newRow("the name and the word in a comment above")
        << "/* Dispatcher_main runs for ever. */\n" + head + entry
               + "    /* wait for packets */\n    @\n    for (;;) {\n        (void)arguments;\n    }\n}\n";
    QTest::newRow("the word in a string first")
        << head + entry + "    const char *what = \"for\";\n    (void)what;\n    @\n    for (;;) {\n"
               + "        (void)arguments;\n    }\n}\n";
    QTest::newRow("the loop inside a while")
        << head + entry + "    while (arguments) {\n        @\n        for (;;) {\n        }\n    }\n}\n";
    // The call goes before the "if". Placed directly before the "for", it would become the body of
    // the "if" and leave the loop to run unconditionally.
    QTest::newRow("the loop as the body of an if")
        << head + entry + "    @\n    if (arguments)\n        for (;;) {\n        }\n}\n";
    // Here the loop is a statement of its own within the case, so the call can stand directly
    // before it, after the label.
    QTest::newRow("the loop after a case label")
        << head + entry + "    switch (arguments != 0) {\n    case 1:\n        @\n        for (;;) {\n        }\n"
               + "    default:\n        break;\n    }\n}\n";
    QTest::newRow("tabs") << head + entry + "\t(void)arguments;\n\t@\n\tfor (;;) {\n\t}\n}\n";
    // No mark: the loop does not begin its line, so the call cannot be put on a line before it and
    // the source must stay unchanged. The next row is the same case with a multi-line body.
    QTest::newRow("a one-line definition")
        << head + "void Dispatcher_main(L1_TaskArguments arguments) { (void)arguments; for (;;) { } }\n";
    QTest::newRow("the loop on the line of a statement")
        << head + entry + "    (void)arguments; for (;;) {\n    }\n}\n";
    // Only a "for" counts as the place for the call. The "while" does not, and the "for" in drain
    // must not be taken in its stead.
    QTest::newRow("a while loop above a helper with a for")
        << head + entry + "    (void)arguments;\n    while (1) {\n    }\n}\n" + drain;
    QTest::newRow("a do loop") << head + entry + "    do {\n        (void)arguments;\n    } while (1);\n}\n";
    QTest::newRow("no loop") << head + entry + "    (void)arguments;\n}\n";
    QTest::newRow("the word only in a comment and a string")
        << head + entry + "    /* for ever */\n    const char *what = \"for\";\n    (void)what;\n"
               + "    (void)arguments;\n}\n";
    QTest::newRow("only a prototype and a helper") << head + "void Dispatcher_main(L1_TaskArguments arguments);\n" + drain;
}

// Over entry points of many shapes, the call goes into the entry point's
// definition before the statement that holds its loop, and the file still
// compiles; or the file stays as it was and the user is told.
void TestPXBody::cCallGoesIntoTheEntryPoint()
{
    QFETCH(QString, layout);
    QVERIFY(open());
    const int mark = layout.indexOf('@');
    // The start of the line with the mark. For "{\n    @\n    for", the text loses "    @\n", six
    // characters, while the written form has the call where "@" stood. Without a mark this value
    // is unused and both forms equal the layout.
    const int markLine = layout.lastIndexOf('\n', mark) + 1;
    const QString text = mark < 0 ? layout : QString(layout).remove(markLine, layout.indexOf('\n', mark) + 1 - markLine);
    const QString written = QString(layout).replace('@', "L1_PutPacket(Commands, L1_INFINITE_TIMEOUT);");
    const QString path = m_system->projectDirectory() + "/Source/Gateway/dispatcher.c";
    m_pages.texts.insert(path, text);
    m_fixture->writeFile("Source/Gateway/dispatcher.c", text.toUtf8());
    FlowDocument *parsed = m_system->watchSourceFile(path, "DispatcherBody");
    // Finishes the analysis now, so that the insertion works on complete results and does not
    // depend on the event loop.
    parsed->settleAnalysis();
    // The editor keeps its text from one row to the next, and a refused insertion opens no page.
    // Setting the text here makes the comparison below valid for those rows too.
    m_pages.editor.setPlainText(text);

    m_system->insertInteraction(m_system->entity("Dispatcher"), putPacketInC(), m_system->entity("Commands"));
    QCOMPARE(m_pages.editor.toPlainText(), written);
    if (mark < 0) {
        QCOMPARE(m_prompt->calls,
                 QStringList{"warning|Korvel|Could not find the place where to insert the interaction."});
        // A refusal comes before any page is opened, so the user is not taken to a file that was
        // not changed.
        QCOMPARE(m_pages.opened, QStringList());
        m_prompt->calls.clear();
    } else {
        QCOMPARE(m_pages.opened, QStringList{path + "|current"});
    }
    // The call stands in the entry point's definition as its parse reads it.
    parsed->setPlainText(written);
    parsed->parse();
    const PXFunctionRecord *entryPoint = m_system->body("DispatcherBody")->function("Dispatcher_main");
    // Rows without a mark expect no such call: the record is either missing, as with a mere
    // prototype, or lacks it. A call written into drain would not count, since only
    // Dispatcher_main is looked up.
    QCOMPARE(entryPoint && entryPoint->calls.contains({"L1_PutPacket", "Commands"}), mark >= 0);
    // Before and after, the file compiles against the installation's header.
    const QString gcc = QStandardPaths::findExecutable("gcc");
    // Without gcc on the machine the compile check is left out, and the checks above still count.
    if (gcc.isEmpty())
        return;
    // Gives Commands a value, so that the calls naming it compile.
    m_fixture->writeFile("Include/L1_nodes_data.h", "enum { Commands = 1 };\n");
    // The source is compiled before the insertion as well, so that an error in the row itself is
    // not blamed on the inserted call.
    for (const QString &source : {text, written}) {
        m_fixture->writeFile("Source/Gateway/check.c", source.toUtf8());
        QProcess compiler;
        compiler.start(gcc, {"-fsyntax-only", "-I", QString(SAMPLE_RTOS_DIR) + "/share/include",
                             "-I", m_system->projectDirectory() + "/Include",
                             m_system->projectDirectory() + "/Source/Gateway/check.c"});
        QVERIFY(compiler.waitForFinished(60000));
        QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());
    }
}

void TestPXBody::showBody()
{
    QVERIFY(open());
    QTest::ignoreMessage(QtWarningMsg, "The Entry-Point does not exist");
    m_system->showBody("Nothing");
    QCOMPARE(m_pages.opened, QStringList());
    m_system->showBody("DispatcherBody");
    const QString folder = m_system->projectDirectory() + "/Source/Gateway/";
    // Every source file of the body is requested, in the order listed, although none exists on
    // disk and the recorder returns no page for them.
    QCOMPARE(m_pages.opened, (QStringList{folder + "dispatcher.c|current", folder + "helpers.c|current",
                                          folder + "more.c|current"}));
}

// The load leaves a large source of a body to be scanned and parsed as the
// event loop comes round: it turns while the functions come in, and the text
// stays out of the document, which no editor shows.
void TestPXBody::aLargeSourceIsAnalysedAfterTheLoad()
{
    writeLargeSource(40000);
    int turns = 0;
    QTimer turning;
    connect(&turning, &QTimer::timeout, [&turns] { ++turns; });
    // A zero timer fires each time the event loop comes round, so turns numbers the rounds.
    turning.start(0);
    QVERIFY(open());
    QSet<int> turnsWithFunctions;
    connect(m_system, &PXSystem::functionAddedToBody, [&] { turnsWithFunctions.insert(turns); });
    const PXBody *body = m_system->body("DispatcherBody");
    // Nothing has been reported when the load returns, so the connection made just above misses no
    // function.
    QVERIFY(body->definitions().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(body->definitions().size(), 40000, 60000);
    // Each function notes the round it arrived in. More than one distinct round means the analysis
    // gave control back to the event loop in between.
    QVERIFY2(turnsWithFunctions.size() > 1, "the functions came in one go");
    const FlowDocument *document = body->definitions().first()->document;
    QVERIFY(document->holdsTextBack());
    QVERIFY(document->isEmpty());
}

// Closed while a large source is scanned or parsed, the project reports
// nothing more and leaves nothing running.
void TestPXBody::closingTheProjectEndsTheAnalysis()
{
    writeLargeSource(40000);
    QVERIFY(open());
    const PXBody *body = m_system->body("DispatcherBody");
    // Runs the event loop just until the first functions arrive, so that the project is closed in
    // the middle of the analysis.
    while (body->definitions().isEmpty())
        QCoreApplication::processEvents();
    // If all the functions were already in, closing would interrupt nothing and the test would
    // prove nothing.
    QVERIFY(body->definitions().size() < 40000);
    QPointer<FlowDocument> document = body->definitions().first()->document.data();
    m_fixture->close();
    QVERIFY(!document);
    // Keeps the event loop running for a while after closing, so that work left over from the
    // analysis would still show itself by acting on the deleted objects.
    QTest::qWait(200);
}

QTEST_MAIN(TestPXBody)
#include "tst_PXBody.moc"
