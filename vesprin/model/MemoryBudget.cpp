/*
 * Estimates how much memory the process can still take and answers allocation requests from that
 * estimate. Each source, read from /proc, the control group or a resource limit, gives bytes or -1
 * for unknown, and the smallest known one counts. A look reads several files, so a successful one
 * leaves a grant in the object, and later requests draw on it until one no longer fits.
 */
#include "model/MemoryBudget.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 minimumReserve = qint64(128) << 20;
constexpr qint64 unknown = -1;

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A "<Key>: <n> kB" line of /proc/meminfo, in bytes.
qint64 memInfoBytes(const QByteArray& memInfo, const QByteArray& key)
{
    for (const QByteArray& line : memInfo.split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return unknown;
}

qint64 systemAvailable()
{
    const QByteArray memInfo = fileText("/proc/meminfo");
    const qint64 available = memInfoBytes(memInfo, "MemAvailable");
    const qint64 swap = memInfoBytes(memInfo, "SwapFree");
    // A missing SwapFree line counts as no swap; its -1 must not enter the sum.
    return available < 0 ? unknown : available + std::max<qint64>(swap, 0);
}

// Room under the limit of the process's control group (cgroup v2), if it has one.
qint64 controlGroupAvailable()
{
    for (const QByteArray& line : fileText("/proc/self/cgroup").split('\n')) {
        if (!line.startsWith("0::"))
            continue;
        const QString folder = "/sys/fs/cgroup" + QString::fromUtf8(line.mid(3).trimmed());
        bool limited = false;
        // A group without a limit has the word "max" here, which fails to parse and leaves limited
        // false.
        const qint64 limit = fileText(folder + "/memory.max").trimmed().toLongLong(&limited);
        bool known = false;
        const qint64 current = fileText(folder + "/memory.current").trimmed().toLongLong(&known);
        return limited && known ? limit - current : unknown;
    }
    return unknown;
}

#ifdef __linux__
// Room under a resource limit, given the pages of /proc/self/statm that count against it.
qint64 limitAvailable(int resource, int statmField)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unknown;
    const QList<QByteArray> pages = fileText("/proc/self/statm").trimmed().split(' ');
    if (pages.size() <= statmField)
        return unknown;
    const qint64 used = pages[statmField].toLongLong() * sysconf(_SC_PAGESIZE);
    // Capped before the cast, since an rlim_t above the qint64 range would turn negative.
    return static_cast<qint64>(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<qint64>::max())) - used;
}
#endif

} // namespace

qint64 MemoryBudget::availableBytes()
{
    qint64 least = unknown;
    const auto consider = [&least](qint64 bytes) {
        // Usage 50 MiB above a limit counts as 0 bytes of room, not as a negative amount.
        if (bytes != unknown)
            least = least == unknown ? std::max<qint64>(bytes, 0) : std::min(least, std::max<qint64>(bytes, 0));
    };
    consider(systemAvailable());
    consider(controlGroupAvailable());
#ifdef __linux__
    consider(limitAvailable(RLIMIT_AS, 0));   // statm: total program size
    consider(limitAvailable(RLIMIT_DATA, 5)); // statm: data and stack
#endif
    return least;
}

bool MemoryBudget::allows(qint64 bytes, qint64 held)
{
    if (granted >= bytes) {
        granted -= bytes;
        return true;
    }
    const qint64 available = availableBytes();
    if (available == unknown) {
        // With nothing to measure, the huge grant also spares later calls the look.
        granted = std::numeric_limits<qint64>::max();
        return true;
    }
    // With 1024 MiB available, 100 held and 64 asked for, the reserve is 128, spare is 832 and the
    // new grant 416. A refusal leaves the old grant as it was.
    const qint64 spare = available - std::max(minimumReserve, held / 2) - bytes;
    if (spare < 0)
        return false;
    granted = spare / 2;
    return true;
}
