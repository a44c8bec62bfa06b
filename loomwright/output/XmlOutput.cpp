/*
 * Builds XML documents with Xerces, turns them into text and hands the text to the staged outputs.
 * writeDocument() drives it: it creates the document, registers a WrittenElements for it, lets the
 * caller fill the root, serialises the tree and splices in the elements that were given as text.
 * Such an element stands in the tree only as a numbered place holder, so the library never builds
 * or formats its content. The registration is per thread and must be alive while the caller fills
 * the document.
 */
#include "output/XmlOutput.h"

#include "model/DomUtils.h"
#include "cgcore/FatalError.h"
#include "cgcore/StrX.h"
#include "output/StagedOutputs.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

using namespace xercesc;

namespace xmlout {

namespace {

// Releases a DOM object of the library when it goes out of scope.
template <typename T>
struct Released
{
    // Xerces DOM objects are given back through release(), not through delete.
    void operator()(T* object) const { object->release(); }
};
template <typename T>
using ReleasedPtr = std::unique_ptr<T, Released<T>>;

DOMImplementation* lsImplementation()
{
    // Asking for the LS (load and save) feature is what makes the casts to DOMImplementationLS in
    // serialize() valid. The registry keeps the object, so it is not released here.
    DOMImplementation* implementation =
        DOMImplementationRegistry::getDOMImplementation(StrXML("LS").utf16());
    if (!implementation)
        throw FatalError(FatalError::StandardError, "The XML library offers no LS implementation\n");
    return implementation;
}

// The elements of a document given as their written text. In the document a
// processing instruction `<?xml written N?>` holds the place of text N: no parsed
// document can hold that target. An imported comment could hold the same words;
// then more places are found than texts and the write fails, never silently.
class WrittenElements
{
public:
    // The texts of the document now being written on this thread: user data on
    // the document would make its release visit every node.
    explicit WrittenElements(const DOMDocument* document)
        : m_document(document), m_enclosing(current())
    {
        // The objects form a stack through m_enclosing: a document written from within another's
        // fill goes on top, and the destructor brings the outer one back. They must therefore end
        // in the reverse order of their making, as locals do.
        current() = this;
    }
    ~WrittenElements() { current() = m_enclosing; }
    WrittenElements(const WrittenElements&) = delete;
    WrittenElements& operator=(const WrittenElements&) = delete;

    static WrittenElements& of(const DOMDocument* document)
    {
        // The search goes outwards, so an inner fill can still add text to an outer document.
        for (WrittenElements* written = current(); written; written = written->m_enclosing)
            if (written->m_document == document)
                return *written;
        throw std::logic_error("an element given as text in a document of its own");
    }

    // The returned index is the number that the place holder carries, and it is the position
    // splice() expects the text at.
    std::size_t add(std::string text)
    {
        m_bytes += text.size();
        m_texts.push_back(std::move(text));
        return m_texts.size() - 1;
    }

    // The serialised document with every place holder replaced by its text,
    // indented as the place holder is; false when the places found are not
    // exactly the texts in order.
    bool splice(std::string_view serialised, std::string& result) const
    {
        static constexpr std::string_view mark = "<?xml written ";
        result.clear();
        result.reserve(serialised.size() + m_bytes);
        std::size_t from = 0;
        std::size_t next = 0;
        for (std::size_t at = serialised.find(mark, 1); at != std::string_view::npos;
             at = serialised.find(mark, from)) {
            const std::size_t end = serialised.find("?>", at);
            // On the first line rfind() gives npos, and npos + 1 wraps to 0, the start of the
            // text.
            const std::size_t lineStart = serialised.rfind('\n', at) + 1;
            // The number is compared as text with the count so far: with two texts the places must
            // read 0 and then 1. A third place, a swapped pair or a missing end mark makes the
            // splice fail.
            if (end == std::string_view::npos || next >= m_texts.size()
                || serialised.substr(at + mark.size(), end - at - mark.size())
                    != std::to_string(next))
                return false;
            const std::string_view indent = serialised.substr(lineStart, at - lineStart);
            result.append(serialised.substr(from, at - from));
            // Only the lines after the first need the indent, because the stretch copied just
            // before already ends with the place holder's own. At an indent of four spaces, a text
            // whose lines stand at 0, 2 and 0 comes out at 4, 6 and 4.
            appendIndented(m_texts[next++], indent, result);
            // Steps over the two characters that close the place holder.
            from = end + 2;
        }
        result.append(serialised.substr(from));
        // False when a text found no place, for instance because its place holder was taken out of
        // the tree.
        return next == m_texts.size();
    }

private:
    static WrittenElements*& current()
    {
        // One stack for each thread, returned by reference so that the constructor and destructor
        // can replace its top.
        thread_local WrittenElements* written = nullptr;
        return written;
    }

    static void appendIndented(const std::string& text, std::string_view indent,
                               std::string& result)
    {
        std::size_t from = 0;
        for (std::size_t newline = text.find('\n'); newline != std::string::npos;
             newline = text.find('\n', from)) {
            // Copies the line with its newline, then starts the next one with the indent. The last
            // line has no newline, so no stray indent follows it.
            result.append(text, from, newline + 1 - from);
            result.append(indent);
            from = newline + 1;
        }
        result.append(text, from, std::string::npos);
    }

