#include "model/HeaderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

const std::size_t pieceBytes = 64 * 1024;

// A name whose extension is ".h": ".h" alone is a hidden file's name without one.
bool isHeaderName(const std::string& name)
{
    return name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0;
}

// Closes a file descriptor when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

struct Entry
{
    std::string name;
    unsigned char type;

    bool operator<(const Entry& other) const { return name < other.name; }
};

class Walk
{
public:
    Walk(std::string base, HeaderWalk::Visitor& visitor)
        : m_base(std::move(base))
        , m_visitor(visitor)
        , m_piece(new char[pieceBytes])
    {
    }

    // The root folder, read when it exists.
    void root(const std::string& path)
    {
        const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0) {
            if (errno != ENOENT)
                warnFolder(path, std::strerror(errno));
            return;
        }
        struct stat status;
        if (::fstat(folder.get(), &status) != 0)
            warnFolder(path, std::strerror(errno));
        else if (firstVisit(status))
            walkFolder(folder.get(), path);
    }

private:
    void walkFolder(int folder, const std::string& path)
    {
        std::vector<Entry> entries;
        if (!list(folder, path, entries))
            return;
        for (const Entry& entry : entries)
            visit(folder, path + "/" + entry.name, entry);
    }

    // The entries of the folder, sorted by the bytes of their names.
    bool list(int folder, const std::string& path, std::vector<Entry>& entries)
    {
        // The listing reads through a descriptor of its own.
        const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* const opened = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!opened) {
            warnFolder(path, std::strerror(errno));
            if (listed >= 0)
                ::close(listed);
            return false;
        }
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(opened, ::closedir);
        errno = 0;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                entries.push_back({name, entry->d_type});
            errno = 0;
        }
        if (errno != 0) {
            warnFolder(path, std::strerror(errno));
            return false;
        }
        std::sort(entries.begin(), entries.end());
        return true;
    }

    void visit(int folder, const std::string& path, const Entry& entry)
    {
        const bool header = isHeaderName(entry.name);
        if (entry.type == DT_DIR)
            enterFolder(folder, path, entry.name);
        else if (entry.type == DT_REG && header)
            read(folder, path, entry.name);
        else if (entry.type != DT_REG)
            follow(folder, path, entry.name, header);
    }

    // An entry that may be a link, or whose kind the listing did not tell.
    void follow(int folder, const std::string& path, const std::string& name, bool header)
    {
        struct stat status;
        if (::fstatat(folder, name.c_str(), &status, 0) != 0) {
            // What cannot be looked at is a header by its name, else maybe a folder;
            // a link to nothing named otherwise holds no header.
            if (header)
                warnHeader(path, std::strerror(errno));
            else if (errno != ENOENT)
                warnFolder(path, std::strerror(errno));
        } else if (S_ISDIR(status.st_mode)) {
            enterFolder(folder, path, name);
        } else if (header && !S_ISREG(status.st_mode)) {
            // Not opened: opening a device or a pipe may do more than read it.
            warnHeader(path, "not a regular file");
        } else if (header) {
            read(folder, path, name);
        }
    }

    void enterFolder(int parent, const std::string& path, const std::string& name)
    {
        const Descriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat status;
        if (folder.get() < 0 || ::fstat(folder.get(), &status) != 0)
            warnFolder(path, std::strerror(errno));
        else if (firstVisit(status))
            walkFolder(folder.get(), path);
    }

    bool firstVisit(const struct stat& status)
    {
        return m_visited.insert({status.st_dev, status.st_ino}).second;
    }

    void read(int folder, const std::string& path, const std::string& name)
    {
        // Without waiting: a pipe named like a header must not stop the walk.
        const Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status;
        if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
            warnHeader(path, std::strerror(errno));
        } else if (!S_ISREG(status.st_mode)) {
            warnHeader(path, "not a regular file");
        } else if (firstVisit(status)) {
            m_visitor.beginHeader(path.substr(m_base.size() + 1));
            readPieces(file.get(), path, static_cast<std::size_t>(status.st_size));
            m_visitor.endHeader();
        }
    }

    // Reads up to the end of the file: a read shorter than a piece that brings what
    // was read to the file's size ends it without one more read to find its end.
    void readPieces(int file, const std::string& path, std::size_t size)
    {
        std::size_t read = 0;
        for (;;) {
            const ssize_t got = ::read(file, m_piece.get(), pieceBytes);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                warnHeader(path, std::strerror(errno));
                return;
            }
            if (got == 0)
                return;
            m_visitor.text(m_piece.get(), static_cast<std::size_t>(got));
            read += static_cast<std::size_t>(got);
            if (static_cast<std::size_t>(got) < pieceBytes && read == size)
                return;
        }
    }

    void warnFolder(const std::string& path, const std::string& reason)
    {
        m_visitor.warning(path + ":0: warning: Cannot read this folder of the installation (" + reason
                          + "): the names that its headers define are not reserved\n");
    }

    void warnHeader(const std::string& path, const std::string& reason)
    {
        m_visitor.warning(path + ":0: warning: Cannot read this header of the installation (" + reason
                          + "): the names that it defines are not reserved\n");
    }

    std::string m_base;
    HeaderWalk::Visitor& m_visitor;
    std::unique_ptr<char[]> m_piece;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};

} // namespace

void HeaderWalk::walk(const std::string& base, const std::string& folder, Visitor& visitor)
{
    Walk(base, visitor).root(base + "/" + folder);
}
