/*
 * Drives a complete Window from outside: local sockets play the vehicle, one sending states to the
 * link's input port and one reading steering values from its output port, while key and mouse
 * events play the user. init() builds a fresh window for each run of a test. The sockets live in
 * the thread that runs the window, so data moves only while the event loop runs; checks that
 * depend on the network therefore wait with QTRY macros or runUntil() before the plain
 * comparisons. Results are read from child widgets, found by object name, and from the model.
 */
#include "model/rolvan.h"
#include "widgets/errorprompt.h"
#include "widgets/glwidget.h"
#include "widgets/paramchart.h"
#include "widgets/valuedisplay.h"
#include "widgets/wheelslider.h"
#include "widgets/window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <limits>

namespace {

// Takes the place of the message box, which would block a test until someone closed it. Both lists
// grow in the same call, so parents[i] belongs to texts[i].
class RecordingPrompt : public ErrorPrompt {
public:
    void showError(QWidget *parent, const QString &text) override
    {
        parents.append(parent);
        texts.append(text);
    }
    QVector<QWidget *> parents;
    QStringList texts;
};

// Builds one state as the link reads it: six little-endian 32-bit fields in the order of the
// parameters, 24 bytes in all. The fields before the time are fixed-point with 256 steps to the
// unit, so 11520 stands for 45.0 and -1280 for -5.0; the time is in whole milliseconds.
QByteArray statePacket(qint32 angle, qint32 distance, qint32 speed, qint32 radius, qint32 length, qint32 time)
{
    QByteArray packet(24, '\0');
    const qint32 fields[] = {angle, distance, speed, radius, length, time};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<qint32>(fields[i], packet.data() + 4 * i);
    return packet;
}

// Returns null when no connection came about within 5 seconds, so callers check the result first.
// The operating system can complete the connection before the window's server has taken it up; a
// test that needs the peer accepted must still wait for the status change.
std::unique_ptr<QTcpSocket> connectPeer(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

// Reads the Active colour group, one of the two that the window sets for its status label.
QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::Active, QPalette::WindowText);
}

// Sends the event synchronously, so its effect can be checked on return. The view decides by the
// set of held buttons, so naming the left button as the cause of a press does not disturb a right
// or middle drag.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}


// Counts the paints of a chart and remembers the newest point each one drew.
class ChartPaintRecorder : public QObject {
public:
    explicit ChartPaintRecorder(ParamChart *chart)
        : m_chart(chart)
    {
        chart->installEventFilter(this);
    }
    int paints = 0;
    ParamChart::Point newestPainted;

protected:
    // The filter sees a paint event before the chart does, so points() holds what the coming paint
    // will draw. Returning false lets the event go on to the chart.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (!m_chart->points().isEmpty())
                newestPainted = m_chart->points().last();
        }
        return false;
    }

private:
    ParamChart *m_chart;
};

// Runs the event loop until the predicate holds, without the sleeps of QTest's waits,
// so that the time it took is measured to the millisecond.
template<typename Predicate> bool runUntil(Predicate predicate, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace

// QTest runs the private slots as tests, those with a _data partner once for each row, and calls
// init() before each run.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startsDisconnectedInRed();
    void showsEachStateOnDisplaysChartsAndView();
    void sliderMovesSendSteeringValues();
    void burstOfStatesLeavesTheWindowResponsive();
    void displaysShowTheirValueOrTheOverflowMark_data();
    void displaysShowTheirValueOrTheOverflowMark();
    void labelsShowTheirWholeText();
    void busyPortIsReportedInItsErrorBox();
    void unreadableModelFailsTheConstruction();
    void escapeClosesTheWindow();
    void viewportIsACentredSquare_data();
    void viewportIsACentredSquare();
    void mouseDragsTurnTheModel_data();
    void mouseDragsTurnTheModel();
    void cameraButtonsSelectThePresets();
    void drawsTheShippedModel();

private:
    qint64 steeringDelayWhileReceiving(const QByteArray &states, QTcpSocket &statePeer, QTcpSocket &steeringPeer);
    template<typename T> T *child(const char *name) const { return m_window->findChild<T *>(name); }
    // Declared before m_window so that it is destroyed after it; the window is built with a
    // reference to it.
    RecordingPrompt m_prompt;
    std::unique_ptr<Window> m_window;
};

