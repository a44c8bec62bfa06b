// The event list's table model: its columns and roles for every kind of event, its
// headers, that reading it never adds to the node's or the viewer's tables, and the
// searches that typing into the list makes.
#include "ViewTestSupport.h"
#include "model/Task.h"
#include "resources/VesprinResources.h"
#include "widgets/view/EventListModel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QTableView>
#include <QtTest>

namespace {

// Node 5 with two tasks and a hub; its events, in order:
//  0 switch to task 1                                5 packet routing (packet 7, hop 2)
//  1 request of service 9 to its own hub 4             from task 3 of node 2
//  2 request of service 9 to hub 4 of node 2         6 user marker 12, user value 99
//  3 request of undeclared service 40 to task 2      7 event of type 77 (no table entry)
//  4 the reader's switch to the kernel before 5      8 switch to task 2
TraceDocument sample()
{
    // An entity packs a node and an object number into one argument, so the same hub number can
    // mean this node's hub or that of another node.
    TraceDocument document(5, "five");
    document.task(1, "alpha").task(2, "beta").hub(4, "mailbox").service(9, "SEND_TO_HUB");
    // Two arguments carry a pair in one number, the second value in the upper 16 bits: (2 << 16) |
    // 7 is 131079, packet 7 at hop 2, and (99 << 16) | 12 is marker 12 with value 99. The uneven
    // gaps give the rows different deltas, and the last time needs more than 32 bits.
    document.switchTo(1, 1000)
        .event(L1_SERVICE_REQUEST, 2000, 9, TraceDocument::entity(5, 4))
        .event(L1_SERVICE_REQUEST, 3000, 9, TraceDocument::entity(2, 4))
        .event(L1_SERVICE_REQUEST, 4500, 40, TraceDocument::entity(5, 2))
        .event(SYNC_PACKET_ROUTING, 5000, TraceDocument::entity(2, 3), (2 << 16) | 7)
        .event(USER_MARKER, 6000, (99 << 16) | 12, 0)
        .event(77, 1234567, 3, 8)
        .switchTo(2, 9000000000ull);
    return document;
}

// Counts the cells read, by the view and by the model's own searches.
class CountingModel : public EventListModel
{
public:
    using EventListModel::EventListModel;
    // data is virtual, so reads made by the view and by the base class's search both arrive here.
    // The count covers all roles, not just displayed text.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        ++cellsRead;
        return EventListModel::data(index, role);
    }
    // Mutable because data is const; the test sets it back to 0 before each stretch it measures.
    mutable int cellsRead = 0;
};

} // namespace

class EventListModelTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void passesTheModelTester();
    void displayTexts_data();
    void displayTexts();
    void toolTips_data();
    void toolTips();
    void alignmentOfEachColumn();
    void headers();
    void rowBackgrounds();
    void typeAndServiceIcons();
    void readingAddsNothing();
    void searchesFindWhatTheTextsShow();
    void typingInABigListReadsABoundedStretch();

private:
    // Reads through the model's index, so a row or column out of range would give an invalid index
    // instead of a wrong cell.
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->data(model->index(row, column), role);
    }

    // Declared before the model, so the loaded node outlives the model that reads it.
    NodeFixture fixture;
    Node* node = nullptr;
    std::unique_ptr<EventListModel> model;
};

void EventListModelTests::initTestCase()
{
    // Runs before the first node is loaded, as the icon test expects pixmaps that are not null.
    initVesprinResources();
}

void EventListModelTests::init()
{
    // Each test and each data row gets a newly loaded node and a model over it, so entries added
    // by one test could not hide in the counts of another.
    node = fixture.load(sample());
    model.reset(new EventListModel(node));
}

void EventListModelTests::cleanup()
{
    // The model is released before init loads the next node.
    model.reset();
}

