// Single instance: the frame a later start sends, the receiver that reads no further
// than the bytes that arrived and answers as soon as it has taken the path, clients that
// hang up early, stay idle or send what no later start sends, a socket left behind by
// an ended instance, and the program itself handing its file over.
#include "FileMessage.h"
#include "LoadWaiting.h"
#include "PromptRecorder.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "widgets/ForwardingFrame.h"
#include "widgets/TraceFileReceiver.h"
#include "widgets/TracerWindow.h"
#include "widgets/Viewer.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

namespace {

QString sample(const char* name)
{
    return QString(FIXTURES_DIR "/traces/sample/") + name;
}

// Leaves a socket file behind as an instance that ended without closing it would.
bool leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// Connects as a later start would and sends the bytes; then either hangs up at once or
// waits until the viewer closes the connection, and gives what the viewer answered.
QByteArray exchange(const QString& socketPath, const QByteArray& bytes, bool hangUp)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return "not connected";
    socket.write(bytes);
    socket.flush();
    if (hangUp) {
        socket.disconnectFromServer();
        return QByteArray();
    }
    QByteArray answer;
    while (socket.state() == QLocalSocket::ConnectedState) {
        QTest::qWait(10);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

} // namespace

class ReceiverTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void frames_data();
    void frames();
    void socketIsTheUsersAlone();
    void frameOfReceivedBytes_data();
    void frameOfReceivedBytes();
    void oneFrameAtATime();
    void staleSocketIsTakenOver();
    void runningInstanceIsLeftAlone();
    void noRunningInstance();
    void secondStartHandsOverItsFirstFile();
    void relativePathIsHandedOverAbsolute();
    void runningViewerOpensForwardedFiles();
    void forwardedFileAlreadyOpenIsReported();
    void viewerEndingBeforeItAnswers();
    void clients_data();
    void clients();
    void idleConnectionsAreClosed();
    void endingWhileAFrameArrives();
    void secondStartEndsWhileTheBoxIsUp();

private:
    QProcess* startSecond(const QStringList& arguments, const QString& workingFolder = QString());

    std::unique_ptr<QTemporaryDir> runtime;
    QString socketPath;
};

void ReceiverTests::initTestCase()
{
    initVesprinResources();
}

void ReceiverTests::init()
{
    runtime = std::make_unique<QTemporaryDir>();
    socketPath = runtime->filePath("Oskarel_Tracefile_Receiver_Window");
}

void ReceiverTests::frames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fits");
    QTest::newRow("plain") << "/tmp/run/node1.trace" << true;
    QTest::newRow("non-ASCII") << QString::fromUtf8("/tmp/läufe/knoten ü.trace") << true;
    QTest::newRow("longest that fits") << "/" + QString(ForwardingFrame::size - 2, 'a') << true;
    QTest::newRow("no room for the zero") << "/" + QString(ForwardingFrame::size - 1, 'a') << false;
}

void ReceiverTests::frames()
{
    QFETCH(QString, path);
    QFETCH(bool, fits);
    const QByteArray frame = ForwardingFrame::encode(path);
    QCOMPARE(!frame.isEmpty(), fits);
    if (!fits)
        return;
    QCOMPARE(frame.size(), ForwardingFrame::size);
    QVERIFY(frame.endsWith('\0'));
    QCOMPARE(ForwardingFrame::decode(frame).value_or(QString()), path);
}

void ReceiverTests::socketIsTheUsersAlone()
{
    TraceFileReceiver receiver(socketPath);
    QVERIFY2(receiver.listen(), qPrintable(receiver.errorString()));
    struct stat status{};
    QCOMPARE(::stat(QFile::encodeName(socketPath).constData(), &status), 0);
    QVERIFY(S_ISSOCK(status.st_mode));
    QCOMPARE(status.st_mode & 0077, 0u);
    QCOMPARE(status.st_uid, ::getuid());
}

