/*
 * Builds the demo's window from the 3-D view, the steering slider and the side column, and joins
 * them to the vehicle link. Slider changes go straight to the link; a received state goes to the
 * view and the charts at once, and to the displays through a queued call shared by a whole batch.
 * The view is built first, so an unreadable model throws out of the constructor before a server
 * starts. A failed server start is only reported, and the window stays usable.
 */
#include "widgets/window.h"

#include "widgets/errorprompt.h"
#include "widgets/glwidget.h"
#include "widgets/paramchart.h"
#include "widgets/valuedisplay.h"
#include "widgets/wheelslider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int chartCapacity = 1000;
// Both charts share these limits, the speed in km/h and the angle in degrees.
constexpr float chartTop = 25;
constexpr float chartBottom = -25;

// Sets the Active and Inactive groups alike, so the colours stay when the window loses the focus.
// Without a valid text colour the old one is kept.
void setWindowColours(QWidget *widget, const QColor &window, const QColor &text = QColor())
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        if (text.isValid())
            palette.setColor(group, QPalette::WindowText, text);
    }
    widget->setPalette(palette);
}

void setPointSize(QWidget *widget, int pointSize)
{
    QFont font = widget->font();
    font.setPointSize(pointSize);
    widget->setFont(font);
}

// Room between a label and the display beside it.
constexpr int labelGap = 10;

} // namespace

Window::Window(const QString &modelFolder, ErrorPrompt &prompt, LinkPorts ports)
    : m_view(new GLWidget(modelFolder))
{
    m_steeringSlider = new WheelSlider(Qt::Vertical);
    m_steeringSlider->setObjectName(QStringLiteral("steeringSlider"));
    m_link = new VehicleLink(ports, this);
    connect(m_steeringSlider, &QSlider::valueChanged, m_link, &VehicleLink::sendAngle);

    // Has to come before startLink(), whose slots use the status label, charts and displays made
    // here.
    createInstrumentPanel();
    QWidget *cameras = createCameraGroup();

    m_sideColumn = new QFrame;
    m_sideColumn->resize(400, 200);
    m_sideColumn->setMinimumWidth(400);
    m_sideColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *columnLayout = new QVBoxLayout(m_sideColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(cameras);
    columnLayout->addWidget(m_instrumentPanel);

    // The widgets added below were made without a parent; this layout makes them children of the
    // window, which then owns them.
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(m_steeringSlider);
    layout->addWidget(m_sideColumn);

    setWindowTitle(tr("Rolvan Demo 1.3.2.3"));
    // Comes last because a failure may open a message box, whose event loop already needs the
    // finished window.
    startLink(prompt);
}

void Window::createInstrumentPanel()
{
    auto *panel = new QFrame;
    // Set before the helpers below are called, as they use it as the parent of what they create.
    m_instrumentPanel = panel;
    panel->resize(400, 200);
    panel->setMinimumWidth(400);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    panel->setAutoFillBackground(true);
    setWindowColours(panel, Qt::black);

    createPanelLabel(QStringLiteral("SPEED (km/h)"), QRect(10, 0, 150, 30), 12);
    m_speedDisplay = createDisplay(QStringLiteral("speedDisplay"), QRect(0, 30, 200, 50), 7);
    createPanelLabel(QStringLiteral("ANGLE (deg)"), QRect(210, 0, 150, 30), 12);
    m_angleDisplay = createDisplay(QStringLiteral("angleDisplay"), QRect(200, 30, 200, 50), 7);
    m_speedChart = new ParamChart(chartCapacity, chartTop, chartBottom, panel);
    m_speedChart->setObjectName(QStringLiteral("speedChart"));
    m_speedChart->setGeometry(10, 90, 180, 180);
    m_speedChart->setAutoFillBackground(true);
    m_angleChart = new ParamChart(chartCapacity, chartTop, chartBottom, panel);
    m_angleChart->setObjectName(QStringLiteral("angleChart"));
    m_angleChart->setGeometry(205, 90, 180, 180);
    m_angleChart->setAutoFillBackground(true);
    createSeparator(QRect(0, 290, 400, 1));
    createPanelLabel(QStringLiteral("DISTANCE (m)"), QRect(10, 300, 150, 30), 12);
    m_distanceDisplay = createDisplay(QStringLiteral("distanceDisplay"), QRect(0, 330, 200, 50), 7);
    createPanelLabel(QStringLiteral("TIME (sec)"), QRect(210, 300, 150, 30), 12);
    m_timeDisplay = createDisplay(QStringLiteral("timeDisplay"), QRect(200, 330, 200, 50), 7);
    createSeparator(QRect(0, 400, 400, 1));
    QLabel *radiusLabel = createPanelLabel(QStringLiteral("RADIUS (m)"), QRect(10, 424, 110, 30), 10);
    m_radiusDisplay = createDisplay(QStringLiteral("radiusDisplay"), QRect(120, 420, 70, 30), 4);
    QLabel *lengthLabel = createPanelLabel(QStringLiteral("PEND. LENGTH (m)"), QRect(10, 464, 110, 30), 10);
    m_pendulumLengthDisplay =
        createDisplay(QStringLiteral("pendulumLengthDisplay"), QRect(120, 460, 70, 30), 4);
    // Needs the final label sizes, so it follows the creation of both labels and both displays.
    placeRightOf({radiusLabel, lengthLabel}, {m_radiusDisplay, m_pendulumLengthDisplay});

    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setFrameShape(QFrame::Box);
    setPointSize(m_statusLabel, 12);
    auto *statusLayout = new QVBoxLayout(panel);
    statusLayout->setAlignment(Qt::AlignBottom);
    statusLayout->addWidget(m_statusLabel);
    // Gives the label its first text and colour, which stay until the link reports a change.
    setConnectionStatus(false);
}

// The label gets at least the given geometry, and more where its text needs it with
// the fonts at hand.
QLabel *Window::createPanelLabel(const QString &text, const QRect &geometry, int pointSize)
{
    auto *label = new QLabel(text, m_instrumentPanel);
    label->setFrameShape(QFrame::NoFrame);
    setWindowColours(label, Qt::black, Qt::green);
    setPointSize(label, pointSize);
    // The size hint depends on the font and the frame, so it is read after both are set.
    label->setGeometry(QRect(geometry.topLeft(), geometry.size().expandedTo(label->sizeHint())));
    return label;
}

ValueDisplay *Window::createDisplay(const QString &name, const QRect &geometry, int digits)
{
    auto *display = new ValueDisplay(digits, m_instrumentPanel);
    display->setObjectName(name);
    display->setGeometry(geometry);
    display->setSegmentStyle(QLCDNumber::Flat);
    display->setFrameShape(QFrame::NoFrame);
    display->setAutoFillBackground(true);
    setWindowColours(display, Qt::black, Qt::green);
    return display;
}

// Moves the displays of a column to the right where the labels beside them have
// grown into it.
void Window::placeRightOf(const QList<QLabel *> &labels, const QList<QWidget *> &displays)
{
    int labelsRight = 0;
    for (const QLabel *label : labels)
        labelsRight = qMax(labelsRight, label->x() + label->width());
    for (QWidget *display : displays)
        display->move(qMax(display->x(), labelsRight + labelGap), display->y());
}

void Window::createSeparator(const QRect &geometry)
{
    auto *line = new QFrame(m_instrumentPanel);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(geometry);
    setWindowColours(line, Qt::black, Qt::green);
}

QWidget *Window::createCameraGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Cameras"));
    group->resize(200, 100);
    m_leftCameraButton = new QPushButton(QStringLiteral("Left"));
    m_rightCameraButton = new QPushButton(QStringLiteral("Right"));
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(m_leftCameraButton);
    layout->addWidget(m_rightCameraButton);
    // Connected to pressed rather than clicked, so the camera changes while the button is still
    // down.
    connect(m_leftCameraButton, &QPushButton::pressed, m_view, &GLWidget::leftCamera);
    connect(m_rightCameraButton, &QPushButton::pressed, m_view, &GLWidget::rightCamera);
    return group;
}

