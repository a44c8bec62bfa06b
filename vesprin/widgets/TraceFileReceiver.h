#pragma once

#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QQueue>
#include <QString>

class QLocalSocket;

// Takes the trace files that later starts of the viewer hand over. It listens on a
// local socket in the user's runtime folder that only the user can reach; each
// connection brings one frame (ForwardingFrame), read no further than the bytes that
// arrived. A frame holding an absolute path is answered with the acknowledgement as soon
// as it is complete, so the sender never waits for what the viewer then does; the path is
// announced by addNodeFromReceiver afterwards, from the event loop, never from inside a
// socket's signal. Paths are announced one at a time, in the order their frames were
// completed. A connection that brings no complete frame in time is closed, and only so
// many are served at once; further ones wait until one of them ends.
class TraceFileReceiver : public QObject
{
    Q_OBJECT
public:
    // The acknowledgement byte sent back once a frame's path has been taken.
    static constexpr char acknowledgement = '\x06';
    // How long a connection may take to bring its frame.
    static constexpr int frameTimeoutMs = 3000;
    // How many connections are served at once, and how many more the server holds
    // accepted until one of those ends.
    static constexpr int maxConnections = 16;

    explicit TraceFileReceiver(const QString& socketPath, QObject* parent = nullptr);
    ~TraceFileReceiver() override;

    // The socket of this user's running viewer; empty when the user has no runtime folder.
    static QString defaultSocketPath();

    // Starts to listen; false, with errorString(), when the socket cannot be taken. A
    // socket that an ended instance left behind is removed and taken over; one that a
    // running instance serves is left alone.
    bool listen();
    QString errorString() const { return error; }
    QString socketPath() const { return path; }
    // The connections being served, whose frames are still arriving.
    int connectionCount() const { return arriving.size(); }

signals:
    void addNodeFromReceiver(QString traceFilePath);

private:
    void serveConnections();
    void readFrom(QLocalSocket* socket);
    void take(QLocalSocket* socket);
    void close(QLocalSocket* socket, bool taken = false);
    void announcePaths();
    bool anotherInstanceServes() const;

    QString path;
    QString error;
    QLocalServer server;
    QHash<QLocalSocket*, QByteArray> arriving; // frames still arriving, by connection
    QQueue<QString> paths;                    // paths taken, waiting to be announced
    bool announcing = false;
};

// Hands the first trace file of a second start to the running viewer and waits until
// it has taken the path: true when a running viewer took it (also when that viewer ended
// before it answered), false when none runs, when there is no file to hand over or the
// path cannot be sent, so that this start becomes the viewer itself.
bool forwardToRunningInstance(const QStringList& arguments, const QString& socketPath);
