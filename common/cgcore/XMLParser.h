#pragma once

#include "cgcore/DOMTreeErrorReporter.h"

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include <memory>
#include <string>

class ElementLineParser;

// Parses one XML file into a DOM document, optionally validating it against an
// XML Schema for elements in no namespace. Problems are printed in file-and-line
// form on standard error; the owner reads the document only when neither
// isErrorsOccured() nor the reporter's getSawErrors() is set. The document lives as
// long as the parser. The XML library must be initialised (XercesSession).
// Documents are read on their own: the entities declared in the document itself
// are expanded (an entity of more than 1000 characters is an error, and so are
// more than 10000 expansions), a reference to anything outside it (an external
// entity, an external DTD, another schema) is an error, and only the schema given
// by the owner is read beside the document.
class XMLParser
{
public:
    // An empty schemaLocation parses without an external schema. A schema location
    // that names no file is a fatal error ("Error: XML Schema ... is not found"), and
    // so is a file that cannot be read ("<file>:0: error: Cannot read the file: ...").
    XMLParser(const std::string& fileName,
              xercesc::XercesDOMParser::ValSchemes validationScheme,
              const std::string& schemaLocation);
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    xercesc::XercesDOMParser* getParser() const;
    DOMTreeErrorReporter* getErrReporter() const { return m_errorReporter.get(); }
    bool isErrorsOccured() const { return m_errorsOccured; }
    // True when the document was parsed without any error and may be read.
    bool isDocumentUsable() const;
    // The line of the file on which the start tag of a parsed element ends; 0 for
    // a node the parser did not read from the file (a copy, a new node).
    XMLFileLoc lineOf(const xercesc::DOMNode* element) const;

private:
    void parse(const std::string& fileName);

    std::unique_ptr<DOMTreeErrorReporter> m_errorReporter;
    std::unique_ptr<xercesc::XMLEntityResolver> m_entityResolver;
    xercesc::SecurityManager m_securityManager;
    std::unique_ptr<ElementLineParser> m_parser;
    bool m_errorsOccured = false;
};
