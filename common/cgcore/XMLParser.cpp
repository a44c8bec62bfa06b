#include "cgcore/XMLParser.h"

#include "cgcore/FatalError.h"
#include "cgcore/ShownText.h"
#include "cgcore/StrX.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unordered_map>

using namespace xercesc;

namespace {

// Enough for any document the designer writes, far too few for an expansion bomb.
const XMLSize_t entityExpansionLimit = 10000;
// The most levels of elements, the root counted, as many as the designer reads:
// thirty-two times as many as its deepest element (a field of a link port's
// structure) lies. Each level indents every line below it in the outputs, and the
// copies and writes of a document go through it level by level: deeper documents
// would grow the outputs with the square of their depth and deepen the program's
// stack without end.
const XMLSize_t elementNestingLimit = 256;
// The most characters one entity may stand for. Together with the number of
// expansions it bounds the text that entities add to a document (ten million
// characters at most): a few thousand references to one large entity would
// otherwise grow a file of a hundred kilobytes into gigabytes of text.
const XMLSize_t entityValueLimit = 1000;

// Ends a parse whose document was refused; its error has been reported.
struct DocumentRefused
{
};

} // namespace

// The library's DOM parser with what XMLParser adds to it: it notes the line of
// every element it builds, and refuses an element nested more than
// elementNestingLimit levels deep and an entity that stands for more than
// entityValueLimit characters.
class ElementLineParser : public XercesDOMParser
{
public:
    void startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix, const RefVectorOf<XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override
    {
        if (m_depth == elementNestingLimit)
            refuse("The element " + shown(StrX(elemDecl.getFullName()).str()) + " lies "
                   + std::to_string(m_depth + 1) + " levels deep; elements nest at most "
                   + std::to_string(elementNestingLimit) + " levels");
        XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty,
                                      isRoot);
        // The element just made, also when it was empty and is already ended.
        m_lines[getCurrentNode()] = getScanner()->getLocator()->getLineNumber();
        if (!isEmpty)
            ++m_depth;
    }

    void endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                    const XMLCh* const elemPrefix) override
    {
        XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
        --m_depth;
    }

    void entityDecl(const DTDEntityDecl& entity, const bool isPEDecl, const bool isIgnored) override
    {
        if (entity.getValueLen() > entityValueLimit)
            refuse("The entity " + shown(StrX(entity.getName()).str()) + " holds "
                   + std::to_string(entity.getValueLen())
                   + " characters; an entity may hold at most " + std::to_string(entityValueLimit));
        XercesDOMParser::entityDecl(entity, isPEDecl, isIgnored);
    }

    XMLFileLoc lineOf(const DOMNode* element) const
    {
        const auto found = m_lines.find(element);
        return found == m_lines.end() ? 0 : found->second;
    }

private:
    // Reports the problem where the parser is and ends the parse.
    [[noreturn]] void refuse(const std::string& message)
    {
        getErrorHandler()->error(
            SAXParseException(StrXML(message).utf16(), *getScanner()->getLocator()));
        throw DocumentRefused();
    }

    std::unordered_map<const DOMNode*, XMLFileLoc> m_lines;
    // The levels of elements open where the parser is.
    XMLSize_t m_depth = 0;
};

namespace {

// Lets the parser read the schema its owner gave and nothing else from outside the
// document: every other external resource (an entity, a DTD, a schema that the
// document names) is an error where the document refers to it, and stays unread.
// The library itself resolves nothing; it adds that it could not open an entity or
// a DTD (an empty one in its place would make it lose memory).
class SchemaOnlyResolver : public XMLEntityResolver
{
public:
    SchemaOnlyResolver(const std::string& schemaLocation, ErrorHandler& errors)
        : m_schemaLocation(schemaLocation), m_errors(errors)
    {
    }

