/*
 * Checks how places of diagram items are read from text, written to it and chosen where the text
 * gives none. The first tests work on plain values: parse() turns bytes into lines, place() turns
 * names, shapes and lines into positions, and format() turns lines back into bytes. The topology
 * tests then open a whole system through SystemFixture, look at the items in its scene, and save
 * it to compare the map file. Positions read from a file have to match exactly, while default
 * places are compared with a small tolerance or only checked for overlaps.
 */
#include "DiagramTestSupport.h"
#include "TopologyFixture.h"
#include "project/PXLink.h"
#include "project/scenes/DiagramPositions.h"
#include "project/scenes/TopologyLink.h"

#include <QtTest>
#include <cmath>

using DiagramPositions::Line;
using DiagramPositions::Naming;

// QTest passes column values through QVariant, so the enum has to be a known metatype for
// addColumn and QFETCH. The macro has to stand outside all namespaces.
Q_DECLARE_METATYPE(DiagramPositions::Naming)

namespace {

// Puts a list of lines into one string, so that a data row can state the whole result and a
// failure shows it readably. Numbers have six significant digits, so 1000000 appears as 1e+06. The
// position of a far-off line is left out, as only the flag counts.
QString describe(const QList<Line> &lines)
{
    QStringList parts;
    for (const Line &line : lines)
        parts << (line.farOff ? line.name + QStringLiteral("@far")
                              : QStringLiteral("%1@%2,%3").arg(line.name).arg(line.pos.x()).arg(line.pos.y()));
    return parts.join(QLatin1Char(' '));
}

// The expected default place of item i of n, on a circle of radius 100. The full turn is 6.28 and
// has to stay so: for i = 1 and n = 3 the angle is 2.0933 and x is about -49.91, where 2π would
// give -50.
QPointF onCircle(int i, int n)
{
    const qreal angle = i * 6.28 / n;
    return QPointF(100 * std::cos(angle), 100 * std::sin(angle));
}

// Every item the same small square around its origin.
QVector<QRectF> squares(int count)
{
    // Small enough that the few items used with it do not touch on the circle of radius 100, so
    // its radius needs no widening.
    return QVector<QRectF>(count, QRectF(-20, -20, 40, 40));
}

// The pairs of items, as "i/j", whose rectangles at their places meet.
QStringList overlaps(const QVector<QPointF> &positions, const QVector<QRectF> &shapes)
{
    QStringList pairs;
    for (int i = 0; i < positions.size(); ++i) {
        for (int j = i + 1; j < positions.size(); ++j) {
            // QRectF::intersects is false for rectangles that only share an edge and for null
            // ones, so neither counts as an overlap. Each pair is looked at once, with the lower
            // index first.
            if (shapes.at(i).translated(positions.at(i)).intersects(shapes.at(j).translated(positions.at(j))))
                pairs << QStringLiteral("%1/%2").arg(i).arg(j);
        }
    }
    return pairs;
}

// The angle 2.0933 instead of 2.09333 shifts a point by about 0.003, which passes. Using 2π for
// three items shifts x by about 0.09, which fails.
bool near(const QPointF &a, const QPointF &b)
{
    // Close enough for angles given to four decimals, far enough to tell 6.28 from 2π.
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

} // namespace

class TestDiagramPositions : public QObject
{
    Q_OBJECT
private slots:
    void parsesLines_data();
    void parsesLines();
    void formatsLines_data();
    void formatsLines();
    void placesByFirstLineAndOnCircle_data();
    void placesByFirstLineAndOnCircle();
    void farOffLinesLeaveTheirNamesToDefaultPlaces();
    void defaultPlacesNeverOverlap_data();
    void defaultPlacesNeverOverlap();
    void defaultPlacesKeepClearOfPlacedItems();
    void topologyLoadPlacesNodesAndBuildsLinks();
    void topologyWithoutFileKeepsManyLabelsApart();
    void topologyWithoutFileGoesOnCircle();
    void topologySaveIsStableAndFollowsMoves();
    void topologyReadsBadInputWithoutHarm();
    void unwritableFileIsReported();
};

void TestDiagramPositions::parsesLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Naming>("naming");
    QTest::addColumn<QString>("lines");

