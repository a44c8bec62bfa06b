#pragma once

#include <xercesc/sax/ErrorHandler.hpp>

#include <ostream>

// Prints every problem the XML library reports as
// "<file>:<line>:<column> error: <message>" (or "fatal error") on standard error,
// and remembers that it saw one. Warnings are ignored.
class DOMTreeErrorReporter : public xercesc::ErrorHandler
{
public:
    explicit DOMTreeErrorReporter(std::ostream& err);
    ~DOMTreeErrorReporter() override = default;

    void warning(const xercesc::SAXParseException& e) override;
    void error(const xercesc::SAXParseException& e) override;
    void fatalError(const xercesc::SAXParseException& e) override;
    void resetErrors() override;

    bool getSawErrors() const { return m_sawErrors; }

private:
    void report(const xercesc::SAXParseException& e, const char* kind);

    std::ostream& m_err;
    bool m_sawErrors = false;
};
