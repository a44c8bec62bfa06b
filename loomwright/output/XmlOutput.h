#pragma once

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <xercesc/util/XercesDefs.hpp>

#include <functional>
#include <string>

class StagedOutputs;

// Building and writing the generator's XML outputs.
namespace xmlout {

// An 8-bit text as the XML library's 16-bit string, made once for many uses.
class XmlString
{
public:
    explicit XmlString(const std::string& text);
    const XMLCh* get() const { return m_text.c_str(); }

private:
    std::basic_string<XMLCh> m_text;
};

// A new element of that tag appended to the parent.
xercesc::DOMElement* appendElement(xercesc::DOMElement* parent, const std::string& tag);
// A new element of that tag, not yet placed, in the parent's document.
xercesc::DOMElement* createElement(const xercesc::DOMElement* parent, const std::string& tag);
// Appends a child element named `tag` with the one attribute `value`.
void appendValueElement(xercesc::DOMElement* parent, const std::string& tag,
                        const std::string& value);
// Appends a deep copy of a node of another document.
void appendImport(xercesc::DOMElement* parent, const xercesc::DOMNode* node);

// The text as an attribute value of the written files, quoted characters escaped.
std::string attributeValue(const std::string& text);
// Appends, as the next child of `parent`, an element given as its written text:
// for long runs of plain elements, which the library builds and writes slowly.
// The text is the element as the pretty printer writes it at the top level (two
// spaces per level, lines ending in a newline but the last); writing indents it
// to its place. Only in documents that `writeDocument` makes.
void appendWrittenElement(xercesc::DOMElement* parent, std::string text);

// Creates a document with the root element `rootTag`, lets `fill` build it and
// stages it pretty-printed for `path`. A document or file that cannot be made or
// written is a fatal error in the file-and-line form of the path.
void writeDocument(StagedOutputs& outputs, const std::string& path, const std::string& rootTag,
                   const std::function<void(xercesc::DOMElement* root)>& fill);

} // namespace xmlout
