/*
 * Drives single node items, chiefly through their context menu, and compares what comes out in the
 * prompts recorded by the fixture, the node's lists in the model and the undo stack. A dialog
 * answer is queued in the fixture before an entry is triggered, because the entry asks for it
 * while it runs. Edits made directly on the model serve as preparation and leave the undo stack
 * empty, so a command found there comes from the menu. The other tests look at geometry, cached
 * pictures and rendered pixels.
 */
#include "DiagramTestSupport.h"
#include "TopologyFixture.h"
#include "project/KDNodeGroup.h"
#include "project/PXLink.h"
#include "project/PXProject.h"
#include "project/scenes/TopologyLink.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QtTest>

// The node item of the topology: its picture, label, outline and context menu
// with the build-setting entries, Delete, Help and Node Configuration.
class TestTopologyNode : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup by name around each test function and, for tests with data,
    // around each row, so undo counts and recorded prompts start from zero there too.
    void init();
    void cleanup();
    void menuEntries();
    void contextMenuThroughAView();
    void geometry();
    void picturesShareTheCache();
    void renderingShowsPicturesLinksAndLabels();
    void deleteEntry_data();
    void deleteEntry();
    void helpAndConfiguration();
    void textEntries_data();
    void textEntries();
    void duplicateQelLibraryUndoesItsOwnEntry();
    void folderEntries_data();
    void folderEntries();
    void fileEntry();
    void memberFileGoesIntoACreatedFolder();
    void includePathUndoAndRedo();

private:
    // Takes the full node name and the exact menu text. Prompt answers must be queued before the
    // call.
    void trigger(const QString &node, const QString &entry);

    // Holds the opened project. m_system is a plain pointer taken from it and has to be set again
    // whenever the fixture is replaced.
    std::unique_ptr<TopologyFixture> m_fixture;
    PXSystem *m_system = nullptr;
};

void TestTopologyNode::init()
{
    // The system's include path signals carry this pointer type. Registering it by name lets Qt
    // store such an argument in a QVariant, and repeating the registration in each init does no
    // harm.
    qRegisterMetaType<KDAbstractNode *>("KDAbstractNode*");
    m_fixture = std::make_unique<TopologyFixture>();
    // A failing check returns from init before m_system is set, and Qt Test then does not run the
    // test function.
    QVERIFY(m_fixture->openSystem(TopologyFixture::sampleSystem()));
    m_system = m_fixture->system;
}

void TestTopologyNode::cleanup()
{
    m_fixture.reset();
}

void TestTopologyNode::trigger(const QString &node, const QString &entry)
{
    for (QAction *action : m_fixture->item(node)->menu()->actions()) {
        if (action->text() == entry) {
            // The callers read prompts, model and undo stack on the line after, so they count on
            // the handler having finished by the time trigger() returns.
            action->trigger();
            return;
        }
    }
    // QFAIL records the failure and returns from this helper alone. The calling test continues
    // with its next statement, so further failures may follow the first.
    QFAIL(qPrintable("no entry " + entry));
}

void TestTopologyNode::menuEntries()
{
    // The texts are gathered in menu order and compared as a whole list, so a moved entry fails
    // just as a renamed one does. A node group member is used here, which shows that members offer
    // Delete as well, although it is refused for them.
    QStringList texts;
    for (const QAction *action : m_fixture->item("Board:cpu1")->menu()->actions()) {
        QVERIFY(!action->isSeparator());
        texts << action->text();
    }
    QCOMPARE(texts, (QStringList{"Add File", "Add Library", "Add QEL Library", "Add Absolute Library Path",
                                 "Add Project Relative Library Path", "Add Absolute Include Path",
                                 "Add Project Relative Include Path", "Add CFLAG", "Delete", "Help",
                                 "Node Configuration"}));
}

