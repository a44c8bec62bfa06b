#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <ostream>
#include <string>

// An XML-library string converted to the program's 8-bit text.
class StrX
{
public:
    explicit StrX(const XMLCh* text);
    ~StrX();
    StrX(const StrX&) = delete;
    StrX& operator=(const StrX&) = delete;

    const char* localForm() const { return m_local ? m_local : ""; }
    std::string str() const { return localForm(); }

private:
    char* m_local;
};

std::ostream& operator<<(std::ostream& out, const StrX& text);

// An 8-bit text converted to the XML library's 16-bit string.
class StrXML
{
public:
    explicit StrXML(const std::string& text);
    StrXML(const StrXML&) = delete;
    StrXML& operator=(const StrXML&) = delete;

    const XMLCh* utf16() const { return m_utf16.c_str(); }

private:
    std::basic_string<XMLCh> m_utf16;
};