void WindowTest::init()
{
    m_prompt = RecordingPrompt();
    // The new window is built before the assignment destroys the previous one, so for a moment
    // both exist. Port 0 lets the system pick free ports, which keeps the two from competing; the
    // tests ask the link which ports it got.
    m_window = std::make_unique<Window>(ROLVAN_MODEL_DIR, m_prompt, LinkPorts{0, 0});
}

void WindowTest::startsDisconnectedInRed()
{
    auto *status = child<QLabel>("statusLabel");
    QCOMPARE(status->text(), QString("DISCONNECTED"));
    QCOMPARE(textColour(status), QColor(Qt::red));
    QCOMPARE(m_window->windowTitle(), QString("Rolvan Demo 1.3.2.3"));
    QVERIFY(m_prompt.texts.isEmpty());
}

void WindowTest::showsEachStateOnDisplaysChartsAndView()
{
    auto *status = child<QLabel>("statusLabel");
    auto statePeer = connectPeer(m_window->link()->inputPort());
    QVERIFY(statePeer);
    statePeer->write(statePacket(11520, 3 * 256, -1280, 64, 307, 1234));
    // Once the angle shows, the other displays can be compared without waiting: showNewestState()
    // sets all six in one call, and the charts and the model were fed before that call was queued.
    QTRY_COMPARE(child<ValueDisplay>("angleDisplay")->text(), QString("45.0"));
    QCOMPARE(status->text(), QString("DISCONNECTED")); // values shown, but no steering peer yet
    QCOMPARE(child<ValueDisplay>("distanceDisplay")->text(), QString("3.0"));
    QCOMPARE(child<ValueDisplay>("speedDisplay")->text(), QString("-5.0"));
    QCOMPARE(child<ValueDisplay>("radiusDisplay")->text(), QString("0.3")); // 0.25 with one decimal
    QCOMPARE(child<ValueDisplay>("pendulumLengthDisplay")->text(), QString("1.2"));
    QCOMPARE(child<ValueDisplay>("timeDisplay")->text(), QString("1.2"));
    QCOMPARE(child<ParamChart>("speedChart")->points(), QVector<ParamChart::Point>{qMakePair(1234, -5.0f)});
    QCOMPARE(child<ParamChart>("angleChart")->points(), QVector<ParamChart::Point>{qMakePair(1234, 45.0f)});
    const Rolvan *model = m_window->view()->model();
    QCOMPARE(model->angle(), 45.0f);
    QCOMPARE(model->distance(), 3.0f);
    QCOMPARE(model->time(), 1234);
    QCOMPARE(model->radius(), 0.25f);

    auto steeringPeer = connectPeer(m_window->link()->outputPort());
    QVERIFY(steeringPeer);
    QTRY_COMPARE(status->text(), QString("CONNECTED"));
    QCOMPARE(textColour(status), QColor(Qt::green));
    steeringPeer->disconnectFromHost();
    QTRY_COMPARE(status->text(), QString("DISCONNECTED"));
    QCOMPARE(textColour(status), QColor(Qt::red));
}

void WindowTest::sliderMovesSendSteeringValues()
{
    QSignalSpy accepted(m_window->link(), &VehicleLink::connectionStatusChanged);
    auto steeringPeer = connectPeer(m_window->link()->outputPort());
    QVERIFY(steeringPeer);
    // Waits until the link has taken up the peer, so that the first slider move already has a
    // receiver.
    QTRY_COMPARE(accepted.size(), 1);
    auto *slider = child<WheelSlider>("steeringSlider");
    slider->setValue(0);
    slider->setValue(50);
    slider->setValue(40);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(slider, &doubleClick);
    QApplication::sendEvent(slider, &doubleClick); // already centred: nothing sent
    QTRY_COMPARE(steeringPeer->bytesAvailable(), qint64(16));
    // Gives a fifth value time to arrive, so that a message caused by the second double click
    // would show in the comparison.
    QTest::qWait(50);
    // A steering value is the slider position less the centre of 25, as a little-endian 32-bit
    // integer: 0 gives -25 (e7ffffff), 50 gives 25 (19), 40 gives 15 (0f) and the centre gives 0.
    QCOMPARE(steeringPeer->readAll(), QByteArray::fromHex("e7ffffff" "19000000" "0f000000" "00000000"));
}