// Without its servers the window still shows; the status then stays "DISCONNECTED".
void Window::startLink(ErrorPrompt &prompt)
{
    try {
        m_link->startServers();
    } catch (const QString &text) {
        prompt.showError(this, text);
        return;
    }
    // Reached only when the servers have started; after a failure neither slot is connected.
    connect(m_link, &VehicleLink::connectionStatusChanged, this, &Window::setConnectionStatus);
    connect(m_link, &VehicleLink::stateReceived, this, &Window::on_stateReceived);
}

void Window::setConnectionStatus(bool connected)
{
    m_statusLabel->setText(connected ? QStringLiteral("CONNECTED") : QStringLiteral("DISCONNECTED"));
    setWindowColours(m_statusLabel, Qt::black, connected ? Qt::green : Qt::red);
}

// Every state goes to the 3-D model and the charts; the displays show only the newest
// one, set once the states that arrived together have all been taken in. Nothing is
// drawn here: the widgets are redrawn together when the event loop next paints.
void Window::on_stateReceived(const VehicleState &state)
{
    m_view->on_newPacket(state.angle, state.distance, state.timeMs, state.radius);
    m_speedChart->addValue(state.timeMs, float(state.speed));
    m_angleChart->addValue(state.timeMs, float(state.angle));
    m_newestState = state;
    // The flag is false while a call to showNewestState() is queued. Of three states arriving
    // together, the first queues the call, the next two only replace m_newestState, and the
    // displays then show the third.
    if (m_newestStateShown) {
        m_newestStateShown = false;
        QMetaObject::invokeMethod(this, &Window::showNewestState, Qt::QueuedConnection);
    }
}

void Window::showNewestState()
{
    // Cleared for the next batch: without this no later state would queue another call, and the
    // displays would stand still.
    m_newestStateShown = true;
    m_angleDisplay->showValue(m_newestState.angle);
    m_distanceDisplay->showValue(m_newestState.distance);
    m_speedDisplay->showValue(m_newestState.speed);
    m_radiusDisplay->showValue(m_newestState.radius);
    m_pendulumLengthDisplay->showValue(m_newestState.pendulumLength);
    // The state counts milliseconds and the display shows seconds: 1234 becomes 1.234 and appears
    // as 1.2.
    m_timeDisplay->showValue(m_newestState.timeMs / 1000.0);
}

void Window::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
