#include "writes/StagedFile.h"
#include "writes/OpenFileLimit.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir()
    {
        std::string name = (fs::temp_directory_path() / "staged-file-XXXXXX").string();
        if (::mkdtemp(&name[0]))
            m_path = name;
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that grows while it is read, as a log that another program writes as fast
// as a copy reads it: every read of it (read, pread, copy_file_range) appends a
// block to it, up to a limit, so that a copy that reads to its end ends too.
class GrowingFile
{
public:
    static const std::size_t block = 64 * 1024;
    static const std::size_t limit = 64 * block;

    explicit GrowingFile(const fs::path& path)
        : m_appender(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC))
    {
        struct stat info;
        if (m_appender >= 0 && ::fstat(m_appender, &info) == 0)
            current = Identity{info.st_dev, info.st_ino, m_appender};
    }
    ~GrowingFile()
    {
        current = Identity{};
        if (m_appender >= 0)
            ::close(m_appender);
    }
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // After a read of fd: when it is the growing file, it grows.
    static void grewIfRead(int fd)
    {
        static const std::string bytes(block, 'g');
        struct stat info;
        if (current.appender < 0 || ::fstat(fd, &info) != 0 || info.st_dev != current.device
            || info.st_ino != current.inode || appended >= limit)
            return;
        if (::write(current.appender, bytes.data(), bytes.size()) == ssize_t(bytes.size()))
            appended += bytes.size();
    }

    static std::atomic<std::size_t> appended;

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        int appender = -1;
    };
    static Identity current;
    int m_appender;
};

std::atomic<std::size_t> GrowingFile::appended{0};
GrowingFile::Identity GrowingFile::current;

template <typename Function>
Function* nextDefinition(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    static auto* const real = nextDefinition<ssize_t(int, void*, size_t)>("read");
    const ssize_t result = real(fd, buffer, count);
    GrowingFile::grewIfRead(fd);
    return result;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static auto* const real = nextDefinition<ssize_t(int, void*, size_t, off_t)>("pread");
    const ssize_t result = real(fd, buffer, count, offset);
    GrowingFile::grewIfRead(fd);
    return result;
}

extern "C" ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t count, unsigned flags)
{
    static auto* const real =
        nextDefinition<ssize_t(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
    const ssize_t result = real(in, inOffset, out, outOffset, count, flags);
    GrowingFile::grewIfRead(in);
    return result;
}

namespace {

struct ModeCase
{
    const char* title;
    bool existing;     // a file is there before, with the mode `before`
    mode_t before;
    mode_t umask;
    mode_t after;      // the mode of the file with its new contents
};

// The new contents take the permissions of the file they replace, or those a new
// file gets; no permission bits at all are permissions too.
TEST(StagedFile, TheNewContentsGetTheFilesPermissions)
{
    const ModeCase cases[] = {
        {"a file that is there", true, 0640, 022, 0640},
        {"a file without permission bits, which only root may write", true, 0, 022, 0},
        {"a new file", false, 0, 027, 0640},
        {"a new file under a umask that leaves no bit", false, 0, 0777, 0},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.existing && c.before == 0 && ::geteuid() != 0)
            continue;
        TempDir dir;
        const fs::path file = dir.path() / "out.xml";
        if (c.existing) {
            std::ofstream(file) << "old";
            ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        }
        const mode_t umask = ::umask(c.umask);
        try {
            StagedFile staged(file.string(), "new");
            staged.commit();
        } catch (const WriteFailure& failure) {
            ADD_FAILURE() << failure.what();
        }
        ::umask(umask);
        struct stat info;
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after);
        // A plain user reads a file without permission bits only once it has some.
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        EXPECT_EQ(readFile(file), "new");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

// The temporary files that a killed run leaves are known by their names, and no
// name of a file a user keeps is taken for one.
TEST(StagedFile, TemporaryFilesAreKnownByTheirNames)
{
    TempDir dir;
    std::vector<StagedFile> staged;
    for (const char* name : {"a", "b", "c"})
        staged.emplace_back((dir.path() / name).string(), "x");
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_TRUE(StagedFile::isTemporaryName(entry.path().filename().string())) << entry.path();
        ++temporaries;
    }
    EXPECT_EQ(temporaries, 3);

    for (const char* name : {".staged-", ".staged-abcde", ".staged-abcdefg", "staged-abcdef",
                             ".Staged-abcdef", ".staged-abc.ef", ".staged-abc-ef", ".staged-ab/def",
                             "x.staged-abcdef", ".staged-abcdef~", ""})
        EXPECT_FALSE(StagedFile::isTemporaryName(name)) << name;
    EXPECT_TRUE(StagedFile::isTemporaryName(".staged-aZ09xY"));
}

// Every entry of the folder by name, sorted.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether another open of the file could take a lock on it now.
bool isLockable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

// The temporary file takes the name asked for, and is locked, when asked, from
// its making until it takes the file's place.
TEST(StagedFile, TheTemporaryFileIsNamedAndLockedAsAsked)
{
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        TempDir dir;
        const fs::path file = dir.path() / "out.xml";
        StagingOptions options;
        options.temporaryName = ".out.xml.saving-XXXXXX";
        options.locked = locked;
        StagedFile staged(file.string(), "new", options);
        const std::string temporary = fs::path(staged.temporaryPath()).filename().string();
        EXPECT_EQ(temporary.substr(0, temporary.size() - 6), ".out.xml.saving-");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{temporary});
        EXPECT_EQ(readFile(staged.temporaryPath()), "new");
        EXPECT_EQ(isLockable(staged.temporaryPath()), !locked);
        staged.commit();
        EXPECT_TRUE(isLockable(file.string()));
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.xml"});
    }
}

