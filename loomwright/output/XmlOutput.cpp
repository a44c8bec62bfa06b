#include "XmlOutput.h"

#include "DomUtils.h"
#include "FatalError.h"
#include "StrX.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/LocalFileFormatTarget.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>

using namespace xercesc;

namespace xmlout {

namespace {

// Releases a DOM object of the library when it goes out of scope.
template <typename T>
struct Released
{
    void operator()(T* object) const { object->release(); }
};
template <typename T>
using ReleasedPtr = std::unique_ptr<T, Released<T>>;

DOMImplementation* lsImplementation()
{
    DOMImplementation* implementation =
        DOMImplementationRegistry::getDOMImplementation(StrXML("LS").utf16());
    if (!implementation)
        throw FatalError(FatalError::StandardError, "The XML library offers no LS implementation\n");
    return implementation;
}

void serialize(DOMImplementation* implementation, const DOMDocument* document,
               const std::string& path)
{
    ReleasedPtr<DOMLSSerializer> serializer(
        static_cast<DOMImplementationLS*>(implementation)->createLSSerializer());
    ReleasedPtr<DOMLSOutput> output(
        static_cast<DOMImplementationLS*>(implementation)->createLSOutput());
    serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
    serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTDiscardDefaultContent, true);
    LocalFileFormatTarget target(path.c_str());
    output->setByteStream(&target);
    if (!serializer->write(document, output.get()))
        throw FatalError(FatalError::StandardError, "Cannot write " + path + "\n");
    target.flush();
}

FatalError writeFailure(const std::string& path, const std::string& reason)
{
    return FatalError(FatalError::StandardError,
                      "An error occurred during creation of output transcoder. Msg is:\n" + reason
                          + "\nCannot write " + path + "\n");
}

} // namespace

XmlString::XmlString(const std::string& text)
{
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
    parent->appendChild(parent->getOwnerDocument()->importNode(node, true));
}

void writeDocument(const std::string& path, const std::string& rootTag,
                   const std::function<void(DOMElement* root)>& fill)
{
    try {
        DOMImplementation* implementation = lsImplementation();
        ReleasedPtr<DOMDocument> document(
            implementation->createDocument(nullptr, StrXML(rootTag).utf16(), nullptr));
        fill(document->getDocumentElement());
        serialize(implementation, document.get(), path);
    } catch (const OutOfMemoryException&) {
        throw writeFailure(path, "OutOfMemoryException");
    } catch (const XMLException& e) {
        throw writeFailure(path, StrX(e.getMessage()).str());
    } catch (const DOMException& e) {
        throw writeFailure(path, StrX(e.getMessage()).str());
    }
}

} // namespace xmlout