// Sends a real right click through view and scene to the item, where the other tests trigger the
// action directly. The menu prompt is recorded as its entries joined by semicolons, and menuChoice
// names the one to pick.
void TestTopologyNode::contextMenuThroughAView()
{
    QGraphicsView view;
    showUnscaled(&view, m_fixture->scene);
    view.setSceneRect(-100, -100, 800, 600);
    m_fixture->prompt.menuChoice = "Help";
    click(&view, Qt::RightButton, m_fixture->item("Gateway")->pos());
    QVERIFY(m_fixture->prompt.calls.first().startsWith("menu|Add File;Add Library;"));
    QCOMPARE(m_fixture->workbench.help, QStringList{"posix32.html|posix32.html"});
    // Asking for help changes nothing in the model, so there must be nothing to undo.
    QCOMPARE(m_system->undoStack()->count(), 0);
}

void TestTopologyNode::geometry()
{
    TopologyNode *member = m_fixture->item("Board:cpu0");
    QCOMPARE(member->pictureRect(), QRectF(-24, -24, 48, 48));
    QFont bold;
    bold.setWeight(QFont::Bold);
    const QRectF measured = QFontMetricsF(bold).boundingRect("Board:cpu0");
    // The label is the bold text's measured box widened by 2, which is why the test measures with
    // the same weight and an otherwise default font.
    QCOMPARE(member->labelRect().size(), QSizeF(measured.width() + 2, measured.height()));
    // The label's centre lies 20 below the node's origin while the picture reaches down to 24, so
    // the two overlap.
    QCOMPARE(member->labelRect().center(), QPointF(0, 20));
    // A long name makes the label wider than the picture, so the area to repaint has to cover
    // both.
    QCOMPARE(member->boundingRect(), member->pictureRect().united(member->labelRect()));
    // A direction is scaled to length 10. For (3, 4) the length is 5, the factor 10 / 5 = 2 and
    // the result (6, 8). The null vector has no direction and gives the origin instead of a
    // division by zero.
    QCOMPARE(member->outlinePoint({0, 0}), QPointF(0, 0));
    QCOMPARE(member->outlinePoint({0, -5}), QPointF(0, -10));
    QCOMPARE(member->outlinePoint({3, 4}), QPointF(6, 8));
}

