/*
 * Wraps the XML library's DOM calls so that callers work with standard strings and vectors instead
 * of UTF-16 text and live node lists. StrX and StrXML convert names and values at each call.
 * Elements returned from here still belong to their document and are valid only as long as it is.
 * readGuarded goes around a whole reading pass and turns the library's exceptions into a
 * FatalError.
 */
#include "model/DomUtils.h"

#include "cgcore/FatalError.h"
#include "cgcore/ShownText.h"
#include "cgcore/StrX.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

using namespace xercesc;

namespace dom {

std::string tagName(const DOMElement* element)
{
    return StrX(element->getTagName()).str();
}

std::string attribute(const DOMElement* element, const char* name)
{
    // The converted name is a temporary that lasts to the end of the full expression, so it
    // outlives the call that reads it.
    return StrX(element->getAttribute(StrXML(name).utf16())).str();
}

bool hasAttribute(const DOMElement* element, const char* name)
{
    return element->hasAttribute(StrXML(name).utf16());
}

void setAttribute(DOMElement* element, const char* name, const std::string& value)
{
    element->setAttribute(StrXML(name).utf16(), StrXML(value).utf16());
}

std::vector<DOMElement*> childElements(const DOMElement* element)
{
    // The vector is a snapshot, so a caller can add or remove children while looping over it.
    std::vector<DOMElement*> children;
    for (DOMElement* child = element->getFirstElementChild(); child;
         child = child->getNextElementSibling())
        children.push_back(child);
    return children;
}

std::vector<DOMElement*> descendants(const DOMElement* element, const char* tag)
{
    std::vector<DOMElement*> found;
    const DOMNodeList* list = element->getElementsByTagName(StrXML(tag).utf16());
    // The list counts its elements from the start at each getLength(), and leaves
    // its place there: asked once, each item then follows the one before.
    const XMLSize_t length = list->getLength();
    for (XMLSize_t i = 0; i < length; ++i)
        found.push_back(static_cast<DOMElement*>(list->item(i)));
    return found;
}

DOMElement* deepCopy(const DOMElement* element)
{
    // The clone of an element is itself an element, which makes the cast valid. It has no parent
    // until someone inserts it.
    return static_cast<DOMElement*>(element->cloneNode(true));
}

std::vector<std::pair<std::string, std::string>> attributes(const DOMElement* element)
{
    std::vector<std::pair<std::string, std::string>> result;
    // The map is null only for nodes that are not elements, so it needs no check here.
    const DOMNamedNodeMap* map = element->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
        const DOMNode* attribute = map->item(i);
        result.emplace_back(StrX(attribute->getNodeName()).str(),
                            StrX(attribute->getNodeValue()).str());
    }
    return result;
}

void readGuarded(const std::string& fileName, const std::function<void()>& read)
{
    try {
        read();
    } catch (const OutOfMemoryException&) {
        throw FatalError(FatalError::StandardError,
                         fileName + ":0: error: OutOfMemoryException\n");
    } catch (const XMLException& e) {
        throw FatalError(FatalError::StandardError,
                         fileName + ":0: error: An error occurred during creation of output "
                                    "transcoder. "
                             + shown(StrX(e.getMessage()).str(), libraryMessageBytes) + "\n");
    } catch (const DOMException& e) {
        throw FatalError(FatalError::StandardError,
                         fileName + ":0: error: An error occurred during creation of output "
                                    "transcoder. "
                             + shown(StrX(e.getMessage()).str(), libraryMessageBytes) + "\n");
    }
}

} // namespace dom