// Presses the slider's Up key as the first of the states is taken in and returns the
// milliseconds until its steering value reaches the peer (-1: it never did).
qint64 WindowTest::steeringDelayWhileReceiving(const QByteArray &states, QTcpSocket &statePeer,
                                               QTcpSocket &steeringPeer)
{
    auto *slider = child<WheelSlider>("steeringSlider");
    QElapsedTimer clock;
    QMetaObject::Connection first;
    first = connect(m_window->link(), &VehicleLink::stateReceived, this, [&] {
        disconnect(first);
        // The connection is cut first, so the key is posted once however many states follow.
        // Posting puts it in the event queue, where it competes with the states still coming in;
        // the queue deletes the event, which is why it is on the heap.
        QCoreApplication::postEvent(slider, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
        clock.start();
    });
    statePeer.write(states);
    // One step of the slider sends one four-byte value. Each call moves the slider up by 1, so the
    // calls must not reach the top of its range: the six calls of the burst test take it from 25
    // to 31.
    if (!runUntil([&] { return steeringPeer.bytesAvailable() >= 4; }, 60000))
        return -1;
    steeringPeer.read(4);
    return clock.elapsed();
}

// A peer that sends thousands of states at once, extreme values among them, must not
// freeze the window: every state is taken in, the charts are drawn once for the lot,
// a key pressed meanwhile still moves the slider, and the peers' leaving shows.
void WindowTest::burstOfStatesLeavesTheWindowResponsive()
{
    m_window->resize(m_window->sizeHint());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *status = child<QLabel>("statusLabel");
    auto statePeer = connectPeer(m_window->link()->inputPort());
    auto steeringPeer = connectPeer(m_window->link()->outputPort());
    QVERIFY(statePeer && steeringPeer);
    QTRY_COMPARE(status->text(), QString("CONNECTED"));

    // Five single states give a baseline; once sorted, idle[2] is the median, which one slow run
    // does not distort.
    QVector<qint64> idle;
    for (int i = 0; i < 5; ++i) {
        const qint64 delay = steeringDelayWhileReceiving(statePacket(256, 0, 256, 64, 256, i), *statePeer,
                                                         *steeringPeer);
        QVERIFY(delay >= 0);
        idle.append(delay);
    }
    std::sort(idle.begin(), idle.end());

    // The fixed seed gives the same states on each run. The 48000 bytes are filled as 12000 random
    // 32-bit words, so times also run backwards and values reach far beyond the charts' scale.
    QRandomGenerator random(30);
    QByteArray burst(2000 * 24, '\0');
    random.fillRange(reinterpret_cast<quint32 *>(burst.data()), burst.size() / 4);
    // The last of the 2000 states is a known one, so the checks below can tell when the whole
    // burst has been taken in.
    burst.replace(burst.size() - 24, 24, statePacket(-12 * 256, 5 * 256, 7 * 256, 64, 256, 987654));
    ChartPaintRecorder speedPaints(child<ParamChart>("speedChart"));
    ChartPaintRecorder anglePaints(child<ParamChart>("angleChart"));
    const qint64 busy = steeringDelayWhileReceiving(burst, *statePeer, *steeringPeer);
    qInfo("steering delay: %lld ms idle (median), %lld ms during the burst", idle[2], busy);
    // How quickly is the benchmark's business (bench/rolvan-demo); here the key must be answered at all.
    QVERIFY(busy >= 0);

    QTRY_COMPARE(speedPaints.newestPainted, ParamChart::Point(987654, 7.0f));
    QTRY_COMPARE(anglePaints.newestPainted, ParamChart::Point(987654, -12.0f));
    // A few paints are allowed because the states may arrive in several batches; one paint for
    // each state would give about 2000.
    QVERIFY2(speedPaints.paints <= 3, qPrintable(QString::number(speedPaints.paints)));
    // The chart keeps its capacity of 1000 points out of the 2005 states received by now.
    QCOMPARE(child<ParamChart>("speedChart")->points().size(), 1000);
    QCOMPARE(child<ValueDisplay>("angleDisplay")->text(), QString("-12.0"));
    QCOMPARE(child<ValueDisplay>("timeDisplay")->text(), QString("987.7"));

    // The status has to change although another 2000 states were sent just ahead of the
    // disconnection.
    statePeer->write(burst);
    statePeer->disconnectFromHost();
    steeringPeer->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("DISCONNECTED"), 2000);
}