void TestTopologyNode::picturesShareTheCache()
{
    // The pixmap cache belongs to the whole process and outlives the fixture, so pictures left by
    // earlier tests would make the lookups succeed without any rendering.
    QPixmapCache::clear();
    // Image and source rectangle keep the same proportions, so the painter scales by exactly the
    // given factor in both directions. The image is not cleared because only the cache is examined
    // afterwards.
    const auto render = [&](qreal scale) {
        QImage image(QSize(800, 300) * scale, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        m_fixture->scene->render(&painter, QRectF(QPointF(), image.size()), QRectF(-100, -100, 800, 300));
        return image;
    };
    render(1);
    QPixmap found;
    // The two cortexm3 members share one picture.
    QVERIFY(QPixmapCache::find("cortexm3_n_1_0_0_1", &found));
    QCOMPARE(found.size(), QSize(48, 48));
    QVERIFY(QPixmapCache::find("posix32_n_1_0_0_1", &found));
    // A key with other scale numbers must not be found. The lookup is by the complete text, so
    // only a scale that was really rendered has an entry.
    QVERIFY(!QPixmapCache::find("posix32_n_2_0_0_1.5", &found));
    // The scale is part of the key and of the size: 48 * 1.5 = 72. The picture is made anew for
    // the larger scale and not stretched from the one of 48.
    render(1.5);
    QVERIFY(QPixmapCache::find("posix32_n_1.5_0_0_1.5", &found));
    QCOMPARE(found.size(), QSize(72, 72));
    // Selection changes the letter in the key from n to s, so selected and unselected pictures are
    // kept side by side.
    m_fixture->item("Gateway")->setSelected(true);
    render(1);
    QVERIFY(QPixmapCache::find("posix32_s_1_0_0_1", &found));
}

void TestTopologyNode::renderingShowsPicturesLinksAndLabels()
{
    // The area starts at (-60, -60), so a scene point (x, y) lands on the pixel ((x + 60) * scale,
    // (y + 60) * scale). Pixel (64, 58) of the full image is therefore the scene point (4, -2).
    const QRectF area(-60, -60, 1000, 140);
    const auto render = [&](qreal scale) {
        QImage image((area.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. Counting painted pixels needs an empty ground.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_fixture->scene->render(&painter, QRectF(QPointF(), image.size()), area);
        return image;
    };
    const QImage full = render(1);
    // The picture of Gateway at (0, 0), its screen right of the centre, and its label below.
    QCOMPARE(QColor(full.pixel(64, 58)).rgb(), QColor("#6f97c4").rgb());
    QVERIFY(paintedPixels(full.copy(30, 76, 60, 12)) > 20);
    // Between Gateway and Monitor, 200 apart, the link.
    QVERIFY(paintedPixels(full.copy(160, 55, 40, 10)) > 0);
    // Far out, labels are bars; the pictures and links stay.
    const QImage far = render(0.2);
    // At scale 0.2 Gateway's centre falls on pixel (12, 12), and this square of 6 covers 15 scene
    // units to each side of it.
    QVERIFY(paintedPixels(far.copy(9, 9, 6, 6)) > 20);
    // Pixel row 16 is scene y = 16 / 0.2 - 60 = 20, the centre of the label. Its one plain colour
    // shows the bar in place of text.
    QCOMPARE(QColor(far.pixel(12, 16)).rgb(), QColor("#2b4a6f").rgb());
    // Pixels 32 to 40 are scene x 100 to 140, the same stretch of the link that was checked at
    // full size.
    QVERIFY(paintedPixels(far.copy(32, 11, 8, 2)) > 0);
}

void TestTopologyNode::deleteEntry_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("message");
    QTest::newRow("member") << "Board:cpu0"
                            << "critical|Korvel|The Node \"Board:cpu0\" is part of the NodeGroup Board\n"
                               " It can therefore not be deleted.";
    QTest::newRow("entities") << "Gateway"
                              << "critical|Korvel|The following entities are mapped to this node:\n\n"
                                 "Gateway: Dispatcher, Commands\n\nPlease remove these entities first.";
}

// Both rows are refusals. Comparing the whole list of calls shows that one message appeared and no
// question followed it, and the empty undo stack shows that nothing was pushed.
void TestTopologyNode::deleteEntry()
{
    QFETCH(QString, node);
    QFETCH(QString, message);
    trigger(node, "Delete");
    QCOMPARE(m_fixture->prompt.calls, QStringList{message});
    QCOMPARE(m_system->undoStack()->count(), 0);
}

void TestTopologyNode::helpAndConfiguration()
{
    trigger("Board:cpu1", "Help");
    // The page is named after the node's platform and not after the node. Help goes to the
    // workbench, which is why the prompt list further down holds the configuration call alone.
    QCOMPARE(m_fixture->workbench.help, QStringList{"cortexm3.html|cortexm3.html"});
    trigger("Board:cpu1", "Node Configuration");
    QCOMPARE(m_fixture->prompt.calls, QStringList{"configureNode|Board:cpu1"});
}

void TestTopologyNode::textEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("command");
    // In these rows an empty refusal means that no message is expected, and an empty command means
    // that the node must stay as it was.
    const QString library = "information|Korvel Project|Node already links against this library.";
    QTest::newRow("library") << "Add Library" << "m" << QString() << "Add lib";
    // Blanks count as typed text and are stored unchanged, while the empty answer in the last row
    // adds nothing.
    QTest::newRow("library of blanks") << "Add Library" << "  " << QString() << "Add lib";
    QTest::newRow("library twice") << "Add Library" << "pthread" << library << QString();
    // The name is also looked up among the plain libraries, so a library already linked there is
    // refused as a QEL library.
    QTest::newRow("QEL library that is a library") << "Add QEL Library" << "pthread" << library << QString();
    QTest::newRow("QEL library") << "Add QEL Library" << "L1_Trace" << QString() << "Add QelLib";
    QTest::newRow("flag") << "Add CFLAG" << "-Wall" << QString() << "Add CFLAG";
    QTest::newRow("flag twice") << "Add CFLAG" << "-O2"
                                << "information|Korvel Project|This flag has already been added." << QString();
    QTest::newRow("nothing typed") << "Add CFLAG" << QString() << QString() << QString();
}

void TestTopologyNode::textEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, command);
    PXNode *gateway = m_system->node("Gateway");
    // Added on the model directly and not through a command. The stack stays empty, so undoText()
    // is empty in the rows that expect a refusal.
    gateway->addLib("pthread");
    const QStringList before = gateway->libs() + gateway->qelLibs() + gateway->cFlags();
    m_fixture->prompt.choices << typed;
    trigger("Gateway", entry);
    if (!refusal.isEmpty())
        QCOMPARE(m_fixture->prompt.calls.last(), refusal);
    QCOMPARE(m_system->undoStack()->undoText(), command);
    const QStringList after = gateway->libs() + gateway->qelLibs() + gateway->cFlags();
    // The three lists are counted together, so an entry that lands in the wrong list in addition
    // to the right one is noticed as well.
    QCOMPARE(after.size(), before.size() + (command.isEmpty() ? 0 : 1));
    if (!command.isEmpty())
        QVERIFY(after.contains(typed));
}

