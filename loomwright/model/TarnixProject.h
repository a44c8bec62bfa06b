#pragma once

#include "cgcore/XMLParser.h"

#include <string>
#include <vector>

class ApplicationParser;
struct Flavour;

// The generator's project object: reads the project file named on the command line
// (root `project`, attribute `systemRelativePath`), knows the project and generator
// folders and the entity kinds, and leads every model object to the run's loader.
class TarnixProject : public XMLParser
{
public:
    // Reads the project file; a file that cannot be read or names no system
    // description is a fatal error.
    TarnixProject(const std::string& programName, const std::string& projectFile,
                  const Flavour& flavour);

    const std::string& projectDir() const { return m_projectDir; }
    const std::string& topologyRelativePath() const { return m_topologyRelativePath; }
    const std::string& generatorDir() const { return m_generatorDir; }
    void setProjectDir(const std::string& dir) { m_projectDir = dir; }
    void setTopologyRelativePath(const std::string& path) { m_topologyRelativePath = path; }
    void setGeneratorDir(const std::string& dir) { m_generatorDir = dir; }

    bool isEntity(const std::string& tag) const;
    const Flavour& flavour() const { return m_flavour; }

    ApplicationParser* getApplication() const { return m_application; }
    void setApplication(ApplicationParser* application) { m_application = application; }

private:
    void parseXMLFile(const xercesc::DOMElement* root);

    const Flavour& m_flavour;
    std::string m_projectDir;
    std::string m_topologyRelativePath;
    std::string m_generatorDir;
    bool m_valid = false;
    ApplicationParser* m_application = nullptr;
};