void ReceiverTests::frameOfReceivedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("paths");
    const QByteArray full = ForwardingFrame::encode("/runs/a.trace");
    QTest::newRow("full frame") << full << QStringList{"/runs/a.trace"};
    QTest::newRow("short frame ended by a zero") << QByteArray("/runs/b.trace\0", 14) << QStringList{"/runs/b.trace"};
    QTest::newRow("bytes after the frame are not read") << full + "/runs/c.trace" << QStringList{"/runs/a.trace"};
    QTest::newRow("no zero in the bytes received") << QByteArray("/runs/d.trace") << QStringList();
    QTest::newRow("a full frame without a zero") << QByteArray(ForwardingFrame::size, 'x') << QStringList();
    QTest::newRow("empty path") << QByteArray(ForwardingFrame::size, '\0') << QStringList();
    QTest::newRow("nothing") << QByteArray() << QStringList();
}

void ReceiverTests::frameOfReceivedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, paths);
    TraceFileReceiver receiver(socketPath);
    QVERIFY(receiver.listen());
    QSignalSpy received(&receiver, &TraceFileReceiver::addNodeFromReceiver);
    QCOMPARE(exchange(socketPath, bytes, true), QByteArray());
    QTest::qWait(100);
    QTRY_COMPARE(received.size(), paths.size());
    for (int path = 0; path < paths.size(); ++path)
        QCOMPARE(received[path].at(0).toString(), paths[path]);
}

// A box shown while a file opens runs an event loop; a frame completed meanwhile waits.
void ReceiverTests::oneFrameAtATime()
{
    TraceFileReceiver receiver(socketPath);
    QVERIFY(receiver.listen());
    QStringList order;
    int depth = 0;
    connect(&receiver, &TraceFileReceiver::addNodeFromReceiver, this, [&](const QString& path) {
        QCOMPARE(depth, 0);
        ++depth;
        order << path;
        if (order.size() == 1) {
            exchange(socketPath, ForwardingFrame::encode("/second.trace"), true);
            QTest::qWait(200);
        }
        --depth;
    });
    exchange(socketPath, ForwardingFrame::encode("/first.trace"), true);
    QTRY_COMPARE(order, (QStringList{"/first.trace", "/second.trace"}));
}

void ReceiverTests::staleSocketIsTakenOver()
{
    QVERIFY(leaveStaleSocket(socketPath));
    QVERIFY(!forwardToRunningInstance({"Vesprin", sample("node1.trace")}, socketPath));
    TraceFileReceiver receiver(socketPath);
    QVERIFY2(receiver.listen(), qPrintable(receiver.errorString()));
    QSignalSpy received(&receiver, &TraceFileReceiver::addNodeFromReceiver);
    exchange(socketPath, ForwardingFrame::encode("/after/recovery.trace"), true);
    QTRY_COMPARE(received.size(), 1);
}

void ReceiverTests::runningInstanceIsLeftAlone()
{
    TraceFileReceiver first(socketPath);
    QVERIFY(first.listen());
    TraceFileReceiver second(socketPath);
    QVERIFY(!second.listen());
    QVERIFY(second.errorString().contains("Another running viewer"));
    QSignalSpy received(&first, &TraceFileReceiver::addNodeFromReceiver);
    exchange(socketPath, ForwardingFrame::encode("/still/first.trace"), true);
    QTRY_COMPARE(received.size(), 1);
}

void ReceiverTests::noRunningInstance()
{
    QVERIFY(!forwardToRunningInstance({"Vesprin", sample("node1.trace")}, socketPath));
    QVERIFY(!forwardToRunningInstance({"Vesprin", sample("node1.trace")}, QString()));
    TraceFileReceiver receiver(socketPath);
    QVERIFY(receiver.listen());
    // Without a file there is nothing to hand over: that start becomes a viewer itself.
    QVERIFY(!forwardToRunningInstance({"Vesprin"}, socketPath));
}

// The program, started with the same runtime folder, finds the receiver, hands over
// its first file only, and ends with 0 once the receiver has answered.
QProcess* ReceiverTests::startSecond(const QStringList& arguments, const QString& workingFolder)
{
    auto* second = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime->path());
    second->setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        second->setWorkingDirectory(workingFolder);
    second->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second->start(TOOLCHAIN_BIN_DIR "/Vesprin", arguments);
    return second;
}

