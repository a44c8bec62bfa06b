#pragma once

#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

class QLocalSocket;

// Takes the trace files that later starts of the viewer hand over. It listens on a
// local socket in the user's runtime folder that only the user can reach; each
// connection brings one frame (ForwardingFrame), read no further than the bytes that
// arrived. Its path is announced by addNodeFromReceiver, and the sender gets its
// acknowledgement once the path has been handled, that is after the file was opened
// or refused. Frames are handled one at a time, in the order they were completed.
class TraceFileReceiver : public QObject
{
    Q_OBJECT
public:
    // The acknowledgement byte sent back after a frame has been handled.
    static constexpr char acknowledgement = '\x06';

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

signals:
    void addNodeFromReceiver(QString traceFilePath);

private slots:
    void on_newConnection();

private:
    struct Frame {
        QPointer<QLocalSocket> sender;
        QByteArray bytes;
    };

    void readFrom(QLocalSocket* socket);
    void complete(QLocalSocket* socket);
    void handleFrames();
    bool anotherInstanceServes() const;

    QString path;
    QString error;
    QLocalServer server;
    QHash<QLocalSocket*, QByteArray> arriving; // frames still arriving, by connection
    QQueue<Frame> frames;                     // complete frames waiting to be handled
    bool handling = false;
};

// Hands the first trace file of a second start to the running viewer and waits until
// it has been handled: true when a running viewer took it (also when that viewer ended
// before it answered), false when none runs, when there is no file to hand over or the
// path cannot be sent, so that this start becomes the viewer itself.
bool forwardToRunningInstance(const QStringList& arguments, const QString& socketPath);
