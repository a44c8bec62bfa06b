// The trace-file reader: its stop messages with their positions, the well-formedness
// checks, attribute values, timestamps, ID decoding and the event records.
#include "model/Hub.h"
#include "model/Node.h"
#include "model/PrefixedNumber.h"
#include "model/ShownName.h"
#include "model/Task.h"
#include "model/TimeCourse.h"
#include "tracegen/CounterForms.h"
#include "TraceTestSupport.h"
#include "XmlConformanceCases.h"

#include <QTreeWidgetItem>
#include <QtTest>

#include <cmath>
#include <tuple>
#include <vector>

class TraceReaderTests : public QObject
{
    Q_OBJECT

private slots:
    void numbersReadLikeQt_data();
    void numbersReadLikeQt();
    void stopMessages_data();
    void stopMessages();
    void stopPositionCountsCharactersNotBytes();
    void stopPositionAfterManyBlocks();
    void stopPositionOnOneLongLine();
    void malformedDocuments_data();
    void malformedDocuments();
    void wellFormedDocuments_data();
    void wellFormedDocuments();
    void fuzzerSeeds_data();
    void fuzzerSeeds();
    void entityReferencesInNames();
    void nodeAttributes_data();
    void nodeAttributes();
    void numberForms();
    void elementNamesAreCaseSensitive();
    void taskDeclarations();
    void tasksByPriorityOrder();
    void itemRowsInTheOrderItemsWereMade();
    void manyTasksInAnyOrderAreFoundById();
    void serviceRedeclarationReplaces();
    void implicitSwitchToKernel_data();
    void implicitSwitchToKernel();
    void counterValues();
    void oneCounterWithWraps();
    void twoCountersExact();
    void gigahertzCounterLosesNothing();
    void decreasingTimeIsCorrected();
    void counterGlitchKeepsTheLaterSpacing();
    void countersOffTheirCourse_data();
    void countersOffTheirCourse();
    void highCounterOfTheFinerUnitGoesDownAtEachStep();
    void counterFormsReadExactly_data();
    void counterFormsReadExactly();
    void timeBeyond64BitsIsRefused_data();
    void timeBeyond64BitsIsRefused();
    void taskSwitchDecoding();
    void hubRequestsLocalAndRemote();
    void packetDecodingAndIndex();
    void userMarkerDecoding();
    void unknownTypeKeepsParam2();
    void leadingSyncMarker();
    void equalTimestamps();
    void durationRunsOverSyncRecords();
    void lnDurationValues();
    void runTimesAndShares();
    void singleEventHasNoTime();
    void timeAxesMatchBackwardScan();
    void nodeLabel();
    void longNamesAreKeptAndShownCut_data();
    void longNamesAreKeptAndShownCut();
    void laterNodeElementDecodesLaterEvents();

private:
    TraceFiles files;
};

void TraceReaderTests::numbersReadLikeQt_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"0", "12", " 12 ", "\t7\n", "0x1F", "0X1f", "010", "08", "abc", "", "-",
                             "+5", "-1", "-0x10", "0x", "2147483647", "2147483648", "-2147483648",
                             "-2147483649", "4294967295", "4294967296", "0xFFFFFFFF", "1 2", "12a",
                             "0x-1", "99999999999999999999", "-0"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TraceReaderTests::numbersReadLikeQt()
{
    QFETCH(QString, text);
    const QByteArray bytes = text.toLatin1();
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    bool qtOk = false;
    const int qtInt = text.toInt(&qtOk, 0);
    qint32 ours = 0;
    QCOMPARE(PrefixedNumber::toInt(view, 0, &ours), qtOk);
    QCOMPARE(PrefixedNumber::intOrZero(view), qtInt);
    const int qtDecimal = text.toInt(&qtOk, 10);
    QCOMPARE(PrefixedNumber::toInt(view, 10, &ours), qtOk);
    QCOMPARE(PrefixedNumber::intOrZero(view, 10), qtDecimal);
    QCOMPARE(PrefixedNumber::uintOrZero(view), text.toUInt(nullptr, 0));
}

void TraceReaderTests::stopMessages_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("offending");
    QTest::addColumn<QString>("message");

    const QByteArray node = "<node id=\"1\"/>\n";
    const QByteArray trace = node + "<trace lowCounterHz=\"1\" highCounterHz=\"1\"/>\n";
    QTest::newRow("node without id") << QByteArray() << QByteArray("<node name=\"x\"/>")
                                     << "NodeID not present in the <node> tag. Parsing stopped.";
    QTest::newRow("node with empty id") << QByteArray() << QByteArray("<node id=\"\" name=\"x\"/>")
                                        << "NodeID not present in the <node> tag. Parsing stopped.";
    QTest::newRow("task before tasks") << node << QByteArray("<task id=\"1\" name=\"a\"/>")
                                       << "<tasks> tag not present. Parsing stopped.";
    QTest::newRow("task without id") << QByteArray("<tasks>\n") << QByteArray("<task name=\"a\"/>")
                                     << "Attribute 'id' not present in the <task> tag. Parsing stopped.";
    QTest::newRow("task without name") << QByteArray("<tasks>\n") << QByteArray("<task id=\"1\" priority=\"2\"/>")
                                       << "Attribute 'name' not present in the <task> tag. Parsing stopped.";
    QTest::newRow("hub before hubs") << node << QByteArray("<hub id=\"1\" name=\"a\"/>")
                                     << "No <hubs> tag found. Parsing stopped.";
    QTest::newRow("hub without id") << QByteArray("<hubs>\n") << QByteArray("<hub name=\"a\"/>")
                                    << "Attribute 'id' not present in any <hub> tag. Parsing stopped.";
    QTest::newRow("hub without name") << QByteArray("<hubs>\n") << QByteArray("<hub id=\"1\"/>")
                                      << "Attribute 'name' not present in the <hub> tag. Parsing stopped.";
    QTest::newRow("service before services") << node << QByteArray("<service id=\"1\" name=\"a\"/>")
                                             << "The <services> tag not present. Parsing stopped.";
    QTest::newRow("service without id") << QByteArray("<services>\n") << QByteArray("<service name=\"a\"/>")
                                        << "Attribute 'id' not present in the <service> tag. Parsing stopped.";
    QTest::newRow("service without name") << QByteArray("<services>\n") << QByteArray("<service id=\"1\"/>")
                                          << "Attribute 'name' not present in the <service> tag. Parsing stopped.";
    QTest::newRow("trace without lowCounterHz") << node << QByteArray("<trace highCounterHz=\"1\"/>")
                                                << "Attribute 'lowCounterHz'  not present in the <trace> tag. Parsing stopped.";
    QTest::newRow("trace without highCounterHz") << node << QByteArray("<trace lowCounterHz=\"1\"/>")
                                                 << "Attribute 'highCounterHz' not present in the <trace> tag. Parsing stopped.";
    QTest::newRow("event before trace")
        << node << QByteArray("<event type=\"0\" lowCounter=\"0\" highCounter=\"0\" param1=\"0\" param2=\"0\"/>")
        << "<trace> tag not present. Parsing stopped.";
    QTest::newRow("event without type")
        << trace << QByteArray("<event lowCounter=\"0\" highCounter=\"0\" param1=\"0\" param2=\"0\"/>")
        << "Attribute 'type' not present in the <event> tag. Parsing stopped.";
    QTest::newRow("event without lowCounter")
        << trace << QByteArray("<event type=\"0\" highCounter=\"0\" param1=\"0\" param2=\"0\"/>")
        << "Attribute 'lowCounter' not present in the <event> tag. Parsing stopped.";
    QTest::newRow("event without highCounter")
        << trace << QByteArray("<event type=\"0\" lowCounter=\"0\" param1=\"0\" param2=\"0\"/>")
        << "Attribute 'highCounter' not present in the <event> tag. Parsing stopped.";
    QTest::newRow("event without param1")
        << trace << QByteArray("<event type=\"0\" lowCounter=\"0\" highCounter=\"0\" param2=\"0\"/>")
        << "Attribute 'paramt1' not present in the <event> tag. Parsing stopped.";
    QTest::newRow("event without param2")
        << trace << QByteArray("<event type=\"0\" lowCounter=\"0\" highCounter=\"0\" param1=\"0\"/>")
        << "Attribute 'param2' not present in the <event> tag. Parsing stopped.";
    QTest::newRow("event before node")
        << QByteArray("<trace lowCounterHz=\"1\" highCounterHz=\"1\"/>\n")
        << QByteArray("<event type=\"0\" lowCounter=\"0\" highCounter=\"0\" param1=\"0\" param2=\"0\"/>")
        << "<node> tag not present before the first <event> tag. Parsing stopped.";
    QTest::newRow("highCounterHz 0") << node << QByteArray("<trace lowCounterHz=\"1\" highCounterHz=\"0\"/>")
                                     << "Attribute 'highCounterHz' is not a frequency above 0 in the <trace> tag. Parsing stopped.";
    QTest::newRow("highCounterHz not a number") << node << QByteArray("<trace lowCounterHz=\"1\" highCounterHz=\"fast\"/>")
                                                << "Attribute 'highCounterHz' is not a frequency above 0 in the <trace> tag. Parsing stopped.";
    for (const char* size : {"0", "32", "-3", "wide"}) {
        QTest::newRow(qPrintable(QString("entityIdSize %1").arg(size)))
            << QByteArray() << QString("<node id=\"1\" entityIdSize=\"%1\"/>").arg(size).toUtf8()
            << "Attribute 'entityIdSize' must lie between 1 and 31 in the <node> tag. Parsing stopped.";
    }
}

// The offending element stands alone on the last line; a start tag is located at the
// '/' of its closing "/>".
void TraceReaderTests::stopMessages()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, offending);
    QFETCH(QString, message);
    const QByteArray document = "<t>\n" + before + offending + "\n</t>\n";
    const int line = before.count('\n') + 2;
    QString refusal;
    QVERIFY(!files.load(document, &refusal));
    QCOMPARE(refusal, QString("%1\nLine: %2, column: %3").arg(message).arg(line).arg(offending.size() - 1));
}

