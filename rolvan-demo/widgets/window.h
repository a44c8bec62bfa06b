#pragma once

#include "link/vehiclelink.h"

#include <QWidget>

class ErrorPrompt;
class GLWidget;
class ParamChart;
class QFrame;
class QLabel;
class QPushButton;
class ValueDisplay;
class WheelSlider;

// The demo's main window: the 3-D view, the steering slider and a side column with
// the camera buttons and the black instrument panel (number displays, charts and the
// connection status), fed by the vehicle link.
class Window : public QWidget {
    Q_OBJECT
public:
    // Throws the model loader's text as a QString when the model cannot be read. A
    // failure to start the link is shown through the prompt; the window then works
    // without a peer.
    Window(const QString &modelFolder, ErrorPrompt &prompt, LinkPorts ports = LinkPorts());

    void setConnectionStatus(bool connected);

    VehicleLink *link() const { return m_link; }
    GLWidget *view() const { return m_view; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_stateReceived(const VehicleState &state);

private:
    void showNewestState();
    void createInstrumentPanel();
    QLabel *createPanelLabel(const QString &text, const QRect &geometry, int pointSize);
    ValueDisplay *createDisplay(const QString &name, const QRect &geometry, int digits);
    static void placeRightOf(const QList<QLabel *> &labels, const QList<QWidget *> &displays);
    void createSeparator(const QRect &geometry);
    QWidget *createCameraGroup();
    void startLink(ErrorPrompt &prompt);

    GLWidget *m_view;
    QPushButton *m_leftCameraButton = nullptr;
    QPushButton *m_rightCameraButton = nullptr;
    QFrame *m_instrumentPanel = nullptr;
    QFrame *m_sideColumn = nullptr;
    ValueDisplay *m_speedDisplay = nullptr;
    ValueDisplay *m_distanceDisplay = nullptr;
    ValueDisplay *m_angleDisplay = nullptr;
    ValueDisplay *m_timeDisplay = nullptr;
    ValueDisplay *m_radiusDisplay = nullptr;
    ValueDisplay *m_pendulumLengthDisplay = nullptr;
    QLabel *m_statusLabel = nullptr;
    WheelSlider *m_steeringSlider = nullptr;
    ParamChart *m_speedChart = nullptr;
    ParamChart *m_angleChart = nullptr;
    VehicleLink *m_link = nullptr;
    VehicleState m_newestState;
    bool m_newestStateShown = true;
};
