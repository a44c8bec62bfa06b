#pragma once

#include <ctime>

// Processor time of the calling thread in milliseconds: what a stretch of work
// costs, whatever else the machine runs at the same time.
inline double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}