// Each row puts one raw value into one field, numbered as in statePacket(), and gives the text
// expected. The displays for radius and length have 4 cells, the others 7; a sign and a decimal
// point take one cell each.
void WindowTest::displaysShowTheirValueOrTheOverflowMark_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("field");
    QTest::addColumn<qint32>("raw");
    QTest::addColumn<QString>("text");
    const qint32 min = std::numeric_limits<qint32>::min();
    const qint32 max = std::numeric_limits<qint32>::max();
    QTest::newRow("angle 45") << "angleDisplay" << 0 << 0x2D00 << "45.0";
    QTest::newRow("angle -12345.5") << "angleDisplay" << 0 << qint32(-12345.5 * 256) << "-12346";
    // The smallest raw value is -8388608.0, which needs 8 cells even without its decimal and so
    // overflows. The largest rounds to 8388608, which fits the 7 cells exactly.
    QTest::newRow("angle smallest") << "angleDisplay" << 0 << min << "-OL";
    QTest::newRow("angle largest") << "angleDisplay" << 0 << max << "8388608";
    QTest::newRow("distance -10 km") << "distanceDisplay" << 1 << -10000 * 256 << "-10000";
    QTest::newRow("distance -9999.9 m") << "distanceDisplay" << 1 << -2559974 << "-9999.9";
    QTest::newRow("speed -5") << "speedDisplay" << 2 << -1280 << "-5.0";
    QTest::newRow("speed smallest") << "speedDisplay" << 2 << min << "-OL";
    QTest::newRow("radius 0.25") << "radiusDisplay" << 3 << 64 << "0.3";
    QTest::newRow("radius -11") << "radiusDisplay" << 3 << -11 * 256 << "-11";
    QTest::newRow("radius largest") << "radiusDisplay" << 3 << max << "OL";
    QTest::newRow("length 1.2") << "pendulumLengthDisplay" << 4 << 307 << "1.2";
    // 999.8 would take five cells, but rounded to 1000 the value fits into four.
    QTest::newRow("length 999.75") << "pendulumLengthDisplay" << 4 << qint32(999.75 * 256) << "1000";
    QTest::newRow("length -1000") << "pendulumLengthDisplay" << 4 << -1000 * 256 << "-OL";
    QTest::newRow("time 1.234 s") << "timeDisplay" << 5 << 1234 << "1.2";
    QTest::newRow("time 100000 s") << "timeDisplay" << 5 << 100000000 << "100000";
    QTest::newRow("time largest") << "timeDisplay" << 5 << max << "2147484";
    QTest::newRow("time smallest") << "timeDisplay" << 5 << min << "-OL";
}

// A value too wide for its display shows rounded or as the overflow mark, never cut.
void WindowTest::displaysShowTheirValueOrTheOverflowMark()
{
    QFETCH(QString, display);
    QFETCH(int, field);
    QFETCH(qint32, raw);
    QFETCH(QString, text);
    qint32 fields[6] = {};
    fields[field] = raw;
    auto statePeer = connectPeer(m_window->link()->inputPort());
    QVERIFY(statePeer);
    statePeer->write(statePacket(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]));
    auto *shown = m_window->findChild<ValueDisplay *>(display);
    // The display starts with "0", a text no row expects, so the comparison can succeed only after
    // the state has arrived.
    QTRY_COMPARE(shown->text(), text);
    QVERIFY(shown->text().size() <= shown->digitCount());
}

