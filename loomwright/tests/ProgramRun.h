#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What a program run printed and how it ended.
struct ProgramResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// How a program is started, where it differs from the plain start.
struct RunOptions
{
    // Argument 0, when it is not the program's path: "Loomwright-posix32" stands for
    // a start through the search path.
    std::string argumentZero;
    // Runs the program without the capabilities that let the superuser read and
    // write any file: the permission bits decide for the owner of the files, who
    // stays the user of the test.
    bool unprivileged = false;
    // The file-size limit of the program (ulimit -f), in bytes; 0 for none.
    unsigned long fileSizeLimit = 0;
};

// Runs the program with the arguments in the folder; argument 0 is `program` as given.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workDir, const RunOptions& options = {});

// The folder of the built programs and of System.xsd.
std::filesystem::path binDir();
// The path of a generator flavour: "posix32" or "macosx".
std::string generatorPath(const std::string& flavour);

// A fresh folder, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Copies the fixture project `name` from the test data into `dir`; returns its folder.
std::filesystem::path copyFixture(const std::string& name, const std::filesystem::path& dir);
// Writes a project `name` with its system description into `dir`; returns the
// absolute path of the project file.
std::filesystem::path writeProject(const std::filesystem::path& dir, const std::string& name,
                                   const std::string& systemXml);
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);
// Every file and folder below the folder by its relative path, with the bytes of
// each file ("<folder>" for a folder); empty when the folder does not exist.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);
// The text with every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string text, const std::string& from, const std::string& to);
