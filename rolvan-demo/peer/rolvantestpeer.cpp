// Plays the vehicle for the Rolvan demo: connects to the demo's two local ports, sends
// a sequence of states to the state port and prints every steering value it receives
// from the steering port, one line "steering <value>" each.
//
// RolvanTestPeer [--count=<states, 0: until the demo goes>] [--interval=<ms>]
//                [--linger=<ms after the last state>] [--state-port=<port>]
//                [--steering-port=<port>]

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>

#include <cmath>

namespace {

struct PeerOptions {
    int count = 0;
    int intervalMs = 40;
    int lingerMs = 1000;
    quint16 statePort = 3030;
    quint16 steeringPort = 3040;
};

bool parseOptions(const QStringList &arguments, PeerOptions &options)
{
    for (const QString &argument : arguments.mid(1)) {
        const QString name = argument.section('=', 0, 0);
        bool ok = false;
        const int value = argument.section('=', 1).toInt(&ok);
        if (!ok || value < 0)
            return false;
        if (name == QLatin1String("--count"))
            options.count = value;
        else if (name == QLatin1String("--interval"))
            options.intervalMs = value;
        else if (name == QLatin1String("--linger"))
            options.lingerMs = value;
        else if (name == QLatin1String("--state-port") && value <= 0xFFFF)
            options.statePort = quint16(value);
        else if (name == QLatin1String("--steering-port") && value <= 0xFFFF)
            options.steeringPort = quint16(value);
        else
            return false;
    }
    return true;
}

qint32 fixedPoint(double value)
{
    return qint32(std::lround(value * 256));
}

// State number i of a vehicle that rocks back and forth while it rolls ahead.
QByteArray statePacket(int i, int intervalMs)
{
    const qint32 timeMs = i * intervalMs;
    const double seconds = timeMs / 1000.0;
    const double speed = 3.6 + 2 * std::sin(seconds);     // km/h
    const double distance = 1.0 * seconds - 2 * std::cos(seconds) / 3.6 + 2 / 3.6; // metres
    const qint32 fields[6] = {fixedPoint(10 * std::sin(2 * seconds)), fixedPoint(distance),
                              fixedPoint(speed), fixedPoint(0.25), fixedPoint(1.2), timeMs};
    QByteArray packet(sizeof fields, '\0');
    for (int f = 0; f < 6; ++f)
        qToLittleEndian<qint32>(fields[f], packet.data() + 4 * f);
    return packet;
}

bool connectTo(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (socket.waitForConnected(5000))
        return true;
    QTextStream(stderr) << "Cannot connect to port " << port << ": " << socket.errorString() << '\n';
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    PeerOptions options;
    if (!parseOptions(application.arguments(), options)) {
        QTextStream(stderr) << "Usage: RolvanTestPeer [--count=<n>] [--interval=<ms>] [--linger=<ms>]"
                               " [--state-port=<port>] [--steering-port=<port>]\n";
        return 2;
    }
    QTcpSocket stateSocket;
    QTcpSocket steeringSocket;
    if (!connectTo(stateSocket, options.statePort) || !connectTo(steeringSocket, options.steeringPort))
        return 1;

    QTextStream out(stdout);
    QObject::connect(&steeringSocket, &QTcpSocket::readyRead, [&] {
        while (steeringSocket.bytesAvailable() >= 4) {
            const QByteArray value = steeringSocket.read(4);
            out << "steering " << qFromLittleEndian<qint32>(value.constData()) << Qt::endl;
        }
    });
    QObject::connect(&stateSocket, &QTcpSocket::disconnected, &application, &QCoreApplication::quit);
    QObject::connect(&steeringSocket, &QTcpSocket::disconnected, &application, &QCoreApplication::quit);

    int sent = 0;
    QTimer sender;
    QObject::connect(&sender, &QTimer::timeout, [&] {
        stateSocket.write(statePacket(sent++, options.intervalMs));
        if (options.count > 0 && sent == options.count) {
            sender.stop();
            QTimer::singleShot(options.lingerMs, &application, &QCoreApplication::quit);
        }
    });
    sender.start(options.intervalMs);
    return QCoreApplication::exec();
}
