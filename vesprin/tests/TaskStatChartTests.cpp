// The task statistics: one row per task with run time, bar lengths by the chart's
// width, the node it follows, a removed node forgotten, and a node without run time.
#include "ViewTestSupport.h"
#include "model/Project.h"
#include "model/Task.h"
#include "resources/VesprinResources.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/TaskStatChart.h"

#include <QDir>
#include <QImage>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

// Task 1 runs 3 s, task 2 runs 1 s, task 3 starts at the end and runs no time.
TraceDocument shares(int id)
{
    TraceDocument document(id, QString("n%1").arg(id));
    document.task(1, "a").task(2, "b").task(3, "c");
    // Times are in nanoseconds, and each switch ends the run of the task before it. Task 1 runs
    // from 0 to 3000000000 and task 2 from there to 4000000000, which makes 75 % and 25 % of the
    // total.
    document.switchTo(1, 0).switchTo(2, 3000000000u).switchTo(3, 4000000000u);
    return document;
}

} // namespace

class TaskStatChartTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsAndBars();
    void barIsPaintedInTheTaskColour();
    void followsNodesNotTasks();
    void removedNodeIsForgotten();
    void nodeWithoutRunTime();

private:
    // Writes the document to a file named after its node id and opens that file. Documents opened
    // in the same test need different ids, or the later one overwrites the file of the earlier.
    Node* open(const TraceDocument& document)
    {
        const QString path = QDir(folder.path()).filePath(QString("node%1.trace").arg(document.nodeId));
        QFile file(path);
        // The QVERIFY macro returns without a value on failure, which a function returning a Node*
        // does not allow, so a failed write ends the program instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(document.xml()) < 0)
            qFatal("cannot write %s", qPrintable(path));
        // Flushes the buffered text; the tracer could otherwise read an incomplete file.
        file.close();
        return tracer->openTracefile(path, &projectsRoot, FROM_TRACER);
    }

    PromptRecorder prompt;
    std::unique_ptr<Tracer> tracer;
    std::unique_ptr<TaskStatChart> chart;
    QTemporaryDir folder;
    QTreeWidgetItem projectsRoot;
};

void TaskStatChartTests::initTestCase()
{
    initVesprinResources();
}

void TaskStatChartTests::init()
{
    tracer = std::make_unique<Tracer>(prompt);
    tracer->buildTables();
    chart = std::make_unique<TaskStatChart>(*tracer);
    chart->resize(408, 200);
}

void TaskStatChartTests::cleanup()
{
    // The chart was built on the tracer, so it has to go first.
    chart.reset();
    tracer.reset();
}

void TaskStatChartTests::rowsAndBars()
{
    Node* node = open(shares(1));
    tracer->setCurrentTracerItem(node, TracerItem::NODE, 0, 0);
    QCOMPARE(chart->shownNode(), node);
    const QVector<TaskStatChart::Row> rows = chart->rows(408);
    // Task 3 has no run time and gets no row, so three tasks give two rows.
    QCOMPARE(rows.size(), 2);
    const QList<int> tops{6, 24};
    // At width 408 a full bar would be 300 long: 75 % of it is 225 and 25 % is 75.
    const QList<int> bars{225, 75};
    const QStringList labels{"[1] a", "[2] b"};
    const QStringList percents{"75.00%", "25.00%"};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rows[i].top, tops[i]);
        QCOMPARE(rows[i].barLength, bars[i]);
        QCOMPARE(rows[i].label, labels[i]);
        QCOMPARE(rows[i].percent, percents[i]);
    }
    // 200 less in width takes 200 off the full bar, leaving 100, of which 75 % is 75.
    QCOMPARE(chart->rows(208)[0].barLength, 75);
}

void TaskStatChartTests::barIsPaintedInTheTaskColour()
{
    Node* node = open(shares(1));
    tracer->setCurrentTracerItem(node, TracerItem::NODE, 0, 0);
    QImage image(chart->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    chart->render(&image);
    // The bars begin at x 100. Point 200 lies within the first bar's 225, and point 50 within the
    // second's 75, while 150 is past the end of the second bar.
    QCOMPARE(image.pixelColor(100 + 200, 6 + 8), node->tasks.value(1)->color);
    QCOMPARE(image.pixelColor(100 + 50, 24 + 8), node->tasks.value(2)->color);
    QVERIFY(image.pixelColor(100 + 150, 24 + 8) != node->tasks.value(2)->color);
}

void TaskStatChartTests::followsNodesNotTasks()
{
    Node* first = open(shares(1));
    Node* second = open(shares(2));
    tracer->setCurrentTracerItem(first, TracerItem::NODE, 0, 0);
    // Both calls refer to the second node, one through a task and one through its task list, yet
    // only an item of kind NODE may change the chart.
    tracer->setCurrentTracerItem(second->tasks.value(1), TracerItem::TASK, 0, 0);
    tracer->setCurrentTracerItem(second, TracerItem::TASKS, 0, 0);
    QCOMPARE(chart->shownNode(), first);
    // A view switching to a node shows it, however often.
    for (int i = 0; i < 3; ++i)
        tracer->on_curNode_Changed(second, nullptr);
    QCOMPARE(chart->shownNode(), second);
    tracer->on_curNode_Changed(nullptr, nullptr);
    QCOMPARE(chart->shownNode(), static_cast<Node*>(nullptr));
}

void TaskStatChartTests::removedNodeIsForgotten()
{
    Node* first = open(shares(1));
    Node* second = open(shares(2));
    tracer->on_curNode_Changed(second, nullptr);
    // The node is announced twice, but a single removal below must be enough to forget it.
    tracer->on_curNode_Changed(second, nullptr);
    // Removing a node that is not shown must leave the chart on the other one.
    first->project->removeNode(first);
    QCOMPARE(chart->shownNode(), second);
    second->project->removeNode(second);
    QCOMPARE(chart->shownNode(), static_cast<Node*>(nullptr));
    QVERIFY(chart->rows(408).isEmpty());
    chart->repaint();
}

void TaskStatChartTests::nodeWithoutRunTime()
{
    // The only switch is both the start and the end of the trace, so the total is 0. Dividing by
    // it would give no usable share, hence the check that each percent is exactly 0.
    Node* node = open(TraceDocument(1, "still").task(1, "a").switchTo(1, 5000));
    QCOMPARE(node->totalTime, qint64(0));
    for (const auto& task : node->tasks)
        QCOMPARE(task->percent, 0.0f);
    tracer->setCurrentTracerItem(node, TracerItem::NODE, 0, 0);
    QVERIFY(chart->rows(408).isEmpty());
}

QTEST_MAIN(TaskStatChartTests)
#include "TaskStatChartTests.moc"
