// Writes a picture of the Rolvan demo's window to a PNG file: the window at its usual
// size, connected to a peer in this process that has sent ten seconds of a rocking
// vehicle. The 3-D view needs an X display; without one, run it under Xvfb:
//
//   xvfb-run -a build/bin/RolvanScreenshot build/share/rolvan-demo build/screenshots/rolvan-demo.png

#include "peer/rockingvehicle.h"
#include "widgets/errorprompt.h"
#include "widgets/valuedisplay.h"
#include "widgets/window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QPixmap>
#include <QScreen>
#include <QTcpSocket>
#include <QTextStream>
#include <QtTest/QTest>

namespace {

constexpr int stateCount = 250;
constexpr int stateIntervalMs = 40;

class PrintingPrompt : public ErrorPrompt {
public:
    void showError(QWidget *, const QString &text) override
    {
        QTextStream(stderr) << text << '\n';
        failed = true;
    }
    bool failed = false;
};

bool connectPeer(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

// Shows the window, feeds it the states and grabs it from the screen, so that the
// picture holds what the 3-D view drew.
QString grabWindow(const QString &modelFolder, const QString &pngPath)
{
    PrintingPrompt prompt;
    Window window(modelFolder, prompt, LinkPorts{0, 0});
    if (prompt.failed)
        return QStringLiteral("The window could not start its link.");
    window.resize(window.sizeHint());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QStringLiteral("The window was never shown.");

    QTcpSocket statePeer;
    QTcpSocket steeringPeer;
    if (!connectPeer(statePeer, window.link()->inputPort()) || !connectPeer(steeringPeer, window.link()->outputPort()))
        return QStringLiteral("Cannot connect to the window's link.");
    QByteArray states;
    for (int i = 0; i < stateCount; ++i)
        states += rockingVehicleState(i, stateIntervalMs);
    statePeer.write(states);
    const QString lastTime = ValueDisplay::textFor((stateCount - 1) * stateIntervalMs / 1000.0, 7);
    auto *timeDisplay = window.findChild<ValueDisplay *>(QStringLiteral("timeDisplay"));
    if (!QTest::qWaitFor([&] { return timeDisplay->text() == lastTime; }))
        return QStringLiteral("The states never arrived.");
    QTest::qWait(500); // a few animation frames

    const QPixmap picture = window.screen()->grabWindow(window.winId());
    QDir().mkpath(QFileInfo(pngPath).absolutePath());
    if (picture.isNull() || !picture.save(pngPath, "PNG"))
        return QStringLiteral("Cannot write %1.").arg(pngPath);
    return QString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "Usage: rolvan_screenshots <folder>\n";
        return 2;
    }
    QString failure;
    try {
        failure = grabWindow(QStringLiteral(ROLVAN_MODEL_DIR), arguments[1] + QStringLiteral("/rolvan-demo.png"));
    } catch (const QString &text) {
        failure = text;
    }
    if (!failure.isEmpty()) {
        QTextStream(stderr) << failure << '\n';
        return 1;
    }
    return 0;
}
