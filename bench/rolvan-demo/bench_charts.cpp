// Times what the Rolvan demo does while a peer floods it: painting a full parameter
// chart (1000 points) with ordinary and with arbitrary peer values, which should stay
// well within one frame (16 ms), and taking in bursts of states through the window
// (2,000 states within a frame; 43,690 states are 1 MB). The window part needs a
// display for its 3-D view; run by hand:
//   xvfb-run -a build/bin/rolvan-demo-charts-bench build/share/rolvan-demo

#include "link/vehiclestate.h"
#include "widgets/errorprompt.h"
#include "widgets/paramchart.h"
#include "widgets/window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

constexpr int chartCapacity = 1000;
constexpr int repetitions = 50;

class SilentPrompt : public ErrorPrompt {
public:
    void showError(QWidget *, const QString &) override {}
};

// Milliseconds per call of work, averaged over a number of repetitions.
double msPerCall(int calls, const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e6 / calls;
}

double chartPaintMs(const std::function<float(int)> &valueAt, const std::function<int(int)> &timeAt)
{
    ParamChart chart(chartCapacity, 25, -25);
    chart.resize(180, 180);
    for (int i = 0; i < chartCapacity; ++i)
        chart.addValue(timeAt(i), valueAt(i));
    QImage image(chart.size(), QImage::Format_RGB32);
    return msPerCall(repetitions, [&] { chart.render(&image); });
}

VehicleState arbitraryState(QRandomGenerator &random)
{
    QByteArray packet(VehicleState::packetSize, '\0');
    random.fillRange(reinterpret_cast<quint32 *>(packet.data()), packet.size() / 4);
    return VehicleState::fromPacket(packet);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QRandomGenerator random(1);

    out << "chart paint, 1000 points       ms\n";
    out << "  a rocking vehicle            "
        << chartPaintMs([](int i) { return float(10 * std::sin(i / 20.0)); }, [](int i) { return 40 * i; }) << "\n";
    out << "  arbitrary peer values        "
        << chartPaintMs([&](int) { return float(qint32(random.generate())) / 256; },
                        [&](int) { return qint32(random.generate()); })
        << "\n";

    if (argc > 1) {
        SilentPrompt prompt;
        Window window(QString::fromLocal8Bit(argv[1]), prompt, LinkPorts{0, 0});
        window.show();
        QCoreApplication::processEvents();
        for (int states : {100, 2000, 20000, 43690}) { // the first round warms up
            QVector<VehicleState> burst;
            for (int i = 0; i < states; ++i)
                burst.append(arbitraryState(random));
            const double ms = msPerCall(1, [&] {
                for (const VehicleState &state : burst)
                    emit window.link()->stateReceived(state);
                QCoreApplication::processEvents(); // shows the newest state and paints
            });
            out << "taking in " << states << " arbitrary states and drawing once: " << ms << " ms\n";
        }
    }
    return 0;
}
