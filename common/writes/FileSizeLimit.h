#pragma once

#include <csignal>

// Past the file-size limit of the process (ulimit -f) the kernel ends a
// program with SIGXFSZ in the middle of its write, without a word and leaving
// the half-written file behind. Ignored, the signal turns into a write that
// fails with EFBIG, which the program reports and cleans up after as any other
// failed write. Programs that write files call this first thing in main.
inline void reportWritesPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
