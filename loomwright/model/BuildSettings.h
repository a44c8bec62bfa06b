#pragma once

#include <xercesc/dom/DOMElement.hpp>

#include <string>

class CGObject;
struct Flavour;

// The build settings that nodes and node groups read from their child elements
// (`compiler`, `compilerEnvironment`, `debugopt`, stack and pool sizes and the like).
namespace buildSettings {

// Reads the child into the object's properties when it is a build setting of the
// flavour; false when the child is something else.
bool read(CGObject& object, const xercesc::DOMElement* child, const Flavour& flavour);

} // namespace buildSettings
