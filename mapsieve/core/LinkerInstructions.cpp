/*
 * Builds the linker instructions as an XML document in memory and then writes the text to disk.
 * writeLinkerInstructions has buildDocument start the XML library, create the document, let the
 * caller's function fill it and serialize it. The library is shut down again before the text
 * reaches writeWholeFile, so the two stages share nothing but a string. Failures handled here are
 * reported on standard error and returned as false.
 */
#include "core/LinkerInstructions.h"

#include "core/AtomicFile.h"
#include "core/TextCharacters.h"

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <iostream>
#include <memory>
#include <sstream>

using namespace xercesc;

namespace {

// Text in the local code page, converted for the DOM for as long as it lives.
class DomText
{
public:
    // The conversion allocates a buffer through the library, so an object of this class may exist
    // only while a XercesSession is alive.
    explicit DomText(const std::string& text) : converted(XMLString::transcode(text.c_str())) {}
    ~DomText() { XMLString::release(&converted); }
    // A copy would share the buffer, and both destructors would release it.
    DomText(const DomText&) = delete;
    DomText& operator=(const DomText&) = delete;
    // The pointer is valid only as long as the object. A temporary lasts until the end of the full
    // expression, which is enough for DOM calls, as they keep their own copy of the text.
    const XMLCh* get() const { return converted; }

private:
    XMLCh* converted;
};

// A message of the library, made printable.
std::string localText(const XMLCh* text)
{
    // The result is copied into a string before the library's buffer is released; a null
    // conversion yields an empty text.
    char* converted = XMLString::transcode(text);
    std::string result = converted ? converted : "";
    XMLString::release(&converted);
    return visibleText(result);
}

std::string uintToString(uint32_t value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Xerces-C objects of this kind are given back with release() and not with delete, so unique_ptr
// needs a deleter of its own.
struct SerializerReleaser
{
    void operator()(DOMLSSerializer* serializer) const { serializer->release(); }
};

struct OutputReleaser
{
    void operator()(DOMLSOutput* output) const { output->release(); }
};

// Keeps Xerces-C initialised for the lifetime of one write.
class XercesSession
{
public:
    // When Initialize throws, the object was never constructed and Terminate is not called.
    XercesSession() { XMLPlatformUtils::Initialize(); }
    ~XercesSession() { XMLPlatformUtils::Terminate(); }
    XercesSession(const XercesSession&) = delete;
    XercesSession& operator=(const XercesSession&) = delete;
};

bool buildDocument(const std::string& version,
                   const std::function<void(LinkerInstructionsDocument&)>& fillNode,
                   std::string& text)
{
    // Two levels of handlers are needed because converting a message uses the library. The inner
    // ones run while the session is still alive; the outer one catches a failed start, where no
    // session exists.
    try {
        XercesSession session;
        try {
            // Declared inside the session's scope, so the document is released before the library
            // terminates, also when an exception is thrown.
            LinkerInstructionsDocument document(version);
            // Exceptions of types not caught below, such as those of the standard library, pass
            // through to the caller after the document and the session are destroyed.
            fillNode(document);
            if (document.serialize(text))
                return true;
            std::cerr << "Unable to write the linker instructions as XML" << std::endl;
        } catch (const OutOfMemoryException&) {
            std::cerr << "OutOfMemoryException" << std::endl;
        } catch (const XMLException& e) {
            std::cerr << "An error occurred during creation of output transcoder. Msg is:\n"
                      << localText(e.getMessage()) << std::endl;
        } catch (const DOMException& e) {
            std::cerr << "Unable to build the linker instructions: " << localText(e.getMessage())
                      << std::endl;
        }
    } catch (const XMLException&) {
        // Without the library its message cannot be converted either.
        std::cerr << "Unable to initialise the XML library" << std::endl;
    }
    return false;
}

} // namespace

// Asking for the "LS" feature selects an implementation that can load and save, which serialize
// depends on. The library owns the implementation, so only the document is released later.
LinkerInstructionsDocument::LinkerInstructionsDocument(const std::string& version)
    : implementation(DOMImplementationRegistry::getDOMImplementation(DomText("LS").get()))
    , document(implementation->createDocument(nullptr, DomText("nodeDefinition").get(), nullptr))
    , nodeElement(nullptr)
{
    setAttribute(document->getDocumentElement(), "version", version);
    nodeElement = appendElement(document->getDocumentElement(), "node");
}

LinkerInstructionsDocument::~LinkerInstructionsDocument()
{
    // Releasing the document frees its elements too, so pointers from appendElement must not be
    // used afterwards.
    document->release();
}

// The new element becomes the last child of the parent and stays owned by the document.
DOMElement* LinkerInstructionsDocument::appendElement(DOMElement* parent, const std::string& tag)
{
    DOMElement* element = document->createElement(DomText(tag).get());
    parent->appendChild(element);
    return element;
}

void LinkerInstructionsDocument::setAttribute(DOMElement* element, const std::string& name,
                                              const std::string& value)
{
    element->setAttribute(DomText(name).get(), DomText(value).get());
}

void LinkerInstructionsDocument::setAttribute(DOMElement* element, const std::string& name,
                                              uint32_t value)
{
    setAttribute(element, name, uintToString(value));
}

// Alignments and paddings go on the node element as decimal attributes, while the sizes are not
// written. A second call overwrites the values of the first.
void LinkerInstructionsDocument::setSharedSections(const MemoryRegions& shared)
{
    setAttribute(nodeElement, "dataAligment", shared.data.alignment);
    setAttribute(nodeElement, "dataPadding", shared.data.padding);
    setAttribute(nodeElement, "bssAligment", shared.bss.alignment);
    setAttribute(nodeElement, "bssPadding", shared.bss.padding);
    setAttribute(nodeElement, "codeAligment", shared.code.alignment);
    setAttribute(nodeElement, "codePadding", shared.code.padding);
}

bool LinkerInstructionsDocument::serialize(std::string& text) const
{
    std::unique_ptr<DOMLSSerializer, SerializerReleaser> serializer(
        static_cast<DOMImplementationLS*>(implementation)->createLSSerializer());
    std::unique_ptr<DOMLSOutput, OutputReleaser> output(
        static_cast<DOMImplementationLS*>(implementation)->createLSOutput());
    DOMConfiguration* configuration = serializer->getDomConfig();
    configuration->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
    configuration->setParameter(XMLUni::fgDOMWRTDiscardDefaultContent, true);
    // The target owns the bytes and is destroyed on return, so they are copied into the caller's
    // string. That string is left untouched when writing fails.
    MemBufFormatTarget target;
    output->setByteStream(&target);
    if (!serializer->write(document, output.get()))
        return false;
    text.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    return true;
}

void announceLinkerInstructions(const std::string& fileName)
{
    std::cout << "Mapsieve writing out linker instructions file: " << visibleText(fileName)
              << std::endl;
}

// Describes the first character that does not fit; an empty result means that the whole text can
// be stored.
std::string characterXmlCannotHold(std::string_view text)
{
    for (size_t position = 0; position < text.size();) {
        char32_t codePoint;
        const size_t length = utf8Character(text, position, codePoint);
        // Tested before codePoint is used, since a length of 0 marks bytes that could not be
        // decoded. It would also keep the loop from advancing.
        if (length == 0)
            return visibleText(text.substr(position, 1)) + ", a byte that is not UTF-8 text";
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // permits.
        if (codePoint < 0x20 && codePoint != '\t' && codePoint != '\n' && codePoint != '\r')
            return visibleText(text.substr(position, 1))
                + ", a control character that an XML file cannot hold";
        if (codePoint == 0xFFFE || codePoint == 0xFFFF) {
            return std::string(codePoint == 0xFFFE ? "U+FFFE" : "U+FFFF")
                + ", a character that an XML file cannot hold";
        }
        // Advances by the whole character, so a two-byte letter is examined once and not byte by
        // byte.
        position += length;
    }
    return {};
}

void reportUnwrittenFile(const std::string& fileName, const std::string& reason)
{
    std::cerr << "Unable to write file " << visibleText(fileName) << ": " << reason << std::endl;
}

bool writeLinkerInstructions(const std::string& fileName, const std::string& version,
                             const std::function<void(LinkerInstructionsDocument&)>& fillNode)
{
    std::string text;
    // The complete text exists before the target is touched, so a failure while building leaves an
    // existing file as it was.
    if (!buildDocument(version, fillNode, text))
        return false;
    std::string errorText;
    if (!writeWholeFile(fileName, text, errorText)) {
        reportUnwrittenFile(fileName, errorText);
        return false;
    }
    return true;
}
