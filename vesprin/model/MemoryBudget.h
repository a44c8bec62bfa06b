#pragma once

#include <QtGlobal>

// Decides, before each large allocation of a structure that grows while a file is
// read, whether the process can take it and still leave a reserve for the rest of
// the program. Reading stops with a message instead of running the system out of
// memory, where the kernel would end the program without one.
class MemoryBudget
{
public:
    // True when `bytes` more can be taken while a reserve stays free: 128 MiB, or half
    // of the `held` bytes the structure already holds when that is more.
    bool allows(qint64 bytes, qint64 held);

    // The bytes the process can still take: the least of the memory the system has
    // available (free memory and swap), the room under the process's address-space
    // and data limits and under its control group's limit; -1 when none is known.
    static qint64 availableBytes();

private:
    // Bytes known to be available without asking the system again; half of what was
    // left at the last look, so that changes made by other programs are noticed.
    qint64 granted = 0;
};
