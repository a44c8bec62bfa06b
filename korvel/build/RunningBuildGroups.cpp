#include "build/RunningBuildGroups.h"

#include "writes/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Room for the groups of the builds of every project a designer has open.
const int slotCount = 64;
std::atomic<pid_t> listed[slotCount];
// How long the groups have to end when a signal ends the designer.
std::atomic<int> signalGrace{0};
// How long the leaders killed then have to go.
const int killedGraceMilliseconds = 1000;

void signalAll(int signalNumber)
{
    for (const std::atomic<pid_t> &slot : listed) {
        const pid_t group = slot.load();
        if (group > 0)
            ::kill(-group, signalNumber);
    }
}

// Whether the leader of a listed group, a child of the designer, still lives;
// reaps the leaders that have ended.
bool anyLeaderAlive()
{
    bool alive = false;
    for (const std::atomic<pid_t> &slot : listed) {
        const pid_t leader = slot.load();
        if (leader > 0 && ::waitpid(leader, nullptr, WNOHANG) == 0)
            alive = true;
    }
    return alive;
}

long long milliseconds()
{
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

void waitForTheLeaders(int graceMilliseconds)
{
    const long long end = milliseconds() + graceMilliseconds;
    const struct timespec pause = {0, 5 * 1000 * 1000};
    while (anyLeaderAlive() && milliseconds() < end)
        ::nanosleep(&pause, nullptr);
}

void endAllOnSignal()
{
    runningBuildGroups::endAll(signalGrace.load());
}

} // namespace

namespace runningBuildGroups {

void endOnEndingSignals(int graceMilliseconds)
{
    signalGrace.store(graceMilliseconds);
    setActionOnEndingSignals(endAllOnSignal);
}

int list(pid_t group)
{
    for (int slot = 0; slot < slotCount; ++slot) {
        pid_t free = 0;
        if (listed[slot].compare_exchange_strong(free, group))
            return slot;
    }
    return -1;
}

void unlist(int slot)
{
    if (slot >= 0 && slot < slotCount)
        listed[slot].store(0);
}

void endAll(int graceMilliseconds)
{
    const int savedErrno = errno;
    signalAll(SIGTERM);
    waitForTheLeaders(graceMilliseconds);
    // What is left of the groups, the leaders included when they did not end.
    signalAll(SIGKILL);
    waitForTheLeaders(killedGraceMilliseconds);
    errno = savedErrno;
}

} // namespace runningBuildGroups
