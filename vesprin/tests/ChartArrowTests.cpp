// The packet arrows the event chart draws against the packets a generator made: at zoom
// steps from fitted to close, the pairs of pixels that the drawn arrows join, where they
// show in the view, are the pairs that the arrows of the true packets join, none
// missing, none more, each drawn once.
#include "ViewTestSupport.h"
#include "arrowcheck/PacketArrowCheck.h"
#include "model/Node.h"
#include "model/TraceTables.h"
#include "resources/VesprinResources.h"
#include "tracegen/ClockedChain.h"
#include "widgets/chart/ChartScene.h"
#include "widgets/chart/EventPainter.h"
#include "widgets/chart/PacketArrows.h"
#include "widgets/view/ViewNode.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

const QColor syncColor(0xFF0080);

// The two ends of an arrow in painted pixels, start first.
using PixelPair = std::tuple<int, int, int, int>;

QString describe(const std::set<PixelPair>& pairs)
{
    QStringList shown;
    for (const PixelPair& pair : pairs) {
        shown << QString("(%1,%2)-(%3,%4)").arg(std::get<0>(pair)).arg(std::get<1>(pair)).arg(std::get<2>(pair)).arg(
                     std::get<3>(pair));
        if (shown.size() == 5)
            break;
    }
    return shown.join(" ");
}

} // namespace

class ChartArrowTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drawnPairsAreTheTruePairs_data();
    void drawnPairsAreTheTruePairs();
    void drawnPairsFollowDraggedNodesAndScrolling();

private:
    // Views the chain of four nodes in a chart of the size given, fitted.
    EventChart& viewChain(const ClockedChain::Options& options, const QSize& size);
    // Repaints until the chart has looked up all the arrows the view needs, then gathers
    // them as a repaint does.
    const PacketArrows& gatherArrows(EventChart& chart, QPainter& painter, const QRect& rect);
    // The pairs the chart draws now, and those the true packets give, inside the view.
    std::set<PixelPair> drawnPairs(const PacketArrows& arrows);
    std::set<PixelPair> truePairs() const;
    bool inView(qint64 x) const;
    // Whether an arrow between these x shows in the view, its ends within the range
    // that the chart paints without cutting them.
    bool shown(qint64 x1, qint64 x2) const;

    QTemporaryDir folder;
    const TraceTables tables = TraceTables::builtIn(); // the nodes read with them keep them
    std::vector<std::unique_ptr<Node>> nodes;
    std::unique_ptr<ClockedChain> chain;
    std::unique_ptr<ChartFixture> view;
    PacketArrowCheck::TrueArrows truth;
    int drawnCount = 0;
    ChartScene gatheredScene;
    ChartPaintStatistics gatheredStatistics;
    std::unique_ptr<EventPainter> gathered;
};

void ChartArrowTests::initTestCase()
{
    initVesprinResources();
}

void ChartArrowTests::init()
{
    view.reset(new ChartFixture);
}

void ChartArrowTests::cleanup()
{
    gathered.reset();
    view.reset();
    nodes.clear();
}

EventChart& ChartArrowTests::viewChain(const ClockedChain::Options& options, const QSize& size)
{
    chain.reset(new ClockedChain(options));
    QList<Node*> viewed;
    for (const QString& path : chain->write(folder.path())) {
        nodes.push_back(std::make_unique<Node>(path, nullptr, FROM_TRACER, tables));
        viewed << nodes.back().get();
    }
    EventChart& chart = view->chartOf(viewed, false, size);
    chart.show();
    QApplication::processEvents();
    truth = PacketArrowCheck::trueArrows(*chain, view->root, {0, 1, 2, 3});
    while (chart.zoomOut()) {
    }
    return chart;
}

const PacketArrows& ChartArrowTests::gatherArrows(EventChart& chart, QPainter& painter, const QRect& rect)
{
    // Repaints find arrows that reach into the view from further away as the chart looks
    // up more of them.
    for (int round = 0; round < 10; ++round) {
        chart.paintChart(painter, rect);
        if (!chart.arrowsPending())
            break;
        while (chart.arrowsPending())
            QApplication::processEvents();
    }
    gathered.reset();
    gatheredScene = chart.scene();
    gatheredStatistics = ChartPaintStatistics();
    gathered.reset(new EventPainter(gatheredScene, painter, gatheredStatistics));
    const QRect painted =
        QRect(QPoint(0, 0), gatheredScene.frame.viewport).translated(-gatheredScene.frame.header, 0);
    for (int row = 0; row < view->root.childCount(); ++row)
        gathered->addNode(view->viewNode(row), painted.left(), painted.right(), painted.top(), painted.bottom());
    return gathered->packetArrows();
}

