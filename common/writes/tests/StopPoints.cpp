// The stop points of test builds of the programs that write files: linked with
// -Wl,--wrap for rename, fsync, syncfs and mkostemp, every call of these comes here
// first. Started with STOP_AT_RENAME=n (STOP_AT_FLUSH=n, STOP_AT_TEMPORARY=n) in its
// environment, the program stops itself (SIGSTOP) right before its n-th rename (flush
// of a file or file system to the disk, making of a temporary file), where a test
// can signal or kill it. A signal that
// the program holds back during the rename takes effect right after it.

#include <csignal>
#include <cstdlib>

extern "C" {
int __real_rename(const char* from, const char* to);
int __real_fsync(int fd);
int __real_syncfs(int fd);
int __real_mkostemp(char* pattern, int flags);
}

namespace {

void stopAt(const char* variable, long& count)
{
    const char* const stopAt = std::getenv(variable);
    if (stopAt && ++count == std::atol(stopAt))
        std::raise(SIGSTOP);
}

long renames = 0;
long flushes = 0;
long temporaries = 0;

} // namespace

extern "C" {

int __wrap_rename(const char* from, const char* to)
{
    stopAt("STOP_AT_RENAME", renames);
    return __real_rename(from, to);
}

int __wrap_fsync(int fd)
{
    stopAt("STOP_AT_FLUSH", flushes);
    return __real_fsync(fd);
}

int __wrap_syncfs(int fd)
{
    stopAt("STOP_AT_FLUSH", flushes);
    return __real_syncfs(fd);
}

int __wrap_mkostemp(char* pattern, int flags)
{
    stopAt("STOP_AT_TEMPORARY", temporaries);
    return __real_mkostemp(pattern, flags);
}

} // extern "C"