void ReceiverTests::secondStartHandsOverItsFirstFile()
{
    TraceFileReceiver receiver(socketPath);
    QVERIFY(receiver.listen());
    QProcess* second = nullptr;
    QStringList received;
    bool endedBeforeHandling = false;
    connect(&receiver, &TraceFileReceiver::addNodeFromReceiver, this, [&](const QString& path) {
        received << path;
        // The path was acknowledged when it was taken: the second start ends before its
        // file is handled, however long that takes.
        endedBeforeHandling = second->waitForFinished(30000);
    });
    second = startSecond({sample("node1.trace"), sample("node2.trace")});
    QSignalSpy finished(second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(30000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(received, QStringList{QFileInfo(sample("node1.trace")).absoluteFilePath()});
    QVERIFY(endedBeforeHandling);
}

void ReceiverTests::relativePathIsHandedOverAbsolute()
{
    TraceFileReceiver receiver(socketPath);
    QVERIFY(receiver.listen());
    QSignalSpy received(&receiver, &TraceFileReceiver::addNodeFromReceiver);
    QProcess* second = startSecond({"sample/node3.trace"}, FIXTURES_DIR "/traces");
    QSignalSpy finished(second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(30000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].at(0).toString(), QFileInfo(sample("node3.trace")).absoluteFilePath());
}

// The running viewer opens what later starts hand over, under the receiver's source.
void ReceiverTests::runningViewerOpensForwardedFiles()
{
    PromptRecorder prompt;
    Viewer viewer(prompt, socketPath);
    QVERIFY(viewer.init({"Vesprin"}));
    for (const char* name : {"node1.trace", "node3.trace"}) {
        QProcess* second = startSecond({sample(name)});
        QSignalSpy finished(second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        QVERIFY(finished.wait(30000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(loadsFinish(*viewer.window()));
    }
    QCOMPARE(viewer.tracer().projects().size(), 1);
    const Project* project = viewer.tracer().projects().begin().value().data();
    QCOMPARE(project->nodes.size(), 2);
    QCOMPARE(project->nodeById(3)->source, FROM_RECEIVER);
    QVERIFY(prompt.warnings.isEmpty());
}

void ReceiverTests::forwardedFileAlreadyOpenIsReported()
{
    PromptRecorder prompt;
    Viewer viewer(prompt, socketPath);
    QVERIFY(viewer.init({"Vesprin", sample("node2.trace")}));
    QVERIFY(loadsFinish(*viewer.window()));
    QProcess* second = startSecond({sample("node2.trace")});
    QSignalSpy finished(second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(30000));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(loadsFinish(*viewer.window()));
    QCOMPARE(prompt.warnings,
             QStringList{aboutFile("Tracefile 'node2.trace' is already open.", sample("node2.trace"))});
}

// A viewer that goes away after taking the frame, without answering: the later start
// still ends with 0, and the file is opened nowhere.
void ReceiverTests::viewerEndingBeforeItAnswers()
{
    QLocalServer ending;
    QVERIFY(ending.listen(socketPath));
    connect(&ending, &QLocalServer::newConnection, this, [&ending] {
        QLocalSocket* socket = ending.nextPendingConnection();
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->abort();
        });
    });
    QProcess* second = startSecond({sample("node1.trace")});
    QSignalSpy finished(second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QVERIFY(finished.wait(30000));
    QCOMPARE(second->exitCode(), 0);
}

// Clients of a running viewer whose boxes run their own event loop, as real boxes do.
// Whatever a client does, the viewer goes on serving: a later start still hands over
// its file afterwards.
void ReceiverTests::clients_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hangUp");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("nodes");
    const QByteArray taken(1, TraceFileReceiver::acknowledgement);
    QTest::newRow("a file handed over") << ForwardingFrame::encode(sample("node1.trace")) << false << taken
                                        << QStringList() << 1;
    QTest::newRow("hang up early, with a box up for the path")
        << ForwardingFrame::encode(sample("absent.trace")) << true << QByteArray()
        << QStringList{aboutFile("Tracefile 'absent.trace' does not exist.", sample("absent.trace"))} << 0;
    QTest::newRow("hang up early, the file opened")
        << ForwardingFrame::encode(sample("node1.trace")) << true << QByteArray() << QStringList() << 1;
    QTest::newRow("relative path") << ForwardingFrame::encode("sample/node1.trace") << false << QByteArray()
                                   << QStringList() << 0;
    QTest::newRow("no frame, then hang up") << QByteArray("/runs/a.trace") << true << QByteArray()
                                            << QStringList() << 0;
}

void ReceiverTests::clients()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hangUp);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, warnings);
    QFETCH(int, nodes);
    PromptRecorder prompt;
    prompt.boxEventLoop = [] { QTest::qWait(300); };
    Viewer viewer(prompt, socketPath);
    QVERIFY(viewer.init({"Vesprin"}));
    QCOMPARE(exchange(socketPath, bytes, hangUp), answer);
    // A frame that opens nothing is given the time a path would take to arrive.
    if (warnings.isEmpty() && nodes == 0)
        QTest::qWait(100);
    const auto nodesOpen = [&viewer] {
        int count = 0;
        for (const auto& project : viewer.tracer().projects())
            count += project->nodes.size();
        return count;
    };
    // The viewer takes the path in its own time, slower on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(prompt.warnings.size() + nodesOpen(), warnings.size() + nodes, 30000);
    QVERIFY(loadsFinish(*viewer.window()));
    QCOMPARE(prompt.warnings, warnings);
    QCOMPARE(nodesOpen(), nodes);
    QCOMPARE(exchange(socketPath, ForwardingFrame::encode(sample("node3.trace")), false),
             QByteArray(1, TraceFileReceiver::acknowledgement));
    QVERIFY(loadsFinish(*viewer.window()));
    QCOMPARE(nodesOpen(), nodes + 1);
}