    const Naming topology = Naming::Topology;
    const Naming application = Naming::Application;
    QTest::newRow("node") << QByteArray("cpu:120:-35.5\n") << topology << "cpu@120,-35.5";
    // In topology text the last two fields are the coordinates and all before them is the name, so
    // a member node keeps its colon.
    QTest::newRow("member node") << QByteArray("rack:io:15:-40\n") << topology << "rack:io@15,-40";
    QTest::newRow("several") << QByteArray("a:1:2\nb:3:4\n") << topology << "a@1,2 b@3,4";
    QTest::newRow("no final line feed") << QByteArray("a:1:2") << topology << "a@1,2";
    QTest::newRow("carriage return and blanks") << QByteArray("a: 3 :4 \r\n") << topology << "a@3,4";
    // A field that is no number, or is empty, reads as 0 and does not discard the line.
    QTest::newRow("not a number reads 0") << QByteArray("a:x:7\nb:1e+06:\n") << topology << "a@0,7 b@1e+06,0";
    // The length is given because a QByteArray made from a plain literal would end at the zero
    // byte. What follows that byte is dropped up to the line feed; the next line is read as usual.
    QTest::newRow("text after a zero byte") << QByteArray("a:1:2\0junk:9:9\nb:5:6\n", 22) << topology
                                           << "a@1,2 b@5,6";
    // Unlike the letters above, these do not read as 0: infinity, NaN and values too large for a
    // double mark the line as far off. One bad coordinate is enough, as "b" and "c" show.
    QTest::newRow("far off, infinite or no number at all") << QByteArray("a:1e39:-inf\nb:nan:2\nc:1:1e999\n")
                                                          << topology << "a@far b@far c@far";
    QTest::newRow("huge but finite") << QByteArray("Yard:1e30:1e30\nShed:5:-3.4e38\n") << topology
                                     << "Yard@far Shed@far";
    // The limit of 1000000 belongs to the near range, on both signs and for both coordinates;
    // anything beyond it, even by 0.5, is far off.
    QTest::newRow("the limit itself is near") << QByteArray("a:1000000:-1e6\nb:1000001:0\nc:0:-1000000.5\n")
                                              << topology << "a@1e+06,-1e+06 b@far c@far";
    // The literal is split because a hex escape takes in all hex digits that follow, and the "be"
    // of the name would become part of it.
    QTest::newRow("utf-8 name") << QByteArray("\xc3\x9c" "berwachung:1:2\n") << topology
                                << QString::fromUtf8("\xc3\x9c" "berwachung@1,2");
    // Splitting gives one field, two fields and two fields; a line needs at least three.
    QTest::newRow("too few fields") << QByteArray("\n:\na:1\n") << topology << "";
    // Two colons make three empty fields, which is enough: the line is kept with an empty name at
    // the origin.
    QTest::newRow("empty name") << QByteArray("::\n") << topology << "@0,0";
    QTest::newRow("application extra fields ignored") << QByteArray("task:1:2:9:9\n") << application << "task@1,2";
    // Application names hold no colon, so the fields count from the left. Here x is "b", which
    // reads as 0, y is 1, and the 2 is left over.
    QTest::newRow("application name is the first field") << QByteArray("a:b:1:2\n") << application << "a@0,1";
    QTest::newRow("application too few fields") << QByteArray("task:1\n") << application << "";
}

void TestDiagramPositions::parsesLines()
{
    QFETCH(QByteArray, text);
    QFETCH(Naming, naming);
    QFETCH(QString, lines);
    QCOMPARE(describe(DiagramPositions::parse(text, naming)), lines);
}

