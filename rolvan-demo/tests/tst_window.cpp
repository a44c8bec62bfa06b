#include "model/rolvan.h"
#include "widgets/errorprompt.h"
#include "widgets/glwidget.h"
#include "widgets/paramchart.h"
#include "widgets/wheelslider.h"
#include "widgets/window.h"

#include <QLabel>
#include <QLCDNumber>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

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

QByteArray statePacket(qint32 angle, qint32 distance, qint32 speed, qint32 radius, qint32 length, qint32 time)
{
    QByteArray packet(24, '\0');
    const qint32 fields[] = {angle, distance, speed, radius, length, time};
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<qint32>(fields[i], packet.data() + 4 * i);
    return packet;
}

std::unique_ptr<QTcpSocket> connectPeer(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket->waitForConnected(5000) ? std::move(socket) : nullptr;
}

QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::Active, QPalette::WindowText);
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startsDisconnectedInRed();
    void showsEachStateOnDisplaysChartsAndView();
    void sliderMovesSendSteeringValues();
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
    template<typename T> T *child(const char *name) const { return m_window->findChild<T *>(name); }
    RecordingPrompt m_prompt;
    std::unique_ptr<Window> m_window;
};

void WindowTest::init()
{
    m_prompt = RecordingPrompt();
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
    QTRY_COMPARE(child<QLCDNumber>("angleDisplay")->value(), 45.0);
    QCOMPARE(status->text(), QString("DISCONNECTED")); // values shown, but no steering peer yet
    QCOMPARE(child<QLCDNumber>("distanceDisplay")->value(), 3.0);
    QCOMPARE(child<QLCDNumber>("speedDisplay")->value(), -5.0);
    QCOMPARE(child<QLCDNumber>("radiusDisplay")->value(), 0.3); // 0.25 with one decimal
    QCOMPARE(child<QLCDNumber>("pendulumLengthDisplay")->value(), 1.2);
    QCOMPARE(child<QLCDNumber>("timeDisplay")->value(), 1.2);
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
    QTest::qWait(50);
    QCOMPARE(steeringPeer->readAll(), QByteArray::fromHex("e7ffffff" "19000000" "0f000000" "00000000"));
}

void WindowTest::busyPortIsReportedInItsErrorBox()
{
    QTcpServer occupant;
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
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QVector3D>("turn");
    QTest::newRow("left") << Qt::MouseButtons(Qt::LeftButton) << QPoint(10, 4) << QVector3D(2, 5, 0);
    QTest::newRow("left and right") << Qt::MouseButtons(Qt::LeftButton | Qt::RightButton) << QPoint(10, 4)
                                    << QVector3D(2, 5, 0);
    QTest::newRow("right") << Qt::MouseButtons(Qt::RightButton) << QPoint(10, 4) << QVector3D(2, 0, 20);
    QTest::newRow("middle") << Qt::MouseButtons(Qt::MiddleButton) << QPoint(10, 4) << QVector3D(0, 0, 0);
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
    QVERIFY(modelPixels < frame.width() * frame.height() / 4);
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