// The same QEL library may be entered twice. Undo has to take away a single occurrence, since
// removing by value throughout would also drop the one added by the first command.
void TestTopologyNode::duplicateQelLibraryUndoesItsOwnEntry()
{
    PXNode *gateway = m_system->node("Gateway");
    for (int i = 0; i < 2; ++i) {
        m_fixture->prompt.choices << "m";
        trigger("Gateway", "Add QEL Library");
    }
    QCOMPARE(gateway->qelLibs().count("m"), 2);
    m_system->undoStack()->undo();
    QCOMPARE(gateway->qelLibs().count("m"), 1);
    m_system->undoStack()->redo();
    QCOMPARE(gateway->qelLibs().count("m"), 2);
}

void TestTopologyNode::folderEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    // The @ stands for the project directory. Qt Test calls the data function before init, when no
    // project is open yet, so the test puts the path in later.
    QTest::newRow("absolute library path") << "Add Absolute Library Path" << "/opt/lib/arm" << "/opt/lib/arm"
                                           << "Select Absolute Library Path";
    // The stored path is cleaned and made relative to a variable: /lib/./arm below the project
    // becomes ${RTOS_PROJECT_DIR}/lib/arm.
    QTest::newRow("project relative library path") << "Add Project Relative Library Path" << "@/lib/./arm"
                                                   << "${RTOS_PROJECT_DIR}/lib/arm"
                                                   << "Select Project Relative Library Path";
    QTest::newRow("absolute include path") << "Add Absolute Include Path" << "/opt/include" << "/opt/include"
                                           << "Select Absoltue Include Path";
    // A folder outside the project is still accepted as project relative and keeps its leading
    // "..".
    QTest::newRow("include path beside the project") << "Add Project Relative Include Path" << "@/../shared/inc"
                                                     << "${RTOS_PROJECT_DIR}/../shared/inc"
                                                     << "Select Project Relative Include Path";
}

void TestTopologyNode::folderEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    const QString project = m_system->projectDirectory();
    PXNode *monitor = m_system->node("Monitor");
    m_fixture->prompt.choices << QString(chosen).replace("@", project);
    trigger("Monitor", entry);
    QCOMPARE(m_fixture->prompt.calls.first(), "folder|" + asked + "|" + project);
    // Both path lists are searched together, so one check serves the library rows and the include
    // rows.
    QCOMPARE((monitor->libraryPaths() + monitor->includePaths()).count(stored), 1);
    // The same folder again is refused.
    m_fixture->prompt.choices << QString(chosen).replace("@", project);
    trigger("Monitor", entry);
    QVERIFY(m_fixture->prompt.calls.last().startsWith("information|Korvel Project|This "));
    // The single command is that of the first choice. The refused second one pushed nothing.
    QCOMPARE(m_system->undoStack()->count(), 1);
}