// With the fonts at hand every label has room for its whole text, and the panel's
// labels reach neither into a display or chart nor past the panel's edge.
void WindowTest::labelsShowTheirWholeText()
{
    m_window->resize(m_window->sizeHint());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const auto labels = m_window->findChildren<QLabel *>();
    // Six panel labels and the status label; without this check the loop could pass by finding
    // nothing.
    QVERIFY(labels.size() >= 7);
    for (const QLabel *label : labels) {
        const QFontMetrics metrics = label->fontMetrics();
        const QRect room = label->contentsRect();
        QVERIFY2(room.width() >= metrics.horizontalAdvance(label->text()) && room.height() >= metrics.height(),
                 qPrintable(label->text()));
        if (label->objectName() == "statusLabel")
            continue;
        const QWidget *panel = label->parentWidget();
        QVERIFY2(label->geometry().right() < panel->width(), qPrintable(label->text()));
        for (const QWidget *other : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<const ValueDisplay *>(other) || qobject_cast<const ParamChart *>(other)
                || (qobject_cast<const QLabel *>(other) && other != label))
                QVERIFY2(!label->geometry().intersects(other->geometry()),
                         qPrintable(label->text() + " / " + other->objectName()));
        }
    }
}

void WindowTest::busyPortIsReportedInItsErrorBox()
{
    QTcpServer occupant;
    // Port 0 makes the system pick a free port, which this server then holds so that the window
    // cannot listen on it.
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    RecordingPrompt prompt;
    Window window(ROLVAN_MODEL_DIR, prompt, LinkPorts{occupant.serverPort(), 0});
    QCOMPARE(prompt.texts, QStringList{"Unable to start the TCP Input Server."});
    QCOMPARE(prompt.parents, QVector<QWidget *>{&window});
    QCOMPARE(window.findChild<QLabel *>("statusLabel")->text(), QString("DISCONNECTED"));
}

void WindowTest::unreadableModelFailsTheConstruction()
{
    QTemporaryDir empty;
    RecordingPrompt prompt;
    try {
        // The view is built in the initializer list, ahead of the link, so the exception leaves
        // before a server starts or the prompt is used.
        Window window(empty.path(), prompt, LinkPorts{0, 0});
        QFAIL("a window was built without its model");
    } catch (const QString &text) {
        QCOMPARE(text, "Unable to find or open the file:\n" + empty.path() + "/rolvan.obj");
    }
    QVERIFY(prompt.texts.isEmpty()); // main shows it, before any event loop runs
}

void WindowTest::escapeClosesTheWindow()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

void WindowTest::viewportIsACentredSquare_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QRect>("viewport");
    QTest::newRow("wide") << QSize(800, 600) << QRect(100, 0, 600, 600);
    QTest::newRow("tall") << QSize(300, 500) << QRect(0, 100, 300, 300);
    // (301 - 300) / 2 is 0 in integer arithmetic, so the spare column stays on the right.
    QTest::newRow("odd difference") << QSize(301, 300) << QRect(0, 0, 300, 300);
}

void WindowTest::viewportIsACentredSquare()
{
    QFETCH(QSize, view);
    QFETCH(QRect, viewport);
    QCOMPARE(GLWidget::squareViewport(view.width(), view.height()), viewport);
}

