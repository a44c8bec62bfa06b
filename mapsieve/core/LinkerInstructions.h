#ifndef MAPSIEVE_LINKERINSTRUCTIONS_H
#define MAPSIEVE_LINKERINSTRUCTIONS_H

#include "core/MemoryRegion.h"

#include <xercesc/dom/DOM.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The DOM of one linker-instruction file: the root "nodeDefinition" with its version
// and the "node" element below it. Xerces-C must be initialised while it exists.
class LinkerInstructionsDocument
{
public:
    explicit LinkerInstructionsDocument(const std::string& version);
    ~LinkerInstructionsDocument();
    LinkerInstructionsDocument(const LinkerInstructionsDocument&) = delete;
    LinkerInstructionsDocument& operator=(const LinkerInstructionsDocument&) = delete;

    xercesc::DOMElement* node() const { return nodeElement; }
    xercesc::DOMElement* appendElement(xercesc::DOMElement* parent, const std::string& tag);
    void setAttribute(xercesc::DOMElement* element, const std::string& name,
                      const std::string& value);
    void setAttribute(xercesc::DOMElement* element, const std::string& name, uint32_t value);
    // The six alignment and padding attributes of the shared sections on "node".
    void setSharedSections(const MemoryRegions& shared);

    // The document as pretty-printed UTF-8 text with its XML declaration.
    bool serialize(std::string& text) const;

private:
    xercesc::DOMImplementation* implementation;
    xercesc::DOMDocument* document;
    xercesc::DOMElement* nodeElement;
};

// Prints the line that announces the file on standard output.
void announceLinkerInstructions(const std::string& fileName);

// Describes the first character of text that an XML file cannot hold (a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF, or a byte
// that is no UTF-8 character) for a message; empty when the file can hold all of it.
std::string characterXmlCannotHold(std::string_view text);

// Reports on standard error that the file was not written, and why.
void reportUnwrittenFile(const std::string& fileName, const std::string& reason);

// Builds the document with fillNode and writes it whole into the file. Failures are
// reported on standard error; returns whether the file was written.
bool writeLinkerInstructions(const std::string& fileName, const std::string& version,
                             const std::function<void(LinkerInstructionsDocument&)>& fillNode);

#endif
