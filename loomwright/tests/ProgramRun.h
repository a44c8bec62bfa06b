#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a program run printed and how it ended.
struct ProgramResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with the arguments in the folder; argument 0 is `program` as given.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workDir);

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