bool ChartArrowTests::inView(qint64 x) const
{
    const ChartFrame frame = view->chart->scene().frame;
    return x >= -frame.header && x < frame.viewport.width() - frame.header;
}

bool ChartArrowTests::shown(qint64 x1, qint64 x2) const
{
    const ChartFrame frame = view->chart->scene().frame;
    const auto uncut = [&](qint64 x) { return x > -ChartFrame::margin && x < frame.viewport.width() + ChartFrame::margin; };
    return (inView(x1) || inView(x2)) && uncut(x1) && uncut(x2);
}

std::set<PixelPair> ChartArrowTests::drawnPairs(const PacketArrows& arrows)
{
    std::set<PixelPair> pairs;
    const QVector<QLineF> shafts = arrows.shaftLines();
    drawnCount = 0;
    for (const QLineF& shaft : shafts) {
        if (!shown(qint64(shaft.x1()), qint64(shaft.x2())))
            continue;
        ++drawnCount;
        pairs.insert(PixelPair(int(shaft.x1()), int(shaft.y1()), int(shaft.x2()), int(shaft.y2())));
    }
    return pairs;
}

// An arrow leaves its node 3 pixels above the first task row (below the task rows when it
// joins the node's own notification) and meets a later node 3 pixels above its first task
// row, an earlier one 3 pixels below its task rows.
std::set<PixelPair> ChartArrowTests::truePairs() const
{
    const ChartScene scene = view->chart->scene();
    const ChartFrame& frame = scene.frame;
    const int R = ChartFrame::rowHeight;
    std::set<PixelPair> pairs;
    for (int row = 0; row < view->root.childCount(); ++row) {
        const ViewNode& own = view->viewNode(row);
        const QRect ownRows = scene.itemRect(own.tasks.data());
        for (int i = 0; i < int(truth[size_t(row)].size()); ++i) {
            for (const PacketArrow& arrow : truth[size_t(row)][size_t(i)]) {
                const auto* target = static_cast<const ViewNode*>(view->root.childById(arrow.target.nodeId));
                const QRect targetRows = scene.itemRect(target->tasks.data());
                const qint64 xo = frame.paintedX(frame.axisPosition(own, i));
                const qint64 xt = frame.paintedX(frame.axisPosition(*target, arrow.target.eventIndex));
                if (!shown(xo, xt))
                    continue;
                const int yo = arrow.sameNode ? ownRows.bottom() + 3 : ownRows.top() + R - 3;
                const int yt = target->rowInParent >= row ? targetRows.top() + R - 3 : targetRows.bottom() + 3;
                pairs.insert(arrow.forward ? PixelPair(int(xo), yo, int(xt), yt) : PixelPair(int(xt), yt, int(xo), yo));
            }
        }
    }
    return pairs;
}

void ChartArrowTests::drawnPairsAreTheTruePairs_data()
{
    QTest::addColumn<int>("packets");
    QTest::addColumn<bool>("notifications");
    QTest::addColumn<int>("switchesPerMs");
    QTest::newRow("4 nodes, 2,000 packets") << 2000 << true << 4;
    QTest::newRow("4 nodes, 2,000 packets, no notifications") << 2000 << false << 4;
    // Far more events than pixels, the packets sparse among them: the chart draws the
    // nodes from their summaries, one marker standing for the packet events near it.
    QTest::newRow("4 nodes, 150 packets among 40 switches per ms") << 150 << true << 40;
}