// Connections that send nothing are closed after a while, and only so many are served
// at once; a later start still gets through once they are gone.
void ReceiverTests::idleConnectionsAreClosed()
{
    TraceFileReceiver receiver(socketPath);
    QVERIFY(receiver.listen());
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 3 * TraceFileReceiver::maxConnections; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(socketPath);
    }
    int mostServed = 0;
    const auto allClosed = [&] {
        mostServed = std::max(mostServed, receiver.connectionCount());
        for (const auto& socket : idle) {
            if (socket->state() != QLocalSocket::UnconnectedState)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allClosed(), 60000);
    QVERIFY(mostServed > 0);
    QVERIFY(mostServed <= TraceFileReceiver::maxConnections);
    QSignalSpy received(&receiver, &TraceFileReceiver::addNodeFromReceiver);
    QCOMPARE(exchange(socketPath, ForwardingFrame::encode("/after/idle.trace"), false),
             QByteArray(1, TraceFileReceiver::acknowledgement));
    QTRY_COMPARE(received.size(), 1);
}

// The viewer ends while a later start is still sending its frame: the connection goes
// with the receiver, which takes nothing from it any more.
void ReceiverTests::endingWhileAFrameArrives()
{
    QLocalSocket sender;
    {
        TraceFileReceiver receiver(socketPath);
        QVERIFY(receiver.listen());
        sender.connectToServer(socketPath);
        QVERIFY(sender.waitForConnected(2000));
        sender.write(ForwardingFrame::encode("/late/node.trace").left(10));
        sender.flush();
        QTRY_COMPARE(receiver.connectionCount(), 1);
    }
    QTRY_COMPARE(sender.state(), QLocalSocket::UnconnectedState);
}

// The file a second start hands over brings up a box in the running viewer; the second
// start has ended while the box is still up.
void ReceiverTests::secondStartEndsWhileTheBoxIsUp()
{
    PromptRecorder prompt;
    QProcess* second = nullptr;
    bool endedWhileUp = false;
    prompt.boxEventLoop = [&] { endedWhileUp = second && second->waitForFinished(30000); };
    Viewer viewer(prompt, socketPath);
    QVERIFY(viewer.init({"Vesprin"}));
    second = startSecond({sample("absent.trace")});
    const QString missing = aboutFile("Tracefile 'absent.trace' does not exist.", sample("absent.trace"));
    QTRY_COMPARE_WITH_TIMEOUT(prompt.warnings, QStringList{missing}, 30000);
    QVERIFY(endedWhileUp);
    QCOMPARE(second->exitCode(), 0);
}

QTEST_MAIN(ReceiverTests)
#include "ReceiverTests.moc"
