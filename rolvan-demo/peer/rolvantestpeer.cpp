// Plays the vehicle for the Rolvan demo: connects to the demo's two local ports, sends
// a sequence of states to the state port and prints every steering value it receives
// from the steering port, one line "steering <value>" each.
//
// RolvanTestPeer [--count=<states, 0: until the demo goes>] [--interval=<ms>]
//                [--linger=<ms after the last state>] [--state-port=<port>]
//                [--steering-port=<port>]

#include "peer/rockingvehicle.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>

namespace {

struct PeerOptions {
    int count = 0;
    int intervalMs = 40;
    int lingerMs = 1000;
    quint16 statePort = 3030;
    quint16 steeringPort = 3040;
};

// Changes the options in place and stops at the first argument it cannot use, so on false the
// options may be partly changed.
bool parseOptions(const QStringList &arguments, PeerOptions &options)
{
    for (const QString &argument : arguments.mid(1)) {
        const QString name = argument.section('=', 0, 0);
        bool ok = false;
        // Takes all after the first '=': "--count=5" gives 5, while "--count" gives an empty text
        // and "--count=1=2" gives "1=2", neither of which is a number.
        const int value = argument.section('=', 1).toInt(&ok);
        if (!ok || value < 0)
            return false;
        // A port above 65535 matches no branch and ends in the last one, as an unknown name does,
        // since the cast to quint16 would otherwise wrap it.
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

// Blocks for up to five seconds, so it works before the event loop runs.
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
        // Bytes arrive in chunks of any size: of 10 bytes two values are printed and 2 bytes stay
        // in the socket until more come.
        while (steeringSocket.bytesAvailable() >= 4) {
            const QByteArray value = steeringSocket.read(4);
            out << "steering " << qFromLittleEndian<qint32>(value.constData()) << Qt::endl;
        }
    });
    // Either connection closing ends the program, which is the only planned end when the count is
    // 0.
    QObject::connect(&stateSocket, &QTcpSocket::disconnected, &application, &QCoreApplication::quit);
    QObject::connect(&steeringSocket, &QTcpSocket::disconnected, &application, &QCoreApplication::quit);

    int sent = 0;
    QTimer sender;
    QObject::connect(&sender, &QTimer::timeout, [&] {
        stateSocket.write(rockingVehicleState(sent++, options.intervalMs));
        // The counter already includes the state just written, so a count of 3 stops after the
        // third.
        if (options.count > 0 && sent == options.count) {
            sender.stop();
            // The event loop goes on during the linger time, so steering values that come late are
            // still printed.
            QTimer::singleShot(options.lingerMs, &application, &QCoreApplication::quit);
        }
    });
    // The first state leaves one interval after this, not at once.
    sender.start(options.intervalMs);
    return QCoreApplication::exec();
}
