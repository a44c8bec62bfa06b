/*
 * Sorts the children of a client record: library and source file names go to the application's
 * lists, and other elements are kept as copies.
 */
#include "model/Client.h"

#include "model/ApplicationParser.h"
#include "model/DomUtils.h"
#include "model/TarnixProject.h"

Client::Client(TarnixProject* project, CGObject* parent)
    : CGObject(project, parent)
{
}

bool Client::load(const xercesc::DOMElement* element)
{
    // The project must already have its application when a client loads, because the lists live
    // there.
    ApplicationParser* application = getProject()->getApplication();
    for (const xercesc::DOMElement* child : dom::childElements(element)) {
        const std::string tag = dom::tagName(child);
        if (tag == "qelLib")
            application->addQelLib(dom::attribute(child, "name"));
        else if (tag == "lib")
            application->addLib(dom::attribute(child, "name"));
        else if (tag == "sourceFile")
            application->addGlobalSourceFile(dom::attribute(child, "value"));
        else
            m_content.push_back(dom::deepCopy(child));
    }
    return true;
}