struct CreationCase
{
    const char* title;
    const char* before;   // what holds the name when the file is staged: "", "file", "link"
    bool madeMeanwhile;   // a file takes the name between staging and commit()
    int error;            // 0 when the new file is made
};

// A file made only where there is none is refused wherever something holds its
// name, a link to nothing too, and does not replace a file made after it was
// staged.
TEST(StagedFile, ANewFileIsMadeOnlyWhereThereIsNone)
{
    const CreationCase cases[] = {
        {"nothing there", "", false, 0},
        {"a file there", "file", false, EEXIST},
        {"a link to nothing there", "link", false, EEXIST},
        {"a file made after the staging", "", true, EEXIST},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        const fs::path file = dir.path() / "environment.mk";
        if (std::string(c.before) == "file")
            std::ofstream(file) << "theirs";
        if (std::string(c.before) == "link")
            fs::create_symlink(dir.path() / "nowhere", file);
        StagingOptions options;
        options.createOnly = true;
        int error = 0;
        bool staged = false;
        try {
            StagedFile made(file.string(), "ours", options);
            staged = true;
            if (c.madeMeanwhile)
                std::ofstream(file) << "theirs";
            made.commit();
        } catch (const WriteFailure& failure) {
            error = failure.reason() == std::strerror(EEXIST) ? EEXIST : -1;
            EXPECT_EQ(failure.path(), file.string());
        }
        EXPECT_EQ(error, c.error);
        // What is there already is found before anything is written.
        EXPECT_EQ(staged, std::string(c.before).empty());
        if (std::string(c.before) != "link") {
            EXPECT_EQ(readFile(file), c.error ? "theirs" : "ours");
        }
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"environment.mk"});
    }
}

// A copy of a file takes its bytes, however many, and its permissions whatever
// the umask; a source that is no plain file (a pipe, which a read would wait on)
// or cannot be read is refused and leaves nothing, and so is a copy where a file is.
TEST(StagedFile, ACopyTakesTheBytesAndPermissionsOfItsSource)
{
    TempDir dir;
    const fs::path source = dir.path() / "source.bin";
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(i * 7 % 251);
    std::ofstream(source, std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(source.c_str(), 0751), 0);
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0644), 0);
    std::ofstream(dir.path() / "taken") << "theirs";
    StagingOptions options;
    options.createOnly = true;
    const mode_t umask = ::umask(077);
    try {
        StagedFile copy = StagedFile::copyOf((dir.path() / "copy.bin").string(), source.string(), options);
        copy.commit();
    } catch (const WriteFailure& failure) {
        ADD_FAILURE() << failure.what();
    }
    ::umask(umask);
    EXPECT_EQ(readFile(dir.path() / "copy.bin"), bytes);
    struct stat info;
    ASSERT_EQ(::stat((dir.path() / "copy.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0751u);

    const std::pair<const char*, const char*> refused[] = {
        {"pipe", "from-pipe"}, {"missing", "from-missing"}, {"source.bin", "taken"}};
    for (const auto& [from, to] : refused) {
        SCOPED_TRACE(from);
        EXPECT_THROW(StagedFile::copyOf((dir.path() / to).string(), (dir.path() / from).string(), options),
                     WriteFailure);
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"copy.bin", "pipe", "source.bin", "taken"}));
    EXPECT_EQ(readFile(dir.path() / "taken"), "theirs");
}

// A copy takes the bytes that its source held when the copy began: what the file
// grows by meanwhile (a log being written) is not copied, so the copy ends.
TEST(StagedFile, ACopyOfAGrowingFileEndsAtTheSizeItHadWhenItBegan)
{
    TempDir dir;
    const fs::path source = dir.path() / "grow.log";
    std::string bytes;
    for (int i = 0; i < 1000000; ++i)
        bytes += char('a' + i % 26);
    std::ofstream(source, std::ios::binary) << bytes;
    {
        GrowingFile growing(source);
        StagedFile::copyOf((dir.path() / "copy.log").string(), source.string()).commit();
    }
    EXPECT_GT(GrowingFile::appended, 0u);
    const std::string copied = readFile(dir.path() / "copy.log");
    EXPECT_EQ(copied.size(), bytes.size());
    EXPECT_TRUE(copied == bytes);
}

