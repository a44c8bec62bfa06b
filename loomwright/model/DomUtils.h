#pragma once

#include <xercesc/dom/DOMElement.hpp>

#include <functional>
#include <string>
#include <vector>

// Small helpers over the XML library's DOM, in the program's 8-bit texts.
namespace dom {

std::string tagName(const xercesc::DOMElement* element);
// The attribute's value, or the empty text when it is absent.
std::string attribute(const xercesc::DOMElement* element, const char* name);
bool hasAttribute(const xercesc::DOMElement* element, const char* name);
void setAttribute(xercesc::DOMElement* element, const char* name, const std::string& value);
// The child elements in document order, whatever the layout between them.
std::vector<xercesc::DOMElement*> childElements(const xercesc::DOMElement* element);
// Every element of that tag below the element, at any depth, in document order.
std::vector<xercesc::DOMElement*> descendants(const xercesc::DOMElement* element,
                                              const char* tag);
// A deep copy in the same document; the document owns it.
xercesc::DOMElement* deepCopy(const xercesc::DOMElement* element);
// The attributes as (name, value) pairs in the parser's order.
std::vector<std::pair<std::string, std::string>> attributes(const xercesc::DOMElement* element);

// Runs `read` over a parsed document; an exception of the XML library while
// reading is a fatal error in the file-and-line form of `fileName`.
void readGuarded(const std::string& fileName, const std::function<void()>& read);

} // namespace dom