void TestDiagramPositions::formatsLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<qreal>("y");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("node") << "cpu" << 120.0 << -35.5 << QByteArray("cpu:120:-35.5\n");
    QTest::newRow("member node at origin") << "rack:io" << 0.0 << 0.0 << QByteArray("rack:io:0:0\n");
    // Digits beyond the sixth are lost, so 1234567 would come back as 1234570. The format sets no
    // limit either: this x is past the 1000000 up to which parse() takes a place as near.
    QTest::newRow("six significant digits") << "a" << 1234567.0 << 0.1 + 0.2 << QByteArray("a:1.23457e+06:0.3\n");
    QTest::newRow("exponent form") << "a" << 1e6 << 1e-7 << QByteArray("a:1e+06:1e-07\n");
    QTest::newRow("utf-8 name") << QString::fromUtf8("\xc3\x9c") << 1.0 << 2.0 << QByteArray("\xc3\x9c:1:2\n");
    // A name with place markers has to come out unchanged and must not swallow the coordinates.
    QTest::newRow("percent signs in a name") << "%2%3" << 1.0 << 2.0 << QByteArray("%2%3:1:2\n");
}

void TestDiagramPositions::formatsLines()
{
    QFETCH(QString, name);
    QFETCH(qreal, x);
    QFETCH(qreal, y);
    QFETCH(QByteArray, text);
    // Whatever the user's locale, the decimal point is ".".
    QLocale::setDefault(QLocale(QLocale::German));
    const QByteArray written = DiagramPositions::format({{name, QPointF(x, y)}});
    // Reset before the comparison, because QCOMPARE leaves the function on failure and the German
    // locale would then stay on for the tests that follow.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(written, text);
}

void TestDiagramPositions::placesByFirstLineAndOnCircle_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QPointF>>("positions");

    QTest::newRow("three on the circle") << QStringList{"a", "b", "c"} << QByteArray()
                                         << QList<QPointF>{{100, 0},
                                                           {100 * std::cos(2.0933), 100 * std::sin(2.0933)},
                                                           {100 * std::cos(4.1867), 100 * std::sin(4.1867)}};
    QTest::newRow("one on the circle") << QStringList{"a"} << QByteArray() << QList<QPointF>{{100, 0}};
    // With just one item called "a" the second line finds no taker and is ignored.
    QTest::newRow("first line wins") << QStringList{"a"} << QByteArray("a:1:1\na:2:2\n") << QList<QPointF>{{1, 1}};
    // Only items without a line share the circle. With b placed, a and c are 0 and 1 of two, not 0
    // and 2 of three.
    QTest::newRow("unknown names dropped, the rest on the circle")
        << QStringList{"a", "b", "c"} << QByteArray("zz:5:5\nb:700:800\n")
        << QList<QPointF>{onCircle(0, 2), {700, 800}, onCircle(1, 2)};
    QTest::newRow("names are case-sensitive") << QStringList{"a"} << QByteArray("A:5:5\n") << QList<QPointF>{{100, 0}};
    // Each line is used up by one item, so the second "t" takes the second line.
    QTest::newRow("a repeated name places the next one")
        << QStringList{"t", "t"} << QByteArray("t:1:1\nt:2:2\n") << QList<QPointF>{{1, 1}, {2, 2}};
}

void TestDiagramPositions::placesByFirstLineAndOnCircle()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, text);
    QFETCH(QList<QPointF>, positions);
    const QVector<QPointF> placed =
        DiagramPositions::place(names, squares(names.size()), DiagramPositions::parse(text, Naming::Topology)).positions;
    // Compared first, as at() below must not go past the end of the placed list.
    QCOMPARE(placed.size(), positions.size());
    for (int i = 0; i < positions.size(); ++i)
        QVERIFY2(near(placed.at(i), positions.at(i)), qPrintable(QStringLiteral("%1: %2,%3").arg(names.at(i))
                                                                    .arg(placed.at(i).x()).arg(placed.at(i).y())));
}