void WindowTest::mouseDragsTurnTheModel_data()
{
    // Turns are given for one move event, as x, y and z. A move of (10, 4) makes displacements of
    // 5 and 2: the vertical one turns about x, the horizontal one about y with the left button or
    // about z with the right, where a displacement of 5 turns the model by 20.
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QVector3D>("turn");
    QTest::newRow("left") << Qt::MouseButtons(Qt::LeftButton) << QPoint(10, 4) << QVector3D(2, 5, 0);
    QTest::newRow("left and right") << Qt::MouseButtons(Qt::LeftButton | Qt::RightButton) << QPoint(10, 4)
                                    << QVector3D(2, 5, 0);
    QTest::newRow("right") << Qt::MouseButtons(Qt::RightButton) << QPoint(10, 4) << QVector3D(2, 0, 20);
    QTest::newRow("middle") << Qt::MouseButtons(Qt::MiddleButton) << QPoint(10, 4) << QVector3D(0, 0, 0);
    // Half a step is cut to 0 and not carried over, so three such moves still turn nothing.
    QTest::newRow("one pixel") << Qt::MouseButtons(Qt::LeftButton) << QPoint(1, 1) << QVector3D(0, 0, 0);
}

void WindowTest::mouseDragsTurnTheModel()
{
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(QPoint, move);
    QFETCH(QVector3D, turn);
    GLWidget *view = m_window->view();
    const Rolvan *model = view->model();
    const QVector3D before(model->xRotation(), model->yRotation(), model->zRotation());
    QPoint position(100, 100);
    sendMouse(view, QEvent::MouseButtonPress, position, buttons);
    // Three moves show that each one is measured from the position before it. Measured from the
    // press, they would add up to 1 + 2 + 3 = 6 turns instead of 3.
    for (int i = 0; i < 3; ++i) {
        position += move;
        sendMouse(view, QEvent::MouseMove, position, buttons);
    }
    const QVector3D after(model->xRotation(), model->yRotation(), model->zRotation());
    QCOMPARE(after - before, 3 * turn);
}

void WindowTest::cameraButtonsSelectThePresets()
{
    const Rolvan *model = m_window->view()->model();
    QPushButton *right = nullptr;
    QPushButton *left = nullptr;
    for (QPushButton *button : m_window->findChildren<QPushButton *>())
        (button->text() == "Left" ? left : right) = button;
    QVERIFY(left && right);
    // The presets are chosen on the press, so the angle is checked before the release.
    QTest::mousePress(right, Qt::LeftButton);
    QCOMPARE(model->yRotation(), 40.0f);
    QTest::mouseRelease(right, Qt::LeftButton);
    QTest::mousePress(left, Qt::LeftButton);
    QCOMPARE(model->yRotation(), 150.0f);
    QTest::mouseRelease(left, Qt::LeftButton);
}

// The view draws the model on its dark background and rolls the wheel with the state.
void WindowTest::drawsTheShippedModel()
{
    GLWidget *view = m_window->view();
    m_window->resize(m_window->sizeHint());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    view->on_newPacket(10, 0.5, 40, 0.25);
    QTRY_VERIFY(view->model()->wheelAngle() != 0); // the animation steps the model
    const QImage frame = view->grabFrameBuffer();
    QVERIFY(!frame.isNull());
    frame.save(QStringLiteral("rolvan-view.png"));
    // The colour set in initializeGL(), about 78 red and 127 blue. Its blue is less than twice its
    // red, so plain background does not count as blue below.
    const QColor background = QColor::fromCmykF(0.39, 0.39, 0, 0).darker(200);
    int modelPixels = 0;
    int bluePixels = 0;
    for (int y = 0; y < frame.height(); y += 2) {
        for (int x = 0; x < frame.width(); x += 2) {
            const QColor pixel = frame.pixelColor(x, y);
            if (qAbs(pixel.red() - background.red()) > 8 || qAbs(pixel.blue() - background.blue()) > 8)
                ++modelPixels;
            if (pixel.blue() > 2 * pixel.red() && pixel.blue() > 100)
                ++bluePixels;
        }
    }
    QVERIFY2(modelPixels > 500, qPrintable(QString::number(modelPixels)));
    QVERIFY2(bluePixels > 100, qPrintable(QString::number(bluePixels)));
    // About a quarter of the pixels were sampled, so this fails when the model's colours fill the
    // whole view.
    QVERIFY(modelPixels < frame.width() * frame.height() / 4);
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
