#pragma once

#include <cstddef>
#include <string>

// Tools for tests of writes on a file system that fills up.

// A tmpfs of the given size (such as "64k") and, when given, number of files and
// folders (inodes) mounted on an existing folder. The mount
// is made in a mount namespace of the calling process, inside a user namespace of
// its own where the process may not mount, so that only the process and the
// programs it starts from then on see it; the process stays in those namespaces.
// Where neither may be made, mounted() is false and whyNot() tells why.
class SmallFileSystem
{
public:
    SmallFileSystem(const std::string& folder, const std::string& size,
                    const std::string& inodes = "");
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& whyNot() const { return m_why; }

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_why;
};

// A file that takes all the free space of its file system, to the last byte, until
// leave() gives some of it back.
class Filler
{
public:
    explicit Filler(const std::string& path);
    ~Filler();
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    // Shrinks the filler so that the bytes are free; false when it is smaller.
    bool leave(std::size_t bytes);

private:
    int m_fd;
    std::size_t m_size = 0;
};

// Files that take every free inode of their file system, in a folder of their own,
// until leave() gives some back.
class InodeFiller
{
public:
    explicit InodeFiller(const std::string& folder);
    ~InodeFiller();
    InodeFiller(const InodeFiller&) = delete;
    InodeFiller& operator=(const InodeFiller&) = delete;

    // Removes files until that many inodes are free; false when there are too few.
    bool leave(std::size_t inodes);

private:
    std::string m_folder;
    std::size_t m_files = 0;
    std::size_t m_left = 0;
};
