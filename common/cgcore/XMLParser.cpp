#include "cgcore/XMLParser.h"

#include "cgcore/FatalError.h"
#include "cgcore/StrX.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLException.hpp>

#include <sys/stat.h>

#include <iostream>

using namespace xercesc;

namespace {

// Lets the parser read the schema it was given and nothing else from outside the
// document: every other external entity reads as empty text.
class SchemaOnlyResolver : public XMLEntityResolver
{
public:
    InputSource* resolveEntity(XMLResourceIdentifier* resource) override
    {
        if (resource->getResourceIdentifierType() == XMLResourceIdentifier::SchemaGrammar)
            return nullptr;
        static const XMLByte nothing[] = {0};
        return new MemBufInputSource(nothing, 0, resource->getSystemId());
    }
};

// Enough for any document the designer writes, far too few for an expansion bomb.
const XMLSize_t entityExpansionLimit = 10000;

bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

XMLParser::XMLParser(const std::string& fileName, XercesDOMParser::ValSchemes validationScheme,
                     const std::string& schemaLocation)
    : m_errorReporter(std::make_unique<DOMTreeErrorReporter>(std::cerr))
    , m_parser(std::make_unique<XercesDOMParser>())
    , m_entityResolver(std::make_unique<SchemaOnlyResolver>())
{
    m_securityManager.setEntityExpansionLimit(entityExpansionLimit);
    m_parser->setSecurityManager(&m_securityManager);
    m_parser->setLoadExternalDTD(false);
    m_parser->setXMLEntityResolver(m_entityResolver.get());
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

bool XMLParser::isDocumentUsable() const
{
    return !m_errorsOccured && !m_errorReporter->getSawErrors();
}

void XMLParser::parse(const std::string& fileName)
{
    m_errorsOccured = false;
    try {
        m_parser->parse(fileName.c_str());
        return;
    } catch (const OutOfMemoryException&) {
        std::cerr << fileName << ":: error: OutOfMemoryException" << std::endl;
    } catch (const XMLException& e) {
        std::cerr << fileName << ":: error: An error occurred during parsing: "
                  << StrX(e.getMessage()) << std::endl;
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
