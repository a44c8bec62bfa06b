#include "StrX.h"

#include <xercesc/util/XMLString.hpp>

using xercesc::XMLString;

StrX::StrX(const XMLCh* text)
    : m_local(text ? XMLString::transcode(text) : nullptr)
{
}

StrX::~StrX()
{
    XMLString::release(&m_local);
}

std::ostream& operator<<(std::ostream& out, const StrX& text)
{
    return out << text.localForm();
}

StrXML::StrXML(const std::string& text)
    : m_utf16(XMLString::transcode(text.c_str()))
{
}

StrXML::~StrXML()
{
    XMLString::release(&m_utf16);
}