void TestDiagramPositions::farOffLinesLeaveTheirNamesToDefaultPlaces()
{
    const QStringList names{"Yard", "Shed", "Gate", "Pier"};
    // Yard and Shed have only far-off lines, Gate a normal one. Pier has a far-off line followed
    // by a near one, which must count even though first lines otherwise win.
    const QList<Line> lines = DiagramPositions::parse("Yard:1e30:1e30\nShed:-3.4e38:0\nGate:5:5\n"
                                                      "Pier:0:1e7\nPier:40:-300\n",
                                                      Naming::Topology);
    const DiagramPositions::Placement placement = DiagramPositions::place(names, squares(4), lines);
    // A later line that is near still places its name.
    QCOMPARE(placement.farOff, (QStringList{"Yard", "Shed"}));
    QCOMPARE(placement.positions.at(2), QPointF(5, 5));
    QCOMPARE(placement.positions.at(3), QPointF(40, -300));
    for (const QPointF &position : placement.positions)
        QVERIFY(std::abs(position.x()) < 1000 && std::abs(position.y()) < 1000);
    QCOMPARE(overlaps(placement.positions, squares(4)), QStringList());
}

void TestDiagramPositions::defaultPlacesNeverOverlap_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QRectF>("shape");
    // Items as wide as a long label, with the picture above it.
    const QRectF labelled(-90, -24, 180, 70);
    QTest::newRow("two") << 2 << labelled;
    QTest::newRow("three") << 3 << labelled;
    // On a radius of 100, sixteen neighbours would be only about 39 apart, far less than the 180
    // of a label, so the circle has to grow.
    QTest::newRow("sixteen on a wider circle") << 16 << labelled;
    QTest::newRow("twenty-four") << 24 << labelled;
    // Together with the row before, this covers both sides of the step from circle to rows. The
    // test does not look at the arrangement itself, just at overlaps and the limit.
    QTest::newRow("twenty-five in rows") << 25 << labelled;
    QTest::newRow("a thousand in rows") << 1000 << labelled;
    // Null rectangles never intersect, so for this row the check against farLimit is the one that
    // tells: a size of zero must still give usable positions.
    QTest::newRow("items without extent") << 16 << QRectF();
}

void TestDiagramPositions::defaultPlacesNeverOverlap()
{
    QFETCH(int, count);
    QFETCH(QRectF, shape);
    QStringList names;
    QVector<QRectF> shapes;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("n%1").arg(i);
        // Every third item narrower: the widest one sets the spacing.
        shapes << (i % 3 ? shape : QRectF(shape.x() / 2, shape.y(), shape.width() / 2, shape.height()));
    }
    // No lines at all are passed, so every item gets a default place.
    const QVector<QPointF> positions = DiagramPositions::place(names, shapes, {}).positions;
    QCOMPARE(overlaps(positions, shapes), QStringList());
    for (const QPointF &position : positions)
        QVERIFY(std::abs(position.x()) < DiagramPositions::farLimit && std::abs(position.y()) < DiagramPositions::farLimit);
}

void TestDiagramPositions::defaultPlacesKeepClearOfPlacedItems()
{
    const QStringList names{"a", "b", "c", "d", "e"};
    const QVector<QRectF> shapes(names.size(), QRectF(-60, -24, 120, 60));
    // Two items placed where the circle would go, one far to the side.
    const QList<Line> lines = DiagramPositions::parse("b:100:0\nc:-90:10\nd:2000:-500\n", Naming::Topology);
    const QVector<QPointF> positions = DiagramPositions::place(names, shapes, lines).positions;
    QCOMPARE(positions.at(1), QPointF(100, 0));
    QCOMPARE(positions.at(2), QPointF(-90, 10));
    QCOMPARE(positions.at(3), QPointF(2000, -500));
    QCOMPARE(overlaps(positions, shapes), QStringList());
}

