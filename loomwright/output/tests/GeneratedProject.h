#pragma once

#include "ProgramRun.h"

#include <xercesc/dom/DOMElement.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A project written into a fresh folder, with its `rtosDir` pointing at the
// sample installation, and one run of the generator on it.
class GeneratedProject
{
public:
    // `systemXml` may name the installation "/opt/rtos"; that becomes the sample's.
    GeneratedProject(const std::string& systemXml, const std::string& flavour = "posix32");
    // A copy of a staged sample project, named `name`, with its project file.
    static GeneratedProject fromSample(const std::string& name, const std::string& flavour);

    const ProgramResult& result() const { return m_result; }
    ProgramResult run();
    const std::filesystem::path& dir() const { return m_dir->path(); }
    std::filesystem::path output(const std::string& relative = "") const;
    std::string read(const std::string& relative) const;

private:
    GeneratedProject(const std::string& flavour, std::string projectFile,
                     std::unique_ptr<TempDir> dir);

    std::string m_flavour;
    std::unique_ptr<TempDir> m_dir;
    std::string m_projectFile;
    ProgramResult m_result;
};

// The installation's folder and the project's folder in generated texts become
// "@RTOS_DIR@" and "@PROJECT_DIR@", and the time stamps "@TIME@".
std::string maskRunDetails(std::string text, const std::filesystem::path& projectDir);

// An XML output of a run, parsed.
class OutputDocument
{
public:
    explicit OutputDocument(const std::filesystem::path& path);
    ~OutputDocument();

    // The value of `attribute` on every element `tag` below the first element
    // `parentTag`, in document order.
    std::vector<std::string> values(const std::string& parentTag, const std::string& tag,
                                    const std::string& attribute = "value") const;
    // The first element `tag` whose `name` attribute is `name`; fails the test if none.
    std::string attribute(const std::string& tag, const std::string& name,
                          const std::string& attribute) const;
    std::vector<std::string> childTags(const std::string& tag, const std::string& name) const;
    // The `value` of the `field` named `field` below the element `tag` named `name`.
    std::string fieldValue(const std::string& tag, const std::string& name,
                           const std::string& field) const;
    bool has(const std::string& tag) const;

private:
    xercesc::DOMElement* find(const std::string& tag, const std::string& name) const;

    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
};
