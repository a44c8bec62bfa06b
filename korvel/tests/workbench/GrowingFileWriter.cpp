/*
 * Feeds a file from a background thread at the pace at which the same process reads it. run() asks
 * furthestReader() for the highest read position, found through Linux's /proc/self, sleeps while
 * there is no reader or the end is far enough ahead, and otherwise appends a burst. The members
 * that both threads touch are atomics: m_stop goes in, m_written and m_reachedLimit come out.
 */
#include "GrowingFileWriter.h"

#include <QElapsedTimer>
#include <QList>

#include <chrono>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How far ahead of its furthest reader the file's end is kept, at most; never
// more than half the file's size at the start, so that a reader that has just
// opened the file, and takes its size, is not fed yet.
const qint64 longestLead = 32 << 20;
const int chunkBytes = 1 << 20;

QByteArray fileText(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    // Files in /proc give no useful size, so one read into a fixed buffer takes the place of
    // asking for it.
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t length = ::read(fd, text.data(), size_t(text.size()));
    ::close(fd);
    return length > 0 ? text.left(int(length)) : QByteArray();
}

// The number after "<field>:" in /proc's fdinfo text.
qint64 fdinfoField(const QByteArray &info, const QByteArray &field)
{
    for (const QByteArray &line : info.split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toLongLong(nullptr, 0);
    }
    return -1;
}

} // namespace

GrowingFileWriter::GrowingFileWriter(const QByteArray &path, qint64 limit, int seconds)
{
    if (!path.isEmpty())
        m_thread = std::thread([this, path, limit, seconds] { run(path, limit, seconds); });
}

GrowingFileWriter::~GrowingFileWriter()
{
    stop();
}

void GrowingFileWriter::stop()
{
    // The flag must be set before the join, or the thread would run on to its limit. A second call
    // finds nothing to join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void GrowingFileWriter::run(const QByteArray &path, qint64 limit, int seconds)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char('a' + i % 26);
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return;
    }
    // A 10 MiB file gets a lead of 5 MiB: a reader at 0 is 10 MiB behind the end and is fed only
    // once it has passed 5 MiB.
    const qint64 lead = qMin<qint64>(longestLead, status.st_size / 2);
    QElapsedTimer clock;
    clock.start();
    while (!m_stop) {
        if (m_written >= limit || clock.elapsed() >= qint64(seconds) * 1000) {
            m_reachedLimit = true;
            break;
        }
        const qint64 reader = furthestReader(path, fd);
        if (reader < 0 || ::fstat(fd, &status) != 0 || status.st_size - reader >= lead) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        // Twice the lead at once: the reader moves on while it is written.
        for (qint64 ahead = status.st_size - reader; ahead < 2 * lead && m_written < limit;) {
            // The limit is tested before each chunk, so the total can pass it by less than one
            // chunk. m_stop is not looked at here; stop() waits for the burst to end.
            const ssize_t got = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (got <= 0) {
                ::close(fd);
                return;
            }
            m_written += got;
            ahead += got;
        }
    }
    ::close(fd);
}

qint64 GrowingFileWriter::furthestReader(const QByteArray &path, int writer)
{
    qint64 furthest = -1;
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return furthest;
    // The numbers are collected first, because fileText() opens descriptors of its own. The
    // directory's own number is in the list too, but is closed by the time it is looked up.
    QList<QByteArray> numbers;
    while (const dirent *item = ::readdir(fds)) {
        if (item->d_name[0] != '.')
            numbers << QByteArray(item->d_name);
    }
    ::closedir(fds);
    for (const QByteArray &number : numbers) {
        if (number.toInt() == writer)
            continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(("/proc/self/fd/" + number).constData(), target, sizeof target);
        // The link gives the kernel's name for the file, so path must be absolute and free of
        // symbolic links to match.
        if (length <= 0 || QByteArray(target, int(length)) != path)
            continue;
        const QByteArray info = fileText("/proc/self/fdinfo/" + number);
        if ((fdinfoField(info, "flags") & O_ACCMODE) == O_WRONLY)
            continue;
        furthest = qMax(furthest, fdinfoField(info, "pos"));
    }
    return furthest;
}