void TraceReaderTests::stopPositionCountsCharactersNotBytes()
{
    QString refusal;
    QVERIFY(!files.load("<t>\n\t<hub name=\"M\xc3\xbc\xf0\x9f\x98\x80\">\n</hub></t>", &refusal));
    // Tab, then "<hub name="Mü" and a character outside the BMP (two UTF-16 units), then '"', '>'.
    QCOMPARE(refusal, QString("No <hubs> tag found. Parsing stopped.\nLine: 2, column: 18"));
}

void TraceReaderTests::stopPositionAfterManyBlocks()
{
    QByteArray document = "<t>\n<node id=\"1\"/>\n<trace lowCounterHz=\"0\" highCounterHz=\"1000\"/>\n";
    const int events = 40000;
    for (int i = 0; i < events; ++i)
        document += eventAt(0, quint32(i), 1, 0x101);
    document += "  <hub id=\"1\" name=\"late\"/>\n</t>\n";
    QString refusal;
    QVERIFY(!files.load(document, &refusal));
    QCOMPARE(refusal, QString("No <hubs> tag found. Parsing stopped.\nLine: %1, column: 26").arg(events + 4));
}

void TraceReaderTests::stopPositionOnOneLongLine()
{
    QByteArray document = "<t><node id=\"1\"/><trace lowCounterHz=\"0\" highCounterHz=\"1000\"/>";
    for (int i = 0; i < 30000; ++i)
        document += eventAt(0, quint32(i), 1, 0x101).trimmed();
    const QByteArray offending = "<hub id=\"1\" name=\"late\"/>";
    const int column = document.size() + offending.size() - 1;
    QString refusal;
    QVERIFY(!files.load(document + offending + "</t>", &refusal));
    QCOMPARE(refusal, QString("No <hubs> tag found. Parsing stopped.\nLine: 1, column: %1").arg(column));
}

void TraceReaderTests::malformedDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("refusal");
    for (const RefusedDocument& refused : refusedDocuments()) {
        QTest::newRow(refused.name) << refused.bytes
                                    << QString("%1\nLine: %2, column: %3").arg(refused.message).arg(refused.line).arg(refused.column);
    }
}

void TraceReaderTests::malformedDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, refusal);
    QString message;
    QVERIFY(!files.load(document, &message));
    QCOMPARE(message, refusal);
}

void TraceReaderTests::wellFormedDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("nodeId");
    QTest::addColumn<QString>("nodeName");
    for (const ReadDocument& read : readDocuments())
        QTest::newRow(read.name) << read.bytes << read.nodeId << read.nodeName;
}

void TraceReaderTests::wellFormedDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(int, nodeId);
    QFETCH(QString, nodeName);
    QString refusal;
    const auto node = files.load(document, &refusal);
    QVERIFY2(node, qPrintable(refusal));
    QCOMPARE(node->id, nodeId);
    QCOMPARE(node->name, nodeName);
}

void TraceReaderTests::fuzzerSeeds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("refusal"); // the message's first line; empty: read
    QTest::newRow("overflow") << "overflow-1hz-counters.trace"
                              << "Event time out of the 64-bit nanosecond range in the <event> tag. Parsing stopped.";
    QTest::newRow("duplicate attribute") << "duplicate-attribute.trace" << "duplicate attribute";
    QTest::newRow("NUL byte") << "nul-byte.trace" << "invalid character";
    QTest::newRow("invalid UTF-8 value") << "invalid-utf8-value.trace" << "invalid UTF-8 sequence";
    QTest::newRow("invalid UTF-8 name") << "invalid-utf8-name.trace" << "invalid UTF-8 sequence";
    QTest::newRow("invalid UTF-8 text") << "invalid-utf8-text.trace" << "invalid UTF-8 sequence";
    QTest::newRow("encoded surrogate") << "encoded-surrogate.trace" << "invalid UTF-8 sequence";
    QTest::newRow("undeclared entity") << "undeclared-entity-in-text.trace" << "undeclared entity 'bogus'";
    QTest::newRow("apostrophe in a comment") << "apostrophe-in-doctype-comment.trace" << QString();
    QTest::newRow("UTF-16 little-endian") << "utf16-little-endian-bom.trace" << QString();
    QTest::newRow("UTF-16 big-endian") << "utf16-big-endian-bom.trace" << QString();
}

// The fuzzer's seeds for the faults found by a new user's files meet the same fate.
void TraceReaderTests::fuzzerSeeds()
{
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    QFile seed(QString(FUZZ_CORPUS_DIR "/") + file);
    QVERIFY(seed.open(QIODevice::ReadOnly));
    QString message;
    const auto node = files.load(seed.readAll(), &message);
    QCOMPARE(message.section('\n', 0, 0), refusal);
    if (refusal.isEmpty()) {
        QCOMPARE(node->tasks.size(), 1);
        QCOMPARE(node->eventCount(), 1);
    }
}

void TraceReaderTests::entityReferencesInNames()
{
    const auto node = files.load("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE t [<!ENTITY x \"y\">]>\n"
                                 "<t><!-- note --><node id=\"&#x37;\" name=\"A&amp;B\tC&#10;D\"/><![CDATA[<x>]]></t>");
    QVERIFY(node);
    QCOMPARE(node->id, 7);
    QCOMPARE(node->name, QString("A&B C\nD")); // white space normalised, references kept
}

void TraceReaderTests::nodeAttributes_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("localMask");
    QTest::addColumn<quint32>("nodeMask");
    QTest::newRow("default") << QByteArray() << 8 << 0xFFu << 0xFFFFFFu;
    QTest::newRow("wideIds true") << QByteArray("wideIds=\"true\"") << 16 << 0xFFFFu << 0xFFFFu;
    QTest::newRow("wideIds True") << QByteArray("wideIds=\"True\"") << 16 << 0xFFFFu << 0xFFFFu;
    QTest::newRow("wideIds TRUE") << QByteArray("wideIds=\"TRUE\"") << 16 << 0xFFFFu << 0xFFFFu;
    QTest::newRow("wideIds yes") << QByteArray("wideIds=\"yes\"") << 8 << 0xFFu << 0xFFFFFFu;
    QTest::newRow("entityIdSize wins") << QByteArray("wideIds=\"true\" entityIdSize=\"12\"") << 12 << 0xFFFu << 0xFFFFFu;
    QTest::newRow("entityIdSize 1") << QByteArray("entityIdSize=\"1\"") << 1 << 0x1u << 0x7FFFFFFFu;
    QTest::newRow("entityIdSize 31") << QByteArray("entityIdSize=\"31\"") << 31 << 0x7FFFFFFFu << 0x1u;
}

void TraceReaderTests::nodeAttributes()
{
    QFETCH(QByteArray, attributes);
    QFETCH(int, width);
    QFETCH(quint32, localMask);
    QFETCH(quint32, nodeMask);
    const auto node = files.load("<t><node id=\"3\" " + attributes + "/></t>");
    QVERIFY(node);
    QCOMPARE(node->idWidth, width);
    QCOMPARE(node->localIdMask, localMask);
    QCOMPARE(node->nodeIdMask, nodeMask);
}

void TraceReaderTests::numberForms()
{
    for (const auto& form : {std::make_pair("0x1F", 31), std::make_pair("010", 8), std::make_pair("abc", 0)}) {
        const auto node = files.load(QByteArray("<t><node id=\"") + form.first + "\"/></t>");
        QVERIFY(node);
        QCOMPARE(node->id, form.second);
    }
}

void TraceReaderTests::elementNamesAreCaseSensitive()
{
    const auto node = files.load("<t><node id=\"1\"/><Task id=\"1\"/><EVENT/><Hub/></t>");
    QVERIFY(node);
    QCOMPARE(node->tasks.size(), 0);
    QCOMPARE(node->eventCount(), 0);
}

void TraceReaderTests::taskDeclarations()
{
    const auto node = files.load("<t><node id=\"1\"/><tasks/>"
                                 "<task id=\"1\" name=\"first\"/><task id=\"1\" name=\"again\" priority=\"3\"/>"
                                 "<task id=\"2\" name=\"high\" priority=\"high\"/></t>");
    QVERIFY(node);
    QCOMPARE(node->tasks.value(1)->name, QString("first"));
    QCOMPARE(node->tasks.value(1)->priority, 256);
    QCOMPARE(node->tasks.value(2)->priority, 256);
    QVERIFY(!node->hasPriorities); // the ignored redeclaration does not count
    const auto withZero = files.load("<t><node id=\"1\"/><tasks/><task id=\"1\" name=\"a\" priority=\"0\"/></t>");
    QVERIFY(withZero->hasPriorities);
    QCOMPARE(withZero->tasksByPriority.front()->name, QString("a"));
}

// By ascending priority, the later task first among equal priorities, undeclared tasks
// (made when switched to) under priority 0; IDs in any order.
void TraceReaderTests::tasksByPriorityOrder()
{
    const QByteArray declarations = "<tasks/><task id=\"9\" name=\"a\" priority=\"5\"/>"
                                    "<task id=\"3\" name=\"b\" priority=\"0\"/><task id=\"4\" name=\"c\" priority=\"5\"/>"
                                    "<task id=\"12\" name=\"d\" priority=\"1\"/>\n";
    const auto node = files.load(traceWithEvents(eventAt(0, 1, 1, 0x507) + eventAt(0, 2, 1, 0x502), declarations));
    QVERIFY(node);
    QStringList order;
    for (const Task* task : node->tasksByPriority)
        order << QString("%1:%2").arg(task->priority).arg(task->id);
    QCOMPARE(order, QStringList({"0:2", "0:7", "0:3", "1:12", "5:4", "5:9"}));
    QList<int> ids;
    for (const Task* task : node->tasks) {
        ids << task->id;
        QCOMPARE(node->tasks.value(task->id), task);
    }
    QCOMPARE(ids, QList<int>({2, 3, 4, 7, 9, 12}));
}

