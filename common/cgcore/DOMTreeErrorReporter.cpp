#include "cgcore/DOMTreeErrorReporter.h"

#include "cgcore/ShownText.h"
#include "cgcore/StrX.h"

#include <xercesc/sax/SAXParseException.hpp>

DOMTreeErrorReporter::DOMTreeErrorReporter(std::ostream& err)
    : m_err(err)
{
}

void DOMTreeErrorReporter::warning(const xercesc::SAXParseException&)
{
}

void DOMTreeErrorReporter::error(const xercesc::SAXParseException& e)
{
    report(e, " error: ");
}

void DOMTreeErrorReporter::fatalError(const xercesc::SAXParseException& e)
{
    report(e, " fatal error: ");
}

void DOMTreeErrorReporter::resetErrors()
{
    m_sawErrors = false;
}

// The library's messages quote names and values of the document: they are bounded
// as those are, with room for their own words.
void DOMTreeErrorReporter::report(const xercesc::SAXParseException& e, const char* kind)
{
    m_sawErrors = true;
    m_err << StrX(e.getSystemId()) << ':' << e.getLineNumber() << ':' << e.getColumnNumber()
          << kind << shown(StrX(e.getMessage()).str(), libraryMessageBytes) << std::endl;
}
