#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

// Appends to a file while this process reads it, on a thread of its own: it
// watches the file positions of the process's descriptors open on the file for
// reading, and keeps the file's end ahead of the furthest one. A reader that
// copies the file to the size it had when it opened it ends there; one that
// reads on to the end never finds it, and the writer stops once it has added
// `limit` bytes or run `seconds` (reachedLimit() then tells so). Readers that
// read at an offset of their own (pread, mmap) do not move their position and
// are not fed. Nothing is written before a reader opens the file.
class GrowingFileWriter
{
public:
    GrowingFileWriter(const QByteArray &path, qint64 limit, int seconds);
    ~GrowingFileWriter();

    void stop();
    bool reachedLimit() const { return m_reachedLimit; }
    qint64 written() const { return m_written; }

private:
    void run(const QByteArray &path, qint64 limit, int seconds);
    // The furthest position of this process's readers of the file, -1 for none.
    static qint64 furthestReader(const QByteArray &path, int writer);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reachedLimit{false};
    std::atomic<qint64> m_written{0};
};