// Covers three origins of a file: one inside the project is entered where it lies, one from
// elsewhere is copied into the node's source folder, and the same one again is refused because its
// copy exists.
void TestTopologyNode::fileEntry()
{
    const QString project = m_system->projectDirectory();
    PXNode *monitor = m_system->node("Monitor");
    QTemporaryDir elsewhere;
    QFile outside(elsewhere.filePath("z.c"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("int z;\n");
    // Closing writes the buffered text to disk, so the copy made later has the full contents.
    outside.close();
    m_fixture->files.writeFile("common/y.c", "int y;\n");
    // Queued together and used up one per trigger, in this order.
    m_fixture->prompt.choices << project + "/common/y.c" << outside.fileName() << outside.fileName();
    trigger("Monitor", "Add File");
    QCOMPARE(m_fixture->prompt.calls.first(), "file|Add File|" + project + "/Source/");
    QCOMPARE(monitor->files().last(), QString("common/y.c"));
    trigger("Monitor", "Add File");
    QCOMPARE(monitor->files().last(), QString("Source/Monitor/z.c"));
    QCOMPARE(m_fixture->fileText("Source/Monitor/z.c"), QByteArray("int z;\n"));
    trigger("Monitor", "Add File");
    QCOMPARE(m_fixture->prompt.calls.last(), QString("information|Korvel Project|File already exist"));
    // Two commands for three triggers: the refused file left no entry on the stack.
    QCOMPARE(m_system->undoStack()->count(), 2);
    // Undone, the entry goes and the copy stays.
    m_system->undoStack()->undo();
    QVERIFY(!monitor->files().contains("Source/Monitor/z.c"));
    QVERIFY(QFile::exists(m_fixture->path("Source/Monitor/z.c")));
}

// The folder takes the member's full name, colon included. An empty file is enough, because this
// test looks at the place of the copy and not at its contents.
void TestTopologyNode::memberFileGoesIntoACreatedFolder()
{
    QTemporaryDir elsewhere;
    QFile outside(elsewhere.filePath("z.c"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    m_fixture->prompt.choices << outside.fileName();
    trigger("Board:cpu1", "Add File");
    QCOMPARE(m_system->node("Board:cpu1")->files().last(), QString("Source/Board:cpu1/z.c"));
    QVERIFY(QFile::exists(m_fixture->path("Source/Board:cpu1/z.c")));
}

void TestTopologyNode::includePathUndoAndRedo()
{
    PXNode *monitor = m_system->node("Monitor");
    QStringList announced;
    connect(m_system, &PXSystem::includePathAdded, this, [&](KDAbstractNode *, QString path) { announced << "+" + path; });
    connect(m_system, &PXSystem::includePathRemoved, this, [&](KDAbstractNode *, QString path) { announced << "-" + path; });
    // Made directly on the model, so it is announced but not undoable. It also stands before the
    // new path, which shows that undo removes the right entry.
    monitor->addIncludePath("/first");
    m_fixture->prompt.choices << "/opt/include";
    trigger("Monitor", "Add Absolute Include Path");
    QCOMPARE(m_system->undoStack()->undoText(), QString("Add include path"));
    m_system->undoStack()->undo();
    QCOMPARE(monitor->includePaths(), QStringList{"/first"});
    m_system->undoStack()->redo();
    QCOMPARE(monitor->includePaths(), (QStringList{"/first", "/opt/include"}));
    // Undo and redo must announce their changes just like the first addition, so that listeners
    // stay in step with the list.
    QCOMPARE(announced, (QStringList{"+/first", "+/opt/include", "-/opt/include", "+/opt/include"}));
}

// Supplies main() with the application object that widgets and pixmaps need. The moc include after
// it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTopologyNode)
#include "tst_TopologyNode.moc"