// The holes of a sparse file stay holes in its copy (where the file system keeps
// holes at all), and its bytes read the same.
TEST(StagedFile, ACopyOfASparseFileStaysSparse)
{
    TempDir dir;
    const fs::path source = dir.path() / "sparse.img";
    const off_t size = 16 << 20;
    {
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "middle", 6, size / 2), 6);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    struct stat original;
    ASSERT_EQ(::stat(source.c_str(), &original), 0);
    if (original.st_blocks * 512 >= size)
        GTEST_SKIP() << "the file system of " << dir.path() << " keeps no holes";
    StagedFile::copyOf((dir.path() / "copy.img").string(), source.string()).commit();
    struct stat copy;
    ASSERT_EQ(::stat((dir.path() / "copy.img").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, size);
    EXPECT_LE(copy.st_blocks, original.st_blocks + 64);
    EXPECT_TRUE(readFile(dir.path() / "copy.img") == readFile(source));
}

// The set-user-ID, set-group-ID and sticky bits come along, which writing the bytes
// would take away again had they been set before.
TEST(StagedFile, ACopyKeepsTheSetIdAndStickyBits)
{
    TempDir dir;
    const fs::path source = dir.path() / "tool";
    std::ofstream(source) << "#!/bin/sh\n";
    // The group of the file is the user's own, whose set-group-ID bit the user may set.
    ASSERT_EQ(::chmod(source.c_str(), 07755), 0);
    StagedFile::copyOf((dir.path() / "copy").string(), source.string()).commit();
    struct stat info;
    ASSERT_EQ(::stat((dir.path() / "copy").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 07755u);
}

// Files staged together: one that cannot be staged leaves all as they were, and
// none takes its place before all are staged.
TEST(StagedFiles, AFileThatCannotBeStagedChangesNone)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the second file is a folder" : "all can be written");
        TempDir dir;
        for (const char* name : {"a.system", "b.map"})
            std::ofstream(dir.path() / name) << "old " << name;
        fs::create_directory(dir.path() / "c.map");
        std::string failed;
        {
            StagedFiles files;
            try {
                files.add((dir.path() / "a.system").string(), "new a.system");
                EXPECT_EQ(readFile(dir.path() / "a.system"), "old a.system");
                files.add((dir.path() / (failing ? "c.map" : "b.map")).string(), "new map");
                files.commit();
            } catch (const WriteFailure& failure) {
                failed = failure.path() + ": " + failure.reason();
                EXPECT_EQ(files.files().size(), 1u);
            }
        }
        EXPECT_EQ(failed, failing ? (dir.path() / "c.map").string() + ": " + std::strerror(EISDIR) : "");
        EXPECT_EQ(readFile(dir.path() / "a.system"), failing ? "old a.system" : "new a.system");
        EXPECT_EQ(readFile(dir.path() / "b.map"), failing ? "old b.map" : "new map");
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.system", "b.map", "c.map"}));
    }
}

// A save holds a descriptor for each locked file until all are in place: with the
// soft limit raised to the hard one, more files than the usual soft limit are
// written together.
TEST(StagedFiles, MoreLockedFilesThanTheSoftLimitOfDescriptorsAreWritten)
{
    const rlim_t fileCount = 300;
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 2 * fileCount)
        GTEST_SKIP() << "the hard limit of open files is " << original.rlim_max;
    rlimit lowered = original;
    lowered.rlim_cur = fileCount / 4;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    allowOpenFilesUpToHardLimit();
    TempDir dir;
    std::string failed;
    try {
        StagedFiles files;
        StagingOptions options;
        options.locked = true;
        for (rlim_t i = 0; i < fileCount; ++i)
            files.add((dir.path() / ("source" + std::to_string(i) + ".c")).string(), "int x;\n", options);
        files.commit();
    } catch (const WriteFailure& failure) {
        failed = failure.path() + ": " + failure.reason();
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
    EXPECT_EQ(failed, "");
    EXPECT_EQ(entries(dir.path()).size(), fileCount);
}

// The clean-up of leftovers removes a temporary file that no process holds, and
// leaves that of a locked staging under way until it takes its file's place.
TEST(StagedFile, RemovesOnlyAbandonedTemporaryFiles)
{
    TempDir dir;
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    std::ofstream(dir.path() / ".staged-left01") << "left by a killed run";
    StagingOptions locked;
    locked.locked = true;
    StagedFile live((dir.path() / "out.xml").string(), "new", locked);
    const std::string liveName = fs::path(live.temporaryPath()).filename().string();

    EXPECT_TRUE(StagedFile::removeIfAbandoned(folder, ".staged-left01"));
    EXPECT_FALSE(fs::exists(dir.path() / ".staged-left01"));
    EXPECT_FALSE(StagedFile::removeIfAbandoned(folder, liveName));
    live.commit();
    EXPECT_EQ(readFile(dir.path() / "out.xml"), "new");
    EXPECT_FALSE(StagedFile::removeIfAbandoned(folder, "missing"));
    ::close(folder);
}

} // namespace