// Where the map file lies below the fixture's directory. Opening the system reads it and saving
// writes it, so the tests use this one path for both.
static const char *const kMap = "Configuration/sample.system.topology.map";

void TestDiagramPositions::topologyLoadPlacesNodesAndBuildsLinks()
{
    PromptRecorder prompt;
    SystemFixture files;
    // Gateway appears twice and its first line counts. "Gone" names no node and is passed over.
    // Board:cpu1 has no line and needs a default place.
    files.writeFile(kMap, "Board:cpu0:15:-40\nGateway:120:-35.5\nGateway:999:999\nGone:1:1\nMonitor:300:0\n");
    PXProject *project = files.open(TopologyFixture::sampleSystem());
    QVERIFY(project);
    PXSystem *system = project->system();
    TopologyScene *scene = system->topologyScene();

    QCOMPARE(system->node("Board:cpu0")->diagramItem()->pos(), QPointF(15, -40));
    QCOMPARE(system->node("Gateway")->diagramItem()->pos(), QPointF(120, -35.5));
    QCOMPARE(system->node("Monitor")->diagramItem()->pos(), QPointF(300, 0));
    // The one node without a line goes where it covers none of the others.
    const QRectF unplaced = system->node("Board:cpu1")->diagramItem()->sceneBoundingRect();
    for (const QString name : {"Board:cpu0", "Gateway", "Monitor"})
        QVERIFY(!unplaced.intersects(system->node(name)->diagramItem()->sceneBoundingRect()));
    // Without this the loop below would pass on a system whose links were never read.
    QVERIFY(!system->links().isEmpty());
    for (PXLink *link : system->links()) {
        QVERIFY(link->diagramItem());
        QCOMPARE(link->diagramItem()->scene(), scene);
    }
    // A scene rectangle left to Qt grows with the items but never shrinks. Equality therefore also
    // fails if items once lay elsewhere and the rectangle kept that area.
    QCOMPARE(scene->sceneRect(), scene->itemsBoundingRect());
}

void TestDiagramPositions::topologyWithoutFileGoesOnCircle()
{
    PromptRecorder prompt;
    SystemFixture files;
    PXProject *project = files.open("<?xml version=\"1.0\"?>\n<system rtosDir=\"@RTOS@\" version=\"1.8.0\">\n"
                                    + TopologyFixture::node("a") + TopologyFixture::node("b")
                                    + TopologyFixture::node("c") + "</system>\n");
    QVERIFY(project);
    const QStringList names{"a", "b", "c"};
    // The nodes take their places in the order of the system text, a first at (100, 0).
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(near(project->system()->node(names.at(i))->diagramItem()->pos(), onCircle(i, 3)));
}

void TestDiagramPositions::topologyWithoutFileKeepsManyLabelsApart()
{
    PromptRecorder prompt;
    SystemFixture files;
    QByteArray nodes;
    // Sixteen long names make the labels much wider than the gap of about 39 between neighbours on
    // a circle of radius 100.
    for (int i = 0; i < 16; ++i)
        nodes += TopologyFixture::node(QStringLiteral("Conveyor_section_controller_%1").arg(i));
    PXProject *project = files.open("<?xml version=\"1.0\"?>\n<system rtosDir=\"@RTOS@\" version=\"1.8.0\">\n" + nodes
                                    + "</system>\n");
    QVERIFY(project);
    QCOMPARE(overlappingNodes(project->system()->topologyScene()), QStringList());
    // Choosing default places is normal for a system without a map and must not bother the user.
    QVERIFY(prompt.calls.isEmpty());
}