// The rows of a list are made once, when it is first shown, in the order the reader
// made its items; a list with items shows that it can be expanded before that.
void TraceReaderTests::itemRowsInTheOrderItemsWereMade()
{
    const QByteArray declarations = "<tasks/><task id=\"9\" name=\"a\"/><task id=\"3\" name=\"b\"/>\n";
    const auto node = files.load(traceWithEvents(eventAt(0, 1, 1, 0x507), declarations));
    QVERIFY(node);
    QCOMPARE(node->tasksItem->childCount(), 0);
    QCOMPARE(node->tasksItem->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(node->hubsItem->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    node->fillItemRows(TracerItem::TASKS);
    node->fillItemRows(TracerItem::TASKS);
    QStringList rows;
    for (int i = 0; i < node->tasksItem->childCount(); ++i) {
        const QTreeWidgetItem* row = node->tasksItem->child(i);
        const auto* task = static_cast<const Task*>(static_cast<TracerItem*>(row->data(0, TracerItem::itemRole).value<void*>()));
        QCOMPARE(row, task->treeItem.data());
        QCOMPARE(row->data(0, TracerItem::categoryRole).toInt(), int(TracerItem::TASK));
        rows << QString("%1:%2").arg(task->id).arg(row->text(0));
    }
    QCOMPARE(rows, QStringList({"9:a", "3:b", "7:[unknown]"}));
    QCOMPARE(node->tasksItem->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    node->fillItemRows(TracerItem::HUBS);
    QCOMPARE(node->hubsItem->childCount(), 0);
}

// Enough tasks, declared out of order, for the index by ID to grow several times.
void TraceReaderTests::manyTasksInAnyOrderAreFoundById()
{
    constexpr int count = 500;
    QByteArray declarations = "<tasks/>";
    for (int i = 0; i < count; ++i)
        declarations += QString("<task id=\"%1\" name=\"t%1\"/>").arg(i * 173 % count - 300).toUtf8();
    const auto node = files.load(traceWithEvents(eventAt(0, 1, 1, 0x5FF), declarations + "\n"));
    QVERIFY(node);
    QCOMPARE(node->tasks.size(), count + 1);
    int previous = INT_MIN;
    for (const Task* task : node->tasks) {
        QVERIFY(task->id > previous);
        previous = task->id;
        QCOMPARE(node->tasks.value(task->id), task);
    }
    QCOMPARE(node->tasks.value(-300)->name, QString("t-300"));
    QCOMPARE(node->tasks.value(255)->name, QString("[unknown]"));
    QVERIFY(!node->tasks.value(200) && !node->tasks.value(-301));
}

void TraceReaderTests::serviceRedeclarationReplaces()
{
    const auto node = files.load("<t><node id=\"1\"/><services/><service id=\"4\" name=\"START_TASK\"/>"
                                 "<service id=\"0x10004\" name=\"PUT_TO_HUB\"/></t>");
    QVERIFY(node);
    QCOMPARE(node->services.size(), 1);
    QCOMPARE(node->services.value(4).kind, 8);
    QCOMPARE(node->services.value(4).name, QString("PUT_TO_HUB"));
}

void TraceReaderTests::implicitSwitchToKernel_data()
{
    QTest::addColumn<int>("taskInEffect");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("param2");
    QTest::addColumn<QVector<int>>("types");
    QTest::newRow("packet without packet") << 3 << 4 << 0 << QVector<int>{0, 0};
    QTest::newRow("packet sending") << 3 << 4 << 7 << QVector<int>{0, 0, 4};
    QTest::newRow("routing notification") << 3 << -5 << 7 << QVector<int>{0, 0, -5};
    QTest::newRow("kernel request") << 3 << 2 << 0 << QVector<int>{0, 0, 2};
    QTest::newRow("kernel request in task 0") << 0 << 2 << 0 << QVector<int>{0, 2};
    for (int type : {-1, -2, 3, 16, 255})
        QTest::newRow(qPrintable(QString("type %1").arg(type))) << 3 << type << 7 << QVector<int>{0, type};
}

void TraceReaderTests::implicitSwitchToKernel()
{
    QFETCH(int, taskInEffect);
    QFETCH(int, type);
    QFETCH(int, param2);
    QFETCH(QVector<int>, types);
    const auto node = files.load(traceWithEvents(eventAt(0, 10, 1, taskInEffect) + eventAt(type, 20, 0x502, param2)));
    QVERIFY(node);
    QVector<int> read;
    for (int i = 0; i < node->eventCount(); ++i)
        read << node->record(i).type;
    QCOMPARE(read, types);
    if (types.size() > 2 && taskInEffect != 0) {
        const TraceEvent implicitSwitch = node->record(1);
        QCOMPARE(implicitSwitch.ts, quint64(20));
        QCOMPARE(implicitSwitch.argument1, 1);
        QCOMPARE(implicitSwitch.taskId, 0);
    }
}

void TraceReaderTests::counterValues()
{
    const auto node = files.load("<t><node id=\"1\"/><trace lowCounterHz=\"1000000000\" highCounterHz=\"1\"/>"
                                 "<event type=\"3\" lowCounter=\"-1\" highCounter=\"-1\" param1=\"0\" param2=\"1\"/>"
                                 "<event type=\"3\" lowCounter=\"4294967295\" highCounter=\"5\" param1=\"0\" param2=\"1\"/></t>");
    QVERIFY(node);
    // -1 is the bit pattern of 4294967295 ns; a high counter of -1 is not a number.
    QCOMPARE(node->record(0).ts, quint64(4294967295));
    QCOMPARE(node->record(1).ts, quint64(5000000000));
}

void TraceReaderTests::oneCounterWithWraps()
{
    const auto node = files.load("<t><node id=\"1\"/><trace lowCounterHz=\"0\" highCounterHz=\"1000\"/>"
                                 + eventAt(0, 900, 1, 1) + eventAt(0, 100, 1, 2) + eventAt(0, 50, 1, 1) + "</t>");
    QVERIFY(node);
    QCOMPARE(node->record(0).ts, quint64(900000000));
    QCOMPARE(node->record(1).ts, quint64(1100000000));
    QCOMPARE(node->record(2).ts, quint64(2050000000));
    QCOMPARE(node->clock.wraps, 2u);
    QCOMPARE(node->totalTime, qint64(1150000000));
    QCOMPARE(node->timeJumpLine, 0); // counted wraps never go back
}

void TraceReaderTests::twoCountersExact()
{
    const auto node = files.load("<t><node id=\"1\"/><trace lowCounterHz=\"3\" highCounterHz=\"7\"/>"
                                 "<event type=\"0\" lowCounter=\"1\" highCounter=\"7\" param1=\"1\" param2=\"1\"/>"
                                 "<event type=\"0\" lowCounter=\"30\" highCounter=\"70\" param1=\"1\" param2=\"1\"/></t>");
    QVERIFY(node);
    QCOMPARE(node->record(0).ts, quint64(1333333333)); // 1 s + 1/3 s
    QCOMPARE(node->record(1).ts, quint64(20000000000)); // 10 s + 10 s: longer than 2.1 s
    QCOMPARE(node->record(1).relTs, qint64(18666666667));
}

void TraceReaderTests::gigahertzCounterLosesNothing()
{
    // A low counter at 1 GHz running free, each step shorter than half its period of
    // 2^32 ns, so that the counters tell it.
    QByteArray events;
    const quint32 counters[] = {1, 3, 999999999, 1000000001, 2147483647, 3221225471u, 4294967295u};
    for (quint32 counter : counters) {
        events += QString("<event type=\"3\" lowCounter=\"%1\" highCounter=\"0\" param1=\"0\" param2=\"1\"/>")
                      .arg(qint32(counter))
                      .toUtf8();
    }
    const auto node =
        files.load("<t><node id=\"1\"/><trace lowCounterHz=\"1000000000\" highCounterHz=\"1\"/>" + events + "</t>");
    QVERIFY(node);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(node->record(i).ts, quint64(counters[i]));
}

void TraceReaderTests::decreasingTimeIsCorrected()
{
    // One counter at 1 kHz: nine events 0.5 s apart from 5 s to 9 s (beyond the counter's
    // second, but told from each other), then the counter reads 1 s and nine more events
    // 100 ms apart follow: the decrease counts a second, and still the time lies 7 s back.
    // No run of 8 sets either side aside: the event stands at 9 s, the ones after it keep
    // their 0.1 s from it, and no task is charged for the step back.
    QByteArray events;
    for (int i = 0; i < 19; ++i)
        events += eventAt(0, quint32(i < 9 ? 5000 + 500 * i : 1000 + 100 * (i - 9)), 1, i % 2 == 0 ? 2 : 1);
    const auto node = files.load("<t><node id=\"1\"/><trace lowCounterHz=\"0\" highCounterHz=\"1000\"/>\n" + events
                                 + "</t>");
    QVERIFY(node);
    QCOMPARE(node->record(9).ts, quint64(9000000000));
    QCOMPARE(node->record(8).duration, quint64(0));
    for (int i = 10; i < 19; ++i)
        QCOMPARE(node->record(i).ts, quint64(9000000000) + quint64(i - 9) * 100000000);
    QCOMPARE(node->timeJumpLine, 11);
    QCOMPARE(node->clock.wraps, 1u);
    QCOMPARE(node->tasks.value(2)->runTime, qint64(2400000000));
    QCOMPARE(node->tasks.value(1)->runTime, qint64(2500000000));
    QCOMPARE(node->totalTime, qint64(4900000000));
}

// The first three of 11,000 events carry a broken high counter, 136 years ahead: they
// are a glitch, put at the time of the first event after them, and the events after them
// keep their own times; the node knows where the times left their course.
void TraceReaderTests::counterGlitchKeepsTheLaterSpacing()
{
    const int events = 11000;
    QString refusal;
    const auto node = files.load(glitchedTrace(events), &refusal);
    QVERIFY2(node, qPrintable(refusal));
    QCOMPARE(node->eventCount(), events);
    QCOMPARE(node->timeJumpLine, glitchedTraceFirstEventLine);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(node->record(i).ts, node->record(3).ts);
    for (int i = 4; i < events; ++i) {
        if (node->record(i).ts - node->record(i - 1).ts != 1000000)
            QFAIL(qPrintable(QString("event %1 is not 1 ms after the one before").arg(i)));
    }
    QCOMPARE(node->totalTime, qint64(events - 4) * 1000000);
    // The three tasks take turns: each ran about a third of the time.
    for (const Task* task : node->tasks)
        QVERIFY2(task->percent > 33.0f && task->percent < 34.0f, qPrintable(QString::number(task->percent)));
}


// One event of the counter table: a switch to a task, its two counters at 1 GHz and 1 Hz
// (the low one written as the signed value of its bits); a low counter of 4294967295 in
// the first reading makes a trace of one counter at 1 kHz.
struct CounterReading {
    quint32 low;
    quint32 high;
    int task;
};
Q_DECLARE_METATYPE(QVector<CounterReading>)

namespace {

using BadReading = std::tuple<int, quint32, quint32>; // index, low and high counter

// The run times of tasks 0 and 1 when each event switches to its task at these times.
QVector<qint64> runTimesOf(const QVector<CounterReading>& readings, const QVector<quint64>& times)
{
    QVector<qint64> runTimes{0, 0};
    for (int i = 0; i + 1 < readings.size(); ++i)
        runTimes[readings[i].task] += qint64(times[i + 1] - times[i]);
    return runTimes;
}

std::vector<BadReading> runOf(int first, int count, quint32 high)
{
    std::vector<BadReading> run;
    for (int i = first; i < first + count; ++i)
        run.emplace_back(i, quint32(i) * 1000, high);
    return run;
}

// Where event i of a course lies after its first one, in ns: 1 ms or 100 us apart, or in
// pairs 10 us apart with 50 to 90 ms between pairs (a sender's packet event and its
// notification).
quint64 evenly(int i)
{
    return quint64(i) * 1000000;
}

quint64 every100us(int i)
{
    return quint64(i) * 100000;
}

quint64 inPairs(int i)
{
    const quint64 pair = quint64(i / 2);
    return pair * 50000000 + pair % 3 * 20000000 + quint64(i % 2) * 10000;
}

// 1,100 events 1 ms apart, the last three after a pause of `pauseMs` (the 1,096 steps
// before it take 1.096 s).
template <quint64 pauseMs>
quint64 pausedBeforeTheLastThree(int i)
{
    return (quint64(i) + (i >= 1097 ? pauseMs : 0)) * 1000000;
}

// A row of the counter table: `count` events from `startNs`, tasks 0 and 1 taking turns,
// read by a low counter at 1 GHz running free through 2^32 (high counter 0), or by
// seconds in the high counter and nanoseconds in the low one. The bad events read other
// counters and lie at the time of the latest good event before them (of the first one
// after, before any).
struct CourseRow {
    QVector<CounterReading> readings;
    QVector<quint64> times;
    QVector<qint64> runTimes;
};

CourseRow courseWith(int count, quint64 startNs, bool freeRunning, const std::vector<BadReading>& bad,
                     quint64 (*spacing)(int) = evenly)
{
    CourseRow row;
    std::vector<bool> isBad(size_t(count), false);
    for (const BadReading& reading : bad)
        isBad[size_t(std::get<0>(reading))] = true;
    int firstGood = 0;
    while (isBad[size_t(firstGood)])
        ++firstGood;
    for (int i = 0; i < count; ++i) {
        const quint64 at = startNs + spacing(i);
        row.readings.append(freeRunning ? CounterReading{quint32(at), 0, i % 2}
                                        : CounterReading{quint32(at % 1000000000), quint32(at / 1000000000), i % 2});
        row.times.append(!isBad[size_t(i)] ? at : i < firstGood ? startNs + quint64(firstGood) * 1000000 : row.times.last());
    }
    for (const BadReading& reading : bad)
        row.readings[std::get<0>(reading)] = {std::get<1>(reading), std::get<2>(reading), std::get<0>(reading) % 2};
    row.runTimes = runTimesOf(row.readings, row.times);
    return row;
}

QTestData& operator<<(QTestData& data, const CourseRow& row)
{
    return data << row.readings << row.times << row.runTimes;
}

// The row whose events from `from` on read the counters `readAs` gives for theirs.
CourseRow readFrom(CourseRow row, int from, CounterReading (*readAs)(const CounterReading&))
{
    for (int i = from; i < row.readings.size(); ++i)
        row.readings[i] = readAs(row.readings[i]);
    return row;
}

// The row whose event `at` is held at the time of the one before it, the events after it
// keeping their spacing from there.
CourseRow heldBackAt(CourseRow row, int at)
{
    const quint64 heldFor = row.times[at] - row.times[at - 1];
    for (int i = at; i < row.times.size(); ++i)
        row.times[i] -= heldFor;
    row.runTimes = runTimesOf(row.readings, row.times);
    return row;
}

// The row whose events from `from` on lie `laterNs` later.
CourseRow laterFrom(CourseRow row, int from, quint64 laterNs)
{
    for (int i = from; i < row.times.size(); ++i)
        row.times[i] += laterNs;
    row.runTimes = runTimesOf(row.readings, row.times);
    return row;
}

CounterReading highCounterOneLess(const CounterReading& reading)
{
    return {reading.low, reading.high - 1, reading.task};
}

CounterReading highCounterOne(const CounterReading& reading)
{
    return {reading.low, 1, reading.task};
}

CounterReading oneSecondEarlier(const CounterReading& reading)
{
    return {reading.low - 1000000000, reading.high, reading.task};
}

// 1 ms apart, with a pause of `pauseMs` before event 20.
template <quint64 pauseMs>
quint64 pausedBeforeEvent20(int i)
{
    return (quint64(i) + (i >= 20 ? pauseMs : 0)) * 1000000;
}

// Events `stepMs` apart, with an idle pause of `pauseMs` before event `event`.
template <int event, quint64 stepMs, quint64 pauseMs>
quint64 idleBefore(int i)
{
    return (quint64(i) * stepMs + (i >= event ? pauseMs : 0)) * 1000000;
}

} // namespace

void TraceReaderTests::countersOffTheirCourse_data()
{
    QTest::addColumn<QVector<CounterReading>>("readings");
    QTest::addColumn<QVector<quint64>>("times");     // of every event, ns
    QTest::addColumn<QVector<qint64>>("runTimes");   // of tasks 0 and 1, ns
    QTest::addColumn<int>("outOfCourse");            // the event the warning names, -1: none
    const quint32 broken = 4294967295u;
    const quint32 oneCounter = 4294967295u; // the low counter of a trace of one counter
    const quint64 s10 = 10000000000;
    const quint64 ms = 1000000;
    const quint64 start = s10;
    QTest::newRow("in order") << QVector<CounterReading>{{0, 10, 0}, {1000000, 10, 1}, {3000000, 10, 0}}
                              << QVector<quint64>{s10, s10 + ms, s10 + 3 * ms} << QVector<qint64>{1000000, 2000000}
                              << -1;
    // The first event lies 136 years ahead, the rest keep their times; it is put at the
    // time of the one after it.
    QTest::newRow("glitch at the start")
        << QVector<CounterReading>{{0, broken, 1}, {0, 10, 0}, {1000000, 10, 1}, {2000000, 10, 0}, {3000000, 10, 1}}
        << QVector<quint64>{s10, s10, s10 + ms, s10 + 2 * ms, s10 + 3 * ms} << QVector<qint64>{2000000, 1000000} << 0;
    // One event in the middle: put at the time of the one before, the later ones keep
    // their own.
    QTest::newRow("glitch in the middle")
        << QVector<CounterReading>{{0, 10, 0}, {1000000, 10, 1}, {2000000, broken, 0}, {3000000, 10, 1}, {4000000, 10, 0}}
        << QVector<quint64>{s10, s10 + ms, s10 + ms, s10 + 3 * ms, s10 + 4 * ms} << QVector<qint64>{3000000, 1000000}
        << 2;
    QTest::newRow("glitch in the middle, back")
        << QVector<CounterReading>{{0, 10, 0}, {1000000, 10, 1}, {2000000, 0, 0}, {3000000, 10, 1}, {4000000, 10, 0}}
        << QVector<quint64>{s10, s10 + ms, s10 + ms, s10 + 3 * ms, s10 + 4 * ms} << QVector<qint64>{3000000, 1000000}
        << 2;
    QTest::newRow("glitch at the end, back")
        << QVector<CounterReading>{{0, 10, 0}, {1000000, 10, 1}, {2000000, 10, 0}, {3000000, 0, 1}}
        << QVector<quint64>{s10, s10 + ms, s10 + 2 * ms, s10 + 2 * ms} << QVector<qint64>{1000000, 1000000} << 3;
    // The low counter passes 2^32 while the high one stays: one period of 4.294967296 s.
    QTest::newRow("a wrap of the low counter")
        << QVector<CounterReading>{{4293000000u, 0, 0}, {4294000000u, 0, 1}, {32704, 0, 0}, {1032704, 0, 1}}
        << QVector<quint64>{4293000000, 4294000000, 4295000000, 4296000000} << QVector<qint64>{2000000, 1000000}
        << -1;
    // The low counter goes back by 1 s and stays behind for more events than a run set
    // aside may hold: the plain reading stands, a wrap of the low counter, which moves the
    // events from there on by its period of 4.294967296 s, less the second. A gap of
    // 3.29 s is longer than the counters tell: the warning names the step.
    QVector<CounterReading> jumpBack;
    QVector<quint64> jumpBackTimes;
    for (int i = 0; i <= 2 * TimeCourse::longestRun + 1; ++i) {
        const bool behind = i > TimeCourse::longestRun;
        jumpBack.append({quint32(2000000000 - (behind ? 1000000000 : 0) + i * 1000000), 0, i % 2});
        jumpBackTimes.append(quint64(2000000000 + i * 1000000) + (behind ? 4294967296 - 1000000000 : 0));
    }
    QTest::newRow("a jump back of 1 s") << jumpBack << jumpBackTimes << runTimesOf(jumpBack, jumpBackTimes)
                                        << TimeCourse::longestRun + 1;
    // The same jump where the low counter reads less than the second: it passes below 0,
    // a step on by 3.29 s without a wrap, which reads the same.
    QTest::newRow("a jump back of 1 s through 0")
        << laterFrom(readFrom(courseWith(40, 300000000, true, {}), 20, oneSecondEarlier), 20, 4294967296 - 1000000000)
        << 20;
    // A high counter that goes down says that no wrap came between: the event is held at
    // the time of the one before, the events after it keep their spacing, and the warning
    // names it. Two counters, and a low counter running free under a high one of 1.
    QTest::newRow("two counters: the high counter one less from the middle on")
        << heldBackAt(readFrom(courseWith(40, start, false, {}), 20, highCounterOneLess), 20) << 20;
    QTest::newRow("running free: the high counter one less from the middle on")
        << heldBackAt(readFrom(laterFrom(readFrom(courseWith(40, 1000000000, true, {}), 0, highCounterOne), 0, s10 / 10),
                               20, highCounterOneLess),
                      20)
        << 20;
    // The same after a pause of 1.5 s: the six events after the pause, set aside, would
    // leave a step from before the pause to the first one lower, on by 0.5 s, which the
    // counters do not tell, as its high counter went down.
    QTest::newRow("running free: the high counter one less after a pause")
        << heldBackAt(readFrom(laterFrom(readFrom(courseWith(40, 500000000, true, {}, pausedBeforeEvent20<1500>), 0,
                                                  highCounterOne),
                                         0, s10 / 10),
                               26, highCounterOneLess),
                      26)
        << 26;
    // Where the high counter should have gone on by one at the step and stays, the low
    // counter going down, the counters read a wrap, longer than they tell: it stands, and
    // the warning names it.
    QTest::newRow("two counters: the high counter stays over a second's end")
        << laterFrom(readFrom(courseWith(40, start - 19500000, false, {}), 20, highCounterOneLess), 20,
                     4294967296 - 1000000000)
        << 20;
    // A pause longer than the low counter tells, which the high counter counts: read as it
    // is, without a warning.
    QTest::newRow("two counters: a pause of 3 s")
        << courseWith(40, start, false, {}, pausedBeforeEvent20<3000>) << -1;
    // The same near the trace's ends, where setting the few events beyond the pause aside
    // would leave no step the counters do not tell: the high counter tells the pause there
    // as in the middle.
    QTest::newRow("two counters: a pause of 3 s after the first three events")
        << courseWith(40, start, false, {}, idleBefore<3, 1, 3000>) << -1;
    QTest::newRow("two counters: a pause of 3 s before the last three events")
        << courseWith(40, start, false, {}, idleBefore<37, 1, 3000>) << -1;
    QTest::newRow("two counters: a pause of 30 s after the first event")
        << courseWith(40, start, false, {}, idleBefore<1, 1, 30000>) << -1;
    QTest::newRow("two counters: a pause of 30 s before the last event")
        << courseWith(40, start, false, {}, idleBefore<39, 1, 30000>) << -1;
    // A node idle for some seconds a few events from its trace's start or end, its events
    // half a second apart otherwise.
    QTest::newRow("two counters: 400 events, a pause of 7.6 s before the last three")
        << courseWith(400, 930 * 1000000000ull, false, {}, idleBefore<397, 500, 7600>) << -1;
    QTest::newRow("two counters: 400 events, a pause of 8.6 s after the first three")
        << courseWith(400, 74 * 1000000000ull, false, {}, idleBefore<3, 500, 8600>) << -1;
    // A step that the high counter counts on where the low counter does not count within
    // its second tells nothing: the high counter one on and the low counter beyond 3 s, at
    // the end; the high counter nine on from an event whose low counter reads 3.5 s, at
    // the start.
    QTest::newRow("two counters: the high counter one on, the low counter beyond its second, at the end")
        << courseWith(30, start, false, {{29, 3500000000u, 11}}) << 29;
    QTest::newRow("two counters: a low counter beyond its second before the high counter counts on, at the start")
        << courseWith(30, start, false, {{0, 3500000000u, 1}}) << 0;
    // Bad values that the high counter would tell from the events before them, where the
    // counters tell no step from them to the good events after: the course sets them aside
    // rather than take a gap that only the high counter tells and set aside the good events
    // after it. Seven high counters 990 s on before the last three events; one 990.9 s on,
    // a good event and two 990 s on before the last five (setting aside the eight after the
    // first would take one run, where the good event splits the bad ones into two); and six
    // at the end of which the third lies 11.6 days on from the last good event and the
    // others far beyond or back.
    QTest::newRow("two counters: seven high counters 990 s on before the last three")
        << courseWith(30, start, false, runOf(20, 7, 1000)) << 20;
    QTest::newRow("two counters: high counters 990 s on around a good event before the last five")
        << courseWith(29, start, false, {{20, 900000000, 1000}, {22, 22000, 1000}, {23, 23000, 1000}}) << 20;
    QTest::newRow("two counters: six bad high counters at the end, one 11.6 days on")
        << courseWith(30, start, false,
                      {{24, 24000, 4000000000u}, {25, 25000, 3000000000u}, {26, 26000, 1000000}, {27, 27000, 3500000000u},
                       {28, 28000, 2000}, {29, 29000, 3900000000u}})
        << 24;

    // One counter (lowCounterHz 0) at 1 kHz, written as the high counter alone: the
    // decrease after the glitch counts no second.
    QTest::newRow("one counter: glitch in the middle")
        << QVector<CounterReading>{{oneCounter, 1000, 0}, {oneCounter, 1001, 1}, {oneCounter, broken, 0},
                                   {oneCounter, 1003, 1}, {oneCounter, 1004, 0}}
        << QVector<quint64>{1000000000, 1001000000, 1001000000, 1003000000, 1004000000}
        << QVector<qint64>{3000000, 1000000} << 2;
    QTest::newRow("one counter: glitch at the start")
        << QVector<CounterReading>{{oneCounter, broken, 1}, {oneCounter, 1000, 0}, {oneCounter, 1001, 1},
                                   {oneCounter, 1002, 0}}
        << QVector<quint64>{1000000000, 1000000000, 1001000000, 1002000000} << QVector<qint64>{1000000, 1000000}
        << 0;

    // After 200 events 1 ms apart, the last one lies 136 years ahead.
    QVector<CounterReading> longTrace;
    QVector<quint64> longTimes;
    for (quint32 i = 0; i < 200; ++i) {
        longTrace.append({i * 1000000 % 1000000000, 10 + i / 1000, int(i % 2)});
        longTimes.append(s10 + i * ms);
    }
    longTrace.append({0, broken, 0});
    longTimes.append(longTimes.last());
    QTest::newRow("glitch at the end, far ahead") << longTrace << longTimes << QVector<qint64>{100000000, 99000000}
                                                  << 200;

    // Runs of bad values, anywhere, on a course of 1 ms steps; the numbers are the
    // indices of the bad events and the counters (low, high) they read.
    QTest::newRow("two all-ones high counters in a row") << courseWith(30, start, false, {{5, 1, broken}, {6, 2, broken}}) << 5;
    QTest::newRow("two rising high counters") << courseWith(30, start, false, {{5, 0, 1000}, {6, 0, 2000}}) << 5;
    QTest::newRow("two falling high counters") << courseWith(30, start, false, {{5, 0, 2}, {6, 0, 1}}) << 5;
    QTest::newRow("five random values")
        << courseWith(40, start, false,
                      {{10, 12345, 99}, {11, 3000000000u, 7}, {12, 5, 123456}, {13, 77, 0}, {14, 4000000000u, 12}})
        << 10;
    QTest::newRow("both counters wrong on two events")
        << courseWith(30, start, false, {{7, 999999999, 3}, {8, 17, 2000000000}}) << 7;
    QTest::newRow("the longest glitch at the start") << courseWith(40, start, false, runOf(0, TimeCourse::longestRun, broken)) << 0;
    QTest::newRow("the longest glitch in the middle") << courseWith(40, start, false, runOf(15, TimeCourse::longestRun, 0)) << 15;
    QTest::newRow("three at the end, back") << courseWith(30, start, false, runOf(27, 3, 0)) << 27;
    // Two rising bad values after the first three events, 390 ms before them on a course
    // of 100 us steps.
    QTest::newRow("two rising values behind the first events")
        << courseWith(30, start, false, {{3, 549000000, 9}, {4, 612000000, 9}}, every100us) << 3;
    // As many bad values far ahead as good events after them, at the end of a short
    // trace: the good ones keep their times.
    QTest::newRow("three far ahead before the last three") << courseWith(30, start, false, runOf(24, 3, broken)) << 24;
    // A low counter at 1 GHz running free through 2^32 (4.294967296 s) at event 10, its
    // high counter 0: bad high counters just before and just after the wrap, and a bad
    // low counter that could pass for one.
    const quint64 nearWrap = 4294967296 - 9500000;
    QTest::newRow("bad high counter just after a wrap") << courseWith(30, nearWrap, true, {{10, 500000, broken}}) << 10;
    QTest::newRow("bad high counter just before a wrap") << courseWith(30, nearWrap, true, {{9, 4294000000u, broken}}) << 9;
    QTest::newRow("bad values on both sides of a wrap")
        << courseWith(30, nearWrap, true, {{8, 1, 77}, {9, 4294000000u, broken}, {11, 1500000, broken}}) << 8;
    QTest::newRow("bad low counter that looks like a wrap") << courseWith(30, nearWrap, true, {{5, 3, 0}}) << 5;
    // A low counter of all ones, alone and in a run of 8 (one instant, as they read alike).
    QTest::newRow("a low counter of all ones") << courseWith(30, 1000000000, true, {{12, 4294967295u, 0}}) << 12;
    std::vector<BadReading> allOnesRun;
    for (int i = 12; i < 12 + TimeCourse::longestRun; ++i)
        allOnesRun.emplace_back(i, 4294967295u, 0);
    QTest::newRow("a run of 8 low counters of all ones") << courseWith(30, 1000000000, true, allOnesRun) << 12;
    QTest::newRow("bad low counter just after a wrap") << courseWith(30, nearWrap, true, {{11, 3000000000u, 0}}) << 11;
    // Pairs far apart: most steps are a thousand times shorter than the others, which
    // must not make the long ones look like a glitch's.
    QTest::newRow("in pairs, three rising high counters")
        << courseWith(30, start, false, {{11, 0, 1000}, {12, 0, 2000}, {13, 0, 3000}}, inPairs) << 11;
    QTest::newRow("in pairs, a bad low counter that looks like a wrap")
        << courseWith(30, 1000000000, true, {{12, 3900000000u, 0}}, inPairs) << 12;
    // Four random low counters among the last events, the last two good: the steps to
    // and between them (on, and through wraps, of seconds) outnumber the good steps
    // left in the trace, which must not make them look usual.
    QTest::newRow("random low counters among the last events")
        << courseWith(30, 1000000000, true,
                      {{24, 3500000000u, 0}, {25, 900000000, 0}, {26, 3300000000u, 0}, {27, 500000000, 0}})
        << 24;
    // Seven random low counters of the current second before the last eleven events, on a
    // course of 100 us steps: the first three rise, 600 to 900 ms ahead of a trace of
    // 14 ms.
    QTest::newRow("random low counters near the end")
        << courseWith(160, start, false,
                      {{142, 620000000, 10}, {143, 880000000, 10}, {144, 930000000, 10}, {145, 400000000, 10},
                       {146, 700000000, 10}, {147, 500000000, 10}, {148, 300000000, 10}},
                      every100us)
        << 142;
    // A real pause before the last three events, as long as the 1,096 steps before it or
    // longer: told by the counters (below half the low counter's period, 2.1 s), it stays.
    QTest::newRow("a pause of 1.05 s before the last events")
        << courseWith(1100, start, false, {}, pausedBeforeTheLastThree<1050>) << -1;
    QTest::newRow("a pause of 1.15 s before the last events")
        << courseWith(1100, start, false, {}, pausedBeforeTheLastThree<1150>) << -1;
    // The same with a low counter at 1 GHz running free, through its wrap (2^32 ns lie 2 s
    // after the first event). A pause of 2.5 s, half the period or more, cannot be told
    // from a jump back: the events after it are set aside (given here as the bad readings
    // that they are taken for).
    QTest::newRow("a wrap in a pause before the last events")
        << courseWith(1100, 4294967296 - 2000000000, true, {}, pausedBeforeTheLastThree<1500>) << -1;
    std::vector<BadReading> afterLongPause;
    for (int i = 1097; i < 1100; ++i)
        afterLongPause.emplace_back(i, quint32(1000000000 + pausedBeforeTheLastThree<2500>(i)), 0);
    QTest::newRow("a pause of half the period before the last events")
        << courseWith(1100, 1000000000, true, afterLongPause, pausedBeforeTheLastThree<2500>) << 1097;
    // One counter at 1 kHz: two falling values at the counter's top; the decreases to
    // them and from them would count wrap seconds.
    QVector<CounterReading> oneCounterRun;
    QVector<quint64> oneCounterTimes;
    for (quint32 i = 0; i < 30; ++i) {
        const bool bad = i == 5 || i == 6;
        oneCounterRun.append({oneCounter, bad ? broken + 5 - i : 200 + i, int(i % 2)});
        oneCounterTimes.append(quint64(bad ? 204 : 200 + i) * 1000000);
    }
    QTest::newRow("one counter: two falling values")
        << oneCounterRun << oneCounterTimes << runTimesOf(oneCounterRun, oneCounterTimes) << 5;
}

// Each event a switch between tasks 0 and 1: where the counters leave the course of the
// trace, the times that result, the run times of the tasks (their shares of the total
// time with them) and the one event that the user is told of.
void TraceReaderTests::countersOffTheirCourse()
{
    QFETCH(QVector<CounterReading>, readings);
    QFETCH(QVector<quint64>, times);
    QFETCH(QVector<qint64>, runTimes);
    QFETCH(int, outOfCourse);
    const bool oneCounter = readings.first().low == 4294967295u;
    QByteArray document = "<t>\n<node id=\"1\"/>\n<tasks/>\n<task id=\"0\" name=\"Kernel\"/>\n"
                          "<task id=\"1\" name=\"Worker\"/>\n"
        + QByteArray(oneCounter ? "<trace lowCounterHz=\"0\" highCounterHz=\"1000\"/>\n"
                                : "<trace lowCounterHz=\"1000000000\" highCounterHz=\"1\"/>\n");
    const int firstEventLine = 7;
    for (const CounterReading& reading : readings) {
        document += QString("<event type=\"0\" lowCounter=\"%1\" highCounter=\"%2\" param1=\"1\" param2=\"%3\"/>\n")
                        .arg(qint32(reading.low)).arg(reading.high).arg(0x100 | reading.task).toUtf8();
    }
    const auto node = files.load(document + "</t>\n");
    QVERIFY(node);
    QCOMPARE(node->eventCount(), readings.size());
    for (int i = 0; i < readings.size(); ++i)
        QCOMPARE(node->record(i).ts, times[i]);
    const qint64 total = qint64(times.last() - times.first());
    QCOMPARE(node->totalTime, total);
    for (int task = 0; task < 2; ++task) {
        QCOMPARE(node->tasks.value(task)->runTime, runTimes[task]);
        QCOMPARE(node->tasks.value(task)->percent, float(double(runTimes[task]) * 100.0 / float(total)));
    }
    QCOMPARE(node->timeJumpLine, outOfCourse < 0 ? 0 : firstEventLine + outOfCourse);
}

// Whole seconds in the low counter at 1 Hz and the nanoseconds of the second in the high
// counter at 1 GHz: the high counter goes down at every step of the low one, a step on that
// the counters tell. The trace reads plainly, without a warning.
void TraceReaderTests::highCounterOfTheFinerUnitGoesDownAtEachStep()
{
    const QVector<QPair<quint32, quint32>> readings{
        {10, 900000000}, {11, 100000000}, {11, 950000000}, {12, 50000000}, {14, 0}};
    QByteArray document = "<t>\n<node id=\"1\"/>\n<trace lowCounterHz=\"1\" highCounterHz=\"1000000000\"/>\n";
    for (const auto& [seconds, nanoseconds] : readings) {
        document += QString("<event type=\"0\" lowCounter=\"%1\" highCounter=\"%2\" param1=\"1\" param2=\"1\"/>\n")
                        .arg(seconds)
                        .arg(nanoseconds)
                        .toUtf8();
    }
    const auto node = files.load(document + "</t>\n");
    QVERIFY(node);
    QCOMPARE(node->eventCount(), readings.size());
    for (int i = 0; i < readings.size(); ++i)
        QCOMPARE(node->record(i).ts, readings[i].first * quint64(1000000000) + readings[i].second);
    QCOMPARE(node->timeJumpLine, 0);
}

Q_DECLARE_METATYPE(CounterForms::Member)

void TraceReaderTests::counterFormsReadExactly_data()
{
    QTest::addColumn<CounterForms::Member>("member");
    // Gaps are parts of the longest the counters tell: half the low counter's period
    // (2.147 s at 1 GHz, 21.47 s at 100 MHz), one second for one counter. Traces of a
    // node that is idle but for a task at a few hertz, with no bad value.
    const auto free = CounterForms::FreeRunning;
    const auto one = CounterForms::OneCounter;
    QTest::newRow("1 GHz running free, gaps 0.3-0.6 s") << CounterForms::of(free, 1000000000, 300, 0.14, 0.28);
    QTest::newRow("1 GHz running free, gaps 0.5-1.0 s") << CounterForms::of(free, 1000000000, 300, 0.233, 0.466);
    QTest::newRow("1 GHz running free, gaps 1.2-2.0 s") << CounterForms::of(free, 1000000000, 300, 0.56, 0.93);
    QTest::newRow("100 MHz running free, gaps 5-15 s") << CounterForms::of(free, 100000000, 300, 0.233, 0.7);
    QTest::newRow("one counter, gaps 0.1-0.2 s") << CounterForms::of(one, 0, 300, 0.1, 0.2);
    QTest::newRow("one counter, gaps 0.55-0.95 s") << CounterForms::of(one, 0, 300, 0.55, 0.95);
    QTest::newRow("one counter, bursts of up to 30 every 0.2-0.9 s") << CounterForms::of(one, 0, 3000, 0.2, 0.9, 30);
    QTest::newRow("32,768 Hz running free, gaps up to 49 % of the period")
        << CounterForms::of(free, 32768, 2000, 0.002, 0.98);
    QTest::newRow("2 GHz running free, dense") << CounterForms::of(free, 2000000000, 20000, 0.00001, 0.0001);
    // Members of the random family: seeds 2 and 3 hold runs of bad values, seed 5 is
    // dense; seed 9 starts with a few short steps before a sparse trace (whose start once
    // went back in time), seed 285 with a burst of 20 events 10 ns apart before bursts
    // seconds apart; seeds 91, 96, 147 and 198 once lost seconds, and seeds 809 (one
    // counter) and 3401 (100 MHz running free), in bursts of dozens of events with gaps
    // of half to most of the longest, once lost a second or a period.
    for (const quint32 seed : {2u, 3u, 5u, 9u, 91u, 96u, 147u, 198u, 285u, 809u, 3401u})
        QTest::newRow(qPrintable(QString("family seed %1").arg(seed))) << CounterForms::draw(seed);
    // Members of the healthy and the faulty families (of each family, the member with the
    // higher seed once read wrong): idle stretches that span one or more periods in gaps
    // under half of one, gaps near the limit, a start near a wrap, and runs of bad values
    // of every kind that the course sets aside.
    const std::pair<CounterForms::Family, quint32> familyMembers[] = {
        {CounterForms::EvenFamily, 2}, {CounterForms::ExponentialFamily, 1}, {CounterForms::HeavyTailedFamily, 1},
        {CounterForms::BurstFamily, 1}, {CounterForms::IdleFamily, 1}, {CounterForms::IdleFamily, 8},
        {CounterForms::IdleFamily, 15}, {CounterForms::NearTheLimitFamily, 1}, {CounterForms::NearTheLimitFamily, 21},
        {CounterForms::NearAWrapFamily, 1}, {CounterForms::NearAWrapFamily, 193}, {CounterForms::AllOnesFamily, 4},
        {CounterForms::AllOnesFamily, 30}, {CounterForms::RandomHighFamily, 1}, {CounterForms::RandomHighFamily, 51},
        {CounterForms::RandomLowFamily, 9}, {CounterForms::RandomBothFamily, 103}, {CounterForms::RisingHighFamily, 67},
        {CounterForms::ZeroFamily, 1}, {CounterForms::ZeroFamily, 122}, {CounterForms::StuckFamily, 1},
        {CounterForms::StuckFamily, 103}, {CounterForms::GoingBackFamily, 1}, {CounterForms::GoingBackFamily, 12},
        {CounterForms::BesideAWrapFamily, 1}, {CounterForms::BesideAWrapFamily, 7},
        {CounterForms::AtTheFirstEventFamily, 1}, {CounterForms::AtTheFirstEventFamily, 2},
        {CounterForms::AtTheLastEventFamily, 1}, {CounterForms::AtTheLastEventFamily, 49},
        {CounterForms::LongestRunsFamily, 1}, {CounterForms::LongestRunsFamily, 92}};
    for (const auto& [family, seed] : familyMembers) {
        QTest::newRow(qPrintable(QString("%1 seed %2").arg(CounterForms::familyName(family)).arg(seed)))
            << CounterForms::drawOf(family, seed);
    }
}

// Traces of every counter form whose true times the generator knows: every event that
// is not bad reads within one tick of its true time.
void TraceReaderTests::counterFormsReadExactly()
{
    QFETCH(CounterForms::Member, member);
    const CounterForms trace(member);
    QString refusal;
    const auto node = files.load(trace.document(), &refusal);
    QVERIFY2(node, qPrintable(refusal));
    QVector<qint64> relTs;
    for (int i = 0; i < node->eventCount(); ++i)
        relTs.append(node->record(i).relTs);
    QCOMPARE(trace.excessError(relTs), qint64(0));
}

void TraceReaderTests::timeBeyond64BitsIsRefused_data()
{
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<qint64>("totalTime"); // -1: refused
    QTest::addColumn<int>("refusedLine");
    const auto at = [](int type, const char* low, const char* high) {
        return QString("<event type=\"%1\" lowCounter=\"%2\" highCounter=\"%3\" param1=\"1\" param2=\"1\"/>\n")
            .arg(type).arg(low).arg(high).toUtf8();
    };
    // Both counters at 1 Hz: the maximum is 2 x (2^32 - 1) s, and the low counter's period
    // 2^32 s, half of which is the longest step the counters tell. Nine readings from 0 to
    // 8 s, too many to set aside, stand before a leap to the high counter's maximum (lines 4
    // to 12). There the low counter runs up to 2^32 - 1 (lines 13 to 21) and wraps to 0,
    // which counts one period, and runs on to 2^32 - 2 in two steps (lines 22 to 24).
    QByteArray start;
    for (const char* low : {"0", "1", "2", "3", "4", "5", "6", "7", "8"})
        start += at(0, low, "0");
    QByteArray top;
    for (const char* low : {"-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1"})
        top += at(0, low, "4294967295");
    const QByteArray wrap = at(0, "0", "4294967295") + at(0, "2147483647", "4294967295") + at(0, "-2", "4294967295");
    QTest::newRow("a wrap beyond 2^63 ns from the first record") << start + top + wrap << qint64(-1) << 23;
    QTest::newRow("sync record first") << at(3, "0", "0") + start.mid(start.indexOf('\n') + 1) + top + wrap
                                       << qint64(-1) << 23;
    QTest::newRow("refused before the last event") << start + top + wrap + at(0, "-1", "4294967295") << qint64(-1)
                                                   << 23;
    // A low counter that runs free through 2^32 in steps of 2^29 s: after two wraps, the
    // third step passes 2^63 ns after the first event (line 22).
    QByteArray freeRunning;
    for (int step = 0; step < 19; ++step)
        freeRunning += at(0, QByteArray::number(qint32(quint32(step) << 29)).constData(), "0");
    QTest::newRow("wraps beyond 64 bits") << freeRunning << qint64(-1) << 22;
    QTest::newRow("from the maximum on, one wrap") << top + wrap << qint64(4294967303) * 1000000000 << 0;
    QTest::newRow("maximum without correction") << start + top << qint64(8589934590) * 1000000000 << 0;
}

void TraceReaderTests::timeBeyond64BitsIsRefused()
{
    QFETCH(QByteArray, events);
    QFETCH(qint64, totalTime);
    QFETCH(int, refusedLine);
    const QByteArray document = "<t>\n<node id=\"1\"/>\n<trace lowCounterHz=\"1\" highCounterHz=\"1\"/>\n" + events + "</t>\n";
    QString refusal;
    const auto node = files.load(document, &refusal);
    if (totalTime < 0) {
        QVERIFY(!node);
        // The time of an event is placed once the course through it is decided (or the
        // document ends): the refusal names the event's line.
        QCOMPARE(refusal, QString("Event time out of the 64-bit nanosecond range in the <event> tag. Parsing stopped."
                                  "\nLine: %1, column: 1").arg(refusedLine));
        return;
    }
    QVERIFY2(node, qPrintable(refusal));
    QCOMPARE(node->totalTime, totalTime);
    QVERIFY(node->tasks.value(1)->runTime == totalTime);
    QCOMPARE(node->record(node->eventCount() - 1).relTs, totalTime);
}

void TraceReaderTests::taskSwitchDecoding()
{
    const auto node = files.load(traceWithEvents(eventAt(0, 10, 1, 0x509)));
    QVERIFY(node);
    const TraceEvent event = node->record(0);
    QCOMPARE(event.argument1, 1);
    QCOMPARE(event.argument2, 9);
    QCOMPARE(event.nodeId, 5);
    QVERIFY(event.decoded && event.idInParam2 && event.nodeIdValid);
    QCOMPARE(event.sync, 0u);
    QCOMPARE(event.taskId, 9);
    const Task* unknown = node->tasks.value(9);
    QVERIFY(unknown);
    QCOMPARE(unknown->name, QString("[unknown]"));
    QCOMPARE(unknown->priority, 0);
    // Its row is made with the others when the tree first shows the list.
    QVERIFY(!unknown->treeItem);
    node->fillItemRows(TracerItem::TASKS);
    QCOMPARE(unknown->treeItem->parent(), node->tasksItem.data());
    QCOMPARE(unknown->treeItem->text(0), QString("[unknown]"));
}

void TraceReaderTests::hubRequestsLocalAndRemote()
{
    const QByteArray services = "<services/><service id=\"1\" name=\"L1_PUT_TO_HUB\"/>"
                                "<service id=\"2\" name=\"L1_IOCTL_HUB\"/>\n";
    const QByteArray events = eventAt(1, 10, 1, (2 << 8) | 3) + eventAt(1, 20, 1, (5 << 8) | 3)
        + eventAt(2, 30, 2, (5 << 8) | 3) + eventAt(1, 40, 7, (5 << 8) | 4);
    const auto node = files.load(traceWithEvents(events, services));
    QVERIFY(node);
    const Hub* remote = node->remoteHubs.value(515).data();
    QVERIFY(remote);
    QCOMPARE(remote->putRequests, 1);
    QCOMPARE(remote->nodeIdOfHub, 2);
    QCOMPARE(remote->category, TracerItem::REMOTE_HUB);
    const Hub* own = node->hubs.value(3);
    QVERIFY(own);
    QCOMPARE(own->putRequests, 1);
    QCOMPARE(own->kernelGetRequests, 1);
    QCOMPARE(own->category, TracerItem::HUB);
    node->fillItemRows(TracerItem::HUBS);
    QCOMPARE(own->treeItem->parent(), node->hubsItem.data());
    QCOMPARE(node->hubsItem->childCount(), 1);
    QVERIFY(!remote->treeItem); // hubs of other nodes have no row
    QVERIFY(!node->hubs.contains(4)); // service 7 is not declared: no hub service
}

void TraceReaderTests::packetDecodingAndIndex()
{
    const auto node = files.load(traceWithEvents(eventAt(4, 10, (2 << 8) | 3, (2 << 16) | 7)
                                                 + eventAt(-4, 20, (2 << 8) | 3, (2 << 16) | 7)
                                                 + eventAt(3, 30, (5 << 8) | 1, 9)));
    QVERIFY(node);
    const TraceEvent sending = node->record(0);
    QCOMPARE(sending.argument1, 3);
    QCOMPARE(sending.nodeId, 2);
    QCOMPARE(sending.argument2, (2 << 16) | 7);
    QCOMPARE(sending.sync, 1u);
    QVERIFY(sending.decoded && sending.idInParam2 && sending.nodeIdValid);
    const quint32 key = (2u << 16) | 7u;
    const QVector<PacketEventRef> refs = node->packetIndex.values(key);
    QCOMPARE(refs.size(), 2);
    QCOMPARE(refs[0].eventIndex, 1); // newest first
    QCOMPARE(refs[0].type, -4);
    QCOMPARE(refs[1].eventIndex, 0);
    QCOMPARE(refs[1].hop, quint16(2));
    QCOMPARE(node->packetKeys(), (QVector<quint32>{key, (5u << 16) | 9u}));
    QCOMPARE(node->lowestPacket, 7u);
    QCOMPARE(node->highestPacket, 9u);
}

void TraceReaderTests::userMarkerDecoding()
{
    const auto node = files.load(traceWithEvents(eventAt(0, 5, 1, 0x502) + eventAt(16, 10, (9 << 24) | (5 << 16) | 7, 1234)));
    QVERIFY(node);
    const TraceEvent marker = node->record(1);
    QCOMPARE(marker.argument1, 7);
    QCOMPARE(marker.taskId, 5);
    QCOMPARE(marker.argument2, 1234);
    QCOMPARE(marker.nodeId, 5);
    QCOMPARE(marker.sync, 1u);
    QVERIFY(marker.nodeIdValid);
}

void TraceReaderTests::unknownTypeKeepsParam2()
{
    const auto node = files.load(traceWithEvents(eventAt(7, 10, 0x1FF, 0x502)));
    QVERIFY(node);
    const TraceEvent event = node->record(0);
    QCOMPARE(event.argument1, 0xFF);
    QCOMPARE(event.argument2, 0x502);
    QVERIFY(event.decoded);
    QVERIFY(!event.idInParam2);
    QVERIFY(!event.nodeIdValid);
}

void TraceReaderTests::leadingSyncMarker()
{
    const auto node = files.load(traceWithEvents(eventAt(3, 100, 0x501, 1) + eventAt(3, 200, 0x501, 2)
                                                 + eventAt(0, 300, 1, 0x501) + eventAt(1, 400, 1, 0x501)));
    QVERIFY(node);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(node->record(i).relTs, qint64(0));
        QCOMPARE(node->record(i).logPos, 0.0f);
    }
    QCOMPARE(node->record(3).relTs, qint64(300));
    QCOMPARE(node->record(3).logPos, float(std::log(100.0)));
    QCOMPARE(node->record(0).delta, qint64(100));
    QCOMPARE(node->totalTime, qint64(300));
}

void TraceReaderTests::equalTimestamps()
{
    const auto node = files.load(traceWithEvents(eventAt(0, 100, 1, 0x501) + eventAt(1, 100, 1, 0x501)
                                                 + eventAt(-1, 150, 1, 0x501)));
    QVERIFY(node);
    QCOMPARE(node->record(0).duration, quint64(0));
    QCOMPARE(node->record(0).lnDuration, 0.0f);
    QCOMPARE(node->record(1).logPos, node->record(0).logPos);
    QCOMPARE(node->record(1).duration, quint64(50));
}

void TraceReaderTests::durationRunsOverSyncRecords()
{
    const auto node = files.load(traceWithEvents(eventAt(0, 0, 1, 0x501) + eventAt(3, 10, 0x501, 1)
                                                 + eventAt(16, 30, 7, 1)));
    QVERIFY(node);
    QCOMPARE(node->record(0).duration, quint64(30)); // to the trace's last record
    QCOMPARE(node->record(1).duration, quint64(0));
    QCOMPARE(node->record(2).duration, quint64(0));
    QCOMPARE(node->record(0).delta, qint64(10));
    QCOMPARE(node->record(1).delta, qint64(20));
    QCOMPARE(node->record(2).delta, qint64(0));
    QCOMPARE(node->record(1).logPos, float(std::log(10.0))); // taken while the duration was 10
    QCOMPARE(node->record(2).logPos, float(std::log(30.0)));
}

void TraceReaderTests::lnDurationValues()
{
    // Two counters at 1 GHz and 1 Hz: 1 ns, then one second.
    const auto at = [](int low, int high) {
        return QString("<event type=\"0\" lowCounter=\"%1\" highCounter=\"%2\" param1=\"1\" param2=\"1281\"/>")
            .arg(low)
            .arg(high)
            .toUtf8();
    };
    const auto node = files.load("<t><node id=\"5\"/><trace lowCounterHz=\"1000000000\" highCounterHz=\"1\"/>"
                                 + at(0, 0) + at(1, 0) + at(1, 1) + "</t>");
    QVERIFY(node);
    QCOMPARE(node->record(0).duration, quint64(1));
    QCOMPARE(node->record(0).lnDuration, 0.0f);
    QCOMPARE(node->record(1).duration, quint64(1000000000));
    QVERIFY(std::fabs(node->record(1).lnDuration - 20.7233f) < 1e-4f);
}

void TraceReaderTests::runTimesAndShares()
{
    const auto node = files.load(traceWithEvents(eventAt(0, 1000, 1, 0x501) + eventAt(0, 1100, 1, 0x502)
                                                 + eventAt(1, 1250, 9, 0x503) + eventAt(0, 1300, 1, 0x501)));
    QVERIFY(node);
    const Task* one = node->tasks.value(1);
    const Task* two = node->tasks.value(2);
    QCOMPARE(one->runTime, qint64(100));
    QCOMPARE(two->runTime, qint64(200));
    QCOMPARE(one->firstRun, quint64(1000));
    QCOMPARE(two->firstRun, quint64(1100)); // when it came into effect, not at its next event
    QCOMPARE(node->totalTime, node->record(3).relTs);
    QCOMPARE(node->record(2).taskId, 2);
    QCOMPARE(node->record(2).taskRunTime, qint64(150));
    QCOMPARE(node->record(3).taskRunTime, qint64(100)); // task 1 again, after its first interval
    QCOMPARE(one->percent, float(100 * 100.0 / 300.0f));
    QCOMPARE(two->percent, float(200 * 100.0 / 300.0f));
    QCOMPARE(one->logLength, qint64(std::log(100.0)));
    QCOMPARE(node->totalLogLength, quint64(node->totalLogLengthAccumulator));
}

void TraceReaderTests::singleEventHasNoTime()
{
    const auto node = files.load(traceWithEvents(eventAt(0, 1000, 1, 0x501)));
    QVERIFY(node);
    QCOMPARE(node->totalTime, qint64(0));
    QCOMPARE(node->tasks.value(1)->percent, 0.0f);
    QCOMPARE(node->record(0).delta, qint64(0));
}

// The records' time axes against the literal rule: for each record, scan back over
// the trailing sync records to the latest one without sync.
void TraceReaderTests::timeAxesMatchBackwardScan()
{
    struct Reference {
        quint64 ts;
        bool sync;
        qint64 relTs = 0, delta = 0;
        float logPos = 0, lnDuration = 0;
        quint64 duration = 0;
    };
    QVector<Reference> reference;
    QByteArray events;
    quint32 random = 12345;
    quint32 ns = 0;
    for (int i = 0; i < 3000; ++i) {
        random = random * 1103515245u + 12345u;
        const bool sync = (random >> 16) % 4 != 0 || (i / 200) % 2 == 1; // long sync runs too
        ns += (random >> 8) % 1000;
        events += sync ? eventAt(3, ns, 0x501, 1) : eventAt(0, ns, 1, 0x501);
        Reference record{ns, sync};
        const int n = reference.size();
        if (n > 0) {
            int p = n - 1;
            while (p >= 0 && reference[p].sync)
                --p;
            if (p >= 0) {
                reference[p].duration = ns - reference[p].ts;
                reference[p].lnDuration = lnOfDuration(reference[p].duration);
                record.logPos = reference[p].lnDuration + reference[p].logPos;
                record.relTs = qint64(ns - reference[0].ts);
            }
            reference[n - 1].delta = qint64(ns - reference[n - 1].ts);
        }
        reference.append(record);
    }
    const auto node = files.load(traceWithEvents(events));
    QVERIFY(node);
    QCOMPARE(node->eventCount(), reference.size());
    for (int i = 0; i < reference.size(); ++i) {
        const TraceEvent event = node->record(i);
        QCOMPARE(event.ts, reference[i].ts);
        QCOMPARE(event.relTs, reference[i].relTs);
        QCOMPARE(event.delta, reference[i].delta);
        QCOMPARE(event.logPos, reference[i].logPos);
        QCOMPARE(event.duration, reference[i].duration);
        QCOMPARE(event.lnDuration, reference[i].lnDuration);
    }
}

void TraceReaderTests::nodeLabel()
{
    const auto named = files.load("<t><node id=\"7\" name=\"node7\"/></t>");
    QCOMPARE(named->nodeItem->text(0), QString("[7] node7"));
    const auto unnamed = files.load("<t><node id=\"7\"/></t>");
    QCOMPARE(unnamed->nodeItem->text(0), QString("[7] "));
    QCOMPARE(named->treeItemFor(TracerItem::REMOTE_HUB), nullptr);
    QCOMPARE(named->treeItemFor(TracerItem::TASK), named->tasksItem.data());
    QCOMPARE(named->tasksItem->text(0), QString("Tasks"));
    QCOMPARE(named->hubsItem->data(0, TracerItem::categoryRole).toInt(), int(TracerItem::HUBS));
}

// A name longer than any row can show stays whole in the model; the tree shows its
// first characters and an ellipsis, never half of a character outside the basic plane.
void TraceReaderTests::longNamesAreKeptAndShownCut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QString ellipsis(QChar(0x2026));
    const QString widest(longestShownName, 'w');
    QTest::newRow("as long as shown") << widest << widest;
    QTest::newRow("one longer") << widest + "x" << widest.left(longestShownName - 1) + ellipsis;
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("cut inside a surrogate pair") << QString(longestShownName - 2, 'a') + face + "b"
                                                 << QString(longestShownName - 2, 'a') + ellipsis;
    QTest::newRow("a megabyte") << "M" + QString(1 << 20, 'x') << "M" + QString(longestShownName - 2, 'x') + ellipsis;
}

void TraceReaderTests::longNamesAreKeptAndShownCut()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    const QByteArray utf8 = name.toUtf8();
    QString refusal;
    const auto node = files.load("<t>\n<node id=\"1\" name=\"" + utf8 + "\"/>\n<tasks>\n<task id=\"3\" name=\"" + utf8
                                     + "\"/>\n</tasks>\n<hubs>\n<hub id=\"4\" name=\"" + utf8
                                     + "\"/>\n</hubs>\n<services>\n<service id=\"1\" name=\"" + utf8
                                     + "\"/>\n</services>\n</t>\n",
                                 &refusal);
    QVERIFY2(node, qPrintable(refusal));
    QCOMPARE(node->name, name);
    QCOMPARE(node->tasks.value(3)->name, name);
    QCOMPARE(node->hubs.value(4)->name, name);
    QCOMPARE(node->services.value(1).name, name);
    QCOMPARE(node->label(), "[1] " + shown);
    QCOMPARE(node->nodeItem->text(0), "[1] " + shown);
    node->fillItemRows(TracerItem::TASKS);
    node->fillItemRows(TracerItem::HUBS);
    QCOMPARE(node->tasksItem->child(0)->text(0), shown);
    QCOMPARE(node->hubsItem->child(0)->text(0), shown);
}

