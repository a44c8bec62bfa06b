#pragma once

#include <sys/resource.h>

// A save of many files holds one open descriptor for each file until all of them
// are in place (the lock of its temporary file), so a project save that edits more
// sources than the usual soft limit of 1024 descriptors would fail with "Too many
// open files". Programs that write many files at once call this first thing in
// main: the soft limit rises to the hard limit, which the user's system sets.
inline void allowOpenFilesUpToHardLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