    InputSource* resolveEntity(XMLResourceIdentifier* resource) override
    {
        const std::string systemId = StrX(resource->getSystemId()).str();
        const bool schema =
            resource->getResourceIdentifierType() != XMLResourceIdentifier::ExternalEntity;
        if (schema && !m_schemaLocation.empty() && systemId == m_schemaLocation)
            return new LocalFileInputSource(resource->getSystemId());
        if (const Locator* place = resource->getLocator())
            m_errors.error(SAXParseException(
                StrXML("External entities and schemas are not read: " + shown(systemId)).utf16(),
                *place));
        return nullptr;
    }

private:
    std::string m_schemaLocation;
    ErrorHandler& m_errors;
};

bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

[[noreturn]] void cannotRead(const std::string& fileName, const std::string& reason)
{
    throw FatalError(FatalError::StandardError,
                     fileName + ":0: error: Cannot read the file: " + reason + "\n");
}

// The bytes of a regular file. A folder, a device or a pipe (which would never end
// or never begin) and a file that cannot be read are fatal errors naming the file.
std::string readWholeFile(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        cannotRead(fileName, std::strerror(errno));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0)
        cannotRead(fileName, std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        cannotRead(fileName, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode))
        cannotRead(fileName, "Not a regular file");
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            cannotRead(fileName, std::strerror(errno));
        if (count == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace

XMLParser::XMLParser(const std::string& fileName, XercesDOMParser::ValSchemes validationScheme,
                     const std::string& schemaLocation)
    : m_errorReporter(std::make_unique<DOMTreeErrorReporter>(std::cerr))
    , m_entityResolver(std::make_unique<SchemaOnlyResolver>(schemaLocation, *m_errorReporter))
    , m_parser(std::make_unique<ElementLineParser>())
{
    m_securityManager.setEntityExpansionLimit(entityExpansionLimit);
    m_parser->setSecurityManager(&m_securityManager);
    m_parser->setLoadExternalDTD(false);
    m_parser->setCreateEntityReferenceNodes(false);
    m_parser->setXMLEntityResolver(m_entityResolver.get());
    m_parser->setDisableDefaultEntityResolution(true);
    m_parser->setValidationScheme(validationScheme);
    m_parser->setDoNamespaces(true);
    m_parser->setDoSchema(true);
    if (!schemaLocation.empty()) {
        if (!fileExists(schemaLocation))
            throw FatalError(FatalError::StandardError,
                             "Error: XML Schema " + schemaLocation + " is not found\n");
        m_parser->setExternalNoNamespaceSchemaLocation(schemaLocation.c_str());
    }
    m_parser->setValidationSchemaFullChecking(true);
    m_parser->setErrorHandler(m_errorReporter.get());
    parse(fileName);
}

// The parser goes first: its document may still refer to the error handler.
XMLParser::~XMLParser()
{
    m_parser.reset();
}

XercesDOMParser* XMLParser::getParser() const
{
    return m_parser.get();
}

bool XMLParser::isDocumentUsable() const
{
    return !m_errorsOccured && !m_errorReporter->getSawErrors();
}

XMLFileLoc XMLParser::lineOf(const DOMNode* element) const
{
    return m_parser->lineOf(element);
}

void XMLParser::parse(const std::string& fileName)
{
    const std::string bytes = readWholeFile(fileName);
    const MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                   StrXML(fileName).utf16());
    m_errorsOccured = false;
    try {
        m_parser->parse(source);
        return;
    } catch (const DocumentRefused&) {
    } catch (const OutOfMemoryException&) {
        std::cerr << fileName << ":: error: OutOfMemoryException" << std::endl;
    } catch (const XMLException& e) {
        std::cerr << fileName << ":: error: An error occurred during parsing: "
                  << shown(StrX(e.getMessage()).str(), libraryMessageBytes) << std::endl;
    } catch (const DOMException& e) {
        std::cerr << fileName << ":: error: DOM Error during parsing: " << e.code << std::endl;
        XMLCh message[2048];
        if (DOMImplementation::loadDOMExceptionMsg(e.code, message, 2047))
            std::cerr << fileName << ":: error: " << StrX(message) << std::endl;
    } catch (...) {
        std::cerr << fileName << ":: error: An error occurred during parsing\n " << std::endl;
    }
    m_errorsOccured = true;
}
