#pragma once

#include "cgcore/DOMTreeErrorReporter.h"

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include <memory>
#include <string>

// Parses one XML file into a DOM document, optionally validating it against an
// XML Schema for elements in no namespace. Problems are printed in file-and-line
// form on standard error; the owner reads the document only when neither
// isErrorsOccured() nor the reporter's getSawErrors() is set. The document lives as
// long as the parser. The XML library must be initialised (XercesSession).
// Documents are read on their own: no external DTD and no external entity is
// loaded (an external entity reads as empty text), and entity expansion is limited;
// only the schema given by the owner is read beside the document.
class XMLParser
{
public:
    // An empty schemaLocation parses without an external schema. A schema location
    // that names no file is a fatal error ("Error: XML Schema ... is not found").
    XMLParser(const std::string& fileName,
              xercesc::XercesDOMParser::ValSchemes validationScheme,
              const std::string& schemaLocation);
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    xercesc::XercesDOMParser* getParser() const { return m_parser.get(); }
    DOMTreeErrorReporter* getErrReporter() const { return m_errorReporter.get(); }
    bool isErrorsOccured() const { return m_errorsOccured; }
    // True when the document was parsed without any error and may be read.
    bool isDocumentUsable() const;

private:
    void parse(const std::string& fileName);

    std::unique_ptr<DOMTreeErrorReporter> m_errorReporter;
    std::unique_ptr<xercesc::XMLEntityResolver> m_entityResolver;
    xercesc::SecurityManager m_securityManager;
    std::unique_ptr<xercesc::XercesDOMParser> m_parser;
    bool m_errorsOccured = false;
};
