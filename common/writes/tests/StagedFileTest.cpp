#include "writes/StagedFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

} // namespace
