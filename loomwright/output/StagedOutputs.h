#pragma once

#include "cgcore/FatalError.h"
#include "writes/StagedFile.h"

#include <map>
#include <string>
#include <vector>

// The fatal error of an output step that failed, in the file-and-line form of the
// file or folder: "<path>:0: error: <step>: <reason>".
FatalError outputFailure(const std::string& path, const std::string& step, const std::string& reason);

// The outputs of one run, put in place together: folders are made at once, each
// file is written whole beside its place, and commit() puts the files in their
// places in the order they came. Until then the output tree holds what it held
// before the run; a run that ends without commit() removes what it staged and the
// folders it made, which are then empty.
//
// Outputs with an incomplete-mark: while commit() puts the files in place, the
// mark (a file holding a note on what happened and what completes the outputs)
// stands in the output tree, from before the first file takes its place until
// after the last has. A run that is killed on the way leaves it there; so does a
// commit() that fails halfway.
class StagedOutputs
{
public:
    StagedOutputs() = default;
    StagedOutputs(std::string incompleteMark, std::string incompleteNote);
    ~StagedOutputs();
    StagedOutputs(const StagedOutputs&) = delete;
    StagedOutputs& operator=(const StagedOutputs&) = delete;

    // Makes one folder; one that exists, or cannot be made, is passed over. A file
    // staged in a folder that could not be made fails with the folder's cause.
    void createDir(const std::string& path);
    // Writes the file's new contents beside it; a write that fails is a fatal error
    // in the file-and-line form of the file.
    void add(const std::string& path, const std::string& contents);
    // Puts every staged file in its place; a file that cannot take its place is a
    // fatal error like a failed write, and the files after it are not put in place.
    void commit();

private:
    std::string m_incompleteMark;
    std::string m_incompleteNote;
    std::vector<StagedFile> m_files;
    std::vector<std::string> m_createdDirs;
    // The folders that could not be made, with the error of their making.
    std::map<std::string, int> m_failedDirs;
};
