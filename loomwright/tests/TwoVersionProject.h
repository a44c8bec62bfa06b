#pragma once

#include "ProgramRun.h"

#include <filesystem>
#include <map>
#include <string>

// What `Output/` holds: every file and folder by its relative path, with the bytes
// of each file, time stamps masked.
using Outputs = std::map<std::string, std::string>;

// A project folder with two project files on its one `Output/`, "old.tnx" and
// "new.tnx", whose systems (a ring of nodes) differ in every output: task names,
// board support packages and the order of the nodes. It knows what a run of each
// version alone leaves there; after construction `Output/` holds the new version's.
class TwoVersionProject
{
public:
    explicit TwoVersionProject(int nodes);

    const std::filesystem::path& dir() const { return m_dir.path(); }
    // The project file of a version, "old" or "new".
    std::filesystem::path projectFile(const std::string& version) const;
    std::filesystem::path output(const std::string& relative = "") const;
    // What `Output/` holds now.
    Outputs outputs() const;
    // What a run of the version alone leaves in `Output/`.
    const Outputs& expected(const std::string& version) const { return m_expected.at(version); }
    // Runs the real generator on a version.
    ProgramResult run(const std::string& version) const;

private:
    TempDir m_dir;
    std::map<std::string, Outputs> m_expected;
};

// The temporary files of staged outputs below the folder, by relative path.
std::vector<std::string> temporaryFilesBelow(const std::filesystem::path& folder);

// The generator with the stop point of test builds: with stopAtRename(n) in its
// environment it stops itself right before its n-th rename.
std::string stoppingGeneratorPath();
