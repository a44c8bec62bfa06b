#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A write that failed: the file it was meant for and the reason, in the system's
// words.
class WriteFailure : public std::runtime_error
{
public:
    WriteFailure(const std::string& path, const std::string& reason)
        : std::runtime_error(path + ": " + reason), m_path(path), m_reason(reason)
    {
    }

    const std::string& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

// Writes all the contents to the open file, again after an interrupted or short
// write; 0, or the error that ended the write (a write that takes no byte: EIO).
int writeWhole(int fd, const std::string& contents);

// Puts on the disk all that has been written to the file system that holds the path
// (elsewhere than on Linux: to every file system), for many files written one by one
// a single flush; 0, or the error.
int flushFileSystemOf(const std::string& path);

// How a file is staged where the defaults do not serve.
struct StagingOptions
{
    // The name of the temporary file beside the file; its last six characters are
    // X, which are replaced by characters chosen for each file.
    static constexpr const char* defaultTemporaryName = ".staged-XXXXXX";
    std::string temporaryName = defaultTemporaryName;
    // Holds an exclusive lock (flock) on the temporary file from the moment it is
    // made until it takes the file's place or is removed, so that a clean-up of
    // leftovers that removes only the temporary files it can lock
    // (StagedFile::removeIfAbandoned) leaves those of a write under way alone.
    bool locked = false;
    // Makes the file only where there is none: a file or a link (a broken one too)
    // in its place makes the staging fail ("File exists"), and so does one made
    // there before commit(), which links the new file to the name instead of
    // renaming it over whatever is there.
    bool createOnly = false;
};

// New contents of a file, written whole into a temporary file beside it and put in
// its place only by commit(): until then, and whenever a step fails, the file stays
// as it was. Every write, the close, the flush to the disk (syncToDisk, for many
// files at once) and the rename are checked, so a full disk or a file-size limit is
// a failure, never a short file; the temporary file is removed unless it took the
// file's place, also when a signal ends a program that asked for it
// (removeTemporaryFilesOnSignals()).
class StagedFile
{
public:
    // Writes the contents beside the file. A file that exists and may not be
    // replaced (a folder, a file the user may not write) is refused before anything
    // is written. Throws WriteFailure.
    StagedFile(std::string path, const std::string& contents);
    StagedFile(std::string path, const std::string& contents, const StagingOptions& options);
    // Stages a copy of the file at source, as the one below does. A source that is
    // no plain file, or cannot be read, is refused. Throws WriteFailure naming path.
    static StagedFile copyOf(std::string path, const std::string& source,
                             const StagingOptions& options = StagingOptions());
    // Stages a copy of the plain file open as source, read as it is written, without
    // holding it all: its bytes up to the size it has now (what it grows by while it
    // is copied is left out), the holes of a sparse file kept as holes where the file
    // system of the copy allows, and its permissions, the set-user-ID, set-group-ID
    // and sticky bits too where the process may set them. A source that is no plain
    // file is refused. Throws WriteFailure naming path.
    static StagedFile copyOf(std::string path, int source, const StagingOptions& options = StagingOptions());
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile& operator=(StagedFile&&) = delete;

    // Puts the bytes of the staged files on the disk, which their commit() needs
    // first: one flush per file system. Throws WriteFailure, naming a file of the
    // file system that failed.
    static void syncToDisk(const std::vector<StagedFile>& files);
    // Puts the new contents in the file's place. Throws WriteFailure.
    void commit();

    const std::string& path() const { return m_path; }
    // The temporary file that holds the new contents until commit().
    const std::string& temporaryPath() const { return m_temporary; }

    // Whether a file's name (without its folder) is that of a temporary file of a
    // StagedFile: what a run that was killed before it could remove it leaves.
    static bool isTemporaryName(const std::string& fileName);
    // Removes the file `name` of the folder open as `folder` when it is a plain file
    // that no process holds locked: a temporary file whose write has ended without
    // removing it. The temporary file of a locked staging under way stays, and so
    // does one that cannot be opened to test its lock. Whether it was removed.
    static bool removeIfAbandoned(int folder, const std::string& name);

private:
    // Stages what write (given the open temporary file, it returns 0 or an error)
    // puts into the temporary file, with the permissions of mode when it is not
    // negative, else those that replacing or making the file gives.
    StagedFile(std::string path, const StagingOptions& options, int mode, const std::function<int(int)>& write);

    [[noreturn]] void fail(int error);
    void removeTemporary();
    void releaseLock();

    std::string m_path;
    std::string m_temporary;
    bool m_createOnly = false;
    // A descriptor of the temporary file that holds its lock; -1 for none.
    int m_lock = -1;
};

// The new contents of several files, put in their places together: each file is
// staged as it is added, and commit() first puts all of them on the disk and only
// then puts each in its place, in the order they came. A file that cannot be staged
// or flushed leaves every file as it was; the files not committed are removed with
// the object.
class StagedFiles
{
public:
    // Stages the file. Throws WriteFailure.
    void add(std::string path, const std::string& contents, const StagingOptions& options = StagingOptions());
    // Puts every staged file in its place. Throws WriteFailure; when a file cannot
    // take its place, those before it have taken theirs and those after it have not.
    void commit();

    const std::vector<StagedFile>& files() const { return m_files; }

private:
    std::vector<StagedFile> m_files;
};
