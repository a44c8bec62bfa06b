#pragma once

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

    // Whether a file's name (without its folder) is that of a temporary file of a
    // StagedFile: what a run that was killed before it could remove it leaves.
    static bool isTemporaryName(const std::string& fileName);

private:
    [[noreturn]] void fail(int error);
    void removeTemporary();

    std::string m_path;
    std::string m_temporary;
};
