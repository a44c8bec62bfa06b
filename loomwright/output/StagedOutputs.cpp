/*
 * Stages a run's files and puts them in place in one commit. createDir() keeps two records: the
 * folders it made and the errors of those it could not make. add() consults the errors before it
 * stages a file, and commit() syncs all staged files and then moves them one by one. The
 * destructor undoes whatever is still recorded, so commit() empties both lists as its last act.
 */
#include "output/StagedOutputs.h"

#include "model/ProjectUtils.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

FatalError cannotWrite(const WriteFailure& failure)
{
    return outputFailure(failure.path(), "Cannot write the file", failure.reason());
}

std::vector<StagedFile> withMarkFirst(StagedFile mark, std::vector<StagedFile> files)
{
    std::vector<StagedFile> marked;
    marked.reserve(files.size() + 1);
    marked.push_back(std::move(mark));
    for (StagedFile& file : files)
        marked.push_back(std::move(file));
    return marked;
}

} // namespace

FatalError outputFailure(const std::string& path, const std::string& step, const std::string& reason)
{
    return FatalError(FatalError::StandardError, path + ":0: error: " + step + ": " + reason + "\n");
}

StagedOutputs::StagedOutputs(std::string incompleteMark, std::string incompleteNote)
    : m_incompleteMark(std::move(incompleteMark)), m_incompleteNote(std::move(incompleteNote))
{
}

StagedOutputs::~StagedOutputs()
{
    // The staged files go first: rmdir() removes only empty folders. Walking the folders backwards
    // takes a child before the parent it was made in.
    m_files.clear();
    for (auto dir = m_createdDirs.rbegin(); dir != m_createdDirs.rend(); ++dir)
        ::rmdir(dir->c_str());
}

void StagedOutputs::createDir(const std::string& path)
{
    if (ProjectUtils::createDir(path) == 0) {
        m_createdDirs.push_back(path);
        return;
    }
    // errno is copied at once, before a later call can change it.
    const int error = errno;
    if (error == EEXIST)
        return;
    // A folder in a folder that could not be made fails for the same cause.
    const auto parent = m_failedDirs.find(ProjectUtils::getDirectory(path));
    // If `a` fails with EACCES, making `a/b` fails with ENOENT; the entry for `a/b` then holds
    // EACCES, and so on down the tree.
    m_failedDirs[path] = error == ENOENT && parent != m_failedDirs.end() ? parent->second : error;
}

void StagedOutputs::add(const std::string& path, const std::string& contents)
{
    const std::string folder = ProjectUtils::getDirectory(path);
    const auto failed = m_failedDirs.find(folder);
    if (failed != m_failedDirs.end())
        throw outputFailure(folder, "Cannot make the folder", std::strerror(failed->second));
    try {
        m_files.emplace_back(path, contents);
    } catch (const WriteFailure& failure) {
        throw cannotWrite(failure);
    }
}

void StagedOutputs::commit()
{
    try {
        if (!m_incompleteMark.empty())
            m_files = withMarkFirst(StagedFile(m_incompleteMark, m_incompleteNote), std::move(m_files));
        // Contents reach the disk before the first file takes its place.
        StagedFile::syncToDisk(m_files);
        for (StagedFile& file : m_files)
            file.commit();
    } catch (const WriteFailure& failure) {
        throw cannotWrite(failure);
    }
    // Reached only when every file is in place; an earlier throw leaves the mark standing.
    if (!m_incompleteMark.empty() && ::unlink(m_incompleteMark.c_str()) != 0)
        throw outputFailure(m_incompleteMark, "Cannot remove the file", std::strerror(errno));
    m_files.clear();
    // Otherwise the destructor would remove a new folder that got no file.
    m_createdDirs.clear();
}