    // Not owned; it only identifies the document by its address.
    const DOMDocument* m_document;
    WrittenElements* m_enclosing;
    std::vector<std::string> m_texts;
    std::size_t m_bytes = 0;
};

// The document as the text of its file; nothing when the library fails to write it.
std::optional<std::string> serialize(DOMImplementation* implementation, const DOMDocument* document,
                      const WrittenElements& written)
{
    ReleasedPtr<DOMLSSerializer> serializer(
        static_cast<DOMImplementationLS*>(implementation)->createLSSerializer());
    ReleasedPtr<DOMLSOutput> output(
        static_cast<DOMImplementationLS*>(implementation)->createLSOutput());
    // The pretty printer puts each place holder on a line of its own, from which splice() takes
    // the indent.
    serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
    serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTDiscardDefaultContent, true);
    // Starts with room for 65536 bytes and grows when the document needs more.
    MemBufFormatTarget serialised(1 << 16);
    output->setByteStream(&serialised);
    std::string text;
    if (!serializer->write(document, output.get())
        || !written.splice(std::string_view(reinterpret_cast<const char*>(
                                                serialised.getRawBuffer()),
                                            serialised.getLen()),
                           text))
        return std::nullopt;
    return text;
}

FatalError writeFailure(const std::string& path, const std::string& reason)
{
    return FatalError(FatalError::StandardError,
                      path + ":0: error: An error occurred during creation of output transcoder. "
                             "Msg is: " + reason + "\n");
}

} // namespace

XmlString::XmlString(const std::string& text)
{
    // The characters are copied into m_text, since the converter ends with the constructor.
    const StrXML converted(text);
    m_text = converted.utf16();
}

DOMElement* createElement(const DOMElement* parent, const std::string& tag)
{
    return parent->getOwnerDocument()->createElement(StrXML(tag).utf16());
}

DOMElement* appendElement(DOMElement* parent, const std::string& tag)
{
    DOMElement* element = createElement(parent, tag);
    parent->appendChild(element);
    return element;
}

void appendValueElement(DOMElement* parent, const std::string& tag, const std::string& value)
{
    dom::setAttribute(appendElement(parent, tag), "value", value);
}

void appendImport(DOMElement* parent, const DOMNode* node)
{
    // A DOM document refuses nodes that belong to another one, so the node is imported first;
    // `true` takes its whole subtree along.
    parent->appendChild(parent->getOwnerDocument()->importNode(node, true));
}

std::string attributeValue(const std::string& text)
{
    MemBufFormatTarget target;
    {
        // AttrEscapes turns an ampersand, a less-than sign and a double quote into entities. A
        // character the encoding cannot hold would become a numeric reference.
        XMLFormatter formatter("UTF-8", "1.0", &target, XMLFormatter::AttrEscapes,
                               XMLFormatter::UnRep_CharRef);
        formatter << StrXML(text).utf16();
    }
    return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

void appendWrittenElement(DOMElement* parent, std::string text)
{
    DOMDocument* document = parent->getOwnerDocument();
    // Throws std::logic_error for a document that no writeDocument() call on this thread is
    // filling. The text is later spliced in byte for byte, so the caller must already have escaped
    // its values, as attributeValue() does.
    WrittenElements& written = WrittenElements::of(document);
    // The first text of a document gives `written 0`; with the target `xml` it serialises to
    // exactly what splice() looks for.
    const std::string place = "written " + std::to_string(written.add(std::move(text)));
    parent->appendChild(
        document->createProcessingInstruction(StrXML("xml").utf16(), StrXML(place).utf16()));
}

void writeDocument(StagedOutputs& outputs, const std::string& path, const std::string& rootTag,
                   const std::function<void(DOMElement* root)>& fill)
{
    // Declared outside the try block so that the DOM objects are released before the text is
    // staged.
    std::optional<std::string> text;
    try {
        DOMImplementation* implementation = lsImplementation();
        ReleasedPtr<DOMDocument> document(
            implementation->createDocument(nullptr, StrXML(rootTag).utf16(), nullptr));
        // Has to exist before fill() runs, and is destroyed before the document it points to.
        WrittenElements written(document.get());
        fill(document->getDocumentElement());
        text = serialize(implementation, document.get(), written);
    } catch (const OutOfMemoryException&) {
        throw writeFailure(path, "OutOfMemoryException");
    } catch (const XMLException& e) {
        throw writeFailure(path, StrX(e.getMessage()).str());
    } catch (const DOMException& e) {
        throw writeFailure(path, StrX(e.getMessage()).str());
    }
    if (!text)
        throw FatalError(FatalError::StandardError,
                         path + ":0: error: Cannot write the file: the XML library could not "
                                "write the document\n");
    // Staged only once the whole text exists, and outside the try block, so that a failed write
    // keeps the error add() gives it.
    outputs.add(path, *text);
}

} // namespace xmlout
