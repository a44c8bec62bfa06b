#pragma once

#include <QObject>
#include <QString>

// One file watched for changes on disk on behalf of its owner. Every file of
// the program is watched through one system watcher, whatever the number of
// files: a system watcher costs an inotify instance, of which a user has few
// (128 by default), and a file that a watcher cannot take is polled instead.
class FileWatch : public QObject
{
    Q_OBJECT
public:
    // Watches the file at path from the start.
    FileWatch(const QString &path, QObject *parent);
    ~FileWatch() override;

    QString path() const { return m_path; }
    // Stops and resumes the notices, e.g. around one's own write. Resuming
    // also takes up a file that replaced the watched one (renamed over it, or
    // deleted and made anew), which the system no longer watched.
    void setWatching(bool on);
    bool isWatching() const { return m_watching; }

    // How many files the program watches, each path once.
    static int watchedFileCount();

signals:
    // The file was written, replaced or removed.
    void changed();

private:
    QString m_path;
    bool m_watching = false;
};
