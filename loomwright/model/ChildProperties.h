#pragma once

#include <xercesc/dom/DOMElement.hpp>

class CGObject;

// A child element with a `value` attribute becomes a text property named after the
// child; one with a `reference` attribute becomes a reference property with that
// label. A later property of the same name replaces an earlier one.
void readChildProperty(CGObject& object, const xercesc::DOMElement* child);