// Fitted, the packets' events crowd a few pixel columns each; zoomed in, their arrows grow
// apart and slant; closest, only a few arrows are in view.
void ChartArrowTests::drawnPairsAreTheTruePairs()
{
    QFETCH(int, packets);
    QFETCH(bool, notifications);
    QFETCH(int, switchesPerMs);
    ClockedChain::Options options = ClockedChain::fourNodes(packets);
    options.switchesPerMs = switchesPerMs;
    if (!notifications)
        options.withoutNotifications = {0, 1, 2, 3};
    EventChart& chart = viewChain(options, QSize(1200, 1400));
    QCOMPARE(int(truth.size()), 4);
    QImage image(chart.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    int stepsWithArrows = 0;
    int summaryDrawn = 0;
    for (int step = 0; step <= 42; ++step) {
        if (step % 6 == 0) {
            chart.setHorizontalValue(chart.contentWidth() / 2 - image.width() / 2);
            const PacketArrows& arrows = gatherArrows(chart, painter, image.rect());
            const ChartScene& scene = gatheredScene;
            summaryDrawn += gatheredStatistics.summaryEntries > 0 ? 1 : 0;
            // However the arrows are put on the screen, their pixels are their strokes'.
            QImage stroked(image.size(), QImage::Format_RGB32);
            QImage strokedOneByOne(image.size(), QImage::Format_RGB32);
            stroked.fill(Qt::white);
            strokedOneByOne.fill(Qt::white);
            QPainter allAtOnce(&stroked);
            allAtOnce.translate(scene.frame.header, 0);
            arrows.stroke(allAtOnce, syncColor);
            allAtOnce.end();
            QPainter oneByOne(&strokedOneByOne);
            oneByOne.translate(scene.frame.header, 0);
            oneByOne.setPen(syncColor);
            for (const QLineF& line : arrows.lines())
                oneByOne.drawLine(line);
            oneByOne.end();
            QVERIFY2(stroked == strokedOneByOne, qPrintable(QString("step %1: the pixels differ").arg(step)));
            const std::set<PixelPair> drawn = drawnPairs(arrows);
            const std::set<PixelPair> expected = truePairs();
            std::set<PixelPair> missing;
            std::set<PixelPair> extra;
            std::set_difference(expected.begin(), expected.end(), drawn.begin(), drawn.end(),
                                std::inserter(missing, missing.end()));
            std::set_difference(drawn.begin(), drawn.end(), expected.begin(), expected.end(),
                                std::inserter(extra, extra.end()));
            const QString where = QString("step %1 (%2 px/ns): %3 true pairs, %4 missing (%5), %6 more (%7)")
                                      .arg(step)
                                      .arg(chart.scale())
                                      .arg(expected.size())
                                      .arg(missing.size())
                                      .arg(describe(missing))
                                      .arg(extra.size())
                                      .arg(describe(extra));
            QVERIFY2(missing.empty() && extra.empty(), qPrintable(where));
            QVERIFY2(drawnCount == int(drawn.size()), qPrintable(QString("step %1: %2 arrows drawn for %3 pairs")
                                                                     .arg(step)
                                                                     .arg(drawnCount)
                                                                     .arg(drawn.size())));
            stepsWithArrows += expected.empty() ? 0 : 1;
        }
        chart.zoomIn();
    }
    QVERIFY(stepsWithArrows >= 5);
    QVERIFY(switchesPerMs < 40 || summaryDrawn > 0);
}

// The chart keeps the arrows it looked up while nodes are dragged and the view scrolls,
// and with them the times of the events they join: the pairs drawn follow the node
// dragged and the scroll, none missing, none more.
void ChartArrowTests::drawnPairsFollowDraggedNodesAndScrolling()
{
    EventChart& chart = viewChain(ClockedChain::fourNodes(2000), QSize(1200, 1400));
    for (int step = 0; step < 24; ++step)
        chart.zoomIn();
    chart.setHorizontalValue(chart.contentWidth() / 2 - chart.viewport()->width() / 2);
    QImage image(chart.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    const auto pairsMatch = [&](const QString& when) {
        const std::set<PixelPair> drawn = drawnPairs(gatherArrows(chart, painter, image.rect()));
        const std::set<PixelPair> expected = truePairs();
        QVERIFY2(expected.size() > 20, qPrintable(QString("%1: %2 true pairs").arg(when).arg(expected.size())));
        std::set<PixelPair> missing;
        std::set_difference(expected.begin(), expected.end(), drawn.begin(), drawn.end(),
                            std::inserter(missing, missing.end()));
        QVERIFY2(drawn == expected, qPrintable(QString("%1: %2 drawn, %3 true, missing %4")
                                                   .arg(when)
                                                   .arg(drawn.size())
                                                   .arg(expected.size())
                                                   .arg(describe(missing))));
    };
    pairsMatch("before");
    if (QTest::currentTestFailed())
        return;
    // Node 2 dragged right and node 0 left, by some dozens of pixels.
    view->viewNode(2).displacement += static_cast<qint64>(37 / chart.scale());
    view->viewNode(0).displacement -= static_cast<qint64>(53 / chart.scale());
    view->root.normalizeDisplacements();
    chart.recountGeometry();
    pairsMatch("nodes dragged");
    if (QTest::currentTestFailed())
        return;
    chart.setHorizontalValue(chart.horizontalValue() + 311);
    pairsMatch("scrolled");
}

QTEST_MAIN(ChartArrowTests)
#include "ChartArrowTests.moc"
