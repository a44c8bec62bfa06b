/*
 * Reads the project file while the object is constructed, and ends with a fatal error unless the
 * path of the system description was found.
 */
#include "model/TarnixProject.h"

#include "model/DomUtils.h"
#include "cgcore/FatalError.h"
#include "model/Flavour.h"
#include "model/ProjectUtils.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <algorithm>

TarnixProject::TarnixProject(const std::string& programName, const std::string& projectFile,
                             const Flavour& flavour)
    : XMLParser(projectFile, xercesc::XercesDOMParser::Val_Auto, std::string())
    , m_flavour(flavour)
{
    m_generatorDir = ProjectUtils::toNativeSeparators(ProjectUtils::programDirectory(programName));
    const std::string absolute = ProjectUtils::absolutePath(projectFile);
    // The + 1 keeps the last slash: "/a/b.xml" gives "/a/", so a relative path can be appended
    // directly.
    m_projectDir = ProjectUtils::toUnixSeparator(absolute.substr(0, absolute.rfind('/') + 1));
    if (isDocumentUsable())
        dom::readGuarded(projectFile, [this] {
            parseXMLFile(getParser()->getDocument()->getDocumentElement());
        });
    // One test covers an unusable document, a wrong root and a missing attribute, since only
    // parseXMLFile sets m_valid.
    if (!m_valid)
        throw FatalError(FatalError::StandardError,
                         projectFile + ":0: error: Incorrect structure of file\n");
}

void TarnixProject::parseXMLFile(const xercesc::DOMElement* root)
{
    if (!root || dom::tagName(root) != "project")
        return;
    // Presence alone counts: an empty attribute value is accepted too.
    if (dom::hasAttribute(root, "systemRelativePath")) {
        m_topologyRelativePath = dom::attribute(root, "systemRelativePath");
        m_valid = true;
    }
}

bool TarnixProject::isEntity(const std::string& tag) const
{
    const auto& kinds = m_flavour.entityKinds;
    return std::find(kinds.begin(), kinds.end(), tag) != kinds.end();
}