void TestDiagramPositions::topologySaveIsStableAndFollowsMoves()
{
    PromptRecorder prompt;
    SystemFixture files;
    // The lines stand in the order in which saving writes the nodes, and the numbers fit in six
    // digits. Only so can the saved file be compared byte for byte.
    const QByteArray map("Gateway:120:-35.5\nMonitor:300:0\nBoard:cpu0:15:-40\nBoard:cpu1:0:0\n");
    files.writeFile(kMap, map);
    PXProject *project = files.open(TopologyFixture::sampleSystem());
    QVERIFY(project);
    QVERIFY(project->system()->saveSystem(true));
    QFile written(files.path(kMap));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray saved = written.readAll();
    written.close();
    QCOMPARE(saved, map);

    // Reopened and saved again without a move: the same bytes.
    files.close();
    project = files.open(files.systemText());
    QVERIFY(project);
    QVERIFY(project->system()->saveSystem(true));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), map);
    written.close();

    // Moved directly on the item, without mouse or undo entry: saving takes the position from the
    // item. Just the Monitor line may change.
    project->system()->node("Monitor")->diagramItem()->setPos(-12.25, 7);
    QVERIFY(project->system()->saveSystem(true));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("Gateway:120:-35.5\nMonitor:-12.25:7\nBoard:cpu0:15:-40\nBoard:cpu1:0:0\n"));
    QVERIFY(prompt.calls.isEmpty());
}

void TestDiagramPositions::topologyReadsBadInputWithoutHarm()
{
    PromptRecorder prompt;
    SystemFixture files;
    QByteArray junk("\xff\xfe", 2);
    // Added as a single character, since appending a string literal would stop at the zero byte
    // and add nothing.
    junk += '\0';
    // The first Gateway line has too few fields and is skipped. The second has two fields that are
    // no numbers, so it places the node at (0, 0).
    junk += "\x01:::\n::::::::\nGateway\nGateway:nan-ish:\xff\n";
    // Very long lines, one of colons only and one with an unknown name, and then a place for
    // Monitor that overflows a double.
    junk += QByteArray(10000, ':') + "\n" + QByteArray(5000, 'x') + ":1:2\nMonitor:1e999:-1e999\n";
    files.writeFile(kMap, junk);
    PXProject *project = files.open(TopologyFixture::sampleSystem());
    QVERIFY(project);
    PXSystem *system = project->system();
    for (PXNode *node : system->nodes()) {
        QVERIFY(node->diagramItem());
        QCOMPARE(node->diagramItem()->scene(), system->topologyScene());
    }
    QCOMPARE(system->node("Gateway")->diagramItem()->pos(), QPointF(0, 0));
    const QPointF huge = system->node("Monitor")->diagramItem()->pos();
    // The overflowing line is far off, so Monitor gets a default place. An infinite position would
    // spoil the extent of the whole scene.
    QVERIFY(std::isfinite(huge.x()) && std::isfinite(huge.y()));
    // Unknown names are dropped at the next save: one line per node.
    QVERIFY(system->saveSystem(true));
    const QList<Line> lines = DiagramPositions::parse(SystemFixture::readAll(files.path(kMap)), Naming::Topology);
    // Also shows that every node gets a line, including those that had none in the junk.
    QCOMPARE(lines.size(), system->nodes().size());
}

void TestDiagramPositions::unwritableFileIsReported()
{
    PromptRecorder prompt;
    SystemFixture files;
    PXProject *project = files.open(TopologyFixture::sampleSystem());
    QVERIFY(project);
    // A directory at the file's path makes opening it for writing fail on any system and under any
    // account, which file permissions would not. It is made after opening, so loading is not
    // affected.
    QVERIFY(QDir().mkpath(files.path(kMap)));
    QVERIFY(!project->system()->saveSystem(true));
    // One failed save means one message. The count also shows that opening the system had raised
    // none.
    QCOMPARE(prompt.calls.size(), 1);
    QVERIFY2(prompt.calls.first().startsWith("critical|"), qPrintable(prompt.calls.first()));
    QVERIFY(prompt.calls.first().contains("sample.system.topology.map"));
}

QTEST_MAIN(TestDiagramPositions)
#include "tst_DiagramPositions.moc"
