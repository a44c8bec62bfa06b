#pragma once

#include <xercesc/dom/DOMElement.hpp>

#include <functional>
#include <string>

// The values of a system description that an installation's stylesheets write into
// the Makefiles of nodes and node groups: source files, compiler and linker options,
// include and library paths, libraries and the compiler settings. Quoted for make
// and the shell, any character reaches the compiler as written but a line end
// (line feed or carriage return), which no quoting carries through make.
namespace makeBoundValues {

// Ends the run with "<place>: error: The <kind> <value> holds a line end, which a
// Makefile cannot carry" for the first such value below the root, in document
// order; `placeOf` gives "<file>:<line>" of an element.
void requireLineEndFree(const xercesc::DOMElement* root,
                        const std::function<std::string(const xercesc::DOMElement*)>& placeOf);

} // namespace makeBoundValues
