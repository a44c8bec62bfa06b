/*
 * Runs the generator on a project in a temporary folder and gives tests access to what it wrote.
 * Both ways of making a GeneratedProject end in run(), so a result is there as soon as the object
 * is, and paths are then resolved below its Output folder. OutputDocument parses one XML output
 * and answers queries on the tree, which its parser keeps alive. Lookups by name go through one
 * search that records a test failure when nothing matches, but lets the test continue.
 */
#include "GeneratedProject.h"

#include "model/DomUtils.h"
#include "cgcore/StrX.h"
#include "cgcore/XercesSession.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace fs = std::filesystem;

GeneratedProject::GeneratedProject(const std::string& systemXml, const std::string& flavour)
    : m_flavour(flavour), m_dir(std::make_unique<TempDir>())
{
    // The replacement covers the whole text, so the installation's path is also changed where it
    // occurs outside `rtosDir`.
    m_projectFile = writeProject(dir(), "p", replaceAll(systemXml, "/opt/rtos", SAMPLE_RTOS_DIR));
    run();
}

GeneratedProject::GeneratedProject(const std::string& flavour, std::string projectFile,
                                   std::unique_ptr<TempDir> dir)
    : m_flavour(flavour), m_dir(std::move(dir)), m_projectFile(std::move(projectFile))
{
    run();
}

// The project file is expected at the top of the sample, under the sample's own name.
GeneratedProject GeneratedProject::fromSample(const std::string& name, const std::string& flavour)
{
    auto dir = std::make_unique<TempDir>();
    // The target folder already exists, so the sample's contents land directly in it and not in a
    // subfolder.
    fs::copy(fs::path(SAMPLE_PROJECTS_DIR) / name, dir->path(), fs::copy_options::recursive);
    const std::string projectFile = (dir->path() / (name + ".tnx")).string();
    return GeneratedProject(flavour, projectFile, std::move(dir));
}

// Can be called again to generate over the outputs of the previous run, as nothing is cleared in
// between. It replaces the stored result, so a reference taken from result() then shows the new
// run, while the returned copy stays as it is. A failing exit code is left to the caller to check.
ProgramResult GeneratedProject::run()
{
    m_result = runProgram(generatorPath(m_flavour), {m_projectFile}, dir());
    return m_result;
}

fs::path GeneratedProject::output(const std::string& relative) const
{
    // Appending an empty path would leave a trailing separator, so the folder itself is a case of
    // its own.
    return relative.empty() ? dir() / "Output" : dir() / "Output" / relative;
}

std::string GeneratedProject::read(const std::string& relative) const
{
    return readFile(output(relative));
}

std::string maskRunDetails(std::string text, const fs::path& projectDir)
{
    text = replaceAll(text, projectDir.string(), "@PROJECT_DIR@");
    text = replaceAll(text, SAMPLE_RTOS_DIR, "@RTOS_DIR@");
    // Matches the layout of asctime, in which a day below 10 is padded with a blank: day 5 is
    // written " 5", hence the blank in the first class of the day.
    static const std::regex time("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
    return std::regex_replace(text, time, "@TIME@");
}

struct OutputDocument::Parsed
{
    // Declared before the parser so that it is built first and destroyed last: Xerces must be
    // initialized for as long as a parser exists.
    XercesSession session;
    xercesc::XercesDOMParser parser;
};

OutputDocument::OutputDocument(const fs::path& path) : m_parsed(std::make_unique<Parsed>())
{
    m_parsed->parser.parse(path.c_str());
    // The queries below use the root element without checking it, and rely on this test.
    if (!m_parsed->parser.getDocument() || !m_parsed->parser.getDocument()->getDocumentElement())
        throw std::runtime_error("cannot read " + path.string());
}

// Defined here, where Parsed is complete, because the unique_ptr needs its full type to delete it.
OutputDocument::~OutputDocument() = default;

std::vector<std::string> OutputDocument::values(const std::string& parentTag, const std::string& tag,
                                                const std::string& attribute) const
{
    std::vector<std::string> found;
    const auto parents =
        dom::descendants(m_parsed->parser.getDocument()->getDocumentElement(), parentTag.c_str());
    // A missing parent gives an empty list and no test failure, just like a parent without
    // matching elements.
    if (parents.empty())
        return found;
    for (const xercesc::DOMElement* child : dom::descendants(parents.front(), tag.c_str()))
        found.push_back(dom::attribute(child, attribute.c_str()));
    return found;
}

xercesc::DOMElement* OutputDocument::find(const std::string& tag, const std::string& name) const
{
    for (xercesc::DOMElement* element :
         dom::descendants(m_parsed->parser.getDocument()->getDocumentElement(), tag.c_str()))
        if (dom::attribute(element, "name") == name)
            return element;
    // Does not end the test, so callers must handle the null pointer that follows.
    ADD_FAILURE() << "no " << tag << " named " << name;
    return nullptr;
}

std::string OutputDocument::attribute(const std::string& tag, const std::string& name,
                                      const std::string& attribute) const
{
    const xercesc::DOMElement* element = find(tag, name);
    return element ? dom::attribute(element, attribute.c_str()) : std::string();
}

// Lists direct children only, unlike fieldValue(), which searches at any depth.
std::vector<std::string> OutputDocument::childTags(const std::string& tag,
                                                   const std::string& name) const
{
    std::vector<std::string> tags;
    if (const xercesc::DOMElement* element = find(tag, name))
        for (const xercesc::DOMElement* child : dom::childElements(element))
            tags.push_back(dom::tagName(child));
    return tags;
}

std::string OutputDocument::fieldValue(const std::string& tag, const std::string& name,
                                       const std::string& field) const
{
    if (const xercesc::DOMElement* element = find(tag, name))
        for (const xercesc::DOMElement* child : dom::descendants(element, "field"))
            if (dom::attribute(child, "name") == field)
                return dom::attribute(child, "value");
    // Keeps a missing field apart from one whose value is empty. A missing element gives the same
    // text, but find() has then recorded a failure as well.
    return "<none>";
}

bool OutputDocument::has(const std::string& tag) const
{
    return !dom::descendants(m_parsed->parser.getDocument()->getDocumentElement(), tag.c_str())
                .empty();
}