// A <node> element after events changes how later events split their IDs only.
void TraceReaderTests::laterNodeElementDecodesLaterEvents()
{
    const auto node = files.load(traceWithEvents(eventAt(0, 10, 1, 0x503) + eventAt(16, 20, 7, 1) + eventAt(3, 25, 0x503, 9)
                                                 + "<node id=\"6\" entityIdSize=\"4\"/>\n"
                                                 + eventAt(0, 30, 1, 0x503) + eventAt(16, 40, 7, 1) + eventAt(3, 45, 0x503, 9)));
    QVERIFY(node);
    QCOMPARE(node->record(0).argument2, 3);
    QCOMPARE(node->record(0).nodeId, 5);
    QCOMPARE(node->record(1).nodeId, 5);
    QCOMPARE(node->record(3).argument2, 3);
    QCOMPARE(node->record(3).nodeId, 0x50);
    QCOMPARE(node->record(4).nodeId, 6);
    QCOMPARE(node->idWidth, 4);
    // Packet keys take the node ID of the first parameter as it split then.
    QCOMPARE(node->packetKeys(), (QVector<quint32>{(5u << 16) | 9u, (0x50u << 16) | 9u}));
    QCOMPARE(node->packetIndex.values((0x50u << 16) | 9u).first().eventIndex, 5);
    QVERIFY(node->tasks.contains(3));
}

QTEST_MAIN(TraceReaderTests)
#include "TraceReaderTests.moc"
