#include "output/StagedOutputs.h"

#include "cgcore/FatalError.h"
#include "model/ProjectUtils.h"

#include <unistd.h>

namespace {

FatalError cannotWrite(const WriteFailure& failure)
{
    return FatalError(FatalError::StandardError,
                      failure.path() + ":0: error: Cannot write the file: " + failure.reason()
                          + "\n");
}

} // namespace

StagedOutputs::~StagedOutputs()
{
    m_files.clear();
    for (auto dir = m_createdDirs.rbegin(); dir != m_createdDirs.rend(); ++dir)
        ::rmdir(dir->c_str());
}

void StagedOutputs::createDir(const std::string& path)
{
    if (ProjectUtils::createDir(path) == 0)
        m_createdDirs.push_back(path);
}

void StagedOutputs::add(const std::string& path, const std::string& contents)
{
    try {
        m_files.emplace_back(path, contents);
    } catch (const WriteFailure& failure) {
        throw cannotWrite(failure);
    }
}

void StagedOutputs::commit()
{
    try {
        StagedFile::syncToDisk(m_files);
        for (StagedFile& file : m_files)
            file.commit();
    } catch (const WriteFailure& failure) {
        throw cannotWrite(failure);
    }
    m_files.clear();
    m_createdDirs.clear();
}