void EventListModelTests::passesTheModelTester()
{
    // The tester checks the model's general rules when created, and in this mode a broken rule
    // fails the test.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The sample writes eight events; the ninth row is the switch to the kernel that the reader
    // adds.
    QCOMPARE(model->rowCount(), 9);
    QCOMPARE(model->columnCount(), 6);
    // Cells have no children, as required of a table; a row count there would make it look like a
    // tree.
    QCOMPARE(model->rowCount(model->index(0, 0)), 0);
    QVERIFY(!model->index(9, 0).isValid());
    QVERIFY(!model->index(0, 6).isValid());
    QVERIFY(!model->parent(model->index(3, 2)).isValid());
    // The cells can be selected but not edited, which fits the empty answer to the edit role
    // below.
    QCOMPARE(model->flags(model->index(3, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(model->data(model->index(0, 0), Qt::EditRole), QVariant());
}

void EventListModelTests::displayTexts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariantList>("cells");
    // Columns 0 to 5; an invalid QVariant for an empty cell.
    QTest::newRow("switch") << 0 << QVariantList{1, "1000", QVariant(), QVariant(), 1, "1000"};
    // A hub of the node itself is shown as the bare number 4; in the next row the hub of node 2 is
    // shown as the text "4 [2]". The type and service cells have no text because an icon stands
    // there.
    QTest::newRow("request to own hub") << 1 << QVariantList{2, "2000", QVariant(), QVariant(), 4, "1000"};
    QTest::newRow("request to another node's hub") << 2 << QVariantList{3, "3000", QVariant(), QVariant(), "4 [2]", "1500"};
    // The added switch has the same timestamp as the packet event after it, 5000, so its delta is
    // 0.
    QTest::newRow("switch to the kernel") << 4 << QVariantList{5, "5000", QVariant(), QVariant(), "0 [0]", "0"};
    QTest::newRow("packet routing: task [node], number (hop)")
        << 5 << QVariantList{6, "5000", QVariant(), "3 [2]", "7 (2)", "1000"};
    // The delta runs to the next event: 1234567 - 6000 = 1228567. The user value 99 from the upper
    // half of the argument does not appear in any cell.
    QTest::newRow("user marker") << 6 << QVariantList{7, "6000", QVariant(), "12", 0, "1228567"};
    // With no table entry there is no icon, so the type column shows the number 77 and the second
    // argument is shown as it is. The delta is 9000000000 - 1234567 = 8998765433.
    QTest::newRow("unknown type: not decoded") << 7 << QVariantList{8, "1234567", 77, QVariant(), 8, "8998765433"};
    QTest::newRow("last event: delta 0, ts beyond 32 bits")
        << 8 << QVariantList{9, "9000000000", QVariant(), QVariant(), 2, "0"};
}

void EventListModelTests::displayTexts()
{
    QFETCH(int, row);
    QFETCH(QVariantList, cells);
    // Checks column by column, so a failure names the column and the text found there.
    for (int column = 0; column < cells.size(); ++column)
        QVERIFY2(cell(row, column) == cells[column],
                 qPrintable(QString("column %1: %2").arg(column).arg(cell(row, column).toString())));
}

void EventListModelTests::toolTips_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariantList>("tips");
    // Columns 2 to 4.
    QTest::newRow("switch") << 0 << QVariantList{"L1_TASK_SWITCH", QVariant(), "TaskID to switch"};
    QTest::newRow("service request") << 1 << QVariantList{"L1_SERVICE_REQUEST", "SEND_TO_HUB", QVariant()};
    // Service 40 is not among the node's services, so the tip comes from a default record and not
    // from an entry created by the lookup.
    QTest::newRow("undeclared service: default record")
        << 3 << QVariantList{"L1_SERVICE_REQUEST", QString(), QVariant()};
    QTest::newRow("packet routing")
        << 5 << QVariantList{"SYNC_PACKET_ROUTING", "TaskID[NodeID]", "Packet Sequence Number"};
    QTest::newRow("unknown type") << 7 << QVariantList{QString(), QString(), QVariant()};
}

void EventListModelTests::toolTips()
{
    QFETCH(int, row);
    QFETCH(QVariantList, tips);
    for (int column = 0; column < 6; ++column) {
        // The rows list tips for columns 2 to 4 alone, so column 2 maps to entry 0. The other
        // columns must have none, and the condition keeps the index inside the list.
        const QVariant expected = column >= 2 && column <= 4 ? tips[column - 2] : QVariant();
        QVERIFY2(cell(row, column, Qt::ToolTipRole) == expected,
                 qPrintable(QString("column %1: %2").arg(column).arg(cell(row, column, Qt::ToolTipRole).toString())));
    }
}

void EventListModelTests::alignmentOfEachColumn()
{
    // The numbers are Qt alignment flags: 2 is AlignRight, used for the number and time columns,
    // and 132 is 128 + 4, AlignVCenter with AlignHCenter, which centres the icon and argument
    // columns.
    const QList<int> expected{2, 2, 132, 132, 132, 2};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(cell(3, column, Qt::TextAlignmentRole).toInt(), expected[column]);
}

void EventListModelTests::headers()
{
    const QStringList texts{"#", "Ts (ns)", "Tp", "Arg1", "Arg2", "Delta (ns)"};
    const QStringList tips{"Event number",
                           "Event timestamp",
                           "Event type",
                           "Argument 1 (ServiceID or NodeID)",
                           "Argument 2 (TaskID or HubID or SeqNumber)",
                           "Event timecut (total task execution time at this moment)"};
    for (int section = 0; section < 6; ++section) {
        QCOMPARE(model->headerData(section, Qt::Horizontal).toString(), texts[section]);
        QCOMPARE(model->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString(), tips[section]);
        // Rows have no header of their own; the event number is an ordinary column instead.
        QVERIFY(!model->headerData(section, Qt::Vertical).isValid());
    }
    // Section 6 is one past the last column and must give nothing.
    QVERIFY(!model->headerData(6, Qt::Horizontal).isValid());
    QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
}

void EventListModelTests::rowBackgrounds()
{
    auto colour = [this](int row) { return cell(row, 1, Qt::BackgroundRole).value<QBrush>().color(); };
    QCOMPARE(colour(0), node->tasks.value(1)->color);
    // Row 3 is a service request, not a switch; it takes the colour of task 1, which is still
    // running at that time.
    QCOMPARE(colour(3), node->tasks.value(1)->color);
    QCOMPARE(colour(8), node->tasks.value(2)->color);
    // The user marker belongs to no declared task, so it gets the fallback colour instead of one
    // looked up in the task table.
    QCOMPARE(colour(6), QColor(EventListModel::unknownTaskBackground));
    // An event of unknown type has a colour of its own, which marks the whole row, as the check of
    // column 4 shows.
    QCOMPARE(colour(7), QColor(0xFF5555));
    QCOMPARE(cell(7, 4, Qt::BackgroundRole).value<QBrush>().style(), Qt::SolidPattern);
}

void EventListModelTests::typeAndServiceIcons()
{
    const auto& events = node->traceTables().systemEvents;
    auto icon = [this](int row, int column) { return cell(row, column, Qt::DecorationRole).value<QPixmap>(); };
    // Copies of a pixmap share their cache key, so equal keys show that the cell holds the table's
    // own icon without comparing pixels. Two null pixmaps would match too, hence the separate
    // isNull check.
    QCOMPARE(icon(0, 2).cacheKey(), events.value(L1_TASK_SWITCH).icon.cacheKey());
    QCOMPARE(icon(5, 2).cacheKey(), events.value(SYNC_PACKET_ROUTING).icon.cacheKey());
    QVERIFY(!icon(0, 2).isNull());
    // Type 77 has no table entry, so the cell has no icon at all and its number is shown as text.
    QVERIFY(!cell(7, 2, Qt::DecorationRole).isValid());
    QCOMPARE(icon(1, 3).cacheKey(), node->traceTables().serviceIcon(node->services.value(9)).cacheKey());
    QVERIFY(!icon(1, 3).isNull());
    // The service is undeclared, so no picture is found for it; the conversion to QPixmap then
    // yields a null one.
    QVERIFY(icon(3, 3).isNull());
    // Packet routing shows a task and a node as text in this column, so it must not get a service
    // icon as well.
    QVERIFY(!cell(5, 3, Qt::DecorationRole).isValid());
    QVERIFY(!cell(0, 3, Qt::DecorationRole).isValid());
    for (int column : {0, 1, 4, 5})
        QVERIFY(!cell(1, column, Qt::DecorationRole).isValid());
}

void EventListModelTests::readingAddsNothing()
{
    // The sizes are taken before any cell is read. Looking up a missing key with operator[] would
    // insert a default entry, and this test catches that for tasks, services and event types.
    const int tasks = node->tasks.size();
    const int services = node->services.size();
    const int types = node->traceTables().systemEvents.size();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            for (int role : {Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole, Qt::BackgroundRole})
                cell(row, column, role);
    QCOMPARE(node->tasks.size(), tasks);
    // 99 is the sample's user value and 40 its undeclared service: the two numbers a careless
    // lookup would most easily turn into new entries.
    QVERIFY(!node->tasks.contains(99));
    QCOMPARE(node->services.size(), services);
    QVERIFY(!node->services.contains(40));
    QCOMPARE(node->traceTables().systemEvents.size(), types);
}

// Below searchedRows rows, the model's searches find what reading every shown text finds,
// in every column, from any row, with or without wrapping, first hit or all.
void EventListModelTests::searchesFindWhatTheTextsShow()
{
    SyntheticTrace::Options options;
    options.eventCount = 400;
    Node* synthetic = fixture.loadSynthetic(options);
    const EventListModel searched(synthetic);
    // The comparison holds just for lists below this size; in longer ones the model's search stops
    // early, while the reference reads on.
    QVERIFY(searched.rowCount() < EventListModel::searchedRows);
    // The texts include the edge cases of a prefix search: an empty text, numbers that are
    // prefixes of others, a number beyond the last row, a leading zero, a letter, and the
    // beginnings of "1 [" and "3 (" style cells.
    const QStringList texts{"", "1", "2", "29", "3", "40", "400", "999", "0", "01", "x", "1 [", "3 (", "-"};
    // Without wrapping a search from the last row sees that row alone; with wrapping it goes on
    // from the top.
    const QList<Qt::MatchFlags> ways{Qt::MatchStartsWith | Qt::MatchWrap, Qt::MatchStartsWith};
    for (int column = 0; column < searched.columnCount(); ++column)
        for (int row : {0, 57, searched.rowCount() - 1})
            for (const QString& text : texts)
                for (int hits : {1, -1})
                    for (Qt::MatchFlags flags : ways) {
                        const QModelIndex start = searched.index(row, column);
                        // The qualified call bypasses the model's own override and runs Qt's
                        // general search, which reads the text of each cell. It serves as the
                        // reference, and the order of the hits has to agree too.
                        QCOMPARE(searched.match(start, Qt::DisplayRole, text, hits, flags),
                                 searched.QAbstractItemModel::match(start, Qt::DisplayRole, text, hits, flags));
                    }
}

// Keys typed into the list of a node with more rows than a search reads: an event number
// typed whole takes the list to its row without reading a cell, and a letter, which no
// row shows, reads no more than searchedRows rows.
void EventListModelTests::typingInABigListReadsABoundedStretch()
{
    SyntheticTrace::Options options;
    // Three times the limit, so a search that read the whole list would clearly exceed the bound
    // checked at the end.
    options.eventCount = 3 * EventListModel::searchedRows;
    Node* big = fixture.loadSynthetic(options);
    CountingModel counting(big);
    // Declared after the model, so the view is destroyed first and does not outlive what it shows.
    QTableView list;
    list.setModel(&counting);
    // The view searches in the column of the current cell, so this choice makes the typed digits
    // an event number.
    list.setCurrentIndex(counting.index(100, EventListModel::NumberColumn));
    counting.cellsRead = 0;
    QTest::keyClicks(&list, "54321");
    // The keys arrive without a pause and are joined into one text. Event numbers start at 1, so
    // event 54321 is in row 54320.
    QCOMPARE(list.currentIndex().row(), 54320);
    QCOMPARE(counting.cellsRead, 0);
    list.setCurrentIndex(counting.index(7, EventListModel::TimestampColumn));
    // The view joins keys typed within this interval. Waiting longer makes the next key start a
    // new search, instead of extending the number to "54321x".
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // Reset after the wait, because the event loop running in it may let the view read cells of
    // its own.
    counting.cellsRead = 0;
    QTest::keyClick(&list, Qt::Key_X);
    // No timestamp begins with a letter, so the search finds nothing and the current row stays.
    QCOMPARE(list.currentIndex().row(), 7);
    QVERIFY2(counting.cellsRead <= EventListModel::searchedRows, qPrintable(QString::number(counting.cellsRead)));
}

QTEST_MAIN(EventListModelTests)
#include "EventListModelTests.moc"
