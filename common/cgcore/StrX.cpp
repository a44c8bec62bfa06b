#include "cgcore/StrX.h"

#include <xercesc/util/XMLString.hpp>

#include <algorithm>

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

// Plain ASCII, by far the most common text, is the same in every local code page
// and is widened directly; the library's transcoder is slow for short texts.
StrXML::StrXML(const std::string& text)
{
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        m_utf16.assign(text.begin(), text.end());
        return;
    }
    XMLCh* converted = XMLString::transcode(text.c_str());
    m_utf16 = converted;
    XMLString::release(&converted);
}
